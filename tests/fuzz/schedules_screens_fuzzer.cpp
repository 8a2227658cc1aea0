// Server replies through the recording schedule screens in the program's
// window, over the fake back end's storage account's cameras: the schedule
// list of a camera (102 the schedules, 131 the storage spaces) and the
// schedule editor of a new and of a stored schedule (96, 99, 100). Each
// reply goes through the session's server-frame bus to the page on screen,
// which is then drawn. The first byte picks the page and the reply (see
// PageRotation); the rest is the reply.
#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/net/FrameCommands.h"
#include "app/schedules/EditScheduleView.h"
#include "app/schedules/ScheduleListView.h"
#include "app/schedules/ScheduleRules.h"
#include "app/schedules/SchedulesArea.h"
#include "tests/fuzz/FuzzAccounts.h"
#include "tests/fuzz/FuzzWindow.h"

#include <cstdint>

namespace {

using tess::fuzz::PageRotation;

constexpr unsigned kCamera = 501;

void loadCameras() {
    const MYJson::Value cameras = tess::fuzz::accountScript("storage")["cameras"];
    AccountData::getInstance()->setCameraList(tess::fuzz::listReply(cameras));
}

CameraScheduleData storedSchedule() {
    CameraScheduleData schedule;
    schedule.id = 11;
    schedule.camera_id = kCamera;
    schedule.name = "08:00 - 17:30\nMON,TUE,WEB,THU,FRI";
    schedule.from = "0800";
    schedule.to = "1730";
    schedule.schedule_mask = 0x801F;
    return schedule;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::startPages("tess-fuzz-schedules-screens");
    schedules::registerSchedulesArea();
    loadCameras();
    const PageRotation::Frame add = {FRAME_CMD_SCHEDULE_ADD, FRAME_CMD_RES};
    const PageRotation::Frame edit = {FRAME_CMD_SCHEDULE_EDIT, FRAME_CMD_RES};
    const PageRotation::Frame remove = {FRAME_CMD_SCHEDULE_DELETE, FRAME_CMD_RES};
    tess::fuzz::setPages({
        {"Schedules", [] { return SchedulesList::create(WINSIZE, kCamera); },
         {{FRAME_CMD_SCHEDULE_LIST, FRAME_CMD_RES}, {FRAME_CMD_STORAGE_SPACES, FRAME_CMD_RES}}},
        {"Schedules",
         [] {
             CameraScheduleData fresh = schedules::newSchedule();
             return EditScheduleView::create(WINSIZE, fresh, false, kCamera);
         },
         {add, edit, remove}},
        {"Schedules",
         [] {
             CameraScheduleData stored = storedSchedule();
             return EditScheduleView::create(WINSIZE, stored, true, kCamera);
         },
         {edit, remove, add}},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tess::fuzz::takeInput(data, size);
    return 0;
}
