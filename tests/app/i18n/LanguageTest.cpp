// The language service in one process: what a switch sets (table, font,
// menu width, text sizes, the saved choice), when it does nothing, and how
// lookups answer with no fallback between languages.
#include "app/i18n/Language.h"

#include "app/common/CommonRegistry.h"
#include "app/common/Globals.h"
#include "app/common/TextHooks.h"
#include "app/i18n/I18nArea.h"
#include "engine/base/UserDefault.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every menu width expected below comes from this value: Chinese takes the plain half, 640 / 2 =
// 320, while English and Japanese take the half plus 40, which is 360.
constexpr float kDesignWidth = 640.0f;

// Reads the stored choice and not the service's own state, so a test can tell a language that was
// saved from one that is merely current.
int savedLanguage() { return tess::UserDefault::getInstance()->getIntegerForKey("Language"); }

// The service and the globals it sets are shared by the whole process, so the language, font and
// sizes left by one test are still there when the next begins. A test therefore has to set its own
// starting language and may not count on the order of the tests.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set again before each test because some tests change the width;
        // MenuWidthFollowsTheDesignWidth ends with 641.
        WIN_WIDTH = kDesignWidth;
        language = Language::getInstance();
        // A fatal check, since the test bodies use the pointer without looking at it again.
        ASSERT_NE(nullptr, language);
    }
    // Puts the service in `type` with every effect of a real switch, whatever
    // the language was before.
    void switchFreshlyTo(Language::LanguageType type) {
        // Asking for the current language does nothing, so the way leads through another one:
        // Chinese goes by way of English, the other two by way of Chinese. The second call is then
        // a real switch even if the first one had nothing to do.
        language->setLanguageType(type == Language::LANGUAGE_CHINESE ? Language::LANGUAGE_ENGLISH
                                                                     : Language::LANGUAGE_CHINESE);
        language->setLanguageType(type);
    }
    // Borrowed from getInstance for the length of one test; the fixture never deletes it.
    Language* language = nullptr;
};

TEST_F(LanguageTest, GetInstanceAlwaysGivesTheSameService) {
    EXPECT_EQ(language, Language::getInstance());
    // Only the range can be checked here, since an earlier test may have left any of the three
    // languages current.
    const int type = language->getLanguageType();
    EXPECT_TRUE(type >= 1 && type <= 3);
}

// One switch and what it must leave behind. The requested value is a plain int so that rows can
// hold numbers outside the three languages, and type is the language the service reports
// afterwards.
struct SwitchCase {
    int requested;
    // Has to be 1, 2 or 3, because the test asserts that the service reports exactly this number,
    // and has to differ from requested, or the switch under test would do nothing.
    int startFrom;
    Language::LanguageType type;
    const char* font;
    // For a 640 wide design. The row that asks for 4 while English is current expects 320 and not
    // 360, so the raw request counts as a change although the language stays 1.
    float menuWidth;
    int sampleKey;
    const char* sampleText;
};

const SwitchCase kSwitches[] = {
    {1, 3, Language::LANGUAGE_ENGLISH, "fonts/arial.ttf", 360.0f, 5, "Cancel"},
    {2, 1, Language::LANGUAGE_JAPANESE, "fonts/MS-PGothic.ttf", 360.0f, 5, "キャンセル"},
    {3, 1, Language::LANGUAGE_CHINESE, "fonts/TTAiQingXiJ_0.ttf", 320.0f, 5, "取消"},
    // Any other value is English, saved as 1, with the plain half width.
    {0, 2, Language::LANGUAGE_ENGLISH, "fonts/arial.ttf", 320.0f, 5, "Cancel"},
    {7, 2, Language::LANGUAGE_ENGLISH, "fonts/arial.ttf", 320.0f, 5, "Cancel"},
    {-1, 3, Language::LANGUAGE_ENGLISH, "fonts/arial.ttf", 320.0f, 5, "Cancel"},
    {4, 1, Language::LANGUAGE_ENGLISH, "fonts/arial.ttf", 320.0f, 597, "English"},
};

TEST_F(LanguageTest, SwitchSetsTableFontMenuWidthSizesAndSavedChoice) {
    for (const SwitchCase& c : kSwitches) {
        SCOPED_TRACE("requested " + std::to_string(c.requested) + " from " + std::to_string(c.startFrom));
        language->setLanguageType(static_cast<Language::LanguageType>(c.startFrom));
        ASSERT_EQ(c.startFrom, language->getLanguageType());
        // Values no switch sets. Without them the 22, 32 and width left by the switch to startFrom
        // could satisfy the checks even if the second switch set nothing.
        app_size_small = 0.0f;
        app_size_large = 0.0f;
        fMenuLayerWidth = -1.0f;
        language->setLanguageType(static_cast<Language::LanguageType>(c.requested));
        EXPECT_EQ(c.type, language->getLanguageType());
        // Compares the characters, as the global is a C string that need not point at this row's
        // literal.
        EXPECT_STREQ(c.font, FONT_Regular);
        EXPECT_FLOAT_EQ(c.menuWidth, fMenuLayerWidth);
        EXPECT_FLOAT_EQ(22.0f, app_size_small);
        EXPECT_FLOAT_EQ(32.0f, app_size_large);
        // The saved number is the language that resulted, not the one asked for: a request for 7
        // must be stored as 1.
        EXPECT_EQ(static_cast<int>(c.type), savedLanguage());
        EXPECT_EQ(c.sampleText, language->getStringByKey(c.sampleKey));
        EXPECT_FLOAT_EQ(kDesignWidth, WIN_WIDTH); // read, never written
    }
}

TEST_F(LanguageTest, MenuWidthFollowsTheDesignWidth) {
    // Has to be set before the switch, which is when the width is worked out: 1024 / 2 = 512, and
    // Japanese adds 40 to make 552.
    WIN_WIDTH = 1024.0f;
    switchFreshlyTo(Language::LANGUAGE_JAPANESE);
    EXPECT_FLOAT_EQ(552.0f, fMenuLayerWidth);
    language->setLanguageType(Language::LANGUAGE_CHINESE);
    EXPECT_FLOAT_EQ(512.0f, fMenuLayerWidth);
    WIN_WIDTH = 641.0f; // half of an odd width keeps its fraction
    // 641 / 2 = 320.5, plus 40 for English gives 360.5; integer division would lose the half.
    language->setLanguageType(Language::LANGUAGE_ENGLISH);
    EXPECT_FLOAT_EQ(360.5f, fMenuLayerWidth);
}

TEST_F(LanguageTest, SwitchingToTheCurrentLanguageChangesNothing) {
    for (Language::LanguageType type :
         {Language::LANGUAGE_ENGLISH, Language::LANGUAGE_JAPANESE, Language::LANGUAGE_CHINESE}) {
        SCOPED_TRACE(static_cast<int>(type));
        switchFreshlyTo(type);
        // Kept from the table the real switch has just loaded, to compare with the answer after
        // the repeated call.
        const std::string before = language->getStringByKey(5);
        // Disturb everything a switch would set; a no-op switch leaves it so.
        tess::UserDefault::getInstance()->setIntegerForKey("Language", 9);
        const char* const otherFont = "fonts/other.ttf";
        FONT_Regular = otherFont;
        fMenuLayerWidth = 1.0f;
        app_size_small = 2.0f;
        app_size_large = 3.0f;
        language->setLanguageType(type);
        EXPECT_EQ(type, language->getLanguageType());
        // 9 is no language number, so finding it still there shows that the repeated call saved
        // nothing.
        EXPECT_EQ(9, savedLanguage());
        // Compares pointers on purpose: the global must still hold the very address put there, not
        // just an equal name.
        EXPECT_EQ(otherFont, FONT_Regular);
        EXPECT_FLOAT_EQ(1.0f, fMenuLayerWidth);
        EXPECT_FLOAT_EQ(2.0f, app_size_small);
        EXPECT_FLOAT_EQ(3.0f, app_size_large);
        EXPECT_EQ(before, language->getStringByKey(5));
    }
    language->setLanguageType(Language::LANGUAGE_CHINESE); // leave globals sane
}

// The 40 must be part of a fresh calculation at each switch. If it were added to the last width,
// the way 360, 320, 360 would not come back to its start.
TEST_F(LanguageTest, EnglishChineseEnglishMovesTheMenuWidthAndBack) {
    switchFreshlyTo(Language::LANGUAGE_ENGLISH);
    EXPECT_EQ(1, language->getLanguageType());
    EXPECT_FLOAT_EQ(360.0f, fMenuLayerWidth);
    language->setLanguageType(Language::LANGUAGE_CHINESE);
    EXPECT_EQ(3, language->getLanguageType());
    EXPECT_FLOAT_EQ(320.0f, fMenuLayerWidth);
    language->setLanguageType(Language::LANGUAGE_ENGLISH);
    EXPECT_EQ(1, language->getLanguageType());
    EXPECT_FLOAT_EQ(360.0f, fMenuLayerWidth);
}

// One key looked up in one language. Keys outside the tables, such as -3 and 100000, are allowed
// and expect an empty text.
struct LookupCase {
    Language::LanguageType type;
    int key;
    const char* text;
};

// No fallback: a key the current table lacks is "", whatever English has.
const LookupCase kLookups[] = {
    {Language::LANGUAGE_ENGLISH, 51, ""},       {Language::LANGUAGE_ENGLISH, 275, ""},
    {Language::LANGUAGE_ENGLISH, 597, "English"}, {Language::LANGUAGE_ENGLISH, 0, ""},
    {Language::LANGUAGE_ENGLISH, 650, "Security PIN"}, {Language::LANGUAGE_ENGLISH, 100000, ""},
    {Language::LANGUAGE_ENGLISH, -3, ""},
    {Language::LANGUAGE_ENGLISH, 300, "Connecting..."},
    {Language::LANGUAGE_JAPANESE, 51, ""},      {Language::LANGUAGE_JAPANESE, 264, ""},
    {Language::LANGUAGE_JAPANESE, 473, ""},     {Language::LANGUAGE_JAPANESE, 474, ""},
    {Language::LANGUAGE_JAPANESE, 275, ""},     {Language::LANGUAGE_JAPANESE, 368, "ファームウェアを更新"},
    {Language::LANGUAGE_JAPANESE, 3, "OK"},     {Language::LANGUAGE_JAPANESE, 4, "OK"},
    {Language::LANGUAGE_JAPANESE, 597, "英語"}, {Language::LANGUAGE_JAPANESE, 598, "日本語"},
    {Language::LANGUAGE_JAPANESE, 599, "中国語"},
    {Language::LANGUAGE_CHINESE, 51, ""},       {Language::LANGUAGE_CHINESE, 275, ""},
    {Language::LANGUAGE_CHINESE, 3, "确定"},    {Language::LANGUAGE_CHINESE, 4, "确定"},
    {Language::LANGUAGE_CHINESE, 597, "英文"},  {Language::LANGUAGE_CHINESE, 598, "日文"},
    {Language::LANGUAGE_CHINESE, 599, "中文"},  {Language::LANGUAGE_CHINESE, 250, "快照地址"},
    {Language::LANGUAGE_CHINESE, 473, "当前"},  {Language::LANGUAGE_CHINESE, 474, "状态"},
    {Language::LANGUAGE_CHINESE, 264, "映射到公网地址"},
};

TEST_F(LanguageTest, LookupsAnswerFromTheCurrentTableOnly) {
    for (const LookupCase& c : kLookups) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " key " + std::to_string(c.key));
        // Neighbouring rows of one language share a single real switch; the later calls change
        // nothing and the lookups go on in the same table.
        language->setLanguageType(c.type);
        EXPECT_EQ(c.text, language->getStringByKey(c.key));
        // The static lookups, by tag and by plain number, must agree with the member function for
        // every row, missing keys included.
        EXPECT_EQ(c.text, Language::GetShowStringByKey(static_cast<Language::TextTag>(c.key)));
        EXPECT_EQ(c.text, Language::GetShowStringByKey(c.key));
    }
}

TEST_F(LanguageTest, LookupOfAMissingKeyNeitherLogsNorAddsIt) {
    switchFreshlyTo(Language::LANGUAGE_JAPANESE);
    // Made after the switch, so that only what the lookups log can count.
    tess::test::LogCapture capture;
    // Japanese lacks 264 although Chinese has a text for it, which makes it a good key for a gap.
    EXPECT_EQ("", language->getStringByKey(264));
    EXPECT_EQ("", language->getStringByKey(264));
    EXPECT_EQ("", Language::GetShowStringByKey(51));
    EXPECT_TRUE(capture.lines().empty());
    // Switching away and back rebuilds the table; the missing key stays missing.
    language->setLanguageType(Language::LANGUAGE_ENGLISH);
    language->setLanguageType(Language::LANGUAGE_JAPANESE);
    EXPECT_EQ("", language->getStringByKey(264));
}

TEST_F(LanguageTest, LookupsReturnCopies) {
    switchFreshlyTo(Language::LANGUAGE_ENGLISH);
    std::string text = language->getStringByKey(4);
    text += " changed";
    EXPECT_EQ("OK", language->getStringByKey(4));
}

TEST_F(LanguageTest, CurrentLanguageNameComesFromTheCurrentTable) {
    // Each language names itself in its own table. The three names equal the texts that kLookups
    // expects under 597 in English, 598 in Japanese and 599 in Chinese.
    const std::pair<Language::LanguageType, const char*> names[] = {
        {Language::LANGUAGE_ENGLISH, "English"}, {Language::LANGUAGE_JAPANESE, "日本語"}, {Language::LANGUAGE_CHINESE, "中文"}};
    for (const auto& [type, name] : names) {
        switchFreshlyTo(type);
        EXPECT_EQ(name, language->getCurLanguageString());
    }
}

// The byline is the current table's text 108 with its default domain exchanged for the setting,
// when there is one. The words around the domain differ by language: "by " before it in English,
// "版权 " in Chinese, none in Japanese.
TEST_F(LanguageTest, AboutBylineNamesTheSetDomainInEveryLanguage) {
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    settings->deleteValueForKey(Language::kAboutDomainSetting);
    const std::string byDefault = "www.tessaview.com";
    EXPECT_EQ(byDefault, Language::kDefaultAboutDomain);
    struct Case {
        Language::LanguageType type;
        const char* withDefault;
        const char* withSetting;
    };
    const Case cases[] = {
        {Language::LANGUAGE_ENGLISH, "by www.tessaview.com", "by viewer.example.org"},
        {Language::LANGUAGE_JAPANESE, "www.tessaview.com", "viewer.example.org"},
        {Language::LANGUAGE_CHINESE, "版权 www.tessaview.com", "版权 viewer.example.org"},
    };
    for (const Case& c : cases) {
        switchFreshlyTo(c.type);
        // The pass before this one left the setting filled, so it has to go before the default can
        // be checked.
        settings->deleteValueForKey(Language::kAboutDomainSetting);
        EXPECT_EQ(c.withDefault, Language::getAboutByline()) << c.type;
        settings->setStringForKey(Language::kAboutDomainSetting, "viewer.example.org");
        EXPECT_EQ(c.withSetting, Language::getAboutByline()) << c.type;
        // Asked while the setting is still filled: the exchange happens in the answer, and the
        // stored text keeps the default domain.
        EXPECT_EQ(c.withDefault, language->getStringByKey(108)) << "the table keeps its text";
    }
    // The setting outlives the test, so it is removed here; the checks above are not fatal, so
    // this line is reached even after one fails.
    settings->deleteValueForKey(Language::kAboutDomainSetting);
    switchFreshlyTo(Language::LANGUAGE_ENGLISH);
}

// The calendar helpers of the common area read month and weekday names
// through the lookup the i18n area registers.
TEST_F(LanguageTest, CalendarNamesFollowTheCurrentLanguage) {
    // Has to stand before registerI18nArea, whose change to the common registry it is there to
    // enclose.
    tess::test::ScopedRegistration savedTexts(common::registry());
    i18n::registerI18nArea();
    // The rows show how the keys run: months from 70 for January to 81 for December, weekdays from
    // 185 for Monday to 191 for Sunday. Key 105 is a second, shorter December in Chinese.
    const std::tuple<Language::LanguageType, int, const char*> names[] = {
        {Language::LANGUAGE_ENGLISH, 70, "January"}, {Language::LANGUAGE_ENGLISH, 191, "SUNDAY"},
        {Language::LANGUAGE_JAPANESE, 81, "12月"},   {Language::LANGUAGE_JAPANESE, 185, "月曜日"},
        {Language::LANGUAGE_CHINESE, 80, "十一月"},  {Language::LANGUAGE_CHINESE, 105, "12月"},
        {Language::LANGUAGE_CHINESE, 191, "周日"},
    };
    for (const auto& [type, key, text] : names) {
        language->setLanguageType(type);
        // This is the common area's own function, not a member of Language. The area registers
        // once, before the loop, so the answers must follow later switches without a new
        // registration.
        EXPECT_EQ(text, showStringByKey(key)) << "key " << key;
    }
}

} // namespace
