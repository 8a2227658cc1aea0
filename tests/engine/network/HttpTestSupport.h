// Helpers of the HTTP client's tests: a log of the answers each callback
// received, copied on the spot, requests that count their destruction, and
// the client's shut-down. pumpUntil (MainThreadPump.h) runs the scheduler
// that carries the answers to the main thread.
#pragma once

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "tests/engine/base/MainThreadPump.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tess::test {

// One answer as its callback saw it.
struct Delivery {
    std::string tag;
    bool succeed = false;
    long code = 0;
    std::string header;
    std::string body;
    std::string error;
    bool onMainThread = false;
};

class DeliveryLog {
public:
    DeliveryLog() : _mainThread(std::this_thread::get_id()) {}

    network::HttpRequest::ResponseCallback callback() {
        return [this](network::HttpClient*, network::HttpResponse* response) {
            Delivery delivery;
            delivery.tag = response->getHttpRequest()->getTag();
            delivery.succeed = response->isSucceed();
            delivery.code = response->getResponseCode();
            delivery.header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
            delivery.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            delivery.error = response->getErrorBuffer();
            delivery.onMainThread = std::this_thread::get_id() == _mainThread;
            std::lock_guard<std::mutex> lock(_mutex);
            _deliveries.push_back(delivery);
        };
    }
    std::vector<Delivery> deliveries() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _deliveries;
    }
    size_t size() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _deliveries.size();
    }
    // How often the tag was delivered.
    size_t count(const std::string& tag) const {
        std::lock_guard<std::mutex> lock(_mutex);
        size_t n = 0;
        for (const Delivery& delivery : _deliveries) {
            n += delivery.tag == tag ? 1 : 0;
        }
        return n;
    }
    // The first delivery of the tag; false when there is none.
    bool find(const std::string& tag, Delivery* out) const {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Delivery& delivery : _deliveries) {
            if (delivery.tag == tag) {
                *out = delivery;
                return true;
            }
        }
        return false;
    }

private:
    std::thread::id _mainThread;
    mutable std::mutex _mutex;
    std::vector<Delivery> _deliveries;
};

// A request that counts its destruction, to see every one freed.
class CountedRequest : public network::HttpRequest {
public:
    explicit CountedRequest(std::atomic<int>* destroyed) : _destroyed(destroyed) {}
    ~CountedRequest() override { _destroyed->fetch_add(1); }

private:
    std::atomic<int>* _destroyed;
};

// A new request (the caller's one reference) with the log's callback.
inline network::HttpRequest* makeRequest(network::HttpRequest::Type type, const std::string& url,
                                         const std::string& tag, DeliveryLog& log,
                                         const std::vector<std::string>& headers = {},
                                         network::HttpRequest* request = nullptr) {
    if (!request) {
        request = new network::HttpRequest();
    }
    request->setRequestType(type);
    request->setUrl(url.c_str());
    request->setTag(tag.c_str());
    request->setHeaders(headers);
    request->setResponseCallback(log.callback());
    return request;
}

// Writes a test CA (folder/ca.pem, ca.key) and a certificate it signed for
// 127.0.0.1 only (folder/server.pem, server.key), with openssl's command
// line; false when a step failed.
inline bool makeTestCertificates(const std::string& folder) {
    const std::string dir = folder + "/";
    if (!writeFile(dir + "ext.cnf", "subjectAltName=IP:127.0.0.1\n")) {
        return false;
    }
    return runTool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", dir + "ca.key", "-out", dir + "ca.pem", "-days", "2", "-subj", "/CN=Tess Test CA"}) &&
           runTool({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    dir + "server.key", "-out", dir + "server.csr", "-subj", "/CN=127.0.0.1"}) &&
           runTool({"openssl", "x509", "-req", "-in", dir + "server.csr", "-CA", dir + "ca.pem", "-CAkey",
                    dir + "ca.key", "-CAcreateserial", "-out", dir + "server.pem", "-days", "2", "-extfile",
                    dir + "ext.cnf"});
}

// Shuts the client down and waits until it was deleted.
inline bool destroyClientAndWait(LogCapture& logCapture) {
    logCapture.clear();
    network::HttpClient::destroyInstance();
    return pumpUntil([&] { return logCapture.contains("HttpClient destructor"); });
}

} // namespace tess::test
