// EncryptVideoClient relays the live stream of one camera on the local
// network to one viewer: its own thread opens the camera's RTSP address
// with FFmpeg, sends the stream header, and turns every demuxed packet into
// a stream record that goes through the shared packing (StreamPacker.h) to
// the server relay (command 84 blocks to the viewer's address id) and/or
// the peer-to-peer link.
//
//     auto* client = new EncryptVideoClient(url, viewerAddressId, cameraId, false);
//     client->init();
//     client->setService(true);   // the header goes out before the next key frame
//     client->start();
//     ... client->setAckOK() on every keep-alive, client->update(0.1f) per tick ...
//     if (client->getIsDel()) delete client;
//
// Threads: the hub service's main thread calls everything above; the stream
// thread runs StartRecord (openRtsp, the header writers, video_write_packet).
// The shared flags are atomic; ackTime is the main thread's; the packing
// and connection state the stream thread's. stop() never blocks; stop2()
// and the destructor wait for the stream thread, which ends once running
// is cleared (FFmpeg's interrupt check, the next packet).
//
// The address holds the camera's user name and password: it is never
// logged or sent whole (streamUrlForLog). A client made to save locally
// writes the stream into the recording store's clip of the camera instead
// (LocalStorage, the process-wide one unless setClipStore gave another):
// the header opens the clip, every key record and packed send is appended,
// and the end of each connection finishes the clip through the store.
#pragma once

#include "app/hub/stream/AdtsFraming.h"
#include "app/hub/stream/StreamPacker.h"
#include "app/video/StreamRecords.h"

#include "engine/base/JoiningThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace hub {
class LocalStorage;
}

class EncryptVideoClient {
public:
    static constexpr float kAckTimeout = 20.0f;        // seconds without a keep-alive
    static constexpr int kSlowSendSeconds = 3;         // a relay send slower than this marks a failure
    static constexpr int kVideoWaitMs = 100;           // polls for the video connection
    static constexpr int kRetryMs = 1000;              // before the second open
    static constexpr const char* kProbeSize = "38000";
    static constexpr const char* kSocketTimeout = "5000000"; // microseconds

    // The relay's frames go through the session seam (app/net/Session.h):
    // the server link's video connection and the peer-to-peer link.
    EncryptVideoClient(const std::string& videoUrl, uint32_t dst, uint32_t cameraId, bool saveLocal);
    ~EncryptVideoClient();
    EncryptVideoClient(const EncryptVideoClient&) = delete;
    EncryptVideoClient& operator=(const EncryptVideoClient&) = delete;

    bool init();
    void setService(bool on);
    void setP2P(bool on);
    bool getService() const { return m_service.load(); }
    bool getP2P() const { return m_p2p.load(); }
    bool checkIsStop() const { return !m_service.load() && !m_p2p.load() && !m_saveLocal; }
    void start();
    void setAckOK() { m_ackTime = 0.0f; }
    void update(float dt);
    void stop();
    void stop2();
    void setStop() { m_stopRequested.store(true); }
    void setIsDel() { m_isDel.store(true); }
    bool IsRuning() const { return m_running.load(); }
    bool getIsDel() const { return m_isDel.load(); }
    bool getIsSaveLocal() const { return m_saveLocal; }
    uint32_t getCameraId() const { return m_cameraId; }
    uint32_t getDST() const { return m_dst; }
    std::string getVideoUrl() const { return m_videoUrl; }
    int getHeaderMode() const { return m_headerMode.load(); }
    // The recording store a save-locally client writes to; null: the
    // process-wide one. Not owned; set before start.
    void setClipStore(hub::LocalStorage* store) { m_store = store; }

    // The stream thread's steps, public for the hub service's own checks
    // and the tests; call them only from the stream thread.
    void StartRecord();
    int openRtsp();
    // header: the codec fields in host order (completeStreamHeader).
    long video_write_header(const t_VideoHeader& header, const std::string& videoExtradata,
                            const std::string& audioExtradata);
    // header: as the stream carries it.
    long video_write_header2(const t_VideoHeader& header, const std::string& videoExtradata,
                             const std::string& audioExtradata);
    long video_write_packet(t_VideoPacket* packet, bool key);

    bool resetIV();
    [[nodiscard]] bool pushVideoPackData(const std::string& data);
    [[nodiscard]] bool sendVideoPackData(const std::string& cipher);
    void setSendFailed(bool failed) { m_failure.setSendFailed(failed); }
    bool getSendFailed() const { return m_failure.getSendFailed(); }
    uint32_t getSendFailedNum() const { return m_failure.getSendFailedNum(); }

private:
    void stopWith(bool join);
    bool sendHeaderBlock(int path, const std::string& body);
    // A relay send with the slow-send and connection-down rules.
    bool sendRelay(const std::string& block, bool keyRecord);
    bool anyViewerPath() const { return m_service.load() || m_p2p.load(); }
    hub::LocalStorage* clipStore();

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_isDel{false};
    const bool m_saveLocal;
    std::atomic<bool> m_p2p{false};
    std::atomic<bool> m_service{false};
    std::atomic<int> m_headerMode{0};
    tess::JoiningThread m_thread;
    const std::string m_videoUrl;
    const uint32_t m_dst;
    const uint32_t m_cameraId;
    float m_ackTime = 0.0f; // main thread
    hub::LocalStorage* m_store = nullptr;
    bool m_clipOpen = false; // stream thread: this connection opened the store's clip
    StreamPacker m_packer;
    SendFailure m_failure;
};
