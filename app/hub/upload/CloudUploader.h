// What the hub's recording store and cloud caches reach of the storage
// providers, which live in their own files of this area: the per-cache
// upload session (one reusable HTTP handle, B2 and S3 requests) and the
// Google Drive queue with its two workers. Each is a narrow interface with
// a null default; the providers register their implementation from
// hub::registerHubArea() and tests through hub::registry().
//
// Upload results, as the upload loop judges them: the provider's id of the
// stored object (more than three characters), the provider's HTTP status in
// decimal ("401", "404", "503", ...), "000" when the provider's host name
// could not be resolved, or "" when no request was made or the transfer
// failed otherwise. No secret passed here is ever logged.
#pragma once

#include "app/hub/HubRegistry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace hub {

// True while the owning cache runs; an upload that sees false stops its
// transfer. Called on the upload thread.
using RunningCheck = std::function<bool()>;

// One cache's requests to the providers, made when the cache starts and
// destroyed when it stops; used on that cache's upload thread only.
class CloudUploadSession {
public:
    virtual ~CloudUploadSession() = default;
    // Stores the clip bytes under fileName at the B2 upload URL with the
    // upload authorization token; the result as above (the B2 file id).
    virtual std::string B2fileUpload(const std::string& token, const std::string& fileName,
                                     const unsigned char* data, size_t size, const std::string& uploadUrl) = 0;
    // Stores the clip bytes as objectKey in the bucket of the region, signed
    // with the account's key pair; the result as above (the ETag).
    virtual std::string S3FileUpload(const std::string& secretKey, const std::string& objectKey,
                                     const unsigned char* data, size_t size, const std::string& bucket,
                                     const std::string& region, const std::string& accessKeyId) = 0;
};

class CloudUploader {
public:
    virtual ~CloudUploader() = default;
    // A session for one cache; null when none can be made (the cache then
    // hands nothing over).
    virtual std::unique_ptr<CloudUploadSession> openSession(RunningCheck isRunning) = 0;
};

// One finished clip staged for Google Drive (a copyable value).
struct UpLoadStorage {
    std::string filePath;   // staging folder, "/", fileName
    std::string fileName;   // the clip's name; the key it is removed by
    std::string folderName; // the Drive folder's name when queued
    uint32_t cameraId = 0;
    uint64_t startTime = 0; // Unix ms
    uint64_t endTime = 0;   // Unix ms
};

// The Google Drive upload queue and cleanup. The store starts it after its
// folders exist and stops it (joining its workers) before it goes; the
// setters run on the main thread, the rest on any thread.
class DriveQueue {
public:
    virtual ~DriveQueue() = default;
    // stagingPath: the folder the store moves finished clips into.
    virtual void start(const std::string& stagingPath) = 0;
    virtual void stop() = 0;
    // Google Drive mode: while off, both workers do nothing.
    virtual void setEnabled(bool on) = 0;
    // Queues a clip whose file lies in the staging folder.
    virtual void pushUpLoadStorage(const UpLoadStorage& clip) = 0;
    // Removes the first queued entry of that name and deletes its file.
    virtual void deleteUpLoadStorage(const std::string& fileName) = 0;
    virtual void setGoogleToken(const std::string& token) = 0;
    virtual void setGoogleRefreshToken(const std::string& token) = 0;
    virtual void setCurFolderID(const std::string& id) = 0;
    // The Drive folder's name as the queue last set it ("" before).
    virtual std::string curFolderName() = 0;
};

} // namespace hub
