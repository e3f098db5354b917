#include "skin/Picture.h"

#include <array>
#include <cstdint>

namespace tarn::skin {
namespace {

struct TImageFormat {
    TImageKind Kind;
    std::string_view Extension;
    std::string_view GraphicClass; // the class that the stored form names for this kind
    bool SizePrefix;               // whether that class writes the image's size first
};

constexpr std::array<TImageFormat, 5> kFormats = {{
    {TImageKind::ikPng, "png", "TPngImage", false},
    {TImageKind::ikGif, "gif", "TGIFImage", false},
    {TImageKind::ikJpeg, "jpg", "TJPEGImage", true},
    {TImageKind::ikBitmap, "bmp", "TBitmap", true},
    {TImageKind::ikIcon, "ico", "TIcon", false},
}};

const TImageFormat& FormatOf(TImageKind kind) {
    for (const auto& format : kFormats)
        if (format.Kind == kind)
            return format;
    return kFormats.front();
}

bool IsIdentifier(std::string_view text) {
    auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (text.empty() || !letter(text.front()))
        return false;
    for (char c : text)
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

uint32_t LittleEndian32(std::string_view bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

// The image after a graphic class name: bare, or behind its 32-bit size. A size can itself
// look like a signature (65536 reads as an icon's), so a size that matches the rest exactly
// wins over a bare image.
std::optional<std::string> ImageAfterClassName(std::string_view data) {
    const bool sized = data.size() >= 4 && SniffImage(data.substr(4));
    const uint32_t size = sized ? LittleEndian32(data) : 0;
    if (sized && size == data.size() - 4)
        return std::string(data.substr(4));
    if (SniffImage(data))
        return std::string(data);
    if (!sized)
        return std::nullopt;
    // A size past the end, or one that cuts into the signature, is wrong: keep all there is.
    const std::string_view image = data.substr(4);
    const bool fits = size <= image.size() && SniffImage(image.substr(0, size));
    return std::string(fits ? image.substr(0, size) : image);
}

} // namespace

std::optional<TImageKind> SniffImage(std::string_view bytes) {
    auto startsWith = [bytes](std::string_view signature) {
        return bytes.substr(0, signature.size()) == signature;
    };
    using namespace std::string_view_literals;
    if (startsWith("\x89PNG\r\n\x1a\n"sv))
        return TImageKind::ikPng;
    if (startsWith("GIF87a"sv) || startsWith("GIF89a"sv))
        return TImageKind::ikGif;
    if (startsWith("\xFF\xD8\xFF"sv))
        return TImageKind::ikJpeg;
    if (startsWith("BM"sv))
        return TImageKind::ikBitmap;
    if (startsWith("\x00\x00\x01\x00"sv))
        return TImageKind::ikIcon;
    return std::nullopt;
}

std::string_view ImageFileExtension(TImageKind kind) {
    return FormatOf(kind).Extension;
}

std::optional<std::string> ExtractPictureBytes(std::string_view stored) {
    if (stored.empty())
        return std::nullopt;
    // No image signature starts with a byte from 1 to 63, so such a byte can only be the length
    // of a graphic class name.
    const size_t nameLength = static_cast<unsigned char>(stored.front());
    if (nameLength >= 1 && nameLength <= 63) {
        if (stored.size() < 1 + nameLength || !IsIdentifier(stored.substr(1, nameLength)))
            return std::nullopt;
        return ImageAfterClassName(stored.substr(1 + nameLength));
    }
    if (SniffImage(stored))
        return std::string(stored);
    return std::nullopt;
}

std::optional<std::string> StorePicture(std::string_view image) {
    const auto kind = SniffImage(image);
    if (!kind)
        return std::nullopt;
    const TImageFormat& format = FormatOf(*kind);
    std::string stored(1, static_cast<char>(format.GraphicClass.size()));
    stored += format.GraphicClass;
    if (format.SizePrefix)
        for (size_t i = 0; i < 4; ++i)
            stored += static_cast<char>(static_cast<uint32_t>(image.size()) >> (8 * i));
    stored += image;
    return stored;
}

} // namespace tarn::skin
