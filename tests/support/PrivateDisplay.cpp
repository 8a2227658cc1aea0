#include "tests/support/PrivateDisplay.h"

#include "tests/support/ProgramRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tess::test {

namespace {

constexpr auto kStopPatience = std::chrono::seconds(5);
constexpr auto kStopPause = std::chrono::milliseconds(10);

pid_t serverPid = -1; // the running Xvfb, or -1
pid_t ownerPid = -1;  // the process that started it

bool fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "private display: %s%s%s\n", what, detail.empty() ? "" : ": ",
                 detail.c_str());
    return false;
}

// Whether the child ends within the patience given (reaped, its status
// kept).
bool exitedWithin(pid_t child, std::chrono::seconds patience, int& status) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(kStopPause);
    }
    return true;
}

// Ends the server and reaps it: politely first, so it removes its lock
// file and socket, then for good.
void stopServer() {
    // A forked copy of the program (a death test) leaves the server alone.
    if (serverPid <= 0 || getpid() != ownerPid) {
        return;
    }
    kill(serverPid, SIGTERM);
    int status = 0;
    if (!exitedWithin(serverPid, kStopPatience, status)) {
        kill(serverPid, SIGKILL);
        waitpid(serverPid, &status, 0);
    }
    serverPid = -1;
}

std::string describeExit(int status) {
    if (WIFEXITED(status)) {
        return "Xvfb exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "Xvfb was killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "Xvfb stopped";
}

// Reads the display number Xvfb writes once it takes clients, up to the
// deadline. Empty on end of file (the server went away) or time-out, with
// timedOut telling which.
std::string readDisplayNumber(int fd, bool& timedOut) {
    timedOut = false;
    std::string text;
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::seconds(kPrivateDisplayStartSeconds);
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            return "";
        }
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            timedOut = ready == 0;
            return "";
        }
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return "";
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    text.resize(text.find('\n'));
    return text;
}

} // namespace

bool inOwnNetwork() {
    const char* own = std::getenv(kOwnNetworkVariable);
    return own != nullptr && *own != '\0' && std::strcmp(own, "0") != 0;
}

std::vector<std::string> displayNumberArguments(int attempt) {
    if (!inOwnNetwork()) {
        return {};
    }
    // Programs started together begin at different numbers, so they seldom
    // try the same ones.
    const int offset = (static_cast<int>(getpid()) + attempt) % kOwnNetworkDisplays;
    return {":" + std::to_string(kOwnNetworkFirstDisplay + offset)};
}

namespace {

enum class Start { Running, Refused, Failed };

// One attempt: Xvfb on the display the attempt names, if any. Refused when
// it ended before reporting a display (in a namespace of the test's own: a
// number that is taken), Failed with the reason on standard error otherwise.
Start startServer(int attempt) {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        fail("no pipe for Xvfb's display number", std::strerror(errno));
        return Start::Failed;
    }
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a forked child.
    const std::string fdText = std::to_string(channel[1]);
    std::vector<std::string> arguments = {"Xvfb"};
    for (std::string& number : displayNumberArguments(attempt)) {
        arguments.push_back(std::move(number));
    }
    for (const char* argument : {"-displayfd", fdText.c_str(), "-screen", "0", kPrivateDisplayScreen, "-nolisten",
                                 "tcp", kNoKeyRepeat}) {
        arguments.emplace_back(argument);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        fail("cannot fork for Xvfb", std::strerror(errno));
        return Start::Failed;
    }
    if (child == 0) {
        // The server goes with this program, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(127);
        }
        fcntl(channel[1], F_SETFD, 0); // the one descriptor Xvfb keeps
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(channel[1]);
    serverPid = child;
    ownerPid = parent;
    bool timedOut = false;
    const std::string number = readDisplayNumber(channel[0], timedOut);
    close(channel[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        if (timedOut) {
            stopServer();
            fail("Xvfb did not report a display in time", std::to_string(kPrivateDisplayStartSeconds) + " s");
            return Start::Failed;
        }
        int status = 0;
        if (number.empty() && exitedWithin(child, kStopPatience, status)) {
            serverPid = -1;
            if (inOwnNetwork() && !(WIFEXITED(status) && WEXITSTATUS(status) == 127)) {
                return Start::Refused;
            }
            fail("Xvfb could not start (is it installed?)", describeExit(status));
            return Start::Failed;
        }
        stopServer();
        fail("Xvfb reported no display number", number);
        return Start::Failed;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return Start::Running;
}

} // namespace

bool startDisplayServer(ProgramRunner& server, const std::string& outputPath, std::string& display) {
    const std::regex reported("(^|\n)([0-9]+)\n");
    for (int attempt = 0; attempt < kOwnNetworkDisplayAttempts; ++attempt) {
        std::vector<std::string> argv = {"Xvfb"};
        for (std::string& number : displayNumberArguments(attempt)) {
            argv.push_back(std::move(number));
        }
        argv.insert(argv.end(),
                    {"-displayfd", "1", "-screen", "0", kPrivateDisplayScreen, "-nolisten", "tcp", kNoKeyRepeat});
        if (!server.start(argv, outputPath)) {
            return false;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPrivateDisplayStartSeconds);
        for (;;) {
            const std::string output = server.output();
            std::smatch found;
            if (std::regex_search(output, found, reported)) {
                display = ":" + found[2].str();
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !server.running()) {
                break;
            }
            (void)server.waitFor("\n", output.size(), left);
        }
        const bool refused = !server.running() && inOwnNetwork();
        (void)server.stop();
        if (!refused) {
            return false;
        }
    }
    return false;
}

bool startPrivateDisplayIfAsked() {
    const char* asked = std::getenv(kPrivateDisplayVariable);
    if (asked == nullptr || *asked == '\0' || std::strcmp(asked, "0") == 0) {
        return true;
    }
    Start started = Start::Refused;
    for (int attempt = 0; attempt < kOwnNetworkDisplayAttempts && started == Start::Refused; ++attempt) {
        started = startServer(attempt);
    }
    if (started == Start::Refused) {
        return fail("no display number was free", std::to_string(kOwnNetworkDisplayAttempts) + " tried");
    }
    if (started == Start::Failed) {
        return false;
    }
    std::atexit(stopServer);
    // Test programs that a test starts in turn share this server.
    unsetenv(kPrivateDisplayVariable);
    return true;
}

} // namespace tess::test
