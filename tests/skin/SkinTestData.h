#pragma once

// Building blocks for hand-made component streams and tiny images. For most code under test only
// the signature and a few bytes of an image matter; the whole images below decode.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::test {

inline std::string LittleEndian(uint64_t value, size_t size) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i)
        bytes += static_cast<char>(value >> (8 * i));
    return bytes;
}

inline std::string Int32(int32_t value) {
    return LittleEndian(static_cast<uint32_t>(value), 4);
}

// A length byte and the text.
inline std::string Short(std::string_view text) {
    return static_cast<char>(text.size()) + std::string(text);
}

// A literal's bytes, NULs included.
template <size_t N> std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

// A property: its name, then the value's type byte and data.
inline std::string Property(std::string_view name, std::string_view value) {
    return Short(name) + std::string(value);
}

// A component without flags; properties and children are already encoded.
inline std::string Component(std::string_view className, std::string_view name,
                             std::string_view properties, std::string_view children = {}) {
    return Short(className) + Short(name) + std::string(properties) + '\0' + std::string(children) +
           '\0';
}

inline std::string Stream(std::string_view rootProperties, std::string_view children = {}) {
    return "TPF0" + Component("TMainForm", "MainForm", rootProperties, children);
}

inline const std::string kPng = Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06");
inline const std::string kGif = "GIF89a" + Bytes("\x01\0\x01\0\x80\0\0;");
inline const std::string kJpeg = Bytes("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\xFF\xD9");
inline const std::string kBmp = "BM" + LittleEndian(30, 4) + Bytes("\0\0\0\0\x1a\0\0\0\x0c\0\0\0") +
                                Bytes("\x01\0\x01\0\x01\0\x18\0\0\0\xff\0");
inline const std::string kIcon = Bytes("\0\0\x01\0\x01\0\x10\x10\0\0\x01\0\x20\0\x44\0\0\0");

// Images that decode whole: a 2x2 PNG, a 1x1 GIF, an 8x8 grey baseline JPEG, a 2x2 BMP and an
// icon holding the PNG. For the code that checks that a picture decodes.
inline const std::string kWholePng =
    Bytes("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
          "\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63"
          "\xf8\xcf\xc0\xf0\x1f\x84\x19\x60\x0c\x00\x47\xca\x07\xf9\x67\x59\x6e\xb7\x00\x00\x00\x00"
          "\x49\x45\x4e\x44\xae\x42\x60\x82");
inline const std::string kWholeGif =
    Bytes("\x47\x49\x46\x38\x39\x61\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00\x2c\x00\x00"
          "\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b");
inline const std::string kWholeJpeg =
    Bytes("\xff\xd8\xff\xdb\x00\x43\x00\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"
          "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"
          "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"
          "\x01\x01\x01\x01\x01\xff\xc0\x00\x0b\x08\x00\x08\x00\x08\x01\x01\x11\x00\xff\xc4\x00\x14"
          "\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xc4\x00\x14"
          "\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xda\x00\x08"
          "\x01\x01\x00\x00\x3f\x00\x3f\xff\xd9");
inline const std::string kWholeBmp =
    Bytes("\x42\x4d\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00"
          "\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00"
          "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\x00\x00\xff\x00\x00\x00\x00\xff\x00"
          "\x00\xff\x00\x00");
inline const std::string kWholeIcon =
    Bytes("\x00\x00\x01\x00\x01\x00\x02\x02\x00\x00\x01\x00\x20\x00\x4a\x00\x00\x00\x16\x00\x00\x00"
          "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
          "\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63"
          "\xf8\xcf\xc0\xf0\x1f\x84\x19\x60\x0c\x00\x47\xca\x07\xf9\x67\x59\x6e\xb7\x00\x00\x00\x00"
          "\x49\x45\x4e\x44\xae\x42\x60\x82");

} // namespace tarn::test
