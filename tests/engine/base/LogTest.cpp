/*
 * Pins down the text that tess::log and tess::logToStdout write to standard output, and what a log
 * sink receives for the same call. Output is taken with captureStdout, while sinks are lambdas
 * that store into locals of the test. The sink and the manual clock are shared by the whole
 * process, so a test that sets one puts it back before its checks or its end. The last two tests
 * cover failed preconditions, whose messages reach the same log and are read through LogCapture.
 */
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StdoutCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace tess {
namespace {

using test::captureStdout;

TEST(Log, LineIsLocalTimeWithMicrosecondsBlankMessageNewline) {
    // The line carries local time, so the zone is fixed first; otherwise the expected hour would
    // depend on the machine running the test.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-03-04 05:06:07.000089 UTC
    Clock::setManual(1772600767LL * 1000000 + 89, 0);
    // The 89 microseconds set above must come out padded to six digits, as .000089.
    std::string out = captureStdout([] { tess::log("value %d and %s", 42, "text"); });
    Clock::useSystem();
    EXPECT_EQ(out, "2026-03-04 05:06:07.000089 value 42 and text\n");
}

TEST(Log, SinkReceivesMessageWithNewlineAndNoDate) {
    std::string received;
    setLogSink([&](const std::string& m) { received = m; });
    captureStdout([] { tess::log("hello %s", "sink"); });
    setLogSink(nullptr);
    // The date belongs to the standard output line alone, while the line feed is already part of
    // what the sink gets.
    EXPECT_EQ(received, "hello sink\n");
}

// A test's capture goes while other threads still log: after the sink is
// cleared, none of them may still be inside it.
TEST(Log, AClearedSinkRunsNowhereOnceTheClearReturns) {
    (void)captureStdout([] {
        // One logger thread runs through all the rounds, so sinks are set and cleared while it is
        // logging.
        std::atomic<bool> done{false};
        std::thread logger([&done] {
            while (!done.load()) {
                tess::log("from another thread");
            }
        });
        for (int round = 0; round < 50; ++round) {
            // These counters live for one round but the logger lives on, so a sink call still
            // running after the clear would touch destroyed objects.
            std::atomic<int> inside{0};
            std::atomic<int> calls{0};
            setLogSink([&inside, &calls](const std::string&) {
                inside.fetch_add(1);
                calls.fetch_add(1);
                // Holding the call inside the sink makes it likely that the clear below arrives in
                // the middle of one.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                inside.fetch_sub(1);
            });
            // Without this wait the sink could be cleared before the logger had entered it, and
            // the check would prove nothing.
            while (calls.load() == 0) {
                std::this_thread::yield();
            }
            setLogSink(nullptr);
            EXPECT_EQ(inside.load(), 0) << "round " << round;
        }
        done.store(true);
        // The thread refers to done on this stack frame, so it has to end before the lambda
        // returns.
        logger.join();
    });
}

TEST(Log, LongMessageIsCutAt16380Characters) {
    std::string longText(20000, 'x');
    std::string received;
    setLogSink([&](const std::string& m) { received = m; });
    captureStdout([&] { tess::log("%s", longText.c_str()); });
    setLogSink(nullptr);
    // 16380 characters kept plus the line feed.
    EXPECT_EQ(received.size(), 16381u);
    EXPECT_EQ(received.back(), '\n');
}

// A cut that falls inside a character drops that character's bytes.
TEST(Log, ALongMessageIsCutBetweenCharacters) {
    struct Case {
        std::string lead;
        // Message bytes that survive, without the line feed. With lead "a", 1 + 5459 * 3 = 16378,
        // and the two bytes left below the limit cannot hold another whole character.
        size_t kept;
    } cases[] = {
        {"", 16380},   // 5460 whole three-byte characters
        {"a", 16378},  // the 5460th cut after its second byte
        {"ab", 16379}, // and after its first
    };
    for (const Case& c : cases) {
        std::string text = c.lead;
        // 6000 characters of three bytes make 18000 bytes, past the limit with any of the leads.
        for (int i = 0; i < 6000; ++i) {
            text += "\xE3\x82\xA2"; // katakana a
        }
        std::string received;
        setLogSink([&](const std::string& m) { received = m; });
        captureStdout([&] { tess::log("%s", text.c_str()); });
        setLogSink(nullptr);
        EXPECT_EQ(received.size(), c.kept + 1) << c.lead;
        EXPECT_EQ(received.compare(0, c.kept, text, 0, c.kept), 0) << c.lead;
        EXPECT_EQ(received.back(), '\n');
    }
}

// The standard-output sink writes exactly what was formatted: no date, no
// line feed added, no cut; the log sink gets the same text.
TEST(Log, TheStandardOutputSinkWritesTheTextExactlyAsFormatted) {
    const std::string longText(20000, 'y');
    struct Case {
        const char* name;
        std::function<void()> write;
        std::string expected;
    } cases[] = {
        {"a line", [] { tess::logToStdout("face deteced: %d\n", 3); }, "face deteced: 3\n"},
        {"no line feed", [] { tess::logToStdout("%02X ", 0xAB); }, "AB "},
        {"several lines", [] { tess::logToStdout("a\nb\n"); }, "a\nb\n"},
        {"past the log's cut", [&] { tess::logToStdout("%s|", longText.c_str()); }, longText + "|"},
        {"empty", [] { tess::logToStdout("%s", ""); }, ""},
    };
    for (const Case& c : cases) {
        // A list rather than one string, so that a text split over several sink calls would show,
        // as for "a\nb\n".
        std::vector<std::string> received;
        setLogSink([&](const std::string& m) { received.push_back(m); });
        const std::string out = captureStdout(c.write);
        setLogSink(nullptr);
        EXPECT_EQ(out, c.expected) << c.name;
        // Empty text must not reach the sink at all, not even as an empty string.
        if (c.expected.empty()) {
            EXPECT_TRUE(received.empty()) << c.name;
        } else {
            EXPECT_EQ(received, std::vector<std::string>{c.expected}) << c.name;
        }
    }
}

// A failed check returns its third argument at once. Here -1 cannot be mistaken for a result,
// since doubling an accepted x gives zero or more.
int checkedDouble(int x) {
    TESS_CHECK(x >= 0, "x must not be negative", -1);
    return 2 * x;
}

TEST(Log, BrokenPreconditionLogsAndReturnsWithoutEffect) {
    test::LogCapture capture;
    tess::test::LogCapture::expectBrokenPrecondition("x must not be negative");
    EXPECT_EQ(checkedDouble(4), 8);
    // A call that meets the condition logs nothing, so the single line compared below comes from
    // the -1 call.
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(checkedDouble(-1), -1);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Assert failed: x must not be negative"});
}

TEST(Log, EmptyAssertMessageLogsNothingAndNoScriptEngineTakesIt) {
    test::LogCapture capture;
    // Empty and null messages are both accepted and leave no line behind.
    assertFailed("");
    assertFailed(nullptr);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(ts_assert_script_compatible("anything"));
}

} // namespace
} // namespace tess
