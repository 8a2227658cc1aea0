// The background shared by the settings page and the firmware page: the
// application background outside the viewer (camera and hub mode show the
// pages in scenes of their own). Main thread only.
#pragma once

namespace tess::ui {
class Layout;
} // namespace tess::ui

namespace camerasettings {

// Adds the background image to page unless the account is in viewer mode.
void addModeBackground(tess::ui::Layout* page);

} // namespace camerasettings
