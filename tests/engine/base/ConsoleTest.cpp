// The console's text helpers, and its log forwarding without a network:
// the Director's console hears every tess::log line, queues it only while
// forwarding is on, and bounds what waits for the clients.
#include "tests/engine/base/ConsoleProbe.h"

#include "engine/base/Console.h"
#include "engine/base/ConsoleCommands.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "tests/support/LogCapture.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::test {
namespace {

using Fields = std::vector<std::string>;

TEST(ConsoleText, SplitGivesTheFieldsOfGetline) {
    const std::vector<std::pair<std::string, Fields>> cases = {
        {"", {}},
        {"fps", {"fps"}},
        {"fps on", {"fps", "on"}},
        {"fps  on", {"fps", "", "on"}},
        {" fps", {"", "fps"}},
        {"fps on ", {"fps", "on"}},
        {"a  ", {"a", ""}},
        {" ", {""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, console::split(c.first, ' ')) << "'" << c.first << "'";
    }
    Fields appended = {"x"};
    console::split("a b", ' ', appended);
    EXPECT_EQ((Fields{"x", "a", "b"}), appended);
}

TEST(ConsoleText, TrimAndTheNumberTest) {
    for (const auto& c : std::vector<std::pair<std::string, std::string>>{
             {" \t on\r\n\v\f", "on"}, {"on", "on"}, {"", ""}, {" \r\n", ""}, {"a b", "a b"}}) {
        std::string text = c.first;
        EXPECT_EQ(c.second, console::trim(text));
        EXPECT_EQ(c.second, text);
    }
    for (const auto& c : std::vector<std::pair<std::string, bool>>{
             {"1.5", true}, {"-2", true}, {"3e2", true}, {" 1.5", false}, {"1.5x", false}, {"", false},
             {"1,5", false}, {"x", false}, {"1.5 ", false}}) {
        EXPECT_EQ(c.second, console::isFloat(c.first)) << "'" << c.first << "'";
    }
}

class ConsoleLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        console = Director::getInstance()->getConsole();
        ASSERT_NE(nullptr, console);
    }
    // Runs one command line through the console's line reader.
    std::string command(const std::string& line) {
        int pair[2];
        EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
        EXPECT_EQ(static_cast<ssize_t>(line.size()), ::send(pair[0], line.data(), line.size(), 0));
        ConsoleProbe::serveWaitingLines(*console, pair[1]);
        ::close(pair[1]);
        std::string reply;
        char buffer[4096];
        ssize_t got;
        while ((got = ::recv(pair[0], buffer, sizeof buffer, 0)) > 0) {
            reply.append(buffer, got);
        }
        ::close(pair[0]);
        return reply;
    }
    Console* console = nullptr;
};

TEST_F(ConsoleLogTest, EveryLogLineIsOfferedButQueuedOnlyWhileForwarding) {
    LogCapture capture;
    tess::log("before %d", 1);
    EXPECT_TRUE(ConsoleProbe::pendingDebugMessages(*console).empty());

    EXPECT_EQ("> ", command("debugmsg on\n"));
    tess::log("forwarded %s", "line");
    EXPECT_EQ((Fields{"forwarded line\n"}), ConsoleProbe::pendingDebugMessages(*console));
    // The sink of the test still hears it.
    EXPECT_TRUE(capture.contains("forwarded line"));

    EXPECT_EQ("Debug message is: on\n> ", command("debugmsg\n"));
    EXPECT_EQ("> ", command("debugmsg off\n"));
    tess::log("after");
    EXPECT_EQ(1u, ConsoleProbe::pendingDebugMessages(*console).size());
}

TEST_F(ConsoleLogTest, WaitingLinesAreBoundedAndTheOldestDroppedWithOneNotice) {
    LogCapture capture;
    EXPECT_EQ("> ", command("debugmsg on\n"));
    const size_t total = Console::kMaxPendingDebugMessages + 10;
    for (size_t i = 0; i < total; ++i) {
        tess::log("line %zu", i);
    }
    const Fields pending = ConsoleProbe::pendingDebugMessages(*console);
    ASSERT_EQ(Console::kMaxPendingDebugMessages, pending.size());
    EXPECT_EQ("line " + std::to_string(total - 1) + "\n", pending.back());
    size_t notices = 0;
    for (const std::string& line : capture.lines()) {
        notices += line.rfind("Console: too many log lines", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(1u, notices);
    EXPECT_EQ("> ", command("debugmsg off\n"));
}

} // namespace
} // namespace tess::test
