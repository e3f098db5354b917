#include "update/VersionCheck.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

namespace tarn {
namespace {

std::vector<std::string_view> Parts(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// The part as an integer; 0 when it is not a whole decimal number.
int64_t PartValue(std::string_view part) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc() && end == part.data() + part.size() ? value : 0;
}

} // namespace

bool CheckVersionNeedUpate(std::string_view local, std::string_view remote) {
    if (local.empty())
        return true;
    const std::vector<std::string_view> remoteParts = Parts(remote);
    const std::vector<std::string_view> localParts = Parts(local);
    for (size_t i = 0; i < remoteParts.size(); ++i) {
        if (remoteParts[i].empty())
            continue;
        const int64_t a = PartValue(remoteParts[i]);
        const int64_t b = i < localParts.size() ? PartValue(localParts[i]) : 0;
        if (b < a)
            return true;
    }
    return false;
}

std::string VersionMember(std::string_view text) {
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("version"))
        return {};
    const nlohmann::json& version = document.at("version");
    if (version.is_string())
        return version.get<std::string>();
    if (version.is_number() || version.is_boolean())
        return version.dump();
    return {};
}

std::optional<std::string> PublishedVersion(std::string_view text) {
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("version"))
        return std::nullopt;
    const nlohmann::json& version = document.at("version");
    if (version.is_number())
        return version.dump();
    if (!version.is_string() || version.get<std::string>().empty())
        return std::nullopt;
    return version.get<std::string>();
}

} // namespace tarn
