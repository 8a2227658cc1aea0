/*
 * Plans a clip as byte ranges, fetches them and turns them into records that the consumer pulls
 * one at a time. start() gets the head unless one is already kept, and resHeader() leads to a plan
 * in m_cacheList that updateList() works through, one request at a time. Answers from the network
 * and from the local store meet in storeChunk(), which asks for the next range; takePacket()
 * deciphers a range only when the reader reaches it. Break-point play goes round that plan: its
 * key units wait in m_listKeyCache and go straight to the callback. stop() empties both lists, so
 * a reference into them must not be used after a call that can end in it.
 */
#include "app/recordings/NetCameraFileService.h"

#include "app/common/Crypto.h"
#include "app/common/QelUtils.h"
#include "app/recordings/ClipLayout.h"
#include "engine/base/ByteOrder.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>

using tess::network::HttpClient;
using tess::network::HttpRequest;
using tess::network::HttpResponse;

namespace {

constexpr const char* kRangeHeader = "Range:  bytes="; // two blanks, as the storage hosts are asked
constexpr const char* kContentLength = "Content-Length: ";
constexpr const char* kContentRange = "Content-Range: bytes ";
constexpr const char* kLineEnd = "\r\n";

// Reads the decimal number that starts at from and ends before the end mark, or at the end of the
// text when the mark is missing. A start of npos or past the text gives 0, as does text that does
// not begin with a number, such as the "*" of an unknown total.
int64_t numberBetween(const std::string& text, size_t from, const char* end) {
    if (from == std::string::npos || from > text.size()) {
        return 0;
    }
    const size_t stop = text.find(end, from);
    const std::string digits = text.substr(from, stop == std::string::npos ? std::string::npos : stop - from);
    return std::strtoll(digits.c_str(), nullptr, 10);
}

// A line per cut record costs more than the cut itself, so the record
// lines are written only when asked for (TESS_LOG_CLIP_RECORDS=1).
// Asked once per start.
bool recordLinesWanted() {
    const char* value = std::getenv("TESS_LOG_CLIP_RECORDS");
    // Only the first character counts, so an empty value, "0" and "01" all leave the lines off.
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}

// One line for a cut record: its type, time and payload size, its whole
// size and the bytes of the unit left after it.
void logRecord(const char* plain, const cliplayout::RecordSpan& span, size_t unitSize) {
    // The span must still count from the start of its unit here, so decryptCache() logs a record
    // before it shifts the offset to the whole buffer. Byte 0 is the type, bytes 1 to 4 the time
    // and bytes 5 to 8 the payload size, both big-endian.
    const unsigned char* head = reinterpret_cast<const unsigned char*>(plain) + span.offset;
    uint32_t timestamp = 0;
    uint32_t size = 0;
    (void)tess::bytes::readU32BE(head, span.size, 1, &timestamp);
    (void)tess::bytes::readU32BE(head, span.size, 5, &size);
    tess::log("### (type=%d,timestamp=%d,data_size=%d)[%u/%lu]", head[0], static_cast<int>(timestamp),
              static_cast<int>(size), static_cast<unsigned>(span.size),
              static_cast<unsigned long>(unitSize - span.offset - span.size));
}

} // namespace

// Field names are matched exactly as spelled, case included. "Content-Range: bytes 0-707/5000"
// gives first 0, last 707 and total 5000; the total is what the head's answer passes on as the
// file size.
RangeInfo httpInfo(const std::string& header) {
    RangeInfo info;
    size_t at = header.find(kContentLength);
    if (at != std::string::npos) {
        info.contentLength = numberBetween(header, at + std::char_traits<char>::length(kContentLength), kLineEnd);
    }
    at = header.find(kContentRange);
    if (at != std::string::npos) {
        at += std::char_traits<char>::length(kContentRange);
        info.first = numberBetween(header, at, "-");
        // Both searches begin at the field's value, so a dash or slash in an earlier header line
        // is not taken for the range's own.
        const size_t dash = header.find('-', at);
        info.last = dash == std::string::npos ? 0 : numberBetween(header, dash + 1, "/");
        const size_t slash = header.find('/', at);
        info.total = slash == std::string::npos ? 0 : numberBetween(header, slash + 1, kLineEnd);
    }
    return info;
}

NetCameraFileService::NetCameraFileService(const std::string& host, const std::string& path, uint32_t srcAddrId,
                                           const std::string& serverKey, const std::string& cameraKey, int offset,
                                           int code)
    : NetCameraFileV3(host, path, srcAddrId, serverKey, cameraKey, offset, code),
      m_isLocalStorageHost(m_strHostname == localStorageHostName()) {
    m_videoHeader.header_type = 0;
    tess::log("NetCameraFileService():%" PRId64, nowSeconds());
}

NetCameraFileService::~NetCameraFileService() {
    stop();
    // The queued requests' callbacks hold a bare pointer to this object, so none may be left in
    // the queue once it is gone.
    keptAliveQueue().withdrawRequests(this);
}

// Chooses the way for the head and the ranges alike. On the local-storage host the port is
// compared with this source's own address id, and a different id gives None without a log line;
// other hosts are chosen by protocol, and the message passed in tells which caller met an unknown
// one.
NetCameraFileService::Route NetCameraFileService::route(const char* protocolError) const {
    if (m_isLocalStorageHost) {
        return m_srcAddrId == m_port ? Route::Local : Route::None;
    }
    if (m_strProtocol == "http" || m_strProtocol == "https") {
        return Route::Http;
    }
    tess::log("%s", protocolError);
    return Route::None;
}

// Begins a new run with fresh counters but keeps the header, the data start and the file size of
// an earlier run, so a second start on the same clip can plan at once. The hold keeps the object
// alive if the callback drops the owner's reference.
void NetCameraFileService::start(int offset, int code, Callback callback) {
    KeepAlive hold(this);
    m_callback = std::move(callback);
    m_bRunning = true;
    m_OFFSET = offset;
    m_fastSec = code;
    // The first range spans one second so that the first records come early; generateFileCache()
    // raises the span to five once it has planned that range.
    m_maxCache = kFirstChunkSeconds;
    m_status = CameraFile_Started;
    m_lastActiveTime = nowSeconds();
    m_timeoutSec = kTimeoutSeconds;
    // -1 means that no range has been deciphered yet, so takePacket() begins with range 0.
    m_curCacheIndex = -1;
    m_curPacketIndex = 0;
    m_headerRetryCount = 0;
    m_bFetchFailed = false;
    m_recordLines = recordLinesWanted();
    // Break-point play keeps the tag because the test at the end of this method needs it to see a
    // head request that is still out.
    if (code != kBreakPointCode) {
        m_strLastTag.clear();
    }
    // A thumbnail fetched by an earlier run is handed over again without any request; stop()
    // leaves m_strResult in place for this.
    if (code == kThumbnailCode && !m_strResult.empty()) {
        m_status = CameraFile_Complete;
        if (handOver(m_strResult)) {
            stop();
        }
        return;
    }
    clearPackets();
    m_videoHeader.header_type = 0;
    if (m_videoHeader.length != 0) {
        // While a break-point head request is out, another start only moves m_OFFSET. The answer
        // then plans from the newest offset, and repeated seeks do not pile up head requests.
        startDownload();
    } else if (code != kBreakPointCode || m_strLastTag != kHeaderTag) {
        reqHeader();
    }
}

// Drops the plan, the waiting key units and the callback, but not the header or m_strResult, which
// a later start() can use. HTTP requests already out are not called back: http_recv() ignores
// their answers while m_bRunning is false.
void NetCameraFileService::stop() {
    m_bRunning = false;
    m_strLastTag.clear();
    m_callback = nullptr;
    m_status = CameraFile_Stopped;
    clearPackets();
    m_cacheList.clear();
    m_listKeyCache.clear();
    keptAliveQueue().withdrawRequests(this);
}

// Gives the second where the plan begins, not the reading position: the front range stays in the
// list while packets are pulled. It is 0 before planning and after stop().
int32_t NetCameraFileService::getCurrentSec() {
    return m_cacheList.empty() ? 0 : static_cast<int32_t>(m_cacheList.front().startSec);
}

// ----- The head ---------------------------------------------------------------

void NetCameraFileService::reqHeader() {
    m_status = CameraFile_HeaderAsked;
    switch (route("error 3273 : protocol error4")) {
    case Route::Http:
        http_send(0, cliplayout::kHeadSize, kHeaderTag);
        break;
    case Route::Local:
        local_getHeader();
        break;
    case Route::None:
        break;
    }
}

// Answers within the call, so a failed read runs through resHeader() and retryDownload() back into
// this method until the head's attempts are used up. A name that is not plain is never passed to
// the store.
void NetCameraFileService::local_getHeader() {
    LocalStorageRead read;
    if (cliplayout::isPlainFileName(m_strFileName)) {
        read = localStorageReader().getStorage(m_strFileName, 0, cliplayout::kHeadSize);
    }
    if (read.exists && read.data.size() == cliplayout::kHeadSize) {
        resHeader(0, read.data, static_cast<uint64_t>(std::max<int64_t>(read.fileSize, 0)));
    } else {
        resHeader(1, std::string(), 0);
    }
}

// Takes the head's answer from each route. A failed or short answer is asked for again; one of
// full size that cannot be used is not.
void NetCameraFileService::resHeader(int error, const std::string& data, uint64_t fileSize) {
    if (error != 0 || data.size() < cliplayout::kHeadSize) {
        retryDownload(kHeadRetrySecond);
        return;
    }
    cliplayout::ClipHead head;
    std::string plain;
    const cliplayout::HeadResult result = cliplayout::readClipHead(data, m_strServerKey, head, &plain);
    if (!plain.empty()) {
        tess::log("header(1)>>>%s<<<", QelUtils::aToHexString(plain).c_str());
    }
    switch (result) {
    case cliplayout::HeadResult::Ok:
    case cliplayout::HeadResult::ShortExtradata:
        break;
    case cliplayout::HeadResult::Short:
    case cliplayout::HeadResult::Undecryptable:
    case cliplayout::HeadResult::BadTimeBase:
    case cliplayout::HeadResult::BadLength:
        // Asking again would bring the same bytes: the source fails now.
        tess::log("clip head refused: %s", m_strUrl.c_str());
        m_status = CameraFile_Stopped;
        return;
    }
    tess::log("videoHeader.length %d", head.header.length);
    m_videoHeader = head.header;
    // Offsets in the header's tables count from the end of the 708-byte head, so a unit at offset
    // 1000 lies at byte 1708 of the file. This and m_fileSize must be set before startDownload(),
    // which checks each planned range against them.
    m_dataStart = cliplayout::kHeadSize;
    m_fileSize = fileSize;
    if (result == cliplayout::HeadResult::ShortExtradata) {
        return;
    }
    m_strVideoExtradata = head.videoExtradata;
    m_strAudioExtradata = head.audioExtradata;
    tess::log("video_extradata[%zu]:>>>%s<<<", m_strVideoExtradata.size(),
              QelUtils::aToHexString(m_strVideoExtradata).c_str());
    tess::log("audio_extradata[%zu]:>>>%s<<<", m_strAudioExtradata.size(),
              QelUtils::aToHexString(m_strAudioExtradata).c_str());
    startDownload();
}

// ----- Planning ---------------------------------------------------------------

void NetCameraFileService::startDownload() {
    if (m_fastSec == kBreakPointCode) {
        generateList2();
        return;
    }
    generateList();
    m_status = CameraFile_Reading;
    tess::log("startDown Size:%zu  m_OFFSET %d", m_cacheList.size(), m_OFFSET);
    // An empty plan still has to finish, so that a waiting callback gets its answer, here an empty
    // packet.
    if (m_cacheList.empty()) {
        overDownload();
    } else {
        updateList();
    }
}

// Builds the plan from m_OFFSET on. History ranges follow one another, each starting at the second
// where the last one ended. Timelapse takes one key unit per step; with a step of 10 and no data
// in second 10, it takes second 11 and goes on from 21.
void NetCameraFileService::generateList() {
    m_cacheList.clear();
    const uint32_t length = m_videoHeader.length;
    // An offset past the end goes to the last second, so 75 in a clip of 60 becomes 59. A negative
    // offset becomes a very large number in the cast and lands there too.
    if (static_cast<uint32_t>(m_OFFSET) > length) {
        m_OFFSET = length == 0 ? 0 : static_cast<int32_t>(length - 1);
    }
    const uint32_t last = static_cast<uint32_t>(cliplayout::lastWalkedSecond(m_videoHeader));
    const uint32_t step = m_fastSec > 0 ? static_cast<uint32_t>(m_fastSec) : 1;
    uint32_t s = static_cast<uint32_t>(m_OFFSET);
    while (s <= last) {
        if (!cliplayout::secondHasData(m_videoHeader, s)) {
            ++s;
            continue;
        }
        t_FileCache chunk;
        if (m_fastSec == 0) {
            if (generateFileCache(chunk, s, false)) {
                m_cacheList.push_back(chunk);
                s = static_cast<uint32_t>(chunk.endSec);
            } else {
                ++s;
            }
        } else {
            if (generateFileCache(chunk, s, true)) {
                m_cacheList.push_back(chunk);
            }
            s += step;
        }
    }
}

// Runs only for break-point play, where the step is the code itself, 80. That is longer than a
// clip may be, so at most one key unit is asked for: that of the first second with data at or
// after the offset.
void NetCameraFileService::generateList2() {
    tess::log("NetCameraFileService::generateList2");
    const uint32_t last = static_cast<uint32_t>(cliplayout::lastWalkedSecond(m_videoHeader));
    const uint32_t step = m_fastSec > 0 ? static_cast<uint32_t>(m_fastSec) : 1;
    uint32_t s = static_cast<uint32_t>(std::max(m_OFFSET, 0));
    while (s <= last) {
        if (!cliplayout::secondHasData(m_videoHeader, s)) {
            ++s;
            continue;
        }
        t_FileCache chunk;
        if (generateFileCache(chunk, s, true)) {
            // The queue's id is kept with the unit because httprecv() finds the waiting entry by
            // it, not by its tag.
            chunk.requestId = http_getCache2(chunk);
            m_listKeyCache.push_back(chunk);
        }
        s += step;
    }
}

// Turns a second into a byte range and a tag; false means that no range can be made from it.
// Key-only ranges cover just the second's key unit. The others run to the start of a later second,
// or to the end of the file when the walk reaches the last slot.
bool NetCameraFileService::generateFileCache(t_FileCache& chunk, uint32_t second, bool keyOnly) {
    chunk.startSec = second;
    chunk.endSec = second + 1;
    chunk.strData.clear();
    chunk.stored = LocalStorageRange();
    chunk.isKey = keyOnly;
    chunk.tryCount = 0;
    if (!cliplayout::secondHasData(m_videoHeader, second)) {
        tess::log("Empty Data");
        return false;
    }
    const uint64_t offset = cliplayout::secondOffset(m_videoHeader, second);
    const uint64_t key = cliplayout::keySize(m_videoHeader, second);
    chunk.startPos = m_dataStart + offset;
    if (chunk.startPos > m_fileSize) {
        tess::log("Data ERROR");
        return false;
    }
    if (keyOnly) {
        chunk.size = key;
        chunk.endPos = chunk.startPos + chunk.size;
    } else {
        // With a span of 1, second 0 looks for its end from second 1; the next range, with a span
        // of 5, starts at second 1 and looks from second 6. If those seconds have data, the two
        // ranges cover second 0 and seconds 1 to 5.
        uint64_t p = static_cast<uint64_t>(second) + m_maxCache;
        if (p >= cliplayout::kSecondSlots) {
            chunk.endSec = cliplayout::kSecondSlots;
            chunk.endPos = m_fileSize;
        }
        for (; p < cliplayout::kSecondSlots; ++p) {
            const uint64_t at = cliplayout::secondOffset(m_videoHeader, static_cast<size_t>(p));
            if (m_dataStart + at > m_fileSize) {
                tess::log("Data ERROR");
                return false;
            }
            if (p == cliplayout::kLastSlot) {
                chunk.endSec = cliplayout::kSecondSlots;
                chunk.endPos = m_fileSize;
                break;
            }
            // Only an offset beyond this second's key unit can end the range. With offset 1000 and
            // a key unit of 400 bytes, a later slot holding 0 or 1000 is passed over and one
            // holding 2500 is taken.
            if (at > offset + key) {
                chunk.endSec = p;
                chunk.endPos = m_dataStart + at;
                break;
            }
        }
        m_maxCache = std::max(m_maxCache, kChunkSeconds);
        chunk.size = chunk.endPos - chunk.startPos;
    }
    // The tag goes out with the request and comes back with the answer, where it picks the range.
    // Its second number is the byte after the last one, unlike the end in the Range header.
    chunk.strTag = std::to_string(chunk.startPos) + "-" + std::to_string(chunk.endPos);
    return true;
}

// ----- Fetching ---------------------------------------------------------------

void NetCameraFileService::updateList() {
    for (t_FileCache& chunk : m_cacheList) {
        if (chunk.held() || chunk.tryCount > kChunkAttempts) {
            continue; // held, or given up: fetching goes on after it
        }
        if (chunk.tryCount == 0) {
            chunk.tryCount = 1;
            // The copy is needed because a local read answers inside reqCache(): that can finish
            // the download, call stop() and clear the list that chunk refers to. For the same
            // reason the loop is left right after the call.
            const t_FileCache asked = chunk;
            reqCache(asked);
        }
        return;
    }
    overDownload();
}

void NetCameraFileService::reqCache(const t_FileCache& chunk) {
    switch (route("error 3273 : protocol error5")) {
    case Route::Http:
        http_send(chunk.startPos, chunk.size, chunk.strTag);
        break;
    case Route::Local:
        local_getCache(chunk);
        break;
    case Route::None:
        break;
    }
}

// Stores the range within the call, and storeChunk() then asks for the next one, so a plan on
// local storage is worked through before the first updateList() returns. The range is matched by
// its start second, not by its tag.
void NetCameraFileService::local_getCache(const t_FileCache& chunk) {
    // The store hands the range over without copying it: its bytes are
    // read (or seen in place) when the range's turn comes.
    LocalStorageRange range;
    if (cliplayout::isPlainFileName(m_strFileName)) {
        range = localStorageReader().getStorageRange(m_strFileName, static_cast<int64_t>(chunk.startPos),
                                                     static_cast<int64_t>(chunk.size));
    }
    if (range.exists) {
        const uint64_t second = chunk.startSec;
        storeChunk(std::string(), [second](const t_FileCache& c) { return c.startSec == second; }, std::move(range));
    } else {
        resCacheBySecond(1, std::string(), chunk.startSec);
    }
}

// Puts one range on the kept-alive queue and returns its id, or 0 without a request when the
// source is stopped. No reference is taken here, unlike in http_send(); stop() withdraws the
// request instead.
uint64_t NetCameraFileService::http_getCache2(const t_FileCache& chunk) {
    if (!m_bRunning) {
        return 0;
    }
    m_strLastTag = chunk.strTag;
    KeptAliveRequest request;
    request.strPath = m_strPath;
    request.strTag = chunk.strTag;
    request.rangeStart = static_cast<uint32_t>(chunk.startPos);
    // The last byte is inclusive: 400 bytes from 708 end at 1107.
    request.rangeEnd = static_cast<uint32_t>(chunk.startPos + chunk.size - 1);
    return keptAliveQueue().pushRequest(m_strHost, request, this,
                                        [this](const KeptAliveResponse& response) { httprecv(response); });
}

// Sends one range request on the engine client. In break-point play the request, the head's
// included, goes to the kept-alive queue instead and is answered in httprecv().
void NetCameraFileService::http_send(uint64_t firstByte, uint64_t length, const std::string& tag) {
    if (!m_bRunning) {
        return;
    }
    if (m_fastSec == kBreakPointCode) {
        t_FileCache chunk;
        chunk.strTag = tag;
        chunk.startPos = firstByte;
        chunk.size = length;
        http_getCache2(chunk);
        return;
    }
    // A length of 0 would put the last byte before the first one in the Range header.
    if (length == 0) {
        tess::log("Error 2834: getRangeMsg length = 0 ##############");
        return;
    }
    auto* request = new HttpRequest();
    request->setUrl(m_strUrl.c_str());
    request->setRequestType(HttpRequest::Type::GET);
    request->setHeaders({std::string(kRangeHeader) + std::to_string(firstByte) + "-" +
                         std::to_string(firstByte + length - 1)});
    request->setResponseCallback(
        [this](HttpClient* client, HttpResponse* response) { http_recv(client, response); });
    request->setTag(tag.c_str());
    // The callback holds a bare pointer, so this reference keeps the object alive until the answer
    // comes, even if the owner lets go first.
    retain(); // given back by http_recv
    m_strLastTag = tag;
    if (tag == kHeaderTag) {
        HttpClient::getInstance()->send(request);
    } else {
        HttpClient::getInstance()->sendImmediate(request);
    }
    request->release();
}

void NetCameraFileService::http_recv(HttpClient*, HttpResponse* response) {
    // A count of 1 means that only the request's own reference is left. Giving it back ends the
    // object, so no member may be touched after it.
    if (getReferenceCount() == 1) {
        release(); // the owner went while the request was out
        return;
    }
    // The request's reference is given back when the handling is done, so
    // a callback that drops the owner's reference cannot end this object.
    KeepAlive requestReference(this);
    release();
    if (!m_bRunning) {
        return;
    }
    m_lastActiveTime = nowSeconds();
    if (!response) {
        return;
    }
    const long code = response->getResponseCode();
    const std::string tag = response->getHttpRequest() ? response->getHttpRequest()->getTag() : "";
    // A plain 200 is refused as well: it carries the file from its start, not the bytes that were
    // asked for.
    if (code == kPartialContent && response->isSucceed()) {
        const std::vector<char>* headerBytes = response->getResponseHeader();
        const std::vector<char>* bodyBytes = response->getResponseData();
        const RangeInfo info = httpInfo(std::string(headerBytes->begin(), headerBytes->end()));
        std::string body(bodyBytes->begin(), bodyBytes->end());
        if (tag == kHeaderTag) {
            // A total that is missing from the answer arrives as 0, and generateFileCache() then
            // refuses each range as lying past the end of the file.
            resHeader(0, body, static_cast<uint64_t>(std::max<int64_t>(info.total, 0)));
        } else {
            storeRange(0, std::move(body), tag);
        }
        return;
    }
    if (code == kPartialContent) {
        tess::log("response failed");
        tess::log("error 3875: buffer: %s", response->getErrorBuffer());
    } else {
        tess::log("error 2847: HTTP Status Code: %ld, tag = %s", code, tag.c_str());
    }
    if (tag == kHeaderTag) {
        resHeader(1, std::string(), 0);
    } else {
        resCache(1, std::string(), tag);
    }
}

// Takes the kept-alive queue's answers, for the head and for break-point key units. It returns
// true only when a waiting key unit was found and taken off the list.
bool NetCameraFileService::httprecv(const KeptAliveResponse& response) {
    if (!m_bRunning) {
        return false;
    }
    KeepAlive hold(this);
    if (response.code == kPartialContent && response.strTag == kHeaderTag) {
        const RangeInfo info = httpInfo(response.strHeaders);
        resHeader(0, response.strBody, static_cast<uint64_t>(std::max<int64_t>(info.total, 0)));
        return false;
    }
    if (response.code == kPartialContent) {
        auto found = std::find_if(m_listKeyCache.begin(), m_listKeyCache.end(), [&](const t_FileCache& chunk) {
            return chunk.requestId == response.requestId;
        });
        if (found == m_listKeyCache.end()) {
            return false;
        }
        // The entry goes before the callback runs, because the callback may call start() or stop()
        // and change the list under the iterator.
        m_listKeyCache.erase(found);
        if (m_callback) {
            const std::string data = cliplayout::decryptUnit(m_strCameraKey, response.strBody.data(),
                                                             response.strBody.size());
            // The callback runs from a copy, since a stop() inside it empties m_callback while the
            // function is still running.
            Callback callback = m_callback;
            callback(this, data);
        }
        return true;
    }
    tess::log("error 2847: HTTP Status Code: %ld, tag = %s", response.code, response.strTag.c_str());
    if (response.strTag == kHeaderTag) {
        // Once the last attempt has failed, a tag left at "header" would make a later break-point
        // start() wait for an answer that is not coming.
        m_strLastTag.clear();
        resHeader(1, std::string(), 0);
    }
    return false;
}

void NetCameraFileService::resCache(int error, const std::string& data, const std::string& tag) {
    storeRange(error, std::string(data), tag);
}

void NetCameraFileService::storeRange(int error, std::string&& data, const std::string& tag) {
    if (error != 0) {
        retryDownload(tag);
        return;
    }
    storeChunk(std::move(data), [&tag](const t_FileCache& chunk) { return chunk.strTag == tag; });
    // The list is looked at afresh because storeChunk() may have finished the download and emptied
    // it through stop().
    if (m_cacheList.size() == 1) {
        tess::log("if(m_cacheList.at(i).strTag:%s  strTag:%s)", m_cacheList.front().strTag.c_str(), tag.c_str());
    }
}

void NetCameraFileService::resCacheBySecond(int error, const std::string& data, uint64_t second) {
    storeRangeBySecond(error, std::string(data), second);
}

void NetCameraFileService::storeRangeBySecond(int error, std::string&& data, uint64_t second) {
    if (error != 0) {
        retryDownload(second);
        return;
    }
    storeChunk(std::move(data), [second](const t_FileCache& chunk) { return chunk.startSec == second; });
}

void NetCameraFileService::storeChunk(std::string data, const std::function<bool(const t_FileCache&)>& matches,
                                      LocalStorageRange stored) {
    // An answer can come after the plan was dropped; there is nothing to fill or to ask for then.
    if (m_cacheList.empty()) {
        return;
    }
    // Every match gets the bytes; the last one takes them over.
    t_FileCache* last = nullptr;
    for (t_FileCache& chunk : m_cacheList) {
        if (matches(chunk)) {
            if (last != nullptr) {
                last->strData = data;
                last->stored = stored;
            }
            last = &chunk;
        }
    }
    if (last != nullptr) {
        last->strData = std::move(data);
        last->stored = std::move(stored);
    }
    // Must come last: it can empty the list, which would leave the pointer to the last match
    // dangling.
    updateList();
}

// Seconds of 70 and above stand for the head. The count is 0 at start, so the first three failures
// ask again and the fourth sets status 0 and m_bFetchFailed.
void NetCameraFileService::retryDownload(uint64_t second) {
    if (second >= kHeadRetrySecond) {
        const int32_t before = m_headerRetryCount++;
        if (before >= kHeadAttempts - 1) {
            m_status = CameraFile_Stopped;
            m_bFetchFailed = true;
        } else {
            reqHeader();
        }
        return;
    }
    retryChunk([second](const t_FileCache& chunk) { return chunk.startSec == second; });
}

void NetCameraFileService::retryDownload(const std::string& tag) {
    if (tag == kHeaderTag) {
        retryDownload(kHeadRetrySecond);
        return;
    }
    retryChunk([&tag](const t_FileCache& chunk) { return chunk.strTag == tag; });
}

// Asks again for the first matching range that is still without bytes; one that has been filled
// meanwhile is left alone.
void NetCameraFileService::retryChunk(const std::function<bool(const t_FileCache&)>& matches) {
    for (t_FileCache& chunk : m_cacheList) {
        if (!matches(chunk) || chunk.held()) {
            continue;
        }
        // updateList() has set the count to 1 with the first request. Failures therefore find 1, 2
        // and 3: the first two ask again, and the third leaves the count at 4, which updateList()
        // skips as given up.
        const uint32_t before = chunk.tryCount++;
        if (before < kChunkAttempts) {
            const t_FileCache asked = chunk;
            reqCache(asked);
            return;
        }
        // Given up: fetching goes on with the chunks after it.
        updateList();
        return;
    }
}

// With a callback, the first packet is the whole result: it is kept in m_strResult, handed over,
// and the run ends. Without one the ranges stay in the list for the consumer to pull.
void NetCameraFileService::overDownload() {
    KeepAlive hold(this);
    m_status = CameraFile_Complete;
    if (m_callback) {
        // The packet has to be taken before stop(), which clears the ranges it is cut from.
        m_strResult = getPacket();
        handOver(m_strResult);
        stop();
    }
    tess::log("########  \"URL:%s\" Download Complete!", m_strUrl.c_str());
}

// ----- Reading ----------------------------------------------------------------

int32_t NetCameraFileService::getIndexOffset(uint64_t offset) const {
    const size_t last = cliplayout::lastWalkedSecond(m_videoHeader);
    for (size_t s = 0; s <= last; ++s) {
        if (cliplayout::secondOffset(m_videoHeader, s) == offset) {
            return static_cast<int32_t>(s);
        }
    }
    return -1;
}

// The spans point into m_plain, so they must go before the next range is written there. The buffer
// itself is kept for reuse.
void NetCameraFileService::clearPackets() {
    m_curPacketIndex = 0;
    m_vecPacketData.clear();
}

// Deciphers one range into m_plain and notes where its records lie. A range holds a second's key
// unit, then the rest of that second, then the next key unit and so on, and the header's tables
// give the cuts. If second 0 has a key unit of 400 bytes and second 1 starts at 1000, the units
// are bytes 0 to 399 and 400 to 999. It returns false, with no records, when the range's start
// matches no second.
bool NetCameraFileService::decryptCache(const t_FileCache& chunk) {
    clearPackets();
    if (chunk.startPos < m_dataStart) {
        return false;
    }
    uint64_t pos = chunk.startPos - m_dataStart;
    const int32_t found = getIndexOffset(pos);
    if (found < 0) {
        return false;
    }
    size_t s = static_cast<size_t>(found);
    const char* data = chunk.bytes();
    size_t dataSize = chunk.byteCount();
    if (m_plainSize < dataSize) {
        // Every byte is written (read or deciphered) before it is read:
        // the buffer is not cleared first.
        m_plain.reset(new char[dataSize]);
        m_plainSize = dataSize;
    }
    char* const plainText = m_plain.get();
    if (data == nullptr) {
        // A stored range read now, into the buffer it is deciphered in.
        dataSize = chunk.stored.readInto ? std::min(chunk.stored.readInto(plainText), dataSize) : 0;
        data = plainText;
    }
    size_t consumed = 0;
    bool keyUnit = true;
    while (consumed < dataSize) {
        const size_t rest = dataSize - consumed;
        uint64_t n = 0;
        if (keyUnit) {
            pos = cliplayout::secondOffset(m_videoHeader, s);
            n = cliplayout::keySize(m_videoHeader, s);
            // A second without a key unit goes straight to its other records; nothing is consumed,
            // so the same bytes are looked at again as the rest unit.
            if (n == 0) {
                keyUnit = false;
                continue;
            }
        } else {
            pos += cliplayout::keySize(m_videoHeader, s);
            // The unit runs to the next offset beyond the key unit, which also moves s past
            // seconds without data. If no later offset is found, it takes all that is left of the
            // range.
            n = rest;
            for (size_t p = s + 1; p < cliplayout::kSecondSlots; ++p) {
                const uint64_t at = cliplayout::secondOffset(m_videoHeader, p);
                if (at > pos) {
                    n = at - pos;
                    s = p;
                    break;
                }
            }
        }
        if (consumed == 0) {
            // One line for the range's first unit: a line per unit would
            // cost more than deciphering it.
            tess::log("@@@ (isKey = %s,currentPos = %" PRIu64 ",currentSize = %" PRIu64 ")",
                      keyUnit ? "true" : "false", pos, n);
        }
        // The tables may promise more than the range holds, so a unit is cut off at the range's
        // end.
        const size_t take = static_cast<size_t>(std::min<uint64_t>(n, rest));
        // Every unit is enciphered apart, from a zero vector.
        m_unitChain.restart();
        const size_t plain = m_unitChain.decrypt(m_strCameraKey, data + consumed, take, plainText + consumed);
        // A unit that gives no plain text ends the range here; records cut from earlier units stay
        // readable.
        if (plain == 0) {
            return true;
        }
        const size_t first = m_vecPacketData.size();
        if (cliplayout::cutRecordSpans(plainText + consumed, plain, m_vecPacketData) ==
            cliplayout::CutEnd::Overrun) {
            tess::log("data.size()<packet.data_size+9");
        }
        for (size_t i = first; i < m_vecPacketData.size(); ++i) {
            if (m_recordLines) {
                logRecord(plainText + consumed, m_vecPacketData[i], plain);
            }
            // Plain text lies at the same place as its enciphered bytes, so the shift counts
            // enciphered bytes. The first record of a unit that starts at byte 400 gets offset
            // 400, even if the unit before it came out shorter.
            m_vecPacketData[i].offset += consumed;
        }
        consumed += take;
        keyUnit = !keyUnit;
    }
    return true;
}

std::string NetCameraFileService::getPacket() {
    std::string packet;
    (void)takePacket(packet);
    return packet;
}

// Gives the next record, moving from range to range as each one runs out. False means that there
// is no packet now, either because the plan is used up or because the next range has not come yet;
// packet is empty then.
bool NetCameraFileService::takePacket(std::string& packet) {
    for (;;) {
        if (m_curCacheIndex >= 0) {
            if (static_cast<size_t>(m_curCacheIndex) >= m_cacheList.size()) {
                packet.clear();
                return false;
            }
            if (static_cast<size_t>(m_curPacketIndex) < m_vecPacketData.size()) {
                const cliplayout::RecordSpan& span = m_vecPacketData[static_cast<size_t>(m_curPacketIndex++)];
                // The record is copied out because the next range overwrites the buffer.
                packet.assign(m_plain.get() + span.offset, span.size);
                return true;
            }
        }
        const size_t next = static_cast<size_t>(m_curCacheIndex + 1);
        if (next >= m_cacheList.size()) {
            packet.clear();
            return false;
        }
        const t_FileCache& chunk = m_cacheList[next];
        // The index does not move here, so a later call tries the same range again.
        if (!chunk.held() && chunk.tryCount < kChunkAttempts) {
            packet.clear();
            return false;
        }
        // A range that yields no records, such as one that was given up, just sends the loop on to
        // the one after it.
        m_curCacheIndex = static_cast<int32_t>(next);
        (void)decryptCache(chunk);
    }
}
