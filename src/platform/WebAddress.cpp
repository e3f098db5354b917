/*
 * Decides whether a text is an http or https address with a non-empty host. Any space, control
 * character or DEL rejects the text. The scheme is matched without regard to case, and the host is
 * taken from the authority part.
 */
#include "platform/Browser.h"

namespace tarn {
namespace {

// Only the text is lowered, so prefix must already be lower-case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The host part of an authority "user@host:port"; an IPv6 literal without its brackets.
std::string_view HostOf(std::string_view authority) {
    // The last '@' ends the user part, so an '@' inside the user information does not split the
    // host.
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        return close == std::string_view::npos ? std::string_view()
                                               : authority.substr(1, close - 1);
    }
    // For example "user@host:80" gives "host", and "[::1]:80" gives "::1" through the bracket
    // branch above.
    return authority.substr(0, authority.find(':'));
}

} // namespace

bool IsWebAddress(std::string_view address) {
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7F)
            return false;
    std::string_view rest;
    if (StartsWithNoCase(address, "http://"))
        rest = address.substr(7);
    else if (StartsWithNoCase(address, "https://"))
        rest = address.substr(8);
    else
        return false;
    return !HostOf(rest.substr(0, rest.find_first_of("/?#"))).empty();
}

} // namespace tarn
