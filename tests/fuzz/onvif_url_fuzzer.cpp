// Addresses a camera reports, through the ONVIF client's URL splitter: the
// protocol is one of the three or empty, the path begins with "/", the host
// has no upper-case letter, no part is longer than the text, and a copy
// reads the same parts.
#include "app/onvif/URL.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const URL url(text);
    if (url.protocol != "" && url.protocol != "http" && url.protocol != "https" && url.protocol != "rtsp") {
        std::abort();
    }
    if (url.path.empty() || url.path[0] != '/') {
        std::abort();
    }
    for (const char c : url.host) {
        if (c >= 'A' && c <= 'Z') {
            std::abort();
        }
    }
    if (url.host.size() + url.query.size() > text.size() || url.path.size() > text.size() + 1) {
        std::abort();
    }
    const URL copy(url);
    if (copy.protocol != url.protocol || copy.host != url.host || copy.port != url.port || copy.path != url.path ||
        copy.query != url.query) {
        std::abort();
    }
    return 0;
}
