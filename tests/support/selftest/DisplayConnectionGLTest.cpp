// The display stays open to new clients through a whole test program: tests
// that open and close their own windows connect again and again, and a
// display server that resets when its last client goes (Xvfb as xvfb-run
// starts it) would refuse some of them if the test main held no connection.
#include <gtest/gtest.h>

#include <cstdlib>

// After the test framework: the window system's header defines macros
// (None, Bool) that clash with names in it.
#include <X11/Xlib.h>

namespace tess::test {
namespace {

TEST(DisplayConnectionGLTest, ConnectingAgainAndAgainAlwaysReachesTheDisplay) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display (run under xvfb-run)";
    constexpr int kConnections = 150;
    int refused = 0;
    for (int i = 0; i < kConnections; ++i) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            ++refused;
            continue;
        }
        XSync(display, False);
        XCloseDisplay(display);
    }
    EXPECT_EQ(refused, 0) << "of " << kConnections << " connections, each closed again at once";
}

} // namespace
} // namespace tess::test
