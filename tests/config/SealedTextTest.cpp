/*
 * Checks the XXTEA block cipher and the sealed-text format built on it. It covers the word-level
 * rounds against fixed vectors and the byte-level packing into little-endian words plus a length
 * word. It also covers ciphertext sizes and round trips, with an empty result for a wrong key or
 * too-short input. SealText prefixes the ciphertext with an 8-byte marker, OpenSealedText tells
 * unmarked text from damaged ciphertext, and WriteEncryptedFile writes the sealed image, replacing
 * a longer existing file.
 */
#include "config/SealedText.h"

#include "config/TarnSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Published word-level vectors of the corrected block TEA ("TeaCrypt" by Logan J. Drews).
struct TWordVector {
    std::array<uint32_t, 4> Key;
    std::vector<uint32_t> Plain;
    std::vector<uint32_t> Cipher;
};
// The last two vectors use three words, which exercises the rounds for blocks longer than two
// words.
const TWordVector kWordVectors[] = {
    {{0, 0, 0, 0}, {0, 0}, {0x053704AB, 0x575D8C80}},
    {{0, 0, 0, 0}, {0x01020304, 0x05060708}, {0xE6911910, 0x0C35DCDA}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x01020304, 0x05060708},
     {0x961D49FC, 0x61FF12D6}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x01234567, 0x89ABCDEF},
     {0x34354989, 0xDD7D1A7A}},
    {{0, 0, 0, 0}, {0, 0, 0}, {0x5E3CD3F0, 0xE109E3CE, 0x79D7C945}},
    {{0, 0, 0, 0}, {0x00010203, 0x04050607, 0x08090A0B}, {0x5A545AAC, 0x684EB2CB, 0x3E1B8AA0}},
};

TEST(XXTEA, MatchesPublishedWordVectors) {
    for (const auto& vector : kWordVectors) {
        auto words = vector.Plain;
        detail::XXTEAEncipherWords(words, vector.Key);
        EXPECT_EQ(words, vector.Cipher);
        detail::XXTEADecipherWords(words, vector.Key);
        EXPECT_EQ(words, vector.Plain);
    }
}

TEST(XXTEA, PacksBytesLittleEndianWithALengthWord) {
    // Two zero words under the zero key are the first published vector: four zero data bytes
    // are one word, and the appended length word is 4. So check the packing through a key and
    // data whose words are known.
    std::string key("\x33\x22\x11\x00\x77\x66\x55\x44\xBB\xAA\x99\x88\xFF\xEE\xDD\xCC", 16);
    // The data bytes 04 03 02 01 pack into the word 0x01020304, followed by the appended length
    // word 4.
    std::vector<uint32_t> words = {0x01020304, 4};
    detail::XXTEAEncipherWords(words, {0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF});
    std::string expected;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            expected += static_cast<char>(w >> (8 * i));
    EXPECT_EQ(XXTEAEncrypt(std::string("\x04\x03\x02\x01", 4), key), expected);
}

TEST(XXTEA, CiphertextLengthFollowsThePlainLength) {
    const struct {
        size_t Plain, Cipher;
    } lengths[] = {{0, 0}, {1, 8}, {3, 8}, {4, 8}, {5, 12}, {8, 12}, {9, 16}, {100, 104}};
    for (auto [plain, cipher] : lengths)
        EXPECT_EQ(XXTEAEncrypt(std::string(plain, 'a'), "58RbqLtvYe").size(), cipher) << plain;
}

TEST(XXTEA, RoundTripsAndRefusesAWrongKey) {
    for (size_t n = 1; n <= 70; ++n) {
        std::string plain;
        for (size_t i = 0; i < n; ++i)
            plain += static_cast<char>(i * 7 + 1);
        std::string cipher = XXTEAEncrypt(plain, "key one");
        EXPECT_EQ(XXTEADecrypt(cipher, "key one"), plain) << n;
        // A wrong key makes decryption return an empty string instead of garbled bytes.
        EXPECT_EQ(XXTEADecrypt(cipher, "key two"), "") << n;
    }
    EXPECT_EQ(XXTEADecrypt("", "key"), "");
    EXPECT_EQ(XXTEADecrypt("abcd", "key"), ""); // a single word is never accepted
}

TEST(SealedText, ImageIsMarkerAndCiphertext) {
    for (size_t n : {0, 1, 4, 5, 37}) {
        std::string plain(n, 'x');
        std::string image = SealText(plain);
        ASSERT_EQ(image.substr(0, 8), settings::kSealedTextMarker);
        // The image is the 8-byte marker alone for empty text, else the marker plus ciphertext,
        // e.g. n = 5 gives 8 + 12 = 20.
        EXPECT_EQ(image.size(), n == 0 ? 8 : 8 + 4 * ((n + 3) / 4 + 1)) << n;
        EXPECT_EQ(OpenSealedText(image), plain);
    }
    // Text without the marker gives nullopt, while a marker followed by undecryptable bytes gives
    // an empty string.
    EXPECT_EQ(OpenSealedText("Hx2vQa9X1234"), std::nullopt);
    EXPECT_EQ(OpenSealedText(std::string(settings::kSealedTextMarker) + "damaged!!"), "");
}

TEST(SealedText, WriteEncryptedFileStoresUtf8Sealed) {
    test::TTempFolder folder;
    const std::string path = folder / "env.json";
    // The old file is longer than the sealed image, so an exact match below proves the file was
    // truncated, not overwritten in place.
    test::WriteFile(path, "an older, much longer file that must be truncated completely");
    const std::string content = R"({"account":"玩家","gm":-1})";
    ASSERT_TRUE(WriteEncryptedFile(path, content));
    std::string image = test::ReadFile(path);
    EXPECT_EQ(image, SealText(content));
    EXPECT_EQ(OpenSealedText(image), content);

    std::string why;
    // Writing into a folder that does not exist fails, and the reason names the path.
    EXPECT_FALSE(WriteEncryptedFile(folder / "missing/env.json", content, &why));
    EXPECT_NE(why.find("missing/env.json"), std::string::npos);
}

} // namespace
} // namespace tarn
