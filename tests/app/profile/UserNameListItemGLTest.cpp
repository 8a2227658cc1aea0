// The user list's row: a user's name of any length, in each script, stays
// inside the row, clear of its switch and its delete button, and ends with
// "..."; the row gives the name back whole.
#include "app/i18n/Language.h"
#include "app/profile/UserNameListItem.h"
#include "app/widgets/SwitchButton.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/TextPlaces.h"

#include <string>

namespace tess::test {
namespace {

using UserNameListItemGLTest = WidgetsGLTest;

TEST_F(UserNameListItemGLTest, ANameOfAnyLengthStaysClearOfTheSwitchAndEndsWithAnEllipsis) {
    const struct {
        const char* script;
        Language::LanguageType language;
        std::string letter;
    } cases[] = {{"Latin", Language::LANGUAGE_ENGLISH, "N"},
                 {"Japanese", Language::LANGUAGE_JAPANESE, "\xE3\x82\xAB"},
                 {"Chinese", Language::LANGUAGE_CHINESE, "\xE5\x90\x8D"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Language::getInstance()->setLanguageType(c.language);
        std::string name;
        for (int i = 0; i < 100000; ++i) {
            name += c.letter;
        }
        UserNameListItem* row = UserNameListItem::create(name, true);
        ASSERT_NE(row, nullptr);
        scene->addChild(row);
        frame();
        auto* text = findInTree<ui::Text>(row->getItemLayout());
        ASSERT_NE(text, nullptr);
        Node* remove = findInTree<Node>(row, [](Node* n) { return n->getName() == "Delete"; });
        EXPECT_EQ(placeOf(text, row->getItemLayout(), {findInTree<SwitchButton>(row), remove}), "");
        const std::string shown = text->getString();
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        EXPECT_EQ(row->getString(), name) << "the name stays whole";
        scene->removeChild(row);
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

} // namespace
} // namespace tess::test
