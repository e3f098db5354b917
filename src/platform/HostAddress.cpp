/*
 * Resolves a host name to IPv4 text through getaddrinfo, walking every answer and keeping the last
 * one that inet_ntop can format.
 */
#include "platform/HostAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace tarn {

std::string ResolveHostAddress(const std::string& host) {
    if (host.empty())
        return {};
    addrinfo hints{};
    // Only IPv4 answers are asked for, so each ai_addr holds a sockaddr_in; the stream type keeps
    // one entry per address.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return {};
    std::string address;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
            address = text; // the last one wins
    }
    freeaddrinfo(found);
    return address;
}

} // namespace tarn
