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
    long value[2] = {state, 0};
    XChangeProperty(display, id, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(value), 2);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

} // namespace tess::test
