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
        // A key record is enciphered on its own from a zero vector.
        unsigned char iv[kCipherBlockSize] = {};
        size_t length = 0;
        if (!DecodeCBCAESInto(cameraKey, data.data(), data.size(), iv, m_record, &length)) {
            length = 0;
        }
        m_record.resize(length);
        // The runs that follow continue a new chain from a zero vector.
        resetLocked();
        sink(m_record, true);
        return;
    }
    if (m_dropUntilKeyRecord) {
        return;
    }
    const size_t whole = data.size() / kCipherBlockSize * kCipherBlockSize;
    if (whole == 0) {
        return;
    }
    if (cameraKey.size() != 16 && cameraKey.size() != 24 && cameraKey.size() != 32) {
        return; // a key AES refuses deciphers nothing and changes nothing
    }
    const size_t waiting = m_waitEnd - m_waitBegin;
    if (waiting + whole > kIntakeBufferMaxSize) {
        tess::log("StreamIntake: %zu bytes wait uncut, past %zu: dropped until the next key record",
                  waiting + whole, kIntakeBufferMaxSize);
        m_decryptBuffer.clear();
        m_decryptBuffer.shrink_to_fit();
        m_waitBegin = m_waitEnd = 0;
        m_dropUntilKeyRecord = true;
        return;
    }
    char* tail = reserveTailLocked(whole);
    const size_t plain = m_chain.decrypt(cameraKey, data.data(), data.size(), tail);
    if (plain == 0) {
        return;
    }
    m_waitEnd += plain;
    cutLocked(sink);
}

char* StreamIntake::reserveTailLocked(size_t more) {
    if (m_decryptBuffer.size() - m_waitEnd < more && m_waitBegin > 0) {
        const size_t waiting = m_waitEnd - m_waitBegin;
        std::memmove(&m_decryptBuffer[0], m_decryptBuffer.data() + m_waitBegin, waiting);
        m_waitBegin = 0;
        m_waitEnd = waiting;
    }
    if (m_decryptBuffer.size() - m_waitEnd < more) {
        m_decryptBuffer.resize(m_waitEnd + more);
    }
    return &m_decryptBuffer[m_waitEnd];
}

void StreamIntake::cutLocked(const RecordSink& sink) {
    size_t at = m_waitBegin;
    const size_t size = m_waitEnd;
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
        m_record.assign(head, recordSize);
        sink(m_record, false);
        at += recordSize;
    }
    m_waitBegin = at;
    if (m_waitBegin == m_waitEnd) {
        m_waitBegin = m_waitEnd = 0;
    }
}

void StreamIntake::reset() {
    std::lock_guard<std::mutex> guard(lock);
    resetLocked();
}

void StreamIntake::resetLocked() {
    m_waitBegin = m_waitEnd = 0;
    m_chain.restart();
    m_dropUntilKeyRecord = false;
}

size_t StreamIntake::buffered() const {
    std::lock_guard<std::mutex> guard(lock);
    return m_waitEnd - m_waitBegin;
}

bool StreamIntake::awaitingKeyRecord() const {
    std::lock_guard<std::mutex> guard(lock);
    return m_dropUntilKeyRecord;
}

} // namespace streamintake
