/*
 * Keeps the file as a vector of raw lines and answers every query by scanning them again, so the
 * lines are the only state and edits leave untouched lines as they were. Readers find the first
 * matching header and then the first matching key line before the next header; writers replace or
 * insert one line, and Save joins the lines for WriteFileAtomically.
 */
#include "platform/IniFile.h"

#include "platform/Files.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tarn {
namespace {

constexpr size_t kNone = std::string::npos;

// Empty or whitespace-only text gives an empty view; otherwise, for example, "  a b \r" gives "a
// b".
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(kSpace);
    if (first == kNone)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) {
        return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
    });
}

// The first ']' closes the name and anything after it is ignored, so "[ Main ] ; note" names
// "Main".
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    size_t close = line.find(']');
    if (line.empty() || line.front() != '[' || close == kNone)
        return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

struct TKeyLine {
    std::string_view Key;
    std::string_view Value;
};

std::optional<TKeyLine> KeyLine(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '[')
        return std::nullopt;
    size_t equals = line.find('=');
    if (equals == kNone || Trim(line.substr(0, equals)).empty())
        return std::nullopt;
    // The value runs from the first '=' to the end, so "a=b=c" gives key "a" and value "b=c".
    return TKeyLine{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

std::string KeyValueText(std::string_view key, std::string_view value) {
    std::string line = std::string(key) + '=' + std::string(value);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

} // namespace

TIniFile::TIniFile(std::string filePath) : FFilePath(std::move(filePath)) {
    std::string content;
    const TBoundedRead read = ReadFileWithin(FFilePath, kMaxFileBytes, content);
    FTooLarge = read == TBoundedRead::brTooLarge;
    if (read != TBoundedRead::brRead)
        return;
    std::string_view rest = content;
    // A UTF-8 byte order mark is dropped so that a header on the first line still matches.
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // CR LF and LF files split into the same lines, and a final line break adds no empty line,
        // so "a\n" gives one line.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        FLines.emplace_back(line);
        rest.remove_prefix(end == kNone ? rest.size() : end + 1);
    }
}

size_t TIniFile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (auto name = SectionName(FLines[i]); name && SameName(*name, Trim(section)))
            return i;
    }
    return kNone;
}

size_t TIniFile::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < FLines.size() && !SectionName(FLines[i]))
        ++i;
    return i;
}

size_t TIniFile::FindKey(std::string_view section, std::string_view key) const {
    size_t header = FindSection(section);
    if (header == kNone)
        return kNone;
    // Only the first section of that name is searched, so keys in a later section with the same
    // name are never found.
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        if (auto entry = KeyLine(FLines[i]); entry && SameName(entry->Key, Trim(key)))
            return i;
    }
    return kNone;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    size_t line = FindKey(section, key);
    return std::string(line == kNone ? defaultValue : KeyLine(FLines[line])->Value);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const std::string text = ReadString(section, key, "");
    std::string_view digits = text;
    // from_chars rejects a leading '+', so it is removed first; an empty or non-numeric value
    // fails with invalid_argument and one outside int with result_out_of_range, both giving the
    // default.
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    int value = 0;
    return std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc()
               ? value
               : defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // Any non-zero number reads as true, and text such as "yes" that is not a number gives the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (size_t line = FindKey(section, key); line != kNone) {
        // The key is rewritten as passed, so its spelling and the spacing around '=' in the file
        // are replaced.
        FLines[line] = KeyValueText(key, value);
        return;
    }
    if (size_t header = FindSection(section); header != kNone) {
        // After the section's last non-blank line, so the blank line that separates it from the
        // next section stays where it was.
        size_t at = SectionEnd(header);
        // With lines "[A]", "x=1", "", "[B]" the end is 3, the blank line steps it back to 2, and
        // the new key lands right after "x=1".
        while (at > header + 1 && Trim(FLines[at - 1]).empty())
            --at;
        FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), KeyValueText(key, value));
        return;
    }
    // A new section goes at the end, after one blank line unless the file is empty or already ends
    // in a blank line.
    if (!FLines.empty() && !Trim(FLines.back()).empty())
        FLines.emplace_back();
    FLines.push_back('[' + std::string(section) + ']');
    FLines.push_back(KeyValueText(key, value));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::Save(std::string* why) const {
    std::string content;
    for (const std::string& line : FLines)
        content += line + '\n';
    return WriteFileAtomically(FFilePath, content, 0600, why);
}

} // namespace tarn
