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

// The text for a key: through the registered lookup, else the built-in
// English text of the month and weekday keys (70 to 105, 185 to 191), else "".
std::string showStringByKey(int key);
