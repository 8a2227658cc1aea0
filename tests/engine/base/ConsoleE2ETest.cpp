// The Director's debug console over a real TCP socket, driven by a python3
// client: the prompt, the line reader's edge cases and fixed replies byte
// for byte, the help listing, the argument checks of every command, file
// upload, several clients, log forwarding, stop and listen again.
#include "tests/engine/base/ConsoleProbe.h"
#include "tests/engine/base/ConsoleTestSupport.h"

#include "engine/base/Base64.h"
#include "engine/base/Console.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/TextureCache.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace tess::test {
namespace {

const std::string kTouchHelp =
    "available touch directives:\n\ttap x y: simulate touch tap at (x,y)\n\tswipe x1 y1 x2 y2: simulate touch "
    "swipe from (x1,y1) to (x2,y2).\n";
const std::string kDirectorHelp =
    "available director directives:\n\tpause, pause all scheduled timers, the draw rate will be 4 FPS to "
    "reduce CPU consumption\n\tend, exit this app.\n\tresume, resume all scheduled timers\n\tstop, Stops the "
    "animation. Nothing will be drawn.\n\tstart, Restart the animation again, Call this function only if "
    "[director stop] was called earlier\n";

std::string helpListing() {
    std::string text = withZero("\nAvailable commands:\n");
    for (const auto& row : kCommandTable) {
        text += "\t" + row.first + std::string(3 - row.first.size() / 8, '\t') + row.second + "\n";
    }
    return text;
}

class ConsoleE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        director = Director::getInstance();
        console = director->getConsole();
        ASSERT_NE(nullptr, console);
        port = freePort();
        ASSERT_NE(0, port);
        ASSERT_TRUE(console->listenOnTCP(port));
        EXPECT_TRUE(logCapture.contains("Console: listening on  127.0.0.1 : " + std::to_string(port)));
    }
    void TearDown() override { console->stop(); }

    // Steps of one client "a", each waiting for one prompt.
    std::vector<std::string> lines(const std::vector<std::string>& sent) {
        std::vector<ConsoleStep> steps;
        for (const std::string& line : sent) {
            steps.push_back({"a", line});
        }
        return converse(port, steps);
    }

    LogCapture logCapture;
    Director* director = nullptr;
    Console* console = nullptr;
    int port = 0;
};

TEST_F(ConsoleE2ETest, LinesGetTheirFixedRepliesByteForByte) {
    const std::string unknown = kUnknownCommand + kPrompt;
    const std::string longLine(600, 'x');
    struct Case {
        std::string sent;
        std::string reply;
        int prompts;
    };
    const std::vector<Case> cases = {
        {"", kPrompt, 1}, // a new client gets the prompt alone
        {"version\n", "tess-engine-1.0\n> ", 1},
        {"fps  on\n", "FPS is: off\n> ", 1}, // the argument text is " on"
        {"fps on\r\n", kPrompt, 1},          // trimmed: recognised, no reply
        {"FPS\n", unknown, 1},
        {" fps\n", unknown, 1},
        {"debugmsg\n", "Debug message is: off\n> ", 1},
        {"\r\n", kPrompt, 1},
        {"\n", unknown, 1},
        {"upload\n", kUploadInvalidArgs + kPrompt, 1},
        {"uploadx\n", kUploadInvalidArgs + kPrompt + unknown, 2}, // the rest is a line of its own
        {longLine + "\n", unknown + unknown, 2}, // 511 bytes, then the rest
        {"help\n", helpListing() + kPrompt, 1},
        {"help me\n", helpListing() + kPrompt, 1},
        {"allocator\n",
         "allocator diagnostics not available. TS_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in tsConfig> ", 1},
        {"projection\n", "Current projection: 3d\n> ", 1},
        {"projection 2D\n", "Unsupported argument: '2D'. Supported arguments: '2d' or '3d'\n> ", 1},
        {"fileutils flush now\n", "Unsupported argument: 'flush now'. Supported arguments: 'flush' or nothing> ", 1},
        {"texture all\n", "Unsupported argument: 'all'. Supported arguments: 'flush' or nothing> ", 1},
        {"fileutils flush\n", kPrompt, 1},
        {"texture flush\n", kPrompt, 1},
        {"touch\n", kPrompt, 1},
        {"touch TAP 1 2\n", kPrompt, 1},
        {"touch pinch 1 2\n", kPrompt, 1},
        {"touch tap  1 2\n", std::string(kTouchInvalid) + kPrompt, 1},
        {"touch tap 1\n", std::string(kTouchInvalid) + kPrompt, 1},
        {"touch tap 1 2 3\n", std::string(kTouchInvalid) + kPrompt, 1},
        {"touch tap 1,5 2\n", std::string(kTouchInvalid) + kPrompt, 1},
        {"touch swipe 1 2 3\n", std::string(kTouchInvalid) + kPrompt, 1},
        // One move per point: a swipe far beyond any window is refused.
        {"touch swipe 0 0 1e30 5\n", std::string(kTouchInvalid) + kPrompt, 1},
        {"touch swipe 0 16385 0 0\n", std::string(kTouchInvalid) + kPrompt, 1},
        {"touch tap 1 2\n", kPrompt, 1}, // no view: the taps go nowhere
        {"touch -h\n", kTouchHelp + kPrompt, 1},
        {"director\n", kPrompt, 1},
        {"director fly\n", kPrompt, 1},
        {"director -h\n", kDirectorHelp + kPrompt, 1},
        {"director help\n", kDirectorHelp + kPrompt, 1},
        {"resolution 1 2\n", "", 1},
        {"resolution 1 2 9\n", "", 1},
        {"resolution a b c\n", "", 1},
        {"resolution 100 200 2 7\n", "", 1},
        {"resolution\n",
         "Window Size:\n\t0 x 0 (points)\n\t0 x 0 (pixels)\n\t0 x 0 (design resolution)\nResolution Policy: 5\n"
         "Visible Rect:\n\torigin: 0 x 0\n\tsize: 0 x 0\n> ",
         1},
        {"scenegraph\n", "> \nTotal Nodes: 0\n> ", 2}, // the listing comes from the main thread
    };
    std::vector<ConsoleStep> steps;
    for (const Case& c : cases) {
        steps.push_back({"a", c.sent, kPrompt, c.prompts});
    }
    const std::vector<std::string> replies = converse(port, steps);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].sent.substr(0, 40));
        if (cases[i].sent.rfind("resolution ", 0) == 0) {
            const std::string args = cases[i].sent.substr(11, cases[i].sent.size() - 12);
            EXPECT_EQ("Unsupported argument: '" + args +
                          "'. Supported arguments: 'width height resolution_policy' (policy 0 to 4) or nothing\n> ",
                      replies[i]);
            continue;
        }
        EXPECT_EQ(cases[i].reply, replies[i]);
    }
    // The byte counts of the fixed replies, zero bytes included.
    EXPECT_EQ(42u, kUnknownCommand.size());
    EXPECT_EQ(47u, kUploadInvalidArgs.size());
    EXPECT_EQ(22u, withZero("\nAvailable commands:\n").size());
    EXPECT_EQ(132u, kTouchHelp.size());
    EXPECT_EQ(329u, kDirectorHelp.size());
    // "fps on" reached the Director on the main thread.
    EXPECT_TRUE(director->isDisplayStats());
}

TEST_F(ConsoleE2ETest, MainThreadReportsFollowThePrompt) {
    // Each first step of a client also receives the prompt of its connection.
    const std::vector<std::string> replies = converse(
        port, {{"a", "config\n", kPrompt, 3}, {"a", "fileutils\n", kPrompt, 2}, {"a", "texture\n", kPrompt, 2}});
    EXPECT_EQ(std::string("> > ") + Configuration::getInstance()->getInfo() + "> ", replies[0]);
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    EXPECT_EQ(0u, replies[1].find("> \nSearch Paths:\n")) << replies[1];
    EXPECT_NE(std::string::npos, replies[1].find("\nResolution Order:\n"));
    EXPECT_NE(std::string::npos, replies[1].find("\nWriteble Path:\n" + writable + "\n\nFull Path Cache:\n"));
    EXPECT_EQ(std::string("> ") + director->getTextureCache()->getCachedTextureInfo() + "> ", replies[2]);
}

TEST_F(ConsoleE2ETest, UploadWritesDecodedGroupsAndRefusesNamesThatCouldSteerThePath) {
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    std::string payload;
    for (int i = 0; i < 301; ++i) {
        payload += static_cast<char>((i * 37) & 0xFF);
    }
    char* encoded = nullptr;
    base64Encode(reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), &encoded);
    ASSERT_NE(nullptr, encoded);
    const std::string payloadText = encoded;
    std::free(encoded);
    const std::string refusedThenRest = kUploadInvalidName + kPrompt + kUnknownCommand + kPrompt;
    const std::string longName(520, 'n');
    struct Case {
        std::string sent;
        std::string reply;
        int prompts;
    };
    const std::vector<Case> cases = {
        {"", kPrompt, 1},
        {"upload big.bin " + payloadText + "\n", kPrompt, 1},
        {"upload five.bin QUJDR\n", kPrompt, 1}, // the fifth character and the line feed are dropped
        {"upload a:b QUJD\n", refusedThenRest, 2},
        {"upload .. QUJD\n", refusedThenRest, 2},
        {"upload . QUJD\n", refusedThenRest, 2},
        {std::string("upload a\0b QUJD\n", 16), refusedThenRest, 2},
        {"upload " + longName + " QUJD\n", kUploadCannotCreate + kPrompt + kUnknownCommand + kPrompt, 2},
    };
    std::vector<ConsoleStep> steps;
    for (const Case& c : cases) {
        steps.push_back({"a", c.sent, kPrompt, c.prompts});
    }
    const std::vector<std::string> replies = converse(port, steps);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].reply, replies[i]);
    }
    EXPECT_EQ(28u, kUploadInvalidName.size());
    EXPECT_EQ(20u, kUploadCannotCreate.size());
    EXPECT_EQ(payload, readFile(writable + "big.bin"));
    EXPECT_EQ("ABC", readFile(writable + "five.bin"));
    for (const char* created : {"a", "a:b", "b"}) {
        EXPECT_NE(0, ::access((writable + created).c_str(), F_OK)) << created;
    }
}

TEST_F(ConsoleE2ETest, ClientsAreServedOnWhenOneExitsOrDisconnects) {
    const std::vector<std::string> replies = converse(port, {
                                                                {"a", "", kPrompt},
                                                                {"b", "", kPrompt},
                                                                {"c", "", kPrompt},
                                                                {"c", "", "", 1, false, true},
                                                                {"a", "exit\n", "", 1, true},
                                                                {"b", "version\n", kPrompt},
                                                                {"d", "version\n", kPrompt, 2},
                                                            });
    EXPECT_EQ("", replies[4]); // no reply and no prompt after "exit"
    EXPECT_EQ("tess-engine-1.0\n> ", replies[5]);
    EXPECT_EQ("> tess-engine-1.0\n> ", replies[6]);
}

TEST_F(ConsoleE2ETest, ForwardedLogLinesReachEveryClientOnceInLoggingOrder) {
    constexpr int kThreads = 3;
    constexpr int kLinesPerThread = 40;
    Console::Command burst;
    burst.commandName = "logburst";
    burst.helpText = "log lines from several threads";
    burst.handler = [](int, const std::string&) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int n = 0; n < kLinesPerThread; ++n) {
                    tess::log("burst t%d n%d", t, n);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        tess::log("burst end");
    };
    // The table belongs to the console thread while it runs.
    console->stop();
    console->addCommand(burst);
    ASSERT_TRUE(console->listenOnTCP(port));

    const std::vector<std::string> replies = converse(port, {
                                                                {"a", "debugmsg on\n", kPrompt},
                                                                {"b", "debugmsg\n", kPrompt, 2},
                                                                {"a", "logburst\n", "burst end\n"},
                                                                {"b", "", "burst end\n"},
                                                            });
    EXPECT_EQ("> Debug message is: on\n> ", replies[1]);
    for (size_t client : {2u, 3u}) {
        const std::string& text = replies[client];
        for (int t = 0; t < kThreads; ++t) {
            size_t previous = 0;
            for (int n = 0; n < kLinesPerThread; ++n) {
                const std::string line = "burst t" + std::to_string(t) + " n" + std::to_string(n) + "\n";
                const size_t at = text.find(line);
                ASSERT_NE(std::string::npos, at) << line;
                EXPECT_EQ(std::string::npos, text.find(line, at + 1)) << "twice: " << line;
                EXPECT_GE(at, previous) << line;
                previous = at;
            }
        }
    }
    // The test's own capture still hears every line.
    EXPECT_TRUE(logCapture.contains("burst t2 n39"));
    EXPECT_TRUE(logCapture.contains("burst end"));

    // Off again: lines are no longer queued.
    converse(port, {{"a", "debugmsg off\n", kPrompt}});
    tess::log("quiet line");
    EXPECT_TRUE(ConsoleProbe::pendingDebugMessages(*console).empty());
}

TEST_F(ConsoleE2ETest, ListenIsRefusedWhileRunningAndWorksAgainAfterStop) {
    // A second listen leaves the running console alone.
    const int spare = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_FALSE(console->listenOnFileDescriptor(spare));
    ::close(spare);
    EXPECT_TRUE(logCapture.contains("Console already started. 'stop' it before calling 'listen' again"));
    EXPECT_FALSE(console->listenOnTCP(freePort()));
    EXPECT_EQ("tess-engine-1.0\n> ", converse(port, {{"a", "version\n", kPrompt, 2}})[0].substr(2));

    console->stop();
    EXPECT_FALSE(console->isRunning());
    // The port is held by another socket now: nothing can be bound.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(holder, 1));
    EXPECT_FALSE(console->listenOnTCP(port));
    ::close(holder);

    // Only numeric IPv4 addresses are bound.
    console->setBindAddress("localhost");
    EXPECT_FALSE(console->listenOnTCP(freePort()));
    console->setBindAddress("127.0.0.1");
    port = freePort();
    ASSERT_TRUE(console->listenOnTCP(port));
    EXPECT_EQ("> tess-engine-1.0\n> ", converse(port, {{"a", "version\n", kPrompt, 2}})[0]);
}

} // namespace
} // namespace tess::test
