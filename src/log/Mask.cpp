#include "log/Mask.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

namespace tarn {
namespace {

// Replaces group 2 of every match whose group 1 names a secret.
std::string MaskMatches(const std::string& text, const std::regex& pattern, bool quoted) {
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const std::smatch& match = *it;
        if (!IsSecretFieldName(match[1].str()))
            continue;
        out.append(last, match[2].first);
        std::string value = match[2].str();
        if (quoted && value.size() >= 2 && value.front() == '"')
            out += '"' + MaskSecret(value.substr(1, value.size() - 2)) + '"';
        else
            out += MaskSecret(value);
        last = match[2].second;
    }
    out.append(last, text.cend());
    return out;
}

} // namespace

bool IsSecretFieldName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::array<const char*, 8> kSecretParts = {
        "pass", "pwd", "token", "code", "secret", "key", "credential", "session"};
    return std::any_of(kSecretParts.begin(), kSecretParts.end(), [&lower](const char* part) {
        return lower.find(part) != std::string::npos;
    });
}

std::string MaskSecret(std::string_view secret) {
    return secret.empty() ? "" : "******";
}

std::string MaskSecretFields(std::string_view text) {
    static const std::regex kFormField(R"((?:^|[&?])([^=&?\s"]+)=([^&\s]*))");
    // A nested object or array is not a value here, so that its members are looked at.
    static const std::regex kJsonField(
        R"re("([^"]+)"\s*:\s*("(?:[^"\\]|\\.)*"|[^,{}\[\]\s"][^,}\]\s]*))re");
    std::string masked = MaskMatches(std::string(text), kJsonField, true);
    return MaskMatches(masked, kFormField, false);
}

} // namespace tarn
