// The frame shared by the settings page and the firmware page: the
// application background outside the viewer (camera and hub mode show the
// pages in scenes of their own), and the title bar with its back button.
// Main thread only.
#pragma once

#include "engine/math/Geometry.h"

#include <functional>
#include <string>

namespace tess {
class Ref;
namespace ui {
class Layout;
}
} // namespace tess

class TopBar;

namespace camerasettings {

// Adds the background image to page unless the account is in viewer mode.
void addModeBackground(tess::ui::Layout* page);
// A title bar at the top of a page of pageSize, added to page, with the
// back button calling onBack; null when the bar cannot be made.
[[nodiscard]] TopBar* addTitleBar(tess::ui::Layout* page, tess::Size pageSize, const std::string& title,
                                  const std::function<void(tess::Ref*)>& onBack);

} // namespace camerasettings
