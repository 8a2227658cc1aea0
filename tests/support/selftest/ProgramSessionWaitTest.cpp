// Whether the program waits for events, as the window's rest is judged by
// it: only a main thread asleep in a poll on more than one descriptor (the
// window library's wait on the display connection and its wake-up pipe)
// counts; asleep on one descriptor it waits for the display server's
// reply, and in a sleep it pauses between two frames it draws.
#include "tests/support/Paths.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace tess::test {
namespace {

std::string python() {
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// A main thread that says so and then blocks as `body` does, until SIGTERM.
std::vector<std::string> blocker(const std::string& body) {
    return {python(), "-c",
            "import os, select, signal, sys, time\n"
            "signal.signal(signal.SIGTERM, lambda *a: os._exit(0))\n"
            "pipes = [os.pipe() for _ in range(3)]\n"
            "print('blocking')\nsys.stdout.flush()\n" +
                body + "\n"};
}

// True once the process's main thread is asleep in a call.
bool asleepInACall(pid_t pid) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        const std::string stat = readFile(task + "/stat");
        const size_t afterName = stat.rfind(')');
        const bool sleeping = afterName != std::string::npos && afterName + 2 < stat.size() && stat[afterName + 2] == 'S';
        if (sleeping && readFile(task + "/syscall").rfind("running", 0) != 0) {
            return true;
        }
        std::this_thread::yield();
    }
    return false;
}

class ProgramSessionWaitTest : public TempHomeTest {
protected:
    ProgramSession session{home};
};

TEST_F(ProgramSessionWaitTest, OnlyAPollOnMoreThanOneDescriptorIsAWaitForEvents) {
    const struct {
        const char* what;
        const char* body;
        bool waiting;
    } cases[] = {
        {"the frame loop's wait", "p = select.poll()\nfor r, w in pipes[:2]: p.register(r)\np.poll()", true},
        {"a wait for the display server's reply", "p = select.poll()\np.register(pipes[0][0])\np.poll()", false},
        {"the pause between two frames", "time.sleep(600)", false},
        {"a lock", "import threading\nl = threading.Lock()\nl.acquire()\nl.acquire()", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(session.program().start(blocker(c.body), home.file("blocker.log")));
        ASSERT_TRUE(session.program().waitFor("blocking"));
        ASSERT_TRUE(asleepInACall(session.program().pid()));
        EXPECT_EQ(session.programWaiting(), c.waiting);
        (void)session.program().stop();
    }
}

} // namespace
} // namespace tess::test
