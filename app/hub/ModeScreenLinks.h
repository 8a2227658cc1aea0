// How the mode chooser and the edit-hub screen send their requests, and
// their registration in the shell registry.
//
// The sender starts as the session manager's sendFrameIfLinked: it queues
// the frame and answers true while the server link is up, and answers
// false at once, queuing nothing, while it is down, so a screen can say so
// now rather than when its busy overlay times out. Tests that watch what a
// screen sends replace the entry and put it back
// (tests/support/ScopedRegistration.h).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace hub {

struct ModeScreenLinks {
    // Queues one frame; false when it was not queued.
    std::function<bool(uint8_t cmd, uint8_t type, const std::string& payload, int crypto, uint32_t destination)>
        sendFrame;
};

// The process-wide links, with the sender set to the session manager's.
ModeScreenLinks& modeScreenLinks();

// Sends one request (type 0) through modeScreenLinks().sendFrame; false when
// that is empty or refuses.
[[nodiscard]] bool sendModeScreenRequest(uint8_t cmd, const std::string& payload, int crypto, uint32_t destination);

// Fills the shell registry's changeModeScene (ChangeMode::createScene),
// changeModePage (ChangeMode::create(size)) and editHubPage
// (EditHubView::create). The hub area's registration calls it.
void registerModeScreens();

} // namespace hub
