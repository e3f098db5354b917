#pragma once

#include "config/BlowfishCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The operator's configuration record as decoded. On disk it is 2332 bytes: length-prefixed
// texts in the ANSI code page and little-endian signed integers at fixed offsets (see the field
// tables below); here the texts are UTF-8.
struct TExecutableStructure {
    std::string sTitle;
    std::string ServerListURL;
    std::string ServerListURL2;
    std::string ServerListURL3;
    int32_t nSkinSize = 0;
    int32_t nSkinOffset = 0;
    std::string sAppName;
    std::string sHomePage;
    std::string sConfigAddress;
    std::string sGameAddress;
    std::string sSignKey;
    int32_t nGMNum = 0;
    int32_t nGMChannel = 0;
    std::string sPlatform;
    std::string sCpGameId;
    std::string sSubject;
    std::string sGameId;
    std::string sAgentId;
    std::string sPlaceId;
    std::string sPromoteId;
    std::string sdkAppid;
    std::string sdkAppkey;
    std::string sdkChannel;

    bool operator==(const TExecutableStructure&) const = default;
};

inline constexpr size_t kExecutableStructureSize = 2332;
// The record enciphered twice, as appended to the executable.
inline constexpr size_t kEncipheredRecordSize = kExecutableStructureSize + 16;

struct TRecordTextField {
    const char* Name;
    size_t Offset;   // of the length byte
    size_t Capacity; // characters (bytes in the code page) after it
    std::string TExecutableStructure::*Member;
};

struct TRecordNumberField {
    const char* Name;
    size_t Offset;
    int32_t TExecutableStructure::*Member;
};

extern const std::array<TRecordTextField, 19> kRecordTextFields;
extern const std::array<TRecordNumberField, 4> kRecordNumberFields;

// Reads the 2332 record bytes (a shorter buffer reads as if padded with zeros). A length byte
// beyond its field's capacity is read as the full capacity.
TExecutableStructure DecodeExecutableStructure(std::string_view raw);

// Writes the 2332 record bytes; nullopt, with the reason naming the field, when a text does not
// fit its field or has no form in the code page.
std::optional<std::string> EncodeExecutableStructure(const TExecutableStructure& record,
                                                     std::string* why = nullptr);

// The two cipher layers: deciphering takes the outer password first, then the inner one.
std::string DecipherRecordBlock(std::string_view block);
std::string EncipherRecordBlock(std::string_view raw, TIvSource ivSource = TIvSource::isRandom);

} // namespace tarn
