// Two-way talk: while it is on, the microphone's encoded packets go to the
// camera as sound frames (command 80, marker 1 and the packet); ending it
// sends the end frame (marker 2). The talk button blinks red meanwhile, and
// on models that cannot play and listen at once the camera's own sound is
// muted. Only type-1 cameras in live mode, switched on and with audio.
#include "app/cameraview/VideoPlayView.h"

#include "app/account/CameraParameters.h"
#include "app/common/QelUtils.h"
#include "app/widgets/SelectItem.h"
#include "engine/2d/ActionInterval.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"

namespace params = account::parameters;

namespace {

constexpr float kBlinkSeconds = 1.0f;
constexpr int kBlinks = 2;
constexpr float kTalkScale = 1.3f;
constexpr float kCallTalkScale = 4.0f;
constexpr float kIdleScale = 1.0f;
constexpr float kCallIdleScale = 2.0f;
constexpr float kControlShowSeconds = 5.0f;
const char* const kNoAudioMessage = "Please turn on this camera's audio before 2-way voice!";

} // namespace

void VideoPlayView::microphoneButtonCallback(tess::Ref* /*sender*/) {
    if (askToStopRecording()) {
        return;
    }
    if (!m_isRealTime || m_cameraInfo.type != 1) {
        return;
    }
    m_controlHideTime = kControlShowSeconds;
    const MYJson::Value parameters = QelUtils::getJsonFromWire(m_cameraInfo.parameters);
    if (!m_cameraInfo.isLive || params::integer(parameters, params::kAudio) == 0) {
        showMessage(kNoAudioMessage, "");
        return;
    }
    if (!m_isTalking) {
        startTalk();
    } else {
        stopTalk();
    }
}

void VideoPlayView::startTalk() {
    m_isTalking = true;
    m_microphoneImage->setColor(tess::Color3B::RED);
    m_microphoneImage->runAction(
        tess::RepeatForever::create(tess::Sequence::create(tess::Blink::create(kBlinkSeconds, kBlinks), nullptr)));
    m_microphoneImage->setScale(m_isCallMode ? kCallTalkScale : kTalkScale);
    startTalkAudio();
    if (m_isFullDuplexTalk && !m_isHaveSound) {
        soundButtonCallback(m_soundItem.get());
    } else if (!m_isFullDuplexTalk && m_isHaveSound) {
        soundButtonCallback(m_soundItem.get());
    }
}

void VideoPlayView::stopTalk() {
    m_isTalking = false;
    m_microphoneImage->stopAllActions();
    m_microphoneImage->setVisible(true);
    if (!m_isFullDuplexTalk && !m_isHaveSound) {
        soundButtonCallback(m_soundItem.get());
    }
    stopTalkAudio();
    m_microphoneImage->setColor(tess::Color3B::WHITE);
    m_microphoneImage->setScale(m_isCallMode ? kCallIdleScale : kIdleScale);
    sendTalkFrame(kTalkEndMarker, "");
}
