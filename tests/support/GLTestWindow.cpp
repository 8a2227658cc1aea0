/*
 * Opens the one GL window the drawing tests share, reads its back buffer and writes pixels out as
 * PNG. The first call of shared() settles the result for the process, and failure reasons gather
 * in errorText(). GLTest::SetUp fetches that window before a test draws, and savePNG passes
 * readPixels() on to writePNG, which turns the rows over. holdDisplayConnection stands apart, with
 * an X connection that the window does not use.
 */
#include "tests/support/GLTestWindow.h"
#include "tests/support/Paths.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace tess::test {

namespace {
// A function-local static, built on first use, so the GLFW callback and shared() can write to it
// at any time.
std::string& errorText() {
    static std::string text;
    return text;
}

void onGlfwError(int code, const char* description) {
    errorText() = "GLFW error " + std::to_string(code) + ": " + (description ? description : "");
}
} // namespace

// The casts to int matter: a uint8_t streams as a character, so 65 would print as A.
std::ostream& operator<<(std::ostream& out, const Rgba& p) {
    return out << "rgba(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a)
               << ")";
}

bool holdDisplayConnection() {
    static Display* held = nullptr; // kept open until the process ends
    static bool tried = false;
    if (tried) {
        return held != nullptr;
    }
    // Set before the attempt, so a failure is final too and later calls do not wait again.
    tried = true;
    const char* name = std::getenv("DISPLAY");
    // With no display named there is nothing to wait for, so this returns before the retry loop.
    if (!name || !*name) {
        return false;
    }
    // Another program's last window may just have closed: the server then
    // takes new clients again once its reset is over.
    constexpr auto kPatience = std::chrono::seconds(2);
    constexpr auto kPause = std::chrono::milliseconds(20);
    const auto until = std::chrono::steady_clock::now() + kPatience;
    // The open comes before the clock check, so at least one attempt is made. Pauses of 20 ms in 2
    // s allow about 100 attempts.
    while (!(held = XOpenDisplay(name)) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kPause);
    }
    if (!held) {
        return false;
    }
    // Programs a test starts do not inherit the connection.
    const int fd = ConnectionNumber(held);
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    return true;
}

const std::string& GLTestWindow::lastError() {
    return errorText();
}

GLTestWindow* GLTestWindow::shared() {
    static GLTestWindow* instance = nullptr;
    static bool tried = false;
    if (tried) {
        return instance;
    }
    // A failed first call is not repeated: later calls return null at once, so a run without a
    // display fails fast in every test.
    tried = true;
    // Installed before glfwInit so that errors of the initialisation itself reach errorText().
    glfwSetErrorCallback(onGlfwError);
    if (!glfwInit()) {
        if (errorText().empty()) {
            errorText() = "glfwInit failed (no display?)";
        }
        return nullptr;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window =
        glfwCreateWindow(kDefaultWidth, kDefaultHeight, "tess-test", nullptr, nullptr);
    // The reason was already stored by onGlfwError during the call.
    if (!window) {
        return nullptr;
    }
    // glewInit looks up GL functions through the current context, so this must come first.
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    GLenum status = glewInit();
    // GLEW asks for the GLX extension string through a context it may not
    // find on some GLX setups; a missing GL 2.1 entry point is what counts.
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
        errorText() = std::string("glewInit: ") +
                      reinterpret_cast<const char*>(glewGetErrorString(status));
        glfwDestroyWindow(window);
        return nullptr;
    }
    // Also the real check after the tolerated GLX status above, where glewInit did not report
    // success.
    if (!GLEW_VERSION_2_1) {
        errorText() = "OpenGL 2.1 is not available";
        glfwDestroyWindow(window);
        return nullptr;
    }
    // Swaps do not wait for the display's refresh. The setting belongs to the current context.
    glfwSwapInterval(0);
    // Assigned only after every check passed, so callers get a usable window or null. It is never
    // deleted.
    instance = new GLTestWindow();
    instance->_window = window;
    return instance;
}

int GLTestWindow::framebufferWidth() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(_window, &w, &h);
    return w;
}

int GLTestWindow::framebufferHeight() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(_window, &w, &h);
    return h;
}

void GLTestWindow::makeCurrent() {
    glfwMakeContextCurrent(_window);
}

void GLTestWindow::swapBuffers() {
    glfwSwapBuffers(_window);
}

// Reads from whichever context is current, and before swapBuffers, since a swap leaves the back
// buffer undefined. Pixel (x, y) is at y * w + x: in a 64 wide frame (3, 2) is at 131.
std::vector<Rgba> GLTestWindow::readPixels() const {
    int w = framebufferWidth();
    int h = framebufferHeight();
    std::vector<Rgba> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The point must lie inside the framebuffer, as GL leaves values read outside it undefined.
Rgba GLTestWindow::pixelAt(int x, int y) const {
    Rgba pixel;
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

bool GLTestWindow::savePNG(const std::string& path) const {
    return writePNG(path, framebufferWidth(), framebufferHeight(), readPixels());
}

bool writePNG(const std::string& path, int width, int height, const std::vector<Rgba>& pixels) {
    // The row loop below indexes without checks, so the count must match exactly: 64 x 64 needs
    // 4096 pixels.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, which makes setjmp return non-zero. The file
    // and both png pointers are set before this and not reassigned, so they are still valid for
    // the clean-up.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores the top row first, the pixels hold the bottom one first. At 64 x 64 the first row
    // written starts at index 4032.
    for (int row = height - 1; row >= 0; --row) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[static_cast<size_t>(row) *
                                                                     static_cast<size_t>(width)]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing here brings a late write error, such as a full disk, into the result; the deleter
    // drops what fclose returns.
    return std::fflush(file.get()) == 0;
}

// A fatal failure here makes gtest skip the test body, so tests can use window unchecked. The
// viewport is reset because the context is shared; other GL state stays as the previous test left
// it.
void GLTest::SetUp() {
    window = GLTestWindow::shared();
    ASSERT_NE(window, nullptr) << "no GL window: " << GLTestWindow::lastError()
                               << " (run GL tests under xvfb-run)";
    window->makeCurrent();
    glViewport(0, 0, window->framebufferWidth(), window->framebufferHeight());
}

} // namespace tess::test
