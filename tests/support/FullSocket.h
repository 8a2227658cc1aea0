// A connection whose reader stopped reading: the server's side takes
// little and never grows (set on its listener before the connect, so the
// accepted side has it from its start), and the client's socket is filled
// until it takes nothing. A stopped reader's socket still lets a trickle
// through (about 2 KB a second on loopback), so a test that needs writes
// to stall writes more than that.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <cstddef>
#include <string>

namespace tess::test {

// On the listening socket, before the client connects.
inline bool takeLittle(int listenerFd) {
    const int small = 4096;
    return setsockopt(listenerFd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small) == 0;
}

// Fills the client's socket until it is not writable; true when it is full.
inline bool fillUntilFull(int fd) {
    const std::string filler(65536, '\0');
    pollfd writable{fd, POLLOUT, 0};
    for (int round = 0; round < 100 && poll(&writable, 1, 50) > 0; ++round) {
        for (size_t chunk = filler.size(); chunk > 0; chunk /= 2) {
            while (send(fd, filler.data(), chunk, MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
            }
        }
    }
    return poll(&writable, 1, 0) == 0;
}

} // namespace tess::test
