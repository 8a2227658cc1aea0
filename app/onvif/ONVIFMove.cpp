// Pan and tilt: one relative step, or the start of a continuous move.
#include "app/onvif/ONVIFEnvelopes.h"
#include "app/onvif/ONVIFHelper.h"
#include "app/onvif/ONVIFText.h"

#include "engine/base/Log.h"

namespace {

constexpr const char* kDefaultServicePath = "/onvif/device_service";
// The profile of every relative step.
constexpr const char* kRelativeMoveProfile = "prof0";

// The PTZ service path: the one given, else the one the capabilities reply
// names, else the device service.
std::string ptzPathFor(const std::string& host, const std::string& port, const std::string& given,
                       const std::string& capabilitiesRequest) {
    if (!given.empty()) {
        return given;
    }
    const std::string reply = ONVIFUtil::unicastExcuteAction(host, port, capabilitiesRequest, kDefaultServicePath, "", "");
    if (reply.empty()) {
        return kDefaultServicePath;
    }
    return onvif::servicePathFromCapabilities(reply, ":PTZ>", kDefaultServicePath);
}

std::string moveEnvelope(const char* templateText, const std::string& token, const char* translation) {
    return onvif::fillPlaceholders(templateText, {{"[ProfileToken]", onvif::xmlEscape(token)},
                                                  {"[Translation]", translation}});
}

} // namespace

void ONVIFHelper::moveCamera(std::string host, std::string port, std::string user, std::string password,
                             int direction, std::string ptzPath) {
    using namespace onvif::envelope;
    const char* translation = translationForDirection(direction);
    if (translation == nullptr) {
        tess::log("moveCamera: no direction %d, nothing sent", direction);
        return;
    }
    std::string capabilities;
    if (ptzPath.empty()) {
        capabilities = onvif::fillPlaceholders(actionGetCapabilitiesFmtStr,
                                               {{"[MessageID]", "urn:uuid:" + ONVIFUtil::getUUID()},
                                                {"[AuthString]", ONVIFUtil::generateAuthStr(user, password)}});
    }
    const std::string path = ptzPathFor(host, port, ptzPath, capabilities);
    const std::string profiles = onvif::fillPlaceholders(
        actionGetProfileFmtStr, {{"[MessageID]", "uuid:" + ONVIFUtil::getUUID()},
                                 {"[AuthString]", ONVIFUtil::generateAuthStr(user, password)}});
    if (ONVIFUtil::unicastExcuteAction(host, port, profiles, path, "", "").empty()) {
        return;
    }
    const std::string reply = ONVIFUtil::unicastExcuteAction(
        host, port, moveEnvelope(actionRelativeMoveFmtStr, kRelativeMoveProfile, translation), path, "", "");
    tess::log("%s", onvif::redactForLog(reply).c_str());
}

void ONVIFHelper::moveCamera2(std::string host, std::string port, int direction, std::string ptzPath) {
    using namespace onvif::envelope;
    const char* translation = translationForDirection(direction);
    if (translation == nullptr) {
        tess::log("moveCamera2: no direction %d, nothing sent", direction);
        return;
    }
    const std::string path = ptzPathFor(host, port, ptzPath, actionGetCapabilitiesFmtStr2);
    const std::string profiles = ONVIFUtil::unicastExcuteAction(host, port, actionGetProfileFmtStr2, path, "", "");
    if (profiles.empty()) {
        return;
    }
    const std::vector<ONVIFUtil::XMLElement> found = ONVIFUtil::getElementValueByName(profiles, "Profiles");
    if (found.empty()) {
        tess::log("moveCamera2: the camera named no profile, nothing sent");
        return;
    }
    const auto token = found.front().attributes.find("token");
    const std::string profileToken = token == found.front().attributes.end() ? "" : token->second;
    ONVIFUtil::unicastExcuteAction(host, port, moveEnvelope(actionRelativeMoveFmtStr2, profileToken, translation), path,
                                   "", "");
}
