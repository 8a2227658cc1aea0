/*
 * Checks on the GL fixture that the DPI is the primary monitor's pixel width over its physical
 * width, or 96 when it reports no width.
 */
#include "engine/platform/Device.h"

#include "tests/support/GLTestWindow.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace tess {
namespace {

using DeviceGLTest = test::GLTest;

TEST_F(DeviceGLTest, DpiComesFromThePrimaryMonitor) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    ASSERT_NE(monitor, nullptr);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    ASSERT_NE(mode, nullptr);
    int mmWidth = 0, mmHeight = 0;
    glfwGetMonitorPhysicalSize(monitor, &mmWidth, &mmHeight);
    const int dpi = Device::getDPI();
    EXPECT_GT(dpi, 0);
    if (mmWidth > 0) {
        // Exact equality needs the engine's single-precision constant as well as its truncation.
        EXPECT_EQ(dpi, static_cast<int>(static_cast<double>(mode->width) / mmWidth * double(25.4f)));
    } else {
        EXPECT_EQ(dpi, 96);
    }
}

} // namespace
} // namespace tess
