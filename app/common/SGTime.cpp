#include "app/common/SGTime.h"

#include "app/common/TextHooks.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr long long kMillisecondTimeThreshold = 10000000000LL; // above: ms
constexpr std::string::size_type kSecondsDigits = 10;
constexpr std::string::size_type kMillisecondTextLength = 13;

constexpr unsigned int kSecondsPerMinute = 60;
constexpr unsigned int kMinutesPerHour = 60;
constexpr unsigned int kHoursPerDay = 24;
constexpr unsigned int kMonthsPerYear = 12;
constexpr unsigned int kNoonHour = 12;

constexpr long long kMsPerSecond = 1000;
constexpr long long kMsPerMinute = 60 * kMsPerSecond;
constexpr long long kMsPerHour = 60 * kMsPerMinute;
constexpr long long kMsPerDay = 24 * kMsPerHour;
constexpr long long kDaysPerCountedYear = 365;

// The Gregorian calendar repeats every 400 years: 4800 months, 146097 days.
constexpr unsigned int kMonthsPerCycle = 4800;
constexpr long long kDaysPerCycle = 146097;

constexpr unsigned short kPrimeMorning = 1;
constexpr unsigned short kPrimeAfternoon = 2;

// Reads a number the way atol does: blanks, a sign, digits up to the first
// other character, 0 when no digit comes first (out-of-range saturates).
long readLeadingLong(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

unsigned short readField(const std::string& text) {
    return static_cast<unsigned short>(static_cast<int>(readLeadingLong(text)));
}

// Days of the n consecutive months starting at (month, year), each with its
// own length; months past December belong to the following years.
unsigned long long daysOfMonthsFrom(int month, int year, unsigned int n) {
    unsigned long long days = (n / kMonthsPerCycle) * static_cast<unsigned long long>(kDaysPerCycle);
    for (unsigned int i = 0; i < n % kMonthsPerCycle; ++i) {
        days += static_cast<unsigned long long>(getDaysByMonth(month, year));
        if (++month > static_cast<int>(kMonthsPerYear)) {
            month = 1;
            ++year;
        }
    }
    return days;
}

// Days of the n months before (month, year), going back.
unsigned long long daysOfMonthsBefore(int month, int year, unsigned int n) {
    unsigned long long days = (n / kMonthsPerCycle) * static_cast<unsigned long long>(kDaysPerCycle);
    for (unsigned int i = 0; i < n % kMonthsPerCycle; ++i) {
        if (--month < 1) {
            month = kMonthsPerYear;
            --year;
        }
        days += static_cast<unsigned long long>(getDaysByMonth(month, year));
    }
    return days;
}

// Spans are worked out in unsigned arithmetic, so that an amount far
// outside the calendar wraps the stamp instead of overflowing.
unsigned long long spanOf(unsigned long long units) {
    return units;
}

void shiftMillSecond(long long& stamp, bool apply, unsigned long long spanMs, bool forward) {
    if (!apply) {
        return;
    }
    unsigned long long bits = static_cast<unsigned long long>(stamp);
    bits = forward ? bits + spanMs : bits - spanMs;
    stamp = static_cast<long long>(bits);
}

std::string monthName(int firstKey, int month) {
    if (month < 1 || month > static_cast<int>(kMonthsPerYear)) {
        return std::string();
    }
    return showStringByKey(firstKey + month - 1);
}

// The hour on the 12-hour clock that goes with the half-day marker: the
// afternoon counts 13 to 23 as 1 to 11 and keeps 12; any hour the marker
// does not fit is shown as it is.
std::string twelveHourText(unsigned short hour, unsigned short prime) {
    if (prime == kPrimeAfternoon && hour > kNoonHour) {
        return fillStringByInt(static_cast<unsigned short>(hour - kNoonHour));
    }
    return fillStringByInt(hour);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and setting

SGTime::SGTime()
    : millSecond(0), year(0), month(0), day(0), hour(0), minute(0), sec(0), prime(0) {}

SGTime::~SGTime() = default;

SGTime* SGTime::create() {
    SGTime* value = new SGTime();
    if (!value->init()) {
        delete value;
        return nullptr;
    }
    return value;
}

SGTime* SGTime::create(const std::string& unixTimeText) {
    SGTime* value = new SGTime();
    if (!value->init(unixTimeText)) {
        delete value;
        return nullptr;
    }
    return value;
}

bool SGTime::setFieldsFromUnixTime(long long seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm broken {};
    tzset();
    if (!localtime_r(&t, &broken)) {
        return false;
    }
    year = static_cast<unsigned short>(broken.tm_year + 1900);
    month = static_cast<unsigned short>(broken.tm_mon + 1);
    day = static_cast<unsigned short>(broken.tm_mday);
    hour = static_cast<unsigned short>(broken.tm_hour);
    minute = static_cast<unsigned short>(broken.tm_min);
    sec = static_cast<unsigned short>(broken.tm_sec);
    return true;
}

void SGTime::setPrimeFromHour() {
    prime = hour < kNoonHour ? kPrimeMorning : kPrimeAfternoon;
}

bool SGTime::init() {
    long long now = tess::Clock::wallNow().seconds;
    millSecond = now * kMsPerSecond;
    setFieldsFromUnixTime(now);
    setPrimeFromHour();
    return true;
}

static std::string secondsPartOfUnixTimeText(const std::string& text) {
    std::string copy = text;
    if (copy.size() >= kMillisecondTextLength) {
        copy.erase(kSecondsDigits, kMillisecondTextLength);
    }
    return copy;
}

bool SGTime::init(const std::string& unixTimeText) {
    if (!setFieldsFromUnixTime(readLeadingLong(secondsPartOfUnixTimeText(unixTimeText)))) {
        return false;
    }
    setPrimeFromHour();
    return true;
}

void SGTime::copyTime(SGTime* destination, SGTime* source) {
    if (!destination) {
        return;
    }
    TESS_CHECK(source, "SGTime::copyTime needs a source value");
    *destination = *source;
}

void SGTime::Destory() {}

void SGTime::updateTime(const std::string& unixTimeText) {
    setFieldsFromUnixTime(readLeadingLong(secondsPartOfUnixTimeText(unixTimeText)));
}

void SGTime::updateTime2(long long unixTime) {
    if (unixTime > kMillisecondTimeThreshold) {
        unixTime /= kMsPerSecond;
    }
    setFieldsFromUnixTime(unixTime);
}

void SGTime::updateDayTime(const std::string& text) {
    std::string collected;
    for (char c : text) {
        if (c == ':') {
            hour = readField(collected);
            collected.clear();
        } else {
            collected += c;
        }
    }
    minute = readField(collected);
}

void SGTime::updateDayTime2(const std::string& text) {
    std::vector<std::string> pieces = split(text, "/");
    if (pieces.size() < 3) {
        return;
    }
    month = readField(pieces[0]);
    day = readField(pieces[1]);
    year = readField(pieces[2]);
}

void SGTime::setDateFromDashedText(const std::string& text) {
    std::vector<std::string> date = split(text, "-");
    if (date.size() >= 3) {
        year = readField(date[0]);
        month = readField(date[1]);
        day = readField(date[2]);
    }
}

void SGTime::updateDayTime3(const std::string& text) {
    std::vector<std::string> halves = split(text, " ");
    if (halves.size() < 2) {
        return;
    }
    setDateFromDashedText(halves[0]);
    std::vector<std::string> time = split(halves[1], ":");
    if (time.size() >= 3) {
        hour = readField(time[0]);
        minute = readField(time[1]);
        sec = readField(time[2]);
    }
}

void SGTime::updateDayTime4(const std::string& text) {
    std::vector<std::string> halves = split(text, "T");
    if (halves.size() < 2) {
        return;
    }
    setDateFromDashedText(halves[0]);
    hour = 0;
    minute = 0;
    sec = 0;
}

// ---------------------------------------------------------------------------
// Queries

int SGTime::getWeekDay() const {
    return caculateWeekDay(year, month, day);
}

int SGTime::getDaysOfMonth() const {
    return getDaysByMonth(month, year);
}

long SGTime::getCurSecond() const {
    struct tm broken {};
    broken.tm_year = static_cast<int>(year) - 1900;
    broken.tm_mon = static_cast<int>(month) - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = sec;
    // The stored date's own daylight-saving state, not the present one's:
    // a summer date read in winter would otherwise come out an hour off.
    broken.tm_isdst = -1;
    return static_cast<long>(mktime(&broken));
}

long long SGTime::getCurMillSecond() const {
    return static_cast<long long>(getCurSecond()) * kMsPerSecond;
}

// ---------------------------------------------------------------------------
// Moves

void SGTime::moveForwarYear(unsigned int n, bool alsoMillSecond) {
    year = static_cast<unsigned short>(year + n);
    shiftMillSecond(millSecond, alsoMillSecond, spanOf(n) * kDaysPerCountedYear * kMsPerDay, true);
}

void SGTime::movedbackYear(unsigned int n, bool alsoMillSecond) {
    year = static_cast<unsigned short>(year - n);
    shiftMillSecond(millSecond, alsoMillSecond, spanOf(n) * kDaysPerCountedYear * kMsPerDay, false);
}

void SGTime::moveForwarMonth(unsigned int n, bool alsoMillSecond) {
    shiftMillSecond(millSecond, alsoMillSecond, daysOfMonthsFrom(month, year, n) * kMsPerDay, true);
    unsigned int reached = month + n;
    if (reached <= kMonthsPerYear) {
        month = static_cast<unsigned short>(reached);
    } else {
        moveForwarYear(1, false);
        month = static_cast<unsigned short>(reached % kMonthsPerYear);
    }
}

void SGTime::movedbackMonth(unsigned int n, bool alsoMillSecond) {
    shiftMillSecond(millSecond, alsoMillSecond, daysOfMonthsBefore(month, year, n) * kMsPerDay, false);
    if (n < month) {
        month = static_cast<unsigned short>(month - n);
    } else {
        movedbackYear(1, false);
        month = static_cast<unsigned short>(kMonthsPerYear - ((n - month) % kMonthsPerYear));
    }
}

void SGTime::moveForwarDay(unsigned int n, bool alsoMillSecond) {
    unsigned int length = static_cast<unsigned int>(getDaysByMonth(month, year));
    unsigned int reached = day + n;
    if (reached <= length) {
        day = static_cast<unsigned short>(reached);
    } else {
        moveForwarMonth(1, false);
        day = static_cast<unsigned short>(reached - length);
    }
    shiftMillSecond(millSecond, alsoMillSecond, spanOf(n) * kMsPerDay, true);
}

void SGTime::movedbackDay(unsigned int n, bool alsoMillSecond) {
    if (n < day) {
        day = static_cast<unsigned short>(day - n);
    } else {
        movedbackMonth(1, false);
        unsigned int length = static_cast<unsigned int>(getDaysByMonth(month, year));
        day = static_cast<unsigned short>(day + length - n);
    }
    shiftMillSecond(millSecond, alsoMillSecond, spanOf(n) * kMsPerDay, false);
}

// Hours, minutes and seconds share one shape: a field with a fixed range
// that carries into, or borrows from, the next larger field once.
namespace {

struct ClockField {
    unsigned short& field;
    unsigned int range;
    unsigned long long msPerUnit;
};

template <typename Carry>
void moveClockField(ClockField clock, unsigned int n, bool forward, Carry carry,
                    long long& stamp, bool alsoStamp) {
    unsigned int reached = clock.field + n;
    if (forward ? reached < clock.range : n <= clock.field) {
        clock.field = static_cast<unsigned short>(forward ? reached : clock.field - n);
    } else {
        carry();
        clock.field = static_cast<unsigned short>(forward ? reached - clock.range
                                                          : clock.field + clock.range - n);
    }
    shiftMillSecond(stamp, alsoStamp, spanOf(n) * clock.msPerUnit, forward);
}

} // namespace

void SGTime::moveForwarHour(unsigned int n, bool alsoMillSecond) {
    moveClockField({hour, kHoursPerDay, kMsPerHour}, n, true, [this] { moveForwarDay(1, false); },
                   millSecond, alsoMillSecond);
}

void SGTime::movedbackHour(unsigned int n, bool alsoMillSecond) {
    moveClockField({hour, kHoursPerDay, kMsPerHour}, n, false, [this] { movedbackDay(1, false); },
                   millSecond, alsoMillSecond);
}

void SGTime::moveForwarMin(unsigned int n, bool alsoMillSecond) {
    moveClockField({minute, kMinutesPerHour, kMsPerMinute}, n, true,
                   [this] { moveForwarHour(1, false); }, millSecond, alsoMillSecond);
}

void SGTime::movedbackMin(unsigned int n, bool alsoMillSecond) {
    moveClockField({minute, kMinutesPerHour, kMsPerMinute}, n, false,
                   [this] { movedbackHour(1, false); }, millSecond, alsoMillSecond);
}

void SGTime::moveForwarSec(unsigned int n, bool alsoMillSecond) {
    moveClockField({sec, kSecondsPerMinute, kMsPerSecond}, n, true,
                   [this] { moveForwarMin(1, false); }, millSecond, alsoMillSecond);
}

void SGTime::movedbackSec(unsigned int n, bool alsoMillSecond) {
    moveClockField({sec, kSecondsPerMinute, kMsPerSecond}, n, false,
                   [this] { movedbackMin(1, false); }, millSecond, alsoMillSecond);
}

// ---------------------------------------------------------------------------
// Texts

std::string SGTime::getYearString() const { return getStringByInt(static_cast<int>(year)); }
std::string SGTime::getMonthString() const { return fillStringByInt(month); }
std::string SGTime::getDayString() const { return fillStringByInt(day); }
std::string SGTime::getHourString() const { return fillStringByInt(hour); }
std::string SGTime::getMinuteString() const { return fillStringByInt(minute); }
std::string SGTime::getSecString() const { return fillStringByInt(sec); }

std::string SGTime::getDefaultYearString() const {
    return fillStringByInt(static_cast<unsigned short>(year % 100));
}

std::string SGTime::getEnglishMonthString() const { return getMonthEnglish(month); }
std::string SGTime::getMonthTwoTypesString() const { return getMonthTwoTypes(month); }

std::string SGTime::getWeekDayString() const {
    return showStringByKey(kWeekdayFirstKey + getWeekDay());
}

std::string SGTime::getprimeString() const {
    if (prime == kPrimeMorning) {
        return "AM";
    }
    if (prime == kPrimeAfternoon) {
        return "PM";
    }
    return std::string();
}

std::string SGTime::getString() const {
    return getYearString() + "-" + getMonthString() + "-" + getDayString();
}

std::string SGTime::getAllTimeString5() const {
    return getString() + getHourString();
}

std::string SGTime::getAllTimeString() const {
    return getYearString() + "/" + getMonthString() + "/" + getDayString() + " " +
           getHourString() + ":" + getMinuteString() + ":" + getSecString();
}

std::string SGTime::getAllTimeString6() const {
    return getMonthString() + "/" + getDayString() + "/" + getYearString();
}

std::string SGTime::getAllTimeString3() const {
    return getAllTimeString6() + " " + getHourString() + ":" + getMinuteString() + ":" +
           getSecString();
}

std::string SGTime::getDefaultString() const {
    return getMonthString() + "/" + getDayString() + "/" + getDefaultYearString();
}

std::string SGTime::getAllDefaultString() const {
    return getDefaultString() + " " + getDayTime();
}

std::string SGTime::getDefaultAllTime() const {
    return getAllDefaultString() + ":" + getSecString();
}

std::string SGTime::getAllTimeString4() const {
    return getDefaultAllTime();
}

std::string SGTime::getDayTime() const {
    return getHourString() + ":" + getMinuteString();
}

std::string SGTime::getAllString() const {
    return getDayTime() + " " + getAllTimeString6();
}

std::string SGTime::getDayTime2() {
    setPrimeFromHour();
    return twelveHourText(hour, prime) + ":" + getMinuteString() +
           (prime == kPrimeMorning ? " AM" : " PM");
}

std::string SGTime::getDefaultPrimeTime() const {
    std::string text = getMonthTwoTypesString() + " " + getDayString() + ", ";
    if (prime == kPrimeMorning || prime == kPrimeAfternoon) {
        text += twelveHourText(hour, prime) + ":" + getMinuteString() +
                (prime == kPrimeMorning ? " am" : " pm");
    }
    return text;
}

std::string SGTime::getAllTimeString2() {
    return getDayTime2() + " " + getWeekDayString() + ", " + getMonthEnglish2(month) +
           getDayString() + getYearString();
}

// ---------------------------------------------------------------------------
// Free functions

std::vector<std::string> split(std::string text, std::string separator) {
    TESS_CHECK(!separator.empty(), "split needs a non-empty separator",
               std::vector<std::string>{text});
    std::vector<std::string> pieces;
    text += separator;
    std::string::size_type position = 0;
    std::string::size_type found;
    while ((found = text.find(separator, position)) != std::string::npos) {
        pieces.push_back(text.substr(position, found - position));
        position = found + separator.size();
    }
    return pieces;
}

int caculateWeekDay(int year, int month, int day) {
    if (month == 1 || month == 2) {
        month += 12;
        --year;
    }
    return (day + 2 * month + 3 * (month + 1) / 5 + year + year / 4 - year / 100 + year / 400) % 7;
}

bool judgmentLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int getDaysByMonth(int month, int year) {
    switch (month) {
    case 2:
        return judgmentLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    default:
        return 0;
    }
}

namespace {

// -1 when a's key is the greater, 1 when the smaller, 0 when all are equal.
int compareFields(std::initializer_list<std::pair<int, int>> fields) {
    for (const auto& [a, b] : fields) {
        if (a != b) {
            return a > b ? -1 : 1;
        }
    }
    return 0;
}

} // namespace

int compareTime(SGTime* a, SGTime* b) {
    TESS_CHECK(a && b, "compareTime needs two values", 0);
    return compareFields({{a->getYear(), b->getYear()},
                          {a->getMonth(), b->getMonth()},
                          {a->getDay(), b->getDay()}});
}

int compareTimeMonth(SGTime* a, SGTime* b) {
    TESS_CHECK(a && b, "compareTimeMonth needs two values", 0);
    return compareFields({{a->getYear(), b->getYear()}, {a->getMonth(), b->getMonth()}});
}

long long GetCurMillSecond() {
    return tess::Clock::wallNow().seconds * kMsPerSecond;
}

std::string getStringByInt(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

std::string getStringByInt(long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", value);
    return text;
}

std::string fillStringByInt(unsigned short value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u", static_cast<unsigned int>(value));
    return text;
}

std::string getMonthTwoTypes(int month) { return monthName(kLongMonthFirstKey, month); }
std::string getMonthEnglish(int month) { return monthName(kLongMonthFirstKey, month); }
std::string getMonthEnglish2(int month) { return monthName(kCapitalMonthFirstKey, month); }
std::string getMonthDefault(int month) { return monthName(kShortMonthFirstKey, month); }
