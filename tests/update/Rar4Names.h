#pragma once

// No tool writes RAR here, so RAR 4 archives with the names a test needs are made from a stored
// RAR 4 fixture by renaming its entries. The new names go in as the bytes given and without the
// Unicode mark, as an archiver that writes names in the ANSI code page stores them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tarn::test {
namespace rar4 {

inline uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline uint32_t Le(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

inline void PutLe16(std::string& bytes, size_t at, size_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

} // namespace rar4

// Gives the entries named as keys the names of the values. A file block holds its name after 32
// fixed bytes, and its 16-bit header check is the low half of the CRC-32 of the header after the
// check itself.
inline std::string RenameRar4Entries(const std::string& rar,
                                     const std::map<std::string, std::string>& names) {
    using rar4::Crc32;
    using rar4::Le;
    using rar4::PutLe16;
    std::string out = rar.substr(0, 7);
    for (size_t at = 7; at + 7 <= rar.size();) {
        const size_t size = Le(rar, at + 5, 2);
        const bool file = static_cast<unsigned char>(rar[at + 2]) == 0x74;
        const size_t data = file ? Le(rar, at + 7, 4) : 0;
        std::string header = rar.substr(at, size);
        if (file) {
            const size_t nameSize = Le(header, 26, 2);
            if (const auto found = names.find(header.substr(32, nameSize)); found != names.end()) {
                header = header.substr(0, 32) + found->second + header.substr(32 + nameSize);
                PutLe16(header, 26, found->second.size());
                PutLe16(header, 5, header.size());
            }
            PutLe16(header, 0, Crc32(std::string_view(header).substr(2)) & 0xFFFF);
        }
        out += header + rar.substr(at + size, data);
        at += size + data;
    }
    return out;
}

} // namespace tarn::test
