// The desktop view of the engine (a real window with its own GL context)
// whose frames a test can read back: the next frame swapped is kept as RGBA
// pixels, bottom row first as GL gives them, and written as a PNG for a
// person to look at when a path is given. A view can also keep its frames
// in the back buffer (no swap), for tests that read the buffer themselves.
//
// Made with create (autoreleased, like every view); a test gives it to the
// Director. Main thread only, like the window it owns. Run under Xvfb.
#pragma once

#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/FrameDirty.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "tests/support/GLTestWindow.h"

#include <string>
#include <vector>

namespace tess::test {

class CapturingView : public GLViewImpl {
public:
    // An autoreleased view whose window has the given size in window
    // pixels, or null when no window could be opened.
    static CapturingView* create(const std::string& name, Rect rect) { return open<CapturingView>(name, rect); }

    // The next frame swapped is read back, and written to pngPath (when not
    // empty) with every pixel opaque, as the window shows it. Forgets the
    // last captured frame.
    void captureNextFrame(const std::string& pngPath = "");
    // Whether a frame is to be read back when next swapped.
    bool captureWanted() const { return _captureWanted; }
    // Whether the frame asked for was read back (and written, with a path).
    bool captured() const { return _captured; }
    // The captured frame, bottom row first, and its size.
    const std::vector<Rgba>& pixels() const { return _pixels; }
    int capturedWidth() const { return _capturedWidth; }
    int capturedHeight() const { return _capturedHeight; }
    // A pixel of the captured frame, x and y from the bottom left; a
    // transparent black one outside it.
    Rgba pixelAt(int x, int y) const;

    // False: swapBuffers leaves the frame in the back buffer and shows
    // nothing (a captured frame is still read back). True by default.
    void setShowsFrames(bool shows) { _showsFrames = shows; }

    void swapBuffers() override;

protected:
    CapturingView() = default;

    // An autoreleased view of that kind with its window open, or null.
    template <typename View>
    static View* open(const std::string& name, Rect rect) {
        return autoreleaseIfInitialised(new View(),
                                        [&](View* view) { return view->initWithRect(name, rect, 1.0f); });
    }

private:
    bool _captureWanted = false;
    std::string _capturePath;
    bool _captured = false;
    bool _showsFrames = true;
    std::vector<Rgba> _pixels;
    int _capturedWidth = 0;
    int _capturedHeight = 0;
};

// One pass of the Director's loop over a view, run as the program's own
// loop runs it: a frame nothing changed is not drawn (the window keeps the
// last), unless a capture waits for it; that frame is drawn whole (a frame
// drawn in part, a turning busy sign's box, reaches no swapBuffers).
inline void loopOnce(Director& director, const CapturingView& view) {
    if (view.captureWanted()) {
        FrameDirty::mark();
        director.mainLoop();
    } else {
        director.mainLoopIfChanged();
    }
}

} // namespace tess::test
