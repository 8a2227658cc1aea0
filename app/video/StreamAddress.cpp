#include "app/video/StreamAddress.h"

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/Session.h"
#include "app/net/LogMask.h"
#include "app/net/NetRecords.h"
#include "engine/base/Log.h"

#include <cctype>

namespace {

constexpr const char* kDefaultScheme = "rtsp";
constexpr const char* kAllowedSchemes[] = {"rtsp", "rtsps", "rtmp", "http", "https"};
// The schemes themselves, then what they open beneath: RTSP's TCP and
// interleaved or UDP RTP transport and its HTTP tunnel, RTMP's TCP, HTTP's
// TCP and TLS (also under rtsps).
constexpr const char* kProtocolWhitelist = "rtsp,rtsps,rtmp,http,https,tcp,udp,rtp,tls";

// The camera parameters' keys.
constexpr const char* kKeyProtocol = "video_protocol";
constexpr const char* kKeyPath = "videoAddress";
constexpr const char* kKeyCameraIp = "cameraIP";
constexpr const char* kKeyCameraPort = "cameraPort";

// Camera records of this type have no address of their own.
constexpr int kQueuedStreamCameraType = 1;

bool isUnreserved(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

MYJson::Value parseParameters(const std::string& text) {
    MYJson::Value parameters;
    MYJson::Reader reader(MYJson::Features::commentsRefused());
    if (!reader.parse(text, parameters, true)) {
        return MYJson::Value(); // a half-read text counts as none
    }
    return parameters;
}

} // namespace

bool isAllowedStreamScheme(const std::string& scheme) {
    for (const char* allowed : kAllowedSchemes) {
        if (scheme == allowed) {
            return true;
        }
    }
    return false;
}

std::string percentEncodeUserInfo(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char raw : text) {
        const auto c = static_cast<unsigned char>(raw);
        if (isUnreserved(c)) {
            out += raw;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string buildCameraStreamUrl(const strTag_Camera_Info& camera, const std::string& hostIp) {
    const MYJson::Value parameters = parseParameters(camera.parameters);
    if (camera.type == kQueuedStreamCameraType) {
        return "";
    }
    const std::string path = parameters[kKeyPath].asString();
    std::string scheme = parameters[kKeyProtocol].asString();
    if (scheme.empty()) {
        scheme = kDefaultScheme;
    }
    if (!isAllowedStreamScheme(scheme)) {
        tess::log("camera %u: stream scheme \"%s\" is not opened", camera.id, maskSecretsForLog(scheme).c_str());
        return "";
    }

    std::string url = scheme + "://";
    if (!camera.username.empty() && !camera.password.empty()) {
        url += percentEncodeUserInfo(camera.username) + ":" + percentEncodeUserInfo(camera.password) + "@";
    }

    const std::string cameraIp = parameters[kKeyCameraIp].asString();
    const bool sameNetwork = QelUtils::getHostIPNetWorkID(hostIp) == QelUtils::getHostIPNetWorkID(cameraIp);
    const std::string host = sameNetwork ? cameraIp : camera.ipAddress;
    const int port = sameNetwork ? parameters[kKeyCameraPort].asInt() : camera.rtspPort;
    url += host + ":" + QelUtils::itoa(port, 0);

    if (path.empty() || path[0] != '/') {
        url += "/";
    }
    return url + path;
}

std::string buildRTSPUrl3(const strTag_Camera_Info& camera) {
    return buildCameraStreamUrl(camera, netlink::session().hostIP());
}

const char* streamProtocolWhitelist() {
    return kProtocolWhitelist;
}

std::string streamUrlForLog(const std::string& url) {
    return maskSecretsForLog(url);
}
