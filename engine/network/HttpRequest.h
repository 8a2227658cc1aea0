// One HTTP request handed to the engine's HTTP client (HttpClient.h): the
// method, the URL, the body, custom header lines, a tag that tells answers
// apart, and the callback that receives the answer on the main thread.
//
// Reference counted (tess::Ref): the creator holds the first reference and
// usually releases it right after HttpClient::send or sendImmediate, which
// take references of their own.
//
// Threads: fill the request on one thread before handing it over; from then
// on the client's threads read it without a lock, so it must not change.
//
// Callbacks: the function callback wins; else the member-function selector
// is called on the target when both are set; else the answer goes nowhere.
#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tess::network {

class HttpClient;
class HttpResponse;

using SEL_HttpResponse = void (tess::Ref::*)(HttpClient* client, HttpResponse* response);

class HttpRequest : public tess::Ref {
public:
    enum class Type {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
        UNKNOWN = 4, // no method set: the value of a new request
    };

    using ResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

    // Hands out the selector; converts back to the member-function pointer.
    class _prxy {
    public:
        explicit _prxy(SEL_HttpResponse selector) : _selector(selector) {}
        operator SEL_HttpResponse() const { return _selector; }

    private:
        SEL_HttpResponse _selector;
    };

    // Type UNKNOWN, empty URL, body and tag, no header lines, no callback.
    HttpRequest() = default;
    // Releases the target when one is set.
    ~HttpRequest() override;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    // A null URL or tag leaves an empty text.
    void setUrl(const char* url) { _url = url ? url : ""; }
    const char* getUrl() const { return _url.c_str(); }

    // The body sent with POST and PUT (a copy of the bytes).
    void setRequestData(const char* buffer, size_t length);
    // The first body byte, or null when the body is empty.
    char* getRequestData() { return _requestData.empty() ? nullptr : _requestData.data(); }
    ssize_t getRequestDataSize() const { return static_cast<ssize_t>(_requestData.size()); }

    void setTag(const char* tag) { _tag = tag ? tag : ""; }
    // Never null: empty when no tag was set.
    const char* getTag() const { return _tag.c_str(); }

    // Each line is sent unchanged ("Name: value").
    void setHeaders(std::vector<std::string> headers) { _headers = std::move(headers); }
    std::vector<std::string> getHeaders() const { return _headers; }

    void setResponseCallback(const ResponseCallback& callback) { _callback = callback; }
    // A member-function callback; the request retains the target until it
    // is destroyed or another target is set.
    void setResponseCallback(tess::Ref* target, SEL_HttpResponse selector);
    const ResponseCallback& getCallback() const { return _callback; }
    tess::Ref* getTarget() const { return _target; }
    _prxy getSelector() const { return _prxy(_selector); }

private:
    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    tess::Ref* _target = nullptr; // one reference while set
    SEL_HttpResponse _selector = nullptr;
    ResponseCallback _callback;
    std::vector<std::string> _headers;
};

} // namespace tess::network
