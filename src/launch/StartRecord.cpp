/*
 * Lays out the client's start record as a fixed 764-byte buffer and converts it to and from the
 * argument text. Packing writes each field at its fixed offset: texts are converted to ANSI and
 * prefixed with their length, and numbers are little-endian. Unpacking checks the constant bytes
 * before reading the same offsets back. The argument functions add the Blowfish cipher and Base64
 * around the packed bytes.
 */
#include "launch/StartRecord.h"

#include "config/Base64.h"
#include "config/BlowfishCodec.h"
#include "config/TarnSettings.h"
#include "platform/CodePage.h"

namespace tarn {
namespace {

// A text field is one length byte followed by up to Capacity bytes, so the next field starts at At
// + Capacity + 1. The name uses 0 to 30, the address 31 to 61 and the key 62 to 162.
constexpr size_t kNameAt = 0, kNameCapacity = 30;
constexpr size_t kAddressAt = 31, kAddressCapacity = 30;
constexpr size_t kKeyAt = 62, kKeyCapacity = 100;
constexpr size_t kMarkerAt = 196;
constexpr size_t kResFolderAt = 297, kResFolderCapacity = 50;
constexpr size_t kPortAt = 348;
constexpr size_t kFullScreenAt = 352, kVerticalSyncAt = 353, kAcceleration3DAt = 354;
constexpr size_t kMiniClientAt = 355;
constexpr size_t kWidthAt = 356, kHeightAt = 360;
constexpr size_t kClassicAt = 364;
constexpr size_t kClientTypeAt = 372, kAutoClientTypeAt = 374, kNineAt = 375;
constexpr size_t kAssistantAt = 632;

// The length comes from the UTF-8 lead byte alone. A stray continuation byte (0x80 to 0xBF) counts
// as 1 and is converted on its own.
size_t Utf8CharLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Whole characters only, so a double-byte character is never cut in half; a character the
// code page lacks becomes '?'.
std::string AnsiWithin(std::string_view utf8, size_t capacity) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        // The min stops a sequence cut short at the end of the text from reading past it.
        const size_t length =
            std::min(Utf8CharLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        // Converting one character at a time shows its ANSI size, one byte or two, before it is
        // accepted.
        const std::string ansi = Utf8ToAnsi(utf8.substr(i, length)).value_or("?");
        // Stops at the first character that would overflow the field, and all later characters are
        // dropped too. For example, with capacity 30, 29 bytes used and a two-byte character next,
        // the field ends at 29.
        if (out.size() + ansi.size() > capacity)
            break;
        out += ansi;
        i += length;
    }
    return out;
}

void PutText(std::string& bytes, size_t at, size_t capacity, std::string_view utf8) {
    const std::string ansi = AnsiWithin(utf8, capacity);
    // The length never exceeds the capacity (at most 100), so it fits in the one prefix byte.
    bytes[at] = static_cast<char>(ansi.size());
    bytes.replace(at + 1, ansi.size(), ansi);
}

std::string GetText(std::string_view bytes, size_t at, size_t capacity) {
    // A length byte above the capacity, as in damaged data, is clamped so the read stays inside
    // the field.
    const size_t length = std::min<size_t>(static_cast<unsigned char>(bytes[at]), capacity);
    return AnsiToUtf8(bytes.substr(at + 1, length));
}

void PutInt32(std::string& bytes, size_t at, int32_t value) {
    // Low byte first: port 8080 (0x1F90) is stored as 90 1F 00 00.
    const auto bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(bits >> (8 * i));
}

int32_t GetInt32(std::string_view bytes, size_t at) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<int32_t>(bits);
}

uint8_t GetByte(std::string_view bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]);
}

} // namespace

std::string PackGameStartParams(const TGameStartParams& params) {
    std::string bytes(kGameStartParamsSize, '\0');
    PutText(bytes, kNameAt, kNameCapacity, params.ServerName);
    PutText(bytes, kAddressAt, kAddressCapacity, params.ServerAddress);
    PutText(bytes, kKeyAt, kKeyCapacity, params.ServerKey);
    bytes[kMarkerAt] = 0x01;
    bytes[kMarkerAt + 1] = 0x42;
    std::string resFolder = params.ResFolder;
    // For example, "res" becomes "res\", and an empty folder becomes a single backslash.
    if (resFolder.empty() || resFolder.back() != '\\')
        resFolder += '\\';
    PutText(bytes, kResFolderAt, kResFolderCapacity, resFolder);
    PutInt32(bytes, kPortAt, params.Port);
    bytes[kFullScreenAt] = params.FullScreen ? 1 : 0;
    bytes[kVerticalSyncAt] = params.VerticalSync ? 1 : 0;
    bytes[kAcceleration3DAt] = params.Acceleration3D ? 1 : 0;
    // MiniClient, ClientType, AutoClientType and AssistantKind are single bytes stored as given.
    bytes[kMiniClientAt] = static_cast<char>(params.MiniClient);
    PutInt32(bytes, kWidthAt, params.Width);
    PutInt32(bytes, kHeightAt, params.Height);
    bytes[kClassicAt] = params.ClassicInterface ? 1 : 0;
    bytes[kClientTypeAt] = static_cast<char>(params.ClientType);
    bytes[kAutoClientTypeAt] = static_cast<char>(params.AutoClientType);
    // Another constant byte that UnpackGameStartParams checks together with the marker.
    bytes[kNineAt] = 9;
    bytes[kAssistantAt] = static_cast<char>(params.AssistantKind);
    return bytes;
}

std::optional<TGameStartParams> UnpackGameStartParams(std::string_view bytes) {
    // The constant bytes tell a record from what a wrong password or damaged text deciphers to.
    if (bytes.size() != kGameStartParamsSize || GetByte(bytes, kMarkerAt) != 0x01 ||
        GetByte(bytes, kMarkerAt + 1) != 0x42 || GetByte(bytes, kNineAt) != 9)
        return std::nullopt;
    TGameStartParams params;
    params.ServerName = GetText(bytes, kNameAt, kNameCapacity);
    params.ServerAddress = GetText(bytes, kAddressAt, kAddressCapacity);
    params.ServerKey = GetText(bytes, kKeyAt, kKeyCapacity);
    params.ResFolder = GetText(bytes, kResFolderAt, kResFolderCapacity);
    // The number is assembled as unsigned and then cast, so negative values survive the round
    // trip.
    params.Port = GetInt32(bytes, kPortAt);
    params.FullScreen = GetByte(bytes, kFullScreenAt) != 0;
    params.VerticalSync = GetByte(bytes, kVerticalSyncAt) != 0;
    params.Acceleration3D = GetByte(bytes, kAcceleration3DAt) != 0;
    params.MiniClient = GetByte(bytes, kMiniClientAt);
    params.Width = GetInt32(bytes, kWidthAt);
    params.Height = GetInt32(bytes, kHeightAt);
    params.ClassicInterface = GetByte(bytes, kClassicAt) != 0;
    params.ClientType = GetByte(bytes, kClientTypeAt);
    params.AutoClientType = GetByte(bytes, kAutoClientTypeAt);
    params.AssistantKind = GetByte(bytes, kAssistantAt);
    return params;
}

std::string EncodeStartArgument(const TGameStartParams& params) {
    return EncryptStartRecord(PackGameStartParams(params));
}

std::optional<TGameStartParams> DecodeStartArgument(std::string_view base64) {
    const std::optional<std::string> cipher = Base64Decode(base64);
    if (!cipher)
        return std::nullopt;
    std::string plain;
    // The decryption result is not checked here. A wrong password or damaged text is rejected by
    // the size and constant-byte checks in UnpackGameStartParams.
    BlowfishDecryptStream(*cipher, plain, CodecPassword(settings::kStartRecordPassword));
    return UnpackGameStartParams(plain);
}

} // namespace tarn
