/*
 * Compares dotted version texts with two separate rules. Both are built on SplitDots and
 * PartNumber. SplitDots keeps empty parts, so "1..2" gives "1", "", "2" and "" gives one empty
 * part. PartNumber accepts only a part that is wholly a decimal number.
 */
#include "text/VersionText.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarn {
namespace {

std::vector<std::string_view> SplitDots(std::string_view text) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t dot = text.find('.', start);
        // With dot at npos, substr takes the rest of the text.
        parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// The part as a whole decimal number; nullopt when it is anything else.
std::optional<int64_t> PartNumber(std::string_view part) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars takes an optional leading '-' but no '+' or space. A trailing character makes end
    // fall short, so "1a" gives nullopt.
    if (part.empty() || error != std::errc() || end != part.data() + part.size())
        return std::nullopt;
    return value;
}

} // namespace

int CompareFileVersions(std::string_view a, std::string_view b) {
    const auto partsA = SplitDots(a), partsB = SplitDots(b);
    // Example: "1.2" and "1.2.0" give -2, not a comparison.
    if (partsA.size() != partsB.size())
        return -2;
    const auto value = [](std::string_view part) {
        const std::optional<int64_t> number = PartNumber(part);
        // Negative numbers and non-numbers both become -1, so "-5" and "x" compare equal. Example:
        // "1.10" against "1.9" gives 1, because 10 > 9.
        return number && *number >= 0 ? *number : -1;
    };
    for (size_t i = 0; i < partsA.size(); ++i) {
        const int64_t x = value(partsA[i]), y = value(partsB[i]);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

bool PublishedVersionIsNewer(std::string_view local, std::string_view remote) {
    if (local.empty())
        return true;
    const std::vector<std::string_view> remoteParts = SplitDots(remote);
    const std::vector<std::string_view> localParts = SplitDots(local);
    for (size_t i = 0; i < remoteParts.size(); ++i) {
        // Example: local "2.0" and remote "1.5" give true. Part 0 has 1 not above 2, but part 1
        // has 5 above 0. Remote "1.0" against local "1.0.3" gives false, because only remote parts
        // are compared.
        if (remoteParts[i].empty())
            continue;
        const int64_t a = PartNumber(remoteParts[i]).value_or(0);
        const int64_t b = i < localParts.size() ? PartNumber(localParts[i]).value_or(0) : 0;
        if (b < a)
            return true;
    }
    return false;
}

} // namespace tarn
