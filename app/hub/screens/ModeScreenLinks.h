// How the mode chooser sends its requests.
//
// A request is queued through the session seam's queueFrameIfLinked: it is
// queued and answers true while the server link is up, and answers false at
// once, queuing nothing, while it is down, so a screen can say so now
// rather than when its busy overlay times out. Tests watch what a screen
// sends with the recording session (tests/support/RecordingSession.h).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace hub {

// Queues one request (type 0) for the session's tick; false when it was not queued.
[[nodiscard]] bool sendModeScreenRequest(uint8_t cmd, const std::string& payload, int crypto, uint32_t destination);

} // namespace hub
