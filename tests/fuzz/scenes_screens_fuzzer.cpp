// Server replies through the scene and trigger screens in the program's
// window, over the process-wide Z-Wave model holding the fake back end's
// installation: the scene list in its run and edit modes (98 lists, 106 the
// triggers that use scenes, 97 a scene run, 104 a removal), the trigger
// list (106, 108), the trigger editor (106 its information, 98 the scenes
// to pick, 105 and 107 the saves) and the scene editor (98 its information,
// 101 and 103 the saves). Each reply goes through the session's
// server-frame bus to the page on screen, which is then drawn. The first
// byte picks the page and the reply (see PageRotation); the rest is it.
#include "app/common/Globals.h"
#include "app/net/FrameCommands.h"
#include "app/zwave/ZWaveArea.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/scenes/SceneEditLayout.h"
#include "app/zwave/scenes/SceneListLayout.h"
#include "app/zwave/triggers/TriggerEditLayout.h"
#include "app/zwave/triggers/TriggerListLayout.h"
#include "tests/fuzz/FuzzAccounts.h"
#include "tests/fuzz/FuzzWindow.h"

#include <cstdint>

namespace {

using tess::fuzz::PageRotation;

void loadInstallation() {
    tess::fuzz::deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, tess::fuzz::zwaveReply(FRAME_CMD_USER_LOGIN));
    tess::fuzz::deliver(FRAME_CMD_ZWAVE_MODELS, FRAME_CMD_RES, tess::fuzz::zwaveReply(FRAME_CMD_ZWAVE_MODELS));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::startPages("tess-fuzz-scenes-screens");
    zwave::registerZWaveArea();
    (void)ZWaveData::getInstance();
    loadInstallation();

    const PageRotation::Frame scenes = {FRAME_CMD_SCENE_LIST, FRAME_CMD_RES};
    const PageRotation::Frame triggers = {FRAME_CMD_TRIGGER_LIST, FRAME_CMD_RES};
    tess::fuzz::setPages({
        {"SceneList", [] { return SceneListLayout::create(WINSIZE, SceneListLayout::RUN); },
         {scenes, triggers, {FRAME_CMD_SCENE_RUN, FRAME_CMD_RES}, {FRAME_CMD_SCENE_DELETE, FRAME_CMD_RES}}},
        {"SceneList", [] { return SceneListLayout::create(WINSIZE, SceneListLayout::EDIT); },
         {scenes, triggers, {FRAME_CMD_SCENE_DELETE, FRAME_CMD_RES}}},
        {"TriggerList", [] { return TriggerListLayout::create(WINSIZE); },
         {triggers, {FRAME_CMD_TRIGGER_DELETE, FRAME_CMD_RES}}},
        {"TriggerEdit", [] { return TriggerEditLayout::create(WINSIZE, 4); },
         {triggers, scenes, {FRAME_CMD_TRIGGER_ADD, FRAME_CMD_RES}, {FRAME_CMD_TRIGGER_EDIT, FRAME_CMD_RES}}},
        {"TriggerEdit", [] { return TriggerEditLayout::create(WINSIZE, 0); }, {scenes, triggers}},
        {"SceneEdit", [] { return SceneEditLayout::create(WINSIZE, 1); },
         {scenes, {FRAME_CMD_SCENE_ADD, FRAME_CMD_RES}, {FRAME_CMD_SCENE_EDIT, FRAME_CMD_RES}}},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tess::fuzz::takeInput(data, size);
    return 0;
}
