/*
 * Reads a named string ("FileDescription" or "FileVersion") from an executable, asking the system
 * first and otherwise parsing the file itself. ReadVersionString picks the parser from the leading
 * bytes. For a PE image it maps the resource RVA to a file offset through the section table, walks
 * three resource-directory levels to the RT_VERSION data, then follows the translation into
 * StringFileInfo. For ELF it scans note sections for a note with the program's owner and the
 * wanted type. Every read goes through TReader, which bounds offsets and sizes by the stream
 * length and kMaxBlockSize, so a damaged file gives an empty answer.
 */
#include "launch/VersionInfo.h"

#include "config/Utf8Path.h"
#include "platform/VersionResource.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

namespace tarn {
namespace {

// A version resource or a note section is a few kilobytes; anything far larger is damage.
constexpr uint32_t kMaxBlockSize = 1 << 20;
constexpr int kMaxResourceEntries = 4096;
constexpr uint16_t kMaxSections = 4096;
// The PE resource type id of RT_VERSION.
constexpr uint32_t kRtVersion = 16;

// Bounded little-endian reads from a stream of unknown length.
class TReader {
public:
    // Measures the stream once by seeking to its end. clear() first lets a stream left in a failed
    // state seek again. A failed tellg (-1) gives size 0, so every later read fails.
    explicit TReader(std::istream& in) : FIn(in) {
        FIn.clear();
        FIn.seekg(0, std::ios::end);
        const std::streamoff end = FIn.tellg();
        FSize = end > 0 ? static_cast<uint64_t>(end) : 0;
    }

    std::optional<std::string> Bytes(uint64_t at, uint64_t size) {
        // Comparing size with FSize - at, instead of adding at + size, cannot overflow on huge
        // header values.
        if (at > FSize || size > FSize - at || size > kMaxBlockSize)
            return std::nullopt;
        std::string out(size, '\0');
        FIn.clear();
        FIn.seekg(static_cast<std::streamoff>(at));
        // A short read fails the whole request instead of returning partial bytes.
        if (!FIn.read(out.data(), static_cast<std::streamsize>(size)))
            return std::nullopt;
        return out;
    }

    std::optional<uint64_t> Number(uint64_t at, size_t width) {
        const auto bytes = Bytes(at, width);
        if (!bytes)
            return std::nullopt;
        uint64_t value = 0;
        // Little-endian: the last byte is shifted in first, so the bytes 3C 00 00 00 give 0x3C.
        for (size_t i = width; i-- > 0;)
            value = value << 8 | static_cast<unsigned char>((*bytes)[i]);
        return value;
    }

private:
    std::istream& FIn;
    uint64_t FSize = 0;
};

uint32_t Le(std::string_view bytes, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = width; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// --- PE version resource -------------------------------------------------------------------

struct TSection {
    uint32_t VirtualAddress, VirtualSize, RawSize, RawOffset;
};

struct TPeImage {
    std::vector<TSection> Sections;
    uint32_t ResourceRva = 0;

    // Maps an RVA to a file offset through the first section whose raw data holds it. An address
    // that lies only in a section's virtual part, past RawSize, has no file bytes and gives
    // nullopt.
    std::optional<uint64_t> FileOffset(uint32_t rva) const {
        for (const TSection& section : Sections) {
            const uint32_t span = std::max(section.VirtualSize, section.RawSize);
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < span &&
                rva - section.VirtualAddress < section.RawSize)
                return uint64_t{section.RawOffset} + (rva - section.VirtualAddress);
        }
        return std::nullopt;
    }
};

std::optional<TPeImage> ReadPeImage(TReader& file) {
    // Offset 0x3C of the DOS header holds the file offset of the "PE\0\0" signature.
    const auto peAt = file.Number(0x3C, 4);
    if (!peAt || file.Bytes(*peAt, 4) != std::string("PE\0\0", 4))
        return std::nullopt;
    const uint64_t coff = *peAt + 4;
    const auto sectionCount = file.Number(coff + 2, 2);
    const auto optionalSize = file.Number(coff + 16, 2);
    // The COFF header follows the 4-byte signature. The optional header starts 20 bytes after it,
    // with its magic in its first two bytes.
    const auto magic = file.Number(coff + 20, 2);
    if (!sectionCount || !optionalSize || !magic || *sectionCount > kMaxSections)
        return std::nullopt;
    const uint64_t optional = coff + 20;
    uint64_t countAt = 0;
    // 0x10B is PE32 and 0x20B is PE32+. NumberOfRvaAndSizes lies 92 or 108 bytes into the optional
    // header respectively.
    if (*magic == 0x10B)
        countAt = optional + 92;
    else if (*magic == 0x20B)
        countAt = optional + 108;
    else
        return std::nullopt;
    const auto directoryCount = file.Number(countAt, 4);
    // The resource directory is data directory index 2, so at least three entries must exist, and
    // they must lie within SizeOfOptionalHeader.
    if (!directoryCount || *directoryCount < 3 || countAt + 4 + 3 * 8 > optional + *optionalSize)
        return std::nullopt;
    TPeImage image;
    // Entries are 8 bytes, an RVA followed by a size, and entry 2's RVA is read. A failed read
    // gives 0, which ReadVersionBlock treats as having no resources.
    image.ResourceRva = static_cast<uint32_t>(file.Number(countAt + 4 + 2 * 8, 4).value_or(0));
    // The section table follows the optional header in 40-byte headers. VirtualSize is at 8,
    // VirtualAddress at 12, SizeOfRawData at 16 and PointerToRawData at 20.
    const uint64_t table = optional + *optionalSize;
    for (uint64_t i = 0; i < *sectionCount; ++i) {
        const auto header = file.Bytes(table + i * 40, 40);
        if (!header)
            return std::nullopt;
        image.Sections.push_back(
            {Le(*header, 12, 4), Le(*header, 8, 4), Le(*header, 16, 4), Le(*header, 20, 4)});
    }
    return image;
}

// One level of the resource directory: the entry with the given id, or the first entry when
// id is empty. Answers the entry's OffsetToData (subdirectory bit included).
std::optional<uint32_t> ResourceEntry(TReader& file, uint64_t directory,
                                      std::optional<uint32_t> id) {
    const auto header = file.Bytes(directory, 16);
    if (!header)
        return std::nullopt;
    // Named entries plus id entries. The count is capped at kMaxResourceEntries so a damaged
    // header cannot force a long scan.
    const int count = static_cast<int>(Le(*header, 12, 2) + Le(*header, 14, 2));
    for (int i = 0; i < std::min(count, kMaxResourceEntries); ++i) {
        const auto entry = file.Bytes(directory + 16 + static_cast<uint64_t>(i) * 8, 8);
        if (!entry)
            return std::nullopt;
        const uint32_t name = Le(*entry, 0, 4);
        if (!id || name == *id)
            return Le(*entry, 4, 4);
    }
    return std::nullopt;
}

std::optional<std::string> ReadVersionBlock(TReader& file) {
    const auto image = ReadPeImage(file);
    if (!image || image->ResourceRva == 0)
        return std::nullopt;
    const auto root = image->FileOffset(image->ResourceRva);
    if (!root)
        return std::nullopt;
    constexpr uint32_t kSubdirectory = 0x80000000;
    // Type (RT_VERSION), then the first name, then the first language.
    uint64_t directory = *root;
    std::optional<uint32_t> entry;
    for (int level = 0; level < 3; ++level) {
        entry = ResourceEntry(file, directory,
                              level == 0 ? std::optional<uint32_t>(kRtVersion) : std::nullopt);
        // Levels 0 and 1 must lead to subdirectories and level 2 to a data entry; anything else is
        // rejected.
        if (!entry || (level < 2) != ((*entry & kSubdirectory) != 0))
            return std::nullopt;
        // Offsets inside the resource tree are relative to the root directory, not RVAs, so the
        // subdirectory bit is masked off and the root added.
        directory = *root + (*entry & ~kSubdirectory);
    }
    const auto data = file.Bytes(directory, 8);
    if (!data)
        return std::nullopt;
    // The data entry holds the data's RVA at byte 0 and its size at byte 4.
    const auto at = image->FileOffset(Le(*data, 0, 4));
    if (!at)
        return std::nullopt;
    return file.Bytes(*at, Le(*data, 4, 4));
}

// A node of the version block: key, value and children, all inside its wLength.
struct TVersionNode {
    std::u16string Key;
    bool IsText = false;
    std::string_view Value;
    std::string_view Children;
};

size_t Align4(size_t at) {
    return (at + 3) & ~size_t{3};
}

// Node layout: wLength, wValueLength, wType (1 means text), a NUL-terminated UTF-16 key, padding
// to 4, the value, padding, then the children. A wLength under 6 or beyond the block gives
// nullopt.
std::optional<TVersionNode> ReadNode(std::string_view block) {
    if (block.size() < 6)
        return std::nullopt;
    const size_t length = Le(block, 0, 2);
    const size_t valueLength = Le(block, 2, 2);
    if (length < 6 || length > block.size())
        return std::nullopt;
    block = block.substr(0, length);
    TVersionNode node;
    node.IsText = Le(block, 4, 2) == 1;
    size_t at = 6;
    for (; at + 1 < block.size(); at += 2) {
        const auto unit = static_cast<char16_t>(Le(block, at, 2));
        if (unit == 0)
            break;
        node.Key += unit;
    }
    // Skips the key's NUL, then pads to 4 counted from the node's start. Children are stepped over
    // by 4-aligned lengths, so each node starts aligned.
    at = Align4(at + 2);
    // For text, wValueLength counts UTF-16 units, so 6 means 12 bytes. For binary values it counts
    // bytes.
    const size_t valueBytes = node.IsText ? valueLength * 2 : valueLength;
    if (at > block.size())
        return node;
    // A value longer than what remains of the node is cut to fit.
    node.Value = block.substr(at, std::min(valueBytes, block.size() - at));
    at = Align4(at + valueBytes);
    if (at < block.size())
        node.Children = block.substr(at);
    return node;
}

bool SameKey(const std::u16string& key, std::string_view name) {
    // Keys are compared without regard to case, lower-casing each byte of the UTF-8 form.
    return Lower(Utf16ToUtf8(key)) == Lower(std::string(name));
}

// Follows a path of keys below the root node, as the system's version query does.
std::optional<TVersionNode> QueryNode(std::string_view block,
                                      const std::vector<std::string_view>& path) {
    // Descends one path item per level and takes the first child whose key matches. A missing key
    // anywhere gives nullopt.
    auto node = ReadNode(block);
    for (std::string_view key : path) {
        if (!node)
            return std::nullopt;
        std::string_view children = node->Children;
        std::optional<TVersionNode> found;
        while (!found && children.size() >= 6) {
            auto child = ReadNode(children);
            if (!child)
                break;
            if (SameKey(child->Key, key))
                found = child;
            // Advances by the child's wLength rounded up to 4. ReadNode has already rejected
            // lengths under 6, so each step makes progress.
            children.remove_prefix(std::min(children.size(), Align4(Le(children, 0, 2))));
        }
        node = found;
    }
    return node;
}

std::string PeVersionString(TReader& file, std::string_view name) {
    const auto block = ReadVersionBlock(file);
    if (!block)
        return {};
    // Translation holds language and code-page pairs, and only the first pair is used. For
    // example, 0x0409 and 0x04B0 give "040904B0", the name of the string table.
    const auto translation = QueryNode(*block, {"VarFileInfo", "Translation"});
    if (!translation || translation->Value.size() < 4)
        return {};
    char table[9];
    std::snprintf(table, sizeof table, "%04X%04X", Le(translation->Value, 0, 2),
                  Le(translation->Value, 2, 2));
    const auto text = QueryNode(*block, {"StringFileInfo", table, name});
    if (!text)
        return {};
    std::u16string value;
    // The value is read up to its first NUL or its end.
    for (size_t at = 0; at + 1 < text->Value.size(); at += 2) {
        const auto unit = static_cast<char16_t>(Le(text->Value, at, 2));
        if (unit == 0)
            break;
        value += unit;
    }
    return Utf16ToUtf8(value);
}

// --- ELF program note ----------------------------------------------------------------------

std::string ElfNoteString(TReader& file, std::string_view name) {
    uint32_t wanted = 0;
    // Only these two names have a note type. Any other name leaves wanted at 0 and gives an empty
    // answer.
    if (name == "FileDescription")
        wanted = kNoteFileDescription;
    else if (name == "FileVersion")
        wanted = kNoteFileVersion;
    const auto ident = file.Bytes(0, 6);
    // EI_DATA at byte 5 must be 1 (little-endian). EI_CLASS at byte 4 equal to 2 selects the
    // 64-bit header layout.
    if (!wanted || !ident || (*ident)[5] != 1) // little-endian files only
        return {};
    const bool wide = (*ident)[4] == 2;
    // These offsets are e_shoff, e_shentsize and e_shnum, so the section header table is what gets
    // scanned.
    const auto tableAt = file.Number(wide ? 0x28 : 0x20, wide ? 8 : 4);
    const auto entrySize = file.Number(wide ? 0x3A : 0x2E, 2);
    const auto count = file.Number(wide ? 0x3C : 0x30, 2);
    if (!tableAt || !entrySize || !count || *entrySize < (wide ? 64u : 40u))
        return {};
    constexpr uint32_t kNoteType = 7;
    for (uint64_t i = 0; i < std::min<uint64_t>(*count, kMaxSections); ++i) {
        const uint64_t header = *tableAt + i * *entrySize;
        // Type 7 is SHT_NOTE. A header that cannot be read gives nullopt, which never equals 7, so
        // it is skipped too.
        if (file.Number(header + 4, 4) != kNoteType)
            continue;
        const auto offset = file.Number(header + (wide ? 24 : 16), wide ? 8 : 4);
        const auto size = file.Number(header + (wide ? 32 : 20), wide ? 8 : 4);
        const auto notes = offset && size ? file.Bytes(*offset, *size) : std::nullopt;
        if (!notes)
            continue;
        // Each note is namesz, descsz and type, followed by the name and the descriptor, each
        // padded to 4.
        for (size_t at = 0; at + 12 <= notes->size();) {
            const size_t nameSize = Le(*notes, at, 4), descSize = Le(*notes, at + 4, 4);
            const uint32_t type = Le(*notes, at + 8, 4);
            const size_t descAt = at + 12 + Align4(nameSize);
            // Bounding each size by the buffer first keeps descAt + descSize from overflowing in
            // the last test.
            if (nameSize > notes->size() || descSize > notes->size() ||
                descAt + descSize > notes->size())
                break;
            const std::string_view owner(notes->data() + at + 12, nameSize);
            if (type == wanted &&
                owner == std::string_view(kProgramNoteOwner, sizeof kProgramNoteOwner)) {
                std::string text = notes->substr(descAt, descSize);
                // The text ends at its first NUL.
                text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
                return text;
            }
            at = descAt + Align4(descSize);
        }
    }
    return {};
}

std::string VersionStringOfFile(const std::string& path, std::string_view name) {
    // Where the system reads version resources itself (Windows), its answer is the one that
    // Explorer shows too; elsewhere, and for a file it finds none in, the file is read here.
    if (std::optional<std::string> text = SystemVersionString(path, name))
        return *text;
    // Opened in binary mode so no newline translation shifts the offsets the parsers read.
    std::ifstream file(Utf8Path(path), std::ios::binary);
    if (!file)
        return {};
    return ReadVersionString(file, name);
}

} // namespace

std::string ReadVersionString(std::istream& in, std::string_view name) {
    TReader file(in);
    const auto magic = file.Bytes(0, 4);
    if (!magic)
        return {};
    // PE images begin with the DOS "MZ" header. Only two bytes are compared, but four must be
    // readable.
    if (magic->compare(0, 2, "MZ") == 0)
        return PeVersionString(file, name);
    // The literal is split because "\x7FELF" would read E and F as further hex digits of the
    // escape.
    if (*magic == "\x7F"
                  "ELF")
        return ElfNoteString(file, name);
    return {};
}

std::string GetFileDescription(const std::string& path) {
    return VersionStringOfFile(path, "FileDescription");
}

std::string GetFileVersionText(const std::string& path) {
    return VersionStringOfFile(path, "FileVersion");
}

} // namespace tarn
