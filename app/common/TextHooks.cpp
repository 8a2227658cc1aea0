/*
 * Answers a numeric text key through the lookup held in common::registry(), or from built-in
 * English tables while none is set. The choice is made at each call, so a lookup registered later
 * serves the calls that follow.
 */
#include "app/common/TextHooks.h"

#include "app/common/CommonRegistry.h"

namespace {

// The English texts of the keys the calendar texts use, so that those texts
// are right before the localisation service exists.
constexpr int kMonthCount = 12;
constexpr int kWeekdayCount = 7;

const char* const kLongMonths[kMonthCount] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
const char* const kCapitalMonths[kMonthCount] = {
    "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
    "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Lengths differ ("May", "Sept"), so a layout can't count on three letters.
const char* const kShortMonths[kMonthCount] = {
    "Jan", "Feb", "Mar", "Apr", "May", "June", "July", "Aug", "Sept", "Oct", "Nov", "Dec"};
const char* const kWeekdays[kWeekdayCount] = {
    "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};

std::string englishText(int key) {
    struct Range {
        int firstKey;
        int count;
        const char* const* texts;
    };
    static const Range ranges[] = {
        {kLongMonthFirstKey, kMonthCount, kLongMonths},
        {kCapitalMonthFirstKey, kMonthCount, kCapitalMonths},
        {kShortMonthFirstKey, kMonthCount, kShortMonths},
        {kWeekdayFirstKey, kWeekdayCount, kWeekdays},
    };
    // The four key ranges don't overlap, so their order is free. Key 84 falls in the capital
    // months, and 84 - 82 = 2 picks "MARCH".
    for (const Range& range : ranges) {
        if (key >= range.firstKey && key < range.firstKey + range.count) {
            return range.texts[key - range.firstKey];
        }
    }
    return std::string();
}

} // namespace

std::string showStringByKey(int key) {
    const std::function<std::string(int)>& lookup = common::registry().showString;
    if (lookup) {
        // Once set, the lookup has the last word: an empty answer from it is not replaced by the
        // English text.
        return lookup(key);
    }
    return englishText(key);
}
