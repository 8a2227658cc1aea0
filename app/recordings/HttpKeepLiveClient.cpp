#include "app/recordings/HttpKeepLiveClient.h"

#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <cinttypes>
#include <cstdlib>

namespace {

CURL* handleOf(void* curl) { return static_cast<CURL*>(curl); }

} // namespace

HttpKeepLiveClient::HttpKeepLiveClient(const std::string& host, RangedRequestSource& queue)
    : m_curl(curl_easy_init()), m_strClientHost(host), m_queue(queue),
      m_caFile(tess::network::HttpClient::getInstance()->getSSLVerification()) {
    m_thread = std::thread([this] { run(); });
}

HttpKeepLiveClient::~HttpKeepLiveClient() { stopRequest(); }

void HttpKeepLiveClient::askToStop() {
    m_bRunning.store(false);
    // Notified under the lock: a worker between its look at the flag and
    // its sleep cannot miss it.
    std::lock_guard<std::mutex> hold(m_wakeLock);
    m_wakeUp.notify_one();
}

void HttpKeepLiveClient::requestQueued() {
    {
        std::lock_guard<std::mutex> hold(m_wakeLock);
        m_bWoken = true;
    }
    m_wakeUp.notify_one();
}

void HttpKeepLiveClient::waitForRequest() {
    std::unique_lock<std::mutex> hold(m_wakeLock);
    m_wakeUp.wait(hold, [this] { return m_bWoken || !IsRunning(); });
    m_bWoken = false;
}

void HttpKeepLiveClient::stopRequest() {
    askToStop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_curl != nullptr) {
        curl_easy_cleanup(handleOf(m_curl));
        m_curl = nullptr;
    }
}

void HttpKeepLiveClient::run() {
    while (IsRunning()) {
        const t_Request request = m_queue.getRequest();
        if (request.requestId == 0) {
            // A request queued after this look wakes the worker at once.
            waitForRequest();
            continue;
        }
        getPartData(request.strPath, request.rangeStart, request.rangeEnd, static_cast<int64_t>(request.requestId),
                    request.strTag);
    }
}

void HttpKeepLiveClient::clear() {
    AutoLinuxLock hold(&m_dataLock);
    m_curRequestId = -1;
    m_strHeaders.clear();
    m_strBody.clear();
}

int32_t HttpKeepLiveClient::statusCode(const std::string& headers) {
    const size_t blank = headers.find(' ');
    if (blank == std::string::npos) {
        return static_cast<int32_t>(std::atoi(headers.c_str()));
    }
    const size_t next = headers.find(' ', blank + 1);
    const std::string word =
        headers.substr(blank + 1, next == std::string::npos ? std::string::npos : next - blank - 1);
    return static_cast<int32_t>(std::atoi(word.c_str()));
}

size_t HttpKeepLiveClient::receiveHeader(char* data, size_t size, size_t count, void* client) {
    auto* self = static_cast<HttpKeepLiveClient*>(client);
    AutoLinuxLock hold(&self->m_dataLock);
    self->m_strHeaders.append(data, size * count);
    return size * count;
}

size_t HttpKeepLiveClient::receiveBody(char* data, size_t size, size_t count, void* client) {
    auto* self = static_cast<HttpKeepLiveClient*>(client);
    AutoLinuxLock hold(&self->m_dataLock);
    self->m_strBody.append(data, size * count);
    return size * count;
}

int HttpKeepLiveClient::onProgress(void* client, long long, long long, long long, long long) {
    // Non-zero aborts the transfer: the client is being stopped.
    return static_cast<HttpKeepLiveClient*>(client)->IsRunning() ? 0 : 1;
}

int HttpKeepLiveClient::perform(const std::string& url, const std::string& rangeLine) {
    CURL* curl = handleOf(m_curl);
    if (curl == nullptr) {
        return static_cast<int>(CURLE_FAILED_INIT);
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpKeepLiveClient::receiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpKeepLiveClient::receiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_caFile.c_str());
    }
    // A stalled host is given up, and a stop aborts the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpKeepLiveClient::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_slist* headers = curl_slist_append(nullptr, "Connection: keep-alive");
    headers = curl_slist_append(headers, rangeLine.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return static_cast<int>(result);
}

int HttpKeepLiveClient::getPartData(const std::string& path, uint32_t rangeStart, uint32_t rangeEnd,
                                    int64_t requestId, const std::string& tag) {
    clear();
    const std::string url = m_strClientHost + path;
    tess::log("HttpKeepLiveClient::getPartData path:%s", url.c_str());
    {
        AutoLinuxLock hold(&m_dataLock);
        m_curRequestId = requestId;
    }
    const std::string range = "Range: bytes=" + std::to_string(rangeStart) + "-" + std::to_string(rangeEnd);
    tess::log("request range: %s path %s\n", range.c_str(), url.c_str());
    const int result = perform(url, range);
    t_ResponseData answer;
    answer.strTag = tag;
    {
        AutoLinuxLock hold(&m_dataLock);
        answer.code = statusCode(m_strHeaders);
        answer.requestId = static_cast<uint64_t>(m_curRequestId);
        answer.strHeaders = m_strHeaders;
        answer.strBody = m_strBody;
    }
    if (answer.code != 206) {
        tess::log("HttpKeepLiveClient::getPartData code:%d requestId:%" PRId64 "\n", answer.code, requestId);
    }
    m_queue.responseCallback(answer);
    tess::log(" saveResponse code:%d response.requestId:%llu\n", answer.code,
              static_cast<unsigned long long>(answer.requestId));
    clear();
    return result;
}

int HttpKeepLiveClient::getData(const std::string& path, int64_t requestId) {
    clear();
    {
        AutoLinuxLock hold(&m_dataLock);
        m_curRequestId = requestId;
    }
    // "Range:" with no value leaves the range out.
    const int result = perform(m_strClientHost + path, "Range:");
    clear();
    return result;
}

HttpKeepLiveClient::t_Request HttpKeepLiveClient::getCurRequest() {
    AutoLinuxLock hold(&m_dataLock);
    return m_curRequest;
}

void HttpKeepLiveClient::setCurRequest(const t_Request& request) {
    AutoLinuxLock hold(&m_dataLock);
    m_curRequest = request;
}

void HttpKeepLiveClient::saveResponse(const t_ResponseData& response, std::function<bool(t_ResponseData)> filter) {
    AutoLinuxLock hold(&m_responseLock);
    m_response = response;
    m_responseFilter = std::move(filter);
}
