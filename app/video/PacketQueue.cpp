/*
 * Parses length-prefixed media records into packets and decides which of them enter a playback
 * queue. The parser allocates each payload with malloc, and admission takes that payload over: it
 * is either stored in the queue or freed. Admission runs under the queue's mutex and shifts
 * timestamps from the sender's clock to the queue's own timeline before it checks for jumps,
 * latency and capacity.
 */
#include "app/video/PacketQueue.h"

#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace video {

namespace {

constexpr size_t kRecordTimeOffset = 1; // big-endian u32
constexpr size_t kRecordSizeOffset = 5; // big-endian u32

// Atomic because all queues share it, while each admission holds only its own queue's mutex.
std::atomic<int> liveCutCount{0}; // numbers the latency-cut log lines

bool isAudio(const t_VideoPacket& p) {
    return (p.type & kVideoPacketAudio) != 0;
}

bool isKeyVideo(const t_VideoPacket& p) {
    return !isAudio(p) && (p.type & kVideoPacketKeyFrame) != 0;
}

} // namespace

// The type is byte 0, the time bytes 1 to 4 and the payload size bytes 5 to 8. On failure data
// stays null and data_size 0, though type and time may already be set. Bytes past the declared
// size are ignored.
bool readPacketRecord(t_VideoPacket* packet, const std::string& record) {
    if (packet == nullptr) {
        return false;
    }
    *packet = t_VideoPacket{};
    if (record.size() < kRecordHeaderBytes) {
        tess::log("VideoPlayView::videoReadPacket error strData.size()%lu", static_cast<unsigned long>(record.size()));
        return false;
    }
    uint32_t time = 0;
    uint32_t size = 0;
    (void)tess::bytes::readU32BE(record, kRecordTimeOffset, &time); // the header is whole: both fit
    (void)tess::bytes::readU32BE(record, kRecordSizeOffset, &size);
    packet->type = static_cast<uint8_t>(record[0]);
    packet->timestamp = time;
    // Added in 64 bits, so a declared size near the 32-bit limit cannot wrap and pass the check.
    if (static_cast<uint64_t>(record.size()) < kRecordHeaderBytes + static_cast<uint64_t>(size)) {
        tess::log("VideoPlayView::videoReadPacket error strData.size()%lu", static_cast<unsigned long>(record.size()));
        return false;
    }
    if (size == 0) {
        return true;
    }
    packet->data = static_cast<uint8_t*>(std::malloc(size));
    if (packet->data == nullptr) {
        return false;
    }
    std::memcpy(packet->data, record.data() + kRecordHeaderBytes, size);
    packet->data_size = size;
    return true;
}

PacketAdmission admitPacket(PacketQueue& queue, t_VideoPacket packet, bool live, bool timelapse) {
    if (packet.data_size == 0) {
        std::free(packet.data);
        return PacketAdmission::Ignored;
    }
    std::lock_guard<std::mutex> lock(queue.mutex);
    uint32_t start = static_cast<uint32_t>(queue.startTimestamp);
    // Zero means no start yet, so the first packet with a nonzero time sets the origin.
    if (start == 0) {
        start = packet.timestamp;
        queue.startTimestamp = static_cast<int32_t>(start);
    }
    if (packet.timestamp < start) {
        std::free(packet.data);
        return PacketAdmission::DroppedEarly;
    }
    const uint32_t base = static_cast<uint32_t>(queue.baseTimestamp);
    const uint32_t last = static_cast<uint32_t>(queue.lastTimestamp);
    // With start 1000 and base 5000, a packet stamped 1040 becomes 5040.
    packet.timestamp = packet.timestamp + base - start;
    // Testing for greater first keeps the unsigned difference from wrapping when time runs
    // backwards.
    if (!live && !timelapse && packet.timestamp > last && packet.timestamp - last > kMaxHistoryJumpMs) {
        std::free(packet.data);
        return PacketAdmission::DroppedJump;
    }
    queue.lastTimestamp = static_cast<int32_t>(packet.timestamp);
    if (live && isKeyVideo(packet) && queue.packets.size() > kLiveCutQueued) {
        tess::log("-----void VideoPlayView::pushVideoPacket:%d  time:%u m_uStarttimestamp:%u "
                  "m_listVideoPacket.size:%lu-----\n",
                  ++liveCutCount, packet.timestamp, start, static_cast<unsigned long>(queue.packets.size()));
        // The arriving key frame decodes without earlier pictures, so queued non-key video can go;
        // sound and queued key frames stay. This runs before the capacity check, so the room it
        // frees counts there.
        for (auto it = queue.packets.begin(); it != queue.packets.end();) {
            if (!isAudio(*it) && !isKeyVideo(*it)) {
                std::free(it->data);
                it = queue.packets.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (queue.packets.size() > kQueueCap) {
        std::free(packet.data);
        return PacketAdmission::DroppedFull;
    }
    queue.packets.push_back(packet);
    return PacketAdmission::Queued;
}

} // namespace video
