/*
 * Supplies the account service's base address and the POST options shared by account requests.
 */
#include "account/AccountService.h"

#include "config/TarnSettings.h"

#include <cstdlib>

namespace tarn {

std::string AccountBaseAddress() {
    const char* overridden = std::getenv(kAccountUrlVariable);
    // An empty variable counts as unset.
    std::string base = overridden && *overridden ? overridden : settings::kAccountUrl;
    // Stripping every trailing slash, e.g. "base//" to "base", lets paths that start with "/" be
    // appended without doubling it.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

THttpOptions AccountPostOptions() {
    THttpOptions options;
    options.ConnectTimeoutMs = 10000;
    options.TimeoutMs = 30000;
    options.FollowRedirects = false;
    return options;
}

} // namespace tarn
