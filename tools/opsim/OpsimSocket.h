#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// The few TCP calls the login gates make, over the system's sockets.
using TSocket = intptr_t;
inline constexpr TSocket kNoSocket = -1;

// A socket bound to 127.0.0.1:port (0 picks a free one), listening unless told not to; a bound
// socket that does not listen makes the system refuse every connection to its port. kNoSocket
// with the reason when the port is not free.
TSocket BindLoopback(int port, bool listen, int& boundPort, std::string& why);

// The next connection and the peer's "address:port"; kNoSocket when none came (the listener was
// stopped, or a passing failure: the caller checks whether it is stopping and calls again).
TSocket AcceptConnection(TSocket listener, std::string& peer);

// Makes a thread waiting in AcceptConnection on this listener return soon.
void StopListening(TSocket listener);

bool SendAll(TSocket socket, std::string_view data);

// Bytes from the peer; 0 when it closed, the wait ran out or the socket was shut down.
size_t Receive(TSocket socket, char* buffer, size_t size);

// How long Receive waits for the peer; 0 waits without end.
void SetReceiveWait(TSocket socket, int seconds);

// Ends the connection both ways, waking a Receive on it; the socket stays open until closed.
void ShutDownSocket(TSocket socket);
void CloseSocket(TSocket socket);

} // namespace tarn
