// LocalRecordingClient delivers this computer's own camera stream, in
// camera mode, to its peer-to-peer viewers (peer mode: one of the camera
// server's slots 2 to 5) or into the recording store's clip of the camera
// (local mode: slot 0). Each run claims the slot, waits for the stream
// head, sends the 708-byte header block to the peers (or opens the clip),
// then moves record after record, encrypted under the camera key, until it
// is stopped, the peers are gone, the clip cannot be written or the slot
// is lost. Group starts go alone under a restarted chain as type-2 blocks;
// the rest travels in the shared packing as type-3 blocks.
//
//     client->init(); client->setP2P(true); client->start();  // per viewer request while !IsRuning()
//     ... setAckOK() per keep-alive, stop() when the last peer leaves ...
//
// A run's end releases its slot (also when the head never came) and, in
// local mode, finishes the clip through the store so it is kept.
//
// Threads: start, stop, setAckOK and the mode switches come from the peer
// receive thread, the destructor from the main thread; the run is on the
// client's worker. running holds its own lock; local, p2p and ackTimer are
// atomic; the buffers and the packing belong to the worker during a run.
#pragma once

#include "app/hub/stream/OwnStreamSlot.h"
#include "app/hub/stream/RelayClient.h"
#include "app/hub/stream/RunFlag.h"
#include "app/hub/stream/StreamPacker.h"
#include "app/video/StreamRecords.h"

#include "engine/base/JoiningThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace hub {
class LocalStorage;
}

class LocalRecordingClient {
public:
    static constexpr float kAckTimeout = 20.0f;

    // Its frames go through the session seam's peer-to-peer side.
    LocalRecordingClient(uint32_t destination, uint32_t cameraId);
    ~LocalRecordingClient();
    LocalRecordingClient(const LocalRecordingClient&) = delete;
    LocalRecordingClient& operator=(const LocalRecordingClient&) = delete;

    bool init();
    void setP2P(bool on) { m_p2p.store(on); }
    bool getP2P() const { return m_p2p.load(); }
    void setLocal(bool on) { m_local.store(on); }
    bool getLocal() const { return m_local.load(); }
    void start();
    bool IsRuning();
    void stop();
    void stop2();
    void setAckOK() { m_ackTimer.store(0.0f); }
    void update(float dt);
    uint32_t getCameraId() const { return m_cameraId; }
    // The store local mode writes to; null: the process-wide one. Set before start.
    void setClipStore(hub::LocalStorage* store) { m_store = store; }
    // The slot the last run claimed (0 to 5).
    int lastSlot() const { return m_slot.load(); }

    // The worker's steps, public for the tests: call only from the worker.
    void StartRecord4();
    void openRtsp();
    long video_write_header(const uint8_t* head, size_t headLength);
    uint32_t video_write_packet(t_VideoPacket* packet, bool newGroup);
    void resetIV() { m_packer.resetIV(); }
    [[nodiscard]] bool pushVideoPackData(const std::string& record) { return m_packer.pushVideoPackData(record); }
    [[nodiscard]] bool sendVideoPackData(const std::string& chunk);

private:
    void stopWith(const char* line);
    hub::LocalStorage* clipStore();

    hub::RunFlag m_running;
    tess::JoiningThread m_recordThread; // the starting and stopping threads
    std::mutex m_threadLock; // guards m_recordThread between them
    uint32_t m_destination;
    uint32_t m_cameraId;
    std::atomic<bool> m_local{false};
    std::atomic<bool> m_p2p{false};
    std::atomic<float> m_ackTimer{0.0f};
    std::atomic<int> m_slot{0};
    StreamPacker m_packer;
    std::unique_ptr<uint8_t[]> m_dataBuffer;
    uint8_t m_headBuffer[kOwnHeadSize] = {};
    hub::LocalStorage* m_store = nullptr;
};
