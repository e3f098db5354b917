#pragma once

#include <string>

namespace tarn {

// How the operator stops tarn-opsim: SIGTERM or SIGINT on POSIX systems, Ctrl+C, Ctrl+Break or
// closing the console on Windows. Called before any service thread starts, so that the request
// reaches WaitForStopRequest and the services stop in order.
void CatchStopRequests();

// Blocks until a stop request arrives; what it was, for the output ("SIGTERM", "Ctrl+C").
std::string WaitForStopRequest();

} // namespace tarn
