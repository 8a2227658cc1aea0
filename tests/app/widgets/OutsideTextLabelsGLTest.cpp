// Texts from outside on the widgets that build rows, cells and bars from
// data: a name of three million characters is shown cut at the shared
// bound with an ellipsis (a label of bounded size, built at once), while
// a short name is shown whole.
#include "app/common/Globals.h"
#include "app/common/ShownText.h"
#include "app/widgets/BGTextLayout.h"
#include "app/widgets/CameraListItem.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ListItemLayout.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/NodeTexts.h"

#include <functional>

namespace tess::test {
namespace {

using OutsideTextLabelsGLTest = WidgetsGLTest;

TEST_F(OutsideTextLabelsGLTest, ANameOfAnyLengthIsShownCutWithAnEllipsis) {
    const std::string huge(3000000, 'N');
    const std::string cut = std::string(shown::kMaxShownCharacters, 'N') + "...";
    const Size row(600, 100);
    struct Case {
        const char* name;
        std::function<Node*(const std::string&)> make; // the widget showing the text
        bool masked = false;                             // shown as one dot a byte
    };
    const Case cases[] = {
        {"a row's name", [&](const std::string& t) { return UIEditCellButton::create3(row, t, "", nullptr, true); }},
        {"a row's value", [&](const std::string& t) { return UIEditCellButton::create3(row, "Name", t, nullptr, true); }},
        {"a row's name set later",
         [&](const std::string& t) {
             UIEditCellButton* cell = UIEditCellButton::create3(row, "", "", nullptr, true);
             cell->setTextName(t);
             cell->setTextValue(t);
             return cell;
         }},
        {"a picked entry",
         [&](const std::string& t) {
             UIEditCellButton* cell = UIEditCellButton::create3(row, "Storage", "", nullptr, true);
             cell->setSelectPopItemData(PopItemData{"7", t});
             EXPECT_EQ(cell->getPopItemData().text.size(), t.size()) << "what is kept stays whole";
             return cell;
         }},
        {"a title bar", [](const std::string& t) { return TopBar::createLayout(t); }},
        {"a title set later",
         [](const std::string& t) {
             TopBar* bar = TopBar::createLayout("");
             bar->setTitle(t);
             return bar;
         }},
        {"a camera row",
         [&](const std::string& t) {
             CameraListItem* item = CameraListItem::create(row, "", nullptr);
             item->updateNameText(t);
             return item;
         }},
        {"a list row", [&](const std::string& t) { return ListItemLayout::create(row, "", t); }},
        {"a two-text row", [&](const std::string& t) { return ListItemLayout::create2(row, t, t); }},
        {"a centred text",
         [&](const std::string& t) {
             UITemplateLayout* layout = UITemplateLayout::create();
             layout->loadCenterLayout(row, t, 0);
             layout->setCenterLabel(t);
             return layout;
         }},
        {"a text on a plate",
         [](const std::string& t) {
             BGTextLayout* plate = BGTextLayout::create4(Size(400, 60), Color3B::BLACK, 128, t, 30, 0);
             plate->setErrorText(t);
             return plate;
         }},
        {"a password row's dots",
         [](const std::string& t) {
             ItemPopEditBox* item = ItemPopEditBox::createItem("Password", t, "");
             item->setPasswordMode(true);
             EXPECT_EQ(item->getText().size(), t.size()) << "what is kept stays whole";
             return item;
         },
         true},
    };
    const auto dots = [](const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            out += "\xE2\x97\x8F";
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* widget = c.make(huge);
        ASSERT_NE(widget, nullptr);
        scene->addChild(widget);
        frame();
        const std::string texts = textsIn(widget, "|");
        const std::string shownCut =
            c.masked ? dots(std::string(shown::kMaxShownCharacters, 'N')) + shown::kEllipsis : cut;
        EXPECT_NE(texts.find(shownCut + "|"), std::string::npos) << texts.substr(0, 80);
        EXPECT_LT(texts.size(), 4 * shownCut.size()) << "nothing of the text is shown whole";
        scene->removeChild(widget);
        Node* small = c.make("Front door");
        ASSERT_NE(small, nullptr);
        const std::string whole = c.masked ? dots("Front door") : std::string("Front door");
        EXPECT_NE(textsIn(small, "|").find(whole + "|"), std::string::npos) << "a short name whole";
    }
    // A name cut to a width is measured at the bound, not over its length.
    const std::string fitted = UIUtils::cutStrByLength(huge, FONT_Regular, 30, 300);
    EXPECT_LT(fitted.size(), 100u);
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
}

} // namespace
} // namespace tess::test
