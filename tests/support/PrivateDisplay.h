// A display server of the test program's own, for the tests that move the
// pointer and type into the display: with one server each, such programs
// run beside each other, and beside every other test, without one test's
// clicks, keys or windows reaching another.
//
// Asked for through the environment (CMake sets TESS_TEST_PRIVATE_DISPLAY
// on those tests): Xvfb is started on a free display number (it picks the
// number and reports it through -displayfd) with the screen the window
// tests need, DISPLAY is pointed at it before any window opens, and the
// server is stopped when the program exits; it also dies with the program
// should the program be killed. Programs the tests start (the client
// itself, xdotool, the test program run again) inherit DISPLAY, not the
// request, and so reach the same server. The server repeats no key
// (kNoKeyRepeat).
//
// Main thread, once, from the test main before anything touches the
// display.
#pragma once

#include <string>
#include <vector>

namespace tess::test {

constexpr const char* kPrivateDisplayVariable = "TESS_TEST_PRIVATE_DISPLAY";
constexpr const char* kPrivateDisplayScreen = "1280x1024x24";
constexpr int kPrivateDisplayStartSeconds = 30; // a loaded machine is slow to start one
// The server's option that turns key auto-repeat off. A key xdotool
// presses is held until its release reaches the server; on a busy machine
// that can take longer than the repeat delay (660 ms), and the server then
// types the key again and again ("secret" arrived as ten characters).
constexpr const char* kNoKeyRepeat = "-r";

// The display number a display server of a test's own is to take, as
// Xvfb's arguments, for attempt 0, 1, ... of starting one. In the machine's
// network namespace Xvfb chooses it (-displayfd alone): none of these. A
// test in a network namespace of its own (kOwnNetworkVariable, set by
// tests/support/run-in-own-network) must not let it: Xvfb tells a number in
// use from a free one by a socket that is per network namespace, so there
// it would take the number of a server elsewhere and remove that server's
// socket file in /tmp. There the number is given, from a range of its own
// far above the ones Xvfb chooses, and Xvfb's lock file refuses one that is
// taken: it exits at once, and the caller starts it again with the next
// attempt's number, up to kOwnNetworkDisplayAttempts.
constexpr const char* kOwnNetworkVariable = "TESS_TEST_OWN_NETWORK";
constexpr int kOwnNetworkFirstDisplay = 1000;
constexpr int kOwnNetworkDisplays = 1000;
constexpr int kOwnNetworkDisplayAttempts = 100;
[[nodiscard]] bool inOwnNetwork();
[[nodiscard]] std::vector<std::string> displayNumberArguments(int attempt);

class ProgramRunner;

// A further display server, on a runner of the caller's (for a second
// program, or one whose display the test takes away): Xvfb with the
// private display's options, its number chosen as above, started again
// while the number given is taken. Its display (":N") goes to `display`.
// False when none reported its number within kPrivateDisplayStartSeconds.
// Main thread.
[[nodiscard]] bool startDisplayServer(ProgramRunner& server, const std::string& outputPath, std::string& display);

// True when no private display was asked for, or when one is running and
// DISPLAY names it. False, with the reason on standard error, when Xvfb
// cannot be started, exits early or does not report its display in time;
// the program should then fail rather than fall back to a shared display.
[[nodiscard]] bool startPrivateDisplayIfAsked();

} // namespace tess::test
