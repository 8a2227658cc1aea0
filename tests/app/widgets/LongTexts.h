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

// Names holding what the interface fonts lack or keep beyond the Basic
// Multilingual Plane: emoji, Devanagari, letters with combining marks, an
// ideograph and emoji sequences outside the plane (a family joined by
// joiners, a flag's pair), each shown in every language.
struct OutsideScriptName {
    const char* name;
    std::string text;
};

inline const std::vector<OutsideScriptName>& outsideScriptNames() {
    static const std::vector<OutsideScriptName> names = {
        {"emoji", "Kids room \xF0\x9F\x91\xA7\xF0\x9F\x91\xA6\xF0\x9F\xA7\xB8\xF0\x9F\x8E\x88"
                  "\xF0\x9F\x8E\x82\xF0\x9F\x8E\x81"},                 // 👧👦🧸🎈🎂🎁
        {"emoji cars", "Garage \xF0\x9F\x9A\x97\xF0\x9F\x9A\x99"},       // 🚗🚙
        {"Devanagari", "\xE0\xA4\x97\xE0\xA5\x88\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\x9C "
                       "\xE0\xA4\x95\xE0\xA5\x88\xE0\xA4\xAE\xE0\xA4\xB0\xE0\xA4\xBE"}, // गैराज कैमरा
        {"combining marks", "Cafe\xCC\x81 Ame\xCC\x81lie a\xCC\x8A n\xCC\x83"}, // é é å ñ from marks
        {"beyond U+FFFF", "\xF0\xA0\x80\x8B\xF0\x9F\x98\x80 "                 // 𠀋😀
                          "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                          "\xF0\x9F\x91\xA7 \xF0\x9F\x87\xAF\xF0\x9F\x87\xB5"}, // 👨‍👩‍👧 🇯🇵
    };
    return names;
}

inline const std::vector<Language::LanguageType>& shownLanguages() {
    static const std::vector<Language::LanguageType> languages = {
        Language::LANGUAGE_ENGLISH, Language::LANGUAGE_JAPANESE, Language::LANGUAGE_CHINESE};
    return languages;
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
