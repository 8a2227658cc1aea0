/*
 * Spawns a program with its output sent to a file, and lets a test follow that file until a text,
 * a port or the program's end shows up. start() opens the descriptors the waits use; stop() closes
 * them, reaps the process and leaves the collected text readable. Queries first pull new bytes
 * into _output through catchUp(), so the positions from mark() are offsets into text that only
 * grows until the next start(). Waits loop over reading, reaping and polling, all against one
 * steady-clock deadline. The const methods still change the mutable process state, since reap()
 * may record the end during any wait.
 */
#include "tests/support/ProgramRunner.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tess::test {

namespace {

// Between two looks at the program when the kernel cannot tell of its end.
constexpr int kExitCheckMillis = 100;

// Rounds down and never goes below 0, so with under a millisecond left the callers already see the
// deadline as passed. A negative value would make poll wait forever.
int remainingMillis(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Resetting to -1 lets stop() run again without closing a number that has since been given to
// another file.
void closeIfOpen(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

std::string clientProgramPath() {
    return buildRoot() + "/tessaview";
}

std::string fakeBackendProgramPath() {
    return buildRoot() + "/tests/support/fakeserver/tess-fake-backend";
}

ProgramRunner::~ProgramRunner() {
    stop();
}

namespace {

// The tests of one fixture run side by side, each in its own process, and
// often start their programs with the same output name: a second start
// would empty the first one's file under its reader, which then waits on
// another test's program. Inside a test the file is named after the test.
std::string outputPathOfThisTest(const std::string& path) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) {
        return path;
    }
    std::string tag = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterized tests have slashes in their names, which would otherwise be taken for folders.
    std::replace(tag.begin(), tag.end(), '/', '_');
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A name that already holds the tag is kept. Otherwise "out/a.log" in test S.T becomes
    // "out/S.T-a.log".
    if (name.find(tag) != std::string::npos) {
        return path;
    }
    return folder + tag + "-" + name;
}

} // namespace

bool ProgramRunner::start(const std::vector<std::string>& argv, const std::string& requestedOutputPath,
                          const std::vector<std::string>& extraEnvironment) {
    if (argv.empty() || running()) {
        return false;
    }
    _outputPath = outputPathOfThisTest(requestedOutputPath);
    const std::string& outputPath = _outputPath;
    // Must come before the clear below: stop() reads the old file's remaining bytes into _output,
    // and they would end up in front of the new program's text.
    stop(); // the last run's descriptors
    _output.clear();
    _exited = false;
    _exitStatus = -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    // File actions run in the order they were added, so standard output is already the file here
    // and both streams share one open file and its offset.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> environment = environmentWith(extraEnvironment);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // The spawn call wants writable char pointers, so they point into this copy, which must stay
    // unchanged until the call returns.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& arg : args) {
        argp.push_back(arg.data());
    }
    argp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    _pid = pid;
    // posix_spawn returns once the child has run its file actions, so the
    // file is the new one, emptied.
    _outputFd = ::open(outputPath.c_str(), O_RDONLY | O_CLOEXEC);
    _pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // Non-blocking, because waitFor() drains it by reading until a read fails.
    _watchFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (_watchFd >= 0) {
        ::inotify_add_watch(_watchFd, outputPath.c_str(), IN_MODIFY | IN_CLOSE_WRITE);
    }
    return true;
}

// The descriptor keeps its own offset, so each call continues where the last one stopped. At the
// end of the file read gives 0 and the loop ends.
void ProgramRunner::catchUp() const {
    if (_outputFd < 0) {
        return;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(_outputFd, buffer, sizeof buffer);
        if (n > 0) {
            _output.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
}

// Never blocks. The result is kept in _exited because a process can be waited for only once; no
// process at all counts as ended.
bool ProgramRunner::reap() const {
    if (_exited) {
        return true;
    }
    if (_pid <= 0) {
        return true;
    }
    int status = 0;
    const pid_t done = ::waitpid(_pid, &status, WNOHANG);
    if (done == _pid) {
        _exited = true;
        _exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }
    // ECHILD means there is no such child left to wait for: it counts as ended, with the exit
    // status still at -1.
    return done < 0 && errno == ECHILD;
}

size_t ProgramRunner::mark() const {
    catchUp();
    return _output.size();
}

bool ProgramRunner::waitFor(const std::string& text, size_t from, std::chrono::milliseconds deadline) const {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        catchUp();
        if (from <= _output.size() && _output.find(text, from) != std::string::npos) {
            return true;
        }
        // The end is checked before the second read: the program may have written its last lines
        // between the first read and its exit.
        if (reap()) {
            catchUp(); // what it wrote just before it ended
            return from <= _output.size() && _output.find(text, from) != std::string::npos;
        }
        const int left = remainingMillis(until);
        if (left == 0) {
            return false;
        }
        // Woken by new output or by the program's end, whichever comes first.
        pollfd events[2];
        nfds_t count = 0;
        if (_watchFd >= 0) {
            events[count++] = {_watchFd, POLLIN, 0};
        }
        if (_pidFd >= 0) {
            events[count++] = {_pidFd, POLLIN, 0};
        }
        // With either descriptor missing, poll may sleep through that event, so it is cut to 100
        // ms steps.
        const bool toldOfEverything = _watchFd >= 0 && _pidFd >= 0;
        const int timeout = toldOfEverything ? left : std::min(left, kExitCheckMillis);
        // events[0] is the watch only if _watchFd is open. Its events are drained before the next
        // read of the file; left in place, they would make every later poll return at once.
        if (::poll(events, count, timeout) > 0 && _watchFd >= 0 && (events[0].revents & POLLIN)) {
            char drained[4096];
            while (::read(_watchFd, drained, sizeof drained) > 0) {
            }
        }
    }
}

uint16_t ProgramRunner::waitForPort(const std::string& prefix, size_t from, std::chrono::milliseconds deadline) const {
    const auto until = std::chrono::steady_clock::now() + deadline;
    if (!waitFor(prefix, from, deadline)) {
        return 0;
    }
    const size_t start = _output.find(prefix, from) + prefix.size();
    // Waiting for the line end keeps a half-written "401" of "40123" from passing as the port.
    // Both waits share the one deadline.
    if (!waitFor("\n", start, std::chrono::milliseconds(remainingMillis(until)))) {
        return 0;
    }
    const size_t end = _output.find('\n', start);
    constexpr size_t kMaxDigits = 5;
    // At most five digits, so the sum cannot overflow; 70000 gets through here and is turned down
    // by the range check at the end.
    if (end == start || end - start > kMaxDigits) {
        return 0;
    }
    unsigned long port = 0;
    for (size_t i = start; i < end; ++i) {
        if (_output[i] < '0' || _output[i] > '9') {
            return 0;
        }
        port = port * 10 + static_cast<unsigned long>(_output[i] - '0');
    }
    return port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

size_t ProgramRunner::count(const std::string& text, size_t from) const {
    catchUp();
    // An empty text matches everywhere without moving the search on, so the loop below would not
    // end.
    if (text.empty()) {
        return 0;
    }
    size_t found = 0;
    // Matches do not overlap: "aa" stands twice in "aaaa".
    for (size_t at = _output.find(text, from); at != std::string::npos; at = _output.find(text, at + text.size())) {
        ++found;
    }
    return found;
}

std::vector<std::string> ProgramRunner::linesWith(const std::string& text, size_t from) const {
    catchUp();
    std::vector<std::string> lines;
    for (size_t start = from; start < _output.size();) {
        size_t end = _output.find('\n', start);
        // A last line without its line end is taken as far as it goes; start then passes the size
        // and the loop ends.
        end = end == std::string::npos ? _output.size() : end;
        const std::string line = _output.substr(start, end - start);
        if (line.find(text) != std::string::npos) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

std::string ProgramRunner::output() const {
    catchUp();
    return _output;
}

bool ProgramRunner::running() const {
    return _pid > 0 && !reap();
}

// Looks at least once, even with a zero deadline. The descriptors stay open and the status stays
// stored until stop().
bool ProgramRunner::waitForEnd(std::chrono::milliseconds deadline) const {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!reap()) {
        const int left = remainingMillis(until);
        if (left == 0) {
            return false;
        }
        if (_pidFd >= 0) {
            pollfd ended{_pidFd, POLLIN, 0};
            ::poll(&ended, 1, left);
        } else {
            pollfd none{-1, 0, 0};
            ::poll(&none, 0, std::min(left, kExitCheckMillis));
        }
    }
    catchUp();
    return true;
}

int ProgramRunner::stop(std::chrono::milliseconds deadline) {
    // The check on _pid also guards the signal: kill with -1 would reach every process the test
    // may signal.
    if (_pid > 0 && !reap()) {
        ::kill(_pid, SIGTERM);
        if (!waitForEnd(deadline)) {
            ::kill(_pid, SIGKILL);
            int status = 0;
            // SIGKILL cannot be caught or ignored, so this wait has no deadline; it is repeated
            // only when a signal interrupts it.
            while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
            }
            _exited = true;
            _exitStatus = -1;
        }
    }
    // The last read has to come before the descriptor closes; afterwards output() and the searches
    // work from _output alone.
    catchUp();
    closeIfOpen(_outputFd);
    closeIfOpen(_pidFd);
    closeIfOpen(_watchFd);
    // Taken before _pid is reset, so a second stop() gives -1, not the old status.
    const int status = _pid > 0 ? _exitStatus : -1;
    _pid = -1;
    return status;
}

} // namespace tess::test
