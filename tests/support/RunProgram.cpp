/*
 * Runs a child program to its end, feeding its standard input and collecting its standard output
 * through two pipes in one poll loop. runPython and runTool both go through runProgram, which
 * builds the child's environment with environmentWith. Standard error is not redirected, so it
 * goes wherever the caller's goes. Ignoring SIGPIPE changes the whole calling process and is not
 * undone.
 */
#include "tests/support/RunProgram.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tess::test {

// Extras replace inherited entries of the same name: with A=1 inherited and A=2 given, only A=2 is
// left. Names repeated within the extras are all kept.
std::vector<std::string> environmentWith(const std::vector<std::string>& extraEnvironment) {
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string name = nameOf(*entry);
        bool replaced = false;
        for (const std::string& extra : extraEnvironment) {
            replaced = replaced || nameOf(extra) == name;
        }
        if (!replaced) {
            environment.emplace_back(*entry);
        }
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    return environment;
}

RunResult runProgram(const std::vector<std::string>& argv, const std::string& input,
                     const std::vector<std::string>& extraEnvironment) {
    RunResult result;
    // A program that exits before reading all its input must not kill us.
    ::signal(SIGPIPE, SIG_IGN);
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps the raw pipe ends out of the child; if it held the write end of its own
    // input, it would never see that input end. The copies made on 0 and 1 don't carry the flag.
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        return result;
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);

    std::vector<std::string> environment = environmentWith(extraEnvironment);
    // These pointers aim into the strings of `environment`, which must stay unchanged until the
    // spawn returns.
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& arg : args) {
        argp.push_back(arg.data());
    }
    argp.push_back(nullptr);

    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    // The child's ends are closed here even if the spawn failed: while this process held
    // fromChild[1], the read below could never reach end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (spawned != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return result;
    }
    // Feed the input and drain the output together, so neither pipe fills.
    size_t written = 0;
    // With nothing to send, the child sees end of input at once; -1 keeps the closed descriptor
    // out of the poll set.
    if (input.empty()) {
        ::close(toChild[1]);
        toChild[1] = -1;
    }
    char buffer[65536];
    for (;;) {
        struct pollfd fds[2];
        int count = 0;
        fds[count++] = {fromChild[0], POLLIN, 0};
        if (toChild[1] >= 0) {
            fds[count++] = {toChild[1], POLLOUT, 0};
        }
        if (::poll(fds, static_cast<nfds_t>(count), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = ::write(toChild[1], input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<size_t>(n);
            }
            // A failed write, such as EPIPE from a child that stopped reading, drops the remaining
            // input, but its output is still drained.
            if (n <= 0 || written == input.size()) {
                ::close(toChild[1]);
                toChild[1] = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
            // Zero means every write end is closed, which can happen before the child exits.
            if (n <= 0) {
                break;
            }
            result.output.append(buffer, static_cast<size_t>(n));
        }
    }
    // Must come before waitpid: a child still reading its input would otherwise wait for more
    // while this process waits for it.
    if (toChild[1] >= 0) {
        ::close(toChild[1]);
    }
    ::close(fromChild[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives 3; death by a signal gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

RunResult runPython(const std::string& script, const std::vector<std::string>& args,
                    const std::string& input) {
    // Debian's interpreter starts quickly; the one on PATH may sit behind a
    // slow wrapper. Only the standard library is used.
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    std::vector<std::string> argv = {python, "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, input);
}

bool runTool(const std::vector<std::string>& argv, const std::string& outputPath) {
    RunResult result = runProgram(argv);
    // The file is opened only after a zero exit, so a failing tool leaves an earlier one
    // untouched.
    if (result.exitCode != 0) {
        return false;
    }
    if (outputPath.empty()) {
        return true;
    }
    int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    // A write may take only part: if 6 of 10 bytes go, the next starts at offset 6 with 4 left.
    while (done < result.output.size()) {
        ssize_t n = ::write(fd, result.output.data() + done, result.output.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return ::close(fd) == 0;
}

} // namespace tess::test
