/*
 * Signs and encodes account request lists. Extension entries become a Base64 JSON object. The
 * signed list is sorted, joined with '&' and digested with the key into a trailing sign entry.
 * FormBody then percent-encodes the whole list for posting, so the sign covers the entries before
 * form encoding.
 */
#include "account/RequestSigning.h"

#include "config/Base64.h"
#include "config/TextDigest.h"
#include "text/Hex.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace tarn {
namespace {

bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string PercentEncode(std::string_view text, std::string_view keep) {
    std::string out;
    for (unsigned char c : text) {
        // Only ASCII letters and digits plus the kept set pass unchanged; bytes of 128 and above,
        // such as UTF-8 text, are always escaped.
        if (IsAsciiAlnum(c) || keep.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += PercentEscape(c);
        }
    }
    return out;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

std::string EncodeExtension(const TEntryList& extension) {
    if (extension.empty())
        return {};
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const std::string& entry : extension) {
        const size_t equals = entry.find('=');
        // An entry without '=' becomes a member with an empty value. A repeated name overwrites
        // the earlier value in its first position.
        if (equals == std::string::npos)
            object[entry] = "";
        else
            object[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return Base64Encode(
        object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void SignParameters(TEntryList& list, std::string_view key) {
    // Whole lowercased entries are compared, so "Name=1" and "name=1" tie and keep their order.
    // '=' sorts before letters, which puts "ab=" ahead of "abc=".
    std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return Lower(a) < Lower(b);
    });
    std::string signedText;
    for (const std::string& entry : list)
        signedText += (signedText.empty() ? "" : "&") + entry;
    // sign is pushed after sorting, so it is always last and is not part of the signed text.
    list.push_back("sign=" + SignDigest(signedText + std::string(key)));
}

std::string FormBody(const TEntryList& list) {
    std::string body;
    for (const std::string& entry : list) {
        const size_t equals = entry.find('=');
        if (!body.empty())
            body += '&';
        // An entry without '=' is sent as "name=" with an empty value.
        body += FormEncode(std::string_view(entry).substr(0, equals));
        body += '=';
        if (equals != std::string::npos)
            body += FormEncode(std::string_view(entry).substr(equals + 1));
    }
    return body;
}

std::string FormEncode(std::string_view text) {
    return PercentEncode(text, "*-._");
}

std::string TruenameEncode(std::string_view text) {
    return PercentEncode(text, "!$'()*-.@_");
}

std::optional<std::string> DecodeExtension(std::string_view ext) {
    const std::optional<std::string> json = Base64Decode(ext);
    // Base64 that fails to decode, or decodes to anything but valid JSON, counts as no extension.
    if (!json || !nlohmann::json::accept(*json))
        return std::nullopt;
    return json;
}

} // namespace tarn
