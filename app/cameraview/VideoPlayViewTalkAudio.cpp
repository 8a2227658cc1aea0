// The microphone side of two-way talk: one audio controller in talk-back
// mode for each talk, its encoded packets handed to the record callback on
// the input queue's thread.
#include "app/cameraview/VideoPlayView.h"

#include "app/platform/AudioController.h"

#include <new>

void VideoPlayView::startTalkAudio() {
    if (m_audioController == nullptr) {
        m_audioController = new (std::nothrow) AudioController(AudioController::kModeTalkBack);
        if (m_audioController == nullptr) {
            return;
        }
        m_audioController->addRecordCallback([this](std::string packet) { audioRecordCallback(std::move(packet)); });
    }
    m_audioController->startRecord();
}

void VideoPlayView::stopTalkAudio() {
    if (m_audioController == nullptr) {
        return;
    }
    // Stopped first: no packet comes from a controller being destroyed.
    m_audioController->stopRecord();
    delete m_audioController;
    m_audioController = nullptr;
}
