// RecordingClient relays this computer's own camera, in camera mode, to one
// viewer through the server: its thread takes the encoded stream from the
// camera server's remote slot (1), sends the 708-byte stream head as a
// header block and then every record, encrypted under the camera key, as
// command 84 blocks to the viewer's address id. Each group start (a key
// frame more than 1000 ms after the last) goes alone under a restarted
// chain; the rest travels in the shared packing (StreamPacker.h).
//
//     auto* client = new RecordingClient(viewerAddressId, cameraId);
//     client->init();
//     client->start();            // and again on every later start request
//     ... setAckOK() on keep-alives, update(0.1f) per tick, setPuse(true) on stop ...
//     delete client;              // stops, sends the stop signal, joins
//
// A pause keeps the thread draining slot 1 and dropping what it reads; the
// next start sends the head again and delivers from the next group start.
//
// Threads: the hub service's main thread calls the operations above; the
// client's thread runs StartRecord3 and below. running is atomic; paused,
// first and sendHead are under stateLock, isDel under delLock (never both).
// ackTimer is atomic because a failed write pauses from the client's thread.
#pragma once

#include "app/hub/stream/OwnStreamSlot.h"
#include "app/hub/stream/RelayClient.h"
#include "app/hub/stream/StreamPacker.h"
#include "app/video/StreamRecords.h"

#include "engine/base/JoiningThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class RecordingClient {
public:
    static constexpr float kAckTimeout = 20.0f; // seconds without a keep-alive before the pause
    static constexpr int kSlowSendSeconds = 3;
    static constexpr int kLoginPollMs = 100;

    // Its frames go through the session seam (app/net/Session.h).
    RecordingClient(uint32_t dst, uint32_t cameraId);
    ~RecordingClient();
    RecordingClient(const RecordingClient&) = delete;
    RecordingClient& operator=(const RecordingClient&) = delete;

    bool init();
    void start();
    bool IsRuning() const { return m_running.load(); }
    void setAckOK() { m_ackTimer.store(0.0f); }
    void update(float dt);
    void setPuse(bool pause);
    bool getPuse();
    uint32_t getCameraId() const { return m_cameraId; }
    uint32_t getDST() const { return m_dst; }
    void stop();
    void stop2();
    bool getIsDel();
    bool getFirst();
    bool getSendHead();
    bool getSendFailed() const { return m_failure.getSendFailed(); }
    float getAckTimer() const { return m_ackTimer.load(); }

    // The client's thread, public for the tests: call only from it.
    void StartRecord3();
    void openRtsp();
    uint32_t video_write_packet(t_VideoPacket* packet, bool isGroupStart);
    void resetIV() { m_packer.resetIV(); }
    [[nodiscard]] bool pushVideoPackData(const std::string& record) { return m_packer.pushVideoPackData(record); }
    [[nodiscard]] bool sendVideoPackData(const std::string& chunk);

private:
    void setFirst(bool first);
    void setSendHead(bool sent);
    void setIsDel(bool del);
    bool sendHeader();
    void sendDiagnostic(const char* text);
    void sendStopSignal();
    void stopWith(bool join);

    std::atomic<bool> m_running{false};
    tess::JoiningThread m_recordThread;
    bool m_stopSignalled = false; // main thread: the stop signal of this thread went out
    bool m_isDel = true; // m_delLock
    std::mutex m_delLock;
    bool m_paused = false;   // m_stateLock
    bool m_first = false;    // m_stateLock
    bool m_sendHead = false; // m_stateLock
    std::mutex m_stateLock;
    uint32_t m_dst;
    uint32_t m_cameraId;
    std::atomic<float> m_ackTimer{0.0f};
    StreamPacker m_packer;
    SendFailure m_failure;
    std::unique_ptr<uint8_t[]> m_dataBuffer;
    uint8_t m_headBuffer[kOwnHeadSize] = {};
};
