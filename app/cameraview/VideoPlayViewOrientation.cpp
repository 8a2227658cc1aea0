// The camera view's orientation: accelerometer readings become orientation
// codes, applied after a settle delay of one second; and the portrait
// layout (title bar, the picture as a 16:9 band right under it across the
// full width, the control bar and the timeline), rebuilt on every change
// to portrait.
//
// The desktop window has no accelerometer, so the page stays portrait. Its
// portrait control bar therefore also carries the record-to-file button,
// the camera switch and the talk button, which a device would reach in the
// landscape bars; each rebuild moves them between the bars.
#include "app/cameraview/VideoPlayView.h"

#include "app/account/AccountData.h"
#include "app/cameraview/CameraViewRules.h"
#include "app/common/Globals.h"
#include "app/common/Utils.h"
#include "app/recordings/RecordingScrollView.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/SelectTimeView.h"
#include "app/widgets/SliderLayout.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/EventAcceleration.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float kVideoAspect = 1.7777777777777777f;
constexpr float kOrientationDelay = 1.0f; // s
constexpr float kControlShowSeconds = 5.0f;
constexpr float kTitleWidthShare = 0.45f;
constexpr const char* kCameraNameTitle = "cameraName";
constexpr float kBadgeWidth = 210;
constexpr float kBadgePadding = 16; // around the play time, both sides together
constexpr const char* kWidestPlayTime = "00/00/00 00:00:00";
constexpr int kBadgeChildZOrder = 1000;
const tess::Color3B kBadgeColour(50, 50, 75);
constexpr float kControlSlotWidth = 80; // the step controls' width

// Takes a kept control out of whichever bar holds it, without cleanup.
void detach(tess::Node* node) {
    if (node != nullptr && node->getParent() != nullptr) {
        node->removeFromParentAndCleanup(false);
    }
}

// Switching a button's touch off and on again gives it a fresh listener
// after its move between bars.
void rearm(tess::ui::Widget* widget) {
    widget->setTouchEnabled(false);
    widget->setTouchEnabled(true);
}

} // namespace

void VideoPlayView::onAcceleration(tess::Acceleration* acceleration, tess::Event* /*event*/) {
    if (acceleration == nullptr) {
        return;
    }
    const int code = cameraview::orientationCode(acceleration->x, acceleration->y);
    if (code == 0 || code == m_newDirection) {
        return;
    }
    m_directionDelay = kOrientationDelay;
    m_newDirection = code;
}

void VideoPlayView::applyOrientation(float dt) {
    if (m_curDirection == m_newDirection) {
        return;
    }
    m_directionDelay -= dt;
    if (m_directionDelay >= 0) {
        return;
    }
    m_curDirection = m_newDirection;
    switch (m_curDirection) {
    case 1:
        setRotation(-90);
        showLandscapeLayout();
        break;
    case 2:
        setRotation(90);
        showLandscapeLayout();
        break;
    case 4:
        setRotation(90);
        showOrientationLayout();
        if (m_controlHideTime < 0) {
            showPlayerControl();
        }
        if (m_selectTimeView != nullptr) {
            m_selectTimeView->setRotation(-90);
        }
        m_controlHideTime = kControlShowSeconds;
        break;
    default:
        break;
    }
}

void VideoPlayView::showOrientationLayout() {
    if (m_isTalking) {
        microphoneButtonCallback(nullptr);
    }
    m_isLandscape = false;
    Utils::hideSystemStatusBar(false);
    removeChildByName("PopListView", true);
    removeChildByName("CalenderView", true);
    hideMessageBox();
    if (m_isTalking) {
        microphoneButtonCallback(nullptr);
    }

    const tess::Size view = getContentSize();
    m_videoLayout->setContentSize(tess::Size(view.width, view.width / kVideoAspect));
    const tess::Size area = m_videoLayout->getContentSize();
    m_videoLayer->setContentSize(area);
    m_videoLayer->setPosition(tess::Vec2(area.width / 2, area.height / 2));
    const tess::Size layer = m_videoLayer->getContentSize();
    if (m_videoPlayer != nullptr) {
        m_videoPlayer->setContentSize(area);
        m_videoPlayer->setPosition(tess::Vec2(layer.width * 0.5f, layer.height * 0.5f));
        m_videoPlayer->setLandscape(false);
    }
    if (m_videoSpeedPlay != nullptr) {
        m_videoSpeedPlay->setContentSize(area);
        m_videoSpeedPlay->setPosition(tess::Vec2(layer.width * 0.5f, layer.height * 0.5f));
        m_videoSpeedPlay->setLandscape(false);
    }
    const float areaScale = view.height / view.width;
    m_videoLayout->setScale(areaScale);
    m_videoLayout->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    m_videoLayout->setRotation(-90);
    m_videoLayout->setPositionX(area.height / 2 * areaScale + m_topBarLayout->getContentSize().height);
    m_connectText->setPosition(tess::Vec2(area.width / 2, area.height / 2));

    if (m_isCallMode) {
        m_hangupButton->setRotation(-90);
        m_hangupButton->setPosition(tess::Vec2(view.width - 100, view.height / 2));
        m_microphoneLayout->setRotation(-90);
        m_microphoneLayout->setPosition(tess::Vec2(view.width - 100, view.height - 100));
        return;
    }

    showMoveCamera();
    if (m_recordingScrollView != nullptr) {
        m_recordingScrollView->setVisible(true);
        m_recordingScrollView->setDisable(false);
    }

    // The kept controls leave their bars before the bars are emptied.
    tess::Node* controls[] = {m_backButton.get(),  m_curTimeText.get(),  m_noSdCardText.get(), m_settingButton.get(), m_eventButton.get(),
                              m_saveVideoButton.get(), m_videoOnOffItem.get(), m_sliderLayout.get(), m_soundItem.get(), m_left1Item.get(),
                              m_left2Item.get(),   m_speedItem.get(),    m_right2Item.get(),   m_right1Item.get(),    m_microphoneLayout.get()};
    for (tess::Node* control : controls) {
        detach(control);
    }
    for (tess::ui::Layout* bar : {m_topBarLayout, m_bottomBarLayout}) {
        bar->setVisible(true);
        bar->setTouchEnabled(true);
        bar->removeAllChildrenWithCleanup(true);
    }
    for (tess::ui::Layout* bar : {m_landTopBarLayout, m_landBottomBarLayout}) {
        bar->setVisible(false);
        bar->removeAllChildrenWithCleanup(true);
    }
    layOutPortraitTitleBar(area.height * areaScale);
    layOutPortraitControlBar();
}

// The badge is wide enough for the widest play time the interface font
// draws: the Japanese font's figures are wider than the usual badge holds.
float VideoPlayView::badgeWidth() const {
    tess::ui::Text* widest = tess::ui::Text::create(kWidestPlayTime, FONT_Regular, app_size_small);
    const float timeWidth = widest != nullptr ? widest->getContentSize().width * m_curTimeText->getScaleX() : 0.0f;
    return std::max(kBadgeWidth, timeWidth + kBadgePadding);
}

std::string VideoPlayView::shownCameraName() const {
    return UIUtils::cutStrByLength(m_cameraInfo.name, FONT_Regular, static_cast<int>(app_size_small),
                                   getContentSize().height * kTitleWidthShare);
}

void VideoPlayView::followCameraName() {
    const strTag_Camera_Info listed = AccountData::getInstance()->getCameraInfoByID(m_cameraInfo.id);
    if (listed.id == 0 || listed.id != m_cameraInfo.id || listed.name == m_cameraInfo.name) {
        return;
    }
    m_cameraInfo.name = listed.name;
    if (auto* title = dynamic_cast<tess::ui::Text*>(m_topBarLayout != nullptr
                                                        ? m_topBarLayout->getChildByName(kCameraNameTitle)
                                                        : nullptr)) {
        title->setString(shownCameraName());
    }
    tess::log("VideoPlayView: camera %u renamed in the account's list", m_cameraInfo.id);
}

void VideoPlayView::layOutPortraitTitleBar(float pictureHeight) {
    const tess::Size title = m_topBarLayout->getContentSize();
    const float ty = title.height / 2 - STATUS_BAR_HEIGHT / 2;

    m_backButton->setPosition(tess::Vec2(UI_MARGIN + 12, ty));
    rearm(m_backButton.get());
    m_topBarLayout->addChild(m_backButton.get());

    auto* nameText = tess::ui::Text::create(shownCameraName(), FONT_Regular, app_size_small);
    nameText->setName(kCameraNameTitle);
    nameText->setPosition(tess::Vec2(title.width / 2, ty));
    m_topBarLayout->addChild(nameText);

    // The badge under the picture's lower right corner holds the play time.
    auto* badge = UITemplateLayout::CreateLine2(tess::Size(50, 1), kBadgeColour, 255);
    badge->setAnchorPoint(tess::Vec2(1, 1));
    badge->setContentSize(tess::Size(badgeWidth(), m_curTimeText->getContentSize().height + 4));
    badge->setPosition(tess::Vec2(title.width, -pictureHeight));
    m_topBarLayout->addChild(badge);
    const tess::Size badgeSize = badge->getContentSize();
    m_curTimeText->setPosition(tess::Vec2(badgeSize.width / 2, badgeSize.height / 2));
    badge->addChild(m_curTimeText.get(), kBadgeChildZOrder);
    if (m_noSdCardText != nullptr) {
        m_noSdCardText->setVisible(m_isNoSdCard);
        m_noSdCardText->setPosition(tess::Vec2(badgeSize.width / -3, badgeSize.height / 2));
        badge->addChild(m_noSdCardText.get(), kBadgeChildZOrder);
    }

    const float settingWidth = m_settingButton->getContentSize().width;
    m_settingButton->setPosition(tess::Vec2(title.width - UI_MARGIN - settingWidth / 2, ty));
    rearm(m_settingButton.get());
    m_topBarLayout->addChild(m_settingButton.get());
    m_eventButton->setPosition(
        tess::Vec2(title.width - UI_MARGIN - settingWidth - m_eventButton->getContentSize().width / 2, ty));
    rearm(m_eventButton.get());
    m_topBarLayout->addChild(m_eventButton.get());
}

void VideoPlayView::layOutPortraitControlBar() {
    const tess::Size bar = m_bottomBarLayout->getContentSize();
    const float by = bar.height / 2;

    // Left to right: sound, the four steps around the speed toggle, then
    // record, the camera switch (type 1 only) and talk. They share the bar
    // in equal slots, scaled down when the bar is narrower than they are.
    std::vector<tess::Node*> row = {m_soundItem.get(), m_left1Item.get(),       m_left2Item.get(),      m_speedItem.get(),
                                    m_right2Item.get(), m_right1Item.get(),      m_saveVideoButton.get()};
    if (m_videoOnOffItem != nullptr) {
        row.push_back(m_videoOnOffItem.get());
    }
    row.push_back(m_microphoneLayout.get());
    const float slot = (bar.width - 2 * UI_MARGIN) / static_cast<float>(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        tess::Node* control = row[i];
        const float width = std::max(kControlSlotWidth, control->getContentSize().width);
        control->setScale(std::min(1.0f, slot / width));
        control->setRotation(0);
        control->setPosition(tess::Vec2(UI_MARGIN + slot * (static_cast<float>(i) + 0.5f), by));
        m_bottomBarLayout->addChild(control);
    }
    for (SelectItem* item : {m_soundItem.get(), m_left1Item.get(), m_left2Item.get(), m_right2Item.get(), m_right1Item.get()}) {
        item->setEnableTouch();
    }
    rearm(m_speedItem.get());
    if (m_videoOnOffItem != nullptr) {
        m_videoOnOffItem->setEnableTouch();
    }
    rearm(m_saveVideoButton.get());
    // The talk button answers only for type-1 cameras.
    m_microphoneLayout->setTouchEnabled(false);
    m_microphoneLayout->setTouchEnabled(m_cameraInfo.type == 1);
}
