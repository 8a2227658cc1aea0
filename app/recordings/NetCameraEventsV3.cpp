#include "app/recordings/NetCameraEventsV3.h"

#include "app/account/AccountData.h"
#include "app/recordings/RecordingHooks.h"
#include "app/recordings/RecordingsArea.h"
#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cinttypes>
#include <iterator>

namespace {

// Ids of queued requests: 1 first, never reused; 0 means no request.
uint64_t requestNumber = 1;

// The playlist's queue behind the readers' narrow interface.
class PlaylistQueue : public KeptAliveQueue {
public:
    uint64_t pushRequest(const std::string& host, const KeptAliveRequest& request, const void* owner,
                         std::function<void(const KeptAliveResponse&)> callback) override {
        HttpKeepLiveClient::t_Request queued;
        queued.strPath = request.strPath;
        queued.strTag = request.strTag;
        queued.rangeStart = request.rangeStart;
        queued.rangeEnd = request.rangeEnd;
        queued.owner = owner;
        queued.callback = [callback = std::move(callback)](HttpKeepLiveClient::t_ResponseData data) {
            if (callback) {
                KeptAliveResponse response;
                response.requestId = data.requestId;
                response.code = data.code;
                response.strTag = std::move(data.strTag);
                response.strHeaders = std::move(data.strHeaders);
                response.strBody = std::move(data.strBody);
                callback(response);
            }
            return true;
        };
        return NetCameraEventsV3::getInstance()->pushRequest(host, std::move(queued));
    }
    void withdrawRequests(const void* owner) override { NetCameraEventsV3::getInstance()->withdrawRequests(owner); }
};

PlaylistQueue playlistQueue;

} // namespace

namespace recordings {

void registerRecordingsArea() {
    setKeptAliveQueue(&playlistQueue);
    registerRecordingScreens();
}

} // namespace recordings

NetCameraEventsV3* NetCameraEventsV3::m_pNetCameraEventsV3 = nullptr;

NetCameraEventsV3* NetCameraEventsV3::getInstance() {
    if (m_pNetCameraEventsV3 == nullptr) {
        m_pNetCameraEventsV3 = new NetCameraEventsV3();
    }
    return m_pNetCameraEventsV3;
}

NetCameraEventsV3::NetCameraEventsV3()
    : m_curCache(m_listCameraEvent.end()), m_strServerKey(AccountData::getInstance()->getServerKey()) {
    // The one playlist hears the hub-stored sources from its first moment.
    setPlaylistNotices(this);
}

// ----- The list -------------------------------------------------------------------

void NetCameraEventsV3::updateCacheList(const std::vector<VideoRecordData>& list) {
    if (!list.empty() && list.size() == m_listCameraEvent.size() && list.front().url == m_listCameraEvent.front().strUrl &&
        list.back().url == m_listCameraEvent.back().strUrl) {
        tess::log("NetCameraEventsV3::updateCacheList 1");
        return;
    }
    clear();
    clearRequestList();
    tess::log("NetCameraEventsV3::updateCacheList 2");
    m_curPlayIndex = -1;
    m_curCache = m_listCameraEvent.end();
    for (const VideoRecordData& item : list) {
        CameraEvent entry;
        entry.strUrl = item.url;
        entry.strHost = item.host;
        m_listCameraEvent.push_back(entry);
    }
    m_curCache = m_listCameraEvent.end();
}

void NetCameraEventsV3::setCurCacheByIndex(int n, int offset) {
    if (n < 1 || static_cast<size_t>(n) > m_listCameraEvent.size()) {
        return;
    }
    m_curPlayIndex = n;
    m_curCache = std::next(m_listCameraEvent.begin(), n - 1);
    m_curCache->offset = offset;
}

NetCameraEventsV3::CameraEvent* NetCameraEventsV3::getCurCache() { return hasCurrent() ? &*m_curCache : nullptr; }

NetCameraEventsV3::CameraEvent NetCameraEventsV3::getArchive() {
    if (!hasCurrent()) {
        return CameraEvent();
    }
    CameraEvent copy = *m_curCache;
    copy.file = nullptr;
    return copy;
}

t_VideoHeader NetCameraEventsV3::getHeader() {
    if (!hasCurrent() || m_curCache->file == nullptr) {
        return t_VideoHeader{};
    }
    return m_curCache->file->getHeader();
}

std::string NetCameraEventsV3::getVideoExtradata() {
    return hasCurrent() && m_curCache->file ? m_curCache->file->getVideoExtradata() : std::string();
}

std::string NetCameraEventsV3::getAudioExtradate() {
    return hasCurrent() && m_curCache->file ? m_curCache->file->getAudioExtradate() : std::string();
}

NetCameraFileV3* NetCameraEventsV3::openSource(CameraEvent& entry, int code, const DataCallback& callback) {
    NetCameraFileV3* made = NetCameraFileV3::createFile(entry.strHost, entry.strUrl, m_srcAddrId, m_strServerKey,
                                                        m_strCameraKey, entry.offset, code, m_bP2P);
    if (made == nullptr) {
        return nullptr;
    }
    entry.file = made;
    made->retain();
    made->start(entry.offset, code, callback);
    return made;
}

void NetCameraEventsV3::releaseSource(NetCameraFileV3*& file) {
    if (file != nullptr) {
        file->stop();
        file->release();
        file = nullptr;
    }
}

// ----- Play -------------------------------------------------------------------------

void NetCameraEventsV3::restart(uint32_t srcAddrId, int index, int offset, int step, bool p2p) {
    m_bRunning = true;
    m_bStartPlay = true;
    stopAll();
    m_srcAddrId = srcAddrId;
    m_curPlayIndex = index;
    m_fastSec = static_cast<uint32_t>(step);
    m_bP2P = p2p;
    m_packetCount = 0;
    m_bFetchFailed = false;
    m_playMode = step != 0 ? 2 : 1;
    m_preloadCount = 2;
    setCurCacheByIndex(index, offset);
    updateList(0);
}

void NetCameraEventsV3::updateList(int position) {
    if (!hasCurrent()) {
        return;
    }
    if (m_fastSec == 0) {
        if (position < 0 || position >= m_preloadCount) {
            return;
        }
        auto at = m_curCache;
        for (int i = 0; i < position && at != m_listCameraEvent.end(); ++i) {
            ++at;
        }
        if (at == m_listCameraEvent.end()) {
            return;
        }
        if (at->file == nullptr) {
            openSource(*at, 0, nullptr);
        } else if (!at->file->getIsRunning()) {
            at->file->start(at->offset, 0, nullptr);
        }
        return;
    }
    int finished = 0;
    int walked = 0;
    for (auto at = m_curCache; at != m_listCameraEvent.end() && walked < m_preloadCount && finished <= 3;
         ++at, ++walked) {
        if (at->file == nullptr) {
            openSource(*at, static_cast<int>(m_fastSec), nullptr);
        } else if (at->file->getStatus() == NetCameraFileV3::CameraFile_Complete) {
            ++finished;
        } else if (!at->file->getIsRunning()) {
            at->file->start(at->offset, static_cast<int>(m_fastSec), nullptr);
        }
    }
}

bool NetCameraEventsV3::nextFile() {
    tess::log("NetCameraEventsV3::nextFile()");
    if (hasCurrent() && m_curCache->file != nullptr) {
        m_curCache->file->stop();
    }
    m_packetCount = 0;
    if (!hasCurrent() || m_curPlayIndex < 0 || static_cast<size_t>(m_curPlayIndex) >= m_listCameraEvent.size()) {
        return false;
    }
    m_curPlayIndex += 1;
    ++m_curCache;
    updateList(0);
    return true;
}

int NetCameraEventsV3::getPacket(std::string& packet) {
    // Each pass that moves to the next entry advances the current one, so
    // this ends within the number of entries.
    for (;;) {
        if (!m_bRunning || m_playMode == 3 || m_listCameraEvent.empty() || !hasCurrent()) {
            return GetPacket_Finished;
        }
        CameraEvent& entry = *m_curCache;
        if (entry.file == nullptr) {
            if (!nextFile()) {
                return GetPacket_Finished;
            }
            tess::log("====> ### NextFile ###\n");
            continue;
        }
        const GetPacketStatus status = entry.file->getPacket(packet);
        if (status == GetPacket_Success) {
            m_bFetchFailed = false;
            uint32_t timestamp = 0; // a packet too short for one keeps 0
            (void)tess::bytes::readU32BE(packet, 1, &timestamp);
            if (m_packetCount == 0) {
                first_timestamp = timestamp;
                const t_VideoHeader header = getHeader();
                video_length = header.length;
                vodeo_timebase = header.time_base;
                tess::log("packetstatus == GetPacketStatus::GetPacket_Success m_callback");
                if (m_callback) {
                    m_callback(getArchive(), header, getVideoExtradata(), getAudioExtradate());
                }
            }
            m_packetCount += 1;
            if (m_fastSec != 0) {
                updateList(0);
            } else if (vodeo_timebase != 0 &&
                       video_length - (timestamp - first_timestamp) / vodeo_timebase < kPreloadSeconds) {
                updateList(1);
            }
            return GetPacket_Success;
        }
        if ((status == GetPacket_StartTimedOut || status == GetPacket_DataTimedOut) && entry.retryCount < 1) {
            const int32_t second = entry.file->getCurrentSec();
            entry.retryCount += 1;
            entry.file->stop();
            entry.file->start(second, static_cast<int>(m_fastSec), nullptr);
            return GetPacket_Waiting;
        }
        if (status == GetPacket_StartTimedOut || status == GetPacket_DataTimedOut || status == GetPacket_Stopped ||
            status == GetPacket_Finished) {
            m_bFetchFailed = status == GetPacket_StartTimedOut ||
                             (status == GetPacket_Stopped && entry.file->getFetchFailed());
            if (!nextFile()) {
                return GetPacket_EndOfList;
            }
            tess::log("====> ### NextFile ###\n");
            continue;
        }
        return status;
    }
}

void NetCameraEventsV3::getVideoData(const std::vector<VideoRecordData>& list, uint32_t srcAddrId,
                                     const std::string& host, const std::string& path, int playIndex, int offset,
                                     DataCallback callback, bool p2p) {
    if (offset < 0 || offset > kMaxOffset) {
        tess::log("error offset < 0 || offset > 70 strUrl:%s curPlayIndex:%d", path.c_str(), playIndex);
        return;
    }
    size_t pending = 0;
    {
        AutoLinuxLock hold(&m_requestLock);
        pending = m_RequestList.size();
        tess::log("NetCameraEventsV3::pushRequest m_RequestList.size():%lu", static_cast<unsigned long>(pending));
    }
    if (pending > kBreakPointPendingLimit) {
        return;
    }
    m_bRunning = true;
    m_bStartPlay = true;
    m_srcAddrId = srcAddrId;
    m_fastSec = 0;
    m_bP2P = p2p;
    m_preloadCount = 0;
    m_playMode = 3;
    if (hasCurrent() && m_curCache->file != nullptr && m_curCache->strUrl == path && m_curCache->offset == offset) {
        return;
    }
    updateCacheList(list);
    if (playIndex < 1 || static_cast<size_t>(playIndex) > m_listCameraEvent.size()) {
        tess::log("error strUrl:%s curPlayIndex:%d", path.c_str(), playIndex);
        return;
    }
    tess::log("strUrl:%s curPlayIndex:%d", path.c_str(), playIndex);
    setCurCacheByIndex(playIndex, offset);
    CameraEvent& entry = *m_curCache;
    if (entry.file != nullptr) {
        entry.file->start(offset, kBreakPointCode, std::move(callback));
        return;
    }
    NetCameraFileV3* made =
        NetCameraFileV3::createFile(host, path, srcAddrId, m_strServerKey, m_strCameraKey, offset, kBreakPointCode, p2p);
    if (made != nullptr) {
        entry.file = made;
        made->retain();
        tess::log("NetCameraFileV3::createFile->start offset%d", offset);
        made->start(offset, kBreakPointCode, std::move(callback));
    }
}

bool NetCameraEventsV3::getMotionVideoData(uint32_t srcAddrId, const std::string& host, const std::string& path, int,
                                           int offset, DataCallback callback, bool p2p) {
    if (offset < 0 || offset > kMaxOffset) {
        return false;
    }
    m_bRunning = true;
    if (m_BreakPointDownload2 != nullptr) {
        if (m_BreakPointDownload2->getIsRunning()) {
            return false;
        }
        if (m_BreakPointDownload2->getPath() == path) {
            m_BreakPointDownload2->start(offset, kThumbnailCode, std::move(callback));
            return true;
        }
        tess::log("m_BreakPointDownload2->getUrl() %s  strUrl %s", m_BreakPointDownload2->getPath().c_str(),
                  path.c_str());
        releaseSource(m_BreakPointDownload2);
    }
    NetCameraFileV3* made =
        NetCameraFileV3::createFile(host, path, srcAddrId, m_strServerKey, m_strCameraKey, offset, kThumbnailCode, p2p);
    if (made != nullptr) {
        m_BreakPointDownload2 = made;
        made->retain();
        made->start(offset, kThumbnailCode, std::move(callback));
    }
    return true;
}

// ----- Stopping and resetting -------------------------------------------------------

void NetCameraEventsV3::stopAll() {
    for (CameraEvent& entry : m_listCameraEvent) {
        entry.offset = 0;
        entry.retryCount = 0;
        if (entry.file != nullptr) {
            entry.file->stop();
        }
    }
}

void NetCameraEventsV3::stop() {
    m_bRunning = false;
    m_bStartPlay = false;
    m_bSDPlayNoFile = false;
    stopAll();
    clearRequestList();
}

void NetCameraEventsV3::clear() {
    // The current entry goes with the entries.
    m_curCache = m_listCameraEvent.end();
    m_curPlayIndex = -1;
    while (!m_listCameraEvent.empty()) {
        releaseSource(m_listCameraEvent.front().file);
        m_listCameraEvent.pop_front();
    }
    m_curCache = m_listCameraEvent.end();
    m_packetCount = 0;
}

void NetCameraEventsV3::clearAll() {
    m_bRunning = false;
    m_bStartPlay = false;
    m_bSDPlayNoFile = false;
    m_curPlayIndex = -1;
    m_curCache = m_listCameraEvent.end();
    clear();
    clearRequestList();
    clearHttpKeepLiveClientList();
    releaseSource(m_BreakPointDownload2);
}

// ----- The request queue ------------------------------------------------------------

uint64_t NetCameraEventsV3::pushRequest(const std::string& host, HttpKeepLiveClient::t_Request request) {
    if (host.empty()) {
        return 0;
    }
    if (host != m_strLastHost || m_listHttpKeepLiveClient.empty()) {
        tess::log("m_strLastHost %s  strHost: %s", m_strLastHost.c_str(), host.c_str());
        clearRequestList();
        clearHttpKeepLiveClientList();
        m_strLastHost = host;
        createHttpKeepLiveClient(host, kClientsPerHost);
    }
    if (request.strTag.empty()) {
        return 0;
    }
    request.requestId = requestNumber++;
    request.bTaken = false;
    request.bAnswered = false;
    const uint64_t id = request.requestId;
    {
        AutoLinuxLock hold(&m_requestLock);
        tess::log("NetCameraEventsV3::pushRequest m_RequestList.size():%lu",
                  static_cast<unsigned long>(m_RequestList.size()));
        if (m_RequestList.size() > kPendingLimit) {
            tess::log("NetCameraEventsV3::pushRequest m_RequestList.size() > 100");
            m_RequestList.pop_back();
        }
        m_RequestList.push_back(std::move(request));
    }
    // Idle workers sleep until told; a busy one looks again after its transfer.
    for (HttpKeepLiveClient* client : m_listHttpKeepLiveClient) {
        client->requestQueued();
    }
    return id;
}

HttpKeepLiveClient::t_Request NetCameraEventsV3::getRequest() {
    AutoLinuxLock hold(&m_requestLock);
    for (HttpKeepLiveClient::t_Request& request : m_RequestList) {
        if (!request.bTaken) {
            request.bTaken = true;
            return request;
        }
    }
    return HttpKeepLiveClient::t_Request();
}

void NetCameraEventsV3::responseCallback(HttpKeepLiveClient::t_ResponseData response) {
    AutoLinuxLock hold(&m_requestLock);
    for (auto at = m_RequestList.begin(); at != m_RequestList.end(); ++at) {
        if (at->requestId == response.requestId) {
            at->response = std::move(response);
            at->bAnswered = true;
            pushRequestOK(std::move(*at));
            m_RequestList.erase(at);
            return;
        }
    }
}

void NetCameraEventsV3::pushRequestOK(HttpKeepLiveClient::t_Request request) {
    AutoLinuxLock hold(&m_requestOKLock);
    m_RequestOKList.push_back(std::move(request));
}

void NetCameraEventsV3::update(float) {
    {
        AutoLinuxLock hold(&m_requestOKLock);
        for (HttpKeepLiveClient::t_Request& request : m_RequestOKList) {
            m_handingBack.push_back(std::move(request));
        }
        m_RequestOKList.clear();
    }
    // No lock is held here: callbacks may queue, withdraw or drop requests.
    while (!m_handingBack.empty()) {
        HttpKeepLiveClient::t_Request request = std::move(m_handingBack.front());
        m_handingBack.pop_front();
        if (request.callback) {
            request.callback(request.response);
        }
    }
}

void NetCameraEventsV3::removeRequest(uint64_t requestId) {
    tess::log("NetCameraEventsV3::removeRequest requestId:%llu", static_cast<unsigned long long>(requestId));
    AutoLinuxLock hold(&m_requestLock);
    for (auto at = m_RequestList.begin(); at != m_RequestList.end(); ++at) {
        if (at->requestId == requestId) {
            m_RequestList.erase(at);
            return;
        }
    }
}

void NetCameraEventsV3::clearRequestList() {
    {
        AutoLinuxLock hold(&m_requestLock);
        m_RequestList.clear();
    }
    {
        AutoLinuxLock hold(&m_requestOKLock);
        m_RequestOKList.clear();
    }
    m_handingBack.clear();
}

void NetCameraEventsV3::withdrawRequests(const void* owner) {
    const auto ownedBy = [owner](const HttpKeepLiveClient::t_Request& request) { return request.owner == owner; };
    {
        AutoLinuxLock hold(&m_requestLock);
        m_RequestList.remove_if(ownedBy);
    }
    {
        AutoLinuxLock hold(&m_requestOKLock);
        m_RequestOKList.erase(std::remove_if(m_RequestOKList.begin(), m_RequestOKList.end(), ownedBy),
                              m_RequestOKList.end());
    }
    m_handingBack.erase(std::remove_if(m_handingBack.begin(), m_handingBack.end(), ownedBy), m_handingBack.end());
}

void NetCameraEventsV3::createHttpKeepLiveClient(const std::string& host, int count) {
    if (count < 1 || count > 5 || host.empty()) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        m_listHttpKeepLiveClient.push_back(new HttpKeepLiveClient(host, *this));
    }
}

void NetCameraEventsV3::clearHttpKeepLiveClientList() {
    tess::log("NetCameraEventsV3::clearHttpKeepLiveClientList start");
    m_strLastHost.clear();
    // Every worker is told first, so that stalled transfers end together.
    for (HttpKeepLiveClient* client : m_listHttpKeepLiveClient) {
        client->askToStop();
    }
    for (HttpKeepLiveClient* client : m_listHttpKeepLiveClient) {
        delete client;
    }
    m_listHttpKeepLiveClient.clear();
    tess::log("NetCameraEventsV3::clearHttpKeepLiveClientList end");
}

size_t NetCameraEventsV3::pendingCount() {
    AutoLinuxLock hold(&m_requestLock);
    return m_RequestList.size();
}

std::vector<uint64_t> NetCameraEventsV3::pendingIds() {
    AutoLinuxLock hold(&m_requestLock);
    std::vector<uint64_t> ids;
    for (const auto& request : m_RequestList) {
        ids.push_back(request.requestId);
    }
    return ids;
}
