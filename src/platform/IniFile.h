#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// A UTF-8 INI file read and written the way the Windows private-profile functions treat one:
// "[section]" headers, "key=value" lines, ';' comment lines, section and key names matched
// without regard to ASCII case, names and values trimmed of surrounding whitespace, and the
// first of duplicated sections or keys wins. Writes change only the line they concern, so
// comments, other sections and the order of lines survive; nothing reaches the disk before
// Save().
class TIniFile {
public:
    // The most a settings file is read of. The launcher writes a few hundred bytes; a larger
    // file was not written by it, and reading an arbitrary one line by line could take the
    // memory and the time of the whole machine.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;

    // Reads the file when it exists; a missing or unreadable file, or one larger than
    // kMaxFileBytes, reads as empty.
    explicit TIniFile(std::string filePath);

    // The file was larger than kMaxFileBytes and was not read.
    bool TooLarge() const { return FTooLarge; }

    // A present key with an empty value gives "", not the default.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // The leading decimal number of the value ("12px" gives 12); the default when the value
    // does not start with one or does not fit 32 bits.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // ReadInteger(...) != 0.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // A line break in the value is written as a space: a value is always one line and can never
    // turn into a key or a section of its own.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Replaces the file atomically, mode 0600. On failure the old file stays as it was.
    bool Save(std::string* why = nullptr) const;

    const std::string& FilePath() const { return FFilePath; }

private:
    size_t FindSection(std::string_view section) const;
    size_t SectionEnd(size_t header) const;
    size_t FindKey(std::string_view section, std::string_view key) const;

    std::string FFilePath;
    std::vector<std::string> FLines;
    bool FTooLarge = false;
};

} // namespace tarn
