// Bytes a console client might type, through the console's line reader and
// command parser: fed into one end of a socket pair, read by the console
// from the other end as its thread would read a client, every handler run.
// The client end reads nothing (its receive side is shut), so replies fail
// at once instead of filling the pair. Main-thread tasks the commands queue
// are dropped with a fresh scheduler per input: without a window they would
// reach GL.
#include "tests/engine/base/ConsoleProbe.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "tests/support/ScratchFolder.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t kMaxInputBytes = 64 * 1024; // well inside the pair's buffer

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Uploads land in a folder of their own, removed at exit.
    (void)tess::test::useScratchHome("tess-console-fuzz");
    std::signal(SIGPIPE, SIG_IGN);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInputBytes) {
        return 0;
    }
    static tess::Director* director = tess::Director::getInstance();
    tess::Console* console = director->getConsole();
    auto* scheduler = new tess::Scheduler();
    director->setScheduler(scheduler);
    scheduler->release();

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        std::abort();
    }
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(pair[0], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            std::abort();
        }
        sent += static_cast<size_t>(n);
    }
    ::shutdown(pair[0], SHUT_RDWR);
    if (tess::ConsoleProbe::serveWaitingLines(*console, pair[1])) {
        ::close(pair[1]);
    }
    ::close(pair[0]);
    return 0;
}
