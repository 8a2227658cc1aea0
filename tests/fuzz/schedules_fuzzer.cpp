// Server replies through the recording schedules' data: the schedule list
// (the reply the schedule list hands the account store) and a schedule's
// record as the session manager's updates carry it, each through the
// store's own handler, and after each
// reply what the list and the editor show and write of every stored
// schedule: its name with the day tokens localised, its times as shown and
// as the form keeps them with the pickers' hours and minutes, whether its
// name is in the generated form and the names the editor makes of it after
// a time or a day is picked, the order check of a save and the save and
// delete requests. The first byte picks the reply (bit 0) and the day the
// editor toggles (bits 1-3); the rest is the reply.
#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/schedules/ScheduleRules.h"
#include "tests/fuzz/FuzzHome.h"
#include "tests/fuzz/FuzzModels.h"
#include "tests/support/RecordingSession.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr unsigned kEmptyListEvery = 64;

tess::test::RecordingSession* session = nullptr;
AccountData* store = nullptr;
unsigned inputs = 0;

std::string englishText(int key) { return "day" + std::to_string(key); }

void checkTimePart(int part) {
    if (part < 0 || part > 99) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::useTemporaryHome("tess-fuzz-schedules");
    session = new tess::test::RecordingSession();
    store = tess::fuzz::quietAccountStore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    session->clear();
    if (++inputs % kEmptyListEvery == 0) {
        store->setCameraScheduleData(R"({"status":1,"data":[]})"); // keeps the list bounded
    }
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 0x01) == 0) {
        store->setCameraScheduleData(reply);
    } else {
        store->updateScheduleData(QelUtils::getJsonFromString(reply));
    }
    const int day = 1 + (data[0] >> 1) % schedules::kDayCount;
    for (CameraScheduleData schedule : store->getCameraScheduleList()) {
        (void)schedules::localiseDayTokens(schedule.name, englishText);
        const std::string shownFrom = schedules::shownTime(schedule.from);
        if (shownFrom.size() != 5 || shownFrom[2] != ':') {
            std::abort();
        }
        (void)schedules::shownTime(schedule.to);
        const std::string from = schedules::formTime(schedule.from);
        const std::string to = schedules::formTime(schedule.to);
        checkTimePart(schedules::timePart(from, 0));
        checkTimePart(schedules::timePart(from, 2));
        checkTimePart(schedules::timePart(to, 0));
        checkTimePart(schedules::timePart(to, 2));
        const bool generated = schedules::isGeneratedName(schedule.name);
        std::string name = schedules::nameWithStart(schedule.name, schedule);
        name = schedules::nameWithEnd(name, schedule);
        schedules::toggleDay(schedule, day);
        name = schedules::nameWithDays(name, schedule);
        if (generated && name.size() < schedules::kNameHeadLength) {
            std::abort();
        }
        (void)schedules::timesInOrder(from, to);
        (void)schedules::saveRequest(schedule, schedule.camera_id, name, schedule.id != 0);
        (void)schedules::deleteRequest(schedule);
        (void)store->checkHaveSchedule(schedule.camera_id);
    }
    return 0;
}
