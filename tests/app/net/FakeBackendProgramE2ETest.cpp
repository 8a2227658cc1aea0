// The fake back end as a developer starts it: the tess-fake-backend program
// with a registration port, an application port and an account script,
// signed in against from this process over loopback.
#include "tests/app/net/SignInFixture.h"

#include "tests/app/net/LoopbackListener.h"
#include "tests/support/Paths.h"
#include "tests/support/RunProgram.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// A port that was free a moment ago.
uint16_t freePort() {
    nettest::LoopbackListener probe;
    return probe.port;
}

class BackendProgram {
public:
    // Starts the program and waits for its "listening" lines; false when it
    // does not come up.
    bool start(const std::vector<std::string>& arguments, size_t expectedLines) {
        int out[2];
        if (pipe(out) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> argv = {tess::test::buildRoot() + "/tests/support/fakeserver/tess-fake-backend"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> raw;
        for (std::string& a : argv) {
            raw.push_back(a.data());
        }
        raw.push_back(nullptr);
        const bool spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (!spawned) {
            close(out[0]);
            pid = -1;
            return false;
        }
        std::string text;
        char buffer[256];
        while (std::count(text.begin(), text.end(), '\n') < static_cast<long>(expectedLines)) {
            pollfd readable{out[0], POLLIN, 0};
            if (poll(&readable, 1, 5000) <= 0) {
                break;
            }
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            text.append(buffer, static_cast<size_t>(n));
        }
        close(out[0]);
        output = text;
        return std::count(text.begin(), text.end(), '\n') >= static_cast<long>(expectedLines);
    }
    // Interrupts the program; its exit status.
    int stop() {
        if (pid <= 0) {
            return -1;
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~BackendProgram() { stop(); }

    pid_t pid = -1;
    std::string output;
};

class FakeBackendProgramE2E : public nettest::SignInFixture {};

TEST_F(FakeBackendProgramE2E, SignsInThroughBothServersOfTheProgramWithTheScriptedAccount) {
    const uint16_t registrationPort = freePort();
    const uint16_t applicationPort = freePort();
    ASSERT_NE(registrationPort, applicationPort);
    const std::string script = home.file("account.json");
    std::ofstream(script) << R"({"addressId":2002,"userId":42,"email":"dev@example.com","password":"pw"})";
    BackendProgram program;
    ASSERT_TRUE(program.start({"--port", std::to_string(registrationPort), "--app-port",
                               std::to_string(applicationPort), "--account", script},
                              2))
        << program.output;
    EXPECT_NE(program.output.find("listening on 127.0.0.1:" + std::to_string(registrationPort)), std::string::npos);
    EXPECT_NE(program.output.find("application server on 127.0.0.1:" + std::to_string(applicationPort)),
              std::string::npos);

    // This process's own back ends stay unused: the link goes to the program.
    session.reset();
    link.reset();
    REGISTER_SERVERR_PORT = registrationPort;
    link = std::make_unique<LinuxNetMgr>(&bus);
    session = std::make_unique<ServerChangeMgr>(&scheduler, link.get(), &bus);
    link->init();
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    expectedAddressId = 2002;
    signIn("dev@example.com", "pw");
    EXPECT_EQ(link->getCurrentPort(), applicationPort);
    EXPECT_EQ(program.stop(), 0);
}

TEST(FakeBackendProgram, RefusesBadOptions) {
    const std::string program = tess::test::buildRoot() + "/tests/support/fakeserver/tess-fake-backend";
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "0"},
        {"--port", "70000"},
        {"--port", "18100", "--app-port", "18100"},
        {"--port", "18100", "--app-port", "-1"},
        {"--colour", "blue"},
        {"--port", "18100", "--account"},
        {"--port", "18100", "--account", "/nonexistent/account.json"},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(tess::test::runProgram(argv).exitCode, 2) << arguments.back();
    }
}

} // namespace
