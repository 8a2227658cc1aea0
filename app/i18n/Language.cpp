/*
 * Keeps one language's text table in memory and answers lookups from it. The first lookup creates
 * the instance, whose init reads the saved choice and passes it to setLanguageType, the one place
 * that changes the table, the font, the menu width and the text sizes together. The static helpers
 * go through the same instance, so they follow the latest switch.
 */
#include "app/i18n/Language.h"

#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "engine/base/UserDefault.h"

namespace {

// The settings key of the saved interface language.
constexpr const char* kLanguageKey = "Language";

// What a language brings besides its table.
constexpr const char* kEnglishFont = "fonts/arial.ttf";
constexpr const char* kJapaneseFont = "fonts/MS-PGothic.ttf";
constexpr const char* kChineseFont = "fonts/TTAiQingXiJ_0.ttf";
// With a WIN_WIDTH of 640 the menu is 320 wide in Chinese and 360 in English or Japanese.
constexpr double kMenuWidthShare = 0.5;      // of WIN_WIDTH
constexpr double kMenuWidthExtraLatin = 40.0; // design units, English and Japanese chosen directly
constexpr float kSmallTextSize = 22.0f;
constexpr float kLargeTextSize = 32.0f;

} // namespace

Language* Language::m_pLanguage = nullptr;

Language* Language::getInstance() {
    if (m_pLanguage == nullptr) {
        m_pLanguage = new Language();
        (void)m_pLanguage->init();
    }
    return m_pLanguage;
}

std::string Language::GetShowStringByKey(TextTag key) { return getInstance()->getStringByKey(key); }

std::vector<std::string> Language::interfaceFontNames() { return {kJapaneseFont, kChineseFont, kEnglishFont}; }

bool Language::init() {
    m_languageType = LANGUAGE_NONE;
    const int saved = tess::UserDefault::getInstance()->getIntegerForKey(kLanguageKey);
    // A stored 0 is turned into English here so that a first start gets the wider English menu;
    // passed on as it is, it would reach the default case and the plain half width.
    setLanguageType(saved == 0 ? LANGUAGE_ENGLISH : static_cast<LanguageType>(saved));
    return true;
}

void Language::setLanguageType(LanguageType type) {
    // The second test lets the call from init through while the type is still none, so the table
    // is loaded even then.
    if (type == m_languageType && m_languageType != LANGUAGE_NONE) {
        return;
    }
    m_languageType = type;
    m_textMap.clear();
    const double halfWidth = static_cast<double>(WIN_WIDTH) * kMenuWidthShare;
    fMenuLayerWidth = static_cast<float>(halfWidth);
    switch (m_languageType) {
    case LANGUAGE_ENGLISH:
        m_textMap = loadEnglishData();
        FONT_Regular = kEnglishFont;
        fMenuLayerWidth = static_cast<float>(halfWidth + kMenuWidthExtraLatin);
        break;
    case LANGUAGE_JAPANESE:
        m_textMap = loadJapaneseData();
        FONT_Regular = kJapaneseFont;
        fMenuLayerWidth = static_cast<float>(halfWidth + kMenuWidthExtraLatin);
        break;
    case LANGUAGE_CHINESE:
        m_textMap = loadChineseData();
        FONT_Regular = kChineseFont;
        break;
    default:
        // An unknown value, from the settings or a caller, means English;
        // the menu keeps the plain half width.
        m_languageType = LANGUAGE_ENGLISH;
        m_textMap = loadEnglishData();
        FONT_Regular = kEnglishFont;
        break;
    }
    app_size_small = kSmallTextSize;
    app_size_large = kLargeTextSize;
    // An empty table falls back to English text and font, but the menu width set in the switch
    // above stays.
    if (m_textMap.empty()) {
        m_languageType = LANGUAGE_ENGLISH;
        m_textMap = loadEnglishData();
        FONT_Regular = kEnglishFont;
    }
    // Saved after the fallbacks, so the store holds the language really in use: a request for 7 is
    // stored as 1.
    tess::UserDefault::getInstance()->setIntegerForKey(kLanguageKey, m_languageType);
}

std::string Language::getStringByKey(TextTag key) const {
    // find is used because operator[] would insert an empty entry for an unknown key.
    auto it = m_textMap.find(key);
    return it == m_textMap.end() ? std::string() : it->second;
}

std::string Language::getAboutByline() {
    std::string byline = GetShowStringByKey(kTextByWebDomain);
    const std::string domain =
        tess::UserDefault::getInstance()->getStringForKey(kAboutDomainSetting, kDefaultAboutDomain);
    const std::string defaultDomain = kDefaultAboutDomain;
    // Only the first occurrence is replaced, and a byline without the default domain is returned
    // unchanged.
    const size_t at = byline.find(defaultDomain);
    if (at != std::string::npos) {
        byline.replace(at, defaultDomain.size(), domain);
    }
    return byline;
}

std::string Language::getCurLanguageString() {
    switch (m_languageType) {
    case LANGUAGE_JAPANESE:
        return GetShowStringByKey(kTextJapanese);
    case LANGUAGE_CHINESE:
        return GetShowStringByKey(kTextChinese);
    default:
        return GetShowStringByKey(kTextEnglish);
    }
}
