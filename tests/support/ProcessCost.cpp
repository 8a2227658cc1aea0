/*
 * Forks the process: the child goes back to main and runs the tests, while the parent blocks on a
 * pipe until end of file and then on wait4. As the child exits, its handler sends four
 * tab-separated times through the pipe. The parent sets them between its own start-up and wall
 * times and the totals from wait4, appends the line to a file and exits with the child's result.
 * The fork has to come before any thread is started, since only the calling thread lives on in the
 * child.
 */
#include "tests/support/ProcessCost.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace tess::test {

namespace {

// Set in the copy alone; in the original both stay -1.
pid_t copyPid = -1;
int reportFd = -1; // the copy's end of the pipe to the original

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// In the copy, as the tests end and before the leak check: its own time
// and that of the programs it started and waited for.
void reportTestsEnd() {
    // A process forked by a test inherits this handler and both variables, so only the pid tells
    // it from the copy.
    if (getpid() != copyPid || reportFd < 0) {
        return; // a death test's fork
    }
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    char line[128];
    // No newline at the end, because the text becomes the middle columns of the original's line.
    const int length = std::snprintf(line, sizeof line, "%.3f\t%.3f\t%.3f\t%.3f", seconds(self.ru_utime),
                                     seconds(self.ru_stime), seconds(children.ru_utime),
                                     seconds(children.ru_stime));
    if (length > 0) {
        [[maybe_unused]] const ssize_t written = write(reportFd, line, static_cast<size_t>(length));
    }
    close(reportFd);
    reportFd = -1;
}

std::string testNameOf(int argc, char** argv) {
    const std::string flag = "--gtest_filter=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag.c_str(), flag.size()) == 0) {
            return argv[i] + flag.size();
        }
    }
    return "*";
}

} // namespace

void measureProcessCostIfAsked(int argc, char** argv) {
    const char* folder = std::getenv(kProcessCostVariable);
    if (folder == nullptr || *folder == '\0') {
        return;
    }
    const std::string where = folder;
    unsetenv(kProcessCostVariable); // test programs a test starts measure nothing
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            return;
        }
    }
    int channel[2];
    // Close-on-exec keeps programs the tests start from holding the write end open, which would
    // delay the original's end of file.
    if (pipe2(channel, O_CLOEXEC) != 0) {
        return;
    }
    rusage startUp{};
    getrusage(RUSAGE_SELF, &startUp);
    const double started = now();
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the original died before prctl took effect, no death signal would ever come, so the
        // changed parent is checked for here.
        if (getppid() != parent) {
            _exit(127);
        }
        close(channel[0]);
        copyPid = getpid();
        reportFd = channel[1];
        std::atexit(reportTestsEnd);
        return;
    }
    // With its own write end open, the original's read would never see end of file.
    close(channel[1]);
    // The original only waits: a signal that ends a test run (ctest's
    // time-out) ends the copy too, through its parent-death signal.
    std::string reported;
    char buffer[128];
    ssize_t got = 0;
    while ((got = read(channel[0], buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            break;
        }
        reported.append(buffer, static_cast<size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    rusage whole{};
    while (wait4(child, &status, 0, &whole) < 0 && errno == EINTR) {
    }
    const double wall = now() - started;
    // A copy that crashed or left through _exit ran no exit handler; the placeholders keep the
    // column count.
    if (reported.empty()) {
        reported = "-1\t-1\t-1\t-1";
    }
    // Death by signal 9 gives 137, as a shell reports it.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const char* program = std::strrchr(argv[0], '/');
    program = program != nullptr ? program + 1 : argv[0];
    char line[1024];
    const int length = std::snprintf(
        line, sizeof line, "%s\t%s\t%d\t%.3f\t%.3f\t%s\t%.3f\t%.3f\n", testNameOf(argc, argv).c_str(), program,
        code, wall, seconds(startUp.ru_utime) + seconds(startUp.ru_stime), reported.c_str(),
        seconds(whole.ru_utime), seconds(whole.ru_stime));
    const std::string file = where + "/cost-" + std::to_string(getpid()) + ".tsv";
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out >= 0 && length > 0) {
        // snprintf returns the untruncated length, so 1500 is cut to the 1023 characters the
        // buffer holds.
        [[maybe_unused]] const ssize_t written =
            write(out, line, std::min(static_cast<size_t>(length), sizeof line - 1));
        close(out);
    }
    // No leak check and no destructors here: the copy ran the tests.
    _exit(code);
}

} // namespace tess::test
