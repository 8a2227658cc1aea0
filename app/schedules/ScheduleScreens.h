// What the schedule list and the schedule editor share about their frame:
// the mode test (viewer mode shows them as pages of the middle pane,
// camera and hub mode each in a scene of its own), the background of the
// scenes of their own, the way a screen is shown alone
// in a new scene, the home scene of camera and hub mode, and the one road
// their requests take to the server (the session's queue, refused while
// the link is down).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tess {
class Node;
namespace ui {
class Layout;
}
} // namespace tess

namespace schedules {

constexpr int kViewerMode = 1;
constexpr int kBusySeconds = 120;
// The part type both screens are filed under in the middle pane.
constexpr const char* kPartType = "SchedulesList";

[[nodiscard]] bool inViewerMode();
[[nodiscard]] std::string text(int key);

// The background image, centred on the window, outside viewer mode.
void addModeBackground(tess::ui::Layout* page);

// The home of camera mode (the camera-mode page) or hub mode (the hub
// page), for a screen that was given nowhere to return to.
void showModeHome();

// A new schedule list of the camera (the editor's way back to it); made
// beside the list itself, so the editor needs none of its header.
[[nodiscard]] tess::Node* makeScheduleList(float width, float height, unsigned int cameraId);

// The screens' requests go to the server (type 0, AES with the account
// key, destination the server), queued for the session while the link is
// up: netlink::Request's default road. The log line of a request sent
// (queued) or refused.
void logRequest(uint8_t cmd, bool queued);

} // namespace schedules
