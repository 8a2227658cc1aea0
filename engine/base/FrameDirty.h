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
// Threads: mark() is an atomic store and may be called anywhere. Work handed
// to the main thread from another thread calls wake(), which also marks, so
// that a run loop waiting for events returns at once.
//
// Where: mark() says the change may be anywhere in the window. A change known
// to stay inside one window rectangle (a new picture in a video node) marks
// that rectangle with markRect() instead (main thread only); the frame then
// needs only the union of the rectangles redrawn, unless something else
// marked the whole window. wakeToTake() lets the main loop go on for work
// whose taker marks where it draws; a frame marked only by it is whole.
//
// Confined: code that knows where a change it makes can show (the action
// manager stepping an action that changes only its node) opens a
// FrameDirty::Confinement around it; a mark() made on the main thread
// meanwhile says nothing, and the opener marks the rectangle itself.
#pragma once

#include <atomic>

namespace tess {

// A rectangle of the window in pixels, origin at the bottom left (as glScissor).
struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    // The smallest rectangle holding both.
    FrameRect unite(const FrameRect& other) const {
        if (empty()) {
            return other;
        }
        if (other.empty()) {
            return *this;
        }
        const int left = x < other.x ? x : other.x;
        const int bottom = y < other.y ? y : other.y;
        const int right = x + width > other.x + other.width ? x + width : other.x + other.width;
        const int top = y + height > other.y + other.height ? y + height : other.y + other.height;
        return FrameRect{left, bottom, right - left, top - bottom};
    }
    // The common part; empty (0 wide) when they do not meet.
    FrameRect intersect(const FrameRect& other) const {
        const int left = x > other.x ? x : other.x;
        const int bottom = y > other.y ? y : other.y;
        const int right = x + width < other.x + other.width ? x + width : other.x + other.width;
        const int top = y + height < other.y + other.height ? y + height : other.y + other.height;
        if (right <= left || top <= bottom) {
            return FrameRect{left, bottom, 0, 0};
        }
        return FrameRect{left, bottom, right - left, top - bottom};
    }
    // Whether every pixel of other (not empty) is one of these.
    bool contains(const FrameRect& other) const {
        return !other.empty() && !empty() && other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }
    bool operator==(const FrameRect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The pixels a rectangle drawn as triangles lights: a pixel is drawn when its
// centre lies inside. `certain` holds the pixels drawn whatever the
// rasteriser's rounding, `possible` every pixel that may be; they are equal
// when no pixel centre lies within rounding of an edge.
struct PixelCoverage {
    FrameRect certain;
    FrameRect possible;
};

// What the marks since the last take ask to be redrawn.
struct FrameMarks {
    bool marked = false;
    // The whole window (any mark() since the last take, or none said where).
    bool whole = true;
    // When not whole: the union of the marked rectangles.
    FrameRect rect;
};

class FrameDirty {
public:
    static void mark() {
        if (s_confined) {
            return; // the confinement's opener marks where
        }
        s_whole.store(true);
        s_marked.store(true);
    }
    // While one lives, mark() on this thread marks nothing (main thread
    // only; they nest). Its opener marks what it changed.
    class Confinement {
    public:
        Confinement() : _outer(s_confined) { s_confined = true; }
        ~Confinement() { s_confined = _outer; }
        Confinement(const Confinement&) = delete;
        Confinement& operator=(const Confinement&) = delete;

    private:
        bool _outer;
    };
    // Marks one window rectangle (main thread only).
    static void markRect(const FrameRect& rect) {
        if (rect.empty()) {
            return;
        }
        s_rect = s_rect.unite(rect);
        s_marked.store(true);
    }
    // Lets the main loop go on for work whose taker marks where it draws
    // (any thread).
    static void wakeToTake() {
        s_marked.store(true);
        void (*waker)() = s_waker.load(std::memory_order_acquire);
        if (waker != nullptr) {
            waker();
        }
    }
    // Returns what was marked, and clears it (main thread only). A whole mark
    // made meanwhile from another thread stays for the next frame.
    static FrameMarks takeMarks() {
        FrameMarks marks;
        marks.marked = s_marked.exchange(false);
        marks.whole = s_whole.exchange(false);
        marks.rect = s_rect;
        s_rect = FrameRect{};
        if (marks.rect.empty()) {
            marks.whole = true;
        }
        return marks;
    }
    static bool isMarked() { return s_marked.load(std::memory_order_relaxed); }
    static void clear() { (void)takeMarks(); }

    // Marks, and lets a main loop that waits for events go on at once.
    // Callable from any thread.
    static void wake() {
        s_whole.store(true);
        wakeToTake();
    }
    // What wake() calls besides marking (the window layer's empty event);
    // null for none.
    static void setWaker(void (*waker)()) { s_waker.store(waker, std::memory_order_release); }

private:
    // Set at start: the first frame is always drawn.
    static inline std::atomic<bool> s_marked{true};
    static inline std::atomic<bool> s_whole{true};
    static inline FrameRect s_rect{};
    static inline std::atomic<void (*)()> s_waker{nullptr};
    // A Confinement is open on this thread.
    static inline thread_local bool s_confined = false;
};

} // namespace tess
