// Recording what the camera view shows to a file for the album, and the
// talk audio sent to the camera.
#include "app/cameraview/VideoPlayView.h"

#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/DeviceFrames.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/ui/UIButton.h"
#include "engine/base/StdoutLog.h"

#include <cstdio>
#include <memory>

namespace {
constexpr const char* kRecordStartImage = "record_start_bt.png";
constexpr const char* kRecordStopImage = "record_stop_bt.png";

void console(const char* line) {
    tess::logToStdout("%s\n", line);
    std::fflush(stdout);
}
} // namespace

void VideoPlayView::startRecordVideo() {
    if (m_isRecordingVideo) {
        return;
    }
    if (!m_isVideoStarted) {
        console("Can`t RECORD 001");
        return;
    }
    // The flag follows the player: a player whose decoder has no codec
    // parameters yet starts no recorder, and the view then stays idle.
    if (m_isSpeedPlay) {
        if (m_videoSpeedPlay != nullptr && !m_videoSpeedPlay->getIsRecording()) {
            console("start RECORD 002");
            m_videoSpeedPlay->startRecording();
            m_isRecordingVideo = m_videoSpeedPlay->getIsRecording();
        }
    } else if (m_videoPlayer != nullptr && !m_videoPlayer->getIsRecording()) {
        console("start RECORD 001");
        m_isRecordingVideo = m_isLocalVideo ? m_videoPlayer->startRecording() : m_videoPlayer->startRecording2();
    }
    if (m_isRecordingVideo && m_saveVideoButton != nullptr) {
        m_saveVideoButton->loadTextureNormal(kRecordStopImage, tess::ui::Widget::TextureResType::LOCAL);
    }
    console("RECORD 001");
}

void VideoPlayView::stopRecordVideo() {
    if (!m_isRecordingVideo) {
        return;
    }
    auto save = std::make_shared<RecordingSave>();
    m_recordingSave = save;
    const Utils::AlbumCopied copied = recordingCopiedReport();
    auto take = [&save](const RecordingResult& result) {
        save->saved = save->saved || result.saved;
        save->copies += result.copying ? 1 : 0;
    };
    if (m_videoSpeedPlay != nullptr && m_videoSpeedPlay->getIsRecording()) {
        console("stop RECORD 002");
        take(m_videoSpeedPlay->stopRecording(copied));
    }
    if (m_videoPlayer != nullptr && m_videoPlayer->getIsRecording()) {
        console("stop RECORD 001");
        take(m_isLocalVideo ? m_videoPlayer->stopRecording(copied) : m_videoPlayer->stopRecording2(copied));
    }
    // A stop always ends the recording state, whatever the players held.
    m_isRecordingVideo = false;
    m_isRecordingSaved = save->saved;
    if (m_saveVideoButton != nullptr) {
        m_saveVideoButton->loadTextureNormal(kRecordStartImage, tess::ui::Widget::TextureResType::LOCAL);
    }
}

void VideoPlayView::endRecordingThatFilledTheDisk() {
    if (!m_isRecordingVideo) {
        return;
    }
    const bool failed = (m_videoPlayer != nullptr && m_videoPlayer->getRecordingWriteFailed()) ||
                        (m_videoSpeedPlay != nullptr && m_videoSpeedPlay->getRecordingWriteFailed());
    if (!failed) {
        return;
    }
    tess::log("VideoPlayView: the recording's file took no more: the recording is stopped");
    // What was written stays where it was written and reaches the album at
    // the next start, as after a kill; nothing is said saved now.
    stopRecordVideo();
    showMessage(Language::GetShowStringByKey(kTextDiskFullRecordingStopped), "");
}

Utils::AlbumCopied VideoPlayView::recordingCopiedReport() {
    // Made on the main thread, called on the copy's: the result crosses
    // through the scheduler, and only to a view that still exists. The
    // report holds the scheduler: a copy that ends after the Director was
    // purged posts to a queue nobody runs, not to freed memory.
    std::weak_ptr<int> alive = m_mainThreadToken;
    tess::RefPtr<tess::Scheduler> scheduler = tess::Director::getInstance()->getScheduler();
    std::weak_ptr<RecordingSave> weakSave = m_recordingSave;
    return [this, alive, scheduler, weakSave](bool saved) {
        scheduler->performFunctionInMainThread([this, alive, weakSave, saved]() {
            if (alive.lock()) {
                recordingCopied(weakSave.lock(), saved);
            }
        });
    };
}

void VideoPlayView::recordingCopied(const std::shared_ptr<RecordingSave>& save, bool saved) {
    if (save == nullptr || save->copies == 0) {
        return;
    }
    save->saved = save->saved || saved;
    if (save == m_recordingSave) {
        m_isRecordingSaved = save->saved;
    }
    if (--save->copies == 0 && save->announce) {
        save->announce = false;
        showRecordingSaved(save->saved, save->pictureLost);
    }
}

void VideoPlayView::setPlayerHaveSound(bool /*on*/) {}

void VideoPlayView::audioRecordCallback(std::string audio) {
    if (audio.empty() || !m_isTalking) {
        return;
    }
    std::string payload(1, static_cast<char>(kTalkAudioMarker));
    payload += audio;
    (void)netlink::session().sendFrame(FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, payload, netlink::deviceFrameCrypto(),
                                       m_talkAddressId.load());
}
