// The display server the test main starts for a test that types: it
// repeats no key, so a key that xdotool holds for long on a busy machine
// still arrives once.
#include "tests/support/PrivateDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>

namespace tess::test {
namespace {

TEST(PrivateDisplayInputGLTest, TheServerRepeatsNoKey) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    // The X library is loaded at run time, as the window captures load it.
    void* const xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(xlib, nullptr);
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    using GetKeyboardControl = int (*)(Display*, XKeyboardState*);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    auto keyboardControl = reinterpret_cast<GetKeyboardControl>(dlsym(xlib, "XGetKeyboardControl"));
    ASSERT_TRUE(open != nullptr && closeDisplay != nullptr && keyboardControl != nullptr);
    Display* display = open(nullptr);
    ASSERT_NE(display, nullptr);
    XKeyboardState state{};
    keyboardControl(display, &state);
    closeDisplay(display);
    EXPECT_EQ(state.global_auto_repeat, AutoRepeatModeOff);
}

} // namespace
} // namespace tess::test
