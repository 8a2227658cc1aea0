// The schedule list's row: a schedule's name of any length, in each
// script, stays inside the row, clear of its second text and its arrow, and
// ends with "..."; the row gives the name back whole.
#include "app/i18n/Language.h"
#include "app/schedules/ScheduleEditItem.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/TextPlaces.h"

#include <string>

namespace tess::test {
namespace {

using ScheduleEditItemGLTest = WidgetsGLTest;

TEST_F(ScheduleEditItemGLTest, ANameOfAnyLengthStaysClearOfTheArrowAndEndsWithAnEllipsis) {
    const struct {
        const char* script;
        Language::LanguageType language;
        std::string letter;
        std::string sub;
    } cases[] = {{"Latin", Language::LANGUAGE_ENGLISH, "N", ""},
                 {"Latin with a second text", Language::LANGUAGE_ENGLISH, "N", "(Mon)"},
                 {"Japanese", Language::LANGUAGE_JAPANESE, "\xE3\x82\xAB", ""},
                 {"Chinese", Language::LANGUAGE_CHINESE, "\xE5\x90\x8D", "(1)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Language::getInstance()->setLanguageType(c.language);
        std::string name;
        for (int i = 0; i < 100000; ++i) {
            name += c.letter;
        }
        ScheduleEditItem* row = ScheduleEditItem::create(Size(640, 100), name, c.sub);
        ASSERT_NE(row, nullptr);
        scene->addChild(row);
        frame();
        EXPECT_EQ(placeOf(row->getNameText(), row, {row->getArrowButton()}), "");
        const std::string shown = row->getNameText()->getString();
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        EXPECT_EQ(row->getString(), name) << "the name stays whole";
        EXPECT_EQ(row->getSubString(), c.sub);
        scene->removeChild(row);
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
    ScheduleEditItem* small = ScheduleEditItem::create(Size(640, 100), "Nights", "");
    EXPECT_EQ(small->getNameText()->getString(), "Nights");
}

} // namespace
} // namespace tess::test
