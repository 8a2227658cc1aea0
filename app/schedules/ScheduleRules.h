// The rules behind the schedule list and the schedule editor, apart from
// their widgets: the day tokens inside a schedule's name and how they are
// shown in the current language, the name the editor generates from the
// times and the weekday mask, the time texts, the order check of a save and
// the request payloads of add (96), change (99) and delete (100).
//
// A schedule's name, as this program writes it, has two lines: the time
// range "HH:MM - HH:MM" (13 characters), a line feed, and the day tokens
// of the chosen days, Monday first, joined by "," ("00:00 - 24:00\n
// MON,TUE,WEB,THU,FRI"). Wednesday's token is "WEB": the server keeps the
// names as sent, so the token must stay as other clients write it. Day n
// (1 Monday ... 7 Sunday) is bit n-1 of the mask; the bits above Sunday
// are carried through, and every save sets the top bit (0x8000).
//
// Names written by other clients need not have this form; the editor
// patches only names that do and rebuilds the others whole
// (isGeneratedName).
//
// Pure functions of their arguments (the localisation reads the current
// language's texts); any thread.
#pragma once

#include "app/account/ScheduleRecords.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>

namespace schedules {

constexpr int kDayCount = 7;
// The day tokens of a name, Monday first.
extern const char* const kDayTokens[kDayCount];
// A new schedule: midnight to the end of the day, Monday to Friday.
constexpr const char* kMidnight = "0000";
constexpr const char* kEndOfDay = "2400";
constexpr int kWorkdayCount = 5;
constexpr uint16_t kSavedBit = 0x8000;
// "HH:MM - HH:MM" and its line feed.
constexpr size_t kTimeLineLength = 13;
constexpr size_t kNameHeadLength = kTimeLineLength + 1;

// Text by number (Language::GetShowStringByKey in the program).
using TextLookup = std::function<std::string(int)>;

// The first occurrence of each day token, in Monday-first order, replaced
// by the day's short name in the current language; later ones stay.
[[nodiscard]] std::string localiseDayTokens(std::string name, const TextLookup& text);
[[nodiscard]] std::string localiseDayTokens(const std::string& name);

// The record the add button hands the editor.
[[nodiscard]] CameraScheduleData newSchedule();

// "HHMM" as "HH:MM" (characters 0-1 and 2-3; a shorter text is taken as
// "0000").
[[nodiscard]] std::string shownTime(const std::string& hhmm);
// A time text as the form keeps it: four zero digits when shorter than four.
[[nodiscard]] std::string formTime(const std::string& hhmm);
// The decimal value of two characters of a time text (0 where they are
// missing or not digits): the picker's hour (offset 0) and minute (2).
[[nodiscard]] int timePart(const std::string& hhmm, size_t offset);

// The selected days' tokens, Monday first, joined by ","; "" for none.
[[nodiscard]] std::string dayList(uint16_t mask);
// "HH:MM - HH:MM\n" and the day list.
[[nodiscard]] std::string generatedName(const std::string& from, const std::string& to, uint16_t mask);
// Whether the name begins with the time line and its line feed the editor
// writes (digits where the hours and minutes go).
[[nodiscard]] bool isGeneratedName(const std::string& name);

// The name after the start (or end) time was picked: characters 0-1 and
// 3-4 (8-9 and 11-12) take the hour and minute of a name in the generated
// form; any other name is generated whole from the schedule's times and
// mask, which already carry the picked time.
[[nodiscard]] std::string nameWithStart(const std::string& name, const CameraScheduleData& schedule);
[[nodiscard]] std::string nameWithEnd(const std::string& name, const CameraScheduleData& schedule);
// The name after a day was toggled: its first 14 characters and the day
// list of the schedule's mask, or the whole generated name for a name of
// another form.
[[nodiscard]] std::string nameWithDays(const std::string& name, const CameraScheduleData& schedule);

// The day bit of day n (1 Monday ... 7 Sunday) flipped.
void toggleDay(CameraScheduleData& schedule, int day);
[[nodiscard]] bool hasDay(const CameraScheduleData& schedule, int day);

// The leading decimal digits of a time text as a number ("0930": 930; no
// digits: 0).
[[nodiscard]] int timeValue(const std::string& hhmm);
// A save is refused unless the start is before the end (as numbers).
[[nodiscard]] bool timesInOrder(const std::string& from, const std::string& to);

// The payload of 96 (edit false) or 99 (edit true, with "scheduleId").
[[nodiscard]] std::string saveRequest(const CameraScheduleData& schedule, uint32_t cameraId,
                                      const std::string& name, bool edit);
// The payload of 100: the record's own camera id and its id.
[[nodiscard]] std::string deleteRequest(const CameraScheduleData& schedule);

// What a request of the editor asked of the server's schedules.
enum class ScheduleChange { Add, Edit, Delete };
// Whether the schedules the server holds show that request as made: an
// add's schedule of that camera (times, mask with its saved bit, name) among
// them that was not among those held before it was sent (`before`: its id
// not there, or there with other fields, as a server numbering from the
// highest id gives a deleted record's id again), an edited record's id with
// what was sent, a deleted record's id gone.
[[nodiscard]] bool holdsChange(const std::list<CameraScheduleData>& stored, const std::list<CameraScheduleData>& before,
                               ScheduleChange change, const CameraScheduleData& schedule, uint32_t cameraId,
                               const std::string& name);

} // namespace schedules
