// The end of the window's display connection (the display server went
// away or the connection broke). The window library leaves that to Xlib,
// whose own handler ends the process with exit() at once, while every
// thread of the program still runs and uses what exit() destroys.
//
// watchDisplayConnection puts a handler of its own in Xlib's place: it
// logs the loss, calls `lost` once, on the thread that met the broken
// connection (the main thread, in the window's event poll), and then ends
// the process with status 1. `lost` must not touch the display. A later
// call replaces the function. Main thread.
#pragma once

#include <functional>

namespace tess {

constexpr int kDisplayLostExitStatus = 1;

void watchDisplayConnection(std::function<void()> lost);

} // namespace tess
