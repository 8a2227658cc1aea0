// Camera replies through the ONVIF client's namespace-prefix stripping:
// never longer than the input, every "<" kept, and a text without a ":"
// unchanged.
#include "app/onvif/ONVIFHelper.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string stripped = ONVIFHelper::removeXMLTagsPrefix(text);
    if (stripped.size() > text.size() ||
        std::count(stripped.begin(), stripped.end(), '<') != std::count(text.begin(), text.end(), '<')) {
        std::abort();
    }
    // Where the input had no ":" at all, nothing changes.
    if (text.find(':') == std::string::npos && stripped != text) {
        std::abort();
    }
    return 0;
}
