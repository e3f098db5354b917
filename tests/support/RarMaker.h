#pragma once

// Writes RAR 4 archives whose entries are stored (not compressed): no tool here writes RAR, and
// stored entries are all the update paths need to see real RAR input.
//
//   test::WriteRar(path, {{"tarnwick", launcherBytes}, {"data", {}, true}, {"data/b.dat", "b"}});
//
// Names are given with '/' between folders and written with '\' as RAR stores them. A name is
// flagged as Unicode and stored as UTF-8 unless Unicode is false, when its bytes go in as they
// are (an archive made with a local code page, GBK for instance).

#include "config/Utf8Path.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

namespace tarn::test {

struct TRarEntry {
    TRarEntry(std::string name, std::string content = {}, bool folder = false, bool unicode = true)
        : Name(std::move(name)), Content(std::move(content)), Folder(folder), Unicode(unicode) {}

    std::string Name;
    std::string Content;
    bool Folder;
    bool Unicode;
};

namespace rar_detail {

inline uint32_t Crc32(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

inline void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A block: its header CRC (the low 16 bits of the CRC32 of the rest of the header) in front.
inline std::string Block(const std::string& headerAfterCrc) {
    std::string block;
    Put16(block, Crc32(headerAfterCrc) & 0xFFFF);
    return block + headerAfterCrc;
}

} // namespace rar_detail

// The bytes of a RAR 4 archive holding entries in the given order.
inline std::string RarBytes(const std::vector<TRarEntry>& entries) {
    using namespace rar_detail;
    constexpr uint32_t kLongBlock = 0x8000;
    constexpr uint32_t kUnicodeName = 0x0200;
    constexpr uint32_t kFolderDictionary = 0x00E0;
    constexpr uint32_t kDosTime = (41u << 25) | (6u << 21) | (1u << 16) | (12u << 11);
    constexpr uint8_t kHostWin32 = 2;
    constexpr uint8_t kStored = 0x30;

    std::string out("Rar!\x1A\x07\x00", 7);
    std::string main;
    main += '\x73';
    Put16(main, 0);  // flags
    Put16(main, 13); // header size
    Put16(main, 0);
    Put32(main, 0);
    out += Block(main);
    for (const TRarEntry& entry : entries) {
        std::string name = entry.Name;
        for (char& c : name)
            if (c == '/')
                c = '\\';
        const std::string& data = entry.Folder ? std::string() : entry.Content;
        uint32_t flags = kLongBlock;
        if (entry.Unicode)
            flags |= kUnicodeName;
        if (entry.Folder)
            flags |= kFolderDictionary;
        std::string header;
        header += '\x74';
        Put16(header, flags);
        Put16(header, static_cast<uint32_t>(32 + name.size()));
        Put32(header, static_cast<uint32_t>(data.size())); // packed size
        Put32(header, static_cast<uint32_t>(data.size())); // unpacked size
        header += static_cast<char>(kHostWin32);
        Put32(header, entry.Folder ? 0 : Crc32(data));
        Put32(header, kDosTime);
        header += static_cast<char>(20); // version needed: 2.0
        header += static_cast<char>(kStored);
        Put16(header, static_cast<uint32_t>(name.size()));
        Put32(header, entry.Folder ? 0x10 : 0x20); // DOS attributes: folder, archive
        header += name;
        out += Block(header) + data;
    }
    std::string end;
    end += '\x7B';
    Put16(end, 0x4000);
    Put16(end, 7);
    out += Block(end);
    return out;
}

inline void WriteRar(const std::string& path, const std::vector<TRarEntry>& entries) {
    std::ofstream file(Utf8Path(path), std::ios::binary | std::ios::trunc);
    const std::string bytes = RarBytes(entries);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace tarn::test
