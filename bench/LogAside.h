// The program's log kept out of a benchmark's output while it runs.
//
// tess::log writes every line to standard output, where the benchmark's
// report goes too. A benchmark of code that logs then printed those lines
// between its results, and measured that code by where its output went: a
// pipe being read costs the writer more than a file. For its scope a
// LogAside points standard output at /dev/null (what the code logs is still
// formatted, and written nowhere), and back when it ends. Open one inside
// the benchmark's function: the report is written between the functions.
// One thread; not nested.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace tess::bench {

class LogAside {
public:
    LogAside() {
        std::cout.flush();
        std::fflush(stdout);
        _saved = dup(STDOUT_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (_saved >= 0 && nowhere >= 0) {
            dup2(nowhere, STDOUT_FILENO);
        }
        if (nowhere >= 0) {
            close(nowhere);
        }
    }
    ~LogAside() {
        std::fflush(stdout);
        if (_saved >= 0) {
            dup2(_saved, STDOUT_FILENO);
            close(_saved);
        }
    }
    LogAside(const LogAside&) = delete;
    LogAside& operator=(const LogAside&) = delete;

private:
    int _saved = -1;
};

} // namespace tess::bench
