/*
 * Checks the Blowfish codec. Encryption puts an 8-byte IV in front and keeps the plaintext length,
 * using a stolen tail instead of padding. Decryption appends to its output, and the text forms
 * wrap all of this in UTF-16LE and Base64. Known answers fix the exact bytes for two passwords at
 * lengths around the 8-byte block. The rest test the length rules, piecewise decryption, random
 * IVs and the password helpers for settings and start records.
 */
#include "config/BlowfishCodec.h"

#include "config/Base64.h"
#include "config/TarnSettings.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace tarn {
namespace {

using test::FromHex;
using test::ToHex;

// Fixed bytes, each (i*37+11) mod 256, so every length has one known plaintext.
std::string Message(size_t n) {
    std::string m;
    for (size_t i = 0; i < n; ++i)
        m += static_cast<char>((i * 37 + 11) & 0xFF);
    return m;
}

const std::u16string kPassword = u"00000000-1111-2222-3333-444444444444";

// Computed once by an independent implementation (Python's cryptography package for the block
// cipher, the chaining rules written out separately) with the IV 00 01 .. 07. A short password
// is used as the key itself; a long one through SHA-1.
struct TKnownAnswer {
    std::u16string Password;
    size_t Length;
    const char* Hex;
};
const TKnownAnswer kKnownAnswers[] = {
    {u"Tarnwick", 1, "0001020304050607ff"},
    {u"Tarnwick", 7, "0001020304050607ffd44e22dc2e8b"},
    {u"Tarnwick", 8, "000102030405060791345f4bd139dc64"},
    {u"Tarnwick", 9, "000102030405060779c75ca056d9023191"},
    {u"Tarnwick", 15, "000102030405060736438f227fddf4e391345f4bd139dc"},
    {u"Tarnwick", 16, "000102030405060791345f4bd139dc64470944816edcea00"},
    {u"Tarnwick", 17, "000102030405060791345f4bd139dc642c55d770edda889747"},
    {u"Tarnwick", 23, "000102030405060791345f4bd139dc6408995ae12b87277b470944816edcea"},
    {kPassword, 1, "00010203040506076c"},
    {kPassword, 7, "00ff1f91f363784d6605e516c1324c"},
    {kPassword, 8, "00010203040506071350ad0f2bbec168"},
    {kPassword, 9, "00010203040506077310e776336e587213"},
    {kPassword, 15, "001ea366ebd4606b887ce03bb162c5c2ebb62a5cf8bc57"},
    {kPassword, 16, "008789acef2eae8e807fe40d272c30425ff9e1d121cb13d7"},
    {kPassword, 17, "002d7531159e80f180363fe1753b31bf1254c9fe097acd4686"},
    {kPassword, 23, "000d024a54d5e2883a6f00af8ab2cda2601fdee6d4df05b6f95bcd931f7381"},
};

TEST(BlowfishCodec, MatchesKnownAnswersInBothDirections) {
    // A fixed IV makes encryption repeatable. BlowfishEncryptWithIv is the detail entry point that
    // accepts one, while the public calls choose their own.
    const std::array<unsigned char, 8> iv = {0, 1, 2, 3, 4, 5, 6, 7};
    for (const auto& answer : kKnownAnswers) {
        SCOPED_TRACE(answer.Length);
        const std::string plain = Message(answer.Length);
        EXPECT_EQ(ToHex(detail::BlowfishEncryptWithIv(plain, answer.Password, iv)), answer.Hex);
        std::string deciphered;
        // Decryption takes only the ciphertext and the password, so it reads the IV from the
        // ciphertext's first 8 bytes.
        BlowfishDecryptStream(FromHex(answer.Hex), deciphered, answer.Password);
        EXPECT_EQ(deciphered, plain);
    }
}

TEST(BlowfishCodec, CiphertextIsPlaintextPlusTheIv) {
    const struct {
        size_t Plain, Cipher;
    } lengths[] = {{0, 0}, {7, 15}, {8, 16}, {9, 17}, {16, 24}, {2332, 2340}, {2340, 2348}};
    for (auto [plain, cipher] : lengths)
        EXPECT_EQ(BlowfishEncryptBytes(Message(plain), kPassword).size(), cipher) << plain;
}

TEST(BlowfishCodec, RecordSizesChainThroughTwoLayers) {
    std::string once = BlowfishEncryptBytes(Message(2332), u"first");
    // 2332 plus two 8-byte IVs gives 2348.
    EXPECT_EQ(BlowfishEncryptBytes(once, u"second").size(), 2348u);
}

TEST(BlowfishCodec, RoundTripsEveryShortLength) {
    for (size_t n = 0; n <= 40; ++n) {
        const std::string plain = Message(n);
        // out starts non-empty to show that decryption appends rather than replaces.
        std::string out = "kept:";
        BlowfishDecryptStream(BlowfishEncryptBytes(plain, kPassword), out, kPassword);
        EXPECT_EQ(out, "kept:" + plain) << n;
    }
}

TEST(BlowfishCodec, PiecesJoinToTheWholePlaintext) {
    // Lengths around block and piece boundaries, with and without a stolen tail.
    for (size_t n : {1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 33, 64, 65, 71, 72, 200}) {
        const std::string plain = Message(n);
        const std::string cipher = BlowfishEncryptBytes(plain, kPassword);
        for (size_t pieceSize : {1, 8, 16, 24, 4096}) {
            std::string joined;
            std::vector<size_t> sizes;
            EXPECT_TRUE(
                BlowfishDecryptPieces(cipher, kPassword, pieceSize, [&](std::string_view piece) {
                    joined += piece;
                    sizes.push_back(piece.size());
                    return true;
                }));
            EXPECT_EQ(joined, plain) << n << " in pieces of " << pieceSize;
            // Every piece but the last holds the piece size rounded up to whole 8-byte blocks,
            // never less than one block: size 1 gives 8, while 24 stays 24.
            const size_t step = std::max<size_t>(8, (pieceSize + 7) / 8 * 8);
            for (size_t i = 0; i + 1 < sizes.size(); ++i)
                EXPECT_EQ(sizes[i], step) << n << " in pieces of " << pieceSize;
        }
    }
    int taken = 0;
    // The callback refuses its third piece, so decryption stops there and reports false after
    // exactly three calls.
    EXPECT_FALSE(BlowfishDecryptPieces(BlowfishEncryptBytes(Message(100), kPassword), kPassword, 8,
                                       [&taken](std::string_view) { return ++taken < 3; }));
    EXPECT_EQ(taken, 3);
}

TEST(BlowfishCodec, RandomIvMakesEachCiphertextDifferent) {
    const std::u16string text = u"服务器列表 server list";
    std::string a = BlowfishEncryptText(text, kPassword);
    std::string b = BlowfishEncryptText(text, kPassword);
    // The two encryptions differ only through the IV, yet both decrypt to the same text.
    EXPECT_NE(a, b);
    EXPECT_EQ(BlowfishDecryptText(a, kPassword), text);
    EXPECT_EQ(BlowfishDecryptText(b, kPassword), text);
}

TEST(BlowfishCodec, WrongPasswordGivesGarbageOfTheRightLength) {
    for (size_t n : {3, 8, 13, 64}) {
        const std::string plain = Message(n);
        std::string out;
        BlowfishDecryptStream(BlowfishEncryptBytes(plain, kPassword), out, u"another password");
        // A wrong password is not detected: the output has the plaintext's length but different
        // bytes.
        EXPECT_EQ(out.size(), n);
        EXPECT_NE(out, plain);
    }
}

TEST(BlowfishCodec, TextFormsUseUtf16LeAndBase64) {
    // Empty text gives empty output in both directions, with no IV and no Base64 padding.
    EXPECT_EQ(BlowfishEncryptText(u"", kPassword), "");
    EXPECT_EQ(BlowfishDecryptText("", kPassword), u"");
    // "AB" is 4 UTF-16LE bytes: IV plus 4 bytes is 12 bytes, 16 Base64 characters.
    std::string base64 = BlowfishEncryptText(u"AB", kPassword);
    EXPECT_EQ(base64.size(), 16u);
    std::string raw;
    BlowfishDecryptStream(Base64Decode(base64).value(), raw, kPassword);
    EXPECT_EQ(raw, std::string("A\0B\0", 4));
    // An odd final byte is dropped.
    EXPECT_EQ(
        BlowfishDecryptText(BlowfishEncryptMemory(std::string("A\0B", 3), kPassword), kPassword),
        u"A");
    // Malformed Base64 is no error, only an empty result.
    EXPECT_EQ(BlowfishDecryptText("@@not base64@@", kPassword), u"");
}

TEST(BlowfishCodec, SettingTextsAndStartRecordsUseTheirOwnPasswords) {
    const std::u16string text = u"127.0.0.1:7000";
    // Setting texts round-trip through a password of their own, without the caller naming it.
    EXPECT_EQ(DecryptSettingText(EncryptSettingText(text)), text);
    std::string record = Message(764);
    std::string out;
    // The start record comes back as Base64. Decoding it and decrypting with CodecPassword of
    // kStartRecordPassword restores all 764 bytes.
    BlowfishDecryptStream(Base64Decode(EncryptStartRecord(record)).value(), out,
                          CodecPassword(settings::kStartRecordPassword));
    EXPECT_EQ(out, record);
}

TEST(BlowfishCodec, EmptyPasswordIsRefused) {
    // An empty password throws std::invalid_argument instead of encrypting.
    EXPECT_THROW(BlowfishEncryptBytes("x", u""), std::invalid_argument);
}

TEST(Base64, EncodesAndRejectsMalformedText) {
    EXPECT_EQ(Base64Encode(""), "");
    // "f" is one byte, padded out to four characters with two '='.
    EXPECT_EQ(Base64Encode("f"), "Zg==");
    EXPECT_EQ(Base64Encode("foob"), "Zm9vYg==");
    EXPECT_EQ(Base64Decode("Zm9vYg==").value(), "foob");
    // Line breaks inside the text are skipped. A length that is not a multiple of four, padding
    // before the end, and characters outside the alphabet each fail.
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy").value(), "foobar");
    EXPECT_FALSE(Base64Decode("Zm9vY"));
    EXPECT_FALSE(Base64Decode("Zm=vYg=="));
    EXPECT_FALSE(Base64Decode("Zm9v!!=="));
}

} // namespace
} // namespace tarn
