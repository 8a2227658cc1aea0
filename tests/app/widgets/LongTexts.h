// Texts from outside of great length in each script the program shows, for
// the tests of rows and boxes that must keep them in their place: one
// letter of each script repeated, with no place to break a line.
#pragma once

#include "app/i18n/Language.h"

#include <string>
#include <vector>

namespace tess::test {

struct LongTextScript {
    const char* name; // "Latin", "Japanese", "Chinese"
    const char* code; // "en", "ja", "zh"
    Language::LanguageType language;
    std::string letter;
};

inline const std::vector<LongTextScript>& longTextScripts() {
    static const std::vector<LongTextScript> scripts = {
        {"Latin", "en", Language::LANGUAGE_ENGLISH, "N"},
        {"Japanese", "ja", Language::LANGUAGE_JAPANESE, "\xE3\x82\xAB"}, // カ
        {"Chinese", "zh", Language::LANGUAGE_CHINESE, "\xE5\x90\x8D"},   // 名
    };
    return scripts;
}

inline std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

inline bool endsWithEllipsis(const std::string& text) {
    return text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0;
}

} // namespace tess::test
