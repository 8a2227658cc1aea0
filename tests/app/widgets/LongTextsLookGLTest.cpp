// Rows and boxes given names and messages from outside of a hundred
// thousand and a million characters, in the design window, in English,
// Japanese and Chinese, for a person to look at (test-artifacts/
// long-texts-*.png): every text stands inside its row, short of its arrow,
// and the box's message wraps inside the box above OK, its list scrolling
// down to the "..." of the bounded text.
#include "app/i18n/Language.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "tests/app/widgets/LongTexts.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/TextPlaces.h"

#include <string>

namespace tess::test {
namespace {

class LongTextsLookGLTest : public DesignWindowGLTest {
protected:
    LongTextsLookGLTest() : DesignWindowGLTest(1700000000, true) {}
};

TEST_F(LongTextsLookGLTest, RowsAndABoxWithLongTextsInEachLanguage) {
    for (const LongTextScript& language : longTextScripts()) {
        SCOPED_TRACE(language.name);
        Language::getInstance()->setLanguageType(language.language);
        const std::string name = repeated(language.letter, 100000);
        const Size size(kDesignWidth, 90);
        UIEditCellButton* hub = UIEditCellButton::create3(size, "Hub", name, nullptr, true);
        UIEditCellButton* titled = UIEditCellButton::create3(size, name, "", nullptr, true);
        UIEditCellButton* both = UIEditCellButton::create3(size, name, name, nullptr, true);
        PopListItem* pick = PopListItem::create(name);
        float y = kDesignHeight - 100;
        for (Node* row : std::initializer_list<Node*>{hub, titled, both, pick}) {
            row->setPosition(Vec2(row == pick ? 40 : 0, y));
            scene->addChild(row);
            y -= 100;
        }
        frame();
        EXPECT_EQ(placeOf(hub->getValueText(), hub, {hub->getNameText(), findInTree<ui::ImageView>(hub)}), "");
        EXPECT_EQ(placeOf(titled->getNameText(), titled, {findInTree<ui::ImageView>(titled)}), "");
        EXPECT_EQ(placeOf(both->getValueText(), both, {both->getNameText(), findInTree<ui::ImageView>(both)}), "");
        EXPECT_EQ(placeOf(pick->getTextLabel(), pick, {pick->getUnselectedImage()}), "");
        screenshot("long-texts-rows-" + std::string(language.code) + ".png");
        for (Node* row : std::initializer_list<Node*>{hub, titled, both, pick}) {
            scene->removeChild(row);
        }
        showMessageBox(repeated(language.letter, 1000000), "", nullptr);
        frame();
        auto* box = dynamic_cast<PopListView*>(scene->getChildByName("PopListView"));
        ASSERT_NE(box, nullptr);
        const Rect list = worldBox(box->getListView());
        const Rect ok = worldBox(box->getLeftButton());
        EXPECT_GE(list.getMinY(), ok.getMaxY() - 0.5f) << "the text stands above OK";
        screenshot("long-texts-box-" + std::string(language.code) + ".png");
        scene->removeChildByName("PopListView");
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

} // namespace
} // namespace tess::test
