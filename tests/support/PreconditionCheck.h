// The test programs' check on broken preconditions. The engine and the app
// log "Assert failed: ..." and go on, so a test that breaks a precondition by
// accident would still pass; with this check, every test whose run logs a
// broken precondition it did not declare fails, with the messages listed.
//
// The test main installs it (installPreconditionCheck) and it watches every
// assert through tess::setAssertObserver (engine/base/AssertObserver.h),
// from any thread, whether or not the test captures the log. A test
// declares what it provokes on purpose with
// LogCapture::expectBrokenPrecondition (tests/support/LogCapture.h), which
// forwards here.
//
// Matching: a declaration covers every broken precondition whose message
// begins with the declared text ("Assert failed: " in front is optional), as
// often as it comes. A declaration that never comes is not an error. A
// declaration lasts until the test ends; one made outside a test (a suite's
// set-up) lasts until the next test starts.
//
// Broken preconditions outside any test (static initialisation, a suite's
// set-up or tear-down, a worker thread outliving its test, the environments'
// tear-down) fail the run once all tests have run, each with where it came.
// Those after the test main's last statement (static destruction) are not
// seen.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace tess::test {

// What the check knows: the broken preconditions of the current test, and of
// the stretches between tests, against what was declared. Any thread may
// record and declare; the test thread begins and ends tests.
class PreconditionLedger {
public:
    void beginTest(const std::string& testName);
    // Ends the current test; returns its undeclared broken preconditions,
    // each once, in the order of their first time, as "Assert failed: ..."
    // lines (with " (logged N times)" when more than once).
    std::vector<std::string> endTest();

    void recordBroken(const std::string& message);
    // Covers every message that begins with the text (an empty text covers
    // nothing).
    void expect(const std::string& message);
    // Covers that message only.
    void expectExactly(const std::string& message);

    // The undeclared broken preconditions logged outside any test so far,
    // each as its line followed by where it came ("before the first test",
    // "after Suite.Test"); takes them, so each is reported once.
    std::vector<std::string> takeOutsideTests();

    // "Assert failed: " + message.
    static std::string lineOf(const std::string& message);

private:
    struct Seen {
        std::string message;
        size_t count;
    };
    struct Expected {
        std::string text;
        bool exact;
    };
    // Guarded by _mutex.
    bool expectedLocked(const std::string& message) const;
    void settleOutsideLocked();
    static void addSeen(std::vector<Seen>& seen, const std::string& message);
    static std::vector<std::string> linesOf(const std::vector<Seen>& seen);

    mutable std::mutex _mutex;
    bool _inTest = false;
    std::string _lastTest;            // the test that ended last, empty before the first
    std::vector<Expected> _expected;  // for the current test or stretch
    std::vector<Seen> _broken;        // all of the current test or stretch
    std::vector<std::string> _outside; // settled, undeclared, outside tests
};

// The ledger the installed check uses.
PreconditionLedger& preconditionLedger();

// Declares a broken precondition the current test provokes on purpose.
void expectBrokenPrecondition(const std::string& message);

// Watches every broken precondition and appends the listener that fails the
// tests (and the run) with undeclared ones. Call after InitGoogleTest, not
// when only listing tests.
void installPreconditionCheck();

// The undeclared broken preconditions logged since the last tests ran (the
// environments' tear-down has been reported already); for the test main
// after RUN_ALL_TESTS. Writes them to standard error and returns whether
// there were any.
bool reportPreconditionsAfterTests();

} // namespace tess::test
