#include "app/hub/store/CloudCache.h"

#include "app/account/AccountData.h"
#include "app/common/Utils.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "app/net/ConnectState.h"
#include "app/recordings/ClipLayout.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

#include <cstring>

namespace hub {

namespace {

constexpr uint32_t kContinuousSeconds = 59; // a key frame in a later second closes the clip
constexpr uint32_t kMotionLiveSeconds = 15;
constexpr uint32_t kMotionFirstSeconds = 3;
constexpr uint32_t kLastSlot = 69;
constexpr uint64_t kHourMs = 3600000;

} // namespace

// ----- The default environment: the account store, the link, camera mode --

bool CloudCacheEnvironment::isContinuous(uint32_t cameraId) {
    return AccountData::getInstance()->checkCameraRecordingType(cameraId);
}
StorageSpaceData CloudCacheEnvironment::storageSpace(uint32_t cameraId) {
    return AccountData::getInstance()->getStorageSpaceDataByCameraId(cameraId);
}
bool CloudCacheEnvironment::hasSchedule(uint32_t cameraId) {
    return AccountData::getInstance()->checkIsHaveSchedule(cameraId);
}
uint32_t CloudCacheEnvironment::ownCameraId() { return AccountData::getInstance()->getCameraInfo().id; }
std::string CloudCacheEnvironment::serverKey() { return AccountData::getInstance()->getServerKey(); }
int CloudCacheEnvironment::recordingType() {
    return static_cast<int>(AccountData::getInstance()->getRecordingType());
}
StorageCredentials CloudCacheEnvironment::storageCredentials() {
    return AccountData::getInstance()->getStorageCredentials();
}
bool CloudCacheEnvironment::connected() { return netlink::session().connectState() == netlink::kConnected; }
void CloudCacheEnvironment::updateBitrateRatio(float ratio) {
    if (registry().updateBitrateRatio) {
        registry().updateBitrateRatio(ratio);
    }
}
std::string CloudCacheEnvironment::b2DownloadHost() {
    return tess::UserDefault::getInstance()->getStringForKey("B2_DOWNLOAD_HOST", "");
}
uint64_t CloudCacheEnvironment::nowMs() { return static_cast<uint64_t>(tess::Clock::wallNow().seconds) * 1000; }

// ----- The cache -------------------------------------------------------------

LocalStorageB2Cache::LocalStorageB2Cache(std::shared_ptr<CloudCacheEnvironment> env)
    : m_env(env ? std::move(env) : std::make_shared<CloudCacheEnvironment>()),
      m_cacheBuffer(new uint8_t[kCacheBufferSize]()), m_uploadBuffer(new uint8_t[kUploadBufferSize]()) {}

LocalStorageB2Cache::~LocalStorageB2Cache() { stop(); }

bool LocalStorageB2Cache::init(uint32_t cameraId) {
    m_uCameraId = cameraId;
    if (m_env->storageSpace(cameraId).id != -1 && m_env->hasSchedule(cameraId)) {
        m_bRecording = true;
    }
    return true;
}

bool LocalStorageB2Cache::IsRuning() {
    std::lock_guard<std::mutex> hold(m_lockRuning);
    return m_bRuning;
}

void LocalStorageB2Cache::setUploadStatus(uint8_t status) {
    std::lock_guard<std::mutex> hold(m_lockUploadStatus);
    m_uUploadStatus = status;
}

uint8_t LocalStorageB2Cache::getUploadStatus() {
    std::lock_guard<std::mutex> hold(m_lockUploadStatus);
    return m_uUploadStatus;
}

void LocalStorageB2Cache::start(const t_VideoHeader& streamHeader, const std::string& extraData) {
    if (IsRuning()) {
        return;
    }
    header = streamHeader;
    m_strExtraData = extraData;
    video_start_time = 0;
    m_uElapsedTime = 0;
    m_uStartTime = 0;
    m_uEndTime = 0;
    m_uUploadExpiredTime = 0;
    packets_size = 0;
    setUploadStatus(0);
    curMotionStatus = 0;
    m_uUploadSaveTime = 0;
    m_uUploadSuccessCount = 0;
    m_uMotionStartTime = 0;
    m_uUploadSize = 0;
    m_uUploadEventTime = 0;
    uUploadFailedCount = 0;
    m_fWaitingUrlTime = 0.0f;
    uCurBitrateRatio = 100;
    m_curCacheData = CacheData();
    m_bConstRecording = false;
    clearCacheData();
    header.length = 0;
    clearKeyIndex(header);
    m_pendingReports.clear();
    m_session.reset();
    if (CloudUploader* uploader = registry().cloudUploader) {
        m_session = uploader->openSession([this] { return IsRuning(); });
    }
    {
        std::lock_guard<std::mutex> hold(m_lockRuning);
        m_bRuning = true;
    }
    m_pUploadThread.start([this](const std::atomic<bool>&) { UpLoadFileThread2(this); });
}

void LocalStorageB2Cache::stop() {
    {
        std::lock_guard<std::mutex> hold(m_lockRuning);
        m_bRuning = false;
    }
    if (m_pUploadThread.joinable()) {
        m_pUploadThread.join();
    }
    m_session.reset();
    setUploadStatus(0);
}

void LocalStorageB2Cache::updateUrl(uint32_t sequence, const std::string& uploadUrl, const std::string& token) {
    std::lock_guard<std::mutex> hold(m_lockUploadStatus);
    if (sequence != m_uUrlRequestSeq) {
        return;
    }
    m_strAuthorizationToken = token;
    m_strUploadUrl = uploadUrl;
    m_bWaitingUrl = false;
}

void LocalStorageB2Cache::pushCacheData(const CacheData& data) {
    std::lock_guard<std::mutex> hold(m_lockCacheData);
    while (m_listCacheData.size() >= kPreRecordGops) {
        m_listCacheData.pop_front();
    }
    m_listCacheData.push_back(data);
}

void LocalStorageB2Cache::clearCacheData() {
    std::lock_guard<std::mutex> hold(m_lockCacheData);
    m_listCacheData.clear();
}

void LocalStorageB2Cache::clipReset() {
    clearKeyIndex(header);
    std::memset(m_cacheBuffer.get(), 0, kCacheBufferSize);
    header.length = 0;
    m_uStartTime = m_env->nowMs();
    m_uElapsedTime = 0;
    packets_size = 0;
}

bool LocalStorageB2Cache::indexKeyFrame(uint32_t second, uint32_t offset, uint32_t size) {
    if (second > kLastSlot) {
        return false;
    }
    if (second != 0 && (header.key_offset[second] != 0 || second <= header.length)) {
        return false;
    }
    header.key_offset[second] = offset;
    header.key_size[second] = size;
    header.length = static_cast<uint16_t>(second);
    return true;
}

bool LocalStorageB2Cache::takeMotionStatus(uint8_t status) {
    if (status == 0) {
        curMotionStatus = 0;
    } else if (status == 1 && curMotionStatus == 0) {
        curMotionStatus = 1;
        m_uMotionStartTime = m_env->nowMs();
        return true;
    }
    return false;
}

bool LocalStorageB2Cache::timeKeyFrame(uint32_t timestamp) {
    if (video_start_time == 0) {
        m_uStartTime = m_env->nowMs();
        video_start_time = timestamp;
    }
    if (timestamp < video_start_time) {
        return false;
    }
    m_uElapsedTime = timestamp - video_start_time;
    return true;
}

bool LocalStorageB2Cache::writeKeyFrame(uint32_t second, const std::string& data, bool& written) {
    if (!indexKeyFrame(second, packets_size, static_cast<uint32_t>(data.size()))) {
        tess::log("not offset keyframe, get rid of it\n");
        return false;
    }
    written = writePiece(data);
    return true;
}

void LocalStorageB2Cache::clipFull(uint32_t timestamp, void (LocalStorageB2Cache::*handOverBy)()) {
    m_uEndTime = m_uStartTime + static_cast<uint64_t>(m_uElapsedTime / 1000) * 1000;
    if (m_env->isContinuous(m_uCameraId)) {
        (this->*handOverBy)();
    }
    video_start_time = timestamp;
    clipReset();
}

bool LocalStorageB2Cache::writePiece(const std::string& data) {
    if (static_cast<uint64_t>(packets_size) + data.size() > kCacheBufferSize) {
        return false;
    }
    std::memcpy(m_cacheBuffer.get() + packets_size, data.data(), data.size());
    packets_size += static_cast<uint32_t>(data.size());
    return true;
}

std::string LocalStorageB2Cache::getEncodeHeader() {
    t_VideoHeader closed = header;
    closed.header_type = 0xF2;
    const std::string video = m_strExtraData.substr(0, std::min<size_t>(header.video_extra_size,
                                                                      m_strExtraData.size()));
    const std::string audio = m_strExtraData.substr(video.size());
    size_t cut = 0;
    std::string block = cliplayout::sealClipHead(closed, video, audio, m_env->serverKey(), &cut);
    if (cut != 0) {
        tess::log("LocalStorageB2Cache: %zu bytes of extradata of camera %u do not fit the head and were cut", cut,
                  m_uCameraId);
    }
    return block;
}

bool LocalStorageB2Cache::appendCacheFile(uint32_t, bool isKeyFrame, uint32_t timestamp, const std::string& data,
                                          uint8_t* motionStatus) {
    if (m_env->isContinuous(m_uCameraId)) {
        if (!m_bConstRecording) {
            m_bConstRecording = true;
            clipReset();
        }
        recordingPushData(isKeyFrame, timestamp, data, motionStatus);
    } else {
        if (m_bConstRecording) {
            m_bConstRecording = false;
            clipReset();
        }
        motionPushData(isKeyFrame, timestamp, data, motionStatus);
    }
    return true;
}

bool LocalStorageB2Cache::recordingPushData(bool isKeyFrame, uint32_t timestamp, const std::string& data,
                                            uint8_t* motionStatus) {
    takeMotionStatus(*motionStatus);
    bool written;
    if (isKeyFrame) {
        if (!timeKeyFrame(timestamp)) {
            return false;
        }
        uint32_t second = m_uElapsedTime / 1000;
        // A camera that has become a motion camera closes by the motion
        // rules while an event runs; outside one its clip is discarded.
        const bool continuous = m_env->isContinuous(m_uCameraId);
        uint32_t limit = kContinuousSeconds;
        if (!continuous && curMotionStatus == 1) {
            limit = kMotionFirstSeconds;
        } else if (!continuous && curMotionStatus == 2) {
            limit = kMotionLiveSeconds;
        } else if (!continuous && curMotionStatus == 3) {
            *motionStatus = 0;
            curMotionStatus = 0;
        }
        if (second > limit || packets_size > kSizeSplit) {
            m_uEndTime = m_uStartTime + static_cast<uint64_t>(second) * 1000;
            if (continuous) {
                saveCacheToLocalStorageB2();
            } else if (curMotionStatus == 1 || curMotionStatus == 2) {
                saveCacheToB2ByMotion();
            }
            video_start_time = timestamp;
            clipReset();
            second = 0;
        }
        if (!writeKeyFrame(second, data, written)) {
            return false;
        }
    } else {
        if (packets_size == 0) {
            return true;
        }
        written = writePiece(data);
    }
    if (!written) {
        clipFull(timestamp, &LocalStorageB2Cache::saveCacheToLocalStorageB2);
    }
    return true;
}

bool LocalStorageB2Cache::flushPreRecord(uint32_t timestamp) {
    std::lock_guard<std::mutex> hold(m_lockCacheData);
    if (m_listCacheData.size() < kPreRecordGops) {
        return false;
    }
    // The newest GOPs that fit the clip buffer and the index's seconds.
    auto first = m_listCacheData.begin();
    for (;;) {
        uint64_t bytes = 0;
        for (auto it = first; it != m_listCacheData.end(); ++it) {
            bytes += it->strData.size();
        }
        const uint32_t span = (m_listCacheData.back().uTimestamp - first->uTimestamp) / 1000;
        if ((bytes <= kCacheBufferSize && span <= kLastSlot) || std::next(first) == m_listCacheData.end()) {
            break;
        }
        ++first;
    }
    packets_size = 0;
    m_uStartTime = first->uTime;
    clearKeyIndex(header);
    header.length = 0;
    for (auto it = first; it != m_listCacheData.end(); ++it) {
        const uint32_t second = (it->uTimestamp - first->uTimestamp) / 1000;
        if (it->strData.size() > kCacheBufferSize - packets_size ||
            !indexKeyFrame(second, packets_size, it->uKeyFrameSize)) {
            tess::log("not offset keyframe, get rid of it -currentIndex:%u -offsetValue:%u -lastIndex:%u\n", second,
                      second <= kLastSlot ? header.key_offset[second] : 0u, static_cast<unsigned>(header.length));
            packets_size = 0;
            return false;
        }
        writePiece(it->strData);
    }
    m_uEndTime = first->uTime + static_cast<uint64_t>((timestamp - first->uTimestamp) / 1000) * 1000;
    m_listCacheData.clear();
    saveCacheToB2ByMotion();
    return true;
}

bool LocalStorageB2Cache::motionPushData(bool isKeyFrame, uint32_t timestamp, const std::string& data,
                                         uint8_t* motionStatus) {
    if (takeMotionStatus(*motionStatus)) {
        video_start_time = 0;
    }
    size_t preRecorded;
    {
        std::lock_guard<std::mutex> hold(m_lockCacheData);
        preRecorded = m_listCacheData.size();
    }
    if (curMotionStatus == 0 || (curMotionStatus == 1 && preRecorded < kPreRecordGops)) {
        if (isKeyFrame) {
            if (!m_curCacheData.strData.empty()) {
                pushCacheData(m_curCacheData);
            }
            m_curCacheData.strData = data;
            m_curCacheData.uTimestamp = timestamp;
            m_curCacheData.uKeyFrameSize = static_cast<uint32_t>(data.size());
            m_curCacheData.uTime = m_env->nowMs();
        } else if (!m_curCacheData.strData.empty()) {
            m_curCacheData.strData += data;
        }
        return true;
    }
    bool written;
    if (isKeyFrame) {
        if (curMotionStatus == 1) {
            if (!flushPreRecord(timestamp)) {
                return false;
            }
        } else if (curMotionStatus == 2) {
            if (m_uElapsedTime / 1000 > kMotionLiveSeconds || packets_size > kSizeSplit) {
                m_uEndTime = m_uStartTime + static_cast<uint64_t>(m_uElapsedTime / 1000) * 1000;
                saveCacheToB2ByMotion();
                video_start_time = timestamp;
            }
        } else if (curMotionStatus == 3) {
            *motionStatus = 0;
            curMotionStatus = 0;
        }
        if (!timeKeyFrame(timestamp)) {
            return false;
        }
        uint32_t second = m_uElapsedTime / 1000;
        if (second > kLastSlot) {
            // Past the index: the key frame closes the clip and opens the next.
            m_uEndTime = m_uStartTime + static_cast<uint64_t>(second) * 1000;
            saveCacheToB2ByMotion();
            video_start_time = timestamp;
            m_uElapsedTime = 0;
            second = 0;
        }
        if (!writeKeyFrame(second, data, written)) {
            return false;
        }
    } else {
        if (packets_size == 0) {
            return true;
        }
        written = writePiece(data);
        if (written) {
            m_curCacheData.strData += data;
        }
    }
    if (!written) {
        clipFull(timestamp, &LocalStorageB2Cache::saveCacheToB2ByMotion);
    }
    return true;
}

bool LocalStorageB2Cache::handOver(const StorageSpaceData& space, uint64_t expiredTime, bool stampedWithStart) {
    if (getUploadStatus() != 0) {
        return false;
    }
    const std::string block = getEncodeHeader();
    if (block.size() != kHeadSize) {
        tess::log("LocalStorageB2Cache: no head for camera %u (server key refused); the clip is dropped", m_uCameraId);
        return false;
    }
    std::memcpy(m_uploadBuffer.get(), block.data(), kHeadSize);
    std::memcpy(m_uploadBuffer.get() + kHeadSize, m_cacheBuffer.get(), packets_size);
    m_uUploadSize = packets_size + kHeadSize;
    m_uUploadStartTime = m_uStartTime;
    m_uUploadEndTime = m_uEndTime;
    m_uUploadSaveTime = m_env->nowMs();
    m_uUploadEventTime = stampedWithStart ? m_uStartTime : m_uMotionStartTime;
    m_uMotionStartTime = 0;
    m_uUploadExpiredTime = expiredTime;
    strFileName = space.period_prefix + std::to_string(m_uCameraId) + "_" +
                  std::to_string(static_cast<long long>(m_uUploadSaveTime)) + ".fm";
    setUploadStatus(1);
    return true;
}

void LocalStorageB2Cache::bitrateAfterHandOver(bool handedOver) {
    if (m_uCameraId != m_env->ownCameraId()) {
        return;
    }
    if (handedOver) {
        if (uUploadFailedCount == 0 && uCurBitrateRatio < 100) {
            if (++m_uUploadSuccessCount > 5) {
                uCurBitrateRatio = static_cast<uint8_t>(std::min(100, uCurBitrateRatio + 5));
                m_uUploadSuccessCount = 0;
                m_env->updateBitrateRatio(uCurBitrateRatio / 100.0f);
            }
        } else {
            uUploadFailedCount = 0;
            m_uUploadSuccessCount = 0;
        }
        return;
    }
    ++uUploadFailedCount;
    uCurBitrateRatio = static_cast<uint8_t>(std::max(20, uCurBitrateRatio - 10));
    m_env->updateBitrateRatio(uCurBitrateRatio / 100.0f);
}

void LocalStorageB2Cache::saveCacheToLocalStorageB2() {
    const StorageSpaceData space = m_env->storageSpace(m_uCameraId);
    if (!m_env->connected()) {
        m_bRecording = false;
        tess::log("LinuxNetMgr::getInstance()->GetConnectState() != 1");
    } else if (space.id == -1 || !m_env->hasSchedule(m_uCameraId)) {
        m_bRecording = false;
        tess::log("error saveCacheToLocalStorageB2 spaceData.iBillingId:%d", space.id);
        sendNote("error saveCacheToLocalStorageB2 cameraId:" + std::to_string(m_uCameraId) +
                 "spaceData.iBillingId:" + std::to_string(space.id));
    } else if (m_session) {
        const uint64_t expiry = space.plan_period >= 24 && space.plan_period <= 720
                                    ? m_uStartTime + static_cast<uint64_t>(space.plan_period) * kHourMs
                                    : m_uStartTime + 4 * kHourMs;
        const bool handedOver = handOver(space, expiry, false);
        if (handedOver) {
            m_bRecording = true;
        }
        bitrateAfterHandOver(handedOver);
    }
    curMotionStatus = 3;
    m_uMotionStartTime = 0;
}

void LocalStorageB2Cache::saveCacheToB2ByMotion() {
    const StorageSpaceData space = m_env->storageSpace(m_uCameraId);
    if (!m_env->connected()) {
        m_bRecording = false;
        tess::log("saveCacheToB2ByMotion LinuxNetMgr::getInstance()->GetConnectState() != 1");
    } else if (space.id == -1 || !m_env->hasSchedule(m_uCameraId)) {
        m_bRecording = false;
        tess::log("error saveCacheToB2ByMotion spaceData.iBillingId:%d", space.id);
    } else {
        m_bRecording = true;
        const uint64_t expiry = space.plan_period >= 24
                                    ? m_uStartTime + static_cast<uint64_t>(space.plan_period) * kHourMs
                                    : m_uStartTime + 24 * kHourMs;
        if (m_session) {
            handOver(space, expiry, curMotionStatus == 2); // the live clip is stamped with its own start
        }
    }
    if (curMotionStatus == 1) {
        curMotionStatus = 2;
    } else if (curMotionStatus == 2) {
        curMotionStatus = 3;
    }
    clipReset();
}

void LocalStorageB2Cache::sendNote(const std::string& text) {
    (void)netlink::session().sendFrame(FRAME_CMD_NET_ERROR, FRAME_CMD_REQ, text, kCryptoNone, netlink::kServerAddress);
}

} // namespace hub
