/*
 * Manages the request's own copy of the body bytes and its one counted reference to the callback
 * target.
 */
#include "engine/network/HttpRequest.h"

namespace tess::network {

HttpRequest::~HttpRequest() {
    if (_target) {
        _target->release();
    }
}

void HttpRequest::setRequestData(const char* buffer, size_t length) {
    if (buffer == nullptr || length == 0) {
        _requestData.clear();
        return;
    }
    _requestData.assign(buffer, buffer + length);
}

void HttpRequest::setResponseCallback(tess::Ref* target, SEL_HttpResponse selector) {
    // The new target is retained before the old one is released, so setting the same object again
    // cannot destroy it.
    if (target) {
        target->retain();
    }
    if (_target) {
        _target->release();
    }
    _target = target;
    _selector = selector;
}

} // namespace tess::network
