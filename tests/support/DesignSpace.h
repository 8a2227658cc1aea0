// Where a point of a design resolution lands in the window, for tests that
// click on a widget whose design position they know. Design points have
// their origin at the bottom left, window pixels at the top left; the
// design area fills the window (the program's fitting at its own window
// sizes). The program's design space is 640 units wide and as tall as the
// window's shape makes it, at least 853 units (then stretched to fit).
#pragma once

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

#include <algorithm>

namespace tess::test {

constexpr float kProgramDesignWidth = 640.0f;
constexpr float kProgramMinDesignHeight = 853.0f;

// The design height the program gives a window of that size; a constant
// expression, so constants of tests made from it are set before any code runs.
constexpr float programDesignHeight(float windowWidth, float windowHeight) {
    const float proportional = kProgramDesignWidth * windowHeight / windowWidth;
    return proportional > kProgramMinDesignHeight ? proportional : kProgramMinDesignHeight;
}

// The design size the program gives a window of that size.
inline Size programDesignSize(const Size& window) {
    const float proportional = kProgramDesignWidth * window.height / window.width;
    return Size(kProgramDesignWidth, std::max(proportional, kProgramMinDesignHeight));
}

// A point of a design area filling the window, in window pixels.
inline Vec2 windowPixelOf(const Vec2& design, const Size& designSize, const Size& window) {
    return Vec2(design.x * window.width / designSize.width,
                (designSize.height - design.y) * window.height / designSize.height);
}

// A point of the program's design space in a window of that size.
inline Vec2 programWindowPixelOf(const Vec2& design, const Size& window) {
    return windowPixelOf(design, programDesignSize(window), window);
}

} // namespace tess::test
