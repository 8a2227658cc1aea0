// The list view in a GL context (its scroll bar is a texture): items lined
// up from the top with the items margin and aligned by gravity, the inner
// container sized to fit them, the item bookkeeping with the selected
// index kept in step, selections reported from intercepted touches, and
// cloning with the items.
#include "engine/ui/UIListView.h"

#include "engine/2d/Layer.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/Touch.h"
#include "engine/renderer/Renderer.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"

#include <string>
#include <vector>

namespace tess::test {
namespace {

using ui::ListView;
using ui::Widget;
using Gravity = ui::LinearLayoutParameter::LinearGravity;

// A widget that can stand for a pressed button inside an item.
class FakeButton : public Widget {
public:
    static FakeButton* create() {
        auto* button = new FakeButton();
        button->init();
        button->setTouchEnabled(true);
        button->autorelease();
        return button;
    }
    void pressAt(const Vec2& at) {
        _touchBeganPosition = at;
        setHighlighted(true);
    }
};

class LegacyListener : public Ref {
public:
    void onList(Ref*, ui::ListViewEventType type) { heard.push_back(static_cast<int>(type)); }
    std::vector<int> heard;
};

class ListViewGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
    }
    static ui::Layout* row(float width, float height) {
        ui::Layout* item = ui::Layout::create();
        item->setContentSize(Size(width, height));
        return item;
    }
    ListView* list(float height, std::vector<float> rowHeights, float margin = 10) {
        ListView* view = ListView::create();
        view->setContentSize(Size(300, height));
        view->setItemsMargin(margin);
        for (float h : rowHeights) {
            view->pushBackCustomItem(row(100, h));
        }
        scene->addChild(view);
        view->forceDoLayout();
        return view;
    }
    static std::vector<float> tops(ListView* view) {
        std::vector<float> out;
        for (Widget* item : view->getItems()) {
            out.push_back(item->getTopBoundary());
        }
        return out;
    }
    static float margin(Widget* item) {
        return item->getLayoutParameter()->getMargin().top;
    }

    Scene* scene = nullptr;
};

TEST_F(ListViewGLTest, ItemsStandFromTheTopWithTheMarginBetweenThem) {
    ListView* view = list(400, {100, 50, 80});
    EXPECT_EQ(view->getDescription(), "ListView");
    EXPECT_NE(dynamic_cast<ListView*>(ObjectFactory::getInstance()->createObject("ListView")), nullptr);
    EXPECT_EQ(view->getLayoutType(), ui::Layout::Type::VERTICAL);
    EXPECT_FALSE(view->isRefreshViewDirty());
    // 250 of content is raised to the view's 400.
    EXPECT_SIZE_EQ(300, 400, view->getInnerContainerSize());
    EXPECT_EQ(tops(view), (std::vector<float>{400, 290, 230}));
    EXPECT_FLOAT_EQ(margin(view->getItem(0)), 0);
    EXPECT_FLOAT_EQ(margin(view->getItem(1)), 10);
    EXPECT_FLOAT_EQ(margin(view->getItem(2)), 10);
    EXPECT_EQ(view->getItem(2)->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getItem(2)->getLocalZOrder(), 2);

    // In a view 200 high the container is 250 and scrolls by 50.
    ListView* shorter = list(200, {100, 50, 80});
    EXPECT_SIZE_EQ(300, 250, shorter->getInnerContainerSize());
    EXPECT_FLOAT_EQ(shorter->getInnerContainerPosition().y, -50);
    shorter->jumpToBottom();
    EXPECT_FLOAT_EQ(shorter->getInnerContainerPosition().y, 0);
    EXPECT_FLOAT_EQ(shorter->getItem(2)->getBottomBoundary(), 0);

    // An empty list takes the view's size.
    ListView* empty = list(200, {}, 25);
    EXPECT_SIZE_EQ(300, 200, empty->getInnerContainerSize());
}

TEST_F(ListViewGLTest, GravityAlignsItemsAcrossTheList) {
    struct Case {
        const char* name;
        bool set;
        ListView::Gravity gravity;
        Gravity linear;
        float left;
    };
    const Case cases[] = {
        {"never set: at the left", false, ListView::Gravity::CENTER_VERTICAL, Gravity::NONE, 0},
        {"left", true, ListView::Gravity::LEFT, Gravity::LEFT, 0},
        {"right", true, ListView::Gravity::RIGHT, Gravity::RIGHT, 200},
        {"centred", true, ListView::Gravity::CENTER_HORIZONTAL, Gravity::CENTER_HORIZONTAL, 100},
        {"a horizontal value leaves it", true, ListView::Gravity::BOTTOM, Gravity::NONE, 0},
    };
    for (const Case& c : cases) {
        ListView* view = list(400, {40, 40});
        if (c.set) {
            view->setGravity(c.gravity);
            EXPECT_TRUE(view->isRefreshViewDirty()) << c.name;
            view->forceDoLayout();
        }
        auto* parameter = dynamic_cast<ui::LinearLayoutParameter*>(view->getItem(1)->getLayoutParameter());
        ASSERT_NE(parameter, nullptr) << c.name;
        EXPECT_EQ(parameter->getGravity(), c.linear) << c.name;
        EXPECT_FLOAT_EQ(view->getItem(1)->getLeftBoundary(), c.left) << c.name;
    }
    // A new gravity alone moves the items at the next frame.
    ListView* drawn = list(400, {40, 40});
    frame();
    drawn->setGravity(ListView::Gravity::RIGHT);
    frame();
    EXPECT_FLOAT_EQ(drawn->getItem(0)->getLeftBoundary(), 200);
    EXPECT_FLOAT_EQ(drawn->getItem(1)->getLeftBoundary(), 200);

    // The same value again marks nothing.
    ListView* view = list(400, {40});
    view->setGravity(ListView::Gravity::CENTER_VERTICAL);
    view->setItemsMargin(10);
    EXPECT_FALSE(view->isRefreshViewDirty());
}

TEST_F(ListViewGLTest, AHorizontalListRunsLeftToRight) {
    ListView* view = ListView::create();
    view->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    view->setContentSize(Size(150, 100));
    view->setGravity(ListView::Gravity::BOTTOM);
    view->setItemsMargin(5);
    for (float w : {60.0f, 70.0f, 80.0f}) {
        view->pushBackCustomItem(row(w, 30));
    }
    scene->addChild(view);
    view->forceDoLayout();
    EXPECT_EQ(view->getLayoutType(), ui::Layout::Type::HORIZONTAL);
    EXPECT_SIZE_EQ(220, 100, view->getInnerContainerSize());
    std::vector<float> lefts;
    for (Widget* item : view->getItems()) {
        lefts.push_back(item->getLeftBoundary());
        EXPECT_FLOAT_EQ(item->getBottomBoundary(), 0);
    }
    EXPECT_EQ(lefts, (std::vector<float>{0, 65, 140}));
    EXPECT_NE(view->getHorizontalScrollBar(), nullptr);
    EXPECT_EQ(view->getVerticalScrollBar(), nullptr);

    // NONE and BOTH keep the layout type, and the refresh then neither
    // sizes the container nor touches the items' parameters.
    view->setDirection(ui::ScrollView::Direction::BOTH);
    EXPECT_EQ(view->getLayoutType(), ui::Layout::Type::HORIZONTAL);
    view->setItemsMargin(50);
    view->refreshView();
    EXPECT_SIZE_EQ(220, 100, view->getInnerContainerSize());
    EXPECT_FLOAT_EQ(view->getItem(1)->getLayoutParameter()->getMargin().left, 5);
    view->setDirection(static_cast<ui::ScrollView::Direction>(7)); // ignored
    EXPECT_EQ(view->getDirection(), ui::ScrollView::Direction::BOTH);
}

TEST_F(ListViewGLTest, TheSelectedIndexFollowsInsertionsAndRemovals) {
    tess::test::LogCapture::expectBrokenPrecondition("ListView Item can't be nullptr!");
    tess::test::LogCapture::expectBrokenPrecondition("ListView insert index out of range!");
    ListView* view = list(400, {40, 40, 40});
    Widget* third = view->getItem(2);
    FakeButton* button = FakeButton::create();
    third->addChild(button);
    Touch touch;
    touch.setTouchInfo(0, 10, 10);
    button->pressAt(touch.getLocation());
    view->interceptTouchEvent(Widget::TouchEventType::BEGAN, button, &touch);
    ASSERT_EQ(view->getCurSelectedIndex(), 2);

    view->insertCustomItem(row(100, 40), 0);
    EXPECT_EQ(view->getCurSelectedIndex(), 3);
    EXPECT_EQ(view->getIndex(third), 3);
    view->insertCustomItem(row(100, 40), 4); // after it
    EXPECT_EQ(view->getCurSelectedIndex(), 3);
    view->removeItem(1);
    EXPECT_EQ(view->getCurSelectedIndex(), 2);
    view->removeItem(2); // the selected item itself
    EXPECT_EQ(view->getCurSelectedIndex(), -1);
    view->removeItem(10);
    view->removeLastItem();
    EXPECT_EQ(view->getItems().size(), 2);
    EXPECT_EQ(view->getIndex(nullptr), -1);
    EXPECT_EQ(view->getIndex(third), -1);
    EXPECT_EQ(view->getItem(-1), nullptr);

    LogCapture log;
    view->insertCustomItem(row(10, 10), 9);
    view->pushBackCustomItem(nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(view->getItems().size(), 2);
}

TEST_F(ListViewGLTest, EveryWidgetChildIsAnItem) {
    ListView* view = list(400, {40, 40});
    Widget* named = Widget::create();
    named->setName("added");
    view->addChild(named); // appended, no new parameter, no refresh mark
    EXPECT_EQ(view->getIndex(named), 2);
    EXPECT_FALSE(view->isRefreshViewDirty());
    EXPECT_EQ(view->getChildByName("added"), named);
    view->addChild(Node::create(), 0, 5); // a plain node is no item
    EXPECT_EQ(view->getItems().size(), 3);
    view->removeChildByName("added", true);
    EXPECT_EQ(view->getItems().size(), 2);

    // Clearing empties the items and the selection; the container keeps
    // its size until the next refresh.
    ListView* tall = list(100, {80, 80, 80});
    tall->removeAllItems();
    EXPECT_TRUE(tall->getItems().empty());
    EXPECT_EQ(tall->getCurSelectedIndex(), -1);
    EXPECT_SIZE_EQ(300, 260, tall->getInnerContainerSize());
    tall->refreshView();
    EXPECT_SIZE_EQ(300, 100, tall->getInnerContainerSize());
    tall->pushBackCustomItem(row(100, 30));
    tall->removeAllChildren();
    EXPECT_TRUE(tall->getItems().empty());
}

TEST_F(ListViewGLTest, ATapOnAnItemSendsBeganAndEndedADragOnlyBegan) {
    ListView* view = list(400, {40, 40, 40, 40});
    FakeButton* button = FakeButton::create();
    ui::Layout* inner = ui::Layout::create(); // a widget between the button and the item
    inner->addChild(button);
    view->getItem(3)->addChild(inner);

    std::vector<std::pair<int, ssize_t>> heard;
    view->addEventListener([&](Ref* sender, ListView::EventType type) {
        EXPECT_EQ(sender, view);
        heard.emplace_back(static_cast<int>(type), view->getCurSelectedIndex());
    });
    std::vector<int> scrolled;
    view->addEventListener([&](Ref*, ui::ScrollView::EventType type) { scrolled.push_back(static_cast<int>(type)); });
    std::vector<int> ints;
    view->addIntEventListener([&](Ref*, int type) { ints.push_back(type); });
    LegacyListener legacy;
    view->addEventListenerListView(&legacy, TESS_LISTVIEW_SELECTOR(LegacyListener::onList));

    Touch touch;
    touch.setTouchInfo(0, 50, 50);
    button->pressAt(touch.getLocation());
    view->interceptTouchEvent(Widget::TouchEventType::BEGAN, button, &touch);
    view->interceptTouchEvent(Widget::TouchEventType::ENDED, button, &touch);
    EXPECT_EQ(heard, (std::vector<std::pair<int, ssize_t>>{{0, 3}, {1, 3}}));
    EXPECT_EQ(legacy.heard, (std::vector<int>{0, 1}));
    EXPECT_EQ(ints, (std::vector<int>{0, 1}));
    EXPECT_TRUE(scrolled.empty()); // both callbacks live side by side

    // A drag far past the threshold un-highlights the button: only began.
    heard.clear();
    view->interceptTouchEvent(Widget::TouchEventType::BEGAN, button, &touch);
    touch.setTouchInfo(0, 50, 40);
    view->interceptTouchEvent(Widget::TouchEventType::MOVED, button, &touch);
    EXPECT_FALSE(button->isHighlighted());
    view->interceptTouchEvent(Widget::TouchEventType::ENDED, button, &touch);
    EXPECT_EQ(heard, (std::vector<std::pair<int, ssize_t>>{{0, 3}}));
    EXPECT_EQ(view->getCurSelectedIndex(), 3);
}

TEST_F(ListViewGLTest, KeyboardFocusMovesAlongTheItems) {
    // Items that are plain widgets (focus passes into layouts instead).
    ListView* view = list(400, {});
    for (int i = 0; i < 3; ++i) {
        Widget* item = Widget::create();
        item->setContentSize(Size(100, 40));
        view->pushBackCustomItem(item);
    }
    view->forceDoLayout();
    Widget* first = view->getItem(0);
    first->setFocused(true);
    EXPECT_EQ(view->findNextFocusedWidget(Widget::FocusDirection::DOWN, first), view->getItem(1));
    EXPECT_TRUE(view->getItem(1)->isFocused());
    EXPECT_FALSE(first->isFocused());
    EXPECT_EQ(view->findNextFocusedWidget(Widget::FocusDirection::UP, view->getItem(1)), first);
    first->setFocused(false);
}

TEST_F(ListViewGLTest, ItemModelsAndClonesCopyTheItems) {
    ListView* view = list(400, {40});
    LogCapture log;
    view->pushBackDefaultItem(); // no model yet: nothing
    view->setItemModel(nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Can't set a nullptr to item model!"});
    EXPECT_EQ(view->getItems().size(), 1);

    ui::Layout* model = row(100, 25);
    model->setName("model");
    view->setItemModel(model);
    view->pushBackDefaultItem();
    view->insertDefaultItem(0);
    ASSERT_EQ(view->getItems().size(), 3);
    EXPECT_EQ(view->getItem(0)->getName(), "model");
    EXPECT_NE(view->getItem(0), model);
    view->forceDoLayout();
    EXPECT_EQ(tops(view), (std::vector<float>{400, 365, 315}));

    view->setGravity(ListView::Gravity::RIGHT);
    auto* copy = dynamic_cast<ListView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getGravity(), ListView::Gravity::RIGHT);
    EXPECT_FLOAT_EQ(copy->getItemsMargin(), 10);
    EXPECT_EQ(copy->getLayoutType(), ui::Layout::Type::VERTICAL);
    ASSERT_EQ(copy->getItems().size(), 3);
    EXPECT_NE(copy->getItem(1), view->getItem(1));
    copy->forceDoLayout();
    EXPECT_EQ(tops(copy), (std::vector<float>{400, 365, 315}));
    EXPECT_FLOAT_EQ(copy->getItem(0)->getRightBoundary(), 300);
    copy->pushBackDefaultItem(); // the model came along
    EXPECT_EQ(copy->getItems().size(), 4);
}

// A long list clipped to part of the window: rows outside the window cost
// no draw call, and every pixel is the colour of the row (or the backdrop)
// that covers it, the rows cut by the list's edge included. Scrolled on,
// the rows that were left out come into view and are drawn again.
TEST_F(ListViewGLTest, RowsOutsideTheWindowAreNotDrawnAndTheClippedListLooksTheSame) {
    const Color3B backdrop(90, 90, 90);
    const Color3B colours[] = {Color3B(255, 0, 0), Color3B(0, 255, 0), Color3B(0, 0, 255)};
    constexpr int kRowCount = 60;
    constexpr float kRowHeight = 7;
    scene->addChild(LayerColor::create(Color4B(backdrop.r, backdrop.g, backdrop.b, 255)));
    ListView* view = ListView::create();
    view->setContentSize(Size(40, 40));
    view->setPosition(Vec2(12, 12));
    view->setItemsMargin(0);
    for (int i = 0; i < kRowCount; ++i) {
        ui::Layout* item = row(40, kRowHeight);
        item->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        item->setBackGroundColor(colours[i % 3]);
        view->pushBackCustomItem(item);
    }
    scene->addChild(view);
    view->forceDoLayout();
    // What the backdrop and the list's own clip cost, with no row shown;
    // this first frame also settles the list's layout.
    for (int i = 0; i < kRowCount; ++i) {
        view->getItem(i)->setVisible(false);
    }
    frame();
    const ssize_t fixedCalls = director->getRenderer()->getDrawnBatches();
    for (int i = 0; i < kRowCount; ++i) {
        view->getItem(i)->setVisible(true);
    }
    auto rowRect = [&](int i) {
        return Rect(view->getItem(i)->convertToWorldSpace(Vec2::ZERO), Size(40, kRowHeight));
    };

    auto expectTheRowsInView = [&](const std::string& screenshot) {
        frame();
        ASSERT_TRUE(window->savePNG(artifact(screenshot)));
        // One draw call for each row the window holds (the list's clip cuts
        // them further), none for the others.
        const Rect windowRect(0, 0, kWidth, kHeight);
        int rowsInTheWindow = 0;
        for (int i = 0; i < kRowCount; ++i) {
            rowsInTheWindow += rowRect(i).intersectsRect(windowRect) ? 1 : 0;
        }
        const ssize_t rowCalls = director->getRenderer()->getDrawnBatches() - fixedCalls;
        EXPECT_GE(rowCalls, 40 / int(kRowHeight)) << screenshot;
        EXPECT_LE(rowCalls, rowsInTheWindow) << screenshot;

        const Rect listRect = view->getBoundingBox();
        int mismatches = 0;
        for (int y = 0; y < int(kHeight); ++y) {
            for (int x = 0; x < int(kWidth); ++x) {
                const Vec2 centre(x + 0.5f, y + 0.5f);
                Color3B expected = backdrop;
                if (listRect.containsPoint(centre)) {
                    for (int i = 0; i < kRowCount; ++i) {
                        if (rowRect(i).containsPoint(centre)) {
                            expected = colours[i % 3];
                            break;
                        }
                    }
                }
                const Rgba pixel = window->pixelAt(x, y);
                if (!(pixel == Rgba{expected.r, expected.g, expected.b, 255}) && ++mismatches <= 5) {
                    ADD_FAILURE() << screenshot << ": pixel " << x << "," << y << " is " << pixel;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << screenshot;
    };
    // Rows cut by both edges of the list, far from either end.
    view->getInnerContainer()->setPositionY(-200);
    expectTheRowsInView("list-clipped-rows.png");
    // More than a window's height on, at another cut: every row now in
    // view was outside the window in the frame before.
    view->getInnerContainer()->setPositionY(-200 + 68);
    expectTheRowsInView("list-clipped-rows-scrolled.png");
}

} // namespace
} // namespace tess::test
