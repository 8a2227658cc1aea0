/*
 * Holds the rules for schedule times, day masks and names, and builds and checks the requests that
 * change schedules, without keeping state between calls. Times are hhmm text and days are mask
 * bits counted from 1. A generated name has a fixed-width time line and then a day line, which
 * lets the nameWith functions change one part in place once isGeneratedName has accepted the
 * layout. After a save or delete, holdsChange compares two lists of records to tell whether the
 * change has arrived.
 */
#include "app/schedules/ScheduleRules.h"

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"

#include <algorithm>
#include <cctype>

namespace schedules {

// Day 1 is entry 0. dayList writes these spellings into names and localiseDayTokens searches for
// them, so names made with an old spelling would no longer be translated if one changed.
const char* const kDayTokens[kDayCount] = {"MON", "TUE", "WEB", "THU", "FRI", "SAT", "SUN"};

namespace {

constexpr size_t kTimeLength = 4;
constexpr size_t kTokenLength = 3;
// Where the generated time line keeps its digits and separators.
constexpr size_t kStartHour = 0;
// In "08:30 - 17:45" the digit pairs start at 0, 3, 8 and 11, the colons stand at 2 and 10, and
// the separator fills 5 to 7.
constexpr size_t kStartMinute = 3;
constexpr size_t kEndHour = 8;
constexpr size_t kEndMinute = 11;
constexpr const char* kRangeSeparator = " - ";
constexpr size_t kRangeSeparatorAt = 5;
constexpr int kMaxTimeDigits = 4;

// The bound is tested first, so short text is simply not a digit; the cast is needed because
// isdigit is undefined for negative char values.
bool digitAt(const std::string& text, size_t at) {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
}

// Two characters of the name replaced by the hour (offset 0) or the minute
// (2) of a form time.
void patch(std::string& name, size_t at, const std::string& time, size_t offset) {
    // Two characters replace two, so the later positions stay valid. The time needs four
    // characters, which formTime ensures.
    name.replace(at, 2, time.substr(offset, 2));
}

} // namespace

std::string localiseDayTokens(std::string name, const TextLookup& text) {
    for (int day = 0; day < kDayCount; ++day) {
        const size_t at = name.find(kDayTokens[day]);
        if (at != std::string::npos) {
            // The seven day texts must have consecutive keys in token order. Only the first match
            // of each token is replaced, which is enough for dayList's output, where a day appears
            // once at most.
            name.replace(at, kTokenLength, text(kTextMonCaps + day));
        }
    }
    return name;
}

std::string localiseDayTokens(const std::string& name) {
    return localiseDayTokens(name, [](int key) { return Language::GetShowStringByKey(key); });
}

CameraScheduleData newSchedule() {
    CameraScheduleData schedule;
    schedule.from = kMidnight;
    schedule.to = kEndOfDay;
    uint16_t mask = 0;
    for (unsigned short day = 1; day <= kWorkdayCount; ++day) {
        QelUtils::bitArithmeticOn(mask, day);
    }
    schedule.schedule_mask = mask;
    return schedule;
}

// Only the length is checked: "830" becomes kMidnight, while four or more characters pass
// unchanged, digits or not.
std::string formTime(const std::string& hhmm) { return hhmm.size() < kTimeLength ? std::string(kMidnight) : hhmm; }

std::string shownTime(const std::string& hhmm) {
    const std::string time = formTime(hhmm);
    return time.substr(0, 2) + ":" + time.substr(2, 2);
}

// Offset 0 reads the hour and 2 the minute: "1745" at 2 gives 45. Missing or non-digit characters
// give 0, and the range is not checked.
int timePart(const std::string& hhmm, size_t offset) {
    if (!digitAt(hhmm, offset) || !digitAt(hhmm, offset + 1)) {
        return 0;
    }
    return (hhmm[offset] - '0') * 10 + (hhmm[offset + 1] - '0');
}

std::string dayList(uint16_t mask) {
    std::string days;
    for (int day = 1; day <= kDayCount; ++day) {
        if (QelUtils::bitCheck(mask, static_cast<unsigned short>(day))) {
            if (!days.empty()) {
                days += ",";
            }
            days += kDayTokens[day - 1];
        }
    }
    return days;
}

// "0830", "1745" and days 1 and 3 give "08:30 - 17:45", a newline, then "MON,WEB". An empty mask
// leaves the second line empty.
std::string generatedName(const std::string& from, const std::string& to, uint16_t mask) {
    return shownTime(from) + kRangeSeparator + shownTime(to) + "\n" + dayList(mask);
}

bool isGeneratedName(const std::string& name) {
    // The length test must come first, as the indexed reads after it rely on it. The text behind
    // the newline is not examined, so any day line is accepted.
    if (name.size() < kNameHeadLength || name[kTimeLineLength] != '\n' || name[kStartHour + 2] != ':' ||
        name[kEndHour + 2] != ':' || name.compare(kRangeSeparatorAt, 3, kRangeSeparator) != 0) {
        return false;
    }
    for (size_t at : {kStartHour, kStartMinute, kEndHour, kEndMinute}) {
        if (!digitAt(name, at) || !digitAt(name, at + 1)) {
            return false;
        }
    }
    return true;
}

std::string nameWithStart(const std::string& name, const CameraScheduleData& schedule) {
    if (!isGeneratedName(name)) {
        // A name of another form is replaced whole, since it has no known place for the new time.
        return generatedName(schedule.from, schedule.to, schedule.schedule_mask);
    }
    std::string patched = name;
    const std::string from = formTime(schedule.from);
    patch(patched, kStartHour, from, 0);
    patch(patched, kStartMinute, from, 2);
    return patched;
}

std::string nameWithEnd(const std::string& name, const CameraScheduleData& schedule) {
    if (!isGeneratedName(name)) {
        return generatedName(schedule.from, schedule.to, schedule.schedule_mask);
    }
    std::string patched = name;
    const std::string to = formTime(schedule.to);
    patch(patched, kEndHour, to, 0);
    patch(patched, kEndMinute, to, 2);
    return patched;
}

std::string nameWithDays(const std::string& name, const CameraScheduleData& schedule) {
    if (!isGeneratedName(name)) {
        return generatedName(schedule.from, schedule.to, schedule.schedule_mask);
    }
    // The head runs through the newline, so the times stay as the name has them and only the days
    // are written anew.
    return name.substr(0, kNameHeadLength) + dayList(schedule.schedule_mask);
}

void toggleDay(CameraScheduleData& schedule, int day) {
    // An out-of-range day is ignored, which keeps the mask's other bits untouched.
    if (day < 1 || day > kDayCount) {
        return;
    }
    const auto bit = static_cast<unsigned short>(day);
    uint16_t mask = schedule.schedule_mask;
    if (QelUtils::bitCheck(mask, bit)) {
        QelUtils::bitArithmeticOff(mask, bit);
    } else {
        QelUtils::bitArithmeticOn(mask, bit);
    }
    schedule.schedule_mask = mask;
}

bool hasDay(const CameraScheduleData& schedule, int day) {
    uint16_t mask = schedule.schedule_mask;
    return day >= 1 && day <= kDayCount && QelUtils::bitCheck(mask, static_cast<unsigned short>(day));
}

// Reads the leading digits, four at most, so the value cannot overflow: "0830" gives 830, "8:30"
// gives 8, empty text 0. The result orders times but is not a count of minutes.
int timeValue(const std::string& hhmm) {
    int value = 0;
    for (int i = 0; i < kMaxTimeDigits && digitAt(hhmm, static_cast<size_t>(i)); ++i) {
        value = value * 10 + (hhmm[static_cast<size_t>(i)] - '0');
    }
    return value;
}

// Equal times are not in order, nor is a span over midnight: 2200 to 0600 compares 2200 with 600.
bool timesInOrder(const std::string& from, const std::string& to) { return timeValue(from) < timeValue(to); }

std::string saveRequest(const CameraScheduleData& schedule, uint32_t cameraId, const std::string& name, bool edit) {
    MYJson::Value payload(MYJson::objectValue);
    payload["cameraId"] = MYJson::Value(static_cast<MYJson::UInt>(cameraId));
    payload["from"] = schedule.from;
    payload["to"] = schedule.to;
    // The bit is added to the request only; holdsChange adds it too before comparing masks.
    payload["schedule_mask"] = static_cast<int>(schedule.schedule_mask | kSavedBit);
    payload["lua_script"] = "";
    payload["input_data"] = "";
    payload["name"] = name;
    if (edit) {
        payload["scheduleId"] = schedule.id;
    }
    return QelUtils::getFastString(payload);
}

std::string deleteRequest(const CameraScheduleData& schedule) {
    MYJson::Value payload(MYJson::objectValue);
    // Taken from the record, unlike in saveRequest, so the schedule must already carry its camera.
    payload["cameraId"] = MYJson::Value(static_cast<MYJson::UInt>(schedule.camera_id));
    payload["scheduleId"] = schedule.id;
    return QelUtils::getFastString(payload);
}

bool holdsChange(const std::list<CameraScheduleData>& stored, const std::list<CameraScheduleData>& before,
                 ScheduleChange change, const CameraScheduleData& schedule, uint32_t cameraId,
                 const std::string& name) {
    const uint16_t mask = static_cast<uint16_t>(schedule.schedule_mask | kSavedBit);
    const auto bearsSent = [&](const CameraScheduleData& held) {
        return held.camera_id == cameraId && held.from == schedule.from && held.to == schedule.to &&
               held.schedule_mask == mask && held.name == name;
    };
    // An added schedule's id is not known, so a twin that was there before must not count. If 5
    // already had these values, a list with only 5 gives false, and one with 5 and a matching 9
    // gives true.
    const auto heldBefore = [&](const CameraScheduleData& held) {
        return std::any_of(before.begin(), before.end(), [&](const CameraScheduleData& old) {
            return old.id == held.id && bearsSent(old);
        });
    };
    for (const CameraScheduleData& held : stored) {
        if (change != ScheduleChange::Add && held.id != schedule.id) {
            continue;
        }
        if (change == ScheduleChange::Delete) {
            return false;
        }
        if (bearsSent(held) && (change != ScheduleChange::Add || !heldBefore(held))) {
            return true;
        }
    }
    // No record settled it: a deleted id is indeed absent, while an add or edit has not shown up.
    // An empty list therefore confirms only a delete.
    return change == ScheduleChange::Delete;
}

} // namespace schedules
