// Camera replies through the ONVIF client's element lookups, entity
// decoding and log redaction. The first byte picks how much of the input is
// a lookup path; the rest is the reply. Every value lies within the reply,
// every recorded scope is ordered and in bounds, and the redacted text holds
// no Security element.
#include "app/onvif/ONVIFText.h"
#include "app/onvif/ONVIFUtil.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool securityTagLeft(const std::string& text) {
    for (size_t at = text.find("<Security"); at != std::string::npos; at = text.find("<Security", at + 1)) {
        const size_t after = at + 9;
        if (after >= text.size()) {
            return true;
        }
        const char c = text[after];
        if (c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t pathLength = std::min<size_t>(data[0] % 32, size - 1);
    const std::string path(reinterpret_cast<const char*>(data + 1), pathLength);
    const std::string xml(reinterpret_cast<const char*>(data + 1 + pathLength), size - 1 - pathLength);

    for (const char* name : {"Uri", "Profiles", "RelatesTo", "E"}) {
        for (const NodeScope& scope : getNodeScope(xml, name)) {
            const int64_t length = static_cast<int64_t>(xml.size());
            if (scope.endTagBegin < 0 || scope.endTagBegin >= scope.endTagEnd || scope.endTagEnd > length) {
                std::abort();
            }
            if (scope.startTagBegin >= 0 &&
                (scope.startTagBegin >= scope.startTagEnd || scope.startTagEnd > scope.endTagBegin)) {
                std::abort();
            }
        }
        for (const ONVIFUtil::XMLElement& element : onvif::findElements(xml, name)) {
            if (element.value.size() > xml.size() || element.name != name) {
                std::abort();
            }
            for (const auto& [attribute, value] : element.attributes) {
                if (attribute.size() + value.size() > xml.size()) {
                    std::abort();
                }
            }
        }
    }
    for (const std::string& value : ONVIFUtil::getElementValueByPath(xml, path)) {
        if (value.size() > xml.size()) {
            std::abort();
        }
    }
    if (onvif::decodeXmlEntities(xml).size() > xml.size()) {
        std::abort();
    }
    if (onvif::decodeXmlEntities(onvif::xmlEscape(xml)) != xml) {
        std::abort();
    }
    if (securityTagLeft(onvif::redactForLog(xml))) {
        std::abort();
    }
    (void)onvif::servicePathFromCapabilities(xml, ":Media>", "/onvif/device_service");
    return 0;
}
