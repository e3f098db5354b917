#pragma once

#include "config/TextDigest.h" // SignDigest

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// Service paths that list addresses are signed for.
inline constexpr char kModListServicePath[] = "/gsl/auth/mod_list_auth";
inline constexpr char kServerListServicePath[] = "/gsl/auth/server_list_auth";

// The request time of the signed list requests: Unix time in seconds.
int64_t SigningClock();

// A list address signed for a service path at time t: the address unchanged, any query it
// already has included, followed by "?time=t&sign=…". The signature covers the address's path
// (after host and port, without query and fragment) less the first occurrence of servicePath
// and then of "/gsl/main/", the time and the list-signing key.
std::string SignedListAddress(const std::string& address, std::string_view servicePath, int64_t t);

// The gateway query: the gateway address followed by "?time=t&sign=…&type=getaway", signed
// over the key and the time.
std::string GatewayQueryAddress(const std::string& gateway, int64_t t);

} // namespace tarn
