// Recording what the camera view shows to a file for the album, and the
// talk audio sent to the camera.
#include "app/cameraview/VideoPlayView.h"

#include "app/net/DeviceFrames.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "engine/ui/UIButton.h"
#include "engine/base/StdoutLog.h"

#include <cstdio>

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
    bool saved = false;
    if (m_videoSpeedPlay != nullptr && m_videoSpeedPlay->getIsRecording()) {
        console("stop RECORD 002");
        saved = m_videoSpeedPlay->stopRecording().saved || saved;
    }
    if (m_videoPlayer != nullptr && m_videoPlayer->getIsRecording()) {
        console("stop RECORD 001");
        const RecordingResult result =
            m_isLocalVideo ? m_videoPlayer->stopRecording() : m_videoPlayer->stopRecording2();
        saved = result.saved || saved;
    }
    // A stop always ends the recording state, whatever the players held.
    m_isRecordingVideo = false;
    m_isRecordingSaved = saved;
    if (m_saveVideoButton != nullptr) {
        m_saveVideoButton->loadTextureNormal(kRecordStartImage, tess::ui::Widget::TextureResType::LOCAL);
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
