// The one rule for a double click, through the GL view's touch tracking and
// the dispatcher to widgets and listeners of a running scene, the engine
// clock stepped between the two clicks: what the second press of a double
// click reaches, for each way the first click may have changed the screen.
#include "engine/base/DoubleClick.h"

#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIWidget.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace tess::test {
namespace {

using ui::Widget;

class DoubleClickGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        Clock::setManual(1700000000LL * 1000000, 1000000);
        DirectorGLTest::SetUp();
        director->setProjection(Director::Projection::_2D);
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        DirectorGLTest::TearDown();
        Clock::useSystem();
    }

    // A touch-enabled widget of the given size centred at (x, y), counting
    // its clicks under its name.
    Widget* control(const std::string& name, Node* parent, Vec2 at, Size size = Size(16, 16)) {
        Widget* widget = Widget::create();
        widget->setName(name);
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(size);
        widget->setAnchorPoint(Vec2(0.5f, 0.5f));
        widget->setPosition(at);
        widget->setTouchEnabled(true);
        widget->addClickEventListener([this, name](Ref*) {
            ++clicks[name];
            if (name == "first" && onFirstClick) {
                auto change = onFirstClick;
                onFirstClick = nullptr; // the first click only
                change();
            }
        });
        parent->addChild(widget);
        return widget;
    }
    // A box as the message boxes make it: a plain listener ahead of the
    // scene that takes every touch and closes on its end.
    void plainBox() {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [](Touch*, Event*) { return true; };
        listener->onTouchEnded = [this](Touch*, Event*) { ++clicks["box"]; };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
        boxListener = listener;
    }

    void tap(Vec2 at) {
        touch(&GLView::handleTouchesBegin, at);
        touch(&GLView::handleTouchesEnd, at);
        frame();
    }
    void touch(void (GLView::*phase)(int, intptr_t[], float[], float[]), Vec2 at) {
        intptr_t id = 0;
        float x = at.x;
        float y = kHeight - at.y;
        (view->*phase)(1, &id, &x, &y);
    }

    Scene* scene = nullptr;
    std::map<std::string, int> clicks;
    std::function<void()> onFirstClick;
    EventListener* boxListener = nullptr;
};

// The window is 64 units square: controls of 16 around this point.
const Vec2 kAt(20, 20);

TEST_F(DoubleClickGLTest, TheSecondPressGoesOnlyToWhatTookTheFirstAndNeverToWhatAppearedSince) {
    // What the first click does to the screen, where the second press comes
    // and how long after; then the clicks each control has taken.
    enum class Change { None, Box, PlainBox, NewPage, ShownLayer, ElsewhereControl, NewRole, SinglePress };
    struct Case {
        const char* what;
        Change change;
        double apart;   // seconds from the first click's release
        Vec2 offset;    // of the second press from the first
        int first;      // clicks the first control takes
        int appeared;   // clicks (or box ends) the control that appeared takes
        bool notTaken;  // the second press is logged as taken by nothing
    } cases[] = {
        {"the same control twice: both taken", Change::None, 0.08, Vec2(0, 0), 2, 0, false},
        {"a repeating control while something appears elsewhere: both taken", Change::ElsewhereControl, 0.08,
         Vec2(2, 2), 2, 0, false},
        {"a box brought up by the first: the second not taken", Change::Box, 0.08, Vec2(0, 0), 1, 0, true},
        {"a slow double click on that box: still not taken", Change::Box, 0.3, Vec2(3, -3), 1, 0, true},
        {"a message box's own listener: not taken", Change::PlainBox, 0.08, Vec2(0, 0), 1, 0, true},
        {"a page in place of the first's: not taken", Change::NewPage, 0.08, Vec2(0, 0), 1, 0, true},
        {"a layer shown again in place of the first's: not taken", Change::ShownLayer, 0.08, Vec2(0, 0), 1, 0,
         true},
        {"the control took a new role: not taken", Change::NewRole, 0.08, Vec2(0, 0), 1, 0, true},
        {"a control that takes a single press: not taken", Change::SinglePress, 0.08, Vec2(0, 0), 1, 0, true},
        {"the box after the double-click time: taken", Change::Box, DoubleClick::kSeconds, Vec2(0, 0), 1, 1,
         false},
        {"the box beyond the radius: taken", Change::Box, 0.08, Vec2(DoubleClick::kRadius + 1, 0), 1, 1, false},
        {"a repeating control after the double-click time: taken", Change::None, DoubleClick::kSeconds,
         Vec2(0, 0), 2, 0, false},
    };
    // A picture behind everything that takes its touches all at once (as the
    // camera view's does): what the controls take never reaches it.
    int behind = 0;
    auto* picture = EventListenerTouchAllAtOnce::create();
    picture->onTouchesBegan = [&behind](const std::vector<Touch*>&, Event*) { ++behind; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(picture, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        boxListener = nullptr;
        ui::Layout* page = ui::Layout::create();
        page->setContentSize(Size(kWidth, kHeight));
        scene->addChild(page);
        ui::Layout* hidden = ui::Layout::create();
        hidden->setContentSize(Size(kWidth, kHeight));
        hidden->setVisible(false);
        scene->addChild(hidden);
        Widget* behindHidden = control("appeared", hidden, kAt);
        (void)behindHidden;
        Widget* first = control("first", page, kAt);
        frame();
        switch (c.change) {
        case Change::None:
            break;
        case Change::Box:
            onFirstClick = [&] { control("appeared", scene, Vec2(kWidth / 2, kHeight / 2), Size(kWidth, kHeight)); };
            break;
        case Change::PlainBox:
            onFirstClick = [&] { plainBox(); };
            break;
        case Change::NewPage:
            onFirstClick = [&] {
                ui::Layout* next = ui::Layout::create();
                next->setContentSize(Size(kWidth, kHeight));
                control("appeared", next, kAt);
                page->removeFromParent();
                scene->addChild(next);
            };
            break;
        case Change::ShownLayer:
            onFirstClick = [&] {
                page->setVisible(false);
                hidden->setVisible(true);
            };
            break;
        case Change::ElsewhereControl:
            onFirstClick = [&] { control("appeared", scene, Vec2(kWidth - 6, kHeight - 6), Size(8, 8)); };
            break;
        case Change::NewRole:
            onFirstClick = [&] { first->markAppeared(); };
            break;
        case Change::SinglePress:
            first->setTakesSinglePress(true);
            break;
        }
        LogCapture log;
        tap(kAt);
        Clock::advance(static_cast<int64_t>(c.apart * 1000000));
        tap(kAt + c.offset);
        EXPECT_EQ(clicks["first"], c.first);
        EXPECT_EQ(clicks["appeared"] + clicks["box"], c.appeared);
        EXPECT_EQ(log.contains(DoubleClick::kNotTaken), c.notTaken);

        // Whatever the second press met, a press after the double-click time
        // is a click of its own again.
        Clock::advance(static_cast<int64_t>(DoubleClick::kSeconds * 1000000));
        const int before = clicks["first"] + clicks["appeared"] + clicks["box"];
        tap(kAt);
        EXPECT_EQ(clicks["first"] + clicks["appeared"] + clicks["box"], before + 1);

        if (boxListener != nullptr) {
            director->getEventDispatcher()->removeEventListener(boxListener);
        }
        scene->removeAllChildren();
        frame();
        Clock::advance(static_cast<int64_t>(DoubleClick::kSeconds * 1000000));
    }
    EXPECT_EQ(behind, 0);
    director->getEventDispatcher()->removeEventListener(picture);
}

// The picture of a camera view takes its touches all at once: a double
// click on it reaches it twice, unless a control appeared under the pointer.
TEST_F(DoubleClickGLTest, AllAtOnceListenersTakeBothPressesUnlessSomethingAppearedUnderThem) {
    ui::Layout* picture = ui::Layout::create();
    picture->setContentSize(Size(kWidth, kHeight));
    scene->addChild(picture);
    int began = 0;
    bool showsAControl = false;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++began; };
    listener->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) {
        if (showsAControl) {
            showsAControl = false;
            control("appeared", scene, kAt); // the controls the first tap shows
        }
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, picture);
    frame();
    tap(Vec2(50, 40));
    Clock::advance(80000);
    tap(Vec2(50, 40));
    EXPECT_EQ(began, 2) << "a double click on the picture";

    Clock::advance(static_cast<int64_t>(DoubleClick::kSeconds * 1000000));
    began = 0;
    showsAControl = true;
    tap(kAt + Vec2(30, 30)); // shows a control beside the point
    Clock::advance(80000);
    tap(kAt + Vec2(30, 30));
    EXPECT_EQ(began, 2) << "beside the new control";
    Clock::advance(static_cast<int64_t>(DoubleClick::kSeconds * 1000000));
    began = 0;
    scene->getChildByName("appeared")->removeFromParent();
    frame();
    showsAControl = true;
    tap(kAt); // shows a control under the point
    Clock::advance(80000);
    tap(kAt);
    EXPECT_EQ(began, 1) << "the control that appeared under the pointer takes no press, nor does the picture";
    EXPECT_EQ(clicks["appeared"], 0);
}

} // namespace
} // namespace tess::test
