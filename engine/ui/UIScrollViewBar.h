// tess::ui::ScrollViewBar: the thin, rounded indicator a scroll view shows
// along its right edge (vertical bar) or its bottom edge (horizontal bar).
//
// It is drawn from two tiny images carried inside the program (a half
// circle cap at each end and a one-pixel-high body stretched between
// them), tinted with the bar's colour. Its length follows the ratio of view
// to content, shrinking further while the content is pulled past an edge;
// its position follows the scroll position. After each scroll it shows at
// its stored opacity (102 by default), holds while a finger is down, then
// fades out linearly over the auto-hide time (0.2 s).
//
// The bar has two opacities: setOpacity / getOpacity store and read the
// opacity it shows at, while what is drawn is the node's displayed opacity,
// which the bar sets itself when it shows, fades or hides.
//
// Main thread only. A null parent or the BOTH direction is a programming
// error ("Assert failed: %s"); the bar is then not made.
#pragma once

#include "engine/2d/ProtectedNode.h"
#include "engine/ui/UIScrollView.h"

#include <cstdint>

namespace tess {

class Sprite;

namespace ui {

class ScrollViewBar : public ProtectedNode {
public:
    static constexpr float kGettingShorterFactor = 20.0f;
    static constexpr uint8_t kDefaultOpacity = 102;
    static constexpr float kDefaultMargin = 20.0f;
    static constexpr float kDefaultAutoHideTime = 0.2f;
    // The default tint, a dark slate blue.
    static const Color3B DEFAULT_COLOR;

    ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);
    ~ScrollViewBar() override;

    // Autoreleased, or null when the arguments are refused or init fails.
    static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);

    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    uint8_t getOpacity() const override { return _opacity; }
    void setOpacity(uint8_t opacity) override { _opacity = opacity; }

    // Recomputes length and position after a scroll; outOfBoundary is how
    // far the content stands past the view's edges. A scroll shows the bar
    // (with auto-hide it fades again); a resize of the view or its content
    // passes reveal false and only fits the bar to the new sizes.
    virtual void onScrolled(const Vec2& outOfBoundary, bool reveal = true);

    // The two margins as a point from the view's corner: for a vertical bar
    // (distance from the edge, gap at each end), for a horizontal one the
    // other way round.
    void setPositionFromCorner(const Vec2& positionFromCorner);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;
    // Also shows the bar at its stored opacity.
    void setAutoHideEnabled(bool autoHideEnabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float autoHideTime) { _autoHideTime = autoHideTime; }
    float getAutoHideTime() const { return _autoHideTime; }

    // Press and release of the scroll view.
    void onTouchBegan();
    void onTouchEnded();

    // Length of the bar's body (points along the bar), for tests.
    float getLength() const;
    ScrollView::Direction getDirection() const { return _direction; }

private:
    void updateLength(float length);
    void processAutoHide(float dt);
    float calculateLength(float contentMeasure, float viewMeasure, float outValue) const;
    Vec2 calculatePosition(float contentMeasure, float viewMeasure, float contentPosition, float outValue,
                           float length) const;

    ScrollView* _scrollView;
    ScrollView::Direction _direction;
    Sprite* _upperHalfCircle = nullptr;
    Sprite* _lowerHalfCircle = nullptr;
    Sprite* _body = nullptr;
    uint8_t _opacity = kDefaultOpacity;
    float _marginFromBoundary = kDefaultMargin;
    float _marginForLength = kDefaultMargin;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = kDefaultAutoHideTime;
    float _autoHideRemainingTime = 0.0f;
};

} // namespace ui
} // namespace tess
