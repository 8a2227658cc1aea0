// Server frames through camera mode in the program's window: this
// computer's own camera record as the sign-in and the change of mode hand
// it over (CameraData, with its hub record), a viewer's camera edit (34)
// and talk-back sound (80) as they reach the camera-mode page through the
// session's server-frame bus, the link's error notices (0), and the
// server's edit of the record. The page runs with a camera controller that
// only notes what it is asked (no capture, no encoder), and is drawn after
// each frame. The first byte picks the frame (its value modulo 6) and
// whether the frame came over the signed-in link (bit 7); the rest is the
// payload.
#include "app/account/AccountData.h"
#include "app/cameramode/CameraData.h"
#include "app/cameramode/CameraMain.h"
#include "app/cameramode/CameraModeArea.h"
#include "app/cameramode/CameraModeLinks.h"
#include "app/common/Globals.h"
#include "app/net/FrameCommands.h"
#include "app/net/Reply.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "tests/app/cameramode/RecordingController.h"
#include "tests/fuzz/FuzzWindow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kViewerAddress = 9100;
constexpr unsigned kFreshPageEvery = 64;
constexpr int kFrameKinds = 6;

// The own camera as the server sends it at sign-in.
constexpr const char* kOwnCamera =
    R"({"cameraInfo":{"id":701,"name":"Desk","username":"desk","password":"camera-secret","addr_id":3003,)"
    R"("parameters":"{\"is_live\":1,\"has_audio\":1,\"use_back_camera\":1,\"alarm_mode\":1,)"
    R"(\"video_bandwidth\":0,\"video_level\":0}"}})";

std::vector<std::string> controllerCalls;
bool signedIn = true;
unsigned inputs = 0;

CameraData* ownCamera() { return dynamic_cast<CameraData*>(AccountData::getInstance()->getCameraData()); }

// A new camera-mode page on a scene of its own, as the program opens it.
void openPage() {
    if (CameraData* camera = ownCamera()) {
        camera->setCameraInfo(std::string(kOwnCamera));
    }
    CameraMain* page = CameraMain::create();
    tess::Scene* scene = tess::Scene::create();
    if (page == nullptr || scene == nullptr) {
        return;
    }
    page->loadlayout();
    scene->addChild(page);
    tess::Director::getInstance()->replaceScene(scene);
    tess::fuzz::frame();
    tess::fuzz::frame();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::startPages("tess-fuzz-cameramode-screens");
    cameramode::registerCameraModeArea();
    cameramode::CameraModeLinks& links = cameramode::links();
    links.fromSignedInLink = [](const netlink::Reply&) { return signedIn; };
    links.makeController = [](CameraPreview*) -> CameraController* {
        return new tess::test::RecordingController(&controllerCalls);
    };
    links.hasTorch = [] { return true; };
    AccountData::getInstance()->setCurMode(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    tess::fuzz::pageFuzzer().session->clear();
    controllerCalls.clear();
    if (inputs++ % kFreshPageEvery == 0) {
        openPage();
    }
    signedIn = (data[0] & 0x80) == 0;
    const std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);
    AccountData* account = AccountData::getInstance();
    switch ((data[0] & 0x7F) % kFrameKinds) {
    case 0: // the change of mode's record of the camera and its hub
        account->setCameraData(payload);
        account->setHubInfo(payload);
        break;
    case 1:
        tess::fuzz::deliver(FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, payload, kViewerAddress);
        break;
    case 2:
        tess::fuzz::deliver(FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, payload, kViewerAddress);
        break;
    case 3:
        tess::fuzz::deliver(FRAME_CMD_NET_ERROR, FRAME_CMD_REQ, payload);
        break;
    case 4: // the sign-in's own camera record
        if (CameraData* camera = ownCamera()) {
            camera->setCameraInfo(payload);
        }
        break;
    default: // the server's edit of the record
        if (CameraData* camera = ownCamera()) {
            camera->setCameraData(payload);
        }
        break;
    }
    tess::fuzz::frame();
    return 0;
}
