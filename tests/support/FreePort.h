// Free TCP ports on the loopback address, for tests that start a server (a
// program of the build, a peer of their own) on a port they name. The port
// was free when the call returned: another program may take it before the
// server binds it, so a server a test starts should bind a port the system
// picks and report it, and the test read it from that line
// (ProgramRunner::waitForPort).
#pragma once

#include <cstdint>
#include <utility>

namespace tess::test {

// A port on 127.0.0.1 that nothing listened on a moment ago; 0 when none
// could be had.
[[nodiscard]] uint16_t freePort();

// Two different such ports (both probed at the same time, so they differ);
// {0, 0} when none could be had.
[[nodiscard]] std::pair<uint16_t, uint16_t> freePortPair();

// A port p on 127.0.0.1 that, with p + 1, nothing listened on a moment
// ago, below the range the kernel hands out to outgoing connections (so no
// client of another test takes p + 1 meanwhile); 0 when none could be had.
// For a server that moves one port higher when its own is taken.
[[nodiscard]] uint16_t freePortAndNext();

} // namespace tess::test
