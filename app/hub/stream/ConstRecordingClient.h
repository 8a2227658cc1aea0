// ConstRecordingClient records this computer's own camera, in camera mode
// under recording types 2 and 3, into a cloud recording cache of its own
// (LocalStorageB2Cache): each run claims the camera server's slot 0, sends
// "record_start", waits for the stream head, starts the cache with it and
// hands every record, encrypted under the camera key, to the cache (each
// group's key frame alone as a key chunk, the rest as one chain in whole
// blocks) with the motion status that detection events raise and the cache
// clears. The run ends when it is stopped, slot 0 goes to another reader, a
// record is refused or key frames stop for more than 200 s; it then releases
// the slot, stops the cache and sends "record_stop" (a run whose head never
// came sends only "record_start"). The hub service's 2-second check starts
// the next run.
//
// Threads: the main thread runs init, start, stop2, IsRuning, updateUrl,
// resetBitrateRatio and getIsRecording; detector threads setMotionStatus;
// the worker the run. running and the motion status each hold their own
// lock (the latter never across the cache call). The cache is made by the
// first init before any worker and deleted after the worker was joined.
#pragma once

#include "app/hub/stream/CacheMotionStatus.h"
#include "app/hub/store/CloudCache.h"
#include "app/hub/stream/OwnStreamSlot.h"
#include "app/hub/stream/RelayClient.h"
#include "app/hub/stream/RunFlag.h"
#include "app/hub/stream/StreamPacker.h"
#include "app/video/StreamRecords.h"

#include "engine/base/JoiningThread.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class ConstRecordingClient {
public:
    static constexpr uint32_t kKeyFrameSilenceMs = 200000; // a longer gap between key frames ends the run

    // The activity reports go through the session seam; cacheEnv: the
    // cache's account and link (null: the process-wide ones).
    ConstRecordingClient(uint32_t destination, uint32_t cameraId,
                         std::shared_ptr<hub::CloudCacheEnvironment> cacheEnv = nullptr);
    ~ConstRecordingClient();
    ConstRecordingClient(const ConstRecordingClient&) = delete;
    ConstRecordingClient& operator=(const ConstRecordingClient&) = delete;

    bool init();
    void start();
    bool IsRuning();
    void stop();
    void stop2();
    void setMotionStatus(uint8_t status);
    uint8_t getMotionStatus();
    void updateUrl(uint32_t requestSeq, const std::string& uploadUrl, const std::string& authorizationToken);
    void resetBitrateRatio();
    bool getIsRecording() const;
    uint32_t getCameraId() const { return m_cameraId; }
    hub::LocalStorageB2Cache* getCache() { return m_cache.get(); }

    // The worker's steps, public for the tests: call only from the worker.
    void StartRecord5();
    void openRtsp();
    uint32_t video_write_packet(t_VideoPacket* packet, bool newGroup);
    void resetIV() { m_packer.resetIV(); }
    [[nodiscard]] bool pushVideoPackData(const std::string& record) { return m_packer.pushVideoPackData(record); }
    [[nodiscard]] bool sendVideoPackData(const std::string& chunk);

private:
    void sendReport(const char* activity);

    hub::RunFlag m_running;
    tess::JoiningThread m_recordThread;
    uint32_t m_destination;
    uint32_t m_cameraId;
    hub::CacheMotionStatus m_motion;
    StreamPacker m_packer;
    std::unique_ptr<uint8_t[]> m_dataBuffer;
    uint8_t m_headBuffer[kOwnHeadSize] = {};
    std::unique_ptr<hub::LocalStorageB2Cache> m_cache;
    std::shared_ptr<hub::CloudCacheEnvironment> m_cacheEnv;
};
