/*
 * Runs HTTP transfers on worker threads and hands the results to callbacks on the main thread.
 * send queues requests for one long-lived thread that takes them in order, while sendImmediate
 * starts a thread for each request. Both go through processResponse, which picks a task by method
 * and lets libcurl write into the response; results come back through performInMainThread and end
 * in deliver. The client counts its users and deletes itself when the last one leaves, so shutting
 * down never waits for a transfer. destroyInstance takes the scheduler away, after which finished
 * transfers are no longer delivered.
 */
#include "engine/network/HttpClient.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

namespace tess::network {

namespace {

// Stays the response code when no status was read, for instance after a failed connection.
constexpr long kStatusUnknown = -1;
constexpr long kFirstSuccessStatus = 200;
constexpr long kLastSuccessStatus = 299;
constexpr const char* kUnknownTypeError = "The request has no method (type UNKNOWN): nothing was sent";
constexpr const char* kNoThreadError = "No thread could be started for the request";

static_assert(HttpClient::kErrorBufferBytes >= CURL_ERROR_SIZE, "libcurl writes up to CURL_ERROR_SIZE bytes");

HttpClient* s_httpClient = nullptr; // main thread only

using WriteCallback = size_t (*)(void* data, size_t size, size_t count, void* stream);

// The most a body's announced length may reserve up front; a larger body
// still arrives whole, growing as it comes.
constexpr curl_off_t kReserveLimitBytes = curl_off_t{1} << 30;
// libcurl's receive buffer: large transfers arrive in fewer, larger pieces.
constexpr long kReceiveBufferBytes = 256 * 1024;

// Appends what libcurl hands over to the byte vector and takes all of it.
size_t appendBytes(std::vector<char>* bytes, void* data, size_t length) {
    const char* begin = static_cast<const char*>(data);
    bytes->insert(bytes->end(), begin, begin + length);
    // Any other number than the length offered would make libcurl abort the transfer.
    return length;
}

// When a redirect is followed, the headers of each hop are appended, so the vector can hold
// several header blocks.
size_t writeHeaderData(void* data, size_t size, size_t count, void* stream) {
    return appendBytes(static_cast<std::vector<char>*>(stream), data, size * count);
}

} // namespace

// Where a transfer's body goes: the response's byte vector, sized once
// from the announced length when the first piece arrives, so a large body
// is copied once instead of at every doubling of the vector.
struct BodySink {
    std::vector<char>* bytes = nullptr;
    CURL* curl = nullptr;
    // Set at the first piece whether or not a length was announced, so libcurl is asked once.
    bool sized = false;
};

namespace {

size_t writeData(void* data, size_t size, size_t count, void* stream) {
    auto* sink = static_cast<BodySink*>(stream);
    if (!sink->sized) {
        sink->sized = true;
        curl_off_t announced = -1;
        if (curl_easy_getinfo(sink->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
            announced > 0 && announced <= kReserveLimitBytes) {
            // Only a hint: the announced length counts encoded bytes, so a body that libcurl
            // decompresses can outgrow it, and the vector then grows as usual.
            sink->bytes->reserve(sink->bytes->size() + static_cast<size_t>(announced));
        }
    }
    return appendBytes(sink->bytes, data, size * count);
}

} // namespace

// One transfer's libcurl resources.
class CURLRaii {
public:
    // A failed curl_easy_init leaves null here; init checks for it before any option is set.
    CURLRaii() : _curl(curl_easy_init()) {}
    // The handle goes first, because libcurl uses the header list without copying it.
    ~CURLRaii() {
        if (_curl) {
            curl_easy_cleanup(_curl);
        }
        if (_headers) {
            curl_slist_free_all(_headers);
        }
    }
    // A copy would free the same handle and list twice.
    CURLRaii(const CURLRaii&) = delete;
    CURLRaii& operator=(const CURLRaii&) = delete;

    // Typed wrappers of curl_easy_setopt; true on CURLE_OK. bool and int
    // values reach libcurl as long.
    bool setOption(CURLoption option, bool value) { return setOption(option, static_cast<long>(value)); }
    bool setOption(CURLoption option, int value) { return setOption(option, static_cast<long>(value)); }
    // curl_easy_setopt is variadic, so nothing converts its argument: an int where libcurl reads a
    // long would be undefined behaviour.
    bool setOption(CURLoption option, long value) { return curl_easy_setopt(_curl, option, value) == CURLE_OK; }
    // Without this overload a string literal would convert to bool and pick that one. libcurl
    // copies string options, so the strings may be locals.
    bool setOption(CURLoption option, const char* value) {
        return curl_easy_setopt(_curl, option, value) == CURLE_OK;
    }
    bool setOption(CURLoption option, void* value) { return curl_easy_setopt(_curl, option, value) == CURLE_OK; }
    bool setOption(CURLoption option, curl_slist* value) {
        return curl_easy_setopt(_curl, option, value) == CURLE_OK;
    }
    bool setOption(CURLoption option, WriteCallback value) {
        return curl_easy_setopt(_curl, option, value) == CURLE_OK;
    }

    [[nodiscard]] bool init(HttpClient* client, HttpRequest* request, WriteCallback callback, void* stream,
                            WriteCallback headerCallback, void* headerStream, char* errorBuffer);
    // Runs the transfer; true when it completed with a 2xx status. The
    // status read is stored in *responseCode (left alone when the transfer
    // failed).
    [[nodiscard]] bool perform(long* responseCode);

    CURL* handle() const { return _curl; }

private:
    CURL* _curl = nullptr;
    curl_slist* _headers = nullptr;
};

namespace {

bool configureCURL(HttpClient* client, CURLRaii& handle, char* errorBuffer) {
    if (!handle.setOption(CURLOPT_ERRORBUFFER, static_cast<void*>(errorBuffer))) {
        return false;
    }
    // This limits the whole transfer, connecting included, not a single read; 0 means no limit.
    if (!handle.setOption(CURLOPT_TIMEOUT, client->getTimeoutForRead())) {
        return false;
    }
    // Here 0 selects libcurl's own default instead of no limit.
    if (!handle.setOption(CURLOPT_CONNECTTIMEOUT, client->getTimeoutForConnect())) {
        return false;
    }
    // Servers are always verified, against the CA file when one is set,
    // else against the system's trust store.
    handle.setOption(CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate's name matches the host.
    handle.setOption(CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = client->getSSLVerification();
    if (!caFile.empty()) {
        handle.setOption(CURLOPT_CAINFO, caFile.c_str());
    }
    // Transfers run on worker threads: no signals (name resolution included).
    handle.setOption(CURLOPT_NOSIGNAL, 1L);
    // Offers, and decodes, every content encoding libcurl supports.
    handle.setOption(CURLOPT_ACCEPT_ENCODING, "");
    handle.setOption(CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    return true;
}

} // namespace

// Sets what all methods share; the task then adds its own options and calls perform. False at the
// first required option that fails, in which case the task sends nothing.
bool CURLRaii::init(HttpClient* client, HttpRequest* request, WriteCallback callback, void* stream,
                    WriteCallback headerCallback, void* headerStream, char* errorBuffer) {
    if (!_curl) {
        return false;
    }
    if (!configureCURL(client, *this, errorBuffer)) {
        return false;
    }
    const std::vector<std::string> headers = request->getHeaders();
    if (!headers.empty()) {
        for (const std::string& line : headers) {
            // A failed append returns null but leaves the old list intact. Keeping the result
            // apart until it is checked lets the destructor still free that list.
            curl_slist* extended = curl_slist_append(_headers, line.c_str());
            if (!extended) {
                return false;
            }
            _headers = extended;
        }
        if (!setOption(CURLOPT_HTTPHEADER, _headers)) {
            return false;
        }
    }
    const std::string cookieFilename = client->getCookieFilename();
    if (!cookieFilename.empty()) {
        // COOKIEFILE switches cookie handling on and loads the file. COOKIEJAR writes it back when
        // the handle is cleaned up, that is when the task returns.
        if (!setOption(CURLOPT_COOKIEFILE, cookieFilename.c_str())) {
            return false;
        }
        if (!setOption(CURLOPT_COOKIEJAR, cookieFilename.c_str())) {
            return false;
        }
    }
    // libcurl keeps the stream pointers as they are, so both targets must live until perform has
    // returned.
    return setOption(CURLOPT_URL, request->getUrl()) && setOption(CURLOPT_WRITEFUNCTION, callback) &&
           setOption(CURLOPT_WRITEDATA, stream) && setOption(CURLOPT_HEADERFUNCTION, headerCallback) &&
           setOption(CURLOPT_HEADERDATA, headerStream);
}

bool CURLRaii::perform(long* responseCode) {
    if (curl_easy_perform(_curl) != CURLE_OK) {
        return false;
    }
    // The status is stored before it is judged: a 404 returns false, yet the caller still sees
    // 404.
    const CURLcode code = curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, responseCode);
    if (code != CURLE_OK || *responseCode < kFirstSuccessStatus || *responseCode > kLastSuccessStatus) {
        tess::log("Curl curl_easy_getinfo failed: %s", curl_easy_strerror(code));
        return false;
    }
    return true;
}

namespace {

// What every task hands to CURLRaii::init.
struct TaskStreams {
    std::vector<char>* body;
    std::vector<char>* header;
    // Must hold kErrorBufferBytes; libcurl and processResponse both write to it.
    char* errorBuffer;
};

// Sets the transfer up to write into the response; sink lives as long as curl.
bool initTask(CURLRaii& curl, BodySink& sink, HttpClient* client, HttpRequest* request,
              const TaskStreams& streams) {
    sink.bytes = streams.body;
    sink.curl = curl.handle();
    return curl.init(client, request, writeData, &sink, writeHeaderData, streams.header, streams.errorBuffer);
}

// Each task returns 0 on success and 1 on failure.
int processGetTask(HttpClient* client, HttpRequest* request, const TaskStreams& streams, long* responseCode) {
    CURLRaii curl;
    BodySink sink;
    // GET is libcurl's default, so no method option is set. The chain stops at the first failure,
    // before anything is sent.
    const bool ok = initTask(curl, sink, client, request, streams) && curl.setOption(CURLOPT_FOLLOWLOCATION, true) &&
                    curl.perform(responseCode);
    return ok ? 0 : 1;
}

// libcurl does not copy POSTFIELDS, so the request's data must stay unchanged until perform
// returns. The explicit size lets a body contain zero bytes.
bool setBody(CURLRaii& curl, HttpRequest* request) {
    return curl.setOption(CURLOPT_POSTFIELDS, static_cast<void*>(request->getRequestData())) &&
           curl.setOption(CURLOPT_POSTFIELDSIZE, static_cast<long>(request->getRequestDataSize()));
}

int processPostTask(HttpClient* client, HttpRequest* request, const TaskStreams& streams, long* responseCode) {
    CURLRaii curl;
    BodySink sink;
    // Redirects are not followed for POST or PUT: a 302 ends the transfer and counts as a failure
    // with code 302.
    const bool ok = initTask(curl, sink, client, request, streams) && curl.setOption(CURLOPT_POST, 1L) &&
                    setBody(curl, request) && curl.perform(responseCode);
    return ok ? 0 : 1;
}

int processPutTask(HttpClient* client, HttpRequest* request, const TaskStreams& streams, long* responseCode) {
    CURLRaii curl;
    BodySink sink;
    // CUSTOMREQUEST only swaps the verb. The body set by setBody still travels as it would in a
    // POST, with libcurl's form content type unless a header replaces it.
    const bool ok = initTask(curl, sink, client, request, streams) && curl.setOption(CURLOPT_CUSTOMREQUEST, "PUT") &&
                    setBody(curl, request) && curl.perform(responseCode);
    return ok ? 0 : 1;
}

int processDeleteTask(HttpClient* client, HttpRequest* request, const TaskStreams& streams,
                      long* responseCode) {
    CURLRaii curl;
    BodySink sink;
    // The custom verb is kept across redirects, so the new location receives a DELETE too. Request
    // data is not sent.
    const bool ok = initTask(curl, sink, client, request, streams) &&
                    curl.setOption(CURLOPT_CUSTOMREQUEST, "DELETE") &&
                    curl.setOption(CURLOPT_FOLLOWLOCATION, true) && curl.perform(responseCode);
    return ok ? 0 : 1;
}

} // namespace

// ---- the singleton ----

HttpClient* HttpClient::getInstance() {
    if (s_httpClient == nullptr) {
        s_httpClient = new (std::nothrow) HttpClient();
    }
    return s_httpClient;
}

void HttpClient::destroyInstance() {
    if (s_httpClient == nullptr) {
        tess::log("HttpClient singleton is nullptr");
        return;
    }
    tess::log("HttpClient::destroyInstance begin");
    HttpClient* client = s_httpClient;
    // Cleared first: a later getInstance makes a new client, even while threads of this one are
    // still finishing.
    s_httpClient = nullptr;

    RefPtr<Scheduler> scheduler;
    {
        // The lock makes a worker either post before the scheduler is taken or find it null, never
        // use it halfway.
        std::lock_guard<std::mutex> lock(client->_schedulerMutex);
        scheduler = std::move(client->_scheduler);
        client->_scheduler = nullptr;
    }
    if (scheduler) {
        scheduler->unscheduleAllForTarget(client);
        // Deliveries already queued keep their own reference on the client.
        scheduler.reset();
    }
    {
        std::lock_guard<std::mutex> lock(client->_requestQueueMutex);
        // Requests already queued stand before the sentinel, so they are still transferred, though
        // no longer delivered. If the thread was never started, the destructor clears the queue.
        client->_requestQueue.pushBack(client->_requestSentinel);
    }
    client->_sleepCondition.notify_one();
    // Gives back the count taken by the constructor. This may delete the client, so nothing after
    // it may use it.
    client->decreaseThreadCountAndMayDeleteThis();
    tess::log("HttpClient::destroyInstance() finished!");
}

HttpClient::HttpClient() {
    // Once, on the main thread, before any worker uses libcurl.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (globalInit != CURLE_OK) {
        tess::log("HttpClient: libcurl could not be initialised: %s", curl_easy_strerror(globalInit));
    }
    // Recognised by its address alone; it is never transferred.
    _requestSentinel = new HttpRequest();
    tess::log("In the constructor of HttpClient!");
    std::memset(_responseMessage, 0, sizeof _responseMessage);
    _scheduler = Director::getInstance()->getScheduler();
    // The instance's own count, which keeps finished threads from deleting the client before
    // destroyInstance.
    increaseThreadCount();
}

// Runs on whichever thread drops the last count, which can be a worker.
HttpClient::~HttpClient() {
    _requestQueue.clear();
    _responseQueue.clear();
    if (_requestSentinel) {
        _requestSentinel->release();
        _requestSentinel = nullptr;
    }
    tess::log("HttpClient destructor");
}

// ---- the queue ----

bool HttpClient::lazyInitThreadSemphore() {
    if (_isInited) {
        return true;
    }
    // Counted before the thread exists, or a shutdown in between could delete the client under it.
    // The thread is detached, so this count takes the place of a join.
    increaseThreadCount();
    try {
        std::thread(&HttpClient::networkThread, this).detach();
        _isInited = true;
    } catch (const std::system_error& error) {
        // _isInited stays false, so the next send tries again; requests queued until then wait.
        tess::log("HttpClient: the network thread could not be started: %s", error.what());
        decreaseThreadCountAndMayDeleteThis();
    }
    return true;
}

void HttpClient::send(HttpRequest* request) {
    lazyInitThreadSemphore();
    if (request == nullptr) {
        return;
    }
    request->retain();
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.pushBack(request);
    }
    // One wake-up is enough, because only the network thread waits on this condition.
    _sleepCondition.notify_one();
}

void HttpClient::networkThread() {
    for (;;) {
        HttpRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            // The predicate covers spurious wake-ups and requests queued before the thread first
            // waits.
            _sleepCondition.wait(lock, [this] { return !_requestQueue.empty(); });
            // The reference taken by send stays with this thread.
            request = _requestQueue.at(0);
            _requestQueue.erase(0);
        }
        // The sentinel did not come through send, so there is no reference to release.
        if (request == _requestSentinel) {
            break;
        }

        auto* response = new HttpResponse(request);
        // The reference taken by send passes to the response.
        request->release();
        // No message of an earlier transfer is left in the shared buffer.
        std::memset(_responseMessage, 0, sizeof _responseMessage);
        // No lock is held during the transfer, so send does not block on the network.
        processResponse(response, _responseMessage);
        {
            std::lock_guard<std::mutex> lock(_responseQueueMutex);
            _responseQueue.pushBack(response);
        }
        // The queue holds the response until its delivery (or the client's end).
        response->release();
        // One post for each queued response: every dispatch takes one from the front, so results
        // are delivered in the order they were sent.
        performInMainThread([](HttpClient* client) { client->dispatchResponseCallbacks(); });
    }

    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.clear();
    }
    // Finished responses stay queued for the deliveries already on their
    // way to the main thread; the destructor drops any that are left.
    decreaseThreadCountAndMayDeleteThis();
}

// ---- immediate requests ----

void HttpClient::sendImmediate(HttpRequest* request) {
    if (request == nullptr) {
        return;
    }
    request->retain();
    auto* response = new HttpResponse(request);
    increaseThreadCount();
    try {
        std::thread(&HttpClient::networkThreadAlone, this, request, response).detach();
    } catch (const std::system_error& error) {
        // The failure is reported through the same main-thread path as a result, with
        // kNoThreadError as its message.
        tess::log("HttpClient: no thread for the request: %s", error.what());
        response->setErrorBuffer(kNoThreadError);
        // adopt takes over the reference already held instead of adding one, so both objects go
        // when the posted function does.
        RefPtr<HttpResponse> owned = RefPtr<HttpResponse>::adopt(response);
        RefPtr<HttpRequest> ownedRequest = RefPtr<HttpRequest>::adopt(request);
        performInMainThread([owned, ownedRequest](HttpClient* client) { deliver(client, owned.get()); });
        decreaseThreadCountAndMayDeleteThis();
    }
}

void HttpClient::networkThreadAlone(HttpRequest* request, HttpResponse* response) {
    // A buffer of its own, because several immediate transfers can run at once alongside the
    // network thread.
    char errorBuffer[kErrorBufferBytes] = {};
    processResponse(response, errorBuffer);
    {
        // Released after the delivery, or here when the client was shut down.
        RefPtr<HttpResponse> owned = RefPtr<HttpResponse>::adopt(response);
        RefPtr<HttpRequest> ownedRequest = RefPtr<HttpRequest>::adopt(request);
        performInMainThread([owned, ownedRequest](HttpClient* client) { deliver(client, owned.get()); });
    }
    // Must stay the last statement, as it may delete the client.
    decreaseThreadCountAndMayDeleteThis();
}

// ---- transfers and deliveries ----

void HttpClient::processResponse(HttpResponse* response, char* responseMessage) {
    HttpRequest* request = response->getHttpRequest();
    const TaskStreams streams{response->getResponseData(), response->getResponseHeader(), responseMessage};
    long responseCode = kStatusUnknown;
    // Starts as failed, so a request without a known method ends as a failure with code -1.
    int failed = 1;
    switch (request->getRequestType()) {
    case HttpRequest::Type::GET:
        failed = processGetTask(this, request, streams, &responseCode);
        break;
    case HttpRequest::Type::POST:
        failed = processPostTask(this, request, streams, &responseCode);
        break;
    case HttpRequest::Type::PUT:
        failed = processPutTask(this, request, streams, &responseCode);
        break;
    case HttpRequest::Type::DELETE:
        failed = processDeleteTask(this, request, streams, &responseCode);
        break;
    case HttpRequest::Type::UNKNOWN:
    default:
        // Nothing was sent: that is no success.
        std::snprintf(responseMessage, kErrorBufferBytes, "%s", kUnknownTypeError);
        break;
    }
    response->setResponseCode(responseCode);
    if (failed) {
        response->setSucceed(false);
        // Usually empty after a plain 404: libcurl fills the buffer for its own errors only, so
        // the response code has to tell.
        response->setErrorBuffer(responseMessage);
    } else {
        response->setSucceed(true);
    }
}

bool HttpClient::performInMainThread(const std::function<void(HttpClient*)>& function) {
    // Shared, because the posted function may be copied and all copies must lean on one hold.
    // Declared before the lock so that it outlives it, since the mutex belongs to the client.
    auto hold = std::make_shared<Hold>(this);
    // Held while posting as well, so destroyInstance cannot take the scheduler between the check
    // and the call.
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    if (!_scheduler) {
        return false;
    }
    _scheduler->performFunctionInMainThread([hold, function] { function(hold->client()); });
    return true;
}

void HttpClient::dispatchResponseCallbacks() {
    RefPtr<HttpResponse> response;
    {
        std::lock_guard<std::mutex> lock(_responseQueueMutex);
        if (_responseQueue.empty()) {
            return;
        }
        // Our own reference has to be taken before the erase, which drops the queue's.
        response = _responseQueue.at(0);
        _responseQueue.erase(0);
    }
    // Called without the lock, so the network thread can queue its next response while a callback
    // runs.
    deliver(this, response.get());
}

void HttpClient::deliver(HttpClient* client, HttpResponse* response) {
    HttpRequest* request = response->getHttpRequest();
    if (request == nullptr) {
        return;
    }
    // A callback wins over a target and selector. With neither set, the result is dropped
    // silently.
    if (request->getCallback()) {
        request->getCallback()(client, response);
        return;
    }
    tess::Ref* target = request->getTarget();
    const SEL_HttpResponse selector = request->getSelector();
    if (target && selector) {
        (target->*selector)(client, response);
    }
}

// ---- lifetime ----

void HttpClient::increaseThreadCount() {
    std::lock_guard<std::mutex> lock(_threadCountMutex);
    ++_threadCount;
}

void HttpClient::decreaseThreadCountAndMayDeleteThis() {
    bool lastReference = false;
    {
        std::lock_guard<std::mutex> lock(_threadCountMutex);
        --_threadCount;
        // Read under the same lock as the decrement, so exactly one thread sees zero.
        lastReference = _threadCount == 0;
    }
    if (lastReference) {
        // Outside the locked block, since the mutex is a member and must not be destroyed while
        // held.
        delete this;
    }
}

// ---- settings ----

void HttpClient::setTimeoutForConnect(int seconds) {
    // Each setting has its own mutex because workers read it in configureCURL or init. A transfer
    // already set up keeps the value it read.
    std::lock_guard<std::mutex> lock(_timeoutForConnectMutex);
    _timeoutForConnect = seconds;
}

int HttpClient::getTimeoutForConnect() {
    std::lock_guard<std::mutex> lock(_timeoutForConnectMutex);
    return _timeoutForConnect;
}

void HttpClient::setTimeoutForRead(int seconds) {
    std::lock_guard<std::mutex> lock(_timeoutForReadMutex);
    _timeoutForRead = seconds;
}

int HttpClient::getTimeoutForRead() {
    std::lock_guard<std::mutex> lock(_timeoutForReadMutex);
    return _timeoutForRead;
}

void HttpClient::enableCookies(const char* cookieFile) {
    // Null picks the default file in the writable path. The string is built before locking, so the
    // lock covers just the move.
    std::string path = cookieFile ? std::string(cookieFile)
                                  : FileUtils::getInstance()->getWritablePath() + kDefaultCookieFile;
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    _cookieFilename = std::move(path);
}

std::string HttpClient::getCookieFilename() {
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    // Returns a copy, which the worker can use after the lock is gone.
    return _cookieFilename;
}

void HttpClient::setSSLVerification(const std::string& caFile) {
    std::lock_guard<std::mutex> lock(_sslCaFileMutex);
    _sslCaFilename = caFile;
}

std::string HttpClient::getSSLVerification() {
    std::lock_guard<std::mutex> lock(_sslCaFileMutex);
    return _sslCaFilename;
}

} // namespace tess::network
