// A program of the build run as its own process beside the test: the
// client (`tessaview`) or the fake back end (`tess-fake-backend`). Its
// standard output and error go to one file (a test artifact a person can
// read after a failure); the test waits for the lines the program writes
// when it reaches a state, each wait with a deadline, instead of sleeping.
//
//     ProgramRunner backend;
//     ASSERT_TRUE(backend.start({fakeBackendPath(), "--port", "18100"},
//                               artifactPath("backend.log")));
//     ASSERT_TRUE(backend.waitFor("listening on")) << backend.output();
//     const size_t before = program.mark();
//     click(...);
//     EXPECT_TRUE(program.waitFor("the line the click leads to", before));
//
// The deadlines are generous: a wait ends as soon as its line arrives, and
// the machine running the tests may be busy. A wait also ends (false) when
// the program exits without writing the line.
//
// One thread uses an object; the destructor stops a program still running.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tess::test {

// Where the build puts its programs.
std::string clientProgramPath();      // <build>/tessaview
std::string fakeBackendProgramPath(); // <build>/tests/support/fakeserver/tess-fake-backend

class ProgramRunner {
public:
    // How long a wait lasts when the test names no deadline.
    static constexpr std::chrono::seconds kDefaultDeadline{60};

    ProgramRunner() = default;
    ~ProgramRunner();
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    // Starts argv[0] (a path, or a name looked up on PATH) with the test's
    // environment plus the extra "NAME=value" entries, its output to
    // outputPath (made afresh, mode 0600; inside a test its file name is
    // prefixed with "<suite>.<test>-", so tests started side by side never
    // share one). False when it could not be
    // started or one is already running.
    [[nodiscard]] bool start(const std::vector<std::string>& argv, const std::string& outputPath,
                             const std::vector<std::string>& extraEnvironment = {});

    // Where the output stands now: a wait from this mark sees only what
    // the program writes after it.
    [[nodiscard]] size_t mark() const;
    // True once the text stands in the output after the mark; false when
    // the deadline passes or the program ends without writing it.
    [[nodiscard]] bool waitFor(const std::string& text, size_t from = 0,
                               std::chrono::milliseconds deadline = kDefaultDeadline) const;
    [[nodiscard]] bool waitFor(const std::string& text, std::chrono::milliseconds deadline) const {
        return waitFor(text, 0, deadline);
    }
    // The port a server reports in a line "<prefix><port>" after the mark
    // ("listening on 40123"), once that line has ended: for a server that
    // binds a port the system picks, so no other process can take the port
    // between a test choosing it and the server binding it. 0 when the
    // deadline passes or the program ends first, or when what follows the
    // prefix is not a port.
    [[nodiscard]] uint16_t waitForPort(const std::string& prefix, size_t from = 0,
                                      std::chrono::milliseconds deadline = kDefaultDeadline) const;
    // How often the text stands in the output after the mark.
    [[nodiscard]] size_t count(const std::string& text, size_t from = 0) const;
    // The whole lines (without their line end) written after the mark
    // that hold the text, in order.
    [[nodiscard]] std::vector<std::string> linesWith(const std::string& text, size_t from = 0) const;
    // Everything the program wrote so far.
    [[nodiscard]] std::string output() const;
    // The file the last start wrote the output to.
    [[nodiscard]] const std::string& outputPath() const { return _outputPath; }

    [[nodiscard]] bool running() const;
    // True once the program has ended by itself; false when the deadline
    // passes first. stop() then gives its exit status.
    [[nodiscard]] bool waitForEnd(std::chrono::milliseconds deadline = kDefaultDeadline) const;
    // The process id while it runs (-1 before a start and after a stop).
    [[nodiscard]] pid_t pid() const { return _pid; }
    // Asks the program to end (SIGTERM) and waits for it, killing it when it
    // has not ended after the deadline. Its exit status (also when it had
    // ended by itself); -1 when a signal ended it or none was started.
    int stop(std::chrono::milliseconds deadline = std::chrono::seconds(30));

private:
    // Reads what the program wrote since the last read into _output.
    void catchUp() const;
    // Reaps the program if it has ended; true when it has.
    bool reap() const;

    mutable pid_t _pid = -1;
    mutable int _exitStatus = -1;
    mutable bool _exited = false;
    int _outputFd = -1; // read side of the output file
    int _pidFd = -1;    // readable once the program ended (-1 where the kernel lacks it)
    int _watchFd = -1;  // inotify on the output file
    mutable std::string _output;
    std::string _outputPath;
};

} // namespace tess::test
