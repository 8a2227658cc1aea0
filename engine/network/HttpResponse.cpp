/*
 * Ties the request's lifetime to the response: retained on construction, released on destruction,
 * with null allowed.
 */
#include "engine/network/HttpResponse.h"

namespace tess::network {

HttpResponse::HttpResponse(HttpRequest* request) : _httpRequest(request) {
    if (_httpRequest) {
        _httpRequest->retain();
    }
}

HttpResponse::~HttpResponse() {
    if (_httpRequest) {
        _httpRequest->release();
    }
}

} // namespace tess::network
