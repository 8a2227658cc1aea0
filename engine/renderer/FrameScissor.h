// The scissor of a frame drawn only in part.
//
// When the only change since the last frame lies in one window rectangle and
// the back buffer still holds what was drawn before, the director draws the
// frame with the scissor test bounding every write to that rectangle. Code
// that sets its own scissor (a clipping layout) goes through enterClip() /
// leaveClip(), which intersect its box with the frame's and restore the
// enclosing one; drawing into an off-screen target goes through
// enterOffscreen() / leaveOffscreen(), which give the target the scissor a
// whole frame would have (the innermost clip's own box, or none).
//
// Main thread only (the GL context's thread).
#pragma once

#include "engine/base/FrameDirty.h"

#include <GL/glew.h>

#include <vector>

namespace tess {

// How something drawn lies against the rectangle of a frame drawn in part.
enum class FrameSpan {
    Unbounded, // no frame is drawn in part here, or it cannot be told
    Outside,   // it writes no pixel of the rectangle
    Covers,    // it writes every pixel of the rectangle
    Meets,     // some of them
};

class FrameScissor {
public:
    // Starts a frame bounded to rect (scissor on).
    static void beginFrame(const FrameRect& rect) {
        s_frame = rect;
        s_frameActive = true;
        glEnable(GL_SCISSOR_TEST);
        apply(rect);
    }
    // Ends the frame: scissor off.
    static void endFrame() {
        s_frameActive = false;
        s_clips.clear();
        s_offscreenDepth = 0;
        glDisable(GL_SCISSOR_TEST);
    }
    // Whether what is drawn now goes to the window under the frame's
    // rectangle (not into an off-screen target).
    static bool boundsWindow() { return s_frameActive && s_offscreenDepth == 0; }
    static const FrameRect& frameRect() { return s_frame; }
    // Of pixels drawn by their centres (see PixelCoverage), or of a box
    // drawn whole (certain and possible alike).
    static FrameSpan spanOf(const PixelCoverage& pixels) {
        if (!boundsWindow()) {
            return FrameSpan::Unbounded;
        }
        if (pixels.possible.intersect(s_frame).empty()) {
            return FrameSpan::Outside;
        }
        return pixels.certain.contains(s_frame) ? FrameSpan::Covers : FrameSpan::Meets;
    }

    // A clip's own box in window pixels: sets the scissor it asks (on, box,
    // cut to the frame's rectangle when one bounds the window drawing).
    static void enterClip(const FrameRect& box) {
        s_clips.push_back(box);
        glEnable(GL_SCISSOR_TEST);
        apply(bounded(box));
    }
    // Back to the enclosing clip's scissor, the frame's, or none.
    static void leaveClip() {
        if (!s_clips.empty()) {
            s_clips.pop_back();
        }
        restore();
    }

    // Drawing into an off-screen target starts / ends.
    static void enterOffscreen() {
        ++s_offscreenDepth;
        restore();
    }
    static void leaveOffscreen() {
        if (s_offscreenDepth > 0) {
            --s_offscreenDepth;
        }
        restore();
    }

private:
    static FrameRect bounded(const FrameRect& box) { return boundsWindow() ? box.intersect(s_frame) : box; }
    static void apply(const FrameRect& box) {
        glScissor(box.x, box.y, box.width > 0 ? box.width : 0, box.height > 0 ? box.height : 0);
    }
    static void restore() {
        if (!s_clips.empty()) {
            glEnable(GL_SCISSOR_TEST);
            apply(bounded(s_clips.back()));
        } else if (boundsWindow()) {
            glEnable(GL_SCISSOR_TEST);
            apply(s_frame);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }

    static inline bool s_frameActive = false;
    static inline FrameRect s_frame{};
    static inline std::vector<FrameRect> s_clips;
    static inline int s_offscreenDepth = 0;
};

} // namespace tess
