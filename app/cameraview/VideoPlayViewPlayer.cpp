// The camera view's stream header, player start and play-time bookkeeping,
// and the small ways by which the players reach back into the view.
#include "app/cameraview/VideoPlayView.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/net/ServerFrame.h"
#include "app/widgets/LoadingLayer.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdlib>
#include <cstring>

namespace {

// Firmware from which a camera's stream suits hardware decoding.
constexpr const char* kHardwareDecodeFirmware = "002.002.036";
// Frames without a new picture before the history position jumps to the
// end of its file, and before the "loading" overlay shows while the
// archive request is active.
constexpr int kMissingFramesBeforeFileEnd = 200;
constexpr int kMissingFramesBeforeLoading = 240;
constexpr int kArchiveLimit = 1200;
constexpr float kP2PStartDelay = 0.01f; // s

} // namespace

void VideoPlayView::runOnMainThread(std::function<void()> work) {
    std::weak_ptr<int> alive = m_mainThreadToken;
    tess::Director::getInstance()->getScheduler()->performFunctionInMainThread([alive, work]() {
        if (alive.lock()) {
            work();
        }
    });
}

void VideoPlayView::pushP2PHeardPacket(const std::string& record) {
    if (m_isVideoStarted) {
        return;
    }
    if (!takeStreamHeader(record)) {
        return;
    }
    tess::log("%s", QelUtils::aToHexString(m_liveFeed.videoExtradata()).c_str());
    tess::log("%s", QelUtils::aToHexString(m_liveFeed.audioExtradata()).c_str());
    // The view's timers belong to the main thread.
    runOnMainThread([this]() { scheduleOnce(TESS_SCHEDULE_SELECTOR(VideoPlayView::startVideo1Scheduleonce), kP2PStartDelay); });
}

void VideoPlayView::setVideoHeader(std::string record) { (void)takeStreamHeader(record); }

void VideoPlayView::startVideo1Scheduleonce(float /*dt*/) { startVideo1(); }

void VideoPlayView::makeVideoPlayer(const tess::Size& size) {
    if (m_videoLayer == nullptr) {
        tess::assertFailed("VideoPlayView needs its video layer before a player");
        return;
    }
    m_videoPlayer = VideoPlayer::layer(m_cameraInfo);
    if (m_videoPlayer == nullptr) {
        return;
    }
    const tess::Size layer = m_videoLayer->getContentSize();
    m_videoPlayer->setContentSize(size);
    m_videoPlayer->setPosition(tess::Vec2(layer.width / 2, layer.height / 2));
    m_videoPlayer->setVideoPlayView(this);
    m_videoPlayer->setLiveFeed(&m_liveFeed);
    m_videoPlayer->setLandscape(m_isLandscape);
    m_videoLayer->addChild(m_videoPlayer, -1, "VideoPlayer");
}

void VideoPlayView::startVideo1() {
    tess::log("VideoPlayView::startVideo1");
    updateConnectText("");
    m_isPlayFailed = false;
    hideVideoloading("delayplaystart");
    // A new stream: its runs chain from the zero vector after its key
    // records, and what the last stream left in the intake (the head of a
    // record cut off as it stopped) is no part of it. Kept, it would join
    // the new stream's first run into one record of the old stream's time,
    // and the queue would then drop every packet of the new stream, whose
    // times start again from zero, as earlier than that.
    m_liveFeed.resetIV();
    if (m_videoPlayer == nullptr) {
        if (m_videoLayer == nullptr) {
            return;
        }
        makeVideoPlayer(m_videoLayer->getContentSize());
        if (m_videoPlayer == nullptr) {
            return;
        }
        if (m_cameraInfo.type == 1) {
            m_videoPlayer->m_canSaveInfo = m_cameraInfo.isLive;
        }
    }
    m_videoPlayer->setOvertrunCamera(m_isOvertrunCamera);
    if (!m_isRealTime) {
        m_videoPlayer->setIsRecordVideo();
    }
    m_videoPlayer->setVisible(true);
    tess::log("tvPlayVideo");
    m_liveFeed.resetTimeBase();
    m_videoPlayer->startVideo(false);
    // What came after the stream's header while the view was not yet
    // ready (the key record a road hands on before the header reaches the
    // main thread) goes to the intake first: without it the picture would
    // wait for the next key record.
    m_liveFeed.openIntake(video::FeedGate{true, m_isRealTime.load(), m_isSpeedPlay});
    m_isVideoStarted = true;
}

bool VideoPlayView::getIsHWDecord() {
    if (m_firmware.empty()) {
        return false;
    }
    return AccountData::getInstance()->checkCameraVersionByValue(m_firmware, kHardwareDecodeFirmware);
}

void VideoPlayView::updatePtsTime(double pts) {
    if (m_isTimelineScrubbing) {
        return;
    }
    if (pts >= 0) {
        livePictureShown();
    }
    if (m_isLocalVideo) {
        if (pts > 0) {
            updateRealTime(0);
        }
        return;
    }
    if (pts < 0) {
        ++m_missingFrameCount;
        if (!m_isArchiveRequested) {
            if (!m_isWaitingForPicture) {
                hideVideoloading("loading");
            }
            if (!m_liveFeed.hasPlayed() || m_missingFrameCount > kMissingFramesBeforeFileEnd) {
                m_missingFrameCount = 0;
                m_filePtsTime = m_filePlayedTime + m_fileDuration;
                m_liveFeed.clearPlayed();
            }
        } else if (m_missingFrameCount > kMissingFramesBeforeLoading) {
            m_missingFrameCount = 0;
            if (!m_isStillImage && !m_isHistoryUnfetched && !m_isHistoryRemoved) {
                showVideoloading("loading");
            }
        }
        return;
    }
    m_historyWaitTime = 0;
    hideVideoloading("loading");
    m_missingFrameCount = 0;
    const unsigned timeBase = m_liveFeed.getVideoHeader().time_base;
    VideoPlayData oldest;
    if (!m_liveFeed.takePlayed(m_isRealTime, &oldest)) {
        return;
    }
    // A header without a time base dates nothing (its player never opens).
    if (timeBase != 0) {
        m_filePtsTime = static_cast<int32_t>(static_cast<uint32_t>(oldest.time) / timeBase);
    }
}

bool VideoPlayView::waitsIdleForPicture() const {
    return m_isWaitingForPicture && !m_isP2PConnecting && !m_isTimelineTouching && !m_isSliderMoving;
}

void VideoPlayView::livePictureShown() {
    if (!m_isRealTime) {
        return;
    }
    m_hasShownLivePicture = true;
    m_lastLivePictureMicros = tess::Clock::monotonicMicros();
    if (m_isWaitingForPicture) {
        m_isWaitingForPicture = false;
        hideVideoloading("loading");
        tess::log("VideoPlayView: the live picture comes again");
    }
    if (m_isLiveClockHeld) {
        m_isLiveClockHeld = false;
        updateRealTime(0);
    }
}

void VideoPlayView::watchLivePicture() {
    if (!m_isRealTime || !m_hasShownLivePicture || m_isCallMode) {
        m_isWaitingForPicture = false;
        return;
    }
    const bool told = m_connectText != nullptr && !m_connectText->getString().empty();
    if (told) {
        // The page says why no picture comes: that is the sign.
        if (m_isWaitingForPicture) {
            m_isWaitingForPicture = false;
            hideVideoloading("loading");
        }
        return;
    }
    const double since = static_cast<double>(tess::Clock::monotonicMicros() - m_lastLivePictureMicros) / 1e6;
    if (since < kLivePictureWaitSeconds || getChildByName("delayplaystart") != nullptr) {
        return;
    }
    if (!m_isWaitingForPicture) {
        m_isWaitingForPicture = true;
        tess::log("VideoPlayView: no live picture for %.0f s: waiting for it", kLivePictureWaitSeconds);
    }
    if (getChildByName("loading") == nullptr) {
        showVideoloading("loading");
    }
}

void VideoPlayView::updateRealTime(float /*dt*/) {
    if (m_sgTime != nullptr) {
        (void)m_sgTime->init();
    }
}

void VideoPlayView::showSpeedVideo() {
    if (m_videoPlayer != nullptr) {
        m_videoPlayer->setVisible(false);
    }
}

void VideoPlayView::resumeArchive() {
    HideLoading();
    playVideoRecord();
}

void VideoPlayView::getArchive(long long start, long long end, bool scanForward, bool /*unused*/) {
    MYJson::Value request(MYJson::objectValue);
    request["end"] = static_cast<MYJson::Int64>(end);
    request["start"] = static_cast<MYJson::Int64>(start);
    request["Limit"] = kArchiveLimit;
    request["cameraId"] = m_cameraInfo.id;
    request["ScanIndexForward"] = scanForward;
    request["tag"] = "VideoPayView";
    (void)netlink::session().queueFrame(FRAME_CMD_ARCHIVE, FRAME_CMD_REQ, QelUtils::getFastString(request),
                                        kCryptoAES, netlink::kServerAddress);
}

long long VideoPlayView::getFileStartDateByIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_curInterval.recordings.size()) {
        return 0;
    }
    return m_curInterval.recordings[static_cast<size_t>(index)].startTime;
}

void VideoPlayView::setRecorderInfo(AVCodecContext* videoCodec, int videoStream, AVRational videoTimeBase,
                                    AVCodecContext* audioCodec, int audioStream, AVRational audioTimeBase) {
    if (m_videoPlayer == nullptr) {
        return;
    }
    // The player keeps copies of the streams' parameters.
    AVCodecParameters* video = videoCodec != nullptr ? avcodec_parameters_alloc() : nullptr;
    AVCodecParameters* audio = audioCodec != nullptr ? avcodec_parameters_alloc() : nullptr;
    if (video != nullptr && avcodec_parameters_from_context(video, videoCodec) < 0) {
        avcodec_parameters_free(&video);
    }
    if (audio != nullptr && avcodec_parameters_from_context(audio, audioCodec) < 0) {
        avcodec_parameters_free(&audio);
    }
    m_videoPlayer->setRecorderInfo(video, videoStream, videoTimeBase, audio, audioStream, audioTimeBase);
    avcodec_parameters_free(&video);
    avcodec_parameters_free(&audio);
}

void VideoPlayView::setRecorderInfo2(int videoStream, uint32_t videoCodecTag, int width, int height,
                                     AVRational videoTimeBase, const std::string& videoExtradata, int audioStream,
                                     uint32_t audioCodecTag, int channels, int sampleRate, AVRational audioTimeBase,
                                     const std::string& audioExtradata) {
    if (m_videoPlayer != nullptr) {
        m_videoPlayer->setRecorderInfo2(videoStream, videoCodecTag, width, height, videoTimeBase, videoExtradata,
                                        audioStream, audioCodecTag, channels, sampleRate, audioTimeBase,
                                        audioExtradata);
    }
}

void VideoPlayView::addPacket(AVPacket* packet) {
    if (m_videoPlayer != nullptr) {
        m_videoPlayer->appPacket(packet);
    }
}

void VideoPlayView::addPacket2(int streamIndex, int64_t timestamp, int flags, const std::string& payload) {
    if (m_videoPlayer != nullptr) {
        m_videoPlayer->appPacket2(streamIndex, timestamp, flags, payload);
    }
}

bool VideoPlayView::getIsRecording() { return m_videoPlayer != nullptr && m_videoPlayer->getIsRecording(); }
