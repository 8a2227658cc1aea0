// The recording timeline's callbacks (drag and fling start and end) and the
// view's small timers: the relay restart check and the ends of the control
// bars' slides.
#include "app/cameraview/VideoPlayView.h"

#include "app/common/SGTime.h"
#include "app/common/Globals.h"
#include "app/recordings/RecordingScrollView.h"
#include "engine/base/Log.h"
#include "engine/ui/UILayout.h"

namespace {

constexpr float kScrubDelay = 0.15f; // s
constexpr long kTimelineStep = 600;  // s: the timeline starts on a ten-minute line
constexpr int kTimelineZOrder = 49;
constexpr float kSideMargin = 70;
constexpr float kIpadSideMargin = 40;
const char* const kScrubKey = "StartTouchMove";

} // namespace

void VideoPlayView::buildTimeline() {
    m_recordingScrollView = RecordingScrollView::create();
    if (m_recordingScrollView == nullptr) {
        return;
    }
    const tess::Size page = getContentSize();
    const float margin = PLATFORM_TYPE == "ipad" ? kIpadSideMargin : kSideMargin;
    const float videoHeight = m_videoLayout->getContentSize().height;
    m_recordingScrollView->loadLayout(
        tess::Size(page.height, page.width - 2 * margin - STATUS_BAR_HEIGHT - videoHeight * page.height / page.width));
    m_recordingScrollView->setAnchorPoint(tess::Vec2(0, 0));
    m_recordingScrollView->setPosition(tess::Vec2(page.width - margin, 0));
    m_recordingScrollView->setRotation(-90);
    const long now = static_cast<long>(GetCurMillSecond() / 1000);
    const long start = now - now % kTimelineStep;
    m_recordingScrollView->setNumber(start, 0, start);
    m_recordingScrollView->updateData();
    m_recordingScrollView->setRealTime(true);
    m_recordingScrollView->setTouchEndedCallback([this](tess::Ref* sender) { setTouchEndedCallback(sender); });
    m_recordingScrollView->setMoveSpeedEndedCallback([this](tess::Ref* sender) { setMoveSpeedEndedCallback(sender); });
    m_recordingScrollView->setStartTouchMoveCallback([this](tess::Ref* sender) { setStartTouchMoveCallback(sender); });
    m_recordingScrollView->setStartMoveSpeedCallback([this](tess::Ref* sender) { setStartMoveSpeedCallback(sender); });
    addChild(m_recordingScrollView, kTimelineZOrder);
    m_recordingScrollView->setVideoPlayView(this);
}

void VideoPlayView::setStartTouchMoveCallback(tess::Ref* /*sender*/) {
    tess::log("VideoPlayView::setStartTouchMoveCallback");
    m_isTimelineTouching = true;
    m_isTimelineFling = false;
    if (m_isTimelineScrubbing) {
        return;
    }
    hidePalyerControl();
    stopVideo1();
    stopVideo2();
    stopSpeedVide();
    m_isPlayHistory = false;
    m_isSpeedPlay = false;
    setIsRealTime(false);
    clearVideoPacket();
    hideVideoloading("delayplaystart");
    hideVideoloading("loading");
    clearRecordArchive();
    scheduleOnce(
        [this](float) {
            m_isTimelineScrubbing = true;
            clearPlaylistCallback();
            updateBreakPointPlay();
        },
        kScrubDelay, kScrubKey);
}

void VideoPlayView::setStartMoveSpeedCallback(tess::Ref* /*sender*/) {
    tess::log("VideoPlayView::setStartMoveSpeedCallback");
    m_isTimelineTouching = true;
    m_isTimelineFling = true;
    hidePalyerControl();
    unschedule(kScrubKey);
}

void VideoPlayView::setTouchEndedCallback(tess::Ref* /*sender*/) {
    m_isTimelineScrubbing = false;
    unschedule(kScrubKey);
    tess::log("VideoPlayView::setTouchEndedCallback");
    m_isTimelineTouching = false;
    m_isTimelineFling = false;
    if (timelineAtLive()) {
        sendHisty(m_cameraInfo.id, "history_end");
        startRealVideo();
        return;
    }
    const int found = getRecordingList();
    stopSpeedVide();
    if (found > 0) {
        playVideoByNumber(0);
    } else {
        upateCurRecordingStatus(timelinePlayTime());
    }
}

void VideoPlayView::setMoveSpeedEndedCallback(tess::Ref* /*sender*/) {
    m_isTimelineTouching = false;
    m_isTimelineFling = false;
    m_isTimelineScrubbing = false;
    tess::log("VideoPlayView::setMoveSpeedEndedCallback");
    if (timelineAtLive()) {
        startRealVideo();
        return;
    }
    const int found = getRecordingList();
    stopSpeedVide();
    if (found > 0) {
        playVideoByNumber(0);
    }
}

bool VideoPlayView::timelineAtLive() {
    return m_recordingScrollView != nullptr && m_recordingScrollView->getIsRealTime();
}

long VideoPlayView::timelinePlayTime() {
    return m_recordingScrollView != nullptr ? m_recordingScrollView->getPlayTime() : 0;
}

void VideoPlayView::checkServicePlay(float /*dt*/) {
    if (!m_isServicePlay) {
        return;
    }
    m_isServicePlay = false;
    if (!m_isRealTime) {
        return;
    }
    if (m_isVideoStarted) {
        stopVideo1();
    } else {
        startRealVideo();
    }
}

void VideoPlayView::controlShownCallback(tess::Node* /*sender*/) { m_isControlMoving = false; }

void VideoPlayView::controlHiddenCallback(tess::Node* /*sender*/) {
    m_isControlMoving = false;
    m_controlHideTime = -1.0f;
    showMoveCamera();
}
