// Server replies through the camera settings pages in the program's window:
// the settings page of a camera of type 1 from the camera view (its record
// 35 and plans 131, which build the list, the save 34 and the device's mode
// 4, the device commands 88 and their chains, the device's answer 89, the
// firmware versions 8, removal 33 and 113, the cloud drive checks 136 and
// 137 and the change of mode 19), the same page of this computer's own
// camera opened from camera mode (with the camera list 36), the camera
// information editor of a camera of another type (35, the hubs 116, 34, 33,
// 131) and the firmware page (88). Each reply goes through the session's server-frame
// bus to the page on screen, which is then drawn. The first byte picks the
// page and the reply (see PageRotation); the rest is the reply.
#include "app/account/AccountData.h"
#include "app/camerasettings/CameraInfoArea.h"
#include "app/camerasettings/CameraSettingView.h"
#include "app/camerasettings/CameraSettingsArea.h"
#include "app/camerasettings/UpdateCameraInfo.h"
#include "app/camerasettings/UpdateFirmware.h"
#include "app/common/Globals.h"
#include "app/net/FrameCommands.h"
#include "tests/fuzz/FuzzWindow.h"

#include <cstdint>

namespace {

using tess::fuzz::PageRotation;

constexpr uint32_t kCamera = 501;
constexpr uint32_t kOtherCamera = 507;
constexpr uint32_t kCameraAddress = 2001;

// A camera of the service's own make that lists its video sizes, so the
// page offers its device rows.
strTag_Camera_Info ownMakeCamera() {
    strTag_Camera_Info camera;
    camera.id = kCamera;
    camera.type = 1;
    camera.name = "Front door";
    camera.addrId = kCameraAddress;
    camera.parameters = R"({"serial_number":"TV1-0501","firmware":"002.002.030","is_live":1,"ntsc_pal":2,)"
                        R"("cameraVideoSizes":["1280:720","640:360"],"video_size":"1280:720"})";
    return camera;
}

// The account's cameras: the one above and one of another make, which the
// information editor edits.
constexpr const char* kCameraList =
    R"({"status":1,"list":[{"id":501,"name":"Front door","type":1,"addr_id":2001,"hub_id":0,)"
    R"("parameters":"{\"serial_number\":\"TV1-0501\",\"cameraVideoSizes\":[\"1280:720\"]}"},)"
    R"({"id":507,"name":"Garage","type":2,"addr_id":0,"hub_id":0,"ip_address":"192.168.1.40",)"
    R"("rtsp_port":554,"parameters":"{\"videoAddress\":\"/live\"}"}]})";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::startPages("tess-fuzz-camerasettings-screens");
    camerasettings::registerCameraSettingsArea();
    camerasettings::registerCameraInfoArea();
    AccountData::getInstance()->setCurMode(1);
    AccountData::getInstance()->setCameraList(std::string(kCameraList));
    const PageRotation::Frame record = {FRAME_CMD_CAMERA_GET, FRAME_CMD_RES};
    const PageRotation::Frame plans = {FRAME_CMD_STORAGE_SPACES, FRAME_CMD_RES};
    const PageRotation::Frame saved = {FRAME_CMD_CAMERA_EDIT, FRAME_CMD_RES};
    const PageRotation::Frame removed = {FRAME_CMD_CAMERA_DELETE, FRAME_CMD_RES};
    const PageRotation::Frame command = {FRAME_CMD_CAMERA_COMMAND, FRAME_CMD_RES, kCameraAddress};
    const std::vector<PageRotation::Frame> settingsFrames = {
        record, plans, saved, removed, command,
        {FRAME_CMD_HUB_DELETE, FRAME_CMD_RES},
        {FRAME_CMD_DEVICE_MODE, FRAME_CMD_RES, kCameraAddress},
        {FRAME_CMD_DEVICE_ANSWER, FRAME_CMD_RES, kCameraAddress},
        {FRAME_CMD_FIRMWARE_VERSIONS, FRAME_CMD_RES},
        {FRAME_CMD_GOOGLE_DRIVE, FRAME_CMD_RES},
        {FRAME_CMD_GOOGLE_DRIVE_REVOKE, FRAME_CMD_RES},
        {FRAME_CMD_USER_SET_MODE, FRAME_CMD_RES},
        {FRAME_CMD_CAMERA_LIST, FRAME_CMD_RES},
    };
    tess::fuzz::setPages({
        {"CameraSettingView", [] { return CameraSettingView::createLayout(WINSIZE, ownMakeCamera(), false, 0); },
         settingsFrames},
        {"CameraSettingView", [] { return CameraSettingView::createLayout(WINSIZE, ownMakeCamera(), true, 0); },
         settingsFrames},
        {"UpdateCameraInfo", [] { return UpdateCameraInfo::create(WINSIZE, kOtherCamera, 0); },
         {record, {FRAME_CMD_HUB_LIST, FRAME_CMD_RES}, saved, removed, plans}},
        {"UpdateFirmware", [] { return UpdateFirmware::createLayout(WINSIZE, ownMakeCamera()); }, {command}},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tess::fuzz::takeInput(data, size);
    return 0;
}
