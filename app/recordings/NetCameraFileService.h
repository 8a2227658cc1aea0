// The ranged reader: the recorded-file source for clips reached by URL, in
// cloud storage over HTTP or HTTPS, or in this computer's own recording
// store (read through localStorageReader(), RecordingHooks.h).
//
// It asks for the clip's 708-byte head, plans the rest of the file as byte
// ranges from the header's per-second tables, asks for one range at a
// time and, as the consumer pulls packets, deciphers each range and cuts
// it into records (ClipLayout.h). Start codes: 0 history (every record;
// a one-second first range, then five-second ranges), N > 0 timelapse (the
// key unit of every N-th second; 90 a motion thumbnail, handed to the
// callback), 80 break-point play (one key unit through the kept-alive
// queue, deciphered, to the callback).
//
// Ranges go out on the engine HTTP client ("Range:  bytes=a-b", only 206
// accepted); each request in flight holds a reference on the source.
// Failed requests are retried at once: the head up to 4 times in all (then
// status 0), a range up to 3 times (then it is passed over and fetching
// goes on). A head that does not decipher, has time base 0 or claims more
// than 70 seconds fails the source at once.
//
// Main thread only; made by NetCameraFileV3::createFile.
#pragma once

#include "app/common/Crypto.h"
#include "app/recordings/ClipLayout.h"
#include "app/recordings/NetCameraFileV3.h"
#include "app/recordings/RecordingHooks.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace tess::network {
class HttpClient;
class HttpResponse;
} // namespace tess::network

class NetCameraFileService : public NetCameraFileV3 {
public:
    static constexpr uint32_t kFirstChunkSeconds = 1;
    static constexpr uint32_t kChunkSeconds = 5;
    static constexpr uint32_t kChunkAttempts = 3;
    static constexpr int32_t kHeadAttempts = 4;
    static constexpr long kPartialContent = 206;
    static constexpr int kBreakPointCode = 80;
    static constexpr int kThumbnailCode = 90;
    static constexpr uint64_t kHeadRetrySecond = 70; // a retry second of 70 and above means the head
    static constexpr const char* kHeaderTag = "header";

    NetCameraFileService(const std::string& host, const std::string& path, uint32_t srcAddrId,
                         const std::string& serverKey, const std::string& cameraKey, int offset, int code);
    ~NetCameraFileService() override;

    int32_t getCurrentSec() override;
    std::string getPacket() override;
    bool takePacket(std::string& packet) override;
    using NetCameraFileV3::getPacket;
    void start(int offset, int code, Callback callback) override;
    void stop() override;

    // Read-only views for tests and the playlist.
    const std::vector<t_FileCache>& chunks() const { return m_cacheList; }
    const std::string& fileName() const { return m_strFileName; }

    // The head and range reply handlers (public for the local reads and
    // the fuzz target; the HTTP paths call them on the main thread).
    void resHeader(int error, const std::string& data, uint64_t fileSize);
    void resCache(int error, const std::string& data, const std::string& tag);
    void resCacheBySecond(int error, const std::string& data, uint64_t second);
    int32_t getIndexOffset(uint64_t offset) const;

private:
    enum class Route { Local, Http, None };
    Route route(const char* protocolError) const;

    void startDownload();
    void reqHeader();
    void local_getHeader();
    void generateList();
    void generateList2();
    bool generateFileCache(t_FileCache& chunk, uint32_t second, bool keyOnly);
    void updateList();
    void reqCache(const t_FileCache& chunk);
    void local_getCache(const t_FileCache& chunk);
    uint64_t http_getCache2(const t_FileCache& chunk);
    void http_send(uint64_t firstByte, uint64_t length, const std::string& tag);
    void http_recv(tess::network::HttpClient* client, tess::network::HttpResponse* response);
    bool httprecv(const KeptAliveResponse& response);
    void retryDownload(uint64_t second);
    void retryDownload(const std::string& tag);
    // Gives the data (or the store's range) to every chunk that matches,
    // then asks for the next.
    void storeChunk(std::string data, const std::function<bool(const t_FileCache&)>& matches,
                    LocalStorageRange stored = LocalStorageRange());
    // resCache and resCacheBySecond for bytes this source owns: moved in, not copied.
    void storeRange(int error, std::string&& data, const std::string& tag);
    void storeRangeBySecond(int error, std::string&& data, uint64_t second);
    void retryChunk(const std::function<bool(const t_FileCache&)>& matches);
    void overDownload();
    bool decryptCache(const t_FileCache& chunk);

    // The current range's records: its units deciphered one after the
    // other through one kept cipher context into a kept buffer (grown to
    // the largest range, reused from range to range, so the hot path
    // allocates nothing), and where each record lies in that buffer. A
    // range of this computer's store is read into that buffer only when its
    // turn comes and deciphered there in place; other ranges are deciphered
    // from where they are held.
    void clearPackets();
    CbcDecryptChain m_unitChain;
    std::unique_ptr<char[]> m_plain; // only the current range's first bytes are its plain text
    size_t m_plainSize = 0;
    bool m_recordLines = false; // a log line per cut record (TESS_LOG_CLIP_RECORDS)
    std::vector<cliplayout::RecordSpan> m_vecPacketData;
    int32_t m_curCacheIndex = -1;
    int32_t m_curPacketIndex = 0;
    std::vector<t_FileCache> m_cacheList;
    // Whether the address names the reserved local-storage host: looked up
    // in the settings once, not for every request.
    const bool m_isLocalStorageHost;
    std::string m_strLastTag;
    std::list<t_FileCache> m_listKeyCache;
};

// The three numbers of a 206 answer's head: Content-Length, and the first
// byte, last byte and total size of Content-Range (each 0 when missing).
struct RangeInfo {
    int64_t contentLength = 0;
    int64_t first = 0;
    int64_t last = 0;
    int64_t total = 0;
};
RangeInfo httpInfo(const std::string& header);
