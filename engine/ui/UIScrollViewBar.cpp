/*
 * Draws a scroll view's position indicator from three sprites and keeps it fitted to the view. The
 * view reports every move through onScrolled, which starts the auto-hide countdown, then turns the
 * container's size, position and overshoot into a length and a place along the edge. Per-frame
 * updates run the countdown down and turn it into opacity, pausing while a touch is held. The
 * geometry is worked out in one dimension, and the bar's direction only picks which axis is read
 * and written.
 */
#include "engine/ui/UIScrollViewBar.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tess {
namespace ui {

const Color3B ScrollViewBar::DEFAULT_COLOR{52, 65, 87};

namespace {

// 12 x 6 white pixels whose alpha draws a half disc, flat side down.
const char* const HALF_CIRCLE_IMAGE =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAYAAAD37n+BAAAASUlEQVR42mP4//8/AxSzAXEeEB8H4s9QfBwqxgZTB1MsDcTn/+MG56FqGGAm"
    "41MMAxeAmB2kIfc/8SCXAepOYsFxkIafJGj4AQARHA9BszZGCAAAAABJRU5ErkJggg==";
// 12 x 1 opaque white pixels.
const char* const BODY_IMAGE_1_PIXEL_HEIGHT =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAYAAADq6085AAAADElEQVR42mP4TyIAAJPVL9H9FOSBAAAAAElFTkSuQmCC";

// A sprite showing one of the embedded pictures, or null.
Sprite* createSpriteFromBase64(const char* base64String) {
    unsigned char* decoded = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(base64String),
                                    static_cast<unsigned int>(std::strlen(base64String)), &decoded);
    auto* image = new (std::nothrow) Image();
    const bool imageOk = image && decoded && length > 0 && image->initWithImageData(decoded, length);
    // The decoded buffer is freed whether or not the image loaded, so neither path below has to
    // deal with it.
    std::free(decoded);
    if (!imageOk) {
        assertFailed("Failed to create image from base64!");
        if (image) {
            image->release();
        }
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    Sprite* sprite = nullptr;
    if (texture && texture->initWithImage(image)) {
        // Nearest-pixel sampling: the body picture is one pixel high and gets stretched to the
        // bar's full length.
        texture->setAliasTexParameters();
        sprite = Sprite::createWithTexture(texture);
    }
    // Both creation references are dropped here, on success and failure alike; from now on the
    // texture lives only through the sprite.
    image->release();
    if (texture) {
        texture->release();
    }
    return sprite;
}

} // namespace

// The parent is stored as a plain pointer without a retain, so it must stay valid while the bar is
// used. Cascading lets one colour or opacity set on the bar reach all three sprites.
ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _scrollView(parent), _direction(direction) {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ScrollViewBar::~ScrollViewBar() = default;

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction) {
    TESS_CHECK(parent, "Parent scroll view must not be null!", nullptr);
    TESS_CHECK(direction != ScrollView::Direction::BOTH, "Illegal scroll direction for scroll bar!", nullptr);
    auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
    if (bar && bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

bool ScrollViewBar::init() {
    if (!ProtectedNode::init()) {
        return false;
    }
    _upperHalfCircle = createSpriteFromBase64(HALF_CIRCLE_IMAGE);
    if (!_upperHalfCircle) {
        return false;
    }
    // Each sprite is anchored at the middle of its bottom edge. The body therefore grows upward
    // from the bar's origin, and the bar's position marks the lower end of the body, not its
    // centre.
    _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_upperHalfCircle);

    _lowerHalfCircle = Sprite::createWithTexture(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
                                                 _upperHalfCircle->isTextureRectRotated());
    if (!_lowerHalfCircle) {
        return false;
    }
    // Flipped about its flat side, the same half disc hangs below the origin and closes the lower
    // end.
    _lowerHalfCircle->setScaleY(-1.0f);
    _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_lowerHalfCircle);

    _body = createSpriteFromBase64(BODY_IMAGE_1_PIXEL_HEIGHT);
    if (!_body) {
        return false;
    }
    _body->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_body);

    setColor(DEFAULT_COLOR);
    if (_direction == ScrollView::Direction::HORIZONTAL) {
        // Turned this way, the body's length runs along x from the bar's position, so the same
        // length code serves both directions.
        setRotation(90.0f);
    }
    if (_autoHideEnabled) {
        // The base class setter is needed: the bar's own setOpacity only stores a value and would
        // leave it visible.
        ProtectedNode::setOpacity(0);
    }
    return true;
}

void ScrollViewBar::onEnter() {
    ProtectedNode::onEnter();
    scheduleUpdate();
    // Shown or hidden for good, the bar has nothing to fade: the window may sleep.
    if (Scheduler* scheduler = getScheduler()) {
        // This condition must match the early return in processAutoHide. If it reported idle while
        // a fade was due, the frames that finish the fade might not come.
        scheduler->setUpdateIdleWhen(this, [this] {
            return !_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching;
        });
    }
}

void ScrollViewBar::update(float dt) { processAutoHide(dt); }

// With (5, 10), a vertical bar stands 5 from the right edge with 10 free at each end; a horizontal
// one stands 10 above the bottom with 5 at each end. The margins take effect at the next
// onScrolled.
void ScrollViewBar::setPositionFromCorner(const Vec2& positionFromCorner) {
    if (_direction == ScrollView::Direction::VERTICAL) {
        _marginFromBoundary = positionFromCorner.x;
        _marginForLength = positionFromCorner.y;
    } else {
        _marginForLength = positionFromCorner.x;
        _marginFromBoundary = positionFromCorner.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const {
    if (_direction == ScrollView::Direction::VERTICAL) {
        return Vec2(_marginFromBoundary, _marginForLength);
    }
    return Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width) {
    if (!_body) {
        return;
    }
    const float scale = width / _body->getContentSize().width;
    // The body is scaled across only, since its y scale carries the length. The caps scale evenly
    // to stay round, and the negative scale keeps the lower one flipped.
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const { return _body ? _body->getBoundingBox().size.width : 0.0f; }

float ScrollViewBar::getLength() const {
    return _body ? _body->getScaleY() * _body->getTextureRect().size.height : 0.0f;
}

void ScrollViewBar::setAutoHideEnabled(bool autoHideEnabled) {
    _autoHideEnabled = autoHideEnabled;
    ProtectedNode::setOpacity(_opacity);
}

void ScrollViewBar::updateLength(float length) {
    if (!_body) {
        return;
    }
    const float ratio = length / _body->getTextureRect().size.height;
    _body->setScaleY(ratio);
    // Only the upper cap follows the length; the lower one stays at the origin.
    _upperHalfCircle->setPositionY(_body->getPositionY() + length);
}

void ScrollViewBar::onTouchBegan() {
    if (!_autoHideEnabled) {
        return;
    }
    _touching = true;
}

void ScrollViewBar::onTouchEnded() {
    if (!_autoHideEnabled) {
        return;
    }
    _touching = false;
    // A countdown at zero means the bar is already hidden, so a tap that scrolled nothing must not
    // bring it back. Otherwise the fade restarts from its full time.
    if (_autoHideRemainingTime <= 0.0f) {
        return;
    }
    _autoHideRemainingTime = _autoHideTime;
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary, bool reveal) {
    if (_autoHideEnabled && reveal) {
        _autoHideRemainingTime = _autoHideTime;
        ProtectedNode::setOpacity(_opacity);
    }
    Layout* inner = _scrollView ? _scrollView->getInnerContainer() : nullptr;
    if (!inner) {
        return;
    }
    float innerContainerMeasure = 0.0f;
    float scrollViewMeasure = 0.0f;
    float outOfBoundaryValue = 0.0f;
    float innerContainerPosition = 0.0f;
    if (_direction == ScrollView::Direction::VERTICAL) {
        innerContainerMeasure = inner->getContentSize().height;
        scrollViewMeasure = _scrollView->getContentSize().height;
        outOfBoundaryValue = outOfBoundary.y;
        // The container's coordinate runs from view minus content up to 0; negated, it becomes a
        // distance from 0 to content minus view.
        innerContainerPosition = -inner->getPositionY();
    } else {
        innerContainerMeasure = inner->getContentSize().width;
        scrollViewMeasure = _scrollView->getContentSize().width;
        outOfBoundaryValue = outOfBoundary.x;
        innerContainerPosition = -inner->getPositionX();
    }
    const float length = calculateLength(innerContainerMeasure, scrollViewMeasure, outOfBoundaryValue);
    const Vec2 position = calculatePosition(innerContainerMeasure, scrollViewMeasure, innerContainerPosition,
                                            outOfBoundaryValue, length);
    updateLength(length);
    setPosition(position);
}

void ScrollViewBar::processAutoHide(float dt) {
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching) {
        return;
    }
    _autoHideRemainingTime -= dt;
    // Can hold when the auto-hide time was shortened during a countdown; the bar keeps its opacity
    // until the remainder fits the new time.
    if (_autoHideRemainingTime > _autoHideTime) {
        return;
    }
    _autoHideRemainingTime = std::max(0.0f, _autoHideRemainingTime);
    const float fraction = _autoHideTime > 0.0f ? _autoHideRemainingTime / _autoHideTime : 0.0f;
    // With 0.15 s left of 0.2 s and a stored opacity of 102, the bar is drawn at 76.
    ProtectedNode::setOpacity(static_cast<uint8_t>(static_cast<float>(_opacity) * fraction));
}

// A view of 400, content of 1000 and margins of 20 give 360 * 0.4 = 144. Pulled 50 past an edge,
// the content counts as 1000 + 50 * 20 = 2000 and the length drops to 72.
float ScrollViewBar::calculateLength(float contentMeasure, float viewMeasure, float outValue) const {
    float denominator = contentMeasure;
    if (outValue != 0.0f) {
        denominator += std::fabs(outValue) * kGettingShorterFactor;
    }
    const float lengthRatio = denominator != 0.0f ? viewMeasure / denominator : 0.0f;
    return std::fabs(viewMeasure - 2.0f * _marginForLength) * lengthRatio;
}

Vec2 ScrollViewBar::calculatePosition(float contentMeasure, float viewMeasure, float contentPosition, float outValue,
                                      float length) const {
    float denominator = contentMeasure - viewMeasure;
    if (outValue != 0.0f) {
        denominator += std::fabs(outValue);
    }
    float ratio = 0.0f;
    if (denominator != 0.0f) {
        // The clamp holds the bar at its end during an overshoot. For the vertical bar, ratio 0 is
        // the content's bottom and 1 its top. Content exactly as large as the view skips the
        // division and leaves 0.
        ratio = std::clamp(contentPosition / denominator, 0.0f, 1.0f);
    }
    // With view 400, content 1000, length 144 and the container at -300, the ratio is 0.5 and the
    // bar starts at 216 * 0.5 + 20 = 128.
    const float along = (viewMeasure - length - 2.0f * _marginForLength) * ratio + _marginForLength;
    if (_direction == ScrollView::Direction::VERTICAL) {
        return Vec2(_scrollView->getContentSize().width - _marginFromBoundary, along);
    }
    return Vec2(along, _marginFromBoundary);
}

} // namespace ui
} // namespace tess
