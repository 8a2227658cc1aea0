// The socket steps the primary link and the video connection share: a
// non-blocking TCP socket made ready, a connect waited for with a time-out
// (cut short by a wake descriptor), and whole writes that wait a bounded
// time while the socket is full. Any thread; nothing here keeps state.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct addrinfo;
struct sockaddr;
struct sockaddr_storage;

namespace netio {

// Non-blocking, with the given kernel buffer sizes (results ignored).
void prepareSocket(int fd, int receiveBufferSize, int sendBufferSize);

// The addresses of host for a TCP stream, of any family; null when the
// name does not resolve. The caller frees the list with freeaddrinfo.
[[nodiscard]] addrinfo* resolveStream(const char* host);

// Copies an IPv4 or IPv6 socket address (length bytes) with its port set.
void addressWithPort(sockaddr_storage& target, const sockaddr* address, size_t length, int family,
                     uint16_t port);

// Starts a connect on a non-blocking socket and waits at most timeoutMs for
// it to finish; a readable wakeFd (or -1 for none) gives up early. True
// when the socket is connected.
[[nodiscard]] bool connectWithin(int fd, const sockaddr* target, size_t length, int wakeFd, int timeoutMs);

enum class WriteResult { Done, TimedOut, Failed };
// Writes all bytes, waiting while the socket is full; TimedOut when it makes
// no progress for waitMs. *written says how many went out.
WriteResult writeWhole(int fd, const char* bytes, size_t length, int waitMs, size_t* written);
// The same, never waiting past *deadline (steady-clock microseconds since
// its epoch; 0: none), which is read again before every wait: a write that
// began before the deadline was set learns of it when cutFd (-1: none)
// becomes readable. Past the deadline a write still takes what the socket
// holds room for, and gives up (TimedOut) at the first full socket.
WriteResult writeWholeBy(int fd, const char* bytes, size_t length, int waitMs,
                         const std::atomic<int64_t>& deadline, int cutFd, size_t* written);
// Steady-clock microseconds, as writeWholeBy's deadline reads them.
[[nodiscard]] int64_t steadyMicros();
// What a failed whole write reports in the log, as one write call would:
// the bytes that went out before it stopped, or -1 when none did.
[[nodiscard]] int writeResultValue(size_t written);

// An event descriptor another thread raises to cut a wait short (a stop,
// a start, a requested drop). Made with the object, closed with it.
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    [[nodiscard]] int fd() const { return descriptor; }
    void raise();
    void drain();
    // Waits up to milliseconds for the signal, or for `socket` (-1: none)
    // to become readable; a raised signal is drained.
    void pause(int socket, int milliseconds);

private:
    int descriptor = -1;
};

} // namespace netio
