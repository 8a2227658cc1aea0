// LocalStorageB2Cache, the cloud recording cache of one camera whose
// recordings go to the account's object storage. The camera's recording
// client hands it the enciphered stream piece by piece; the cache cuts it
// into ".fm" clip images in memory (continuous clips of about a minute, or
// in motion recording a pre-record of five groups of pictures and a live
// clip of about 16 s) and hands each finished image to its own upload
// thread, which stores it with the provider and reports it to the server.
// One upload buffer: a clip finished while the previous one still waits is
// dropped, and for this computer's own camera the encoder's bitrate falls.
//
// What the cache asks of the account, the server link's state and camera
// mode goes through CloudCacheEnvironment, by default the process-wide ones;
// its frames to the server (the credential requests, the reports and the
// failure notes) through netlink::session(); the provider requests through
// the registered CloudUploader (none: nothing is handed over).
//
// Threads: the client's stream thread calls start, appendCacheFile and
// stop; the upload thread (started by start) reads the upload fields after
// taking the hand-over state from 1 to 2; the main thread calls updateUrl,
// getRecording and resetCurBitrateRatio. Locks: m_lockCacheData before
// m_lockUploadStatus; m_lockRuning alone.
#pragma once

#include "app/account/StorageRecords.h"
#include "app/hub/upload/CloudUploader.h"
#include "app/video/StreamRecords.h"

#include "engine/base/JoiningThread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace hub {

// The account, the server link and camera mode as the cache sees them.
class CloudCacheEnvironment {
public:
    virtual ~CloudCacheEnvironment() = default;
    virtual bool isContinuous(uint32_t cameraId);
    virtual StorageSpaceData storageSpace(uint32_t cameraId); // id -1: none
    virtual bool hasSchedule(uint32_t cameraId);
    virtual uint32_t ownCameraId();
    virtual std::string serverKey();
    virtual int recordingType(); // 2 S3, 3 B2, others: no upload
    virtual StorageCredentials storageCredentials();
    virtual bool connected();
    virtual void updateBitrateRatio(float ratio);
    // The B2 download host reported as "bucket" (setting B2_DOWNLOAD_HOST).
    virtual std::string b2DownloadHost();
    // Wall time in ms, whole seconds.
    virtual uint64_t nowMs();
};

class LocalStorageB2Cache {
public:
    static constexpr uint32_t kCacheBufferSize = 2621440;
    static constexpr uint32_t kSizeSplit = 2097152;
    static constexpr uint32_t kHeadSize = 708;
    static constexpr uint32_t kUploadBufferSize = kCacheBufferSize + kHeadSize;
    static constexpr size_t kPreRecordGops = 5;

    struct CacheData {
        std::string strData;
        uint32_t uTimestamp = 0;
        uint32_t uKeyFrameSize = 0;
        uint64_t uTime = 0;
    };

    // env: null for the process-wide account and link.
    explicit LocalStorageB2Cache(std::shared_ptr<CloudCacheEnvironment> env = nullptr);
    ~LocalStorageB2Cache();
    LocalStorageB2Cache(const LocalStorageB2Cache&) = delete;
    LocalStorageB2Cache& operator=(const LocalStorageB2Cache&) = delete;

    bool init(uint32_t cameraId);
    // header in host order; extraData the video then the audio extradata.
    void start(const t_VideoHeader& header, const std::string& extraData);
    void stop();
    bool appendCacheFile(uint32_t cameraId, bool isKeyFrame, uint32_t timestamp, const std::string& data,
                         uint8_t* motionStatus);
    void updateUrl(uint32_t sequence, const std::string& uploadUrl, const std::string& token);
    void resetCurBitrateRatio() { uCurBitrateRatio = 100; }
    bool getRecording() const { return m_bRecording; }
    bool IsRuning();
    void setUploadStatus(uint8_t status);
    uint8_t getUploadStatus();
    uint8_t curBitrateRatio() const { return uCurBitrateRatio; }

    // One pass of each upload loop; the upload thread runs them.
    bool upLoadFile();
    bool upLoadS3File();

private:
    friend void* UpLoadFileThread2(void* cache);

    bool recordingPushData(bool isKeyFrame, uint32_t timestamp, const std::string& data, uint8_t* motionStatus);
    bool motionPushData(bool isKeyFrame, uint32_t timestamp, const std::string& data, uint8_t* motionStatus);
    void saveCacheToLocalStorageB2();
    void saveCacheToB2ByMotion();
    // Copies the clip into the upload buffer and publishes it; the storage
    // space already checked. False when the buffer was busy. The event
    // time is the clip's start when stampedWithStart, else the motion start.
    bool handOver(const StorageSpaceData& space, uint64_t expiredTime, bool stampedWithStart);
    void pushCacheData(const CacheData& data);
    void clearCacheData();
    std::string getEncodeHeader();
    void clipReset();
    // The index rule for a key frame in second s whose piece begins at offset.
    bool indexKeyFrame(uint32_t second, uint32_t offset, uint32_t size);
    bool writePiece(const std::string& data);
    // The caller's motion status: 0 ends any event, 1 starts one (true: it
    // started now).
    bool takeMotionStatus(uint8_t status);
    // A key frame's time: the clip's start when none yet, its elapsed time;
    // false for a key frame older than the clip's first.
    bool timeKeyFrame(uint32_t timestamp);
    // Indexes and writes a key frame of that second; false when the index
    // refuses it. written: whether it fitted the clip buffer.
    bool writeKeyFrame(uint32_t second, const std::string& data, bool& written);
    // A piece did not fit: the clip ends, handed over only while the camera
    // records continuously, and the next begins.
    void clipFull(uint32_t timestamp, void (LocalStorageB2Cache::*handOverBy)());
    bool flushPreRecord(uint32_t timestamp);
    void bitrateAfterHandOver(bool handedOver);
    void sendReport(const std::string& fileName, const std::string& storageType, const std::string& protocol,
                    const std::string& bucket);
    void sendPendingReports();
    void sendNote(const std::string& text);

    std::shared_ptr<CloudCacheEnvironment> m_env;

    std::list<CacheData> m_listCacheData; // m_lockCacheData
    std::mutex m_lockCacheData;
    CacheData m_curCacheData;
    bool m_bConstRecording = false;
    std::unique_ptr<uint8_t[]> m_cacheBuffer;
    uint32_t m_uCameraId = 0;
    t_VideoHeader header{};
    std::string m_strExtraData;
    uint8_t curMotionStatus = 0;
    uint64_t m_uMotionStartTime = 0;
    uint32_t packets_size = 0;
    uint32_t video_start_time = 0;
    uint32_t m_uElapsedTime = 0;
    uint64_t m_uStartTime = 0;
    uint64_t m_uEndTime = 0;

    // Upload fields: written by collection at status 0, read by the upload
    // thread at status 2.
    std::unique_ptr<uint8_t[]> m_uploadBuffer;
    uint32_t m_uUploadSize = 0;
    uint8_t m_uUploadStatus = 0; // m_lockUploadStatus
    uint64_t m_uUploadEventTime = 0;
    uint64_t m_uUploadSaveTime = 0;
    uint64_t m_uUploadStartTime = 0;
    uint64_t m_uUploadEndTime = 0;
    uint64_t m_uUploadExpiredTime = 0;
    std::string strFileName;
    std::mutex m_lockUploadStatus;

    uint32_t uUploadFailedCount = 0;
    uint32_t m_uUploadSuccessCount = 0;
    std::atomic<uint8_t> uCurBitrateRatio{100};

    // Credentials: m_lockUploadStatus.
    std::string m_strAuthorizationToken;
    std::string m_strUploadUrl;
    bool m_bWaitingUrl = false;
    uint32_t m_uUrlRequestSeq = 0;
    float m_fWaitingUrlTime = 0.0f; // upload thread

    // Reports the server link refused, sent again on later passes (upload thread).
    std::deque<std::string> m_pendingReports;

    std::atomic<bool> m_bRecording{false};
    bool m_bRuning = false; // m_lockRuning
    std::mutex m_lockRuning;
    tess::JoiningThread m_pUploadThread;
    std::unique_ptr<CloudUploadSession> m_session;
};

void* UpLoadFileThread2(void* cache);

} // namespace hub
