// Tests that break preconditions, declared or not, for
// tests/support/selftest/PreconditionCheckTest.cpp to run one at a time in a
// process of their own and read the verdict of the check.
#include "engine/base/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

// With TESS_CHILD_ASSERT_IN_STATIC_INIT set, a precondition is broken while
// the program's statics are made, before any test.
struct BreaksInStaticInitialisation {
    // Only the variable's presence is asked, so an empty value or "0" turns this on as well.
    BreaksInStaticInitialisation() {
        if (std::getenv("TESS_CHILD_ASSERT_IN_STATIC_INIT") != nullptr) {
            tess::assertFailed("broken while statics are made");
        }
    }
} breaksInStaticInitialisation;

// The join keeps the worker inside the calling test: the assert has been recorded before the test
// ends, so it counts for that test and not for the stretch after it.
void breakOnWorkerThread(const char* message) {
    std::thread worker([message] { tess::assertFailed(message); });
    worker.join();
}

} // namespace

TEST(Child, BreaksUndeclared) {
    tess::assertFailed("nobody expects this");
}

// The ledger keeps first-time order and counts repeats, so two lines are due: "first undeclared"
// with "(logged 2 times)", then "second undeclared".
TEST(Child, BreaksTwoUndeclaredOneTwice) {
    tess::assertFailed("first undeclared");
    tess::assertFailed("second undeclared");
    tess::assertFailed("first undeclared");
}

// One declaration covers both messages, since each begins with the declared text.
TEST(Child, BreaksDeclaredByPrefix) {
    tess::test::LogCapture::expectBrokenPrecondition("Mat4::create needs");
    tess::assertFailed("Mat4::create needs a destination");
    tess::assertFailed("Mat4::create needs zNear != zFar");
}

// Declaring late is enough because messages are held against the declarations only when the test
// ends.
TEST(Child, BreaksDeclaredAfterwards) {
    tess::assertFailed("declared after the fact");
    tess::test::LogCapture::expectBrokenPrecondition("Assert failed: declared after the fact");
}

TEST(Child, BreaksDeclaredAndUndeclared) {
    tess::test::LogCapture::expectBrokenPrecondition("on purpose");
    tess::assertFailed("on purpose");
    tess::assertFailed("by accident");
}

TEST(Child, BreaksFoundInCapture) {
    tess::test::LogCapture log;
    tess::assertFailed("found in the capture");
    EXPECT_TRUE(log.contains("Assert failed: found in the capture"));
}

// Reading the captured lines in general declares nothing, so the message still counts as
// undeclared.
TEST(Child, BreaksCapturedButNotLookedFor) {
    tess::test::LogCapture log;
    tess::assertFailed("captured only");
    EXPECT_FALSE(log.lines().empty());
}

TEST(Child, BreaksOnWorkerThreadUndeclared) {
    breakOnWorkerThread("broken on a worker");
}

TEST(Child, BreaksOnWorkerThreadDeclared) {
    tess::test::LogCapture::expectBrokenPrecondition("broken on a worker");
    breakOnWorkerThread("broken on a worker");
}

TEST(Child, DeclaresOnly) {
    tess::test::LogCapture::expectBrokenPrecondition("declared by the test before");
}

// Tells something only when run after DeclaresOnly in the same process: that declaration ended
// with its test and must not cover this one.
TEST(Child, BreaksWhatTheTestBeforeDeclared) {
    tess::assertFailed("declared by the test before");
}

TEST(Child, BreaksNothing) {
    tess::log("an ordinary line");
}

class ChildSuite : public ::testing::Test {
protected:
    // Runs once the suite's last test has ended, so the message belongs to no test: PassesItself
    // passes and the run as a whole fails.
    static void TearDownTestSuite() { tess::assertFailed("broken in a suite's tear-down"); }
};

TEST_F(ChildSuite, PassesItself) {}
