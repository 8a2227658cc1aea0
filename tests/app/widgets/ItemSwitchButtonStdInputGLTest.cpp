// The switch row: a tap on its picture flips it and then calls back with
// the row; a state set from code calls nothing; the four trailing texts
// change nothing; a callback may remove the row.
#include "app/widgets/ItemSwitchButtonStd.h"

#include "tests/app/widgets/WidgetsTestSupport.h"

namespace tess::test {
namespace {

// Taps the switch picture and compares the row's state, its two icons and the recorded callbacks.
// SetUp() makes the two icon files before any row is created, and make() places a row whose
// callback stores the sender and the state it reads at that moment. The two vectors grow together
// there, so they tell how often the callback ran and what the row reported while it was running.
class ItemSwitchButtonStdInputGLTest : public RowsGLTest {
protected:
    void SetUp() override {
        RowsGLTest::SetUp();
        // The rows show these two pictures and not the files named in createItem; the 90 by 64
        // expected of the switch below comes from here.
        picture("setting-switch-off-icon.png", 90, 64, "#606060");
        picture("setting-switch-on-icon.png", 90, 64, "#20c040");
    }
    ItemSwitchButtonStd* make(bool state, float y) {
        ItemSwitchButtonStd* row = ItemSwitchButtonStd::createItem(
            "Motion alarm",
            [this](Ref* sender) {
                senders.push_back(sender);
                // Read inside the callback on purpose: a state of true after a tap on a switch
                // that was off proves that the flip came first.
                states.push_back(static_cast<ItemSwitchButtonStd*>(sender)->getState());
            },
            state, "YES", "NO", "ListView/SwitchButton_BG.png", "ListView/SwitchButton_Btn.png");
        row->setPosition(Vec2(0, y));
        scene->addChild(row);
        frame();
        return row;
    }
    std::vector<Ref*> senders;
    std::vector<bool> states;
};

TEST_F(ItemSwitchButtonStdInputGLTest, ATapFlipsTheSwitchThenCallsBackWithTheRow) {
    ItemSwitchButtonStd* row = make(false, 500);
    EXPECT_SIZE_EQ(640, 100, row->getContentSize());
    SelectItem* picture = row->getSwitch();
    ASSERT_NE(picture, nullptr);
    EXPECT_SIZE_EQ(90, 64, picture->getContentSize());
    EXPECT_EQ(picture->getAnchorPoint(), Vec2(1, 0.5f));
    // The anchor is the middle of the right edge, so the picture spans x 520 to 610 and ends 30
    // short of the row's 640.
    EXPECT_EQ(picture->getPosition(), Vec2(610, 50));
    // Created off: the off picture alone.
    EXPECT_TRUE(picture->getNormalIcon()->isVisible());
    EXPECT_FALSE(picture->getSelIcon()->isVisible());

    tapOn(picture);
    EXPECT_TRUE(row->getState());
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], row);
    EXPECT_EQ(states, std::vector<bool>{true});
    EXPECT_FALSE(picture->getNormalIcon()->isVisible());
    EXPECT_TRUE(picture->getSelIcon()->isVisible());

    // A tap on the title does nothing: only the picture reacts.
    tap(row->convertToWorldSpace(Vec2(60, 50)));
    EXPECT_EQ(senders.size(), 1u);

    // Changes the state from code, so the count of senders has to stay at one.
    row->setSelStatus(false);
    EXPECT_FALSE(row->getState());
    EXPECT_EQ(senders.size(), 1u);
    screenshot("switch_row.png");
}

TEST_F(ItemSwitchButtonStdInputGLTest, CreatedOnShowsTheOnPictureAloneAndTheTextsChangeNothing) {
    ItemSwitchButtonStd* on = make(true, 600);
    EXPECT_TRUE(on->getState());
    EXPECT_FALSE(on->getSwitch()->getNormalIcon()->isVisible());
    EXPECT_TRUE(on->getSwitch()->getSelIcon()->isVisible());

    // Same title and state as the first row but other trailing texts, so any difference in the
    // layout would come from those texts.
    ItemSwitchButtonStd* other = ItemSwitchButtonStd::createItem("Motion alarm", nullptr, true, "a", "b", "c", "d");
    // Has to hold before the loop, which reads the children of both rows with one index.
    ASSERT_EQ(other->getChildrenCount(), on->getChildrenCount());
    for (ssize_t i = 0; i < on->getChildrenCount(); ++i) {
        EXPECT_EQ(other->getChildren().at(i)->getPosition(), on->getChildren().at(i)->getPosition());
        EXPECT_SIZE_EQ(on->getChildren().at(i)->getContentSize().width, on->getChildren().at(i)->getContentSize().height,
                       other->getChildren().at(i)->getContentSize());
    }
    // Without a callback a tap still flips the switch.
    other->setPosition(Vec2(0, 300));
    scene->addChild(other);
    frame();
    tapOn(other->getSwitch());
    EXPECT_FALSE(other->getState());
}

TEST_F(ItemSwitchButtonStdInputGLTest, ACallbackMayRemoveTheRow) {
    // Built without make(), whose callback only records; this one takes the row out of the scene
    // in the middle of the tap.
    ItemSwitchButtonStd* row = ItemSwitchButtonStd::createItem(
        "Remove me",
        [this](Ref* sender) {
            auto* self = static_cast<ItemSwitchButtonStd*>(sender);
            self->removeFromParent();
            states.push_back(self->getState()); // still alive until the handler returns
        },
        false, "", "", "", "");
    row->setPosition(Vec2(0, 400));
    // Counted before the row is added, so an equal count after the tap means that the row has
    // gone.
    const ssize_t before = scene->getChildrenCount();
    scene->addChild(row);
    frame();
    tapOn(row->getSwitch());
    EXPECT_EQ(states, std::vector<bool>{true});
    EXPECT_EQ(scene->getChildrenCount(), before);
    // Runs one more frame with the row gone, where a leftover use of it could still show.
    frame();
}

} // namespace
} // namespace tess::test
