// Runs python3 as a reference peer for the coder tests: the script gets one
// argument (usually a file of cases) and its standard output comes back. No
// shell is involved. Empty with ok false when python3 cannot run or fails.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tess::test {

struct PythonOutput {
    bool ok;
    std::string text;
};

inline PythonOutput runPython(const std::string& script, const std::string& argument) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {false, ""};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::string program = "python3", flag = "-c", code = script, arg = argument;
    char* argv[] = {program.data(), flag.data(), code.data(), arg.data(), nullptr};
    pid_t pid;
    const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    if (spawned != 0) {
        return {false, ""};
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return {ok, ok ? text : ""};
}

} // namespace tess::test
