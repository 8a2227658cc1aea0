// The edit card: its height from the records, the rows under the title
// bar, the bottom buttons reporting every touch phase, and its own touch
// listener that never takes a touch.
#include "app/widgets/UIEditLayout.h"

#include "engine/ui/UIButton.h"
#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

// Builds edit cards from name and value records, then checks their measured layout and their
// answer to touches. Records are pushed before loadLayout, because one pushed later gets no row.
// The bottom buttons are found again by their titles, and the callbacks append to one list of
// strings, so the sender and the number of reported phases can both be read from it in order.
class UIEditLayoutInputGLTest : public RowsGLTest {
protected:
    void SetUp() override {
        RowsGLTest::SetUp();
        picture("Gateway/Gateway_system.png", 40, 40, "#405080");
        picture("Gateway/Gateway_arrow.png", 20, 20, "#ffffff");
        picture("GatewayEdit/Gateway_Edit_box.png", 40, 40, "#303030");
    }
    UIEditLayout* card() {
        auto* layout = new UIEditLayout();
        // EXPECT is used because the ASSERT macros of GoogleTest return without a value and so
        // cannot stand in a function that returns a pointer.
        EXPECT_TRUE(layout->init());
        layout->autorelease();
        return layout;
    }
    ui::Button* buttonTitled(UIEditLayout* layout, const std::string& title) {
        // Only direct children are searched, and the first button with the title wins; without a
        // match the result is null, which callers compare or assert on.
        for (Node* child : layout->getChildren()) {
            auto* button = dynamic_cast<ui::Button*>(child);
            if (button && button->getTitleText() == title) {
                return button;
            }
        }
        return nullptr;
    }
};

TEST_F(UIEditLayoutInputGLTest, TheCardIsAsHighAsItsBarsAndRows) {
    UIEditLayout* empty = card();
    empty->loadLayout(Size(600, 0), "Hub");
    // Without records the height is the two bars alone: 88 + 88 = 176.
    EXPECT_SIZE_EQ(600, 176, empty->getContentSize());

    UIEditLayout* layout = card();
    layout->pushbackData("Name", "Front door");
    layout->pushbackData(UITemplateData{"IP", "192.168.1.20"});
    layout->pushbackData("Port", "554");
    layout->loadLayout(Size(600, 66), "Camera"); // the rows take the given size before 66
    layout->pushbackData("Late", "not shown");
    // Three rows of 66 between the two bars give 198 + 176 = 374; the late record would have made
    // it 440.
    EXPECT_SIZE_EQ(600, 374, layout->getContentSize());
    std::vector<float> rowYs;
    for (Node* child : layout->getChildren()) {
        if (auto* row = dynamic_cast<UITemplateLayout*>(child)) {
            EXPECT_SIZE_EQ(600, 66, row->getContentSize());
            rowYs.push_back(row->getPositionY());
        }
    }
    // The first record is the top row: 374 - 88 - 66 = 220, then 66 lower each time, down to 88,
    // the top edge of the bottom buttons.
    EXPECT_EQ(rowYs, (std::vector<float>{220, 154, 88}));
    ui::Button* remove = buttonTitled(layout, "Delete");
    ui::Button* edit = buttonTitled(layout, "Edit");
    ASSERT_NE(remove, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(remove->getPosition(), Vec2(150, 44));
    EXPECT_EQ(edit->getPosition(), Vec2(450, 44));
    EXPECT_SIZE_EQ(300, 88, edit->getContentSize());
    EXPECT_EQ(edit->getTitleColor(), AppButtonColor);
    layout->setPosition(Vec2(20, 300));
    scene->addChild(layout);
    screenshot("edit_card.png");
}

TEST_F(UIEditLayoutInputGLTest, ButtonsReportEveryPhaseAndTheCardTakesNoTouch) {
    UIEditLayout* layout = card();
    layout->pushbackData("Name", "Hub");
    layout->loadLayout(Size(600, 0), "Hub");
    layout->setPosition(Vec2(20, 300));
    scene->addChild(layout);
    frame();
    // A title-bar click without a callback does nothing.
    tap(layout->convertToWorldSpace(Vec2(300, layout->getContentSize().height - 44)));

    std::vector<std::string> calls;
    layout->addLeftButtonCallback([&](Ref* s) { calls.push_back(s == buttonTitled(layout, "Delete") ? "delete" : "?"); });
    layout->addRightButtonCallback([&](Ref* s) { calls.push_back(s == buttonTitled(layout, "Edit") ? "edit" : "?"); });
    layout->addTopButtonCallback([&](Ref*) { calls.push_back("top"); });

    const Vec2 removeAt = centreOf(buttonTitled(layout, "Delete"));
    touchBegin(removeAt);
    touchMove(removeAt + Vec2(5, 0));
    touchEnd(removeAt + Vec2(5, 0));
    frame();
    // One call each for begin, move and end; the plain tap on the other button below has no move
    // and so gives two.
    EXPECT_EQ(calls, (std::vector<std::string>{"delete", "delete", "delete"}));
    calls.clear();
    tapOn(buttonTitled(layout, "Edit"));
    EXPECT_EQ(calls, (std::vector<std::string>{"edit", "edit"}));
    calls.clear();
    tap(layout->convertToWorldSpace(Vec2(300, layout->getContentSize().height - 44)));
    // The title bar reports once per tap, unlike the bottom buttons.
    EXPECT_EQ(calls, std::vector<std::string>{"top"});

    // Under the card's rows a widget of the scene still gets its clicks.
    ui::Button* under = ui::Button::create();
    under->setScale9Enabled(true);
    under->setContentSize(Size(100, 40));
    // In the card this is the point (300, 120), above the 88 units that the bottom buttons cover.
    under->setPosition(Vec2(320, 420));
    int underClicks = 0;
    under->addClickEventListener([&](Ref*) { ++underClicks; });
    scene->addChild(under, -1);
    frame();
    tap(Vec2(320, 420));
    EXPECT_EQ(underClicks, 1);

    // Off the stage, the card's listener goes; back on, it comes again.
    layout->retain();
    // The extra reference taken before this keeps the card alive while it has no parent.
    layout->removeFromParent();
    scene->addChild(layout);
    layout->release();
    frame();
    tapOn(buttonTitled(layout, "Edit"));
    // One "top" is left from before, and the tap adds two phases: 1 + 2 = 3.
    EXPECT_EQ(calls.size(), 3u);
}

} // namespace
} // namespace tess::test
