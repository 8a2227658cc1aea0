// List views in a real window: a list of 200 rows flicked with the mouse
// to its end, where the last row's button is pressed and the selection is
// reported; and a list clipped inside clipped layouts whose buttons are
// pressed by touches exactly where they can be seen, and nowhere else.
#include "engine/ui/UIListView.h"
#include "tests/engine/ui/ScrollInputSupport.h"

#include <vector>

namespace tess::test {
namespace {

using ui::ListView;

class ListViewInputTest : public ScrollInputTest {
protected:
    ListView* makeList(const Size& size, int rows, float rowHeight, float margin) {
        ListView* list = ListView::create();
        list->setContentSize(size);
        list->setItemsMargin(margin);
        list->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
        list->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        list->setBackGroundColor(Color3B(200, 205, 215));
        for (int i = 0; i < rows; ++i) {
            list->pushBackCustomItem(makeRow(i, size.width, rowHeight, &clicked));
        }
        list->refreshView();
        return list;
    }

    std::vector<int> clicked;
};

TEST_F(ListViewInputTest, TwoHundredRowsFlickedToTheEndStillTakeTaps) {
    ListView* list = makeList(Size(300, 400), 200, 48, 2);
    list->setPosition(Vec2(10, 40));
    std::vector<ListView::EventType> selections;
    list->addEventListener([&](Ref*, ListView::EventType type) { selections.push_back(type); });
    int reachedBottom = 0;
    list->addEventListener([&](Ref*, ui::ScrollView::EventType type) {
        reachedBottom += type == ui::ScrollView::EventType::REACHED_BOTTOM;
    });
    scene->addChild(list);
    frame();
    EXPECT_SIZE_EQ(300, 200 * 48 + 199 * 2, list->getInnerContainerSize());
    EXPECT_FLOAT_EQ(list->getItem(0)->getTopBoundary(), list->getInnerContainerSize().height);

    // Flick upward on the rows (left of their buttons) until the end shows.
    int flicks = 0;
    while (list->getInnerContainerPosition().y < 0 && flicks < 30) {
        mouseDrag(Vec2(80, 80), Vec2(80, 380), 4);
        int glide = 0;
        while (list->isInertiaScrolling() && glide < 600) {
            frame();
            ++glide;
        }
        ++flicks;
    }
    EXPECT_LT(flicks, 30);
    EXPECT_GT(flicks, 1); // many screens of rows: inertia carried them
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0);
    // Pushing on at the end moves nothing and tells of the edge every step.
    reachedBottom = 0;
    mouseDrag(Vec2(80, 80), Vec2(80, 140), 3);
    frames(30);
    EXPECT_EQ(reachedBottom, 3);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0);
    saveFrame("list-view-200-rows-end.png");
    // The last row stands at the list's bottom edge on screen.
    ui::Widget* last = list->getItem(199);
    EXPECT_NEAR(last->convertToWorldSpace(Vec2::ZERO).y, 40, 1e-3);
    EXPECT_TRUE(selections.empty()); // drags on rows are no selections

    // Its button clicks, and the list reports the row as selected.
    click(10 + 300 - 60, 40 + 24);
    EXPECT_EQ(clicked, std::vector<int>{199});
    EXPECT_EQ(list->getCurSelectedIndex(), 199);
    EXPECT_EQ(selections, (std::vector<ListView::EventType>{ListView::EventType::SELECTION_BEGAN,
                                                           ListView::EventType::SELECTION_ENDED}));
    // A row just above, one screen of rows up, is there too.
    click(10 + 300 - 60, 40 + 24 + 50 * 7);
    EXPECT_EQ(clicked, (std::vector<int>{199, 192}));
    frames(20);
    saveFrame("list-view-200-rows-resting.png");
}

TEST_F(ListViewInputTest, AClippedListInAClippedLayoutTakesTapsOnlyWhereItShows) {
    // The screen clips by stencil, the panel by scissor, the list by stencil.
    ui::Layout* screen = ui::Layout::create();
    screen->setContentSize(Size(kWidth, kHeight));
    screen->setClippingEnabled(true);
    screen->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    screen->setBackGroundColor(Color3B(40, 44, 52));
    ui::Layout* panel = ui::Layout::create();
    panel->setContentSize(Size(280, 200));
    panel->setPosition(Vec2(20, 100)); // 100 to 300 on screen
    panel->setClippingType(ui::Layout::ClippingType::SCISSOR);
    panel->setClippingEnabled(true);
    panel->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    panel->setBackGroundColor(Color3B(120, 130, 150));
    // The list reaches past the panel at both ends: 60 to 360 on screen.
    ListView* list = makeList(Size(260, 300), 20, 48, 0);
    list->setPosition(Vec2(10, -40));
    list->setBounceEnabled(true);
    panel->addChild(list);
    screen->addChild(panel);
    scene->addChild(screen);
    frame();
    saveFrame("list-view-clipped.png");

    // Rows from the list's top at 360: the button of row k is centred at
    // 336 - 48 k on screen, at x 20 + 10 + 200.
    const float x = 230;
    auto buttonY = [](int row) { return 336.0f - 48.0f * row; };
    tap(x, buttonY(1)); // inside the list and the panel
    tap(x, buttonY(4));
    EXPECT_EQ(clicked, (std::vector<int>{1, 4}));
    tap(x, buttonY(0)); // inside the list, above the panel
    tap(x, buttonY(5)); // inside the list, below the panel
    tap(x, 40);         // row 6's button, below the list
    EXPECT_EQ(clicked, (std::vector<int>{1, 4}));

    // Dragged up by two rows with touches, row 5 reaches the panel and clicks.
    list->setInertiaScrollEnabled(false);
    touch(&GLView::handleTouchesBegin, 100, 150);
    for (int i = 1; i <= 4; ++i) {
        frame();
        touch(&GLView::handleTouchesMove, 100, 150 + 24.0f * i);
    }
    touch(&GLView::handleTouchesEnd, 100, 246);
    frames(2);
    const float shift = list->getInnerContainerPosition().y - (300 - 960);
    ASSERT_NEAR(shift, 96, 1.0f);
    tap(x, buttonY(5) + shift);
    EXPECT_EQ(clicked, (std::vector<int>{1, 4, 5}));
    tap(x, buttonY(0) + shift); // now far above the list
    EXPECT_EQ(clicked, (std::vector<int>{1, 4, 5}));
    saveFrame("list-view-clipped-scrolled.png");
}

} // namespace
} // namespace tess::test
