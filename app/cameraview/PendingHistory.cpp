// The camera view's recordings timeline and history play, until their own
// files replace these bodies: the page runs live only; the status texts,
// busy indicators, the back action and the talk packets work.
#include "app/cameraview/VideoPlayView.h"

#include "app/common/Globals.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/Main.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "engine/ui/UIText.h"

void VideoPlayView::update(float dt) {
    if (m_touchTime < 1.0f) {
        m_touchTime += dt;
    }
    applyOrientation(dt);
}

void VideoPlayView::backCallback(tess::Ref* /*sender*/) {
    if (m_isRecordingVideo) {
        saveVideoButtonCallback(nullptr);
        return;
    }
    LoadMiddlePart(Main::create(WINSIZE), "Main", "Home", true);
}

void VideoPlayView::initVideoRecordIntervalList(long long /*t*/) {}
void VideoPlayView::moveForwarRecordList(int /*n*/) {}
void VideoPlayView::movebackRecordList(int /*n*/) {}
void VideoPlayView::getArchiveByRecordList(long long /*t*/) {}
void VideoPlayView::getArchive2(long long /*start*/, long long /*end*/, bool /*forward*/, std::string /*tag*/) {}
void VideoPlayView::getRecordingStartTime() {}
void VideoPlayView::getOfflineEvents(long long /*from*/, long long /*to*/, std::string /*tag*/) {}
void VideoPlayView::getMotionEvents(long long /*from*/, long long /*to*/, std::string /*tag*/) {}
void VideoPlayView::selectDateCallback(tess::Ref* /*sender*/) {}

void VideoPlayView::updateRecordingList(std::string /*text*/) {}
void VideoPlayView::updateRecordingOfflineData() {}
void VideoPlayView::checkRecording(VideoRecordData* /*record*/) {}
bool VideoPlayView::updateMotionData(VideoRecordData /*data*/) { return true; }
VideoRecordData* VideoPlayView::getRecording(long /*t*/, int* offline) {
    if (offline != nullptr) {
        *offline = 0;
    }
    return nullptr;
}
void VideoPlayView::upateCurRecordingStatus(long /*t*/) {}
VideoRecordData* VideoPlayView::getCurValidRecording(long long /*t*/, int* /*index*/, int* /*offline*/) {
    return nullptr;
}
int VideoPlayView::getRecordingList() { return 0; }
VideoRecordData* VideoPlayView::getRecordingByTime(long /*t*/) { return nullptr; }
int VideoPlayView::getFileDateByName(std::string /*path*/) { return -1; }
VideoRecordData* VideoPlayView::getFileDateByIndex(int /*index*/) { return nullptr; }

void VideoPlayView::playVideoRecord() {}
void VideoPlayView::playVideoRecord2() {}
void VideoPlayView::playVideoSpeed() {}
void VideoPlayView::playVideoSpeed2() {}
void VideoPlayView::startSpeedVideo() {}
void VideoPlayView::stopSpeedVide() {}
void VideoPlayView::playByService() {}
void VideoPlayView::playVideoByNumber(int /*unused*/) {}
void VideoPlayView::playVideoByTime(long /*t*/) {}
void VideoPlayView::updateCurVideoPlay(bool /*toFirst*/) {}
void VideoPlayView::updateBreakPointPlay() {}
void VideoPlayView::getVideoDataCallback(NetCameraFileV3* /*file*/, std::string /*record*/) {}
void VideoPlayView::getVideoDataCallback2(NetCameraFileV3* /*file*/, std::string /*record*/) {}
void VideoPlayView::getMotionVideoDataCallback(NetCameraFileV3* /*file*/, std::string /*record*/) {}

void VideoPlayView::videoReadPacket(t_VideoPacket* packet, std::string /*record*/) {
    if (packet != nullptr) {
        *packet = t_VideoPacket{};
    }
}
void VideoPlayView::pushVideoPacket(t_VideoPacket packet) { free(packet.data); }

void VideoPlayView::hidePalyerControl() {}
void VideoPlayView::showPlayerControl() {}
void VideoPlayView::showLandscapeLayout() {}
void VideoPlayView::selectSpeedCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::recordingButtonCallback(tess::Ref* /*sender*/) {}
void VideoPlayView::startRecordVideo() {}
void VideoPlayView::stopRecordVideo() {}
void VideoPlayView::setPlayerHaveSound(bool /*on*/) {}

void VideoPlayView::audioRecordCallback(std::string audio) {
    if (!audio.empty() && m_isTalking) {
        sendTalkFrame(kTalkAudioMarker, audio);
    }
}

void VideoPlayView::showVideoloading(std::string name) {
    removeChildByName("loading");
    auto* overlay = LoadingLayer::create();
    if (overlay == nullptr) {
        return;
    }
    overlay->setNoPopView();
    overlay->setTimeout(false);
    overlay->setName(name);
    addChild(overlay, 50);
}

void VideoPlayView::hideVideoloading(std::string name) {
    if (getChildByName(name) != nullptr) {
        removeChildByName(name, true);
    }
}

void VideoPlayView::showMessage(std::string text, std::string title) {
    if (m_isLandscape) {
        showMessageBox2(text, title, this, [](tess::Ref*) {});
    } else {
        showMessageBox(text, title, [](tess::Ref*) {});
    }
}

void VideoPlayView::updateCurTimeText(std::string text) {
    if (m_curTimeText != nullptr) {
        m_curTimeText->setString(text);
    }
}

void VideoPlayView::updateConnectText(std::string text) {
    if (m_connectText == nullptr) {
        return;
    }
    m_connectText->setString(text);
    if (!text.empty() && m_videoPlayer != nullptr) {
        m_videoPlayer->stopAni();
    }
}

void VideoPlayView::updateVideoProgress() {}
