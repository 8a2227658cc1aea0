// The link's receive side against misbehaving servers: a python3 server on
// loopback that trickles a frame, one that streams junk, and an honest one
// that sends its reply byte by byte. The test steps the server one piece at
// a time (a line on its standard input, answered once the piece is sent),
// reads with the link's own NetProcess and steps the link's idle time by
// the dt it gives Process, so nothing waits on the wall clock.
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "engine/base/Clock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/fakeserver/FakeWire.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

// mode "trickle": a frame of 100000 bytes announced, then one byte a step;
// "junk": 64 bytes a step, never starting with 0xFF or 0xFE;
// "honest": the frame given in hex, one byte a step.
constexpr const char* kServerScript = R"(
import random, socket, sys
mode = sys.argv[1]
frame = bytes.fromhex(sys.argv[2]) if len(sys.argv) > 2 else b''
server = socket.socket()
server.bind(('127.0.0.1', 0))
server.listen(1)
print(server.getsockname()[1], flush=True)
conn, _ = server.accept()
print('accepted', flush=True)
rnd = random.Random(7)
step = 0
for line in sys.stdin:
    if mode == 'trickle':
        piece = b'\xff\xfd\x00\x01\x86\xa0' if step == 0 else b'\x00'
    elif mode == 'junk':
        piece = bytes([rnd.randrange(0, 0xfe)]) + bytes(rnd.randrange(256) for _ in range(63))
    else:
        piece = frame[step:step + 1]
    step += 1
    try:
        conn.sendall(piece)
    except OSError:
        pass
    print('sent', len(piece), flush=True)
)";

// The server as a child process with a pipe each way.
class PythonServer {
public:
    explicit PythonServer(const std::vector<std::string>& args) {
        int toChild[2];
        int fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        std::vector<std::string> argv = {"python3", "-c", kServerScript};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv) {
            pointers.push_back(arg.data());
        }
        pointers.push_back(nullptr);
        if (posix_spawnp(&pid, "python3", &actions, nullptr, pointers.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        input = fdopen(toChild[1], "w");
        output = fdopen(fromChild[0], "r");
        port = std::atoi(readLine().c_str());
    }
    ~PythonServer() {
        if (input != nullptr) {
            std::fclose(input);
        }
        if (output != nullptr) {
            std::fclose(output);
        }
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    PythonServer(const PythonServer&) = delete;
    PythonServer& operator=(const PythonServer&) = delete;

    std::string readLine() {
        char line[256];
        if (output == nullptr || std::fgets(line, sizeof line, output) == nullptr) {
            return "";
        }
        std::string text(line);
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }
    // The next piece; true once the server says it is sent.
    bool step() {
        if (input == nullptr || std::fputs("step\n", input) < 0 || std::fflush(input) != 0) {
            return false;
        }
        return readLine().rfind("sent", 0) == 0;
    }

    int port = 0;

private:
    pid_t pid = -1;
    FILE* input = nullptr;
    FILE* output = nullptr;
};

class LinuxNetStreamE2E : public ::testing::Test {
protected:
    void SetUp() override {
        tess::Clock::setManual(1800000000LL * 1000000LL, 0);
        link = std::make_unique<LinuxNetMgr>(&bus);
    }
    void TearDown() override {
        link.reset();
        tess::Clock::useSystem();
    }

    void connectTo(PythonServer& server) {
        ASSERT_NE(server.port, 0);
        ASSERT_TRUE(link->Connect("127.0.0.1", static_cast<unsigned>(server.port)));
        ASSERT_EQ(server.readLine(), "accepted");
    }

    // One piece from the server, read by the link, then `dt` seconds of the
    // link's time (and of the engine clock). False once the link asked to
    // be dropped.
    bool stepOnce(PythonServer& server, float dt) {
        EXPECT_TRUE(server.step());
        pollfd readable{link->GetSocket(), POLLIN, 0};
        if (poll(&readable, 1, 2000) > 0) {
            while (link->NetProcess()) {
            }
        }
        tess::Clock::advance(static_cast<int64_t>(dt * 1e6f));
        link->Process(dt);
        return !link->getIsDisConnect();
    }

    // Seconds of link time until the link asked to be dropped, or -1 when
    // it still held after `limit` seconds.
    float secondsUntilDropped(PythonServer& server, float dt, float limit) {
        float elapsed = 0;
        while (elapsed < limit) {
            elapsed += dt;
            if (!stepOnce(server, dt)) {
                return elapsed;
            }
        }
        return -1;
    }

    qel::EventCustonListenerManager bus{nullptr};
    std::unique_ptr<LinuxNetMgr> link;
};

TEST_F(LinuxNetStreamE2E, AServerThatTricklesAFrameIsDroppedLikeASilentOne) {
    PythonServer server({"trickle"});
    connectTo(server);
    tess::test::LogCapture log;
    const float timeout = static_cast<float>(link->getSocketTimeout());
    const float dropped = secondsUntilDropped(server, 0.5f, 3 * timeout);
    ASSERT_GT(dropped, 0) << "a byte a step held the link for ever";
    // The frame's growth counted as life for one socket time-out, then the
    // idle time ran as for a silent server.
    EXPECT_GT(dropped, timeout);
    EXPECT_LE(dropped, 2 * timeout + 2);
    EXPECT_TRUE(log.contains("iTimeout > m_iSocketTimeout"));
    EXPECT_EQ(bus.queuedCount(), 0u);
}

TEST_F(LinuxNetStreamE2E, AServerThatStreamsJunkIsDroppedAndLoggedOnceASecond) {
    PythonServer server({"junk"});
    connectTo(server);
    tess::test::LogCapture log;
    const float timeout = static_cast<float>(link->getSocketTimeout());
    const float dropped = secondsUntilDropped(server, 0.25f, 3 * timeout);
    ASSERT_GT(dropped, 0) << "junk held the link for ever";
    EXPECT_LE(dropped, timeout + 2);
    size_t notes = 0;
    for (const std::string& line : log.lines()) {
        if (line.find("bytes that start no frame were discarded") != std::string::npos) {
            ++notes;
            EXPECT_EQ(line.rfind("recv: 64 bytes", 0), 0u) << line;
        }
    }
    // Four chunks a second of engine time, one note a second at most.
    EXPECT_GE(notes, 2u);
    EXPECT_LE(notes, static_cast<size_t>(dropped) + 1);
}

TEST_F(LinuxNetStreamE2E, AnHonestServerSendingByteByByteIsHeardAndKept) {
    fakeserver::WireFrame frame;
    frame.cmd = 0x30;
    frame.type = 1;
    frame.payload = "{\"status\":1,\"slow\":\"but honest\"}";
    const std::string bytes = fakeserver::encode(frame, "");
    std::string hex;
    for (unsigned char c : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    PythonServer server({"honest", hex});
    connectTo(server);
    tess::test::LogCapture log;
    // Well under one socket time-out for the whole frame.
    const float dt = static_cast<float>(link->getSocketTimeout()) / (2.0f * static_cast<float>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_TRUE(stepOnce(server, dt)) << "dropped at byte " << i;
    }
    EXPECT_EQ(bus.queuedCount(), 1u);
    EXPECT_FALSE(log.contains("iTimeout > m_iSocketTimeout"));
    EXPECT_EQ(link->GetConnectState(), 1);
}

} // namespace
