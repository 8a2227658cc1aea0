// The recording playlist: the one list through which the camera view plays
// stored recordings, and the queue of ranged requests served by the
// kept-alive clients (HttpKeepLiveClient.h).
//
// The view hands it the recordings of the shown two-hour window; the
// playlist keeps one entry per recording, opens a source (NetCameraFileV3)
// for the entry being played and for the one after it, hands out one
// packet at a time, moves to the next recording when a file ends and calls
// the view back with each new file's header and extradata. Kinds of play:
//   - history (restart with step 0): every packet, from an entry and a
//     second in it; the next file is opened 20 s before the current ends;
//   - timelapse (restart with step N): one picture every N seconds;
//   - break-point (getVideoData): the key frame of one second, to the
//     caller's callback, its ranges fetched through the request queue;
//   - motion thumbnails (getMotionVideoData): a separate source outside the
//     list.
// A source that times out is restarted once, at the second it reports;
// the next time-out moves play to the next entry.
//
// getPacket results: 0 a packet; 1, 2, 5, 6, 7, 8 passed on from the
// source (a time-out restart also gives 5); 8 also when not running, in
// break-point play, with an empty list or no source and no next entry;
// 9 the last file ended.
//
// Request queue: requests are queued on the main thread, taken and
// answered by the three kept-alive clients of the host on their own
// threads, and every answer is handed to its callback on the main thread
// by the per-frame update, with no lock held. At most 101 requests wait:
// beyond 100 the newest waiting request gives way. A new host, stop,
// clearAll and a new list drop every request and answer unanswered.
//
// Locks: m_requestLock guards the waiting list and m_requestOKLock the
// answered one; the only nesting is answering (m_requestLock, then
// m_requestOKLock). Clients are deleted with neither held. Everything
// else is main-thread only and takes no lock.
#pragma once

#include "app/common/LinuxLock.h"
#include "app/recordings/HttpKeepLiveClient.h"
#include "app/recordings/NetCameraFileV3.h"
#include "app/recordings/RecordingHooks.h"
#include "app/recordings/VideoRecordData.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <string>
#include <vector>

class NetCameraEventsV3 : public RangedRequestSource, public PlaylistNotices {
public:
    // One entry of the list.
    struct CameraEvent {
        std::string strUrl;  // path part of the file's address
        std::string strHost; // scheme "://" host of the file's address
        int32_t offset = 0;  // second at which the source starts (0..70)
        NetCameraFileV3* file = nullptr; // the entry's source; the list's entry holds one reference
        int32_t retryCount = 0;          // time-out restarts
    };

    using FileCallback = std::function<void(CameraEvent, t_VideoHeader, std::string, std::string)>;
    using DataCallback = NetCameraFileV3::Callback;

    // Result of the playlist itself: the last file ended.
    static constexpr int GetPacket_EndOfList = 9;
    static constexpr int kBreakPointCode = 80;
    static constexpr int kThumbnailCode = 90;
    static constexpr int kMaxOffset = 70;
    static constexpr size_t kBreakPointPendingLimit = 20;
    static constexpr size_t kPendingLimit = 100;
    static constexpr int kClientsPerHost = 3;
    static constexpr uint32_t kPreloadSeconds = 20;

    // The playlist, made on first use (main thread); never destroyed.
    static NetCameraEventsV3* getInstance();

    virtual bool getStartPlay() { return m_bStartPlay; }
    virtual void setStartPlay(bool value) { m_bStartPlay = value; }
    virtual bool getSDPlayNoFile() { return m_bSDPlayNoFile; }
    void setSDPlayNoFile(bool value) override { m_bSDPlayNoFile = value; }

    // ----- The playlist (main thread) --------------------------------------

    void setServerKey(const std::string& key) { m_strServerKey = key; }
    void setCameraKey(const std::string& key) { m_strCameraKey = key; }
    void setCallback(FileCallback callback) { m_callback = std::move(callback); }

    // Takes a list of recordings; an unchanged one (same count, same first
    // and last path) keeps its entries and their sources.
    void updateCacheList(const std::vector<VideoRecordData>& list);
    // History (step 0) or timelapse play from the 1-based entry index.
    void restart(uint32_t srcAddrId, int index, int offset, int step, bool p2p);
    // Break-point play of the entry at the 1-based index, from second
    // offset; the key frame goes to callback.
    void getVideoData(const std::vector<VideoRecordData>& list, uint32_t srcAddrId, const std::string& host,
                      const std::string& path, int playIndex, int offset, DataCallback callback, bool p2p);
    // Starts the motion-thumbnail source; false when the offset is outside
    // 0..70 or the source is busy. The fourth argument is not read.
    bool getMotionVideoData(uint32_t srcAddrId, const std::string& host, const std::string& path, int, int offset,
                            DataCallback callback, bool p2p);
    int getPacket(std::string& packet);
    // The last file of the history or timelapse play ended because its
    // clip could not be fetched (its head never came); cleared by a
    // packet, a file read to its end and a new start.
    bool getFetchFailed() const { return m_bFetchFailed; }

    bool nextFile();
    void setCurCacheByIndex(int n, int offset);
    CameraEvent* getCurCache();
    void updateList(int position);
    CameraEvent getArchive();
    t_VideoHeader getHeader();
    std::string getVideoExtradata();
    std::string getAudioExtradate();

    void stop();
    void stopAll();
    void clear();
    void clearAll();

    bool IsRunning() const { return m_bRunning; }
    uint32_t getFastSec() const { return m_fastSec; }
    int32_t getPlayMode() const { return m_playMode; }
    int32_t getCurPlayIndex() const { return m_curPlayIndex; }
    int32_t getPreloadCount() const { return m_preloadCount; }
    const std::list<CameraEvent>& entries() const { return m_listCameraEvent; }
    NetCameraFileV3* motionSource() const { return m_BreakPointDownload2; }

    // ----- The request queue -----------------------------------------------

    // Main thread. The request's id, or 0 when nothing was queued (empty
    // host or tag).
    uint64_t pushRequest(const std::string& host, HttpKeepLiveClient::t_Request request);
    void clearRequestList();
    // Drops every waiting and answered request of owner: no answer of them
    // is handed back.
    void withdrawRequests(const void* owner);
    void createHttpKeepLiveClient(const std::string& host, int count);
    void clearHttpKeepLiveClientList();
    // Hands the answers filed since the last call to their callbacks.
    void update(float dt);
    void removeRequest(uint64_t requestId);

    // Worker threads.
    HttpKeepLiveClient::t_Request getRequest() override;
    void responseCallback(HttpKeepLiveClient::t_ResponseData response) override;
    void pushRequestOK(HttpKeepLiveClient::t_Request request);

    // For tests and diagnostics.
    size_t pendingCount();
    std::vector<uint64_t> pendingIds();
    size_t clientCount() const { return m_listHttpKeepLiveClient.size(); }
    const std::string& lastHost() const { return m_strLastHost; }

private:
    NetCameraEventsV3();
    virtual ~NetCameraEventsV3() = default;

    using Entries = std::list<CameraEvent>;
    NetCameraFileV3* openSource(CameraEvent& entry, int code, const DataCallback& callback);
    bool hasCurrent() const { return m_curCache != m_listCameraEvent.end(); }
    static void releaseSource(NetCameraFileV3*& file);

    static NetCameraEventsV3* m_pNetCameraEventsV3;

    bool m_bStartPlay = false;
    bool m_bSDPlayNoFile = false;
    bool m_bFetchFailed = false;
    uint32_t m_fastSec = 0;
    int32_t m_preloadCount = 2;
    Entries m_listCameraEvent;
    int32_t m_curPlayIndex = -1;
    Entries::iterator m_curCache;
    FileCallback m_callback;
    uint32_t m_packetCount = 0;
    uint32_t m_srcAddrId = 0;
    std::string m_strCameraKey;
    std::string m_strServerKey;
    bool m_bP2P = false;
    int32_t m_playMode = 0;
    bool m_bRunning = false;
    NetCameraFileV3* m_BreakPointDownload2 = nullptr;
    // The file being read.
    uint32_t first_timestamp = 0;
    uint32_t video_length = 0;
    uint32_t vodeo_timebase = 0;

    std::list<HttpKeepLiveClient::t_Request> m_RequestList;
    LinuxLock m_requestLock;
    std::vector<HttpKeepLiveClient::t_Request> m_RequestOKList;
    LinuxLock m_requestOKLock;
    std::list<HttpKeepLiveClient*> m_listHttpKeepLiveClient;
    std::string m_strLastHost;
    // Answers taken by update and not yet handed to their callbacks (main
    // thread only): a callback may drop the requests of others.
    std::deque<HttpKeepLiveClient::t_Request> m_handingBack;
};
