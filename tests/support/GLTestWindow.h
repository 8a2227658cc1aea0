// A real, visible window with an OpenGL 2.1 compatibility context (8-bit
// stencil, 24-bit depth), GL functions loaded through GLEW, for tests that
// draw. Run such tests under Xvfb (label gl). The frame can be read back as
// RGBA pixels, bottom row first as GL gives it, or saved as a PNG for a
// person to look at.
//
// Main thread only. One window per test program, made on first use and
// kept until exit; GLTest makes its context current before each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct GLFWwindow;

namespace tess::test {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& out, const Rgba& pixel);

class GLTestWindow {
public:
    static constexpr int kDefaultWidth = 64;
    static constexpr int kDefaultHeight = 64;

    // The shared window, or null (with the reason in lastError) when no
    // display or context could be had.
    static GLTestWindow* shared();
    static const std::string& lastError();

    GLFWwindow* handle() const { return _window; }
    int framebufferWidth() const;
    int framebufferHeight() const;
    void makeCurrent();
    void swapBuffers();

    // Reads the back buffer (what was drawn since the last swap).
    std::vector<Rgba> readPixels() const;
    Rgba pixelAt(int x, int y) const; // x, y from the bottom left
    // Writes the back buffer as a PNG, top row first; false on failure.
    bool savePNG(const std::string& path) const;

private:
    GLTestWindow() = default;
    GLFWwindow* _window = nullptr;
};

// Keeps one connection to the display open for the life of the program
// (the first call opens it, trying for up to two seconds; later calls only
// answer). A display server started without -noreset, as xvfb-run starts
// Xvfb, resets when its last client goes, and a window opened during the
// reset fails; a test that opens and closes its own window would otherwise
// be that last client, and so would every program between its tests. False
// when no display could be reached. Main thread; the test main calls it.
bool holdDisplayConnection();

// Writes RGBA pixels (bottom row first) as a PNG; false on failure.
bool writePNG(const std::string& path, int width, int height, const std::vector<Rgba>& pixels);

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    GLTestWindow* window = nullptr;
};

} // namespace tess::test
