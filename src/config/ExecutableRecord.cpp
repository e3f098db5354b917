/*
 * Converts the launcher's configuration record between its fixed 2332-byte layout and
 * TExecutableStructure, and adds or removes the two Blowfish layers around it. Both directions
 * walk the same two tables of name, offset and member pointer, so decoding and encoding read and
 * write the same positions. Decoding accepts short buffers and oversized length bytes. Encoding
 * refuses any text that cannot be written in the ANSI code page or does not fit its field. A block
 * from a launcher goes through DecipherRecordBlock and then DecodeExecutableStructure; writing
 * runs the same steps in reverse.
 */
#include "config/ExecutableRecord.h"

#include "config/BlowfishCodec.h"
#include "config/TarnSettings.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace tarn {

using R = TExecutableStructure;

// Each offset is that of the length byte, and the text follows it; the last row ends at 2075 + 1 +
// 255 = 2331, inside the 2332 bytes.
const std::array<TRecordTextField, 19> kRecordTextFields = {{
    {"sTitle", 101, 100, &R::sTitle},
    {"ServerListURL", 202, 255, &R::ServerListURL},
    {"ServerListURL2", 458, 255, &R::ServerListURL2},
    {"ServerListURL3", 714, 255, &R::ServerListURL3},
    {"sAppName", 980, 20, &R::sAppName},
    {"sHomePage", 1001, 100, &R::sHomePage},
    {"sConfigAddress", 1102, 100, &R::sConfigAddress},
    {"sGameAddress", 1203, 100, &R::sGameAddress},
    {"sSignKey", 1304, 100, &R::sSignKey},
    {"sPlatform", 1416, 20, &R::sPlatform},
    {"sCpGameId", 1437, 20, &R::sCpGameId},
    {"sSubject", 1458, 20, &R::sSubject},
    {"sGameId", 1479, 20, &R::sGameId},
    {"sAgentId", 1500, 20, &R::sAgentId},
    {"sPlaceId", 1521, 20, &R::sPlaceId},
    {"sPromoteId", 1542, 20, &R::sPromoteId},
    {"sdkAppid", 1563, 255, &R::sdkAppid},
    {"sdkAppkey", 1819, 255, &R::sdkAppkey},
    {"sdkChannel", 2075, 255, &R::sdkChannel},
}};

const std::array<TRecordNumberField, 4> kRecordNumberFields = {{
    {"nSkinSize", 972, &R::nSkinSize},
    {"nSkinOffset", 976, &R::nSkinOffset},
    {"nGMNum", 1408, &R::nGMNum},
    {"nGMChannel", 1412, &R::nGMChannel},
}};

TExecutableStructure DecodeExecutableStructure(std::string_view raw) {
    // Cutting to the record size and padding with zeros keeps every offset read below in range,
    // whatever the input length.
    std::string bytes(raw.substr(0, kExecutableStructureSize));
    bytes.resize(kExecutableStructureSize, '\0');
    auto byteAt = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    TExecutableStructure record;
    for (const auto& field : kRecordTextFields) {
        // Example: a length byte of 25 in sAppName (capacity 20) reads only the 20 bytes 981 to
        // 1000.
        size_t length = std::min<size_t>(byteAt(field.Offset), field.Capacity);
        record.*field.Member = AnsiToUtf8(std::string_view(bytes).substr(field.Offset + 1, length));
    }
    for (const auto& field : kRecordNumberFields) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(byteAt(field.Offset + i)) << (8 * i);
        record.*field.Member = static_cast<int32_t>(value);
    }
    return record;
}

std::optional<std::string> EncodeExecutableStructure(const TExecutableStructure& record,
                                                     std::string* why) {
    // Zeros fill every byte no field writes, including the unused tail of each text field.
    std::string bytes(kExecutableStructureSize, '\0');
    for (const auto& field : kRecordTextFields) {
        auto ansi = Utf8ToAnsi(record.*field.Member);
        if (!ansi) {
            if (why)
                *why = std::string(field.Name) + ": text cannot be written in code page " +
                       settings::kAnsiCodePage;
            // The first field in table order that fails decides the reason.
            return std::nullopt;
        }
        if (ansi->size() > field.Capacity) {
            if (why)
                *why = std::string(field.Name) + ": " + std::to_string(ansi->size()) +
                       " bytes in code page " + settings::kAnsiCodePage + ", at most " +
                       std::to_string(field.Capacity) + " fit";
            return std::nullopt;
        }
        // The size fits in the length byte, because every capacity is at most 255 and larger texts
        // were refused above.
        bytes[field.Offset] = static_cast<char>(ansi->size());
        std::copy(ansi->begin(), ansi->end(), bytes.begin() + field.Offset + 1);
    }
    for (const auto& field : kRecordNumberFields) {
        auto value = static_cast<uint32_t>(record.*field.Member);
        for (size_t i = 0; i < 4; ++i)
            bytes[field.Offset + i] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

std::string DecipherRecordBlock(std::string_view block) {
    std::string inner;
    // Each layer removes the 8-byte IV, so a 2348-byte block yields 2332 bytes.
    BlowfishDecryptStream(block, inner, CodecPassword(settings::kRecordPassword1));
    std::string raw;
    BlowfishDecryptStream(inner, raw, CodecPassword(settings::kRecordPassword2));
    return raw;
}

std::string EncipherRecordBlock(std::string_view raw, TIvSource ivSource) {
    std::string inner =
        BlowfishEncryptBytes(raw, CodecPassword(settings::kRecordPassword2), ivSource);
    // The inner layer takes password 2 and the outer layer password 1, the reverse of the order
    // DecipherRecordBlock uses.
    return BlowfishEncryptBytes(inner, CodecPassword(settings::kRecordPassword1), ivSource);
}

} // namespace tarn
