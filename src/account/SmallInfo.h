#pragma once

#include <string>

namespace tarn {

// One sub-account offered by a login reply.
struct TSmallInfo {
    std::string nickname;
    std::string username;
    std::string smallId;
    std::string stk; // the sub-account's token
};

} // namespace tarn
