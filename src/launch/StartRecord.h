#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The start record handed to the game client: 764 bytes, zero where nothing is written. Texts
// are length-prefixed 8-bit strings in the ANSI code page, cut to whole characters within
// their field; numbers are little-endian. Here texts are UTF-8.
struct TGameStartParams {
    std::string ServerName;    // at 0, at most 30 bytes
    std::string ServerAddress; // at 31, at most 30
    std::string ServerKey;     // at 62, at most 100
    std::string ResFolder;     // at 297, at most 50; a trailing backslash is added when missing
    int32_t Port = 0;          // at 348
    bool FullScreen = false;   // at 352
    bool VerticalSync = true;
    bool Acceleration3D = true;
    uint8_t MiniClient = 0; // at 355
    int32_t Width = 1024;   // at 356
    int32_t Height = 768;   // at 360
    bool ClassicInterface = false;
    uint8_t ClientType = 0;     // at 372
    uint8_t AutoClientType = 0; // at 374
    uint8_t AssistantKind = 0;  // at 632

    bool operator==(const TGameStartParams&) const = default;
};

inline constexpr size_t kGameStartParamsSize = 764;

std::string PackGameStartParams(const TGameStartParams& params);

// Reads a record back; nullopt when it is not 764 bytes or its constant bytes are wrong.
std::optional<TGameStartParams> UnpackGameStartParams(std::string_view bytes);

// The text the client finds as its only argument: the record enciphered under the start-record
// password, as Base64.
std::string EncodeStartArgument(const TGameStartParams& params);
// nullopt when the text is not Base64 of a 764-byte record (plus the cipher's 8 bytes).
std::optional<TGameStartParams> DecodeStartArgument(std::string_view base64);

} // namespace tarn
