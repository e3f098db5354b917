#include "log/Mask.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

namespace tarn {
namespace {

bool IsSecretName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::array<const char*, 6> kSecretParts = {"pass", "pwd",    "token",
                                                            "code", "secret", "key"};
    return std::any_of(kSecretParts.begin(), kSecretParts.end(),
                       [&name](const char* part) { return name.find(part) != std::string::npos; });
}

// Replaces group 2 of every match whose group 1 names a secret.
std::string MaskMatches(const std::string& text, const std::regex& pattern, bool quoted) {
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const std::smatch& match = *it;
        if (!IsSecretName(match[1].str()))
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

std::string MaskSecret(std::string_view secret) {
    return secret.empty() ? "" : "******";
}

std::string MaskSecretFields(std::string_view text) {
    static const std::regex kFormField(R"((?:^|[&?])([^=&?\s"]+)=([^&\s]*))");
    static const std::regex kJsonField(R"re("([^"]+)"\s*:\s*("(?:[^"\\]|\\.)*"|[^,}\]\s]+))re");
    std::string masked = MaskMatches(std::string(text), kJsonField, true);
    return MaskMatches(masked, kFormField, false);
}

} // namespace tarn
