// The camera view's per-frame driver: everything in the view that runs on
// time rather than on an event, in one fixed order with its early ends
// (alarm overlay, timeline preview, slider preview, call mode, no timelapse).
#include "app/cameraview/VideoPlayView.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/net/ServerFrame.h"
#include "app/recordings/RecordingScrollView.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/SelectTimeView.h"
#include "app/widgets/SliderLayout.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/ui/UIText.h"

#include <algorithm>

namespace {

constexpr const char* kLoadingName = "loading";
constexpr const char* kDelayedStartName = "delayplaystart";
constexpr const char* kRelayRetryKey = "StartPlayByService";
constexpr const char* kSignInAnswerKey = "SignInAnswer";
constexpr uint8_t kRelayCommand = FRAME_CMD_PLAY_REQUEST; // 83: relay video control
constexpr float kTouchTimerLimit = 1.0f;
constexpr float kPreviewStep = 0.1f;
constexpr float kKeepAliveSeconds = 2.0f;
// The relay's stream header must follow its start within this, or the
// start counts as failed (the request or its answer was lost on a link
// that dropped).
constexpr float kRelayHeaderWaitSeconds = 10.0f;
constexpr float kSpeedPictureSeconds = 0.5f;
constexpr float kSpeedLoadingSeconds = 3.0f;
constexpr int kLargestPositionStep = 60;
constexpr int kResultPacket = 0;
constexpr int kResultFileDone = 8;
// Beyond the queued seconds of the list's last file, how long the view
// waits for a player that shows them slower than real time, or not at all.
constexpr float kPlayOutMarginSeconds = 3.0f;

} // namespace

void VideoPlayView::sendRelayCommand(int command) {
    MYJson::Value request;
    request["cameraId"] = m_cameraInfo.id;
    request["command"] = command;
    (void)netlink::session().sendFrame(kRelayCommand, FRAME_CMD_REQ, QelUtils::getFastString(request), kCryptoAES,
                                       netlink::kServerAddress);
}

void VideoPlayView::update(float dt) {
    m_talkAddressId.store(m_cameraInfo.addrId);
    followCameraName();
    // 1. Back from the background.
    if (Hide_Status && !isBackgroud) {
        Hide_Status = false;
        if (m_isLandscape) {
            Utils::hideSystemStatusBar(true);
            hidePalyerControl();
        }
    }
    // 2. The alarm overlay takes the window.
    if (SHOW_ALERM) {
        GotoMainView();
        return;
    }
    // 2b. A recording that filled the disk.
    endRecordingThatFilledTheDisk();
    // 3. Tap timer.
    if (m_touchTime < kTouchTimerLimit) {
        m_touchTime += dt;
    }
    // 4-6. Live-edge refresh, offline retry, the windows' requests; the
    // played copy follows its window once that window's marks are in.
    m_recordingWindows.setCameraId(m_cameraInfo.id);
    m_recordingWindows.updateLiveEdge(dt, getIsRealTime());
    for (const VideoRecordIntervalData& window : m_videoRecordIntervalList) {
        if (m_curInterval.motionState != recording_timeline::kMarksComplete &&
            window.startTime == m_curInterval.startTime && window.endTime == m_curInterval.endTime &&
            window.motionState == recording_timeline::kMarksComplete) {
            m_recordingLookups.takeMarkedWindow(window);
        }
    }
    m_recordingWindows.updateRequests(dt);
    // 7. Slider marks, once per slider.
    updateSliderMarks();
    // 8. The playlist's answered requests.
    if (m_netCameraEvents != nullptr) {
        m_netCameraEvents->update(dt);
    }
    // 9. Timeline preview while it is dragged in portrait.
    if (!m_isLandscape && m_isTimelineTouching && m_isTimelineScrubbing) {
        m_timelinePollTime += dt;
        if (m_recordingScrollView != nullptr && m_sgTime != nullptr) {
            m_sgTime->updateTime2(static_cast<long long>(m_recordingScrollView->getPlayTime()) * 1000);
            if (m_curTimeText != nullptr) {
                m_curTimeText->setString(m_sgTime->getAllTimeString4());
            }
        }
        if (m_timelinePollTime > kPreviewStep) {
            m_timelinePollTime = 0.0f;
            updateBreakPointPlay();
        }
        return;
    }
    // 10. Relay start once the video connection has signed in; the link's
    // own sign-in first.
    watchSignIn();
    netlink::Session& link = netlink::session();
    if (m_isServicePlay && link.checkVideoConnect() && link.isVideoLoginSuccess()) {
        unschedule(kRelayRetryKey);
        m_isServicePlay = false;
        m_isVideoRequested = false;
        m_isLocalVideo = false;
        sendRelayCommand(kRelayStreamStart);
        m_relayHeaderWait = kRelayHeaderWaitSeconds;
    }
    // 10b. The stream header the relay start asked for.
    updateRelayHeaderWait(dt);
    // 11. Delayed restart when the direct start was not confirmed.
    if (m_isLocalWaiting) {
        m_localWaitTime -= dt;
        if (m_localWaitTime < 0.0f) {
            m_isLocalWaiting = false;
            hideVideoloading(kDelayedStartName);
            m_localWaitTime = 0.0f;
            setLocalConnect(false);
            showVideoloading(kDelayedStartName);
            startRealVideo();
        }
    }
    // 12. The hub no longer holds the played file.
    if (m_netCameraEvents != nullptr && m_netCameraEvents->getSDPlayNoFile() && m_netCameraEvents->getStartPlay()) {
        showMessage(Language::GetShowStringByKey(kTextSDVideoRemoved), "");
        m_netCameraEvents->stop();
        // Nothing more comes of that file: the player's missing pictures
        // are no wait for packets.
        m_isHistoryRemoved = true;
        hideVideoloading(kLoadingName);
    }
    // 13. Orientation.
    applyOrientation(dt);
    // 14. Landscape auto-hide.
    if (!m_isCallMode) {
        if (m_curDirection == 1 || m_curDirection == 2) {
            m_controlHideTime -= dt;
            if (m_selectTimeView != nullptr) {
                m_selectTimeView->setRotation(0.0f);
            }
        }
        if (m_controlHideTime < 0.0f && !m_isControlMoving && !m_isTalking) {
            hidePalyerControl();
        }
    }
    // 15. A reported failure stops the player once.
    if (m_isPlayFailed) {
        m_isPlayFailed = false;
        if (!m_isTimelineScrubbing) {
            if (m_isLocalVideo) {
                stopVideo2();
            } else {
                stopVideo1();
            }
        }
    }
    // 16. While the slider's thumb is dragged only the time text follows it.
    if (m_isSliderMoving) {
        if (m_sgTime != nullptr) {
            updateCurTimeText(m_sgTime->getAllTimeString4());
        }
        return;
    }
    // 17. Relay keep-alive, only while the live stream comes over the relay:
    // not over the local network (a start there is still marked) nor from
    // a peer.
    if (m_isVideoStarted && m_isRealTime && !m_isVideoRequested && !m_isP2PPlay) {
        m_liveCheckTime += dt;
        if (m_liveCheckTime > kKeepAliveSeconds) {
            sendRelayCommand(kRelayStreamKeepAlive);
            m_streamFailures.keepAliveSent();
            m_liveCheckTime = 0.0f;
        }
    }
    // 17b. A live picture that stopped coming shows the busy indicator.
    watchLivePicture();
    // 18. A call shows no play position.
    if (m_isCallMode) {
        return;
    }
    // 19-21.
    updatePlayPosition(dt);
    updateListPlayOut(dt);
    pullHistoryPacket();
    pullTimelapsePicture(dt);
}

void VideoPlayView::updateRelayHeaderWait(float dt) {
    if (m_relayHeaderWait <= 0.0f) {
        return;
    }
    if (m_isVideoStarted || m_isServicePlay || !getIsRealTime()) {
        m_relayHeaderWait = 0.0f; // the header came, or the start is asked again
        return;
    }
    m_relayHeaderWait -= dt;
    if (m_relayHeaderWait > 0.0f) {
        return;
    }
    m_relayHeaderWait = 0.0f;
    if (m_streamFailures.startUnanswered() == cameraview::StreamFailures::Answer::AskAgain) {
        tess::log("VideoPlayView: no stream header %d s after the relay start: asking again",
                  static_cast<int>(kRelayHeaderWaitSeconds));
        startRealVideo();
        return;
    }
    tess::log("VideoPlayView: no stream header %d s after the relay start: giving up",
              static_cast<int>(kRelayHeaderWaitSeconds));
    giveUpStream();
}

void VideoPlayView::giveUpStream() {
    // Nothing more goes to the relay for this view until live play is
    // started anew: no restart check, no header wait.
    unschedule(kRelayRetryKey);
    m_isServicePlay = false;
    m_relayHeaderWait = 0.0f;
    stopVideo1();
    hideVideoloading(kLoadingName);
    hideVideoloading(kDelayedStartName);
    updateConnectText(Language::GetShowStringByKey(kTextCameraConnectTimeout));
}

void VideoPlayView::watchSignIn() {
    const bool signedIn = netlink::session().isLoginSuccess();
    const bool signedInAgain = signedIn && !m_wasSignedIn;
    m_wasSignedIn = signedIn;
    if (!signedIn) {
        m_streamFailures.linkDown();
        return;
    }
    if (!signedInAgain) {
        return;
    }
    const bool gaveUp = m_streamFailures.hasGivenUp();
    m_streamFailures.startAfresh();
    // Clips that could not be fetched while the link was down (the whole
    // service unreachable) are asked for again from the played time.
    if (m_isHistoryUnfetched && m_isPlayHistory && !getIsRealTime() && !m_isSpeedPlay) {
        tess::log("VideoPlayView: the link signed in again: the recording plays on from where it stopped");
        stopVideo1();
        stopVideo2();
        playVideoRecord();
        return;
    }
    // A start still pending goes once the video connection signs in, and a
    // running stream's keep-alive learns whether the relay still holds it.
    // A page that gave up, or that waits for the header of a start sent on
    // the connection the link left, asks again at once.
    if (getIsRealTime() && !m_isVideoStarted && !m_isServicePlay && (gaveUp || m_relayHeaderWait > 0.0f)) {
        tess::log("VideoPlayView: the link signed in again: asking for the stream again");
        tryLiveAgain();
    }
}

void VideoPlayView::onSignInAnswer(const netlink::Reply& reply) {
    if (!reply.ok()) {
        return;
    }
    // The video connection was told to start when the answer reached the
    // link, before the account held the new session its own sign-in
    // carries: refused that, it would try again only at its next read, up
    // to seconds later. Woken once the answer has been taken in (the next
    // frame), it signs in now.
    scheduleOnce(
        [this](float) {
            if (!m_isServicePlay || m_isVideoStarted || !getIsRealTime()) {
                return;
            }
            tess::log("VideoPlayView: signed in again: the relay start's video connection signs in now");
            netlink::session().openVideoConnect();
        },
        0.0f, kSignInAnswerKey);
}

void VideoPlayView::updateSliderMarks() {
    if (m_sliderLayout == nullptr || m_sliderLayout->getIsUpdateMotion() ||
        m_curInterval.motionState != recording_timeline::kMarksComplete || m_curInterval.recordings.empty()) {
        return;
    }
    // A recording carried from the older window may hold its event before
    // the slider's zero, where no mark can stand.
    for (const VideoRecordData& r : m_curInterval.recordings) {
        if (r.eventTime != 0 && r.eventTime >= m_curInterval.startTime) {
            m_sliderLayout->updateMotion(static_cast<int>((r.eventTime - m_curInterval.startTime) / 1000));
        }
    }
    m_sliderLayout->updateMotionEnd();
}

void VideoPlayView::updatePlayPosition(float dt) {
    if (!(m_isVideoStarted || m_isRealTime) || m_isSpeedPlay || m_isTimelineScrubbing) {
        return;
    }
    const int current = m_filePtsTime;
    const int d = current - m_fileStartTime;
    const bool moveMark = m_recordingScrollView != nullptr && !m_isTimelineTouching && !m_isTimelineFling;
    if (!m_isRealTime) {
        if (d > 0 && d < kLargestPositionStep) {
            if (m_sgTime != nullptr) {
                m_sgTime->moveForwarSec(static_cast<unsigned>(d), true);
            }
            if (m_sliderLayout != nullptr) {
                m_sliderLayout->setPercent(m_sliderLayout->getPercent() + d);
                tess::log("m_pVideoProgress->getPercent() %d", m_sliderLayout->getPercent());
            }
            if (moveMark && m_sgTime != nullptr) {
                m_recordingScrollView->setCurTime(m_sgTime->getCurSecond());
            }
        }
    } else if (d > 0) {
        if (m_sgTime != nullptr) {
            if (d < kLargestPositionStep) {
                m_sgTime->moveForwarSec(static_cast<unsigned>(d), true);
            }
            const int64_t now = tess::Clock::wallNow().seconds;
            if (m_sgTime->getCurSecond() > now) {
                m_sgTime->updateTime2(now);
            }
            if (moveMark) {
                m_recordingScrollView->setCurTime(m_sgTime->getCurSecond());
            }
        }
    }
    m_fileStartTime = current;
    if (m_sgTime != nullptr) {
        const std::string shown = m_sgTime->getAllTimeString4();
        updateCurTimeText(shown);
        if (m_isRealTime && m_sliderLayout != nullptr) {
            m_sliderLayout->setEndTimeText(shown);
        }
    }
    if (!m_isPlayHistory || m_netCameraEvents == nullptr || m_listPlayOutLeft > 0.0f) {
        return;
    }
    m_historyWaitTime += dt;
    if (m_fileDuration != 0 && m_filePtsTime - m_filePlayedTime >= m_fileDuration && !m_isArchiveRequested) {
        m_isArchiveRequested = true;
        playNextFileCallback(m_netCameraEvents->getArchive(), m_netCameraEvents->getHeader(),
                             m_netCameraEvents->getVideoExtradata(), m_netCameraEvents->getAudioExtradate());
    } else if (m_historyWaitTime > m_historyWaitLimit && !m_isArchiveRequested) {
        m_fileDuration = 0;
        m_filePlayedTime = 0;
        m_filePtsTime = 0;
        m_isArchiveRequested = true;
        playNextFileCallback(m_netCameraEvents->getArchive(), m_netCameraEvents->getHeader(),
                             m_netCameraEvents->getVideoExtradata(), m_netCameraEvents->getAudioExtradate());
    }
}

void VideoPlayView::pullHistoryPacket() {
    if (m_netCameraEvents == nullptr || !m_isPlayHistory || !m_netCameraEvents->IsRunning() || getIsRealTime() ||
        m_isSpeedPlay || !m_isArchiveRequested) {
        return;
    }
    const uint32_t timeBase = m_liveFeed.getVideoHeader().time_base;
    std::string record;
    if (m_isHistoryStart) {
        const int result = m_netCameraEvents->getPacket(record);
        if (result == NetCameraEventsV3::GetPacket_EndOfList && m_netCameraEvents->getFetchFailed()) {
            stopUnfetchableHistory();
        } else if (result == kResultPacket && !record.empty()) {
            t_VideoPacket packet;
            videoReadPacket(&packet, record);
            const uint32_t time = packet.timestamp;
            pushVideoPacket(packet);
            m_isHistoryStart = false;
            if (timeBase != 0) {
                m_fileStartTime = m_filePlayedTime = m_lastQueuedSecond = static_cast<int32_t>(time / timeBase);
            }
        }
        return;
    }
    if (m_videoPlayer == nullptr || m_videoPlayer->isStopped()) {
        return;
    }
    switch (m_netCameraEvents->getPacket(record)) {
    case kResultPacket:
        if (!record.empty()) {
            t_VideoPacket packet;
            videoReadPacket(&packet, record);
            const uint32_t time = packet.timestamp;
            pushVideoPacket(packet);
            m_historyWaitTime = 0.0f;
            if (timeBase != 0) {
                m_lastQueuedSecond = static_cast<int32_t>(time / timeBase);
            }
            if (m_fileStartTime == 0 && m_filePtsTime == 0 && timeBase != 0) {
                m_fileStartTime = m_filePlayedTime = static_cast<int32_t>(time / timeBase);
            }
        }
        break;
    case kResultFileDone:
        m_isArchiveRequested = false;
        break;
    case NetCameraEventsV3::GetPacket_EndOfList:
        if (m_netCameraEvents->getFetchFailed()) {
            stopUnfetchableHistory();
        } else {
            stepForwardAfterPlayOut();
        }
        break;
    default:
        break;
    }
}

// A source faster than real time (a ranged reader, a hub whose pieces come
// fast) empties while seconds of the last file still wait in the player:
// as a finished file waits for its successor, packets stop being pulled
// and the step forward waits until they are shown, bounded by their
// seconds in case the player falls behind or stops.
void VideoPlayView::stepForwardAfterPlayOut() {
    if (playerHasShownAll()) {
        right2Callback(nullptr);
        return;
    }
    m_isArchiveRequested = false;
    const int32_t shown = std::max(m_filePtsTime, m_filePlayedTime);
    const float queued = static_cast<float>(std::max(m_lastQueuedSecond - shown, 0));
    m_listPlayOutLeft = std::min(queued, m_historyWaitLimit) + kPlayOutMarginSeconds;
}

void VideoPlayView::updateListPlayOut(float dt) {
    if (m_listPlayOutLeft <= 0.0f) {
        return;
    }
    if (!m_isPlayHistory || getIsRealTime() || m_isSpeedPlay) {
        m_listPlayOutLeft = 0.0f; // another play has taken over
        return;
    }
    m_listPlayOutLeft -= dt;
    if (m_listPlayOutLeft > 0.0f && !playerHasShownAll()) {
        return;
    }
    m_listPlayOutLeft = 0.0f;
    right2Callback(nullptr);
}

// Every packet given has left the queue and every video packet taken has
// been drawn. A player that stopped meanwhile shows nothing more: the
// bound of the wait ends it then.
bool VideoPlayView::playerHasShownAll() {
    return m_liveFeed.queuedPackets() == 0 && !m_liveFeed.hasPlayed();
}

// The clip store could not be reached for the rest of the played window:
// said once, and the view stays at the played time on the timeline rather
// than stepping forward.
void VideoPlayView::stopUnfetchableHistory() {
    m_netCameraEvents->stop();
    // Nothing comes for the player now: its missing pictures are no wait.
    m_isHistoryUnfetched = true;
    hideVideoloading(kLoadingName);
    showMessage(Language::GetShowStringByKey(kTextRecordingCannotBeFetched), "");
}

void VideoPlayView::pullTimelapsePicture(float dt) {
    if (m_netCameraEvents == nullptr || !m_netCameraEvents->IsRunning() || getIsRealTime() || !m_isSpeedPlay) {
        return;
    }
    m_speedPacketTime += dt;
    if (m_speedPacketTime < kSpeedPictureSeconds) {
        return;
    }
    if (m_speedPacketTime > kSpeedLoadingSeconds && getChildByName(kLoadingName) == nullptr) {
        showVideoloading(kLoadingName);
    }
    std::string record;
    switch (m_netCameraEvents->getPacket(record)) {
    case kResultPacket: {
        m_speedPacketTime = 0.0f;
        hideVideoloading(kLoadingName);
        uint32_t time = 0;
        if (!record.empty()) {
            t_VideoPacket packet;
            videoReadPacket(&packet, record);
            time = packet.timestamp;
            pushVideoPacket(packet);
        }
        if (m_speedTimeOffset != 0) {
            const uint32_t step = m_netCameraEvents->getFastSec();
            if (m_sliderLayout != nullptr) {
                m_sliderLayout->setPercent(m_sliderLayout->getPercent() + static_cast<int>(step));
            }
            if (m_sgTime != nullptr) {
                m_sgTime->moveForwarSec(step, true);
                if (m_recordingScrollView != nullptr && !m_isTimelineTouching && !m_isTimelineFling) {
                    m_recordingScrollView->setCurTime(m_sgTime->getCurSecond());
                }
                updateCurTimeText(m_sgTime->getAllTimeString4());
            }
        } else {
            m_speedTimeOffset = time == 0 ? 1 : static_cast<int32_t>(time);
        }
        break;
    }
    case kResultFileDone:
        m_isArchiveRequested = false;
        break;
    case NetCameraEventsV3::GetPacket_EndOfList:
        right2Callback(nullptr);
        break;
    default:
        break;
    }
}
