#pragma once

#include <cstddef>
#include <string>

namespace tarn::test {

// Arrays nested depth levels deep around one number: "[[[1]]]" for depth 3.
inline std::string NestedArrays(size_t depth) {
    return std::string(depth, '[') + "1" + std::string(depth, ']');
}

// A server list of groups and entries that all carry tag 0, so every entry joins every group.
inline std::string SameTagServerList(size_t groups, size_t entries) {
    std::string text = R"({"serverGroup":[)";
    for (size_t i = 0; i < groups; ++i)
        text += i ? ",{}" : "{}";
    text += R"(],"serverData":[)";
    for (size_t i = 0; i < entries; ++i)
        text += i ? ",{}" : "{}";
    return text + "]}";
}

} // namespace tarn::test
