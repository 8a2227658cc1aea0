// The user list's row: a user's name of any length, in each script, stays
// inside the row, clear of its switch and its delete button, and ends with
// "..."; the row gives the name back whole.
#include "app/i18n/Language.h"
#include "app/profile/UserNameListItem.h"
#include "app/widgets/SwitchButton.h"
#include "engine/2d/Label.h"
#include "tests/app/widgets/LongTexts.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/TextPlaces.h"

#include <string>

namespace tess::test {
namespace {

using UserNameListItemGLTest = WidgetsGLTest;

TEST_F(UserNameListItemGLTest, ANameOfAnyLengthStaysClearOfTheSwitchAndEndsWithAnEllipsis) {
    for (const LongTextScript& script : longTextScripts()) {
        SCOPED_TRACE(script.name);
        Language::getInstance()->setLanguageType(script.language);
        const std::string name = repeated(script.letter, 100000);
        UserNameListItem* row = UserNameListItem::create(name, true);
        ASSERT_NE(row, nullptr);
        scene->addChild(row);
        frame();
        auto* text = findInTree<ui::Text>(row->getItemLayout());
        ASSERT_NE(text, nullptr);
        Node* remove = findInTree<Node>(row, [](Node* n) { return n->getName() == "Delete"; });
        EXPECT_EQ(placeOf(text, row->getItemLayout(), {findInTree<SwitchButton>(row), remove}), "");
        const std::string shown = text->getString();
        EXPECT_TRUE(endsWithEllipsis(shown)) << shown.substr(0, 40);
        EXPECT_EQ(row->getString(), name) << "the name stays whole";
        scene->removeChild(row);
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
    // A name of a few words too wide for one line wraps whole, as before.
    const std::string words = "Alexandra Catherine Montgomery";
    UserNameListItem* wrapped = UserNameListItem::create(words, true);
    scene->addChild(wrapped);
    frame();
    auto* text = findInTree<ui::Text>(wrapped->getItemLayout());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), words);
    auto* lines = dynamic_cast<Label*>(text->getVirtualRenderer());
    ASSERT_NE(lines, nullptr);
    EXPECT_GT(lines->getStringNumLines(), 1) << "too wide for one line";
    EXPECT_EQ(placeOf(text, wrapped->getItemLayout(), {findInTree<SwitchButton>(wrapped)}), "");
}

} // namespace
} // namespace tess::test
