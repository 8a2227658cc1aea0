// What the common helpers call in the areas built above them: today the
// interface texts, which the localisation service owns. The i18n area fills
// the registry in `i18n::registerI18nArea()` (app/i18n/I18nArea.h), which
// the program's main calls before the application runs and the tests call
// too. Every member has a default: while a member is empty the helpers fall
// back as their own header says (showStringByKey answers with its built-in
// English texts).
//
// Threads: written on the main thread at start-up, before the screens and
// the server link run (or in a test before it uses the helpers); read from
// any thread afterwards, as the registered functions allow.
#pragma once

#include <functional>
#include <string>

namespace common {

struct CommonRegistry {
    // The current language's text for a numeric text key, or "" when the
    // current table lacks it (Language::GetShowStringByKey).
    std::function<std::string(int key)> showString;
};

// The process-wide registry, empty until the higher areas fill it.
CommonRegistry& registry();

} // namespace common
