// LocalStorage, the hub's recording store: the clips of the cameras
// recorded on this computer. A recording client hands it one camera's
// stream, already cut into enciphered key-frame units and non-key pieces;
// the store writes them into a ".fm" clip in the "cache" folder, keeps the
// clip's per-second index, and at the first key frame 60 s or more after
// the clip's first one closes the clip (its sealed head over the
// placeholder) and starts the next with that key frame. A closed clip moves
// to the "storage" folder, kept within the quota and announced to the
// server (a clip of 10 s or more), or in Google Drive mode to the
// "googeldrivestorage" folder and the Drive queue. Stored clips are read
// back by byte ranges for the recorded-video sources.
//
// Clip names are made here ("<camera>_<unix seconds>.fm"); names asked for
// from outside are used only when they are one plain path component.
// Failures are results (false, an empty read) and log lines; no key is
// ever logged.
//
// Threads: the recording clients call the clip operations on their own
// threads; m_cacheLock is held for the whole of each. getStorage,
// getStorageRange and the quota walk touch only files and take no lock;
// getStorageRange and setKey run on the main thread. Lock order:
// m_cacheLock, then whatever the Drive queue holds.
#pragma once

#include "app/hub/upload/CloudUploader.h"
#include "app/recordings/RecordingHooks.h"
#include "app/video/StreamRecords.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace hub {

class LocalStorage : public LocalStorageReader {
public:
    // One camera's clip being written.
    struct Cache {
        FILE* file = nullptr;
        uint32_t cameraId = 0;
        t_VideoHeader header{}; // host order; the index as the clip grows
        std::string fileName;
        std::string extraData;  // video extradata, then audio extradata
        uint32_t dataSize = 0;  // bytes of the data area written
        uint32_t firstTimestamp = 0; // 0: no key frame yet
        uint32_t duration = 0;
        uint64_t startTime = 0; // Unix ms
        uint64_t endTime = 0;
    };

    // The process-wide store under the engine's writable path, made by the
    // first call (on the main thread, before any recording client runs).
    static LocalStorage* getInstance();

    // A store whose folders lie under writablePath (ending in "/"). Empties
    // the "cache" and "googeldrivestorage" folders, creates the three
    // folders and starts the Drive queue when one is registered. Its upload
    // reports go to the server through the session seam.
    explicit LocalStorage(const std::string& writablePath);
    ~LocalStorage() override;
    LocalStorage(const LocalStorage&) = delete;
    LocalStorage& operator=(const LocalStorage&) = delete;

    // Takes both keys and drops every open clip. Keys must be 16, 24 or 32
    // bytes; otherwise nothing changes and the result is false.
    bool setKey(std::string serverKey, std::string cameraKey);
    // The storage folder's quota in MB; 0: none.
    void setStorageSpace(int megabytes);
    // Google Drive mode: closed clips go to the Drive queue.
    void setGoogleDriveMode(bool on);
    bool getIsGoogleDrive() const { return m_isGoogleDrive; }

    // Starts the camera's clip; the header in host order, extraData the
    // video extradata followed by the audio extradata. False without keys,
    // when the camera already records, or when the file cannot be made.
    bool createCacheFile(uint32_t cameraId, t_VideoHeader header, std::string extraData);
    // Appends one enciphered piece: a key-frame unit with its stream time
    // in ms, or a non-key piece (isKeyFrame false, timestamp unused).
    bool appendCacheFile(uint32_t cameraId, bool isKeyFrame, uint32_t timestamp, std::string data);
    // Closes the camera's clip and keeps it (clear: also ends the camera's
    // record). False when nothing was kept or announced.
    bool saveCacheToLocalStorage(uint32_t cameraId, bool clear);
    // Ends the camera's clip without keeping it.
    bool clearCache(uint32_t cameraId);
    // Ends every clip without keeping it; always true.
    bool stopAllCache();
    bool isExistCache(uint32_t cameraId);

    // length bytes of the stored clip from offset (0: to the end), cut at
    // the end of the file; names other than one plain component, and
    // negative ranges, read nothing.
    LocalStorageRead getStorage(const std::string& fileName, int64_t offset, int64_t length) override;
    // The same range, read into the caller's buffer only when it is wanted,
    // from the clip as it was when the range was handed out (the file is
    // held open, so a removal in the meantime loses nothing). Main thread.
    LocalStorageRange getStorageRange(const std::string& fileName, int64_t offset, int64_t length) override;

    // Brings the storage folder within the quota, oldest files first.
    void deleteExpiredFile();

    // Drive tokens from the server, handed to the Drive queue.
    void setGoogleToken(std::string token);
    void setGoogleRefreshToken(std::string token);
    void setCurFolderID(std::string id);
    // The present local date and hour ("2016-03-0514"); the Drive folder
    // itself is "videoData", so nothing reads it.
    std::string getCurFolderName() const;

    const std::string& cachePath() const { return m_cachePath; }
    const std::string& storagePath() const { return m_storagePath; }
    const std::string& googleDrivePath() const { return m_googleDrivePath; }

private:
    struct OpenClip;

    Cache* findCache(uint32_t cameraId);
    FILE* initNewCacheFile(const std::string& fileName);
    bool saveLocked(Cache& cache);
    bool clearLocked(uint32_t cameraId);
    void stopAllLocked();
    std::string newFileName(uint32_t cameraId) const;

    int m_storageSpace = 0;
    std::string m_cachePath;
    std::string m_storagePath;
    std::string m_googleDrivePath;
    std::weak_ptr<OpenClip> m_openClip; // the clip the held ranges were handed out of
    std::string m_serverKey;
    std::string m_cameraKey;
    std::list<std::unique_ptr<Cache>> m_cacheList; // m_cacheLock
    bool m_isGoogleDrive = false;
    std::unique_ptr<DriveQueue> m_drive;
    std::mutex m_cacheLock;
};

} // namespace hub
