#include "app/cameramode/CameraData.h"

#include "app/account/AccountData.h"
#include "app/account/CameraParameters.h"
#include "app/cameramode/CameraModeLinks.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/net/LogMask.h"
#include "app/net/Session.h"
#include "engine/base/Log.h"

#include <utility>

namespace params = account::parameters;

namespace {

// A JSON object from text: anything that is not an object reads as an empty one.
MYJson::Value objectFrom(const std::string& text) {
    MYJson::Value value = QelUtils::getJsonFromWire(text);
    return value.isObject() ? value : MYJson::Value(MYJson::objectValue);
}

bool has(const MYJson::Value& object, const char* key) { return object.isObject() && object.isMember(key); }

int intOf(const MYJson::Value& object, const char* key) { return has(object, key) ? object[key].asInt() : 0; }

std::string textOf(const MYJson::Value& object, const char* key) {
    return has(object, key) ? object[key].asString() : std::string();
}

// A flag that reads true when its key is absent.
bool flagOrTrue(const MYJson::Value& parameters, const char* key) {
    return !has(parameters, key) || parameters[key].asInt() == 1;
}

// The index of the first size text "width:height" of the smallest height,
// and its list as a JSON array; -1 when no entry has that form.
int smallestHeight(const std::vector<std::string>& sizes, MYJson::Value* list) {
    *list = MYJson::Value(MYJson::arrayValue);
    int smallest = CameraData::kNoHeightYet;
    int chosen = -1;
    for (size_t index = 0; index < sizes.size(); ++index) {
        (*list)[static_cast<MYJson::ArrayIndex>(index)] = sizes[index];
        const std::vector<std::string> parts = QelUtils::split(sizes[index], ":");
        if (parts.size() != 2) {
            continue;
        }
        const int height = atoi(parts[1].c_str());
        if (height < smallest) {
            smallest = height;
            chosen = static_cast<int>(index);
        }
    }
    return chosen;
}

// The defaults of one lens's manual settings, where the server holds none.
void defaultLens(MYJson::Value& parameters, const char* prefix, const std::vector<std::string>& sizes, int chosen) {
    const std::string size = std::string(prefix) + "_video_size";
    if (sizes.empty() || has(parameters, size.c_str())) {
        return;
    }
    const int index = chosen < 0 ? 0 : chosen;
    parameters[size] = sizes[static_cast<size_t>(index)];
    parameters[std::string(prefix) + "_video_index"] = index;
    parameters[std::string(prefix) + "_video_bitrate"] = CameraData::kDefaultBitRateChoice;
    parameters[std::string(prefix) + "_video_framerate"] = CameraData::kDefaultFrameRateChoice;
}

} // namespace

CameraData::Link CameraData::defaultLink() {
    Link link;
    link.peerId = [] { return AccountData::getInstance()->getPeerId(); };
    link.hasTorch = [] {
        const cameramode::CameraModeLinks& current = cameramode::links();
        return current.hasTorch && current.hasTorch();
    };
    return link;
}

CameraData::CameraData() : CameraData(defaultLink()) {}

CameraData::CameraData(Link given) : link(std::move(given)) {}

void CameraData::takeRecord(const MYJson::Value& camera, const MYJson::Value& parameters) {
    info.name = textOf(camera, "name");
    info.username = textOf(camera, "username");
    info.password = textOf(camera, "password");
    info.parameters = textOf(camera, "parameters");
    info.addrId = has(camera, "addr_id") ? camera["addr_id"].asUInt() : 0;
    info.ipAddress = textOf(camera, "ip_address");
    info.rtspPort = intOf(camera, "rtsp_port");
    info.httpPort = intOf(camera, "http_port");
    info.isLive = params::isLive(parameters);
    info.motionDetect = flagOrTrue(parameters, params::kMotionDetect);
    info.soundDetect = flagOrTrue(parameters, params::kSoundDetect);
    saveLocal = has(parameters, "video_save_local") && parameters["video_save_local"].asInt() != 0;
}

void CameraData::setCameraInfo(const std::string& text) {
    const MYJson::Value root = objectFrom(text);
    if (!root.isMember("cameraInfo")) {
        return;
    }
    MYJson::Value camera = root["cameraInfo"];
    if (!camera.isObject()) {
        camera = MYJson::Value(MYJson::objectValue);
    }
    MYJson::Value parameters = objectFrom(textOf(camera, "parameters"));
    const std::string address = netlink::session().hostIP();
    const bool torch = link.hasTorch && link.hasTorch();
    const unsigned peer = link.peerId ? link.peerId() : 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        info.id = has(camera, "id") ? camera["id"].asUInt() : 0;
        takeRecord(camera, parameters);
        if (!has(parameters, "video_save_local")) {
            parameters["video_save_local"] = 0;
        }
        if (!has(parameters, "video_framerate")) {
            parameters["video_framerate"] = kDefaultFrameRateChoice;
        }
        if (!has(parameters, "video_bitrate")) {
            parameters["video_bitrate"] = kDefaultBitRateChoice;
        }
        if (!params::has(parameters, params::kFlashLight)) {
            parameters[params::kFlashLight] = torch;
        }
        if (!params::has(parameters, params::kTorchMode)) {
            parameters[params::kTorchMode] = 1;
        }
        parameters["peerId"] = peer;
        if (info.password.empty()) {
            info.username = kGeneratedUsername;
            info.password = QelUtils::generateAuthCode();
            camera["username"] = info.username;
            camera["password"] = info.password;
        }
        camera["ip_address"] = address;
        camera["rtsp_port"] = kDefaultRtspPort;
        camera["parameters"] = QelUtils::getFastString(parameters);
        cameraInfoText = QelUtils::getFastString(camera);
    }
    saveCameraInfo();
}

strTag_Camera_Info CameraData::getCameraInfo() {
    std::lock_guard<std::mutex> lock(mutex);
    return info;
}

void CameraData::setCameraInfo(const strTag_Camera_Info& record) {
    std::lock_guard<std::mutex> lock(mutex);
    info = record;
}

void CameraData::setCameraData(const std::string& text) {
    const MYJson::Value camera = objectFrom(text);
    const MYJson::Value parameters = objectFrom(textOf(camera, "parameters"));
    std::lock_guard<std::mutex> lock(mutex);
    info.id = has(camera, "id") ? camera["id"].asUInt() : (has(camera, "cameraId") ? camera["cameraId"].asUInt() : 0);
    takeRecord(camera, parameters);
}

void CameraData::keptObject(MYJson::Value* object, MYJson::Value* parameters) {
    *object = objectFrom(cameraInfoText);
    *parameters = objectFrom(textOf(*object, "parameters"));
}

void CameraData::send(uint8_t cmd, MYJson::Value object, uint32_t destination) {
    uint32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        id = info.id;
    }
    object["cameraId"] = id;
    (void)netlink::session().sendFrame(cmd, FRAME_CMD_REQ, QelUtils::getFastString(object), kCryptoAES, destination);
}

void CameraData::saveCameraInfo() {
    MYJson::Value object;
    {
        std::lock_guard<std::mutex> lock(mutex);
        object = objectFrom(cameraInfoText);
    }
    send(FRAME_CMD_CAMERA_EDIT, std::move(object), netlink::kServerAddress);
}

void CameraData::saveCameraInfo(unsigned int /*unused*/) {
    const unsigned peer = link.peerId ? link.peerId() : 0;
    MYJson::Value object;
    {
        std::lock_guard<std::mutex> lock(mutex);
        MYJson::Value parameters;
        keptObject(&object, &parameters);
        object["cameraId"] = info.id;
        parameters["peerId"] = peer;
        info.parameters = QelUtils::getFastString(parameters);
        object["parameters"] = info.parameters;
        cameraInfoText = QelUtils::getFastString(object);
    }
    send(FRAME_CMD_CAMERA_EDIT, std::move(object), netlink::kServerAddress);
}

void CameraData::saveCameraInfo(const std::vector<std::string>& backSizes,
                                const std::vector<std::string>& frontSizes) {
    if (backSizes.empty()) {
        return;
    }
    MYJson::Value object;
    {
        std::lock_guard<std::mutex> lock(mutex);
        MYJson::Value parameters;
        keptObject(&object, &parameters);
        MYJson::Value backList;
        MYJson::Value frontList;
        const int back = smallestHeight(backSizes, &backList);
        const int front = smallestHeight(frontSizes, &frontList);
        parameters["backVideoSizes"] = backList;
        parameters["frontVideoSizes"] = frontList;
        defaultLens(parameters, "back", backSizes, back);
        defaultLens(parameters, "front", frontSizes, front);
        info.parameters = QelUtils::getFastString(parameters);
        object["parameters"] = info.parameters;
        cameraInfoText = QelUtils::getFastString(object);
        tess::log("saveCameraInfo : %s", maskSecretsForLog(cameraInfoText).c_str());
    }
    send(FRAME_CMD_CAMERA_EDIT, std::move(object), netlink::kServerAddress);
}

void CameraData::editCameraOnOff(bool live) {
    MYJson::Value object;
    {
        std::lock_guard<std::mutex> lock(mutex);
        info.isLive = live;
        MYJson::Value parameters;
        keptObject(&object, &parameters);
        params::setSwitch(parameters, params::kLive, live);
        object["parameters"] = QelUtils::getFastString(parameters);
    }
    send(FRAME_CMD_CAMERA_EDIT, object, netlink::kServerAddress);
    send(FRAME_CMD_CAMERA_SAVED, std::move(object), netlink::kDevicesAddress);
}

void CameraData::editCameraBack(bool back) {
    MYJson::Value object;
    {
        std::lock_guard<std::mutex> lock(mutex);
        MYJson::Value parameters;
        keptObject(&object, &parameters);
        params::setSwitch(parameters, params::kUseBackCamera, back);
        info.parameters = QelUtils::getFastString(parameters);
        object["parameters"] = info.parameters;
        object["cameraId"] = info.id;
        cameraInfoText = QelUtils::getFastString(object);
    }
    send(FRAME_CMD_CAMERA_EDIT, std::move(object), netlink::kServerAddress);
}

void CameraData::setRtspPort(int port) {
    MYJson::Value object;
    {
        std::lock_guard<std::mutex> lock(mutex);
        rtspPort = port;
        object = objectFrom(cameraInfoText);
    }
    object["rtsp_port"] = port;
    send(FRAME_CMD_CAMERA_EDIT, std::move(object), netlink::kServerAddress);
}

std::string CameraData::getCameraData() {
    std::lock_guard<std::mutex> lock(mutex);
    return cameraInfoText;
}

int CameraData::getAlertType() {
    std::string parameters;
    {
        std::lock_guard<std::mutex> lock(mutex);
        parameters = info.parameters;
    }
    return intOf(objectFrom(parameters), "alarm_mode");
}
