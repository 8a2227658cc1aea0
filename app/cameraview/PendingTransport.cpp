// The camera view's live transport and stream intake, until their own
// files replace these bodies: the page attaches and detaches cleanly, no
// road starts, the queue stays empty.
#include "app/cameraview/VideoPlayView.h"

#include "app/net/LinuxNetMgr.h"

void VideoPlayView::onExit() {
    LinuxNetMgr::getInstance()->setVideoPlayView(nullptr);
    qel::EventCustonListenerManager::getInstance()->removeEventCustonListener(this);
    BaseLayout::onExit();
}

void VideoPlayView::onServerFrameEvent(EventCustonServerFrame* /*frame*/) {}

void VideoPlayView::startRealVideo() {}
bool VideoPlayView::checkUrl() { return false; }
void VideoPlayView::startVideo2() {}
void VideoPlayView::playByP2P() {}
void VideoPlayView::setSourceId(unsigned int sourceId) { m_sourceId = static_cast<int32_t>(sourceId); }
void VideoPlayView::switchServicePlay() {}
void VideoPlayView::stopVideo1() {}
void VideoPlayView::stopVideo2() {}
void VideoPlayView::playFailed() {}

void VideoPlayView::pushVideoPacket(const std::string& /*data*/, bool /*isKey*/) {}
void VideoPlayView::pushP2PVideoPacket(const std::string& /*data*/, bool /*isKey*/) {}
void VideoPlayView::resetIV() {}
void VideoPlayView::pushVideoKeyPacket(std::string /*record*/) {}
void VideoPlayView::pushVideoPacket(std::string /*records*/) {}
void VideoPlayView::pushVideoPacketData(std::string /*record*/) {}
t_VideoPacket VideoPlayView::getVideoPacket() { return t_VideoPacket{}; }
bool VideoPlayView::sendP2PFrame2(uint32_t /*kind*/, const std::string& /*data*/) { return false; }

void VideoPlayView::pushP2PHeardPacket(const std::string& /*record*/) {}
void VideoPlayView::setVideoHeader(std::string /*record*/) {}
void VideoPlayView::startVideo1() {}
void VideoPlayView::startVideo1Scheduleonce(float /*dt*/) {}
bool VideoPlayView::getIsHWDecord() { return false; }
void VideoPlayView::updatePtsTime(double /*pts*/) {}
size_t VideoPlayView::getExtradata1Size() { return 0; }
size_t VideoPlayView::getExtradata2Size() { return 0; }
void VideoPlayView::updateRealTime(float /*dt*/) {}
void VideoPlayView::showSpeedVideo() {}
void VideoPlayView::resumeArchive() {}
void VideoPlayView::getArchive(long long /*start*/, long long /*end*/, bool /*scanForward*/, bool /*unused*/) {}
long long VideoPlayView::getFileStartDateByIndex(int /*index*/) { return 0; }

void VideoPlayView::setRecorderInfo(AVCodecContext* /*videoCodec*/, int /*videoStream*/,
                                    AVRational /*videoTimeBase*/, AVCodecContext* /*audioCodec*/,
                                    int /*audioStream*/, AVRational /*audioTimeBase*/) {}
void VideoPlayView::setRecorderInfo2(int /*videoStream*/, uint32_t /*videoCodecTag*/, int /*width*/,
                                     int /*height*/, AVRational /*videoTimeBase*/,
                                     const std::string& /*videoExtradata*/, int /*audioStream*/,
                                     uint32_t /*audioCodecTag*/, int /*channels*/, int /*sampleRate*/,
                                     AVRational /*audioTimeBase*/, const std::string& /*audioExtradata*/) {}
void VideoPlayView::addPacket(AVPacket* /*packet*/) {}
void VideoPlayView::addPacket2(int /*streamIndex*/, int64_t /*timestamp*/, int /*flags*/,
                               const std::string& /*payload*/) {}
bool VideoPlayView::getIsRecording() { return false; }

void* threadCheckUrl2(void* /*view*/) { return nullptr; }
