// The schedule list's row: a schedule's name of any length, in each
// script, stays inside the row, clear of its second text and its arrow, and
// ends with "..."; the row gives the name back whole.
#include "app/i18n/Language.h"
#include "app/schedules/ScheduleEditItem.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/LongTexts.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/TextPlaces.h"

#include <string>

namespace tess::test {
namespace {

using ScheduleEditItemGLTest = WidgetsGLTest;

TEST_F(ScheduleEditItemGLTest, ANameOfAnyLengthStaysClearOfTheArrowAndEndsWithAnEllipsis) {
    for (const LongTextScript& script : longTextScripts()) {
        for (const std::string sub : {"", "(Mon)"}) {
            SCOPED_TRACE(std::string(script.name) + " beside \"" + sub + "\"");
            Language::getInstance()->setLanguageType(script.language);
            const std::string name = repeated(script.letter, 100000);
            ScheduleEditItem* row = ScheduleEditItem::create(Size(640, 100), name, sub);
            ASSERT_NE(row, nullptr);
            scene->addChild(row);
            frame();
            EXPECT_EQ(placeOf(row->getNameText(), row, {row->getArrowButton()}), "");
            const std::string shown = row->getNameText()->getString();
            EXPECT_TRUE(endsWithEllipsis(shown)) << shown.substr(0, 40);
            EXPECT_EQ(row->getString(), name) << "the name stays whole";
            EXPECT_EQ(row->getSubString(), sub);
            scene->removeChild(row);
        }
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
    ScheduleEditItem* small = ScheduleEditItem::create(Size(640, 100), "Nights", "");
    EXPECT_EQ(small->getNameText()->getString(), "Nights");
}

} // namespace
} // namespace tess::test
