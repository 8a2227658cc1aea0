// WS-Discovery answers through the ONVIF client's reply reader, once with
// an unrelated probe id and sender (nothing may be listed) and once with
// the answer's own RelatesTo and host (so the listing path runs): a listed
// camera's host is the sender, its fields lie within the answer, and an
// answer read twice is listed once.
#include "app/onvif/ONVIFDiscovery.h"
#include "app/onvif/ONVIFText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    std::vector<ONVIFUtil::CameraAddress> cameras;
    const onvif::DiscoveryReply stranger =
        onvif::readDiscoveryReply(reply, "203.0.113.1", "urn:uuid:not-in-any-input", cameras);
    if (stranger == onvif::DiscoveryReply::Added && (cameras.size() != 1 || cameras[0].address != "203.0.113.1")) {
        std::abort();
    }
    cameras.clear();

    const std::vector<ONVIFUtil::XMLElement> relatesTo = onvif::findElements(reply, "RelatesTo");
    const std::string id = relatesTo.empty() ? "" : relatesTo.front().value;
    // The host the reader would take: after the first "http://" past "XAddrs".
    std::string host;
    const size_t addresses = reply.find("XAddrs");
    const size_t scheme = addresses == std::string::npos ? std::string::npos : reply.find("http://", addresses);
    if (scheme != std::string::npos) {
        const size_t end = reply.find_first_of(":/", scheme + 7);
        host = reply.substr(scheme + 7, end == std::string::npos ? std::string::npos : end - scheme - 7);
    }
    const onvif::DiscoveryReply first = onvif::readDiscoveryReply(reply, host, id, cameras);
    if (first == onvif::DiscoveryReply::Added) {
        const ONVIFUtil::CameraAddress& camera = cameras.at(0);
        if (camera.address != host || camera.address.size() + camera.serviceUrl.size() > reply.size() ||
            camera.serviceUrl.empty() || camera.serviceUrl[0] != '/' ||
            camera.serviceUrl.find(' ') != std::string::npos) {
            std::abort();
        }
        if (onvif::readDiscoveryReply(reply, host, id, cameras) != onvif::DiscoveryReply::Known ||
            cameras.size() != 1) {
            std::abort();
        }
    } else if (!cameras.empty()) {
        std::abort();
    }
    return 0;
}
