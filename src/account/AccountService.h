#pragma once

#include "net/HttpClient.h"

#include <string>

namespace tarn {

// Paths of the account service, after its base address.
inline constexpr char kLoginPath[] = "/v1/login";
inline constexpr char kPhoneCodePath[] = "/v1/phone_code";
inline constexpr char kEditUserPath[] = "/v1/edit_user";
inline constexpr char kBindNamePath[] = "/v1/bind_name";
inline constexpr char kThirdLoginUrlPath[] = "/v1/get_third_login_url";
inline constexpr char kThirdLoginResultPath[] = "/v1/get_third_login_result";

// The environment variable that points the launcher at another account service.
inline constexpr char kAccountUrlVariable[] = "TARN_ACCOUNT_URL";

// The account service's base address: TARN_ACCOUNT_URL when set and not empty (a trailing "/"
// is dropped), else the build setting.
std::string AccountBaseAddress();

// How every account request travels: a POST that gives up after 10 s without a connection or
// 30 s in all, with verified certificates and no redirects.
THttpOptions AccountPostOptions();

} // namespace tarn
