// EncryptVideoB2Client, the cloud recorder of one LAN camera whose
// recordings go to the account's object storage. Its thread opens the
// camera's RTSP stream with FFmpeg (an attempt about every 2 s while it
// runs, the address rebuilt each time from the account's camera record),
// describes the stream in the stream header, starts the camera's cloud
// recording cache (LocalStorageB2Cache) with it and hands every packet,
// encrypted under the camera key, to the cache: each group's key frame as
// a key chunk of its own, the rest as one chain in whole 16-byte blocks.
// The server hears "record_start" from the first connection that delivers
// a stream and "record_stop" at the fifth ended attempt in a row (command 14).
//
//     auto* recorder = new EncryptVideoB2Client(url, 0, cameraId);
//     recorder->init();     // makes and binds the cache
//     recorder->start();
//     ... recorder->updateUrl(seq, url, token), setMotionStatus(1) ...
//     delete recorder;      // stops, joins the thread, deletes the cache
//
// Threads: the hub service's main thread calls the operations above; the
// recorder's thread runs StartB2Record and everything below it. running is
// atomic, the motion status holds its own lock (never across the cache call);
// the rest belongs to the recorder thread once it runs. The cache is made
// before the thread starts and deleted after it was joined.
//
// The camera's user name and password never reach a log line: addresses
// are logged through streamUrlForLog, and FFmpeg's log is scrubbed.
#pragma once

#include "app/hub/stream/CacheMotionStatus.h"
#include "app/hub/store/CloudCache.h"
#include "app/hub/stream/RelayClient.h"
#include "app/hub/stream/StreamPacker.h"
#include "app/net/NetRecords.h"
#include "app/video/StreamRecords.h"

#include "engine/base/JoiningThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The RTSP address of a LAN camera of the hub from its account record:
// "rtsp://" user ":" password "@" address ":" RTSP port, then the
// parameters' "videoAddress" with "/" in front unless it has one. User name
// and password are percent-encoded; the address must be an IPv4 or a
// bracketed IPv6 literal and the port 1 to 65535, otherwise the result is "".
[[nodiscard]] std::string hubCameraStreamUrl(const strTag_Camera_Info& camera);

// The activity report of command 14: a one-line JSON array of one object.
[[nodiscard]] std::string cameraActivityReport(uint32_t cameraId, const char* activity);


class EncryptVideoB2Client {
public:
    static constexpr int kWaitTicks = 20;             // 100 ms steps between attempts
    static constexpr int kTickMs = 100;
    static constexpr uint32_t kStopReportAttempt = 5; // failed attempts in a row before "record_stop"
    static constexpr const char* kSocketTimeout = "5000000"; // microseconds
    using CameraLookup = std::function<strTag_Camera_Info(uint32_t cameraId)>;

    // The reports go through the session seam; cacheEnv: the cache's
    // account and link (null: the process-wide ones); lookup: the account's
    // camera record (null: AccountData's).
    EncryptVideoB2Client(const std::string& url, uint32_t destination, uint32_t cameraId,
                         std::shared_ptr<hub::CloudCacheEnvironment> cacheEnv = nullptr,
                         CameraLookup lookup = nullptr);
    ~EncryptVideoB2Client();
    EncryptVideoB2Client(const EncryptVideoB2Client&) = delete;
    EncryptVideoB2Client& operator=(const EncryptVideoB2Client&) = delete;

    bool init();
    void start();
    void stop2();
    void updateUrl(uint32_t seq, const std::string& uploadUrl, const std::string& authorizationToken);
    bool getIsRecording() const;
    uint32_t getCameraId() const { return m_cameraId; }
    bool IsRuning() const { return m_running.load(); }
    void setMotionStatus(uint8_t status);
    uint8_t getMotionStatus();
    hub::LocalStorageB2Cache* getCache() { return m_cache.get(); }

    // The recorder thread's steps, public for the tests; call them only
    // from the recorder thread (or before start).
    void StartB2Record();
    int openRtsp();
    uint32_t video_write_packet(t_VideoPacket* packet, bool newGroup);
    void resetIV() { m_packer.resetIV(); }
    [[nodiscard]] bool pushVideoPackData(const std::string& record) { return m_packer.pushVideoPackData(record); }
    [[nodiscard]] bool sendVideoPackData(const std::string& chunk);
    void setVideoUrl(const std::string& url) {
        std::lock_guard<std::mutex> hold(m_urlLock);
        m_videoUrl = url;
    }
    std::string getVideoUrl() const {
        std::lock_guard<std::mutex> hold(m_urlLock);
        return m_videoUrl;
    }
    void resetConnectNum();
    void setConnectFailed();
    uint32_t getConnectFailedNum() const { return m_connectFailedNum.load(); }

private:
    void sendReport(const char* activity);
    void refreshUrl();

    std::atomic<bool> m_running{false};
    bool m_recordStarted = false; // recorder thread
    tess::JoiningThread m_recordThread;
    hub::CacheMotionStatus m_motion;
    std::string m_videoUrl; // m_urlLock: written by the recorder thread, read anywhere
    mutable std::mutex m_urlLock;
    const uint32_t m_cameraId;
    StreamPacker m_packer;
    t_VideoHeader m_header{};
    std::unique_ptr<hub::LocalStorageB2Cache> m_cache;
    std::atomic<uint32_t> m_connectFailedNum{0}; // the recorder thread writes, tests read
    std::shared_ptr<hub::CloudCacheEnvironment> m_cacheEnv;
    CameraLookup m_lookup;
};
