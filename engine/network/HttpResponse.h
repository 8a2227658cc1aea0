// The answer to one HttpRequest, made by the HTTP client (HttpClient.h),
// filled on one of its network threads and delivered to the request's
// callback on the main thread.
//
// Reference counted (tess::Ref); it holds one reference to its request. The
// client releases the response after the callback returns; a callback that
// keeps the response or its request beyond that retains it.
//
// Threads: written by exactly one network thread before it is queued for
// delivery, read by the main thread after; the client's queue orders the
// two.
#pragma once

#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess::network {

class HttpResponse : public tess::Ref {
public:
    // Retains the request (a null request stays null).
    explicit HttpResponse(HttpRequest* request);
    // Releases the request.
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _httpRequest; }
    // True when the transfer completed with an HTTP status from 200 to 299.
    bool isSucceed() const { return _succeed; }
    // The HTTP status; -1 when the transfer ended before a status was known.
    long getResponseCode() const { return static_cast<long>(_responseCode); }
    // The body bytes in arrival order, and the header bytes as received.
    std::vector<char>* getResponseData() { return &_responseData; }
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    // The failed transfer's error text; never null.
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }

    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseCode(long code) { _responseCode = code; }
    // A copy of the text (null clears it).
    void setErrorBuffer(const char* text) { _errorBuffer = text ? text : ""; }

private:
    HttpRequest* _httpRequest = nullptr; // one reference
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    int64_t _responseCode = -1;
    std::string _errorBuffer;
};

} // namespace tess::network
