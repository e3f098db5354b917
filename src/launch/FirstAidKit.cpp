/*
 * Writes the repair kit that the launcher carries for 32-bit or 64-bit systems into a folder, and
 * later finds the kit's tool by a depth-first search in name order. FirstAidKitNames derives every
 * name from the bit width, and Put360File uses its Archive name for the file it writes.
 */
#include "launch/FirstAidKit.h"

#include "config/AppendedData.h"
#include "config/Utf8Path.h"
#include "platform/Files.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace tarn {
namespace {

// Deep enough for any kit; a link loop ends here.
constexpr int kMaxDepth = 16;

// Lower-cases ASCII letters only, so the bytes of multi-byte UTF-8 characters compare byte for
// byte.
std::string Folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

// Answers the first match in sorted order and searches a folder's contents before comparing the
// folder's own name. Past kMaxDepth a branch gives nullopt, so a cycle of links cannot recurse
// forever.
std::optional<std::string> Search(const std::filesystem::path& folder, int depth) {
    if (depth > kMaxDepth)
        return std::nullopt;
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    // A listing error ends the loop and keeps the entries read so far. A folder that cannot be
    // opened yields none, and so gives nullopt.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        entries.push_back(entry->path());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return Folded(Utf8Text(a.filename())) < Folded(Utf8Text(b.filename()));
    });
    const std::string tool = Folded(kFirstAidTool);
    for (const auto& entry : entries) {
        std::error_code kindError;
        if (std::filesystem::is_directory(entry, kindError))
            if (auto found = Search(entry, depth + 1))
                return found;
        if (Folded(Utf8Text(entry.filename())) == tool &&
            std::filesystem::is_regular_file(entry, kindError))
            return Utf8Text(entry);
    }
    return std::nullopt;
}

} // namespace

TFirstAidKitNames FirstAidKitNames(bool bo64) {
    const std::string bits = bo64 ? "64" : "32";
    return {"360compkill_" + bits + ".zip", "360compkill_" + bits,
            "mod_360version_" + bits + ".txt"};
}

bool Put360File(bool bo64, const std::string& exePath, const std::string& homeFolder) {
    const auto kit = ReadRepairKit(bo64 ? TKitKind::kk64 : TKitKind::kk32, exePath);
    if (!kit || kit->empty())
        return false;
    // The name is appended with no delimiter, so homeFolder is expected to end with one, as in
    // "…/" + "360compkill_64.zip".
    return WriteFileAtomically(homeFolder + FirstAidKitNames(bo64).Archive, *kit, 0644);
}

std::optional<std::string> FindFirstAidTool(const std::string& folder) {
    return Search(Utf8Path(folder), 0);
}

} // namespace tarn
