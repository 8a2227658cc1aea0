// The recording timeline's callbacks (drag and fling start and end) and the
// view's small timers: the relay restart check and the ends of the control
// bars' slides.
#include "app/cameraview/VideoPlayView.h"

#include "engine/base/Log.h"

namespace {

constexpr float kScrubDelay = 0.15f; // s
const char* const kScrubKey = "StartTouchMove";

} // namespace

void VideoPlayView::buildTimeline() {}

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

bool VideoPlayView::timelineAtLive() { return false; }

long VideoPlayView::timelinePlayTime() { return 0; }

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
