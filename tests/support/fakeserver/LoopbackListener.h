// The listening socket and serving thread shared by the fake back end's own
// servers (the frame server and the clip store): a TCP listener on
// 127.0.0.1, and the stop that ends its thread before closing it.
// Called from the thread that starts and stops the server.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace fakeserver {

// Opens a listener on 127.0.0.1:port (0: any free port) with SO_REUSEADDR;
// `socketFlags` are added to the socket type (SOCK_CLOEXEC, say). Returns
// the descriptor and the port it is bound to, or -1 (nothing left open).
[[nodiscard]] int openLoopbackListener(uint16_t port, int backlog, uint16_t& boundPort, int socketFlags = 0);

// Clears `running`, joins `thread` and closes `listenFd` (set to -1).
void stopServing(std::atomic<bool>& running, std::thread& thread, int& listenFd);

} // namespace fakeserver
