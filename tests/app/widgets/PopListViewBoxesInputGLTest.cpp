// The message and confirm boxes over what they cover, in the design
// window: every box shown over an open pick list takes the list away
// (whoever shows it, also from the list's own pick), so that no box stands
// inside a list's rows; and a message taller than its box is shown whole,
// its list scrolled by a drag to the last line, in English, Japanese and
// Chinese (test-artifacts/box-sixty-lines-*.png).
#include "app/widgets/PopListView.h"
#include "engine/ui/UIListView.h"
#include "tests/app/widgets/LongTexts.h"
#include "tests/app/widgets/OpenPickList.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/NodeTexts.h"
#include "tests/support/TextPlaces.h"

#include <functional>
#include <string>

namespace tess::test {
namespace {

class PopListViewBoxesInputGLTest : public DesignWindowGLTest {
protected:
    PopListViewBoxesInputGLTest() : DesignWindowGLTest(1700000000, true) {}

    // The box named "PopListView" on the scene, else on the page.
    PopListView* shownBox() const {
        Node* box = scene->getChildByName("PopListView");
        if (box == nullptr && page != nullptr) {
            box = page->getChildByName("PopListView");
        }
        return dynamic_cast<PopListView*>(box);
    }
    void clear() {
        while (Node* box = scene->getChildByName("PopListView")) {
            box->removeFromParent();
        }
        page->removeAllChildren();
    }
    void SetUp() override {
        DesignWindowGLTest::SetUp();
        page = Node::create();
        page->setContentSize(Size(kDesignWidth, kDesignHeight));
        scene->addChild(page);
    }

    Node* page = nullptr; // a parent of the boxes that take one
};

TEST_F(PopListViewBoxesInputGLTest, EveryBoxShownOverAnOpenPickListTakesTheListAway) {
    using Answer = std::function<void(Ref*, PopListView::ButtonType)>;
    struct Case {
        const char* name;
        std::function<void(Node* page)> show;
    };
    const Case cases[] = {
        {"showMessageBox", [](Node*) { showMessageBox("Told", "", nullptr); }},
        {"showMessageBox with a title", [](Node*) { showMessageBox("Told", "Title", nullptr); }},
        {"showMessageBox2 on a page", [](Node* on) { showMessageBox2("Told", "", on, nullptr); }},
        {"showMessageBox3", [](Node*) { (void)showMessageBox3("Asked", ""); }},
        {"showMessageBox4", [](Node*) { showMessageBox4("Told", "", Answer(), "Retry"); }},
        {"showOKCancelBox", [](Node*) { showOKCancelBox("Asked", "", nullptr, Answer(), Answer()); }},
        {"showOKCancelBox on a page", [](Node* on) { showOKCancelBox("Asked", "", on, Answer(), Answer()); }},
        {"showOKCancelBox2", [](Node*) { showOKCancelBox2("Asked", "", nullptr, Answer(), "Yes", Answer(), "No"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIEditCellButton* cell = openPickList(30);
        frame();
        ASSERT_TRUE(pickListOpen());
        c.show(page);
        frame();
        PopListView* box = shownBox();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(pickListOpen()) << "the list is gone";
        EXPECT_EQ(viewsAcross(box), "");
        clear();
        cell->removeFromParent();
        frame();
    }
}

TEST_F(PopListViewBoxesInputGLTest, ABoxShownFromAPicksAnswerTakesThatListAway) {
    PopListView* list = PopListView::create();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 5; ++i) {
        list->pushbackShowString("Row " + std::to_string(i));
    }
    int answered = 0;
    list->addmonitorRemoveEvent([&answered](Ref*) {
        ++answered;
        showOKCancelBox("Remove it?", "", nullptr, nullptr, nullptr);
    });
    list->refreshLayout();
    scene->addChild(list, 10, "picks");
    frame();
    tapOn(list->getItemList()[1]);
    step(0.3);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(scene->getChildByName("picks"), nullptr);
    PopListView* box = shownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(textsIn(box).find("Remove it?"), std::string::npos);
    EXPECT_EQ(viewsAcross(box), "");
}

// Sixty lines are about twice what the box holds: the list is as high as
// the box allows, and a drag brings the last line into it.
TEST_F(PopListViewBoxesInputGLTest, AMessageOfSixtyLinesScrollsToItsLastLine) {
    for (const LongTextScript& language : longTextScripts()) {
        SCOPED_TRACE(language.name);
        Language::getInstance()->setLanguageType(language.language);
        std::string message;
        for (int line = 1; line <= 60; ++line) {
            message += (line > 1 ? "\n" : "") + repeated(language.letter, 4) + " " + std::to_string(line);
        }
        const std::string last = repeated(language.letter, 4) + " 60";
        showMessageBox(message, "", nullptr);
        frame();
        PopListView* box = shownBox();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->getItemList().size(), 3u);
        Node* row = box->getItemList()[1];
        const std::string shown = textsIn(row);
        EXPECT_NE(shown.find(last), std::string::npos) << "the whole message, no line cut: " << shown.substr(0, 200);
        EXPECT_FALSE(endsWithEllipsis(shown));
        ui::ListView* list = box->getListView();
        EXPECT_FLOAT_EQ(list->getContentSize().height, static_cast<float>(box->getMaxListHeight()));
        const Rect room = worldBox(list);
        EXPECT_LT(worldBox(row).getMinY(), room.getMinY() - room.size.height / 2) << "the rest lies below";
        EXPECT_GE(room.getMinY(), worldBox(box->getLeftButton()).getMaxY() - 0.5f) << "the list above OK";
        screenshot("box-sixty-lines-" + std::string(language.code) + "-top.png");

        const float x = room.origin.x + room.size.width / 2;
        for (int pull = 0; pull < 4 && worldBox(row).getMinY() < room.getMinY() - 0.5f; ++pull) {
            drag(Vec2(x, room.getMinY() + 40), Vec2(x, room.getMaxY() - 40), 12, 1.0 / 60);
            step(1.5); // its glide and bounce
        }
        EXPECT_GE(worldBox(row).getMinY(), room.getMinY() - 0.5f) << "the last line in the box";
        EXPECT_LE(worldBox(row).getMaxY(), room.getMaxY() + row->getContentSize().height);
        EXPECT_EQ(shownBox(), box) << "a drag scrolls; it does not close the box";
        screenshot("box-sixty-lines-" + std::string(language.code) + "-end.png");
        tapOn(box->getLeftButton());
        frame();
        EXPECT_EQ(shownBox(), nullptr) << "OK closes it";
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

} // namespace
} // namespace tess::test
