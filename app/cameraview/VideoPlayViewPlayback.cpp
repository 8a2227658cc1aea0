// History and timelapse play of the camera view: the start at the slider,
// the activity report of each start, the file hand-overs the playlist calls
// at each new recording file, the timelapse player node, and the relay entry.
#include "app/cameraview/VideoPlayView.h"

#include "app/common/Globals.h"
#include "app/common/SGTime.h"
#include "app/net/Session.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/SliderLayout.h"
#include "engine/base/Log.h"
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kLoadingName = "loading";
constexpr int kMaxStartOffsetSeconds = 55;
constexpr float kLeastNextFileWait = 5.0f;
constexpr float kRelayRetrySeconds = 10.0f;
constexpr const char* kRelayRetryKey = "StartPlayByService";
// The next recorded file's first packet lands this long after the last one.
constexpr uint32_t kNextFileGapMs = 100;

} // namespace

VideoRecordData* VideoPlayView::recordingAtSlider(long long* sliderTime, int* offset) {
    const int percent = m_sliderLayout != nullptr ? m_sliderLayout->getPercent() : 0;
    const long long t = m_curInterval.startTime / 1000 + percent;
    *sliderTime = t;
    int offline = 0;
    VideoRecordData* record = getCurValidRecording(t, &m_curRecordIndex, &offline);
    if (record != nullptr) {
        *offset = static_cast<int>(std::clamp<long long>(t - record->startTime / 1000, 0, kMaxStartOffsetSeconds));
    }
    return record;
}

void VideoPlayView::playVideoRecord() {
    m_isStartAwaitingOlderList = false;
    clearRecordArchive();
    clearVideoPacket();
    zeroFileProgress();
    m_isArchiveRequested = true;
    m_isPlayHistory = true;
    setIsRealTime(false);
    m_isSpeedPlay = false;
    long long t = 0;
    int offset = 0;
    VideoRecordData* record = recordingAtSlider(&t, &offset);
    if (record == nullptr) {
        upateCurRecordingStatus(static_cast<long>(t));
        return;
    }
    const int64_t startAt = record->startTime + static_cast<int64_t>(offset) * 1000;
    announceRecordedPlay("history_start", startAt);
    startPlaylist(false, offset);
    m_isHistoryStart = true;
}

void VideoPlayView::playVideoRecord2() {
    playVideoRecord();
}

void VideoPlayView::playVideoSpeed() {
    m_isStartAwaitingOlderList = false;
    clearVideoPacket();
    m_isPlayHistory = false;
    m_isHistoryStart = false;
    setIsRealTime(false);
    m_isSpeedPlay = true;
    clearSpeedArchive();
    long long t = 0;
    int offset = 0;
    VideoRecordData* record = recordingAtSlider(&t, &offset);
    if (record == nullptr) {
        return;
    }
    announceRecordedPlay("timelapse_start", record->startTime + static_cast<int64_t>(offset) * 1000);
    startPlaylist(true, 0);
}

void VideoPlayView::playVideoSpeed2() {
    m_isStartAwaitingOlderList = false;
    clearVideoPacket();
    m_isPlayHistory = false;
    setIsRealTime(false);
    m_isSpeedPlay = true;
    const int percent = m_sliderLayout != nullptr ? m_sliderLayout->getPercent() : 0;
    clearSpeedArchive();
    const int maximum = m_sliderLayout != nullptr ? m_sliderLayout->getMaxPercent() : 0;
    const int count = static_cast<int>(m_curInterval.recordings.size());
    m_curRecordIndex = maximum > 0 ? static_cast<int>(static_cast<double>(percent) / maximum * count) : 0;
    // At the slider's maximum the place lies past the last recording: play
    // the last one rather than keep whatever the playlist held.
    if (count > 0 && m_curRecordIndex >= count) {
        m_curRecordIndex = count - 1;
    }
    const long long start = getFileStartDateByIndex(m_curRecordIndex);
    if (start != 0 && m_sgTime != nullptr) {
        m_sgTime->updateTime2(start);
    }
    sendHisty(m_cameraInfo.id, "timelapse_start", start);
    showVideoloading(kLoadingName);
    startPlaylist(true, 0);
}

void VideoPlayView::announceRecordedPlay(const char* activity, int64_t startAt) {
    sendHisty(m_cameraInfo.id, activity, startAt);
    if (m_sgTime != nullptr) {
        m_sgTime->updateTime2(startAt);
        updateCurTimeText(m_sgTime->getAllTimeString4());
    }
    showVideoloading(kLoadingName);
}

void VideoPlayView::startPlaylist(bool timelapse, int offset) {
    m_listPlayOutLeft = 0.0f;
    if (m_netCameraEvents == nullptr) {
        return;
    }
    m_netCameraEvents->setCallback([this, timelapse](NetCameraEventsV3::CameraEvent event, t_VideoHeader header,
                                                     std::string video, std::string audio) {
        if (timelapse) {
            playNextFile2Callback(std::move(event), header, std::move(video), std::move(audio));
        } else {
            playNextFileCallback(std::move(event), header, std::move(video), std::move(audio));
        }
    });
    m_netCameraEvents->updateCacheList(m_curInterval.recordings);
    m_netCameraEvents->restart(SRCADDRID, m_curRecordIndex + 1, offset, timelapse ? m_speedInterval : 0, false);
}

void VideoPlayView::playNextFileCallback(NetCameraEventsV3::CameraEvent event, t_VideoHeader header,
                                         std::string videoExtradata, std::string audioExtradata) {
    hideVideoloading(kLoadingName);
    if (event.strUrl.empty()) {
        startRealVideo();
        return;
    }
    m_curRecordIndex = getFileDateByName(event.strUrl);
    tess::log("m_iCurFileId %d  url: %s", m_curRecordIndex, event.strUrl.c_str());
    VideoRecordData* record = getFileDateByIndex(m_curRecordIndex);
    if (record == nullptr) {
        stopVideo1();
        clearRecordArchive();
        playVideoRecord();
        return;
    }
    const int played = m_filePtsTime - m_filePlayedTime;
    if (played < m_fileDuration) {
        m_isArchiveRequested = false;
        m_historyWaitLimit = std::max(static_cast<float>(played), kLeastNextFileWait);
        tess::log("m_iCurSecTime %d  m_iStartTime %d  m_iCurFileLength %d", m_filePtsTime, m_filePlayedTime,
                  m_fileDuration);
        return;
    }
    m_liveFeed.clearPlayed();
    takeStreamDescription(header, videoExtradata, audioExtradata);
    m_filePtsTime = 0;
    m_fileStartTime = 0;
    m_filePlayedTime = 0;
    m_historyWaitTime = 0.0f;
    m_frameCount = 0;
    m_fileDuration = static_cast<int32_t>((record->endTime - record->startTime) / 1000);
    m_historyWaitLimit = std::max(static_cast<float>(m_fileDuration), kLeastNextFileWait);
    if (m_sgTime != nullptr) {
        m_sgTime->updateTime2(record->startTime);
        m_sgTime->moveForwarSec(static_cast<unsigned>(std::max(event.offset, 0)), true);
    }
    if (m_sliderLayout != nullptr) {
        m_sliderLayout->setPercent(
            static_cast<int>(record->startTime / 1000 - m_curInterval.startTime / 1000 + event.offset));
    }
    if (!m_isVideoStarted) {
        startVideo1();
    }
    m_liveFeed.continueTimeBase(kNextFileGapMs);
    if (m_fileDuration == 0) {
        m_isShowBgImage = true;
        if (m_videoPlayer != nullptr) {
            m_videoPlayer->showImage();
        }
    }
}

void VideoPlayView::playNextFile2Callback(NetCameraEventsV3::CameraEvent event, t_VideoHeader header,
                                          std::string videoExtradata, std::string audioExtradata) {
    hideVideoloading(kLoadingName);
    if (event.strUrl.empty()) {
        startRealVideo();
        return;
    }
    m_curRecordIndex = getFileDateByName(event.strUrl);
    VideoRecordData* record = getFileDateByIndex(m_curRecordIndex);
    if (record == nullptr) {
        stopSpeedVide();
        clearRecordArchive();
        playVideoSpeed();
        return;
    }
    header.time_base = 1;
    takeStreamDescription(header, videoExtradata, audioExtradata);
    if (m_sgTime != nullptr) {
        m_sgTime->updateTime2(record->startTime + static_cast<int64_t>(event.offset) * 1000);
        updateCurTimeText(m_sgTime->getAllTimeString4());
    }
    if (m_sliderLayout != nullptr) {
        m_sliderLayout->setPercent(
            static_cast<int>(record->startTime / 1000 - m_curInterval.startTime / 1000 + event.offset));
    }
    m_curRecordIndex += 1;
    if (!m_isVideoStarted) {
        startSpeedVideo();
    }
}

void VideoPlayView::startSpeedVideo() {
    updateConnectText("");
    if (m_videoSpeedPlay == nullptr && m_videoLayer != nullptr) {
        m_videoSpeedPlay = VideoSpeedPlay::layer(m_cameraInfo);
        if (m_videoSpeedPlay == nullptr) {
            return;
        }
        const tess::Size size = m_videoLayer->getContentSize();
        m_videoSpeedPlay->setContentSize(size);
        m_videoSpeedPlay->setPosition(tess::Vec2(0.5f * size.width, 0.5f * size.height));
        m_videoLayer->addChild(m_videoSpeedPlay);
        m_videoSpeedPlay->setVideoPlayView(this);
        m_videoSpeedPlay->setLiveFeed(&m_liveFeed);
        m_videoSpeedPlay->setLandscape(m_isLandscape);
    }
    if (m_videoSpeedPlay == nullptr) {
        return;
    }
    m_videoSpeedPlay->startVideo();
    m_videoSpeedPlay->setOvertrunCamera(m_isOvertrunCamera);
    m_videoSpeedPlay->setVisible(true);
    m_isVideoStarted = true;
}

void VideoPlayView::stopSpeedVide() {
    if (m_videoSpeedPlay != nullptr) {
        if (m_videoPlayer != nullptr) {
            m_videoPlayer->setImage(m_videoSpeedPlay->getVideoImage());
            m_videoPlayer->setVisible(true);
        }
        m_videoSpeedPlay->stopVideo();
        if (m_videoLayer != nullptr) {
            m_videoLayer->removeChild(m_videoSpeedPlay, true);
        }
        m_videoSpeedPlay = nullptr;
        endRecordingWithPlayer();
    }
    if (m_layoutScale != 1.0f && m_videoPlayer != nullptr && !m_videoPlayer->getIsShowPicture() &&
        m_videoLayer != nullptr && m_videoLayout != nullptr) {
        const tess::Size area = m_videoLayout->getContentSize();
        m_videoLayer->setScale(1.0f);
        m_videoLayer->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        m_videoLayer->setPosition(tess::Vec2(0.5f * area.width, 0.5f * area.height));
        touchesEnded();
    }
    m_isSpeedPlay = false;
    if (m_speedItem != nullptr) {
        m_speedItem->setSelStatus(false);
    }
    m_isVideoStarted = false;
}

void VideoPlayView::playByService() {
    if (getIsRealTime()) {
        netlink::linkSession().setCameraView(this);
        netlink::session().openVideoConnect();
        tess::log("VideoPlayView::playByService");
        m_isServicePlay = true;
        schedule([this](float dt) { checkServicePlay(dt); }, kRelayRetrySeconds, kRelayRetryKey);
    } else if (m_isPlayHistory) {
        playVideoRecord2();
    } else if (m_isSpeedPlay) {
        playVideoSpeed2();
    }
}
