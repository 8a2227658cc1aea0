#include "app/video/LiveFeed.h"

#include "app/account/AccountData.h"
#include "app/video/StreamHeaderRecord.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace video {

namespace {

// A malloc'd copy of the bytes; null for none.
uint8_t* exactCopy(const std::string& bytes) {
    if (bytes.empty()) {
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (block != nullptr) {
        std::memcpy(block, bytes.data(), bytes.size());
    }
    return block;
}

// A zeroed buffer of `length` bytes (at least one) holding what fits of the
// text: a recorded file's header states the length its player reads.
uint8_t* paddedCopy(const std::string& text, size_t length) {
    auto* buffer = static_cast<uint8_t*>(std::calloc(std::max<size_t>(length, 1), 1));
    if (buffer != nullptr) {
        std::memcpy(buffer, text.data(), std::min(length, text.size()));
    }
    return buffer;
}

void freeQueued(std::list<t_VideoPacket>& packets) {
    for (t_VideoPacket& packet : packets) {
        std::free(packet.data);
        packet.data = nullptr;
    }
    packets.clear();
}

} // namespace

LiveFeed::~LiveFeed() {
    clearVideoPacket();
    clearExtradata();
}

// ----- Intake ---------------------------------------------------------------

void LiveFeed::pushVideoPacket(const std::string& data, bool isKey, FeedGate gate) {
    // Until the view plays live nothing is decrypted, so the chain stays
    // where it was.
    if (!gate.live) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_heldMutex);
        if (!gate.started && !m_intakeOpen) {
            holdLocked(data, isKey);
            return;
        }
    }
    gate.started = true;
    takeIntoIntake(data, isKey, gate);
}

void LiveFeed::takeIntoIntake(const std::string& data, bool isKey, FeedGate gate) {
    m_lastDeliveryMicros = tess::Clock::monotonicMicros();
    const std::string cameraKey = AccountData::getInstance()->getCameraKey();
    m_streamIntake.push(cameraKey, data, isKey, [this, gate](const std::string& record, bool fromKeyRecord) {
        if (fromKeyRecord) {
            pushVideoKeyPacket(record, gate);
        } else {
            pushVideoRecord(record, gate);
        }
    });
}

void LiveFeed::holdLocked(const std::string& data, bool isKey) {
    if (isKey) {
        // A picture can be made from here: what came before is not needed.
        m_held.clear();
        m_heldBytes = 0;
    } else if (m_held.empty()) {
        return; // a run without its key record before it
    }
    if (m_heldBytes + data.size() > kHeldLimit) {
        m_held.clear();
        m_heldBytes = 0;
        return;
    }
    m_held.push_back({data, isKey});
    m_heldBytes += data.size();
}

void LiveFeed::openIntake(FeedGate gate) {
    gate.started = true;
    // Under the lock: a delivery that comes meanwhile waits and follows.
    std::lock_guard<std::mutex> lock(m_heldMutex);
    m_intakeOpen = true;
    std::list<HeldDelivery> held;
    held.swap(m_held);
    m_heldBytes = 0;
    if (!gate.live) {
        return;
    }
    for (const HeldDelivery& delivery : held) {
        takeIntoIntake(delivery.data, delivery.isKey, gate);
    }
}

void LiveFeed::closeIntake() {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    m_intakeOpen = false;
    m_held.clear();
    m_heldBytes = 0;
}

size_t LiveFeed::heldBytes() {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    return m_heldBytes;
}

void LiveFeed::resetIV() { m_streamIntake.reset(); }

void LiveFeed::pushVideoKeyPacket(const std::string& record, FeedGate gate) {
    if (!gate.live || record.empty()) {
        return;
    }
    t_VideoPacket packet;
    (void)readPacketRecord(&packet, record);
    (void)pushVideoPacket(packet, gate);
}

void LiveFeed::pushVideoRecord(const std::string& records, FeedGate gate) {
    if (!gate.live) {
        return;
    }
    t_VideoPacket packet;
    (void)readPacketRecord(&packet, records);
    (void)pushVideoPacket(packet, gate);
}

void LiveFeed::pushVideoPacketData(const std::string& record, FeedGate gate) {
    if (record.empty()) {
        return;
    }
    t_VideoPacket packet;
    (void)readPacketRecord(&packet, record);
    (void)pushVideoPacket(packet, gate);
}

PacketAdmission LiveFeed::pushVideoPacket(t_VideoPacket packet, FeedGate gate) {
    return admitPacket(m_queue, packet, gate.live, gate.timelapse);
}

// ----- The packet queue -------------------------------------------------------

t_VideoPacket LiveFeed::getVideoPacket() {
    t_VideoPacket packet;
    int64_t rebasing = 0; // the queue's time base, changed with the queue under its mutex
    {
        std::lock_guard<std::mutex> lock(m_queue.mutex);
        if (!m_queue.packets.empty()) {
            packet = m_queue.packets.front();
            m_queue.packets.pop_front();
        }
        rebasing = int64_t(m_queue.startTimestamp) - int64_t(m_queue.baseTimestamp);
    }
    if ((packet.type & kVideoPacketAudio) == 0 && packet.data_size != 0) {
        // The camera's own time: the queue's rebasing undone.
        notePlayed({packet.type, static_cast<int32_t>(int64_t(packet.timestamp) + rebasing)});
    }
    return packet;
}

void LiveFeed::clearVideoPacket() {
    std::lock_guard<std::mutex> lock(m_queue.mutex);
    freeQueued(m_queue.packets);
}

size_t LiveFeed::queuedPackets() {
    std::lock_guard<std::mutex> lock(m_queue.mutex);
    return m_queue.packets.size();
}

void LiveFeed::resetTimeBase() { setTimeBase(TimeBase{}); }

void LiveFeed::continueTimeBase(uint32_t gapMs) {
    std::lock_guard<std::mutex> lock(m_queue.mutex);
    m_queue.baseTimestamp = static_cast<int32_t>(static_cast<uint32_t>(m_queue.lastTimestamp) + gapMs);
    m_queue.startTimestamp = 0;
}

void LiveFeed::stepTimeBase(uint32_t stepMs) {
    std::lock_guard<std::mutex> lock(m_queue.mutex);
    m_queue.startTimestamp = 0;
    m_queue.baseTimestamp = static_cast<int32_t>(static_cast<uint32_t>(m_queue.baseTimestamp) + stepMs);
}

LiveFeed::TimeBase LiveFeed::timeBase() {
    std::lock_guard<std::mutex> lock(m_queue.mutex);
    return {m_queue.startTimestamp, m_queue.baseTimestamp, m_queue.lastTimestamp};
}

void LiveFeed::setTimeBase(TimeBase base) {
    std::lock_guard<std::mutex> lock(m_queue.mutex);
    m_queue.startTimestamp = base.first;
    m_queue.baseTimestamp = base.offset;
    m_queue.lastTimestamp = base.last;
}

// ----- The played list ------------------------------------------------------

void LiveFeed::notePlayed(PlayedPacket played) {
    std::lock_guard<std::mutex> lock(m_playedMutex);
    m_played.push_back(played);
}

bool LiveFeed::hasPlayed() {
    std::lock_guard<std::mutex> lock(m_playedMutex);
    return !m_played.empty();
}

size_t LiveFeed::playedCount() {
    std::lock_guard<std::mutex> lock(m_playedMutex);
    return m_played.size();
}

void LiveFeed::clearPlayed() {
    std::lock_guard<std::mutex> lock(m_playedMutex);
    m_played.clear();
}

bool LiveFeed::takePlayed(bool live, PlayedPacket* oldest) {
    std::lock_guard<std::mutex> lock(m_playedMutex);
    if (m_played.empty()) {
        return false;
    }
    if (oldest != nullptr) {
        *oldest = m_played.front();
    }
    m_played.pop_front();
    if (live && m_played.size() > kPlayedLiveBacklog) {
        m_played.pop_front();
    }
    return true;
}

// ----- The stream description -----------------------------------------------

bool LiveFeed::takeStreamHeader(const std::string& record) {
    streamintake::StreamHeaderRecord header;
    const auto result = streamintake::readStreamHeaderRecord(record.data(), record.size(), header);
    if (result != streamintake::HeaderRecordResult::Ok) {
        tess::log("VideoPlayView: a stream header of %zu bytes does not hold what it states: dropped",
                  record.size());
        return false;
    }
    std::lock_guard<std::mutex> lock(m_descriptionMutex);
    m_videoHeader = header.header;
    std::free(m_extradata1);
    std::free(m_extradata2);
    m_extradata1 = exactCopy(header.videoExtradata);
    m_extradata1Size = m_extradata1 != nullptr ? header.videoExtradata.size() : 0;
    m_extradata2 = exactCopy(header.audioExtradata);
    m_extradata2Size = m_extradata2 != nullptr ? header.audioExtradata.size() : 0;
    return true;
}

void LiveFeed::takeStreamDescription(const t_VideoHeader& header, const std::string& videoExtradata,
                                     const std::string& audioExtradata) {
    std::lock_guard<std::mutex> lock(m_descriptionMutex);
    m_videoHeader = header;
    if (videoExtradata.empty() && audioExtradata.empty()) {
        return;
    }
    // The sizes go with the buffers: the player reads the set-up data by
    // them (a recording file opened without a live stream before it had none).
    setExtradataLocked(videoExtradata, header.video_extra_size, audioExtradata, header.audio_extra_size,
                       !videoExtradata.empty(), !audioExtradata.empty());
}

void LiveFeed::replaceStreamDescription(const t_VideoHeader& header, const std::string& videoExtradata,
                                        const std::string& audioExtradata) {
    std::lock_guard<std::mutex> lock(m_descriptionMutex);
    m_videoHeader = header;
    setExtradataLocked(videoExtradata, header.video_extra_size, audioExtradata, header.audio_extra_size,
                       true, true);
}

void LiveFeed::setExtradataLocked(const std::string& video, size_t videoLength, const std::string& audio,
                                  size_t audioLength, bool replaceVideo, bool replaceAudio) {
    std::free(m_extradata1);
    std::free(m_extradata2);
    m_extradata1 = replaceVideo ? paddedCopy(video, videoLength) : nullptr;
    m_extradata1Size = m_extradata1 != nullptr ? videoLength : 0;
    m_extradata2 = replaceAudio ? paddedCopy(audio, audioLength) : nullptr;
    m_extradata2Size = m_extradata2 != nullptr ? audioLength : 0;
}

void LiveFeed::clearExtradata() {
    std::lock_guard<std::mutex> lock(m_descriptionMutex);
    std::free(m_extradata1);
    m_extradata1 = nullptr;
    m_extradata1Size = 0;
    std::free(m_extradata2);
    m_extradata2 = nullptr;
    m_extradata2Size = 0;
}

t_VideoHeader LiveFeed::getVideoHeader() {
    std::lock_guard<std::mutex> lock(m_descriptionMutex);
    return m_videoHeader;
}

uint8_t* LiveFeed::getExtradata1() {
    std::lock_guard<std::mutex> lock(m_descriptionMutex);
    return m_extradata1;
}

uint8_t* LiveFeed::getExtradata2() {
    std::lock_guard<std::mutex> lock(m_descriptionMutex);
    return m_extradata2;
}

size_t LiveFeed::getExtradata1Size() {
    std::lock_guard<std::mutex> lock(m_descriptionMutex);
    return m_extradata1 != nullptr ? m_extradata1Size : 0;
}

size_t LiveFeed::getExtradata2Size() {
    std::lock_guard<std::mutex> lock(m_descriptionMutex);
    return m_extradata2 != nullptr ? m_extradata2Size : 0;
}

std::string LiveFeed::videoExtradata() {
    std::lock_guard<std::mutex> lock(m_descriptionMutex);
    return m_extradata1 != nullptr ? std::string(reinterpret_cast<const char*>(m_extradata1), m_extradata1Size)
                                   : std::string();
}

std::string LiveFeed::audioExtradata() {
    std::lock_guard<std::mutex> lock(m_descriptionMutex);
    return m_extradata2 != nullptr ? std::string(reinterpret_cast<const char*>(m_extradata2), m_extradata2Size)
                                   : std::string();
}

} // namespace video
