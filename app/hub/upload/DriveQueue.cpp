#include "app/hub/upload/DriveQueue.h"

#include "app/common/MYJson.h"
#include "app/common/NvFileSystem.h"
#include "app/common/QelUtils.h"
#include "app/hub/upload/GoogleDriveClient.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "engine/base/Log.h"

namespace hub {

namespace {

constexpr std::chrono::milliseconds kUploadPause{500};
constexpr std::chrono::milliseconds kCleanupPause{1000};
const char* const kClipSuffix = ".fm";

bool isClipTitle(const std::string& title) {
    const size_t suffix = std::char_traits<char>::length(kClipSuffix);
    return title.size() > suffix && title.compare(title.size() - suffix, suffix, kClipSuffix) == 0;
}

} // namespace

GoogleDriveQueue::GoogleDriveQueue() = default;

GoogleDriveQueue::~GoogleDriveQueue() { stop(); }

void GoogleDriveQueue::start(const std::string& /*stagingPath*/) {
    if (m_upLoadThread.joinable() || m_deleteThread.joinable()) {
        return;
    }
    m_isUpLoadRuning = true;
    m_upLoadThread.start([this](const std::atomic<bool>&) { uploadWorker(); });
    m_isDeleteRuning = true;
    m_deleteThread.start([this](const std::atomic<bool>&) { cleanupWorker(); });
}

void GoogleDriveQueue::stop() {
    {
        std::lock_guard<std::mutex> hold(m_wakeLock);
        m_isUpLoadRuning = false;
        m_isDeleteRuning = false;
    }
    m_wake.notify_all();
    if (m_upLoadThread.joinable()) {
        m_upLoadThread.join();
    }
    if (m_deleteThread.joinable()) {
        m_deleteThread.join();
    }
}

void GoogleDriveQueue::wake() {
    {
        std::lock_guard<std::mutex> hold(m_wakeLock);
        ++m_wakeCount;
    }
    m_wake.notify_all();
}

bool GoogleDriveQueue::pause(std::chrono::milliseconds time, bool wakeable) {
    std::unique_lock<std::mutex> hold(m_wakeLock);
    const uint64_t seen = m_wakeCount;
    const std::atomic<bool>& running = wakeable ? m_isUpLoadRuning : m_isDeleteRuning;
    m_wake.wait_for(hold, time, [&] { return !running || (wakeable && m_wakeCount != seen); });
    return running;
}

void GoogleDriveQueue::uploadWorker() {
    while (IsRuning()) {
        if (!upLoadFile()) {
            pause(kUploadPause, true);
        }
    }
}

void GoogleDriveQueue::cleanupWorker() {
    while (IsRuning2()) {
        deleteFile();
        pause(kCleanupPause, false);
    }
}

void GoogleDriveQueue::setEnabled(bool on) {
    m_isGoogleDrive = on;
    wake();
}

bool GoogleDriveQueue::send(uint8_t cmd, const std::string& payload) {
    return netlink::session().sendFrame(cmd, FRAME_CMD_REQ, payload, kCryptoAES, netlink::kServerAddress);
}

void GoogleDriveQueue::pushUpLoadStorage(const UpLoadStorage& clip) {
    {
        std::lock_guard<std::mutex> hold(m_upLoadLock);
        if (m_upLoadStorageList.size() < kQueueCapacity) {
            m_upLoadStorageList.push_back(clip);
        } else {
            tess::log("Drive queue full: %s is dropped", clip.fileName.c_str());
            Nv::removeFile(clip.filePath);
        }
    }
    wake();
}

void GoogleDriveQueue::deleteUpLoadStorage(const std::string& fileName) {
    std::lock_guard<std::mutex> hold(m_upLoadLock);
    for (auto it = m_upLoadStorageList.begin(); it != m_upLoadStorageList.end(); ++it) {
        if (it->fileName == fileName) {
            Nv::removeFile(it->filePath);
            m_upLoadStorageList.erase(it);
            return;
        }
    }
}

void GoogleDriveQueue::setGoogleToken(const std::string& token) {
    {
        std::lock_guard<std::mutex> hold(m_upLoadLock);
        m_googleToken = token;
    }
    wake();
}

void GoogleDriveQueue::setGoogleRefreshToken(const std::string& token) {
    {
        std::lock_guard<std::mutex> hold(m_upLoadLock);
        m_googleRefreshToken = token;
    }
    wake();
}

void GoogleDriveQueue::setCurFolderID(const std::string& id) {
    std::lock_guard<std::mutex> hold(m_upLoadLock);
    if (m_curFolderID.empty()) {
        m_curFolderID = id;
    }
}

std::string GoogleDriveQueue::curFolderName() {
    std::lock_guard<std::mutex> hold(m_upLoadLock);
    return m_curFolderName;
}

std::string GoogleDriveQueue::curFolderID() {
    std::lock_guard<std::mutex> hold(m_upLoadLock);
    return m_curFolderID;
}

size_t GoogleDriveQueue::queuedCount() {
    std::lock_guard<std::mutex> hold(m_upLoadLock);
    return m_upLoadStorageList.size();
}

std::vector<std::string> GoogleDriveQueue::pendingDeletes() const {
    std::vector<std::string> ids;
    for (const UpLoadFileData& file : m_upLoadFileDataList) {
        ids.push_back(file.fileId);
    }
    return ids;
}

std::string GoogleDriveQueue::refreshGoogleToken() {
    std::string token;
    {
        std::lock_guard<std::mutex> hold(m_upLoadLock);
        m_googleRefreshToken.clear();
        m_googleToken.clear();
        token = m_googleToken;
    }
    send(FRAME_CMD_GOOGLE_DRIVE_TOKEN, "{}");
    return token;
}

void GoogleDriveQueue::sendPendingReports() {
    while (!m_pendingReports.empty()) {
        if (!send(FRAME_CMD_UPLOAD_RECORD, m_pendingReports.front())) {
            return;
        }
        m_pendingReports.pop_front();
    }
}

bool GoogleDriveQueue::upLoadFile() {
    if (!m_isGoogleDrive) {
        return false;
    }
    sendPendingReports();
    std::string token;
    std::string folderId;
    {
        std::lock_guard<std::mutex> hold(m_upLoadLock);
        if (m_googleRefreshToken.empty()) {
            return false; // waiting for tokens from the server
        }
        token = m_googleToken;
        m_curFolderName = kFolderName;
        folderId = m_curFolderID;
    }
    if (token.empty()) {
        refreshGoogleToken();
        return false;
    }
    if (folderId.empty()) {
        const std::string created = Tools_UploadFiles::createFolder(token, kFolderName);
        if (created == "401") {
            refreshGoogleToken();
            return true;
        }
        if (created.empty()) {
            return false;
        }
        {
            std::lock_guard<std::mutex> hold(m_upLoadLock);
            m_curFolderID = created;
        }
        folderId = created;
        MYJson::Value folder(MYJson::objectValue);
        folder["folderId"] = created;
        send(FRAME_CMD_GOOGLE_DRIVE_FOLDER, QelUtils::getFastString(folder));
    }
    UpLoadStorage clip;
    size_t queued = 0;
    {
        std::lock_guard<std::mutex> hold(m_upLoadLock);
        if (m_upLoadStorageList.empty()) {
            return false;
        }
        clip = m_upLoadStorageList.front();
        queued = m_upLoadStorageList.size();
    }
    const std::string result = Tools_UploadFiles::multipartUpload(token, clip.filePath, folderId);
    if (result == "401") {
        refreshGoogleToken();
        return true;
    }
    if (result == "404") {
        {
            std::lock_guard<std::mutex> hold(m_upLoadLock);
            m_curFolderID.clear();
        }
        if (queued >= kDropWhenQueued) {
            deleteUpLoadStorage(clip.fileName);
        }
        return true;
    }
    if (result.empty()) {
        if (queued >= kDropWhenQueued) {
            tess::log("Drive upload of %s failed with %zu clips queued; it is dropped", clip.fileName.c_str(), queued);
            deleteUpLoadStorage(clip.fileName);
        }
        return false;
    }
    deleteUpLoadStorage(clip.fileName);
    MYJson::Value report(MYJson::objectValue);
    report["cameraId"] = clip.cameraId;
    report["fileName"] = result;
    report["startTime"] = static_cast<MYJson::UInt64>(clip.startTime);
    report["endTime"] = static_cast<MYJson::UInt64>(clip.endTime);
    report["storageType"] = "googleDrive";
    report["protocol"] = "https";
    m_pendingReports.push_back(QelUtils::getFastString(report));
    sendPendingReports();
    {
        std::lock_guard<std::mutex> hold(m_upLoadCountLock);
        ++m_upLoadCount;
    }
    return true;
}

bool GoogleDriveQueue::deleteFile() {
    if (!m_isGoogleDrive) {
        return false;
    }
    std::string token;
    std::string folderId;
    {
        std::lock_guard<std::mutex> hold(m_upLoadLock);
        if (m_googleRefreshToken.empty()) {
            return false;
        }
        token = m_googleToken;
        folderId = m_curFolderID;
    }
    bool due = false;
    {
        std::lock_guard<std::mutex> hold(m_upLoadCountLock);
        if (m_upLoadCount >= kUploadsPerSpaceCheck) {
            due = true;
            m_upLoadCount = 0;
        }
    }
    if (m_upLoadFileDataList.empty()) {
        if (!due || folderId.empty()) {
            return false;
        }
        uint64_t freeMiB = 0;
        if (!Tools_UploadFiles::readSpace(token, &freeMiB)) {
            tess::log("Drive quota could not be read; nothing is deleted");
            return false;
        }
        if (freeMiB >= kLowSpaceMiB) {
            return false;
        }
        const std::string listing = Tools_UploadFiles::getFileList(token, folderId);
        if (listing.empty() || listing == "401") {
            return false;
        }
        const MYJson::Value items = QelUtils::getJsonFromWire(listing)["items"];
        if (!items.isArray()) {
            return false;
        }
        for (const MYJson::Value& item : items) {
            const std::string id = item["id"].asString();
            std::string title;
            // Only our clips go: the folder may hold the user's own files.
            if (!id.empty() && Tools_UploadFiles::getFileTitle(token, id, &title) && isClipTitle(title)) {
                m_upLoadFileDataList.push_back({id});
            }
        }
        return false;
    }
    for (auto it = m_upLoadFileDataList.begin(); it != m_upLoadFileDataList.end();) {
        const int32_t result = Tools_UploadFiles::deleteFile(token, it->fileId);
        if (result == 200 || result == 404) {
            it = m_upLoadFileDataList.erase(it);
        } else {
            ++it;
        }
    }
    return false;
}

} // namespace hub
