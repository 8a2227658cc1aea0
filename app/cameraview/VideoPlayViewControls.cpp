// The camera view's control bars (their half-second slides and the
// landscape auto-hide), the landscape layout, the timelapse step pick, and
// the back action.
#include "app/cameraview/VideoPlayView.h"

#include "app/common/Globals.h"
#include "app/common/Utils.h"
#include "app/recordings/RecordingListView.h"
#include "app/recordings/RecordingScrollView.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/Main.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/SelectTimeView.h"
#include "app/widgets/SliderLayout.h"
#include "engine/2d/ActionInstant.h"
#include "engine/base/Log.h"
#include "engine/2d/ActionInterval.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

namespace {

constexpr int kBarSlideTag = 1001;
constexpr float kBarSlideSeconds = 0.5f;
constexpr float kHiddenBottomDrop = 93.0f;
constexpr float kLandSliderLift = 19.0f;
constexpr float kLandSliderHeight = 8.0f;
constexpr float kRingButtonInset = 100.0f;
// Countdown value written once the bars are out of sight; the controls write a positive number of
// seconds instead.
constexpr float kHiddenControlTime = -1.0f;

// Starts a bar slide under the shared tag, stopping the running one.
void slideBar(tess::Node* bar, float y, tess::FiniteTimeAction* then) {
    // The end callback is part of the stopped sequence and goes with it, so a new slide has to
    // bring its own if a state must be reset.
    bar->stopAllActionsByTag(kBarSlideTag);
    tess::FiniteTimeAction* move = tess::MoveTo::create(kBarSlideSeconds, tess::Vec2(bar->getPositionX(), y));
    tess::Action* action = then != nullptr ? static_cast<tess::Action*>(tess::Sequence::create(move, then, nullptr))
                                           : static_cast<tess::Action*>(move);
    // The tag goes on the action that is run, be it the sequence or the bare move; otherwise the
    // next slide would not find it to stop.
    action->setTag(kBarSlideTag);
    bar->runAction(action);
}

// Puts a control into a bar at (x, middle of the bar).
void place(tess::ui::Layout* bar, tess::Node* control, float x) {
    if (control == nullptr) {
        return;
    }
    // The control must leave its old bar before it joins the new one. Passing false keeps its
    // actions and callbacks alive through the move.
    control->removeFromParentAndCleanup(false);
    control->setPosition(tess::Vec2(x, bar->getContentSize().height / 2));
    bar->addChild(control);
}

// Switches a widget's touch off and on again, as a control does when it
// changes parent.
void rearm(tess::ui::Widget* widget) {
    if (widget != nullptr) {
        widget->setTouchEnabled(false);
        widget->setTouchEnabled(true);
    }
}

void rearm(SelectItem* item) {
    if (item != nullptr) {
        item->setEnableTouch();
    }
}

// A missing control counts as zero wide, so its neighbours move up instead of leaving a gap.
float widthOf(tess::Node* node) {
    return node != nullptr ? node->getContentSize().width : 0.0f;
}

} // namespace

void VideoPlayView::hidePalyerControl() {
    // The bars stay while a recording to file runs, so the button that stops it remains in reach.
    if (!m_isLandscape || m_isRecordingVideo || m_touchLayout == nullptr || m_landTopBarLayout == nullptr ||
        m_landBottomBarLayout == nullptr) {
        return;
    }
    const float height = getContentSize().height;
    // Hides only from the exact shown position: with a page 1080 high and a bar of 100, that is y
    // 980. A bar already hidden at 1080 or still sliding does not match, so the call does nothing.
    if (m_landTopBarLayout->getPositionY() != height - m_landTopBarLayout->getContentSize().height) {
        return;
    }
    m_isControlMoving = true;
    // Only the top bar carries the end callback, since both slides take the same time. Until it
    // runs, m_isControlMoving stays true.
    slideBar(m_landTopBarLayout, height, tess::CallFuncN::create([this](tess::Node*) {
                 m_isControlMoving = false;
                 m_controlHideTime = kHiddenControlTime;
                 showMoveCamera();
             }));
    // The slider sits above the bar's top edge, so the bar alone going down is not enough. A bar
    // 120 high goes to -213, which takes a slider at 139 in the bar down to -74.
    slideBar(m_landBottomBarLayout, -(m_landBottomBarLayout->getContentSize().height + kHiddenBottomDrop), nullptr);
}

void VideoPlayView::showPlayerControl() {
    if (m_touchLayout == nullptr || m_landTopBarLayout == nullptr || m_landBottomBarLayout == nullptr) {
        return;
    }
    const float height = getContentSize().height;
    // The reverse of hidePalyerControl: starts only from the exact hidden position, so a repeated
    // call during a slide or with the bars shown has no effect.
    if (m_landTopBarLayout->getPositionY() != height) {
        return;
    }
    m_isControlMoving = true;
    if (m_isLandscape) {
        // Taken away before the bars come in; hidePalyerControl puts it back once they are out.
        removeMoveCamera();
    }
    slideBar(m_landTopBarLayout, height - m_landTopBarLayout->getContentSize().height,
             tess::CallFuncN::create([this](tess::Node*) { m_isControlMoving = false; }));
    slideBar(m_landBottomBarLayout, 0.0f, nullptr);
}

// Lays the page out anew for landscape: first the video, then either the two call buttons or the
// full control bars. The view's existing controls are moved between bars, not made again.
void VideoPlayView::showLandscapeLayout() {
    m_isLandscape = true;
    Utils::hideSystemStatusBar(true);
    // Boxes and pickers open now were turned for the former layout, so they are removed by name.
    removeChildByName("PopListView", true);
    removeChildByName("CalenderView", true);
    hideMessageBox();

    const tess::Size size = getContentSize();
    if (m_videoLayout != nullptr) {
        m_videoLayout->setContentSize(size);
        const tess::Size area = m_videoLayout->getContentSize();
        // Each player and the layer take the size of the video area and its centre, so that they
        // cover it whole.
        if (m_videoLayer != nullptr) {
            m_videoLayer->setContentSize(area);
            m_videoLayer->setPosition(tess::Vec2(area.width / 2, area.height / 2));
        }
        const tess::Vec2 layerCentre(area.width / 2, area.height / 2);
        if (m_videoPlayer != nullptr) {
            m_videoPlayer->setContentSize(area);
            m_videoPlayer->setPosition(layerCentre);
            m_videoPlayer->setLandscape(false);
        }
        if (m_videoSpeedPlay != nullptr) {
            m_videoSpeedPlay->setContentSize(area);
            m_videoSpeedPlay->setPosition(layerCentre);
            m_videoSpeedPlay->setLandscape(false);
        }
        m_videoLayout->setScale(1.0f);
        m_videoLayout->setRotation(0.0f);
        m_videoLayout->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        m_videoLayout->setPosition(tess::Vec2(size.width / 2, size.height / 2));
        // Kept equal to the scale set on the video layout above.
        m_layoutScale = 1.0f;
        if (m_connectText != nullptr) {
            m_connectText->setPosition(tess::Vec2(area.width / 2, area.height / 2));
        }
    }

    // A call shows just hang-up and microphone. Returning here leaves the timeline and all four
    // bars as they are.
    if (m_isCallMode) {
        if (m_hangupButton != nullptr) {
            m_hangupButton->setRotation(0.0f);
            m_hangupButton->setPosition(tess::Vec2(size.width / 2, kRingButtonInset));
        }
        if (m_microphoneLayout != nullptr) {
            m_microphoneLayout->setRotation(0.0f);
            m_microphoneLayout->setPosition(tess::Vec2(size.width - kRingButtonInset, kRingButtonInset));
        }
        return;
    }
    if (m_recordingScrollView != nullptr) {
        // Hidden and disabled both, so the unseen timeline takes no touches under the landscape
        // bars.
        m_recordingScrollView->setVisible(false);
        m_recordingScrollView->setDisable(true);
    }
    for (tess::ui::Layout* panel : {m_topBarLayout, m_bottomBarLayout}) {
        if (panel != nullptr) {
            panel->setVisible(false);
            panel->removeAllChildren();
        }
    }
    tess::ui::Layout* top = m_landTopBarLayout;
    tess::ui::Layout* bottom = m_landBottomBarLayout;
    // From here on both bars are needed. Without them the controls have already left the other
    // panels and stay unplaced.
    if (top == nullptr || bottom == nullptr) {
        return;
    }
    for (tess::ui::Layout* bar : {top, bottom}) {
        bar->setVisible(true);
        bar->setTouchEnabled(true);
        // Emptied before the controls are put in; the controls themselves are then reached through
        // the view's members.
        bar->removeAllChildren();
    }

    const float w = top->getContentSize().width;
    rearm(m_backButton.get());
    place(top, m_backButton.get(), UI_MARGIN + 12);
    rearm(m_saveVideoButton.get());
    place(top, m_saveVideoButton.get(), 0.3f * w);
    place(top, m_curTimeText.get(), w / 2);
    rearm(m_settingButton.get());
    // Placed from the right edge by half a width, as x is the centre. If w is 1000, UI_MARGIN 20
    // and both buttons 60 wide, settings is centred at 955 and events at 895, so they meet at 925.
    place(top, m_settingButton.get(), w - UI_MARGIN + 5 - widthOf(m_settingButton.get()) / 2);
    rearm(m_eventButton.get());
    place(top, m_eventButton.get(), w - UI_MARGIN + 5 - widthOf(m_settingButton.get()) - widthOf(m_eventButton.get()) / 2);
    // The on/off switch is for type 1 cameras only and goes right after the back button's width.
    if (m_cameraInfo.type == 1 && m_videoOnOffItem != nullptr) {
        rearm(m_videoOnOffItem.get());
        place(top, m_videoOnOffItem.get(), UI_MARGIN + 5 + widthOf(m_backButton.get()) + widthOf(m_videoOnOffItem.get()) / 2);
    }

    const float bw = bottom->getContentSize().width;
    if (m_sliderLayout != nullptr) {
        m_sliderLayout->removeFromParentAndCleanup(false);
        // Not placed by place(), which would centre it in the bar: the slider lies above the bar,
        // at y 139 for a bar 120 high, and takes the top bar's width.
        m_sliderLayout->setPosition(tess::Vec2(0.0f, bottom->getContentSize().height + kLandSliderLift));
        m_sliderLayout->setContentSize(tess::Size(w, kLandSliderHeight));
        bottom->addChild(m_sliderLayout.get());
    }
    rearm(m_soundItem.get());
    place(bottom, m_soundItem.get(), UI_MARGIN + widthOf(m_soundItem.get()) / 2);
    rearm(m_left1Item.get());
    // The five middle controls are 0.15 of the width apart: 200, 350, 500, 650 and 800 in a bar
    // 1000 wide.
    place(bottom, m_left1Item.get(), 0.2f * bw);
    rearm(m_left2Item.get());
    place(bottom, m_left2Item.get(), 0.35f * bw);
    rearm(m_speedItem.get());
    place(bottom, m_speedItem.get(), 0.5f * bw);
    rearm(m_right2Item.get());
    place(bottom, m_right2Item.get(), 0.65f * bw);
    rearm(m_right1Item.get());
    place(bottom, m_right1Item.get(), 0.8f * bw);
    rearm(m_microphoneLayout.get());
    place(bottom, m_microphoneLayout.get(), bw - widthOf(m_microphoneLayout.get()) / 2 - UI_MARGIN + 5);
}

void VideoPlayView::selectSpeedCallback(tess::Ref* sender) {
    auto* picker = dynamic_cast<SelectTimeView*>(sender);
    // -1 means that no step was picked; the picker stays open and playback goes on.
    if (picker == nullptr || picker->getSelectTime() == -1) {
        return;
    }
    // Normal playback and its queue end before the time-lapse starts, and the packet time goes
    // back to zero, so nothing carries over from a former run.
    clearRecordArchive();
    stopVideo1();
    stopVideo2();
    m_speedPacketTime = 0.0f;
    if (m_speedItem != nullptr) {
        m_speedItem->setSelStatus(true);
    }
    // Must be set before playVideoSpeed, so that the time-lapse starts with the new step.
    m_speedInterval = picker->getSelectTime();
    playVideoSpeed();
    // Comes last because the picker is still read above. m_selectTimeView keeps it for the next
    // press of speedPlay.
    picker->removeFromParent();
}

void VideoPlayView::backCallback(tess::Ref* /*sender*/) {
    // Back does not leave during a recording: the user is asked to stop it and has to press back
    // again afterwards.
    if (m_isRecordingVideo) {
        saveVideoButtonCallback(nullptr);
        return;
    }
    // The call is ended before the home page replaces this view.
    Utils::PerformEndCallAction();
    LoadMiddlePart(Main::create(WINSIZE), "Main", "Home", true);
}

void VideoPlayView::recordingButtonCallback(tess::Ref* /*sender*/) {
    RecordingListView* screen = RecordingListView::createLayout(WINSIZE, m_cameraInfo.id, m_cameraInfo.type);
    // Without a screen the user stays on this view and the log tells why.
    if (screen == nullptr) {
        tess::log("VideoPlayView::recordingButtonCallback: the recording list screen could not be made");
        return;
    }
    LoadMiddlePart(screen, "RecordingListView", "Video Recording", true);
}
