// The rows the scene and trigger screens build from the hub's names: the
// lists' rows with their settings and delete buttons, the editors' value
// rows and the pick lists. A name of a hundred thousand characters, in
// each script, stays inside its row, clear of the row's buttons and of the
// value's title, and ends with "..."; what is picked stays whole.
#include "app/i18n/Language.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/zwave/scenes/SceneScreens.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"
#include "tests/app/widgets/LongTexts.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/TextPlaces.h"

#include <functional>
#include <string>
#include <vector>

namespace tess::test {
namespace {

using SceneRowsGLTest = WidgetsGLTest;

TEST_F(SceneRowsGLTest, AHubNameOfAnyLengthStaysInsideItsRowAndEndsWithAnEllipsis) {
    const float width = 640;
    struct Built {
        Node* row = nullptr;
        Node* text = nullptr;
        std::vector<Node*> others;
    };
    struct Case {
        const char* name;
        std::function<Built(const std::string&)> make;
    };
    const auto noTap = [](Ref*) {};
    const auto named = [](Node* root, const char* name) {
        return findInTree<Node>(root, [name](Node* n) { return n->getName() == name; });
    };
    const Case cases[] = {
        {"a scene or trigger list row",
         [&](const std::string& t) {
             ui::Layout* row = scenes::editRow(width, t, noTap, noTap);
             return Built{row, findInTree<ui::Text>(row), {named(row, "edit"), named(row, "delete")}};
         }},
        {"an editor's value row, the value from the hub",
         [&](const std::string& t) {
             ui::Layout* row = ui::Layout::create();
             row->setContentSize(Size(width, scenes::kRowHeight));
             ui::Button* tap = scenes::addTapArea(row, width, "Scene", t);
             return Built{row, named(tap, "value"), {named(tap, "name"), findInTree<ui::ImageView>(tap)}};
         }},
        {"an editor's value row, the value picked later",
         [&](const std::string& t) {
             ui::Layout* row = ui::Layout::create();
             row->setContentSize(Size(width, scenes::kRowHeight));
             ui::Button* tap = scenes::addTapArea(row, width, "Scene", "Evening");
             scenes::setTapValue(tap, t);
             return Built{row, named(tap, "value"), {named(tap, "name"), findInTree<ui::ImageView>(tap)}};
         }},
        {"an editor's value row, the value's title from the hub",
         [&](const std::string& t) {
             ui::Layout* row = ui::Layout::create();
             row->setContentSize(Size(width, scenes::kRowHeight));
             ui::Button* tap = scenes::addTapArea(row, width, t, "On");
             return Built{row, named(tap, "name"), {named(tap, "value"), findInTree<ui::ImageView>(tap)}};
         }},
    };
    for (const LongTextScript& script : longTextScripts()) {
        Language::getInstance()->setLanguageType(script.language);
        const std::string name = repeated(script.letter, 100000);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + script.name);
            const Built built = c.make(name);
            ASSERT_NE(built.row, nullptr);
            scene->addChild(built.row);
            frame();
            EXPECT_EQ(placeOf(built.text, built.row, built.others), "");
            EXPECT_TRUE(endsWithEllipsis(textsIn(built.text))) << textsIn(built.text).substr(0, 40);
            scene->removeChild(built.row);
        }
        // The pick list shows each row's name in its row; the pick is whole.
        SCOPED_TRACE(std::string("a pick list, ") + script.name);
        scenes::openPickList(scenes::kScenePickList, {{name, "7", 7}, {"Evening", "8", 8}}, [](ui::Widget*) {});
        frame();
        auto* list = dynamic_cast<PopListView*>(scene->getChildByName(scenes::kScenePickList));
        ASSERT_NE(list, nullptr);
        auto* first = dynamic_cast<PopListItem*>(list->getListView()->getItem(0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(placeOf(first->getTextLabel(), first, {first->getUnselectedImage()}), "");
        EXPECT_TRUE(endsWithEllipsis(first->getTextLabel()->getString()));
        EXPECT_EQ(first->getString(), name) << "the row gives its name back whole";
        scene->removeChildByName(scenes::kScenePickList);
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

} // namespace
} // namespace tess::test
