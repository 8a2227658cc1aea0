// The fake back end's side of a device in camera mode (see FakeBackend.h):
// the own camera in the "modeInfo" of a mode-2 sign-in or of a switch to
// mode 2 (the same record either way: live with sound, so the device
// captures at once), the camera's own record
// kept from its camera edits (34 to the server) and given back when the
// device asks for it (35, its settings page opening), and the answers to
// its live notices (39) and detection events (65). Serve thread only.
#include "tests/support/fakeserver/FakeBackend.h"

#include <json/json.h>

#include <sstream>

namespace fakeserver {

namespace {

constexpr int kCameraModeIdBase = 700;

uint32_t idOf(const Json::Value& request, const char* key) {
    return request.isObject() && request[key].isIntegral() ? request[key].asUInt() : 0;
}

} // namespace

void FakeBackend::cameraModeSignIn(const Connection& connection, const Account& current, Json::Value& answer) {
    if (answer["mode"].asInt() != 2) {
        return;
    }
    if (cameraModeRecord.isNull()) {
        // Live with sound, motion alarms, automatic video, as a camera
        // newly switched to camera mode; no credentials yet (the device
        // makes its own).
        Json::Value parameters(Json::objectValue);
        parameters["is_live"] = 1;
        parameters["has_audio"] = 1;
        parameters["use_back_camera"] = 1;
        parameters["alarm_mode"] = 1;
        parameters["motion_sensitivity"] = 5;
        parameters["sound_sensitivity"] = 5;
        parameters["video_bandwidth"] = 0;
        parameters["video_level"] = 0;
        cameraModeRecord["id"] = kCameraModeIdBase + current.userId;
        cameraModeRecord["name"] = "This device";
        cameraModeRecord["username"] = "";
        cameraModeRecord["password"] = "";
        cameraModeRecord["parameters"] = compactJson(parameters);
        cameraModeRecord["ip_address"] = "";
        cameraModeRecord["rtsp_port"] = 0;
        cameraModeRecord["http_port"] = 0;
    }
    cameraModeRecord["addr_id"] = connection.addressId;
    cameraModeAddress = connection.addressId;
    answer["modeInfo"]["cameraInfo"] = cameraModeRecord;
}

bool FakeBackend::answerCameraMode(const Connection& connection, const WireFrame& frame, const Json::Value& request,
                                   Json::Value* answer) {
    if (frame.type != FRAME_CMD_REQ || cameraModeAddress == 0 || connection.addressId != cameraModeAddress) {
        return false;
    }
    Json::Value& out = *answer;
    const uint32_t own = idOf(cameraModeRecord, "id");
    switch (frame.cmd) {
    case FRAME_CMD_CAMERA_EDIT: { // the device's own record, completed or changed by it
        const uint32_t id = idOf(request, "cameraId") != 0 ? idOf(request, "cameraId") : idOf(request, "id");
        if (id != own) {
            return false;
        }
        for (const char* key : {"name", "username", "password", "parameters", "ip_address", "rtsp_port", "http_port"}) {
            if (request.isMember(key)) {
                cameraModeRecord[key] = request[key];
            }
        }
        out["status"] = 1;
        out["cameraId"] = own;
        return true;
    }
    case FRAME_CMD_CAMERA_GET: // the device's own record; other ids as for any client
        if (idOf(request, "cameraId") != own) {
            return false;
        }
        out["status"] = 1;
        out["info"] = cameraModeRecord;
        return true;
    case FRAME_CMD_CAMERA_SAVED: // the live switch, for the account's devices
        out["status"] = idOf(request, "cameraId") == own ? 1 : 0;
        return true;
    case FRAME_CMD_EVENT_PRODUCE: // a detection event of the device's camera
        out["status"] = 1;
        return true;
    default:
        return false;
    }
}

} // namespace fakeserver
