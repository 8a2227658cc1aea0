// What a window manager does when a window is minimised or restored: it sets
// the window's WM_STATE property (ICCCM: 3 iconic, 1 normal), which the
// program's iconify callback answers. Xvfb runs no window manager, so the
// program tests set it themselves, on the display DISPLAY names.
#pragma once

#include <string>

namespace tess::test {

// `window` is the window's id as xdotool prints it; false when the display
// cannot be opened.
bool setWindowState(const std::string& window, long state);
// What a window manager does at the window's close button: it sends the
// window the WM_DELETE_WINDOW message of its WM_PROTOCOLS (ICCCM), which
// the program takes as its window closed. False when the display cannot
// be opened.
bool closeWindow(const std::string& window);

} // namespace tess::test
