// HttpRequest: the viewer's one receiving stream (nothing in it speaks
// HTTP). The client hands it every 0x91 chunk of its stream with the
// chunk's position; it stores chunks by position in a ring of 1,380,000
// bytes (1000 slots of 1380), takes them out strictly in position order,
// cuts the bytes into records and delivers each: live records (source 1)
// to the outlet's liveRecord (the server link's recvP2PFrame), records of
// other sources as stored-video frames of command 86. A chunk shorter than
// 1380 bytes marks the end of the stream. sendConfirm tells the serving
// side where it stands and how many chunks are missing from there.
//
// Chunks at a position that is no multiple of 1380, longer than 1380 bytes,
// or that would take the stream past 2,147,483,647 bytes are refused: they
// would not fit their slot. A record head that does not pass costs one byte.
//
// Threads: used only under the client's requestLock (the receive thread's
// chunks and timers, the camera view's replace and close).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace p2p {

class RecordOutlet;
class StreamLink;

class HttpRequest {
public:
    static constexpr size_t kMinRecordLook = 10; // bytes before a head is read
    static constexpr int kRetryLimit = 5;
    static constexpr uint32_t kLiveSource = 1;

    HttpRequest(StreamLink* client, uint32_t peerId, uint32_t sourceId, uint32_t cookieId,
                RecordOutlet* outlet);
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    void resetData();
    void start();
    void close();
    [[nodiscard]] bool getIsClosed() const { return isClosed; }
    [[nodiscard]] bool getIsStarted() const { return isStarted; }
    void writeOutBuffer(const std::string& data, int64_t dataOffset);
    void flushOutputData();
    void sendConfirm();
    void sendRequest();
    void checkRemoteEnd();

    [[nodiscard]] uint32_t getPeerId() const { return peerId; }
    [[nodiscard]] uint32_t getSourceId() const { return sourceId; }
    [[nodiscard]] uint32_t getCookieId() const { return cookieId; }
    [[nodiscard]] int64_t getConfirmPosition() const { return confirmPosition; }
    [[nodiscard]] int64_t getMaxDataOffset() const { return maxDataOffset; }
    [[nodiscard]] int64_t getLastDataOffset() const { return lastDataOffset; }
    // Bytes taken out since the last confirm was sent.
    [[nodiscard]] int64_t unconfirmedTaken() const { return confirmPosition - lastConfirmSent; }

    bool isHeaderReceived = false;
    bool hasNewData = false;
    std::string key;

private:
    void cutLiveRecords();
    void cutStoredRecords();
    [[nodiscard]] size_t slotOf(int64_t position) const;

    uint32_t peerId = 0;
    uint32_t sourceId = 0;
    uint32_t cookieId = 0;
    bool isStarted = false;
    std::string inputBuffer;
    std::string frameData;
    int64_t confirmPosition = 0;
    std::array<int32_t, 1000> bufferFrameSizeByPosition{};
    int receiveDataRetryLimit = kRetryLimit;
    int receiveDataRetriedTimes = 0;
    int64_t maxDataOffset = -1;
    int64_t lastDataOffset = -1;
    int64_t lastConfirmSent = 0;
    bool isClosed = false;
    StreamLink* client; // owns this stream
    RecordOutlet* outlet;
};

} // namespace p2p
