/*
 * Checks the record of broken preconditions at two levels. The first tests drive a
 * PreconditionLedger directly: recordBroken and expect may come in either order between beginTest
 * and endTest, which returns the undeclared messages, and takeOutsideTests returns what broke
 * between tests. The later tests run a separate test program with a chosen filter and read its
 * exit code and output, because the failures they look for would otherwise fail this program too.
 */
#include "tests/support/PreconditionCheck.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using tess::test::PreconditionLedger;
using Lines = std::vector<std::string>;

// ----- the ledger ------------------------------------------------------------

TEST(PreconditionLedgerTest, ReportsEachUndeclaredMessageOnceInOrderWithItsCount) {
    PreconditionLedger ledger;
    ledger.beginTest("A.b");
    ledger.recordBroken("second");
    ledger.recordBroken("first");
    ledger.recordBroken("second");
    // The order is that of first appearance, so "second" leads although "first" was logged between
    // its two breaks. The count is added only to a message logged more than once.
    EXPECT_EQ(ledger.endTest(),
              (Lines{"Assert failed: second (logged 2 times)", "Assert failed: first"}));
}

TEST(PreconditionLedgerTest, DeclarationsCoverWhatBeginsWithThemExactOnesOnlyTheirMessage) {
    struct Case {
        const char* what;
        const char* declared;
        bool exact;
        const char* broken;
        bool covered;
    };
    // A declaration matches as the beginning of the message, after the log's own prefix is taken
    // off it. What is then empty must cover nothing: an empty text begins every message and would
    // excuse them all.
    const Case cases[] = {
        {"the same message", "needs a destination", false, "needs a destination", true},
        {"its beginning", "Mat4::create", false, "Mat4::createLookAt needs a destination", true},
        {"with the log's prefix", "Assert failed: needs a", false, "needs a destination", true},
        {"another message", "needs a source", false, "needs a destination", false},
        {"a longer text", "needs a destination!", false, "needs a destination", false},
        {"an empty text covers nothing", "", false, "needs a destination", false},
        {"the log's prefix alone covers nothing", "Assert failed: ", false, "x", false},
        {"exact: the same message", "needs a destination", true, "needs a destination", true},
        {"exact: not its beginning", "needs a", true, "needs a destination", false},
    };
    for (const Case& c : cases) {
        PreconditionLedger ledger;
        ledger.beginTest("A.b");
        // The break is recorded before its declaration, so matching has to wait for endTest.
        ledger.recordBroken(c.broken);
        if (c.exact) {
            ledger.expectExactly(c.declared);
        } else {
            ledger.expect(c.declared);
        }
        EXPECT_EQ(ledger.endTest().empty(), c.covered) << c.what;
    }
}

TEST(PreconditionLedgerTest, ADeclarationLastsForItsTestOnly) {
    PreconditionLedger ledger;
    ledger.beginTest("A.declares");
    ledger.expect("on purpose");
    ledger.recordBroken("on purpose");
    EXPECT_TRUE(ledger.endTest().empty());
    ledger.beginTest("A.next");
    ledger.recordBroken("on purpose");
    // The same message is reported here, because the declaration ended with A.declares.
    EXPECT_EQ(ledger.endTest(), Lines{"Assert failed: on purpose"});
}

TEST(PreconditionLedgerTest, OutsideTestsEachStretchIsReportedWithWhereItCameAndOnlyOnce) {
    PreconditionLedger ledger;
    // No test has begun yet, so this one is reported as "before the first test" rather than after
    // a named one.
    ledger.recordBroken("in static initialisation");
    ledger.beginTest("A.first");
    ledger.recordBroken("in the test");
    EXPECT_EQ(ledger.endTest(), Lines{"Assert failed: in the test"});
    ledger.recordBroken("in a tear-down");
    ledger.recordBroken("declared in a set-up");
    // A declaration made between tests covers a break of the same stretch, so this message is
    // missing from the list below. The stretch closes when A.second begins.
    ledger.expect("declared in a set-up");
    ledger.beginTest("A.second");
    // Breaks from before beginTest are not charged to the test that follows them.
    EXPECT_TRUE(ledger.endTest().empty());
    ledger.recordBroken("in the environment's tear-down");
    EXPECT_EQ(ledger.takeOutsideTests(),
              (Lines{"Assert failed: in static initialisation, before the first test",
                     "Assert failed: in a tear-down, after A.first",
                     "Assert failed: in the environment's tear-down, after A.second"}));
    // Taking the list empties it, so no break is reported twice.
    EXPECT_TRUE(ledger.takeOutsideTests().empty());
}

TEST(PreconditionLedgerTest, WhatATestBreaksIsNotReportedAsOutsideTests) {
    PreconditionLedger ledger;
    ledger.beginTest("A.b");
    ledger.recordBroken("in the test");
    // Asked while the test is still open, the ledger leaves the test's break in place for endTest
    // to report.
    EXPECT_TRUE(ledger.takeOutsideTests().empty());
    EXPECT_EQ(ledger.endTest(), Lines{"Assert failed: in the test"});
    EXPECT_TRUE(ledger.takeOutsideTests().empty());
}

// ----- the installed check, seen from a test program of its own ----------------

std::string childProgram() {
    char self[PATH_MAX] = {};
    // readlink writes no terminating zero, so the path is built from the returned length; a
    // failure returns -1 and gives an empty path.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? static_cast<size_t>(length) : 0);
    // The child program is looked for in this program's own folder. With an empty path, rfind
    // gives npos, adding 1 wraps it to 0, and the bare name is left.
    return path.substr(0, path.rfind('/') + 1) + "tess_precondition_check_child";
}

tess::test::RunResult runChild(const std::string& filter, const std::vector<std::string>& environment = {}) {
    return tess::test::runProgram({childProgram(), "--gtest_filter=" + filter}, "", environment);
}

bool has(const std::string& output, const std::string& text) {
    return output.find(text) != std::string::npos;
}

TEST(PreconditionCheckTest, ATestThatBreaksAPreconditionItDidNotDeclareFailsWithTheMessage) {
    tess::test::RunResult run = runChild("Child.BreaksUndeclared");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The line break straight after the message also shows that a single break carries no count.
    EXPECT_TRUE(has(run.output, "This test broke preconditions it did not declare:\n"
                                "  Assert failed: nobody expects this\n"))
        << run.output;
    EXPECT_TRUE(has(run.output, "[  FAILED  ] Child.BreaksUndeclared")) << run.output;
}

TEST(PreconditionCheckTest, EveryUndeclaredMessageIsListedOnceWithItsCount) {
    tess::test::RunResult run = runChild("Child.BreaksTwoUndeclaredOneTwice");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(has(run.output, "  Assert failed: first undeclared (logged 2 times)\n"
                                "  Assert failed: second undeclared\n"))
        << run.output;
}

TEST(PreconditionCheckTest, VerdictOfEachChildTest) {
    struct Case {
        const char* filter;
        int exitCode;
        const char* listed; // in the failure, when it fails
    };
    // A colon in a filter selects several tests for one run. The pair beginning with
    // Child.DeclaresOnly needs that, since a declaration could leak into the next test only within
    // the same process.
    const Case cases[] = {
        {"Child.BreaksDeclaredByPrefix", 0, nullptr},
        {"Child.BreaksDeclaredAfterwards", 0, nullptr},
        {"Child.BreaksDeclaredAndUndeclared", 1, "  Assert failed: by accident\n"},
        {"Child.BreaksFoundInCapture", 0, nullptr},
        {"Child.BreaksCapturedButNotLookedFor", 1, "  Assert failed: captured only\n"},
        {"Child.BreaksOnWorkerThreadUndeclared", 1, "  Assert failed: broken on a worker\n"},
        {"Child.BreaksOnWorkerThreadDeclared", 0, nullptr},
        {"Child.DeclaresOnly:Child.BreaksWhatTheTestBeforeDeclared", 1,
         "  Assert failed: declared by the test before\n"},
        {"Child.BreaksNothing", 0, nullptr},
    };
    for (const Case& c : cases) {
        tess::test::RunResult run = runChild(c.filter);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.filter << "\n" << run.output;
        if (c.listed != nullptr) {
            EXPECT_TRUE(has(run.output, c.listed)) << c.filter << "\n" << run.output;
        }
        // A passing run must not print the report either; the exit code alone would not show one
        // that was printed without failing the test.
        if (c.exitCode == 0) {
            EXPECT_FALSE(has(run.output, "did not declare")) << c.filter << "\n" << run.output;
        }
    }
}

TEST(PreconditionCheckTest, OnlyTheTestThatBrokeItFails) {
    tess::test::RunResult run = runChild("Child.BreaksNothing:Child.BreaksUndeclared:Child.BreaksDeclaredByPrefix");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // Google Test writes "2 FAILED TESTS" for two, so this text also shows that neither of the
    // other tests was blamed.
    EXPECT_TRUE(has(run.output, "1 FAILED TEST")) << run.output;
    EXPECT_TRUE(has(run.output, "[  FAILED  ] Child.BreaksUndeclared")) << run.output;
}

TEST(PreconditionCheckTest, ABreakInASuiteTearDownFailsTheRunNamingWhereItCame) {
    tess::test::RunResult run = runChild("ChildSuite.PassesItself");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The test keeps its OK, because the suite's tear-down runs after its verdict. The exit code
    // of 1 therefore has to come from the report on breaks outside tests.
    EXPECT_TRUE(has(run.output, "[       OK ] ChildSuite.PassesItself")) << run.output;
    EXPECT_TRUE(has(run.output, "Preconditions were broken outside any test:\n"
                                "  Assert failed: broken in a suite's tear-down, after "
                                "ChildSuite.PassesItself\n"))
        << run.output;
}

TEST(PreconditionCheckTest, ABreakInStaticInitialisationFailsTheRunButNotTheListing) {
    // Only this test passes the variable, so the child's other runs start without this break.
    const std::vector<std::string> environment = {"TESS_CHILD_ASSERT_IN_STATIC_INIT=1"};
    tess::test::RunResult run = runChild("Child.BreaksNothing", environment);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(has(run.output, "  Assert failed: broken while statics are made, before the "
                                "first test\n"))
        << run.output;

    // Called directly because runChild adds a filter. The same early break must not spoil a
    // listing, which runs no test and is what tools use to find the tests.
    tess::test::RunResult listing =
        tess::test::runProgram({childProgram(), "--gtest_list_tests"}, "", environment);
    EXPECT_EQ(listing.exitCode, 0) << listing.output;
    // Google Test lists a test indented by two spaces under its suite, without the suite's name.
    EXPECT_TRUE(has(listing.output, "  BreaksUndeclared\n")) << listing.output;
}

} // namespace
