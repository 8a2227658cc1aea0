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
// The relay start's check runs this often (playByService's timer).
constexpr float kRelayRetrySeconds = 10.0f;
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
    // The drag ends a recording as the controls do, before the player
    // stops: not a picture that was lost.
    if (m_isRecordingVideo) {
        stopRecordVideo();
        sayRecordingStopped();
    }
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
    playAtTimelineMarker(true);
}

void VideoPlayView::playAtTimelineMarker(bool afterDrag) {
    if (timelineAtLive()) {
        if (afterDrag) {
            sendHisty(m_cameraInfo.id, "history_end");
        }
        startRealVideo();
        return;
    }
    const int found = getRecordingList();
    stopSpeedVide();
    if (found > 0) {
        playVideoByNumber(0);
    } else if (afterDrag) {
        upateCurRecordingStatus(timelinePlayTime());
    }
}

void VideoPlayView::setMoveSpeedEndedCallback(tess::Ref* /*sender*/) {
    m_isTimelineTouching = false;
    m_isTimelineFling = false;
    m_isTimelineScrubbing = false;
    tess::log("VideoPlayView::setMoveSpeedEndedCallback");
    playAtTimelineMarker(false);
}

bool VideoPlayView::timelineAtLive() {
    return m_recordingScrollView != nullptr && m_recordingScrollView->getIsRealTime();
}

long VideoPlayView::timelinePlayTime() {
    return m_recordingScrollView != nullptr ? m_recordingScrollView->getPlayTime() : 0;
}

// The relay start is still waiting for its video connection to sign in:
// asked again from the transport choice, as any unanswered start is, and
// bounded the same way, so that a server that never answers ends in the
// notice of one that refuses. While the link itself is not signed in the
// start is asked again without counting: the page waits for the link.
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
        return;
    }
    if (m_streamFailures.startUnanswered() == cameraview::StreamFailures::Answer::AskAgain) {
        tess::log("VideoPlayView: the video connection not signed in %d s after the relay start: asking again",
                  static_cast<int>(kRelayRetrySeconds));
        startRealVideo();
        return;
    }
    tess::log("VideoPlayView: the video connection not signed in %d s after the relay start: giving up",
              static_cast<int>(kRelayRetrySeconds));
    giveUpStream();
}

void VideoPlayView::controlShownCallback(tess::Node* /*sender*/) { m_isControlMoving = false; }

void VideoPlayView::controlHiddenCallback(tess::Node* /*sender*/) {
    m_isControlMoving = false;
    m_controlHideTime = -1.0f;
    showMoveCamera();
}
