// The camera view's packet intake: one record read into a packet and the
// packet admitted to the queue the player takes from (PacketIntake holds
// the rules), and the view as the timelapse player reads it.
#include "app/cameraview/VideoPlayView.h"

PacketQueueMembers VideoPlayView::packetQueueMembers() {
    return {m_videoPacketList, m_videoPacketMutex, m_firstPacketTime, m_packetTimeOffset, m_lastPacketTime};
}

void VideoPlayView::videoReadPacket(t_VideoPacket* packet, std::string record) {
    (void)readPacketRecord(packet, record);
}

void VideoPlayView::pushVideoPacket(t_VideoPacket packet) {
    (void)admitPacket(packetQueueMembers(), packet, getIsRealTime(), m_isSpeedPlay);
}

t_VideoHeader VideoPlayView::TimelapseLink::getVideoHeader() {
    return m_view.getVideoHeader();
}
t_VideoPacket VideoPlayView::TimelapseLink::getVideoPacket() {
    return m_view.getVideoPacket();
}
bool VideoPlayView::TimelapseLink::getIsHaveSound() {
    return m_view.getIsHaveSound();
}
bool VideoPlayView::TimelapseLink::getIsRealTime() {
    return m_view.getIsRealTime();
}
void VideoPlayView::TimelapseLink::playFailed() {
    m_view.playFailed();
}
uint8_t* VideoPlayView::TimelapseLink::getExtradata1() {
    return m_view.getExtradata1();
}
uint8_t* VideoPlayView::TimelapseLink::getExtradata2() {
    return m_view.getExtradata2();
}
void VideoPlayView::TimelapseLink::setRecorderInfo(AVCodecContext* videoCodec, int videoStream,
                                                   AVRational videoTimeBase, AVCodecContext* audioCodec,
                                                   int audioStream, AVRational audioTimeBase) {
    m_view.setRecorderInfo(videoCodec, videoStream, videoTimeBase, audioCodec, audioStream, audioTimeBase);
}
void VideoPlayView::TimelapseLink::setRecorderInfo2(int videoStream, uint32_t videoCodecTag, int width, int height,
                                                    AVRational videoTimeBase, const std::string& videoExtradata,
                                                    int audioStream, uint32_t audioCodecTag, int channels,
                                                    int sampleRate, AVRational audioTimeBase,
                                                    const std::string& audioExtradata) {
    m_view.setRecorderInfo2(videoStream, videoCodecTag, width, height, videoTimeBase, videoExtradata, audioStream,
                            audioCodecTag, channels, sampleRate, audioTimeBase, audioExtradata);
}
void VideoPlayView::TimelapseLink::addPacket(AVPacket* packet) {
    m_view.addPacket(packet);
}
void VideoPlayView::TimelapseLink::addPacket2(int streamIndex, int64_t timestamp, int flags,
                                              const std::string& payload) {
    m_view.addPacket2(streamIndex, timestamp, flags, payload);
}
void VideoPlayView::TimelapseLink::showSpeedVideo() {
    m_view.showSpeedVideo();
}
