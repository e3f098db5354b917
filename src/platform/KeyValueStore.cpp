/*
 * Keeps the POSIX store as one text file of "[path]" sections and "name=value" lines with escaped
 * text. Read and Write each begin with Load, which parses the whole file into sorted maps; Write
 * changes one entry and writes every section back, so the file always comes out ordered by the
 * bytes of paths and names.
 */
#include "platform/KeyValueStore.h"

#include "platform/Files.h"
#include "platform/UserFolders.h"
#include "text/Hex.h"

#include <sstream>

namespace tarn {
namespace {

// Key paths, names and values may hold any byte; the few that carry meaning in the file's
// syntax are written as %XX.
bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']';
}

// Because '[', ']', '=' and line breaks are always escaped, a written line splits at its first '='
// and never looks like a header.
std::string Escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (NeedsEscape(c)) {
            out += PercentEscape(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

TKeyValueStore::TKeyValueStore() : FLocation(UserConfigFolder() + "registry.ini") {}

TKeyValueStore::TKeyValueStore(std::string location) : FLocation(std::move(location)) {}

TKeyValueStore::TSections TKeyValueStore::Load() const {
    TSections sections;
    auto content = ReadWholeFile(FLocation);
    if (!content)
        return sections;
    std::istringstream lines(*content);
    std::string line;
    std::map<std::string, std::string>* current = nullptr;
    while (std::getline(lines, line)) {
        // A line is a header only when it both starts with '[' and ends with ']'; lines before the
        // first header are skipped.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = &sections[PercentDecoded(line.substr(1, line.size() - 2))];
        } else if (auto equals = line.find('='); current && equals != std::string::npos) {
            (*current)[PercentDecoded(line.substr(0, equals))] =
                PercentDecoded(line.substr(equals + 1));
        }
    }
    return sections;
}

std::optional<std::string> TKeyValueStore::Read(const std::string& keyPath,
                                                const std::string& name) const {
    TSections sections = Load();
    auto section = sections.find(keyPath);
    if (section == sections.end())
        return std::nullopt;
    auto value = section->second.find(name);
    if (value == section->second.end())
        return std::nullopt;
    return value->second;
}

bool TKeyValueStore::Write(const std::string& keyPath, const std::string& name,
                           const std::string& value) {
    TSections sections = Load();
    // The map adds the section and the name when they are absent, and a name repeated in the file
    // keeps only the last value Load saw.
    sections[keyPath][name] = value;
    std::string content;
    for (const auto& [path, values] : sections) {
        content += '[' + Escape(path) + "]\n";
        for (const auto& [key, text] : values)
            content += Escape(key) + '=' + Escape(text) + '\n';
    }
    return WriteFileAtomically(FLocation, content, 0600);
}

} // namespace tarn
