// What a test process costs the machine, for finding where a test run's
// processor time goes. Opt-in: with TESS_TEST_COST_DIR naming a folder, the
// test main splits itself at its start: the test runs in a forked copy, as
// it would have run alone, and the original waits for it and then appends
// one line to a file of its own in that folder (cost-<pid>.tsv):
//
//     <test filter> <program> <exit status> <wall s> <start-up cpu s>
//     <test's own user s> <own system s> <children's user s> <children's system s>
//     <whole user s> <whole system s>
//
// Start-up is what the process spent before its main (the sanitizers'
// start, static constructors); "own" and "children" are read as the tests
// end, before the exit-time leak check; "whole" is everything the copy and
// the programs it started and waited for spent, leak check included. A test
// program a test starts in turn measures nothing (the variable is cleared).
//
// Main thread, first thing in main.
#pragma once

namespace tess::test {

constexpr const char* kProcessCostVariable = "TESS_TEST_COST_DIR";

// Returns in the copy that runs the tests (or at once when not asked);
// never returns in the original, which exits with the copy's status.
void measureProcessCostIfAsked(int argc, char** argv);

} // namespace tess::test
