// PeerResponse: one served stream on the camera side, the answer to one
// data request under the key of the viewer's id and the cookie id. The
// stream sources hand it records; it cuts them into 1380-byte chunks,
// numbers each by its byte position, sends it as 0x91 and keeps the last
// 1,380,000 bytes in a ring from which it sends again what the viewer
// reports lost. It refuses a chunk that would leave 1,380,000 bytes or more
// unconfirmed (so 999 chunks go out without any confirm), resumes once a
// confirm leaves fewer than 1,366,200, and while the viewer does not keep
// up it drops whole records until the next one that begins with the byte 1
// and fits under the 1 MiB pending limit.
//
// A stream about to pass 2,147,483,647 bytes (positions are 32-bit signed)
// ends as a confirm time-out does; the viewer then asks again.
//
// Threads: handle_read and writeOutBuffer run on the feeding thread (the
// client holds responseLock for the call); confirmedData, resend and the
// timers on the receive thread. `lock` guards the ring, both positions and
// the three flags; the sends go through the client's table-peer send,
// whose table lock comes after `lock`.
#pragma once

#include "app/common/LinuxLock.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace p2p {

class StreamLink;

class PeerResponse {
public:
    static constexpr int64_t kResumeMark = 1366200; // bytes unconfirmed
    static constexpr size_t kPendingLimit = 1048576; // bytes

    PeerResponse(uint32_t peerId, uint32_t sourceId, uint32_t cookieId, StreamLink* client);
    PeerResponse(const PeerResponse&) = delete;
    PeerResponse& operator=(const PeerResponse&) = delete;

    void handle_read(std::string data);
    // Stores one chunk and sends it; false when the ring is full.
    bool writeOutBuffer(std::string chunk);
    void confirmedData(int position, int lost);
    void resend(int position, int count);
    void checkRemoteTimeout();
    void close();
    // The 3-second check: a stream that has waited for an acknowledgement
    // through one whole interval times out (checkRemoteTimeout); any other
    // may write again.
    void onTimeoutCheck();

    [[nodiscard]] uint32_t getSourceId() const { return sourceId; }
    [[nodiscard]] uint32_t getpeerId() const { return peerId; }
    [[nodiscard]] bool getIsClosed() const { return isClosed; }
    [[nodiscard]] bool getIsBufferFull() const { return isBufferFull; }
    [[nodiscard]] bool getIsDropping() const { return isDropping; }
    [[nodiscard]] size_t pendingSize() const { return pendingData.size(); }
    [[nodiscard]] int64_t getBufferPosition();
    [[nodiscard]] int64_t getConfirmedPosition();

private:
    void flushPending();
    void sendChunk(int64_t position, const char* bytes, size_t length);

    std::atomic<bool> isWaitingAck{false};
    std::atomic<bool> isClosed{false};
    std::atomic<bool> isBufferFull{false};
    StreamLink* const client; // owns this stream
    std::string outputBuffer;           // lock
    std::string pendingData;            // feeding thread
    int64_t bufferConfirmedPosition = 0; // lock
    int64_t bufferPosition = 0;          // lock
    const uint32_t peerId;
    const uint32_t sourceId;
    const uint32_t cookieId;
    LinuxLock lock;
    bool isDropping = true; // feeding thread
    bool waitedOneCheck = false; // lock
};

} // namespace p2p
