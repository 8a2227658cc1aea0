// GoogleDriveQueue, the Google Drive side of the hub's recording store: the
// store moves each finished clip into its staging folder and queues it
// here; an upload worker stores the queued clips one at a time in the
// Drive folder "videoData" and reports each with command 87 under its new
// Drive file id; a cleanup worker reads the drive's free space after every
// 10 uploads and, below 1024 MiB, deletes the folder's 20 oldest clips.
//
// Tokens come from the server only: a refused access token drops both
// tokens and asks for new ones (command 140); a folder made here is told to
// the server (command 138). The access token of a token reply is kept. A
// quota that cannot be read deletes nothing, and only files whose Drive
// title ends in ".fm" are deleted. Nothing here logs a token.
//
// Threads: the recording threads queue, the main thread sets the tokens,
// the two workers (started by start, joined by stop) do the requests.
// m_upLoadLock guards the queue and the four Drive texts, m_upLoadCountLock
// the upload counter; the two are never held together, and neither is held
// during a request or a send. The delete list belongs to the cleanup worker.
#pragma once

#include "app/hub/upload/CloudUploader.h"

#include "engine/base/JoiningThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hub {

class GoogleDriveQueue : public DriveQueue {
public:
    static constexpr size_t kQueueCapacity = 10;
    static constexpr size_t kDropWhenQueued = 9;
    static constexpr int32_t kUploadsPerSpaceCheck = 10;
    static constexpr uint64_t kLowSpaceMiB = 1024;
    static constexpr const char* kFolderName = "videoData";

    struct UpLoadFileData {
        std::string fileId;
    };

    // Its reports go to the server through the session seam.
    GoogleDriveQueue();
    ~GoogleDriveQueue() override;
    GoogleDriveQueue(const GoogleDriveQueue&) = delete;
    GoogleDriveQueue& operator=(const GoogleDriveQueue&) = delete;

    // DriveQueue
    void start(const std::string& stagingPath) override;
    void stop() override;
    void setEnabled(bool on) override;
    void pushUpLoadStorage(const UpLoadStorage& clip) override;
    void deleteUpLoadStorage(const std::string& fileName) override;
    void setGoogleToken(const std::string& token) override;
    void setGoogleRefreshToken(const std::string& token) override;
    void setCurFolderID(const std::string& id) override;
    std::string curFolderName() override;

    bool IsRuning() const { return m_isUpLoadRuning; }
    bool IsRuning2() const { return m_isDeleteRuning; }
    // One upload pass: true when the next may follow at once.
    bool upLoadFile();
    // One cleanup pass; always false.
    bool deleteFile();
    // Drops both tokens and asks the server for new ones; "" always.
    std::string refreshGoogleToken();

    // What the passes see, for tests.
    size_t queuedCount();
    std::string curFolderID();
    std::vector<std::string> pendingDeletes() const;

private:
    void uploadWorker();
    void cleanupWorker();
    // Waits until woken or the time is over; false once stopping.
    // wakeable: the upload worker's pause, which a new clip or token ends.
    bool pause(std::chrono::milliseconds time, bool wakeable);
    void wake();
    bool send(uint8_t cmd, const std::string& payload);
    void sendPendingReports();

    std::atomic<bool> m_isGoogleDrive{false};

    std::list<UpLoadStorage> m_upLoadStorageList; // m_upLoadLock
    std::string m_googleToken;                    // m_upLoadLock
    std::string m_googleRefreshToken;             // m_upLoadLock
    std::string m_curFolderName;                  // m_upLoadLock
    std::string m_curFolderID;                    // m_upLoadLock
    std::mutex m_upLoadLock;

    int32_t m_upLoadCount = kUploadsPerSpaceCheck; // m_upLoadCountLock
    std::mutex m_upLoadCountLock;

    std::list<UpLoadFileData> m_upLoadFileDataList; // cleanup worker
    // Upload reports the link refused, sent again on later passes (upload worker).
    std::deque<std::string> m_pendingReports;

    std::atomic<bool> m_isUpLoadRuning{false};
    std::atomic<bool> m_isDeleteRuning{false};
    tess::JoiningThread m_upLoadThread;
    tess::JoiningThread m_deleteThread;
    std::mutex m_wakeLock; // with m_wake: the workers' pauses
    std::condition_variable m_wake;
    uint64_t m_wakeCount = 0; // m_wakeLock
};

} // namespace hub
