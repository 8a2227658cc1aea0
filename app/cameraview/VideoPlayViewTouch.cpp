// The camera view's touch handling: tap timing (a single tap toggles the
// landscape controls, a double tap zooms to 2 or back), pinch zoom between
// 1 and 3 around a fixed point, and the drag of the zoomed picture, which
// stays clamped so that the picture keeps covering the view.
#include "app/cameraview/VideoPlayView.h"

#include "app/cameraview/CameraViewRules.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "engine/base/Log.h"
#include "engine/base/Touch.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <cmath>

namespace {

// Sorts touches on the picture into taps, drags and pinches and keeps the zoom layer's anchor,
// position and scale in step. m_zoomCenter holds the position wanted for the layer, and
// rangeOfMotionControl clamps it, applies it and writes the result back. m_layoutScale is the
// scale those calculations use; it can differ from the layer's own scale until touchesEnded copies
// that one over. Zooming and dragging are gated by checkCanTouchMove, so they do nothing without a
// picture. A single tap acts only after a delay, which leaves time for a second tap or a drag to
// cancel it.
constexpr float kSingleTapDelay = 0.2f; // s
constexpr float kDoubleTapScale = 2.0f;
constexpr float kMinScale = 1.0f;
constexpr float kTapReset = 1.0f; // s: no tap pending
constexpr float kControlShowSeconds = 5.0f;
constexpr int32_t kMaxEdgeAnchors = 2;
const char* const kSingleTapKey = "updateControlStatus";

} // namespace

void VideoPlayView::cancelPendingTap() { unschedule(kSingleTapKey); }

bool VideoPlayView::onTouchBegan(tess::Touch* touch, tess::Event* /*event*/) {
    const double sinceLastTap = m_touchTime;
    tess::log("m_touchTime:%f", sinceLastTap);
    // While recording, the touch goes to saveVideoButtonCallback alone: tap timing and zoom stay
    // as they were.
    if (m_isRecordingVideo) {
        saveVideoButtonCallback(nullptr);
        return false;
    }
    switch (cameraview::tapKind(sinceLastTap)) {
    case cameraview::TapKind::First: {
        m_touchTime = 0;
        const tess::Vec2 point = m_videoLayout->convertToNodeSpace(touch->getLocation());
        const tess::Size area = m_videoLayout->getContentSize();
        // Kept in a member because updateControlStatus runs 0.2 s later and has no touch to ask.
        m_isTapOnPicture = point.x >= 0 && point.x <= area.width && point.y >= 0 && point.y <= area.height;
        scheduleOnce([this](float dt) { updateControlStatus(dt); }, kSingleTapDelay, kSingleTapKey);
        break;
    }
    case cameraview::TapKind::TooLate:
    case cameraview::TapKind::Bounce:
        // Neither case cancels a single tap that is already scheduled.
        m_touchTime = kTapReset;
        break;
    case cameraview::TapKind::Double: {
        m_touchTime = kTapReset;
        cancelPendingTap();
        if (!checkCanTouchMove()) {
            break;
        }
        const tess::Vec2 point = m_videoLayout->convertToNodeSpace(touch->getLocation());
        const tess::Size area = m_videoLayout->getContentSize();
        // The lower and left edges are outside here, unlike in checkTouchesIn.
        if (!(point.x > 0 && point.x <= area.width && point.y > 0 && point.y <= area.height)) {
            break;
        }
        setTheZoomCenter(point);
        // m_layoutScale is still 1 while the position is clamped here. With a layer as wide as the
        // view, say 800, and an anchor of 0.25, both bounds are 200, so the layer sits exactly on
        // the tapped point and doubling the scale grows the picture around it.
        if (m_layoutScale == kMinScale) {
            m_videoLayer->setScale(kDoubleTapScale);
            rangeOfMotionControl();
            tess::log("VideoPlayView: the picture is zoomed in");
        } else {
            resetZoomLayer();
            // Has to follow the reset: it reads the layer's scale back, so m_layoutScale becomes 1
            // and the next double tap zooms in again.
            touchesEnded();
            tess::log("VideoPlayView: the picture is at its own size");
        }
        break;
    }
    }
    return true;
}

void VideoPlayView::onTouchMoved(tess::Touch* touch, tess::Event* /*event*/) {
    const tess::Vec2 current = m_videoLayout->convertToNodeSpace(touch->getLocation());
    const tess::Vec2 previous = m_videoLayout->convertToNodeSpace(touch->getPreviousLocation());
    const int distance = static_cast<int>(current.getDistance(previous));
    // The distance is cut to a whole number, so a finger that trembles by 2.9 still counts as a
    // tap and 3 is the first distance that cancels it.
    if (distance > 2) {
        cancelPendingTap();
    }
    startSwipe(current, previous, distance);
    if (m_videoLayer->getScale() > kMinScale && checkCanTouchMove()) {
        // The move is added to the layer's real, already clamped position, so dragging on past an
        // edge builds up no hidden offset that would have to be dragged back.
        m_zoomCenter = m_videoLayer->getPosition() + (current - previous);
        rangeOfMotionControl();
    }
}

void VideoPlayView::onTouchEnded(tess::Touch* /*touch*/, tess::Event* /*event*/) { endSwipe(); }

void VideoPlayView::onTouchCancelled(tess::Touch* /*touch*/, tess::Event* /*event*/) { m_isTouchMoved = false; }

void VideoPlayView::updateControlStatus(float /*dt*/) {
    // The picture under "Oops! Something went wrong. Try again!", or under
    // "Camera Connect Timeout": a click on it tries again.
    const std::string notice = m_connectText != nullptr ? m_connectText->getString() : std::string();
    const char* whose = nullptr;
    if (notice == Language::GetShowStringByKey(kTextSomethingWentWrong)) {
        whose = "the failed stream's";
    } else if (notice == Language::GetShowStringByKey(kTextCameraConnectTimeout)) {
        whose = "the unreachable camera's";
    }
    // Trying again needs live play, a tap inside the picture and one of the two notices; otherwise
    // the tap falls through to the landscape controls.
    if (m_isTapOnPicture && getIsRealTime() && whose != nullptr) {
        tess::log("VideoPlayView: %s picture was clicked: trying again", whose);
        tryLiveAgain();
        return;
    }
    if (m_isLandscape) {
        playerControlCallback(nullptr);
    }
}

void VideoPlayView::tryLiveAgain() {
    m_streamFailures.startAfresh();
    // The page connects again: it shows so, as when it was opened (the
    // failure's text took the player's own "Connecting..." away).
    if (m_cameraInfo.type != 0) {
        showVideoloading("delayplaystart");
    }
    startRealVideo();
    // Comes after startRealVideo, which stops the player on its way and may create it when there
    // was none.
    if (m_videoPlayer != nullptr) {
        m_videoPlayer->showConnecting();
    }
}

void VideoPlayView::playerControlCallback(tess::Ref* /*sender*/) {
    // A time below zero stands for hidden controls. While they are still moving only the time
    // changes, so no second show or hide starts on top of the first.
    if (m_controlHideTime < 0) {
        m_controlHideTime = kControlShowSeconds;
        if (!m_isControlMoving) {
            showPlayerControl();
        }
    } else {
        m_controlHideTime = 0;
        if (!m_isControlMoving) {
            hidePalyerControl();
        }
    }
}

bool VideoPlayView::checkCanTouchMove() {
    if (m_videoSpeedPlay != nullptr && m_videoSpeedPlay->getIsShowImage()) {
        return true;
    }
    return m_videoPlayer != nullptr && (m_videoPlayer->getIsShowPicture() || m_isStillImage);
}

bool VideoPlayView::checkTouchesIn(tess::Touch* first, tess::Touch* second) {
    const tess::Size area = m_videoLayout->getContentSize();
    auto inside = [&](tess::Touch* touch) {
        const tess::Vec2 point = m_videoLayout->convertToNodeSpace(touch->getLocation());
        return point.x >= 0 && point.x <= area.width && point.y >= 0 && point.y <= area.height;
    };
    // The first touch is required; the second may be null, and then the first alone decides.
    if (first == nullptr || !inside(first)) {
        return false;
    }
    return second == nullptr || inside(second);
}

void VideoPlayView::setTheZoomCenter(tess::Vec2 point) {
    hidePalyerControl();
    const tess::Vec2 anchor = m_videoLayer->getAnchorPoint();
    const tess::Vec2 position = m_videoLayer->getPosition();
    const tess::Size size = m_videoLayer->getContentSize();
    const tess::Vec2 scaled(size.width * m_layoutScale, size.height * m_layoutScale);
    // Turns the point into a fraction of the picture. With a layer 800 wide at scale 1, anchored
    // at 0.5 and placed at 400, a point at 200 gives (200 - 400) / 800 + 0.5 = 0.25.
    const tess::Vec2 newAnchor((point.x - position.x) / scaled.x + anchor.x,
                               (point.y - position.y) / scaled.y + anchor.y);
    m_zoomCenter = tess::Vec2(position.x + scaled.x * (newAnchor.x - anchor.x),
                              position.y + scaled.y * (newAnchor.y - anchor.y));
    rangeOfMotionControl();
    m_videoLayer->setAnchorPoint(newAnchor);
}

void VideoPlayView::setTheZoomCenter(tess::Touch* first, tess::Touch* second) {
    if (!checkCanTouchMove()) {
        return;
    }
    const tess::Vec2 a = m_videoLayout->convertToNodeSpace(first->getLocation());
    const tess::Vec2 b = m_videoLayout->convertToNodeSpace(second->getLocation());
    setTheZoomCenter(tess::Vec2((a.x + b.x) / 2, (a.y + b.y) / 2));
}

namespace {

// The range of the zoom layer's position in which the scaled picture keeps
// covering the view.
struct ClampBounds {
    float minX, maxX, minY, maxY;
};

ClampBounds clampBounds(const tess::Vec2& anchor, const tess::Size& layer, float scale, const tess::Size& view) {
    ClampBounds bounds;
    // At maxX the picture's left edge lies on the view's left edge, and at minX its right edge on
    // the view's right edge. Layer and view 800 wide, anchor 0.5 and scale 2 give 0 to 800. The
    // scaled layer must be at least as large as the view, or the minimum exceeds the maximum.
    bounds.maxX = layer.width * anchor.x * scale;
    bounds.maxY = layer.height * anchor.y * scale;
    bounds.minX = bounds.maxX - layer.width * scale + view.width;
    bounds.minY = bounds.maxY - layer.height * scale + view.height;
    return bounds;
}

} // namespace

void VideoPlayView::rangeOfMotionControl() {
    if (!checkCanTouchMove()) {
        return;
    }
    const ClampBounds bounds =
        clampBounds(m_videoLayer->getAnchorPoint(), m_videoLayer->getContentSize(), m_layoutScale, getContentSize());
    const float x = clamp_tpl(m_zoomCenter.x, bounds.minX, bounds.maxX);
    const float y = clamp_tpl(m_zoomCenter.y, bounds.minY, bounds.maxY);
    m_videoLayer->setPosition(tess::Vec2(x, y));
    m_zoomCenter = m_videoLayer->getPosition();
}

void VideoPlayView::touchesEnded() {
    // Run when a zoom is over: the scale reached becomes the base for later calculations, and the
    // next pinch may move the anchor to an edge again.
    m_layoutScale = m_videoLayer->getScale();
    m_edgeAnchorCount = 0;
}

void VideoPlayView::resetZoomLayer() {
    const tess::Size area = m_videoLayout->getContentSize();
    // Leaves m_layoutScale alone; it follows only when touchesEnded reads the layer's scale.
    m_videoLayer->setScale(kMinScale);
    m_videoLayer->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_videoLayer->setPosition(tess::Vec2(area.width / 2, area.height / 2));
}

void VideoPlayView::setLayoutScale(float scale) {
    if (!checkCanTouchMove()) {
        return;
    }
    if (scale > m_maxLayoutScale) {
        scale = m_maxLayoutScale;
    } else if (scale < kMinScale) {
        scale = kMinScale;
    }
    if (scale == kMinScale) {
        resetZoomLayer();
        return;
    }
    if (m_layoutScale > scale) {
        m_layoutScale = scale;
        // The count is tested before a step adds to it, so 2 still lets a step in and 3 shuts
        // re-anchoring off until touchesEnded clears it.
        if (m_edgeAnchorCount <= kMaxEdgeAnchors) {
            // Zooming out past an edge: that edge becomes the anchor, so the
            // picture shrinks towards it and never uncovers the view.
            const tess::Vec2 anchor = m_videoLayer->getAnchorPoint();
            const tess::Size layer = m_videoLayer->getContentSize();
            const ClampBounds bounds = clampBounds(anchor, layer, scale, getContentSize());
            tess::Vec2 newAnchor = anchor;
            // Layer and view 800 wide, anchor 0.5, position 0 at scale 2: the right edges meet. At
            // 1.5 the lowest allowed position is 200, so the right edge becomes the anchor. The
            // wanted position turns into 0 + 800 * 1.5 * 0.5 = 600, and the final clamp raises it
            // to 800, where the right edges still meet.
            if (bounds.minX > m_zoomCenter.x) {
                newAnchor.x = 1.0f;
                ++m_edgeAnchorCount;
            }
            if (m_zoomCenter.x > bounds.maxX) {
                newAnchor.x = 0.0f;
                ++m_edgeAnchorCount;
            }
            if (bounds.minY > m_zoomCenter.y) {
                newAnchor.y = 1.0f;
                ++m_edgeAnchorCount;
            }
            if (m_zoomCenter.y > bounds.maxY) {
                newAnchor.y = 0.0f;
                ++m_edgeAnchorCount;
            }
            if (m_edgeAnchorCount > 0) {
                m_videoLayer->setAnchorPoint(newAnchor);
                const tess::Vec2 position = m_videoLayer->getPosition();
                m_zoomCenter = tess::Vec2(position.x + layer.width * scale * (newAnchor.x - anchor.x),
                                          position.y + layer.height * scale * (newAnchor.y - anchor.y));
            }
        }
    }
    // Set before the clamp, because rangeOfMotionControl works with m_layoutScale and not with the
    // layer's own scale, which changes last.
    m_layoutScale = scale;
    rangeOfMotionControl();
    m_videoLayer->setScale(scale);
}
