#include "update/SharePages.h"

#include <algorithm>
#include <map>

namespace tarn {
namespace {

std::string WithoutBackslashes(std::string text) {
    std::erase(text, '\\');
    return text;
}

// The text after the marker, from position at on, up to the next closing mark; at moves past
// it. Empty with at = npos when either is missing.
std::string NextBetween(std::string_view text, std::string_view open, char close, size_t& at) {
    const size_t found = text.find(open, at);
    if (found == std::string_view::npos) {
        at = std::string_view::npos;
        return {};
    }
    const size_t start = found + open.size();
    const size_t end = text.find(close, start);
    if (end == std::string_view::npos) {
        at = std::string_view::npos;
        return {};
    }
    at = end + 1;
    return std::string(text.substr(start, end - start));
}

} // namespace

std::string TextBetween(std::string_view text, std::string_view open, std::string_view close) {
    const size_t found = text.find(open);
    if (found == std::string_view::npos)
        return {};
    const size_t start = found + open.size();
    const size_t end = text.find(close, start);
    if (end == std::string_view::npos)
        return {};
    return std::string(text.substr(start, end - start));
}

std::string BaiduDownloadAddress(std::string_view page) {
    static constexpr std::string_view kMarker = R"(\"dlink\":\")";
    const size_t found = page.find(kMarker);
    if (found == std::string_view::npos)
        return {};
    const size_t start = found + kMarker.size();
    const size_t end = page.find('"', start);
    const std::string_view escaped =
        page.substr(start, end == std::string_view::npos ? end : end - start);
    // Each pair of backslashes goes, leftmost first, in one pass: a page is outside input and
    // erasing pair by pair would take quadratic time over a long run of them.
    std::string address;
    address.reserve(escaped.size());
    for (size_t at = 0; at < escaped.size(); ++at) {
        if (escaped[at] == '\\' && at + 1 < escaped.size() && escaped[at + 1] == '\\')
            ++at;
        else
            address += escaped[at];
    }
    // The closing quote is escaped on the page; its backslash is no part of the address.
    if (!address.empty() && address.back() == '\\')
        address.pop_back();
    return address;
}

T360Share Parse360Share(std::string_view page) {
    return {TextBetween(page, "surl : '", "',"), TextBetween(page, "nid : '", "',")};
}

std::string Download360InfoPath(const T360Share& share) {
    return "/share/downloadfile?nid=" + share.Nid + "&shorturl=" + share.Surl;
}

std::string Download360Address(std::string_view info) {
    return WithoutBackslashes(TextBetween(info, R"(downloadurl":")", "\""));
}

std::string AlbumPictureSign(std::string_view page) {
    return TextBetween(page, "picSign: '", "'");
}

std::string AlbumDetailPath(const std::string& sign) {
    return "/picture/detail/" + sign;
}

std::vector<std::string> AlbumPictureAddresses(std::string_view detail) {
    static constexpr std::string_view kName = R"("picture_name":")";
    static constexpr std::string_view kAddress = R"("img_src_ac":")";
    std::vector<std::string> names;
    std::vector<std::string> addresses;
    size_t at = 0;
    for (;;) {
        std::string name = NextBetween(detail, kName, '"', at);
        if (at == std::string_view::npos)
            break;
        std::string address = NextBetween(detail, kAddress, '"', at);
        names.push_back(std::move(name));
        if (at == std::string_view::npos)
            break;
        addresses.push_back(WithoutBackslashes(std::move(address)));
    }
    if (names.size() != addresses.size())
        return {};
    std::map<std::string, std::string> firstAddress;
    for (size_t i = 0; i < names.size(); ++i)
        firstAddress.emplace(names[i], addresses[i]);
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> ordered;
    for (const std::string& name : sorted)
        ordered.push_back(firstAddress[name]);
    return ordered;
}

} // namespace tarn
