// One kept-alive ranged HTTP client: a single reused curl handle, so that
// the connection to its host stays open from one range to the next, and a
// worker thread that takes ranged requests from the playlist's request
// queue (RangedRequestSource::getRequest), fetches them and files every
// answer back there (RangedRequestSource::responseCallback), whatever its
// outcome. The queue makes three clients per host and owns them.
//
// Requests go out as "Range: bytes=a-b" over HTTP/1.0 with
// "Connection: keep-alive"; the status code is read from the status line
// (0 when none arrived) and never judged here. TLS peers are verified,
// against the engine HTTP client's CA file when it has one.
//
// An idle worker sleeps until it is woken: the queue calls requestQueued
// whenever it has queued a request, and a stop wakes it to end.
//
// A transfer has a 15 s connect limit and is given up when it moves fewer
// than one byte a second for 30 s; stopRequest also aborts the transfer in
// progress, so that whoever stops a client never waits on a stalled host.
//
// Threads: made, stopped and deleted on the main thread; the worker alone
// runs transfers and the curl callbacks.
#pragma once

#include "app/common/LinuxLock.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class RangedRequestSource;

class HttpKeepLiveClient {
public:
    // One answer.
    struct t_ResponseData {
        int32_t code = 0; // status from the status line; 0 when none arrived
        uint64_t requestId = 0;
        std::string strTag;
        std::string strHeaders; // every header line as received, status line first
        std::string strBody;
    };

    // One ranged request.
    struct t_Request {
        std::string strPath; // appended to the client's host
        uint64_t requestId = 0; // 0: no request
        std::string strTag;
        bool bTaken = false;
        uint32_t rangeStart = 0;
        uint32_t rangeEnd = 0; // inclusive
        bool bAnswered = false;
        t_ResponseData response;
        std::function<bool(t_ResponseData)> callback; // run on the main thread
        const void* owner = nullptr; // the requester, for withdrawing its requests
    };

    static constexpr long kConnectTimeoutSeconds = 15;
    static constexpr long kLowSpeedBytesPerSecond = 1;
    static constexpr long kLowSpeedSeconds = 30;

    // A client of host whose worker serves `queue`, which outlives it.
    HttpKeepLiveClient(const std::string& host, RangedRequestSource& queue);
    ~HttpKeepLiveClient();
    HttpKeepLiveClient(const HttpKeepLiveClient&) = delete;
    HttpKeepLiveClient& operator=(const HttpKeepLiveClient&) = delete;

    // Stops the worker (aborting a transfer in progress), joins it and
    // releases the handle; a second call does nothing.
    void stopRequest();
    // Clears the running flag and wakes an idle worker: the worker ends
    // after (or aborts) its transfer; stopRequest then joins it.
    void askToStop();
    bool IsRunning() const { return m_bRunning.load(); }
    // A request waits in the queue: an idle worker looks at the queue
    // again. Any thread.
    void requestQueued();

    // One ranged GET of host + path and the filing of its answer; curl's
    // result. Worker thread.
    int getPartData(const std::string& path, uint32_t rangeStart, uint32_t rangeEnd, int64_t requestId,
                    const std::string& tag);
    void clear();

    // The status code of a status line: the text between the first blank
    // and the next, read as a leading decimal number (0 when there is none).
    static int32_t statusCode(const std::string& headers);

    static size_t receiveHeader(char* data, size_t size, size_t count, void* client);
    static size_t receiveBody(char* data, size_t size, size_t count, void* client);

    // A request slot and an answer slot beside the request flow, which
    // does not use them; getData is getPartData without a range that files
    // no answer.
    t_Request getCurRequest();
    void setCurRequest(const t_Request& request);
    void saveResponse(const t_ResponseData& response, std::function<bool(t_ResponseData)> filter);
    void update(float) {}
    int getData(const std::string& path, int64_t requestId);

private:
    static int onProgress(void* client, long long, long long, long long, long long);
    void run();
    // Sleeps until requestQueued or a stop since the last wake-up.
    void waitForRequest();
    // Sets up the handle for url with the range line and runs the transfer.
    int perform(const std::string& url, const std::string& rangeLine);

    void* m_curl = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_bRunning{true};
    std::string m_strClientHost;
    RangedRequestSource& m_queue;
    std::string m_caFile;
    int64_t m_curRequestId = -1;
    std::string m_strHeaders;
    std::string m_strBody;
    t_Request m_curRequest;
    LinuxLock m_dataLock; // the transfer's id and buffers, m_curRequest
    t_ResponseData m_response;
    std::function<bool(t_ResponseData)> m_responseFilter;
    LinuxLock m_responseLock; // m_response, m_responseFilter
    std::mutex m_wakeLock;
    std::condition_variable m_wakeUp;
    bool m_bWoken = false; // guarded by m_wakeLock: requestQueued since the worker last woke
};

// The request queue the clients serve: the recording playlist implements it.
// Both calls come from the clients' worker threads.
class RangedRequestSource {
public:
    virtual ~RangedRequestSource() = default;
    // The next waiting request, marked taken; requestId 0 when none waits.
    virtual HttpKeepLiveClient::t_Request getRequest() = 0;
    // Files the answer of a request taken from here, whatever its outcome.
    virtual void responseCallback(HttpKeepLiveClient::t_ResponseData response) = 0;
};
