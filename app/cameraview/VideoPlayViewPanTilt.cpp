// Pan-tilt by swiping the unzoomed live picture: the first large step of
// the finger fixes the direction, the end of the gesture sends it (command
// 40) to a camera of a pan-tilt model. The arrow overlay hints at it for
// 1.5 s.
#include "app/cameraview/VideoPlayView.h"

#include "app/cameraview/CameraViewRules.h"
#include "app/i18n/Texts.h"
#include "app/i18n/Language.h"
#include "app/net/DeviceFrames.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "engine/2d/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"

namespace {

constexpr int kSwipeStartDistance = 10; // points
constexpr float kArrowsSeconds = 1.5f;
constexpr float kArrowStepSeconds = 0.35f;
constexpr float kArrowScale = 0.5f;
constexpr float kArrowInset = 25;
const char* const kArrowImage = "Forward-and-Left-Arrow.png";
const char* const kRemoveArrowsKey = "removeMoveCamera";

} // namespace

void VideoPlayView::startSwipe(tess::Vec2 current, tess::Vec2 previous, int distance) {
    if (m_isTouchMoved || distance <= kSwipeStartDistance) {
        return;
    }
    m_isTouchMoved = true;
    if (m_isCanPanTilt && m_videoLayer->getScale() == 1.0f && m_isRealTime) {
        m_eDirection = cameraview::swipeDirection(current.x - previous.x, current.y - previous.y);
    }
}

void VideoPlayView::endSwipe() {
    if (!m_isTouchMoved) {
        return;
    }
    m_isTouchMoved = false;
    if (m_isCanPanTilt && m_videoLayer->getScale() == 1.0f && m_isRealTime) {
        static const char* const kDirectionLog[] = {nullptr, "m_eDirection == UP_Dt", "m_eDirection == DOWN_Dt",
                                                    "m_eDirection == LEFT_Dt", "m_eDirection == RIGHT_Dt"};
        if (m_eDirection >= UP_Dt && m_eDirection <= RIGHT_Dt) {
            tess::log("%s", kDirectionLog[m_eDirection]);
            sendFramePanTilt();
        }
    }
    m_eDirection = NONE_Dt;
}

void VideoPlayView::sendFramePanTilt() {
    if (m_cameraInfo.type == 0 || m_cameraInfo.type == 2 || !m_isPanTiltModel) {
        return;
    }
    const std::string payload = cameraview::panTiltPayload(m_cameraInfo.id, m_eDirection);
    if (!netlink::session().queueFrameIfLinked(FRAME_CMD_CAMERA_PAN_TILT, FRAME_CMD_REQ, payload,
                                               netlink::deviceFrameCrypto(), m_cameraInfo.addrId)) {
        showMessage(Language::GetShowStringByKey(kTextCannotConnect), "");
    }
}

void VideoPlayView::showMoveCamera() {
    if (m_videoLayer->getScale() > 1.0f || !m_isPanTiltModel) {
        return;
    }
    // A second call while the arrows show starts them and their time over,
    // on the one overlay.
    removeMoveCamera();
    m_moveCameraLayout = tess::ui::Layout::create();
    const tess::Size size = m_videoLayer->getContentSize();
    m_moveCameraLayout->setContentSize(size);

    struct Arrow {
        float rotation;
        tess::Vec2 position;
        tess::Vec2 offset;
    };
    const Arrow arrows[] = {
        {-45, tess::Vec2(kArrowInset, size.height / 2), tess::Vec2(kArrowInset, 0)},
        {45, tess::Vec2(size.width / 2, size.height - kArrowInset), tess::Vec2(0, -kArrowInset)},
        {225, tess::Vec2(size.width / 2, kArrowInset), tess::Vec2(0, kArrowInset)},
        {-225, tess::Vec2(size.width - kArrowInset, size.height / 2), tess::Vec2(-kArrowInset, 0)},
    };
    for (const Arrow& arrow : arrows) {
        auto* image = tess::ui::ImageView::create(kArrowImage);
        image->setScale(kArrowScale);
        image->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        image->setRotation(arrow.rotation);
        image->setPosition(arrow.position);
        auto* step = tess::MoveBy::create(kArrowStepSeconds, arrow.offset);
        image->runAction(tess::RepeatForever::create(tess::Sequence::create(step, step->reverse(), nullptr)));
        m_moveCameraLayout->addChild(image);
    }
    m_moveCameraLayout->setOpacity(255);
    m_videoLayer->addChild(m_moveCameraLayout);
    scheduleOnce([this](float) { removeMoveCamera(); }, kArrowsSeconds, kRemoveArrowsKey);
}

void VideoPlayView::removeMoveCamera() {
    if (m_moveCameraLayout == nullptr) {
        return;
    }
    unschedule(kRemoveArrowsKey);
    m_moveCameraLayout->removeFromParentAndCleanup(true);
    m_moveCameraLayout = nullptr;
}
