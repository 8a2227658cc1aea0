// The process-wide mark that the next frame may look different from the last
// one drawn.
//
// Whatever changes what a frame shows marks it: node transforms, visibility,
// children, content size, colour and opacity, shader state, textures and
// their contents, texts, vertex data of drawn shapes, input, window changes,
// scene changes, a new video picture. The run loop draws a frame only while
// the mark is set (or an action runs) and otherwise only ticks the
// scheduler; it clears the mark just before drawing, so a change made while
// a frame is drawn is drawn again in the next one.
//
// Threads: mark() is a relaxed atomic store and may be called anywhere.
// Work handed to the main thread from another thread calls wake(), which
// also marks, so that a run loop waiting for events returns at once.
#pragma once

#include <atomic>

namespace tess {

class FrameDirty {
public:
    static void mark() { s_marked.store(true, std::memory_order_relaxed); }
    static bool isMarked() { return s_marked.load(std::memory_order_relaxed); }
    static void clear() { s_marked.store(false, std::memory_order_relaxed); }

    // Marks, and lets a main loop that waits for events go on at once.
    // Callable from any thread.
    static void wake() {
        mark();
        void (*waker)() = s_waker.load(std::memory_order_acquire);
        if (waker != nullptr) {
            waker();
        }
    }
    // What wake() calls besides marking (the window layer's empty event);
    // null for none.
    static void setWaker(void (*waker)()) { s_waker.store(waker, std::memory_order_release); }

private:
    // Set at start: the first frame is always drawn.
    static inline std::atomic<bool> s_marked{true};
    static inline std::atomic<void (*)()> s_waker{nullptr};
};

} // namespace tess
