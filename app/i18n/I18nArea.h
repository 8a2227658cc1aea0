// The localisation service's registrations with the areas below it: the
// common helpers' text lookup (month and weekday names of the calendar
// texts) becomes Language::GetShowStringByKey, and the interface fonts
// become the fonts a text falls back to for characters its own font lacks
// (tess::FontFreeType::setFallbackFontNames). The program's main calls it
// once at start-up, before the application runs; tests call it too.
// Main thread only.
#pragma once

namespace i18n {

void registerI18nArea();

} // namespace i18n
