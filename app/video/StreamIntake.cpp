#include "app/video/StreamIntake.h"

#include "app/common/Crypto.h"
#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"

#include <cstring>

namespace streamintake {

StreamIntake::StreamIntake() = default;

void StreamIntake::push(const std::string& cameraKey, const std::string& data, bool isKey,
                        const RecordSink& sink) {
    std::lock_guard<std::mutex> guard(lock);
    if (isKey) {
        resetLocked();
        const std::string record = DecodeCBCAES(cameraKey, data, m_iv);
        // The runs that follow continue a new chain from a zero vector.
        resetLocked();
        sink(record, true);
        return;
    }
    if (m_dropUntilKeyRecord) {
        return;
    }
    const std::string plain = DecodeCBCAES(cameraKey, data, m_iv);
    if (plain.empty()) {
        return;
    }
    if (m_decryptBuffer.size() + plain.size() > kIntakeBufferMaxSize) {
        tess::log("StreamIntake: %zu bytes wait uncut, past %zu: dropped until the next key record",
                  m_decryptBuffer.size() + plain.size(), kIntakeBufferMaxSize);
        m_decryptBuffer.clear();
        m_decryptBuffer.shrink_to_fit();
        m_dropUntilKeyRecord = true;
        return;
    }
    m_decryptBuffer.append(plain);
    cutLocked(sink);
}

void StreamIntake::cutLocked(const RecordSink& sink) {
    size_t at = 0;
    const size_t size = m_decryptBuffer.size();
    while (size - at >= kCutMinBytes) {
        const char* head = m_decryptBuffer.data() + at;
        if ((static_cast<uint8_t>(head[0]) & kRecordStartFlag) == 0) {
            break;
        }
        uint32_t length = 0;
        if (!tess::bytes::readU32BE(head, size - at, kRecordLengthOffset, &length)) {
            break; // cannot happen: the loop holds kCutMinBytes
        }
        if (length > kVideoPacketMaxSize) {
            break; // a head no sender writes: wait for the next key record
        }
        const size_t recordSize = kVideoPacketHeaderSize + static_cast<size_t>(length);
        if (size - at < recordSize) {
            break;
        }
        sink(std::string(head, recordSize), false);
        at += recordSize;
    }
    m_decryptBuffer.erase(0, at);
}

void StreamIntake::reset() {
    std::lock_guard<std::mutex> guard(lock);
    resetLocked();
}

void StreamIntake::resetLocked() {
    m_decryptBuffer.clear();
    std::memset(m_iv, 0, sizeof m_iv);
    m_dropUntilKeyRecord = false;
}

size_t StreamIntake::buffered() const {
    std::lock_guard<std::mutex> guard(lock);
    return m_decryptBuffer.size();
}

bool StreamIntake::awaitingKeyRecord() const {
    std::lock_guard<std::mutex> guard(lock);
    return m_dropUntilKeyRecord;
}

} // namespace streamintake
