// The camera view's live intake: every road's key records and stream runs
// go through the intake (decrypted under the account's camera key and cut
// into packet records, StreamIntake.h) into the packet queue, from which
// the players take them.
#include "app/cameraview/VideoPlayView.h"

#include "app/account/AccountData.h"

#include <cstdlib>

void VideoPlayView::pushVideoPacket(const std::string& data, bool isKey) {
    // Until a stream runs in live mode nothing is decrypted, so the chain
    // stays where it was.
    if (!m_isVideoStarted || !m_isRealTime) {
        return;
    }
    const std::string cameraKey = AccountData::getInstance()->getCameraKey();
    m_streamIntake.push(cameraKey, data, isKey, [this](const std::string& record, bool fromKeyRecord) {
        if (fromKeyRecord) {
            pushVideoKeyPacket(record);
        } else {
            pushVideoPacket(record);
        }
    });
}

void VideoPlayView::pushP2PVideoPacket(const std::string& data, bool isKey) { pushVideoPacket(data, isKey); }

void VideoPlayView::resetIV() { m_streamIntake.reset(); }

void VideoPlayView::pushVideoKeyPacket(std::string record) {
    if (!m_isRealTime || record.empty()) {
        return;
    }
    t_VideoPacket packet;
    videoReadPacket(&packet, record);
    pushVideoPacket(packet);
}

void VideoPlayView::pushVideoPacket(std::string records) {
    if (!m_isRealTime) {
        return;
    }
    t_VideoPacket packet;
    videoReadPacket(&packet, records);
    pushVideoPacket(packet);
}

void VideoPlayView::pushVideoPacketData(std::string record) {
    if (record.empty()) {
        return;
    }
    t_VideoPacket packet;
    videoReadPacket(&packet, record);
    pushVideoPacket(packet);
}

t_VideoPacket VideoPlayView::getVideoPacket() {
    t_VideoPacket packet;
    int64_t rebasing = 0; // the queue's time base, changed with the queue under its mutex
    {
        std::lock_guard<std::mutex> lock(m_videoPacketMutex);
        if (!m_videoPacketList.empty()) {
            packet = m_videoPacketList.front();
            m_videoPacketList.pop_front();
        }
        rebasing = int64_t(m_firstPacketTime) - int64_t(m_packetTimeOffset);
    }
    if ((packet.flags & kVideoPacketAudio) == 0 && packet.size != 0) {
        // The camera's own time: the queue's rebasing undone.
        VideoPlayData played;
        played.flags = packet.flags;
        played.time = static_cast<int32_t>(int64_t(packet.time) + rebasing);
        std::lock_guard<std::mutex> lock(m_playedListMutex);
        m_playedList.push_back(played);
    }
    return packet;
}

bool VideoPlayView::sendP2PFrame2(uint32_t /*kind*/, const std::string& /*data*/) { return false; }
