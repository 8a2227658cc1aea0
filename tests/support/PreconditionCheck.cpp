/*
 * Gathers the messages of failed asserts in one ledger and turns those that no test declared into
 * test failures. An assert observer records each message; a gtest listener opens and closes the
 * ledger's account around each test. What breaks between tests is settled when the next test
 * starts or the iteration ends, and what comes later is left for a last call after the run.
 */
#include "tests/support/PreconditionCheck.h"

#include "engine/base/AssertObserver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace tess::test {

namespace {

// Asserts can come before this string is constructed, so recording stores the bare message and
// only lineOf adds the prefix.
const std::string kAssertPrefix = "Assert failed: ";

// Lets a test declare a message as the log shows it or bare: "Assert failed: x" and "x" both
// become "x".
std::string withoutAssertPrefix(const std::string& text) {
    if (text.compare(0, kAssertPrefix.size(), kAssertPrefix) == 0) {
        return text.substr(kAssertPrefix.size());
    }
    return text;
}

} // namespace

std::string PreconditionLedger::lineOf(const std::string& message) {
    return kAssertPrefix + message;
}

void PreconditionLedger::beginTest(const std::string& testName) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Must come before _inTest and _lastTest change: settling does nothing inside a test, and it
    // names the previous test as the place.
    settleOutsideLocked();
    _inTest = true;
    _lastTest = testName;
}

// Messages are judged only here, so a declaration may follow the break it covers. Clearing both
// lists keeps a declaration from covering a later test; one that nothing matched is dropped
// silently.
std::vector<std::string> PreconditionLedger::endTest() {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Seen> undeclared;
    for (const Seen& seen : _broken) {
        if (!expectedLocked(seen.message)) {
            undeclared.push_back(seen);
        }
    }
    _broken.clear();
    _expected.clear();
    _inTest = false;
    return linesOf(undeclared);
}

void PreconditionLedger::recordBroken(const std::string& message) {
    std::lock_guard<std::mutex> lock(_mutex);
    addSeen(_broken, message);
}

void PreconditionLedger::expect(const std::string& message) {
    std::string text = withoutAssertPrefix(message);
    if (text.empty()) {
        return; // would cover every message
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _expected.push_back(Expected{std::move(text), false});
}

// The text is kept as given, prefix included, and an empty one matches only an empty message.
void PreconditionLedger::expectExactly(const std::string& message) {
    std::lock_guard<std::mutex> lock(_mutex);
    _expected.push_back(Expected{message, true});
}

std::vector<std::string> PreconditionLedger::takeOutsideTests() {
    std::lock_guard<std::mutex> lock(_mutex);
    // During a test the messages in _broken belong to endTest, so only stretches settled earlier
    // are handed over.
    if (!_inTest) {
        settleOutsideLocked();
    }
    std::vector<std::string> taken;
    taken.swap(_outside);
    return taken;
}

// The caller holds _mutex, which is not recursive; locking it again here would deadlock.
bool PreconditionLedger::expectedLocked(const std::string& message) const {
    for (const Expected& expected : _expected) {
        // A declared "bad index" covers "bad index: 7" unless it is exact; a message shorter than
        // the declared text never matches.
        if (expected.exact ? message == expected.text
                           : message.compare(0, expected.text.size(), expected.text) == 0) {
            return true;
        }
    }
    return false;
}

// Closes the stretch outside tests that is ending: its undeclared broken
// preconditions join _outside with where they came.
void PreconditionLedger::settleOutsideLocked() {
    if (_inTest) {
        return;
    }
    // _lastTest outlives endTest, so a break in a later tear-down is reported as "after
    // Suite.Name".
    const std::string where =
        _lastTest.empty() ? std::string("before the first test") : "after " + _lastTest;
    std::vector<Seen> undeclared;
    for (const Seen& seen : _broken) {
        if (!expectedLocked(seen.message)) {
            undeclared.push_back(seen);
        }
    }
    for (const std::string& line : linesOf(undeclared)) {
        _outside.push_back(line + ", " + where);
    }
    _broken.clear();
    _expected.clear();
}

// Repeats raise a count instead of adding entries, so an assert failing in a loop gives one line,
// in the order of first appearance.
void PreconditionLedger::addSeen(std::vector<Seen>& seen, const std::string& message) {
    for (Seen& entry : seen) {
        if (entry.message == message) {
            ++entry.count;
            return;
        }
    }
    seen.push_back(Seen{message, 1});
}

std::vector<std::string> PreconditionLedger::linesOf(const std::vector<Seen>& seen) {
    std::vector<std::string> lines;
    for (const Seen& entry : seen) {
        std::string line = lineOf(entry.message);
        // Three breaks of "x" read "Assert failed: x (logged 3 times)".
        if (entry.count > 1) {
            line += " (logged " + std::to_string(entry.count) + " times)";
        }
        lines.push_back(line);
    }
    return lines;
}

// Made on the first call, which may come from an assert during static initialisation.
PreconditionLedger& preconditionLedger() {
    // Never destroyed: asserts may still come while statics are destroyed.
    static PreconditionLedger* ledger = new PreconditionLedger;
    return *ledger;
}

void expectBrokenPrecondition(const std::string& message) {
    preconditionLedger().expect(message);
}

namespace {

void observeBrokenPrecondition(const char* message) {
    preconditionLedger().recordBroken(message);
}

// Watching starts before any static object of the test program is made, so
// a broken precondition in static initialisation is seen too.
__attribute__((constructor(101))) void watchBrokenPreconditions() {
    // Priority 101 is the first one open to programs, as 0 to 100 are reserved for the
    // implementation.
    tess::setAssertObserver(&observeBrokenPrecondition);
}

const char* const kHowToDeclare =
    "A test that breaks a precondition on purpose declares it with "
    "tess::test::LogCapture::expectBrokenPrecondition(\"<message>\") "
    "(tests/support/LogCapture.h).";

std::string listed(const std::string& heading, const std::vector<std::string>& lines) {
    std::ostringstream text;
    text << heading << "\n";
    for (const std::string& line : lines) {
        text << "  " << line << "\n";
    }
    text << kHowToDeclare;
    return text.str();
}

class PreconditionListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override {
        preconditionLedger().beginTest(std::string(test.test_suite_name()) + "." + test.name());
    }
    // Runs before the result printer's OnTestEnd, so the failure shows in the
    // test's own verdict.
    void OnTestEnd(const ::testing::TestInfo& /*test*/) override {
        std::vector<std::string> undeclared = preconditionLedger().endTest();
        if (!undeclared.empty()) {
            ADD_FAILURE() << listed("This test broke preconditions it did not declare:", undeclared);
        }
    }
    // Catches what broke after the last test, which no further beginTest would settle.
    void OnTestIterationEnd(const ::testing::UnitTest& /*unitTest*/, int /*iteration*/) override {
        std::vector<std::string> outside = preconditionLedger().takeOutsideTests();
        if (!outside.empty()) {
            ADD_FAILURE() << listed("Preconditions were broken outside any test:", outside);
        }
    }
};

} // namespace

// Call it before the tests run, or the first OnTestStart is missed; gtest owns the appended
// listener and deletes it.
void installPreconditionCheck() {
    tess::setAssertObserver(&observeBrokenPrecondition);
    // Appended after the result printer: gtest calls the end events in the
    // reverse order, so this listener's verdict comes first.
    ::testing::UnitTest::GetInstance()->listeners().Append(new PreconditionListener);
}

// Meant for after the run, when a gtest failure would come too late to count: the report goes to
// stderr and true tells the caller. Taking the lines empties them, so a second call reports only
// newer breaks.
bool reportPreconditionsAfterTests() {
    std::vector<std::string> outside = preconditionLedger().takeOutsideTests();
    if (outside.empty()) {
        return false;
    }
    std::fprintf(stderr, "%s\n",
                 listed("Preconditions were broken after the tests ran:", outside).c_str());
    return true;
}

} // namespace tess::test
