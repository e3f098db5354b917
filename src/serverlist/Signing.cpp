/*
 * Builds signed request addresses for the list services. SigningClock supplies the time.
 * AddressPath and EraseFirst cut a list address down to the part that is signed. Signature appends
 * the time and the digest of the signed text as a query.
 */
#include "serverlist/Signing.h"

#include "config/TarnSettings.h"
#include "config/TextDigest.h"

#include <ctime>

namespace tarn {
namespace {

// The path of an address: after the scheme and authority, up to the query or fragment.
std::string_view AddressPath(std::string_view address) {
    const size_t scheme = address.find("://");
    const size_t authority = scheme == std::string_view::npos ? 0 : scheme + 3;
    const size_t path = address.find_first_of("/?#", authority);
    if (path == std::string_view::npos || address[path] != '/')
        return {};
    const size_t end = address.find_first_of("?#", path);
    // With no query or fragment, npos as the count takes the rest of the address.
    return address.substr(path, end == std::string_view::npos ? end : end - path);
}

// Only the first occurrence is removed. A text without the part is left unchanged.
void EraseFirst(std::string& text, std::string_view part) {
    if (const size_t at = text.find(part); at != std::string::npos)
        text.erase(at, part.size());
}

std::string Signature(const std::string& signedText, int64_t t) {
    return "?time=" + std::to_string(t) + "&sign=" + SignDigest(signedText);
}

} // namespace

int64_t SigningClock() {
    return static_cast<int64_t>(std::time(nullptr));
}

// The service path is removed before "/gsl/main/". Example: path
// "/gsl/auth/server_list_auth/gsl/main/x" becomes "/gsl/main/x" and then "x".
std::string SignedListAddress(const std::string& address, std::string_view servicePath, int64_t t) {
    std::string data(AddressPath(address));
    EraseFirst(data, servicePath);
    EraseFirst(data, "/gsl/main/");
    return address +
           Signature(
               "data=" + data + "&key=" + settings::kListSignKey + "&time=" + std::to_string(t), t);
}

// The gateway's own path does not enter the signed text; only the key and the time are signed.
std::string GatewayQueryAddress(const std::string& gateway, int64_t t) {
    return gateway +
           Signature(std::string("key=") + settings::kListSignKey + "&time=" + std::to_string(t),
                     t) +
           "&type=getaway";
}

} // namespace tarn
