/*
 * A capture is a one-shot request, served inside the next swapBuffers: the finished frame is
 * copied out before the real swap, after which GL leaves the back buffer's contents undefined.
 */
#include "tests/support/CapturingView.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace tess::test {

void CapturingView::captureNextFrame(const std::string& pngPath) {
    _captureWanted = true;
    _capturePath = pngPath;
    _captured = false;
    _pixels.clear();
    _capturedWidth = 0;
    _capturedHeight = 0;
}

Rgba CapturingView::pixelAt(int x, int y) const {
    // Until a capture both sizes are 0, so every point is outside and the empty vector is not
    // indexed.
    if (x < 0 || y < 0 || x >= _capturedWidth || y >= _capturedHeight) {
        return Rgba();
    }
    // In a frame 4 wide, x 1 and y 2 give index 2 * 4 + 1 = 9.
    return _pixels[static_cast<size_t>(y) * static_cast<size_t>(_capturedWidth) + static_cast<size_t>(x)];
}

void CapturingView::swapBuffers() {
    if (_captureWanted) {
        _captureWanted = false;
        int width = 0;
        int height = 0;
        glfwGetFramebufferSize(getWindow(), &width, &height);
        _pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Rgba());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, _pixels.data());
        for (Rgba& pixel : _pixels) {
            pixel.a = 255; // the window shows no alpha
        }
        _capturedWidth = width;
        _capturedHeight = height;
        // A failed PNG write leaves captured() false, though the pixels and size stay readable.
        _captured = width > 0 && height > 0 &&
                    (_capturePath.empty() || writePNG(_capturePath, width, height, _pixels));
        _capturePath.clear();
    }
    if (_showsFrames) {
        GLViewImpl::swapBuffers();
    }
}

} // namespace tess::test
