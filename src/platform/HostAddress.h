#pragma once

#include <string>

namespace tarn {

// The dotted IPv4 text of the last address the system's resolver gives for host; a dotted
// address resolves to itself. Empty when the lookup fails.
std::string ResolveHostAddress(const std::string& host);

} // namespace tarn
