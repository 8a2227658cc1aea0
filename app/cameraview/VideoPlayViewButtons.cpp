// The camera view's controls: record to file, the camera switch, the
// settings and events pages, sound, the slider, the day and interval
// pickers and the steps between the two-hour windows and live, and the
// live/history switch itself.
//
// Every handler first looks at a running recording to file (it only asks
// whether to stop it), then ends two-way talk and counts as user activity
// for the landscape bars, as its row of the prologue table says.
#include "app/cameraview/VideoPlayView.h"

#include "app/cameraview/CameraViewRules.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/CalenderView.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/SelectTimeView.h"
#include "app/widgets/SliderLayout.h"
#include "engine/base/Log.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"

namespace {

constexpr float kControlShowSeconds = 5.0f;
constexpr int64_t kWindowMs = 7200000; // two hours
// One second past a window's end lies in the following window; right2Callback steps forward by it.
constexpr int64_t kNextWindowMs = 1000;
constexpr int kSwitchBusySeconds = 120;
constexpr int kPickerZOrder = 100;
constexpr float kCalendarWidthShare = 0.5f;
constexpr float kCalendarHeightShare = 0.7f;
constexpr float kIntervalPickerWidthShare = 0.5f;
constexpr float kIntervalPickerHeight = 400;

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

} // namespace

// True means that the caller must give up its action. The recording is still running at that
// point, since the user has only been asked, so the control has to be pressed again after the
// answer.
bool VideoPlayView::askToStopRecording() {
    if (!m_isRecordingVideo) {
        return false;
    }
    // The null sender picks the asking branch of saveVideoButtonCallback; a real sender would stop
    // the recording at once.
    saveVideoButtonCallback(nullptr);
    return true;
}

// Shared start of the controls; false means do nothing more. When a recording blocks the action,
// neither the talk nor the countdown of the bars is touched.
bool VideoPlayView::beginControl() {
    if (askToStopRecording()) {
        return false;
    }
    endTalk();
    m_controlHideTime = kControlShowSeconds;
    return true;
}

void VideoPlayView::endTalk() {
    // Straight to the end of the talk, not through the talk button: the
    // button does nothing once live mode is over, and leaving live mode
    // (history, the page left) ends the talk with its end frame.
    if (m_isTalking) {
        stopTalk();
    }
}

void VideoPlayView::zeroFileProgress() {
    m_fileStartTime = 0;
    m_filePlayedTime = 0;
    m_filePtsTime = 0;
    m_fileDuration = 0;
}

// Three cases. A press on the button while recording stops it at once; a null sender while
// recording, as sent by askToStopRecording and backCallback, asks first; with no recording
// running, the user is asked whether to start one.
void VideoPlayView::saveVideoButtonCallback(tess::Ref* sender) {
    if (m_isRecordingVideo && sender != nullptr) {
        // Saved is said only once the recorder has written the file.
        stopRecordVideo();
        sayRecordingStopped();
        return;
    }
    if (m_isRecordingVideo) {
        showOKCancelBoxVideo(
            text(kTextStopRecordingNow), "", [this](tess::Ref*, PopListView::ButtonType) { stopRecordVideo(); },
            [](tess::Ref*, PopListView::ButtonType) {});
        return;
    }
    showOKCancelBoxVideo(
        text(kTextSavingVideoToAlbum), "", [this](tess::Ref*, PopListView::ButtonType) { startRecordVideo(); },
        [](tess::Ref*, PopListView::ButtonType) {});
}

void VideoPlayView::sayRecordingStopped(bool pictureLost) {
    // A clip still being copied into the album is announced when the copy
    // ends (recordingCopied).
    if (m_recordingSave != nullptr && m_recordingSave->copies > 0) {
        m_recordingSave->announce = true;
        // Kept next to the announce flag because the message is built later, when this call's
        // argument is gone.
        m_recordingSave->pictureLost = pictureLost;
        return;
    }
    showRecordingSaved(m_isRecordingSaved, pictureLost);
}

void VideoPlayView::endRecordingWithPlayer() {
    // Both flags are read before stopRecordVideo, which can change the recording state. The
    // message below needs the old value: it is shown only if a recording was running and now is
    // not.
    const bool recording = m_isRecordingVideo;
    // Every control stops a recording before it stops the player, so a
    // live player stopped under one lost its stream.
    const bool pictureLost = m_isRealTime;
    stopRecordVideo();
    // The page still shows (a stream that stopped, not the page left): the
    // user is told that the recording ended and whether it was saved.
    if (recording && !m_isRecordingVideo && isRunning()) {
        tess::log("VideoPlayView: the recording ended with its stream");
        sayRecordingStopped(pictureLost);
    }
}

void VideoPlayView::showRecordingSaved(bool saved, bool pictureLost) {
    const std::string outcome = text(saved ? kTextVideoSavedToAlbum : kTextSomethingWentWrong);
    // The lost picture, if any, comes first and the result of the save goes on a second line;
    // otherwise the result stands alone.
    showMessage(pictureLost ? text(kTextRecordingStoppedPictureLost) + "\n" + outcome : outcome, "");
}

void VideoPlayView::videoOnOffButtonCallback(tess::Ref* sender) {
    if (!beginControl()) {
        return;
    }
    auto* item = dynamic_cast<SelectItem*>(sender);
    if (item == nullptr) {
        return;
    }
    // The item still shows the old state when pressed, so the wanted state is its opposite. It is
    // shown right away and turned back below if the camera has no address or the request is not
    // taken.
    const bool on = !item->getSelStatus();
    item->setSelStatus(on);
    // A switch that sent nothing shows the camera as it was.
    if (m_cameraInfo.addrId == SRCADDRID) {
        item->setSelStatus(!on);
        updateConnectText(text(kTextCameraConnectTimeout));
        showMessage(text(kTextCameraOffline), "");
        return;
    }
    const netlink::Request request = cameraview::cameraRequest(
        FRAME_CMD_CAMERA_EDIT, cameraview::cameraSwitchPayload(m_cameraInfo.json, on), m_cameraInfo.addrId);
    AskStyle style;
    style.noPopView = true;
    style.seconds = kSwitchBusySeconds;
    style.refusalBox = false; // the page says so in its own message line
    // A false result means that no reply will come to settle the switch, so it is put back here.
    // Otherwise onCameraEditReply gets the camera's answer.
    if (!ask(request, [this](const netlink::Reply& reply) { onCameraEditReply(reply.json); }, style)) {
        item->setSelStatus(!on);
        showMessage(Language::GetShowStringByKey(kTextCannotConnect), "");
        return;
    }
    hideVideoloading("loading");
}

void VideoPlayView::setOnOffItemSelect(bool on) {
    if (m_videoOnOffItem != nullptr) {
        m_videoOnOffItem->setSelStatus(on);
    }
}

void VideoPlayView::settingButtonCallback(tess::Ref* /*sender*/) {
    if (askToStopRecording()) {
        return;
    }
    const shell::ShellRegistry& pages = shell::registry();
    // Cameras of type 1 have their own settings page; the other types get the information page,
    // which is given just the camera's id.
    if (m_cameraInfo.type == 1) {
        // The registry entry can be empty and the page maker can return null. Both end as a null
        // page, which is logged and leaves the user on this view.
        tess::Node* page = pages.cameraSettingPage ? pages.cameraSettingPage(WINSIZE, m_cameraInfo, false, 0) : nullptr;
        if (page == nullptr) {
            tess::log("VideoPlayView::settingButtonCallback: the camera settings page is not available");
            return;
        }
        LoadMiddlePart(page, "CameraSettingView", "Camera Setting", true);
        return;
    }
    tess::Node* page = pages.updateCameraInfoPage ? pages.updateCameraInfoPage(WINSIZE, m_cameraInfo.id, 0) : nullptr;
    if (page == nullptr) {
        tess::log("VideoPlayView::settingButtonCallback: the camera information page is not available");
        return;
    }
    LoadMiddlePart(page, "UpdateCameraInfo", "Camera Setting", true);
}

void VideoPlayView::eventButtonCallback(tess::Ref* /*sender*/) {
    if (askToStopRecording()) {
        return;
    }
    endTalk();
    openEventList();
}

// Unlike the controls that go through beginControl, this one leaves a running talk alone and only
// restarts the countdown of the bars.
void VideoPlayView::soundButtonCallback(tess::Ref* sender) {
    if (askToStopRecording()) {
        return;
    }
    m_controlHideTime = kControlShowSeconds;
    m_isHaveSound = !m_isHaveSound;
    setPlayerHaveSound(m_isHaveSound);
    if (auto* item = dynamic_cast<SelectItem*>(sender)) {
        // The item is selected when the sound is off, the reverse of m_isHaveSound.
        item->setSelStatus(!m_isHaveSound);
    }
}

// Single place where the view changes between live and history. A call with the current state does
// nothing, so live_start and live_end go out once per real change and callers need not check
// first.
void VideoPlayView::setIsRealTime(bool live) {
    if (live == m_isRealTime) {
        return;
    }
    m_isRealTime = live;
    if (live) {
        sendHisty(m_cameraInfo.id, "live_start");
        // In live there is nothing later to step to and no time-lapse, so these three are
        // disabled; leaving live enables them again.
        for (SelectItem* item : {m_right2Item.get(), m_right1Item.get(), m_speedItem.get()}) {
            if (item != nullptr) {
                item->setDisable();
            }
        }
        if (m_cameraInfo.type == 1 && m_microphoneLayout != nullptr) {
            m_microphoneLayout->setTouchEnabled(true);
            m_microphoneImage->setColor(tess::Color3B::WHITE);
        }
        return;
    }
    // Talk belongs to live mode. m_isRealTime is already false here, which is why the talk is
    // ended directly and not through its button.
    endTalk();
    for (SelectItem* item : {m_right2Item.get(), m_right1Item.get(), m_speedItem.get()}) {
        if (item != nullptr) {
            item->setEnable();
        }
    }
    sendHisty(m_cameraInfo.id, "live_end");
}

// Runs for each move of the thumb. The first move stops what plays and leaves live; the later ones
// just look up the recording under the thumb, set the clock and ask for a preview.
void VideoPlayView::actionChangeCallback(tess::Ref* /*sender*/) {
    if (!beginControl()) {
        return;
    }
    // Guards the one-time part: without it each small move would stop the players and clear the
    // queues again. actionCallback resets the flag on release.
    if (!m_isSliderMoving) {
        m_isSliderMoving = true;
        stopVideo1();
        stopVideo2();
        stopSpeedVide();
        m_isPlayHistory = false;
        m_isSpeedPlay = false;
        if (m_isRealTime) {
            updateVideoProgress();
            setIsRealTime(false);
        }
        clearVideoPacket();
        hideVideoloading("delayplaystart");
        hideVideoloading("loading");
        clearRecordArchive();
        clearPlaylistCallback();
    }
    if (m_sliderLayout == nullptr) {
        return;
    }
    const int value = m_sliderLayout->getPercent();
    // The slider's value counts seconds from the window's start: a window starting at 7200000 ms
    // with the thumb at 90 gives second 7290.
    const long long t = m_curInterval.startTime / 1000 + value;
    int offline = 0;
    VideoRecordData* recording = getCurValidRecording(t, &m_curRecordIndex, &offline);
    if (recording == nullptr) {
        return;
    }
    // Seconds into the recording found. With the window at second 7200, the recording at 7260 and
    // the thumb at 90, this is 90 - 60 = 30. For a recording starting at 7320 it is 90 - 120 =
    // -30, which the check below turns into 0, the recording's start. Offsets above 60 go to the
    // start as well.
    long long offset = value - (recording->startTime / 1000 - m_curInterval.startTime / 1000);
    if (offset < 0 || offset > 60) {
        offset = 0;
    }
    if (m_sgTime != nullptr) {
        // Follows the picture and not the thumb: when the offset was set to 0, the clock shows the
        // recording's own start.
        m_sgTime->updateTime2(recording->startTime + offset * 1000);
    }
    // Same rule as in updateBreakPointPlay: this storage type gets no preview, though the clock
    // has already moved.
    if (recording->storageType != "localStrage") {
        previewRecording(*recording, static_cast<int>(offset));
    }
}

// The thumb was let go. Its far right end means live, a running time-lapse goes on as one, and any
// other place plays the recordings.
void VideoPlayView::actionCallback(tess::Ref* /*sender*/) {
    if (!beginControl()) {
        return;
    }
    // Cleared before anything starts, so a preview still on its way is dropped by
    // getVideoDataCallback2 and the next drag does its one-time part again.
    m_isSliderMoving = false;
    if (m_sliderLayout == nullptr) {
        return;
    }
    if (m_sliderLayout->getPercent() >= m_sliderLayout->getMaxPercent()) {
        // Already live needs no restart, which would interrupt the stream.
        if (!m_isRealTime) {
            startRealVideo();
        }
        return;
    }
    if (m_isSpeedPlay) {
        playVideoSpeed();
        return;
    }
    if (m_isRealTime) {
        setIsRealTime(false);
        updateVideoProgress();
    }
    // Both players, the time-lapse and the record queue are emptied first, so that nothing of the
    // former position plays into the new one.
    stopVideo2();
    stopVideo1();
    stopSpeedVide();
    clearRecordArchive();
    playVideoRecord();
}

void VideoPlayView::left1Callback(tess::Ref* /*sender*/) {
    if (!beginControl()) {
        return;
    }
    const tess::Size view = getContentSize();
    CalenderView* calendar =
        CalenderView::create(tess::Size(view.width * kCalendarWidthShare, view.height * kCalendarHeightShare));
    if (calendar == nullptr) {
        return;
    }
    calendar->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    calendar->setSelectTime(m_sgTime);
    calendar->addDoneClickEventListener([this](tess::Ref* sender) { selectDateCallback(sender); });
    calendar->setPosition(tess::Vec2(view.width / 2, view.height / 2));
    // Outside landscape the page's content is turned by a quarter, so the picker is turned with
    // it.
    calendar->setRotation(m_isLandscape ? 0 : -90);
    // showLandscapeLayout removes the calendar by this name; the two must stay the same.
    calendar->setName("CalenderView");
    addChild(calendar, kPickerZOrder);
}

void VideoPlayView::left2Callback(tess::Ref* /*sender*/) {
    if (!beginControl()) {
        return;
    }
    if (m_isRealTime) {
        // The list's first window is the newest, so from live the first step back goes to its
        // start. With an empty list m_playTime keeps its value.
        if (!m_videoRecordIntervalList.empty()) {
            m_playTime = m_videoRecordIntervalList.front().startTime;
        }
        setIsRealTime(false);
    } else {
        // Two hours before the current window: a start of 14400000 gives 7200000.
        m_playTime = m_curInterval.startTime - kWindowMs;
    }
    hideVideoloading("loading");
    stopVideo1();
    stopVideo2();
    leaveForHistory();
    updateCurVideoPlay(true);
}

// Makes the view ready to play another window. In time-lapse it drops the speed archive and skips
// the rest; otherwise it resets the file's progress, leaves live and marks history play.
void VideoPlayView::leaveForHistory() {
    if (m_isSpeedPlay) {
        clearSpeedArchive();
        return;
    }
    zeroFileProgress();
    setIsRealTime(false);
    m_isPlayHistory = true;
    clearRecordArchive();
}

void VideoPlayView::goLiveFromSlider() {
    // The thumb goes to the far right first, the place that means live in actionCallback.
    if (m_sliderLayout != nullptr) {
        m_sliderLayout->setPercent(m_sliderLayout->getMaxPercent());
    }
    startRealVideo();
}

// Step forward by one window, or to live when there is none. A null sender marks a call that is
// not a button press: it neither asks about a recording nor restarts the countdown of the bars.
void VideoPlayView::right2Callback(tess::Ref* sender) {
    if (sender != nullptr && askToStopRecording()) {
        return;
    }
    endTalk();
    if (sender != nullptr) {
        m_controlHideTime = kControlShowSeconds;
    }
    if (m_isRealTime) {
        return;
    }
    // Taken before the players and archives are cleared. A window ending at 7200000 gives 7201000,
    // inside the following one.
    const int64_t next = m_curInterval.endTime + kNextWindowMs;
    stopVideo1();
    stopVideo2();
    leaveForHistory();
    sendHisty(m_cameraInfo.id, "history_end");
    // Zero when no windows are known, so any later time counts as past the newest and leads to
    // live.
    const int64_t newestEnd = m_videoRecordIntervalList.empty() ? 0 : m_videoRecordIntervalList.front().endTime;
    const int64_t now = GetCurMillSecond();
    // A step that reaches now goes live unless the newest window ends after it. With now at
    // 7200500, next at 7201000 and a newest end of 14400000, the recordings are played; with a
    // newest end of 7200000 it goes live.
    if (next >= now) {
        if (next >= newestEnd) {
            goLiveFromSlider();
        } else {
            m_playTime = next;
            updateCurVideoPlay(true);
        }
        return;
    }
    m_playTime = next;
    // The target is in the past, but beyond the newest known window there is nothing to play, so
    // the view goes live here too. A target equal to the newest end still plays.
    if (next > newestEnd) {
        goLiveFromSlider();
    } else {
        updateCurVideoPlay(true);
    }
}

void VideoPlayView::right1Callback(tess::Ref* /*sender*/) {
    if (!beginControl()) {
        return;
    }
    if (m_isRealTime) {
        return;
    }
    sendHisty(m_cameraInfo.id, "history_end");
    startRealVideo();
}

void VideoPlayView::speedPlay(tess::Ref* /*sender*/) {
    if (!beginControl()) {
        return;
    }
    if (m_isRealTime) {
        return;
    }
    // A second press ends the time-lapse and returns to normal playback; the first press opens the
    // picker, and selectSpeedCallback starts the time-lapse.
    if (m_isSpeedPlay) {
        sendHisty(m_cameraInfo.id, "timelapse_end");
        clearSpeedArchive();
        if (m_speedItem != nullptr) {
            m_speedItem->setSelStatus(false);
        }
        stopSpeedVide();
        playVideoRecord();
        return;
    }
    const tess::Size view = getContentSize();
    // Made once and kept. selectSpeedCallback only takes it off the page, so later presses show
    // the same picker again.
    if (m_selectTimeView == nullptr) {
        m_selectTimeView =
            SelectTimeView::create(tess::Size(view.width * kIntervalPickerWidthShare, kIntervalPickerHeight));
        if (m_selectTimeView == nullptr) {
            return;
        }
        m_selectTimeView->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        m_selectTimeView->setPosition(tess::Vec2(view.width / 2, view.height / 2));
        m_selectTimeView->addSelectItemCallback([this](tess::Ref* sender) { selectSpeedCallback(sender); });
    }
    // Set at each press, as the layout may have changed since the picker was made.
    m_selectTimeView->setRotation(m_isLandscape ? 0 : -90);
    // A node can have one parent only; pressing again while the picker is open must not add it
    // twice.
    if (m_selectTimeView->getParent() == nullptr) {
        addChild(m_selectTimeView.get(), kPickerZOrder);
        tess::log("VideoPlayView: asks for the time-lapse step");
    }
}
