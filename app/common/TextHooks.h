// The one way the common helpers reach the interface texts.
//
// The calendar texts show month and weekday names in the current interface
// language, which the localisation service (a higher area) owns. It
// registers its lookup as `common::registry().showString` (app/common/
// CommonRegistry.h) at start-up; until it has, every key answers with its
// English text, so the calendar texts read correctly in English without it.
// Keys are the numeric text keys of the localisation tables.
//
// Lookups may run on any thread that the registered function allows.
#pragma once

#include <string>

// The first keys of the calendar's runs of names, January or Monday first.
// The i18n area names every key the program uses (app/i18n/Texts.h); this
// area is built below it, so it keeps these four, and the i18n area checks
// them against its table when it builds.
constexpr int kLongMonthFirstKey = 70;    // "January" to "December"
constexpr int kCapitalMonthFirstKey = 82; // "JANUARY" to "DECEMBER"
constexpr int kShortMonthFirstKey = 94;   // "Jan" to "Dec"
constexpr int kWeekdayFirstKey = 185;     // "MONDAY" to "SUNDAY"

// The text for a key: through the registered lookup, else the built-in
// English text of the month and weekday keys (70 to 105, 185 to 191), else "".
std::string showStringByKey(int key);
