// The engine's asynchronous HTTP client, over libcurl's easy interface.
//
// Code on the main thread sends HttpRequests (HttpRequest.h) and receives
// the matching HttpResponses (HttpResponse.h) on the main thread, through
// each request's callback, at the end of a later pass of the Director's
// scheduler (its main-thread queue). Two ways to send:
// - send: the request joins one queue that a single network thread works
//   through, one transfer at a time; answers are delivered in send order.
// - sendImmediate: the request gets a thread of its own at once; answers
//   are delivered in the order the transfers end.
// Success means a completed transfer with an HTTP status from 200 to 299
// (206 partial content included). A transfer that cannot be set up or fails
// is delivered with isSucceed() false, code -1 and libcurl's message; a
// status outside 200-299 is delivered as failed with that status. Every
// request gets exactly one delivery while the client is live.
//
// Transfers: connect time-out 30 s, whole transfer 60 s, TLS verification
// always on (against Debian's trust store through libcurl's default, or the
// CA file given to setSSLVerification), no signals, every content encoding
// libcurl decodes offered, redirects followed for GET and DELETE only.
//
// Lifetime: getInstance creates the client; destroyInstance shuts it down.
// The client is deleted when its last reference goes: the singleton's, the
// running network thread's, each immediate thread's and each delivery
// waiting in the main-thread queue hold one. Deliveries queued before the
// shut-down still run; nothing is queued after it.
//
// Threads: getInstance, destroyInstance, send, sendImmediate and the
// deliveries belong to the main thread; the settings may be read and
// written from any thread, each under its own lock.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace tess {
class Scheduler;
}

namespace tess::network {

class HttpClient {
public:
    static constexpr int kDefaultConnectTimeoutSeconds = 30;
    static constexpr int kDefaultReadTimeoutSeconds = 60;
    // libcurl's error-message buffer (CURL_ERROR_SIZE).
    static constexpr size_t kErrorBufferBytes = 256;
    // Cookies go here under the writable folder when enableCookies has no path.
    static constexpr const char* kDefaultCookieFile = "cookieFile.txt";

    // The client, created on the first call.
    static HttpClient* getInstance();
    // Shuts the client down ("HttpClient singleton is nullptr" when there is
    // none); a later getInstance creates a new one.
    static void destroyInstance();

    // A null request is ignored (send still starts the network thread). The
    // caller may release its reference right after the call.
    void send(HttpRequest* request);
    void sendImmediate(HttpRequest* request);

    // Seconds; a change applies to transfers set up after it.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect();
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead();

    // Cookies are read from and written to the file; null means
    // "cookieFile.txt" under FileUtils::getWritablePath().
    void enableCookies(const char* cookieFile);
    std::string getCookieFilename();

    // The CA certificate file that verifies servers; empty means libcurl's
    // default trust store. Verification itself cannot be turned off.
    void setSSLVerification(const std::string& caFile);
    std::string getSSLVerification();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    // One reference on the client, dropped when the holder goes away (a
    // delivery queued on the main thread holds one until it has run or the
    // scheduler dropped it).
    class Hold {
    public:
        explicit Hold(HttpClient* client) : _client(client) { _client->increaseThreadCount(); }
        ~Hold() { _client->decreaseThreadCountAndMayDeleteThis(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        HttpClient* client() const { return _client; }

    private:
        HttpClient* _client;
    };

    HttpClient();
    virtual ~HttpClient();

    bool lazyInitThreadSemphore();
    void networkThread();
    void networkThreadAlone(HttpRequest* request, HttpResponse* response);
    void processResponse(HttpResponse* response, char* responseMessage);
    void dispatchResponseCallbacks();
    static void deliver(HttpClient* client, HttpResponse* response);
    // Queues the function on the main thread with a reference on this client;
    // false (nothing queued) once the client is shut down.
    bool performInMainThread(const std::function<void(HttpClient*)>& function);

    void increaseThreadCount();
    void decreaseThreadCountAndMayDeleteThis();

    bool _isInited = false; // main thread only

    int _timeoutForConnect = kDefaultConnectTimeoutSeconds; // _timeoutForConnectMutex
    std::mutex _timeoutForConnectMutex;
    int _timeoutForRead = kDefaultReadTimeoutSeconds; // _timeoutForReadMutex
    std::mutex _timeoutForReadMutex;

    int _threadCount = 0; // _threadCountMutex
    std::mutex _threadCountMutex;

    // The Director's scheduler, retained; null after the shut-down.
    RefPtr<Scheduler> _scheduler; // _schedulerMutex
    std::mutex _schedulerMutex;

    Vector<HttpRequest*> _requestQueue; // _requestQueueMutex
    std::mutex _requestQueueMutex;

    Vector<HttpResponse*> _responseQueue; // _responseQueueMutex
    std::mutex _responseQueueMutex;

    std::string _cookieFilename; // _cookieFileMutex
    std::mutex _cookieFileMutex;

    std::string _sslCaFilename; // _sslCaFileMutex
    std::mutex _sslCaFileMutex;

    // The network thread sleeps on it (with _requestQueueMutex) while the
    // queue is empty.
    std::condition_variable_any _sleepCondition;

    char _responseMessage[kErrorBufferBytes] = {}; // network thread only

    HttpRequest* _requestSentinel = nullptr; // ends the network thread

};

} // namespace tess::network
