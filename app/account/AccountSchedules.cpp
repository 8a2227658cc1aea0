// The account's weekly recording schedules (m_scheduleLock), and whether one
// covers the present moment.
#include "app/account/AccountData.h"

#include "app/account/AccountJson.h"
#include "app/account/AccountLists.h"
#include "app/common/QelUtils.h"
#include "app/common/SGTime.h"

#include <cctype>

using namespace account;

namespace {

CameraScheduleData scheduleFromJson(const MYJson::Value& object) {
    CameraScheduleData schedule;
    schedule.account_id = json::integer(object, "account_id");
    schedule.id = json::integer(object, "id");
    schedule.camera_id = json::unsignedInteger(object, "camera_id");
    schedule.from = json::text(object, "from");
    schedule.to = json::text(object, "to");
    schedule.name = json::text(object, "name");
    schedule.schedule_mask = static_cast<uint16_t>(json::integer(object, "schedule_mask") & 0xFFFF);
    return schedule;
}

// The leading decimal number of two characters from `offset`; 0 when the
// two are missing or do not begin with a digit.
int twoDigitNumber(const std::string& text, size_t offset) {
    int value = 0;
    for (size_t i = offset; i < offset + 2 && i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
            break;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int minuteOfDay(const std::string& hhmm) { return 60 * twoDigitNumber(hhmm, 0) + twoDigitNumber(hhmm, 2); }

} // namespace

void AccountData::setCameraScheduleData(const std::string& reply) {
    AutoLinuxLock lock(&m_scheduleLock);
    const MYJson::Value root = QelUtils::getJsonFromWire(reply);
    if (!json::has(root, "data") || json::integer(root, "status") != 1) {
        return;
    }
    m_cameraScheduleList.clear();
    const MYJson::Value& data = root["data"];
    if (!data.isArray()) {
        return;
    }
    for (MYJson::ArrayIndex i = 0; i < data.size(); ++i) {
        m_cameraScheduleList.push_back(scheduleFromJson(data[i]));
    }
}

void AccountData::updateScheduleData(MYJson::Value info) {
    if (!json::has(info, "schedule_mask")) {
        return;
    }
    CameraScheduleData schedule = scheduleFromJson(info);
    if (schedule.camera_id == 0) {
        schedule.camera_id = json::unsignedInteger(info, "cameraId");
    }
    AutoLinuxLock lock(&m_scheduleLock);
    lists::replaceFirstOrAppend(m_cameraScheduleList, lists::withId(schedule.id), schedule);
}

void AccountData::removeScheduleData(int id) {
    AutoLinuxLock lock(&m_scheduleLock);
    lists::eraseFirst(m_cameraScheduleList, lists::withId(id));
}

CameraScheduleData AccountData::getCameraScheduleData(int id) {
    CameraScheduleData none;
    none.id = -1;
    AutoLinuxLock lock(&m_scheduleLock);
    return lists::copyOfFirst(m_cameraScheduleList, lists::withId(id), none);
}

std::list<CameraScheduleData> AccountData::getCameraScheduleList() {
    AutoLinuxLock lock(&m_scheduleLock);
    return m_cameraScheduleList;
}

bool AccountData::checkHaveSchedule(uint32_t cameraId) {
    AutoLinuxLock lock(&m_scheduleLock);
    return lists::any(m_cameraScheduleList,
                      [cameraId](const CameraScheduleData& schedule) { return schedule.camera_id == cameraId; });
}

bool AccountData::checkIsHaveSchedule(uint32_t cameraId) {
    AutoLinuxLock lock(&m_scheduleLock);
    SGTime time;
    time.init();
    const unsigned short weekdayBit = static_cast<unsigned short>(time.getWeekDay() + 1);
    const int now = time.getHour() * 60 + time.getMinute();
    for (const CameraScheduleData& schedule : m_cameraScheduleList) {
        unsigned short mask = schedule.schedule_mask;
        if (schedule.camera_id != cameraId || !QelUtils::bitCheck(mask, weekdayBit)) {
            continue;
        }
        if (minuteOfDay(schedule.from) <= now && now <= minuteOfDay(schedule.to)) {
            return true;
        }
    }
    return false;
}

bool AccountData::checkScheduleActive(uint32_t cameraId) {
    AutoLinuxLock scheduleLock(&m_scheduleLock);
    AutoLinuxLock cameraLock(&m_cameraListLock);
    for (const strTag_Camera_Info& camera : m_cameraList) {
        if (camera.id == cameraId &&
            json::integer(QelUtils::getJsonFromWire(camera.parameters), "recording") == 3) {
            return true;
        }
    }
    return false;
}
