// Showing a frame by copying the window's back buffer to the window instead
// of swapping: the back buffer then keeps the frame, so the next frame can
// redraw only what changed in it and show only that part.
//
// Used where the renderer rasterises on the processor (Mesa's software
// renderers), which pays for every pixel drawn and shown; a GPU draws whole
// frames cheaply and keeps swapping with the display's pacing. Main thread,
// with the window's context current.
#pragma once

namespace tess {

class BackBufferCopy {
public:
    // Whether the current context rasterises in software and its display
    // can copy part of a back buffer to the window.
    bool choose();
    bool available() const { return _copy != nullptr; }
    // Copies that rectangle (pixels, origin at the bottom left) of the
    // current drawable's back buffer to the window.
    void show(int x, int y, int width, int height) const;

private:
    void* _copy = nullptr;
};

// Whether a space-separated list (of extensions) holds that word.
bool listHasWord(const char* list, const char* word);

} // namespace tess
