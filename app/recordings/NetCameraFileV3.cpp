#include "app/recordings/NetCameraFileV3.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

#include <cstdlib>

namespace {

constexpr const char* kSchemeSeparator = "://";
constexpr size_t kSchemeSeparatorLength = 3;
constexpr const char* kFormatError = "error 3247 : format error";
constexpr const char* kNoPathError = "error 3984 : Can't find path";
constexpr const char* kEmptyPortError = "error 3984 : format error";
constexpr const char* kCheckSchemeError = "error 3273 : protocol error1";
constexpr const char* kResolveSchemeError = "error 3273 : protocol error3";
constexpr const char* kPathEnds = ";?#";

// The decimal number at the front of the text, as atoi reads it, kept to
// 32 bits without overflow.
uint32_t leadingNumber(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = (value * 10 + static_cast<uint64_t>(c - '0')) & 0xFFFFFFFFull;
    }
    return static_cast<uint32_t>(value);
}

} // namespace

std::string localStorageHostName() {
    return tess::UserDefault::getInstance()->getStringForKey(kLocalStorageHostSetting, kDefaultLocalStorageHost);
}

std::string parseClipAddress(const std::string& url, const char* schemeError, ClipAddress& out) {
    const size_t p = url.find(kSchemeSeparator);
    if (p == std::string::npos) {
        return kFormatError;
    }
    const std::string scheme = url.substr(0, p);
    if (scheme != "http" && scheme != "https") {
        return schemeError;
    }
    const size_t hostStart = p + kSchemeSeparatorLength;
    const size_t s = url.find('/', hostStart);
    if (s == std::string::npos) {
        return kNoPathError;
    }
    const size_t c = url.find(':', hostStart);
    std::string portText = "80";
    size_t hostEnd = s;
    if (c != std::string::npos && c < s) {
        if (c + 1 == s) {
            return kEmptyPortError;
        }
        portText = url.substr(c + 1, s - c - 1);
        hostEnd = c;
    }
    out.protocol = scheme;
    out.hostname = url.substr(hostStart, hostEnd - hostStart);
    out.port = leadingNumber(portText);
    out.pathStart = s;
    return std::string();
}

int checkFileType(const std::string& url, uint32_t srcAddrId) {
    ClipAddress address;
    const std::string error = parseClipAddress(url, kCheckSchemeError, address);
    if (!error.empty()) {
        tess::log("%s", error.c_str());
        return kFileTypeInvalid;
    }
    if (address.hostname == localStorageHostName()) {
        return address.port == srcAddrId ? kFileTypeOwnStorage : kFileTypeOtherHub;
    }
    return kFileTypeCloud;
}

NetCameraFileV3::NetCameraFileV3(const std::string& host, const std::string& path, uint32_t srcAddrId,
                                 const std::string& serverKey, const std::string& cameraKey, int offset, int code)
    : m_fastSec(code),
      m_strUrl(host + path),
      m_strHost(host),
      m_strPath(path),
      m_OFFSET(offset),
      m_strCameraKey(cameraKey),
      m_strServerKey(serverKey),
      m_srcAddrId(srcAddrId) {
    if (!resolveURL()) {
        m_status = CameraFile_Stopped;
    }
}

bool NetCameraFileV3::resolveURL() {
    ClipAddress address;
    const std::string error = parseClipAddress(m_strUrl, kResolveSchemeError, address);
    if (!error.empty()) {
        tess::log("%s", error.c_str());
        return false;
    }
    const size_t s = address.pathStart;
    const size_t q = m_strUrl.find_first_of(kPathEnds, s);
    const size_t nameStart = m_strUrl.rfind('/') + 1;
    size_t nameEnd = m_strUrl.size();
    if (q != std::string::npos && q >= nameStart) {
        nameEnd = q;
    }
    m_strFileName = m_strUrl.substr(nameStart, nameEnd - nameStart);
    m_strProtocol = address.protocol;
    m_strHostname = address.hostname;
    m_port = address.port;
    m_strUrlPath = m_strUrl.substr(s, q == std::string::npos ? std::string::npos : q - s);
    tess::log("protocol:%s", m_strProtocol.c_str());
    tess::log("hostname:%s", m_strHostname.c_str());
    tess::log("port:%u", m_port);
    tess::log("path:%s", m_strUrlPath.c_str());
    return true;
}

int64_t NetCameraFileV3::nowSeconds() { return tess::Clock::wallNow().seconds; }

void NetCameraFileV3::start(int, int, Callback) { m_bRunning = true; }

bool NetCameraFileV3::handOver(const std::string& data) {
    if (!m_callback) {
        return false;
    }
    Callback callback = std::move(m_callback);
    m_callback = nullptr;
    callback(this, data);
    return true;
}

GetPacketStatus NetCameraFileV3::getPacket(std::string& packet) {
    if (!m_bRunning || m_status == CameraFile_Stopped) {
        return GetPacket_Stopped;
    }
    // The clock is read only where the answer depends on it, not for every
    // packet handed out.
    const auto timedOut = [this] { return nowSeconds() - m_lastActiveTime > m_timeoutSec; };
    if (m_status == CameraFile_Started || m_status == CameraFile_HeaderAsked) {
        return timedOut() ? GetPacket_StartTimedOut : GetPacket_Starting;
    }
    if (takePacket(packet)) {
        return GetPacket_Success;
    }
    if (m_status == CameraFile_Complete) {
        return GetPacket_Finished;
    }
    return timedOut() ? GetPacket_DataTimedOut : GetPacket_Waiting;
}
