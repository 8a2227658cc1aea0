#include "app/hub/store/RecordingStore.h"

#include "app/common/MYJson.h"
#include "app/common/NvFileSystem.h"
#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "app/recordings/ClipLayout.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <cstring>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hub {

namespace {

constexpr uint32_t kClipSeconds = 60;         // a key frame in second 60 or later closes the clip
constexpr uint64_t kShortestReported = 10000; // ms
constexpr uint64_t kMegabyte = 1048576;

bool validKeyLength(const std::string& key) {
    return key.size() == 16 || key.size() == 24 || key.size() == 32;
}

uint64_t wallMs() { return static_cast<uint64_t>(tess::Clock::wallNow().seconds) * 1000; }

void emptyFolder(const std::string& path) {
    const Nv::NvDir dir = Nv::listDir(path, 0, true);
    for (const Nv::NvFile& file : dir.files) {
        Nv::removeFile(file.fullPath);
    }
}

// A name asked for from outside: one plain component, no back-slash either.
bool acceptableName(const std::string& name) {
    return cliplayout::isPlainFileName(name) && name.find('\\') == std::string::npos;
}

// A read of a stored clip that gave no byte is said on standard output, as
// the file helpers say theirs: the line as it stands, without a date or a
// line end.
void sayNothingRead(const std::string& path) { tess::logToStdout("Get data from file %s failed", path.c_str()); }

} // namespace

LocalStorage* LocalStorage::getInstance() {
    static LocalStorage* store = new LocalStorage(tess::FileUtils::getInstance()->getWritablePath());
    return store;
}

LocalStorage::LocalStorage(const std::string& writablePath)
    : m_cachePath(writablePath + "cache"), m_storagePath(writablePath + "storage"),
      m_googleDrivePath(writablePath + "googeldrivestorage") {
    emptyFolder(m_cachePath);
    emptyFolder(m_googleDrivePath + "/");
    Nv::makeDir(m_cachePath);
    Nv::makeDir(m_storagePath);
    Nv::makeDir(m_googleDrivePath);
    if (registry().makeDriveQueue) {
        m_drive = registry().makeDriveQueue();
    }
    if (m_drive) {
        m_drive->start(m_googleDrivePath);
    }
}

LocalStorage::~LocalStorage() {
    if (m_drive) {
        m_drive->stop();
    }
    std::lock_guard<std::mutex> hold(m_cacheLock);
    stopAllLocked();
    emptyFolder(m_cachePath);
}

bool LocalStorage::setKey(std::string serverKey, std::string cameraKey) {
    if (!validKeyLength(serverKey) || !validKeyLength(cameraKey)) {
        tess::log("LocalStorage setKey: refused keys of %zu and %zu bytes", serverKey.size(), cameraKey.size());
        return false;
    }
    std::lock_guard<std::mutex> hold(m_cacheLock);
    m_serverKey = std::move(serverKey);
    m_cameraKey = std::move(cameraKey);
    stopAllLocked();
    return true;
}

void LocalStorage::setStorageSpace(int megabytes) { m_storageSpace = megabytes; }

void LocalStorage::setGoogleDriveMode(bool on) {
    std::lock_guard<std::mutex> hold(m_cacheLock);
    m_isGoogleDrive = on && m_drive != nullptr;
    if (m_drive) {
        m_drive->setEnabled(m_isGoogleDrive);
    }
}

std::string LocalStorage::newFileName(uint32_t cameraId) const {
    return std::to_string(cameraId) + "_" + std::to_string(static_cast<long long>(tess::Clock::wallNow().seconds)) + ".fm";
}

LocalStorage::Cache* LocalStorage::findCache(uint32_t cameraId) {
    for (auto& cache : m_cacheList) {
        if (cache->cameraId == cameraId) {
            return cache.get();
        }
    }
    return nullptr;
}

bool LocalStorage::isExistCache(uint32_t cameraId) {
    std::lock_guard<std::mutex> hold(m_cacheLock);
    return findCache(cameraId) != nullptr;
}

FILE* LocalStorage::initNewCacheFile(const std::string& fileName) {
    if (fileName.empty()) {
        return nullptr;
    }
    const std::string path = m_cachePath + "/" + fileName;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        tess::log("LocalStorage: cannot create %s", path.c_str());
        return nullptr;
    }
    const std::string placeholder(cliplayout::kHeadSize, '\0');
    if (fwrite(placeholder.data(), 1, placeholder.size(), file) != placeholder.size()) {
        tess::log("LocalStorage: cannot write the head of %s", path.c_str());
        fclose(file);
        Nv::removeFile(path);
        return nullptr;
    }
    return file;
}

bool LocalStorage::createCacheFile(uint32_t cameraId, t_VideoHeader header, std::string extraData) {
    std::lock_guard<std::mutex> hold(m_cacheLock);
    if (m_serverKey.empty() || m_cameraKey.empty() || findCache(cameraId)) {
        return false;
    }
    auto cache = std::make_unique<Cache>();
    cache->cameraId = cameraId;
    cache->header = header;
    cache->fileName = newFileName(cameraId);
    cache->file = initNewCacheFile(cache->fileName);
    if (!cache->file) {
        return false;
    }
    cache->extraData = std::move(extraData);
    cache->header.length = 0;
    clearKeyIndex(cache->header);
    m_cacheList.push_back(std::move(cache));
    return true;
}

bool LocalStorage::appendCacheFile(uint32_t cameraId, bool isKeyFrame, uint32_t timestamp, std::string data) {
    std::lock_guard<std::mutex> hold(m_cacheLock);
    Cache* cache = findCache(cameraId);
    if (!cache || !cache->file) {
        return false;
    }
    if (isKeyFrame) {
        if (cache->firstTimestamp == 0) {
            cache->startTime = wallMs();
            cache->firstTimestamp = timestamp;
        }
        if (timestamp < cache->firstTimestamp) {
            return false;
        }
        cache->duration = timestamp - cache->firstTimestamp;
        if (cache->duration / 1000 >= kClipSeconds) {
            cache->endTime = cache->startTime + static_cast<uint64_t>(cache->duration / 1000) * 1000;
            saveLocked(*cache); // closes the file whether or not the clip was kept
            cache->fileName = newFileName(cameraId);
            cache->file = initNewCacheFile(cache->fileName);
            cache->header.length = 0;
            clearKeyIndex(cache->header);
            if (!cache->file) {
                return false;
            }
            cache->startTime = wallMs();
            cache->firstTimestamp = timestamp;
            cache->duration = 0;
            cache->dataSize = 0;
        }
        const uint32_t second = cache->duration / 1000;
        if (second != 0 &&
            (cache->header.key_offset[second] != 0 || second <= cache->header.length)) {
            return false;
        }
        cache->header.key_offset[second] = cache->dataSize;
        cache->header.key_size[second] = static_cast<uint32_t>(data.size());
        cache->header.length = static_cast<uint16_t>(second);
    } else if (cache->dataSize == 0) {
        return true;
    }
    if (fwrite(data.data(), 1, data.size(), cache->file) != data.size()) {
        tess::log("LocalStorage: write failed on %s", cache->fileName.c_str());
        return false;
    }
    cache->dataSize += static_cast<uint32_t>(data.size());
    return true;
}

// Seals, closes and moves the clip; false when it was not kept or not
// announced. The record's file is closed in every case but a failed head.
bool LocalStorage::saveLocked(Cache& cache) {
    size_t cut = 0;
    std::string extraVideo = cache.extraData.substr(0, std::min<size_t>(cache.header.video_extra_size,
                                                                        cache.extraData.size()));
    std::string extraAudio = cache.extraData.substr(extraVideo.size());
    t_VideoHeader finished = cache.header;
    finished.header_type = 0xF2;
    const std::string head = cliplayout::sealClipHead(finished, extraVideo, extraAudio, m_serverKey, &cut);
    if (cut != 0) {
        tess::log("LocalStorage: %zu bytes of extradata do not fit the head of %s and were cut", cut,
                  cache.fileName.c_str());
    }
    const std::string cachedFile = m_cachePath + "/" + cache.fileName;
    const bool placed = head.size() == cliplayout::kHeadSize && fseek(cache.file, 0, SEEK_SET) == 0 &&
                        fwrite(head.data(), 1, head.size(), cache.file) == head.size();
    const bool closed = fclose(cache.file) == 0;
    cache.file = nullptr;
    if (!placed || !closed) {
        tess::log("LocalStorage: the clip %s could not be finished and is dropped", cache.fileName.c_str());
        Nv::removeFile(cachedFile);
        return false;
    }
    const uint64_t length = cache.endTime - cache.startTime;
    if (m_isGoogleDrive) {
        if (length < kShortestReported) {
            Nv::removeFile(cachedFile);
            return false;
        }
        UpLoadStorage clip;
        clip.filePath = m_googleDrivePath + "/" + cache.fileName;
        if (Nv::renameFile(cachedFile, clip.filePath) != 0) {
            tess::log("LocalStorage: cannot move %s to the Drive folder", cache.fileName.c_str());
            Nv::removeFile(cachedFile);
            return false;
        }
        clip.fileName = cache.fileName;
        clip.folderName = m_drive->curFolderName();
        clip.cameraId = cache.cameraId;
        clip.startTime = cache.startTime;
        clip.endTime = cache.endTime;
        m_drive->pushUpLoadStorage(clip);
        return true;
    }
    const std::string storedFile = m_storagePath + "/" + cache.fileName;
    if (Nv::renameFile(cachedFile, storedFile) != 0) {
        tess::log("LocalStorage: cannot move %s to the storage folder", cache.fileName.c_str());
        Nv::removeFile(cachedFile);
        return false;
    }
    if (m_storageSpace != 0) {
        deleteExpiredFile();
    }
    if (length < kShortestReported || !Nv::checkIsFileExsit(storedFile)) {
        return false;
    }
    MYJson::Value report(MYJson::objectValue);
    report["cameraId"] = cache.cameraId;
    report["fileName"] = cache.fileName;
    report["startTime"] = static_cast<MYJson::UInt64>(cache.startTime);
    report["endTime"] = static_cast<MYJson::UInt64>(cache.endTime);
    (void)netlink::session().sendFrame(FRAME_CMD_UPLOAD_RECORD, FRAME_CMD_REQ, QelUtils::getFastString(report), kCryptoAES,
                                       netlink::kServerAddress);
    return true;
}

bool LocalStorage::saveCacheToLocalStorage(uint32_t cameraId, bool clear) {
    std::lock_guard<std::mutex> hold(m_cacheLock);
    Cache* cache = findCache(cameraId);
    if (!cache || !cache->file) {
        return false;
    }
    cache->endTime = cache->startTime + static_cast<uint64_t>(cache->duration / 1000) * 1000;
    const bool kept = saveLocked(*cache);
    if (clear) {
        clearLocked(cameraId);
    }
    return kept;
}

bool LocalStorage::clearLocked(uint32_t cameraId) {
    for (auto it = m_cacheList.begin(); it != m_cacheList.end(); ++it) {
        if ((*it)->cameraId != cameraId) {
            continue;
        }
        const std::string path = m_cachePath + "/" + (*it)->fileName;
        if ((*it)->file) {
            fclose((*it)->file);
        }
        m_cacheList.erase(it);
        if (Nv::checkIsFileExsit(path)) {
            Nv::removeFile(path);
        }
        return true;
    }
    return false;
}

bool LocalStorage::clearCache(uint32_t cameraId) {
    std::lock_guard<std::mutex> hold(m_cacheLock);
    return clearLocked(cameraId);
}

void LocalStorage::stopAllLocked() {
    for (auto& cache : m_cacheList) {
        if (cache->file) {
            fclose(cache->file);
            cache->file = nullptr;
        }
        const std::string path = m_cachePath + "/" + cache->fileName;
        if (Nv::checkIsFileExsit(path)) {
            Nv::removeFile(path);
        }
    }
    m_cacheList.clear();
}

bool LocalStorage::stopAllCache() {
    std::lock_guard<std::mutex> hold(m_cacheLock);
    stopAllLocked();
    return true;
}

void LocalStorage::deleteExpiredFile() {
    if (m_storageSpace <= 0) {
        return;
    }
    const Nv::NvDir dir = Nv::listDir(m_storagePath, 1, true);
    long long excess = dir.totalSize - static_cast<long long>(static_cast<uint64_t>(m_storageSpace) * kMegabyte);
    for (const Nv::NvFile& file : dir.files) {
        if (excess <= 0) {
            break;
        }
        if (Nv::removeFile(file.fullPath)) {
            excess -= static_cast<long long>(file.info.st_size);
        }
    }
}

LocalStorageRead LocalStorage::getStorage(const std::string& fileName, int64_t offset, int64_t length) {
    LocalStorageRead read;
    read.fileName = fileName;
    read.offset = offset;
    if (!acceptableName(fileName) || offset < 0 || length < 0) {
        return read;
    }
    const std::string path = m_storagePath + "/" + fileName;
    read.exists = Nv::checkIsFileExsit(path);
    if (!read.exists) {
        return read;
    }
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        return read;
    }
    if (fseek(file, 0, SEEK_END) == 0) {
        read.fileSize = ftell(file);
    }
    const int64_t remaining = read.fileSize - offset;
    const int64_t want = length == 0 ? remaining : std::min<int64_t>(length, remaining);
    if (want > 0 && fseek(file, static_cast<long>(offset), SEEK_SET) == 0) {
        read.data.resize(static_cast<size_t>(want));
        const size_t got = fread(&read.data[0], 1, read.data.size(), file);
        read.data.resize(got);
        read.readLength = static_cast<int64_t>(got);
        if (got == 0) {
            sayNothingRead(path);
        }
    }
    fclose(file);
    return read;
}

// A stored clip held open for the ranges handed out of it; closed with the
// last of them.
struct LocalStorage::OpenClip {
    explicit OpenClip(int descriptor) : fd(descriptor) {}
    ~OpenClip() { close(fd); }
    OpenClip(const OpenClip&) = delete;
    OpenClip& operator=(const OpenClip&) = delete;

    // length bytes at offset into buffer; the count read (short at a read
    // error or where the file now ends).
    size_t read(int64_t offset, size_t length, char* buffer) const {
        size_t got = 0;
        while (got < length) {
            const off_t at = static_cast<off_t>(offset + static_cast<int64_t>(got));
            const ssize_t n = pread(fd, buffer + got, length - got, at);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        if (got == 0) {
            sayNothingRead(path);
        }
        return got;
    }

    int fd;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
};

LocalStorageRange LocalStorage::getStorageRange(const std::string& fileName, int64_t offset, int64_t length) {
    LocalStorageRange range;
    if (!acceptableName(fileName) || offset < 0 || length < 0) {
        return range;
    }
    const std::string path = m_storagePath + "/" + fileName;
    struct stat info {};
    if (!Nv::checkIsFileExsit(path) || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return LocalStorageReader::getStorageRange(fileName, offset, length); // as getStorage answers
    }
    // One open file serves every range of one clip while any is held (a
    // play asks for a clip's ranges one after the other); a file put in the
    // name's place since is opened anew.
    std::shared_ptr<OpenClip> clip = m_openClip.lock();
    if (!clip || clip->path != path || clip->device != info.st_dev || clip->inode != info.st_ino) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat opened {};
        if (fd < 0 || fstat(fd, &opened) != 0) {
            if (fd >= 0) {
                close(fd);
            }
            return LocalStorageReader::getStorageRange(fileName, offset, length);
        }
        clip = std::make_shared<OpenClip>(fd);
        clip->device = opened.st_dev;
        clip->inode = opened.st_ino;
        clip->path = path;
        info = opened;
        m_openClip = clip;
    }
    range.exists = true;
    range.fileSize = static_cast<int64_t>(info.st_size);
    const int64_t remaining = range.fileSize - offset;
    const int64_t want = length == 0 ? remaining : std::min<int64_t>(length, remaining);
    if (want <= 0) {
        return range;
    }
    range.size = static_cast<size_t>(want);
    range.keep = clip;
    range.readInto = [clip, offset, want](char* buffer) {
        return clip->read(offset, static_cast<size_t>(want), buffer);
    };
    return range;
}

void LocalStorage::setGoogleToken(std::string token) {
    if (m_drive) {
        m_drive->setGoogleToken(token);
    }
}

void LocalStorage::setGoogleRefreshToken(std::string token) {
    if (m_drive) {
        m_drive->setGoogleRefreshToken(token);
    }
}

void LocalStorage::setCurFolderID(std::string id) {
    if (m_drive) {
        m_drive->setCurFolderID(id);
    }
}

std::string LocalStorage::getCurFolderName() const {
    SGTime now;
    now.init();
    return now.getAllTimeString5();
}

} // namespace hub
