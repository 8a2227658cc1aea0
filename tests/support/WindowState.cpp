/*
 * Each function opens a display connection of its own, turns the id text into an X window id,
 * sends one request and closes again, so nothing is shared between calls.
 */
#include "tests/support/WindowState.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tess::test {

bool setWindowState(const std::string& window, long state) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const Window id = static_cast<Window>(std::stoul(window, nullptr, 0));
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    // Xlib takes format 32 data as an array of long, even where a long has 64 bits. The second
    // element is the icon window, 0 for none.
    long value[2] = {state, 0};
    XChangeProperty(display, id, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(value), 2);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

bool closeWindow(const std::string& window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const Window id = static_cast<Window>(std::stoul(window, nullptr, 0));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window.
    XSendEvent(display, id, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

} // namespace tess::test
