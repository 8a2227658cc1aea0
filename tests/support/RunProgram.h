// Running the real programs the tests compare against (python3, gzip,
// openssl, fc-query, the test program itself in a fresh process): a fixed
// argument vector through posix_spawnp, no shell. Standard error is
// inherited, so a failing peer explains itself in the test's output.
#pragma once

#include <string>
#include <vector>

namespace tess::test {

struct RunResult {
    int exitCode = -1; // -1 when the program could not be started or was killed
    std::string output; // standard output
};

// Runs the program with `input` on its standard input and collects its
// standard output. Extra environment entries ("NAME=value") are added.
RunResult runProgram(const std::vector<std::string>& argv, const std::string& input = "",
                     const std::vector<std::string>& extraEnvironment = {});

// The test's environment with the extra "NAME=value" entries in place of
// any of the same names, for a program about to be started.
std::vector<std::string> environmentWith(const std::vector<std::string>& extraEnvironment);

// python3 -c <script> <args...> (Debian's /usr/bin/python3 when present)
RunResult runPython(const std::string& script, const std::vector<std::string>& args = {},
                    const std::string& input = "");

// True when the program exits with status 0; its standard output is written
// to outputPath when one is given (mode 0600), else dropped.
bool runTool(const std::vector<std::string>& argv, const std::string& outputPath = "");

} // namespace tess::test
