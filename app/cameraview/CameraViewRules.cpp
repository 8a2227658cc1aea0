#include "app/cameraview/CameraViewRules.h"

#include "app/account/CameraParameters.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/DeviceFrames.h"
#include "app/net/FrameCommands.h"

#include <cmath>
#include <utility>
#include <vector>

namespace params = account::parameters;

namespace cameraview {

namespace {

constexpr double kOrientationThreshold = 0.9; // g
constexpr double kTapTooLate = 0.25;          // s: a first tap from here on
constexpr double kDoubleTapEnd = 0.2;         // s: a double tap below this
constexpr double kBounceEnd = 0.05;           // s: a bounce at or below this

// The models whose playback sound stays on while the user talks, and those
// that pan and tilt.
const char* const kFullDuplexModels[] = {"E01", "D01"};
const char* const kPanTiltModels[] = {"E23", "E24"};

template <size_t N>
bool isOneOf(const std::string& model, const char* const (&models)[N]) {
    for (const char* candidate : models) {
        if (model == candidate) {
            return true;
        }
    }
    return false;
}

} // namespace

long long startTimeInMs(long long startTime) {
    if (startTime != 0 && startTime < kSecondsBelow) {
        return startTime * 1000;
    }
    return startTime;
}

std::string modelOfSerial(const std::string& serialNumber) {
    const std::vector<std::string> pieces = QelUtils::split(serialNumber, "-");
    return pieces.size() > 1 ? pieces[0] : std::string();
}

CameraOptions cameraOptions(int32_t type, const std::string& parameters) {
    CameraOptions options;
    if (type != 1) {
        options.canPanTilt = true;
        return options;
    }
    const MYJson::Value json = QelUtils::getJsonFromWire(parameters);
    if (!json.isMember("cameraVideoSizes")) {
        // The older kind of camera: no drag pan-tilt, and it keeps its sound.
        options.fullDuplexTalk = true;
        return options;
    }
    options.canPanTilt = true;
    options.firmware = json["firmware"].asString();
    options.savesLocally = json["video_save_local"].asInt() == 1;
    const std::string model = modelOfSerial(json["serial_number"].asString());
    options.fullDuplexTalk = isOneOf(model, kFullDuplexModels);
    options.panTiltModel = isOneOf(model, kPanTiltModels);
    return options;
}

std::string firmwareMessage(const std::string& current, const std::string& latest) {
    return Language::GetShowStringByKey(kTextCurrentFirmware) + current + "\n" +
           Language::GetShowStringByKey(kTextLatestFirmware) + latest + " ";
}

std::string cameraSwitchPayload(const std::string& cameraJson, bool on) {
    MYJson::Value camera = QelUtils::getJsonFromWire(cameraJson);
    MYJson::Value parameters = QelUtils::getJsonFromWire(camera["parameters"].asString());
    params::setSwitch(parameters, params::kLive, on);
    camera["parameters"] = QelUtils::getFastString(parameters);
    camera["cameraId"] = camera["id"];
    return QelUtils::getFastString(camera);
}

netlink::Request cameraRequest(uint8_t cmd, std::string payload, uint32_t addrId) {
    netlink::Request request;
    request.cmd = cmd;
    request.payload = std::move(payload);
    request.crypto = netlink::deviceFrameCrypto();
    request.destination = addrId;
    return request;
}

int orientationCode(double x, double y) {
    if (x > kOrientationThreshold) {
        return 1;
    }
    if (x < -kOrientationThreshold) {
        return 2;
    }
    if (y > kOrientationThreshold) {
        return 3;
    }
    if (y < -kOrientationThreshold) {
        return 4;
    }
    return 0;
}

TapKind tapKind(double sinceLastTap) {
    if (sinceLastTap >= kTapTooLate) {
        return TapKind::First;
    }
    if (sinceLastTap >= kDoubleTapEnd) {
        return TapKind::TooLate;
    }
    if (sinceLastTap > kBounceEnd) {
        return TapKind::Double;
    }
    return TapKind::Bounce;
}

int32_t swipeDirection(float dx, float dy) {
    const float horizontal = std::fabs(dx);
    const float vertical = std::fabs(dy);
    if (horizontal > vertical) {
        return dx > 0 ? RIGHT_Dt : LEFT_Dt;
    }
    if (vertical > horizontal) {
        return dy > 0 ? DOWN_Dt : UP_Dt;
    }
    return NONE_Dt;
}

std::string panTiltPayload(uint32_t cameraId, int32_t direction) {
    MYJson::Value step(MYJson::objectValue);
    step["cameraId"] = cameraId;
    step["direction"] = direction;
    return QelUtils::getFastString(step);
}

StreamFailures::Answer StreamFailures::refused(int command, unsigned code) {
    if (m_hasGivenUp || command == kRelayStreamStop) {
        return Answer::Ignore;
    }
    if (code == kRelayCameraUnavailable) {
        return giveUp();
    }
    if (command == kRelayStreamKeepAlive && !m_keepAliveSent) {
        return Answer::Ignore;
    }
    return counted();
}

StreamFailures::Answer StreamFailures::streamStopped() { return silence(); }

StreamFailures::Answer StreamFailures::startUnanswered() { return silence(); }

// A refusal is the relay's answer whatever the link did; silence while the
// link was down is the link's.
StreamFailures::Answer StreamFailures::silence() {
    if (m_hasGivenUp) {
        return Answer::Ignore;
    }
    return m_linkWasDown ? Answer::AskAgain : counted();
}

StreamFailures::Answer StreamFailures::counted() {
    return ++m_inRow >= kStreamFailuresBeforeGiveUp ? giveUp() : Answer::AskAgain;
}

StreamFailures::Answer StreamFailures::giveUp() {
    m_inRow = 0;
    m_hasGivenUp = true;
    return Answer::GiveUp;
}

} // namespace cameraview
