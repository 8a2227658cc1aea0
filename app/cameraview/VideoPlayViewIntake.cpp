// The camera view's live intake: every road's key records and stream runs,
// and the recorded playlist's packets, go on in one line to the page's live
// feed (app/video/LiveFeed.h), judged by the page's mode; the players read
// the feed themselves.
#include "app/cameraview/VideoPlayView.h"

video::FeedGate VideoPlayView::feedGate() const {
    return video::FeedGate{m_isVideoStarted.load(), m_isRealTime.load(), m_isSpeedPlay};
}

void VideoPlayView::pushVideoPacket(const std::string& data, bool isKey) {
    m_liveFeed.pushVideoPacket(data, isKey, feedGate());
}

void VideoPlayView::pushP2PVideoPacket(const std::string& data, bool isKey) { pushVideoPacket(data, isKey); }

void VideoPlayView::resetIV() { m_liveFeed.resetIV(); }

void VideoPlayView::pushVideoKeyPacket(std::string record) { m_liveFeed.pushVideoKeyPacket(record, feedGate()); }

void VideoPlayView::pushVideoPacket(std::string records) { m_liveFeed.pushVideoRecord(records, feedGate()); }

void VideoPlayView::pushVideoPacketData(std::string record) { m_liveFeed.pushVideoPacketData(record, feedGate()); }

t_VideoPacket VideoPlayView::getVideoPacket() { return m_liveFeed.getVideoPacket(); }

void VideoPlayView::videoReadPacket(t_VideoPacket* packet, std::string record) {
    (void)video::readPacketRecord(packet, record);
}

void VideoPlayView::pushVideoPacket(t_VideoPacket packet) { (void)m_liveFeed.pushVideoPacket(packet, feedGate()); }

bool VideoPlayView::sendP2PFrame2(uint32_t /*kind*/, const std::string& /*data*/) { return false; }
