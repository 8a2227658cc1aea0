// The language service: every visible text of the application by its
// numeric key, in English, Japanese or Simplified Chinese.
//
// The service holds the current language's table (a key-to-text map, UTF-8)
// and answers lookups by key with no fallback to another language: a key the
// current table lacks gives "". Switching the language replaces the whole
// table, points the interface font global at that language's font, sets the
// side-menu width and the two text sizes, and saves the choice in the
// settings store under "Language" so the next start comes up the same.
//
// Needs: the settings store (tess::UserDefault) and the process-wide globals
// WIN_WIDTH (read only), fMenuLayerWidth, FONT_Regular, app_size_small and
// app_size_large. The tables themselves are compiled in (tables/*.inc).
//
// Thread: main thread only. A switch replaces the map that lookups read, so
// no other thread may look texts up through it. Lookups return copies.
// The instance lives until the process ends.
#pragma once

#include <map>
#include <string>
#include <vector>

class Language {
public:
    // The interface languages; the value is what "Language" stores.
    enum LanguageType : int {
        LANGUAGE_NONE = 0, // only inside init, before the first switch
        LANGUAGE_ENGLISH = 1,
        LANGUAGE_JAPANESE = 2,
        LANGUAGE_CHINESE = 3,
    };

    // A text key, 1 to 650. Keys have no names: callers write the number.
    enum TextTag : int {};

    using TextMap = std::map<TextTag, std::string>;

    // The instance; the first call creates it and restores the saved
    // language (English when none is saved).
    static Language* getInstance();

    // The text of `key` in the current language, "" when the table has none.
    // Creates the service on first use.
    static std::string GetShowStringByKey(TextTag key);
    // The same for a key written as a plain number.
    static std::string GetShowStringByKey(int key) { return GetShowStringByKey(static_cast<TextTag>(key)); }

    // Sets the type to none and restores the saved "Language" (0 or absent:
    // English). Always true.
    bool init();

    // Switches to `type` (1 English, 2 Japanese, 3 Chinese; any other value
    // gives English, saved as 1) with its font, menu width and text sizes,
    // and saves the choice. Does nothing when `type` is already current.
    void setLanguageType(LanguageType type);
    LanguageType getLanguageType() const { return m_languageType; }

    // A copy of the current language's text for `key`; "" when absent.
    // Never adds an entry and never logs.
    std::string getStringByKey(TextTag key) const;
    std::string getStringByKey(int key) const { return getStringByKey(static_cast<TextTag>(key)); }

    // The current language's own name for itself (key 597, 598 or 599).
    std::string getCurLanguageString();

    // The fonts of the three languages, Japanese, Chinese, English: the
    // fonts a text falls back to for characters its own font lacks.
    static std::vector<std::string> interfaceFontNames();

    // The About page's byline (text 108) names the service's web domain.
    // The domain is the setting "AboutDomain"; without it, the domain the
    // tables name (kDefaultAboutDomain).
    static constexpr const char* kAboutDomainSetting = "AboutDomain";
    static const char* const kDefaultAboutDomain;
    // Text 108 of the current language with the set domain in place of the
    // default one. Creates the service on first use.
    static std::string getAboutByline();

    // Each builds a fresh table of one language; no state is read or kept.
    static TextMap loadEnglishData();
    static TextMap loadJapaneseData();
    static TextMap loadChineseData();

    Language() = default;
    ~Language() = default;
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

private:
    TextMap m_textMap;
    LanguageType m_languageType = LANGUAGE_NONE;

    static Language* m_pLanguage;
};
