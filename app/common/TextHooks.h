// The one way the common helpers reach the interface texts.
//
// The calendar texts show month and weekday names in the current interface
// language, which the localisation service (a higher area) owns. It
// registers its lookup here at start-up; until it has, every key answers
// with its English text, so the calendar texts read correctly in English
// without it. Keys are the numeric text keys of the localisation tables.
//
// Register on the main thread before the screens run; lookups may then run
// on any thread that the registered function allows.
#pragma once

#include <string>

// A lookup gives the current language's text for a key, or "" when the
// current table lacks it.
using ShowStringLookup = std::string (*)(int key);

// Installs the lookup; null returns to the built-in English texts.
void setShowStringLookup(ShowStringLookup lookup);

// The text for a key: through the registered lookup, else the built-in
// English text of the month and weekday keys (70 to 105, 185 to 191), else "".
std::string showStringByKey(int key);
