#pragma once

// Building blocks for hand-made component streams and tiny images. Only the signature and a few
// bytes of an image matter to the code under test, which never decodes pixels.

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

} // namespace tarn::test
