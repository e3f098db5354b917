/*
 * Resolves a host name to IPv4 text through the wide-character Windows resolver, after starting
 * Windows Sockets once for the process.
 */
#include "platform/HostAddress.h"

#include "platform/WideText.h"

#include <winsock2.h>

#include <ws2tcpip.h>

namespace tarn {
namespace {

// Windows Sockets must be started once per process before the resolver answers.
bool SocketsStarted() {
    // A function-local static is initialised once even when threads race, so WSAStartup runs a
    // single time; a failed start is kept and every later lookup returns empty.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

} // namespace

std::string ResolveHostAddress(const std::string& host) {
    if (host.empty() || !SocketsStarted())
        return {};
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* found = nullptr;
    if (GetAddrInfoW(WideFromUtf8(host).c_str(), nullptr, &hints, &found) != 0 || !found)
        return {};
    std::string address;
    for (const ADDRINFOW* entry = found; entry; entry = entry->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        auto* ipv4 = reinterpret_cast<sockaddr_in*>(entry->ai_addr);
        if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
            address = text; // the last one wins
    }
    // A list from GetAddrInfoW is released with its matching wide function.
    FreeAddrInfoW(found);
    return address;
}

} // namespace tarn
