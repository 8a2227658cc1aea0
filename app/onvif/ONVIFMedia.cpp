// The media chain: GetCapabilities, GetProfiles, GetStreamUri and
// GetSnapshotUri, in the bare form with HTTP authentication or the header
// form with a WS-Security token.
#include "app/onvif/ONVIFEnvelopes.h"
#include "app/onvif/ONVIFHelper.h"
#include "app/onvif/ONVIFText.h"
#include "app/onvif/URL.h"

#include "app/common/Utils.h"
#include "engine/base/Log.h"
#include "engine/base/Regex.h"

#include <tinyxml2.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kDefaultServicePath = "/onvif/device_service";
constexpr const char* kH264Mark = "264";
constexpr size_t kMaxCandidates = 10;
constexpr int kHeightCeiling = 2160;

enum class Mode {
    Bare,   // no SOAP header; the credentials go to HTTP authentication
    Header, // WS-Addressing and WS-Security in every request; no HTTP credentials
};

struct Chain {
    std::string host;
    std::string port;
    std::string user;
    std::string password;
    Mode mode;

    // The envelope filled for this mode: the header form gets a fresh
    // message id and security header every time.
    std::string envelope(const char* bare, const char* header, const std::string& profileToken = "") const {
        std::vector<std::pair<std::string, std::string>> values;
        if (mode == Mode::Header) {
            values.emplace_back("[MessageID]", "urn:uuid:" + ONVIFUtil::getUUID());
            values.emplace_back("[AuthString]", ONVIFUtil::generateAuthStr(user, password));
        }
        values.emplace_back("[ProfileToken]", onvif::xmlEscape(profileToken));
        return onvif::fillPlaceholders(mode == Mode::Header ? header : bare, values);
    }
    std::string post(const std::string& body, const std::string& path) const {
        if (mode == Mode::Header) {
            return ONVIFUtil::unicastExcuteAction(host, port, body, path, "", "");
        }
        return ONVIFUtil::unicastExcuteAction(host, port, body, path, user, password);
    }
};

// What atoi reads from the start of the text, clamped to int.
int leadingInteger(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

struct Candidate {
    std::string token;
    int height;
};

// The H.264 profiles with a token and a height, in document order, at most
// ten. A profile without a token, an encoding text or a height text is no
// candidate; the walk goes on past it.
std::vector<Candidate> h264Candidates(const tinyxml2::XMLElement* root) {
    std::vector<Candidate> candidates;
    const tinyxml2::XMLElement* body = root->FirstChildElement("Body");
    const tinyxml2::XMLElement* response = body ? body->FirstChildElement("GetProfilesResponse") : nullptr;
    const tinyxml2::XMLElement* profile = response ? response->FirstChildElement("Profiles") : nullptr;
    for (; profile != nullptr; profile = profile->NextSiblingElement()) {
        const tinyxml2::XMLElement* video = profile->FirstChildElement("VideoEncoderConfiguration");
        const tinyxml2::XMLElement* encoding = video ? video->FirstChildElement("Encoding") : nullptr;
        const char* encodingText = encoding ? encoding->GetText() : nullptr;
        if (encodingText == nullptr || strstr(encodingText, kH264Mark) == nullptr) {
            continue;
        }
        const char* token = profile->Attribute("token");
        const tinyxml2::XMLElement* resolution = video->FirstChildElement("Resolution");
        const tinyxml2::XMLElement* height = resolution ? resolution->FirstChildElement("Height") : nullptr;
        const char* heightText = height ? height->GetText() : nullptr;
        if (token == nullptr || heightText == nullptr) {
            continue;
        }
        candidates.push_back({token, leadingInteger(heightText)});
        if (candidates.size() == kMaxCandidates) {
            break;
        }
    }
    return candidates;
}

// The path with "?" and the query when there is one.
std::string pathWithQuery(const URL& address) {
    return address.query.empty() ? address.path : address.path + "?" + address.query;
}

// The first "Uri" value of a reply; false when the reply has none.
bool firstUri(const std::string& reply, std::string& uri) {
    const std::vector<ONVIFUtil::XMLElement> found = ONVIFUtil::getElementValueByName(reply, "Uri");
    if (found.empty()) {
        return false;
    }
    uri = found.front().value;
    return true;
}

void runChain(const Chain& chain, const std::string& url, ONVIFHelper::MediaInfo& result) {
    using namespace onvif::envelope;
    const bool header = chain.mode == Mode::Header;

    std::string mediaPath = kDefaultServicePath;
    const std::string capabilities = chain.post(chain.envelope(actionGetCapabilitiesFmtStr2, actionGetCapabilitiesFmtStr), url);
    if (!capabilities.empty()) {
        if (header) {
            tess::log("AAAA%sAAA", onvif::redactForLog(capabilities).c_str());
        }
        mediaPath = onvif::servicePathFromCapabilities(capabilities, ":Media>", kDefaultServicePath);
    }

    std::string profiles = chain.post(chain.envelope(actionGetProfileFmtStr2, actionGetProfileFmtStr), mediaPath);
    if (profiles.empty()) {
        return;
    }
    if (header) {
        tess::log("AAAA%sBBBB", onvif::redactForLog(profiles).c_str());
    }
    profiles = ONVIFHelper::removeXMLTagsPrefix(profiles);
    if (!header) {
        tess::log("A1AAA%sB1BBB", onvif::redactForLog(profiles).c_str());
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(profiles.c_str(), profiles.size());
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) {
        tess::log("profileRespone parse error");
        return;
    }
    const std::vector<Candidate> candidates = h264Candidates(root);
    int best = kHeightCeiling;
    std::string token;
    for (const Candidate& candidate : candidates) {
        if (candidate.height < best) {
            best = candidate.height;
            token = candidate.token;
        }
    }
    if (best == kHeightCeiling) {
        return;
    }
    tess::log("GetProfilesResponse token: %s", token.c_str());

    const std::string stream =
        chain.post(chain.envelope(actionGetStreamUriFmtStr2, actionGetStreamUriFmtStr, token), mediaPath);
    if (header) {
        tess::log("mediaUriRespone: %s", onvif::redactForLog(stream).c_str());
    }
    std::string streamUri;
    if (stream.empty() || !firstUri(stream, streamUri)) {
        return;
    }
    const URL streamAddress(streamUri);
    result.protocol = streamAddress.protocol;
    result.host = streamAddress.host;
    result.port = Utils::itoa(streamAddress.port);
    result.mediaPath = pathWithQuery(streamAddress);
    result.onvifUrl = mediaPath;
    result.flag = false;
    tess::log("mediaPath: %s onvifUrl: %s", result.mediaPath.c_str(), mediaPath.c_str());

    const std::string snapshot =
        chain.post(chain.envelope(actionGetSnapshotUriFmtStr2, actionGetSnapshotUriFmtStr, token), mediaPath);
    std::string snapshotUri;
    if (snapshot.empty() || !firstUri(snapshot, snapshotUri)) {
        return;
    }
    const URL snapshotAddress(snapshotUri);
    result.snapshotPath = pathWithQuery(snapshotAddress);
    result.snapshotPort = Utils::itoa(snapshotAddress.port);
    tess::log("snapshotUri %s, path %s, port %i", onvif::redactForLog(snapshotUri).c_str(),
              result.snapshotPath.c_str(), static_cast<int>(snapshotAddress.port));
}

} // namespace

ONVIFHelper::MediaInfo ONVIFHelper::getMediaUri2(std::string host, std::string port, std::string url, std::string user,
                                                 std::string password) {
    MediaInfo result;
    runChain({host, port, user, password, Mode::Bare}, url, result);
    return result;
}

ONVIFHelper::MediaInfo ONVIFHelper::getMediaUri(std::string host, std::string port, std::string url, std::string user,
                                                std::string password) {
    tess::log("getMediaUri host: %s, port: %s, url: %s, user: %s", host.c_str(), port.c_str(), url.c_str(),
              user.c_str());
    MediaInfo result = getMediaUri2(host, port, url, user, password);
    if (!result.host.empty()) {
        return result;
    }
    runChain({host, port, user, password, Mode::Header}, url, result);
    return result;
}

std::string ONVIFHelper::removeXMLTagsPrefix(std::string xml) {
    // Compiled once. The breadth-first matcher keeps its stack depth
    // independent of the text, which the default depth-first one does not
    // (a long tag name in a reply overflowed the stack).
    static const tess::Regex startTagPrefix("<[a-zA-Z0-9_\\-]*:", tess::RegexGrammar::ECMAScript,
                                            tess::RegexMatcher::Polynomial);
    static const tess::Regex endTagPrefix("</[a-zA-Z0-9_\\-]*:", tess::RegexGrammar::ECMAScript,
                                          tess::RegexMatcher::Polynomial);
    const std::string withoutStartPrefixes = startTagPrefix.replaceAll(xml, "<");
    return endTagPrefix.replaceAll(withoutStartPrefixes, "</");
}
