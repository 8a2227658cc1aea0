// Touches delivered through the GL view to widgets of a running scene: the
// order of hooks, ancestor interception and callbacks for taps, drags and
// cancels, swallowing, disabled and hidden widgets, clipping ancestors, and
// a click that removes its own widget.
#include "engine/ui/UIWidget.h"

#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/DoubleClick.h"
#include "engine/ui/UILayout.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess::test {
namespace {

using Journal = std::vector<std::string>;
using ui::Widget;

// The table is indexed by the enum's value, so its order must follow the enum: 0 gives began and 3
// gives cancelled. A new phase needs an entry here.
const char* phaseName(Widget::TouchEventType type) {
    static const char* const names[] = {"began", "moved", "ended", "cancelled"};
    return names[static_cast<int>(type)];
}

// A widget that writes its hooks, callbacks and intercepted phases.
template <class Base>
class Noted : public Base {
public:
    // The journal is set after init(), so hooks that run during init() are not written down. The
    // callbacks hold the widget as a plain pointer; retaining it would keep it alive through its
    // own listeners. The result is autoreleased, so the caller has to give it a parent before the
    // pool is cleared.
    static Noted* create(const std::string& name, Journal* journal) {
        auto* widget = new Noted();
        widget->init();
        widget->_label = name;
        widget->_journal = journal;
        widget->autorelease();
        widget->addTouchEventListener([widget](Ref*, Widget::TouchEventType type) {
            widget->note(std::string("touch ") + phaseName(type));
        });
        widget->addClickEventListener([widget](Ref*) { widget->note("click"); });
        return widget;
    }
    void onPressStateChangedToNormal() override { note("normal"); }
    void onPressStateChangedToPressed() override { note("pressed"); }
    // Writes its line before calling the base class, so the nearest ancestor's line stands ahead
    // of anything that the base call sets off further up.
    void interceptTouchEvent(Widget::TouchEventType type, Widget* sender, Touch* touch) override {
        note(std::string("intercept ") + phaseName(type) + " from " + sender->getName());
        Base::interceptTouchEvent(type, sender, touch);
    }
    // Does nothing while no journal is set, which is the case during init().
    void note(const std::string& what) {
        if (_journal) {
            _journal->push_back(_label + ": " + what);
        }
    }

private:
    std::string _label;
    Journal* _journal = nullptr;
};

using NotedWidget = Noted<Widget>;
using NotedLayout = Noted<ui::Layout>;

// Taps go through the view's touch entry points, and everything the noted widgets hear ends up in
// one shared journal. Tests clear it after frame() and before the touches they check, so that
// lines from setting up do not mix in.
class WidgetTouchTest : public DirectorGLTest {
protected:
    void SetUp() override {
        // Set before the base class starts the director, so that no part of the test sees system
        // time. The first value is in microseconds, as is the step in begin().
        Clock::setManual(1700000000LL * 1000000, 1000000);
        DirectorGLTest::SetUp();
        // A flat projection keeps scene points and view points in step, which the conversion in
        // touch() relies on.
        director->setProjection(Director::Projection::_2D);
        root = NotedLayout::create("root", &journal);
        // The label given to create() starts the widget's own journal lines, while the node name
        // is what ancestors print as the sender. Both are set to the same text to keep the journal
        // readable.
        root->setName("root");
        root->setContentSize(Size(kWidth, kHeight));
        Scene* scene = Scene::create();
        scene->addChild(root);
        director->runWithScene(scene);
    }
    void TearDown() override {
        // The rule is static and may refer to local variables of the test that set it, so it is
        // removed before the scene is taken down.
        Widget::setPressRule(nullptr);
        DirectorGLTest::TearDown();
        // Comes last, so the manual clock stays in force until the director has finished.
        Clock::useSystem();
    }

    // A touch-enabled 20 x 20 widget centred at (x, y) in its parent.
    NotedWidget* button(const std::string& name, Node* parent, float x, float y) {
        NotedWidget* widget = NotedWidget::create(name, &journal);
        widget->setName(name);
        // Without this the widget would take its size from its content, and the 20 x 20 would not
        // hold.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(20, 20));
        widget->setPosition(Vec2(x, y));
        widget->setTouchEnabled(true);
        parent->addChild(widget);
        return widget;
    }

    // Points are in scene coordinates (origin bottom-left); the view's
    // points run down from the top.
    // Each press a click of its own: the double-click time has passed.
    void begin(float x, float y) {
        Clock::advance(static_cast<int64_t>(DoubleClick::kSeconds * 1000000));
        touch(&GLView::handleTouchesBegin, x, y);
    }
    void move(float x, float y) { touch(&GLView::handleTouchesMove, x, y); }
    void end(float x, float y) { touch(&GLView::handleTouchesEnd, x, y); }
    void cancel(float x, float y) { touch(&GLView::handleTouchesCancel, x, y); }
    void tap(float x, float y) {
        begin(x, y);
        end(x, y);
    }
    // The pointer to member selects the phase. The touch id is 0 in each call, so moves and ends
    // belong to the press that came before, and only one finger is ever down. The y axis is turned
    // over: in a view 64 high, a scene y of 16 becomes 48.
    void touch(void (GLView::*phase)(int, intptr_t[], float[], float[]), float x, float y) {
        intptr_t id = 0;
        float vx = x;
        float vy = kHeight - y;
        (view->*phase)(1, &id, &vx, &vy);
    }

    // Widgets keep a plain pointer to this, so it has to outlive them; as a member it lasts until
    // after TearDown.
    Journal journal;
    NotedLayout* root = nullptr;
};

TEST_F(WidgetTouchTest, ATapGoesUpToTheAncestorsBeforeTheWidgetsOwnCallbacks) {
    NotedLayout* panel = NotedLayout::create("panel", &journal);
    panel->setName("panel");
    panel->setContentSize(Size(40, 40));
    root->addChild(panel);
    button("b", panel, 16, 16);
    frame();
    journal.clear();
    tap(16, 16);
    // In each phase the interception climbs from the nearest ancestor to the root before the
    // widget's own touch callback runs. The press look changes before the began interception but
    // after the ended one, and the click comes last.
    const Journal expected = {
        "b: pressed",
        "panel: intercept began from b",
        "root: intercept began from b",
        "b: touch began",
        "panel: intercept ended from b",
        "root: intercept ended from b",
        "b: normal",
        "b: touch ended",
        "b: click",
    };
    EXPECT_EQ(expected, journal);
}

TEST_F(WidgetTouchTest, LeavingAndReturningFollowsTheHighlightAndEndingOutsideCancels) {
    NotedWidget* b = button("b", root, 16, 16);
    b->setPropagateTouchEvents(false);
    frame();
    journal.clear();
    begin(16, 16);
    // The button covers 6 to 26 on both axes, so (40, 40) is outside and (18, 18) is inside again.
    move(40, 40);
    move(18, 18);
    end(18, 18);
    // The highlight changes before the callback of the move that caused it. Coming back inside
    // restores the press, so the end counts as a click.
    const Journal inside = {
        "b: pressed", "b: touch began", "b: normal",  "b: touch moved", "b: pressed",
        "b: touch moved", "b: normal", "b: touch ended", "b: click",
    };
    EXPECT_EQ(inside, journal) << "with propagation off no ancestor hears anything";

    journal.clear();
    begin(16, 16);
    move(50, 50);
    end(50, 50);
    // The highlight was already lost in the move, so the end adds no second normal line, only the
    // cancelled callback.
    const Journal outside = {"b: pressed", "b: touch began", "b: normal", "b: touch moved", "b: touch cancelled"};
    EXPECT_EQ(outside, journal);
}

// A press the press rule turns down ends as a cancelled one; a widget with
// nothing to call on release is not asked, and without a rule every press
// acts.
TEST_F(WidgetTouchTest, APressThePressRuleTurnsDownEndsAsACancelledOne) {
    NotedWidget* b = button("b", root, 16, 16);
    b->setPropagateTouchEvents(false);
    NotedWidget* quiet = button("quiet", root, 60, 16);
    quiet->setPropagateTouchEvents(false);
    // Null removes the two callbacks that create() installed, leaving a widget with nothing to do
    // on release. The press hooks still write to the journal.
    quiet->addTouchEventListener(nullptr);
    quiet->addClickEventListener(nullptr);
    std::vector<std::string> asked;
    // Returning true lets the press act. The names are collected to show which widgets the rule
    // was asked about.
    Widget::setPressRule([&](Widget* widget) {
        asked.push_back(widget->getName());
        return widget->getName() != "b";
    });
    frame();
    journal.clear();
    tap(16, 16);
    // The finger went up inside the widget, yet the refused press gives cancelled in place of
    // ended and no click.
    const Journal refused = {"b: pressed", "b: touch began", "b: normal", "b: touch cancelled"};
    EXPECT_EQ(refused, journal);
    tap(60, 16);
    EXPECT_EQ(asked, std::vector<std::string>{"b"}) << "nothing to call: not asked";
    // Stands after the check of asked, because consulting the rule again would add another b to
    // that list.
    EXPECT_FALSE(b->pressActs());

    Widget::setPressRule(nullptr);
    journal.clear();
    tap(16, 16);
    EXPECT_EQ(journal.back(), "b: click");
}

TEST_F(WidgetTouchTest, ACancelledTouchReachesNoAncestor) {
    button("b", root, 16, 16);
    frame();
    journal.clear();
    begin(16, 16);
    cancel(16, 16);
    // Propagation is left on here, so the root hears the began phase. It gets no line for the
    // cancel, so an ancestor cannot count on hearing an end for each beginning.
    const Journal expected = {"b: pressed", "root: intercept began from b", "b: touch began", "b: normal",
                              "b: touch cancelled"};
    EXPECT_EQ(expected, journal);
}

TEST_F(WidgetTouchTest, ASwallowingWidgetHidesTheTouchFromTheOneBehind) {
    NotedWidget* back = button("back", root, 16, 16);
    back->setPropagateTouchEvents(false);
    // Added later at the same place and order, so it lies in front and is offered the touch first.
    NotedWidget* front = button("front", root, 16, 16);
    front->setPropagateTouchEvents(false);
    frame();
    journal.clear();
    tap(16, 16);
    EXPECT_EQ((Journal{"front: pressed", "front: touch began", "front: normal", "front: touch ended", "front: click"}),
              journal);

    front->setSwallowTouches(false);
    journal.clear();
    tap(16, 16);
    // Five lines from each widget. The front one hears each phase first, so the last line is the
    // click of the one behind.
    EXPECT_EQ(10u, journal.size()) << "both widgets hear the tap";
    EXPECT_EQ("back: click", journal.back());

    // A new listener swallows again.
    front->setTouchEnabled(false);
    front->setTouchEnabled(true);
    frame();
    journal.clear();
    tap(16, 16);
    EXPECT_EQ("front: click", journal.back());
    EXPECT_EQ(5u, journal.size());
}

TEST_F(WidgetTouchTest, DisabledHiddenAndMissedWidgetsLetTheTouchThrough) {
    NotedWidget* back = button("back", root, 16, 16);
    back->setPropagateTouchEvents(false);
    // Gives the front button an ancestor of its own, so that the ancestor can be disabled or
    // hidden without affecting the back button.
    NotedLayout* holder = NotedLayout::create("holder", &journal);
    holder->setContentSize(Size(64, 64));
    root->addChild(holder);
    NotedWidget* front = button("front", holder, 16, 16);
    front->setPropagateTouchEvents(false);
    frame();

    struct Case {
        const char* name;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"front disabled", [&] { front->setEnabled(false); }, [&] { front->setEnabled(true); }},
        {"front hidden", [&] { front->setVisible(false); }, [&] { front->setVisible(true); }},
        {"widget ancestor disabled", [&] { holder->setEnabled(false); }, [&] { holder->setEnabled(true); }},
        {"ancestor hidden", [&] { holder->setVisible(false); }, [&] { holder->setVisible(true); }},
    };
    // No frame runs between the change and the tap, so the state has to be judged when the touch
    // arrives. undo() puts it back, so that each case tests one cause alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.apply();
        journal.clear();
        tap(16, 16);
        // Stops the test here, because back() on an empty journal is undefined.
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ("back: click", journal.back());
        for (const std::string& line : journal) {
            // rfind with position 0 can match only at the start, so this demands that each line
            // begins with the back widget's label.
            EXPECT_EQ(0u, line.rfind("back: ", 0)) << line;
        }
        c.undo();
    }
    journal.clear();
    // Both buttons end at 26. The point is still inside the root and the holder, but neither had
    // touch enabled, so they claim nothing.
    tap(60, 60);
    EXPECT_TRUE(journal.empty()) << "a touch beside every widget is claimed by none";
}

TEST_F(WidgetTouchTest, AWidgetDisabledDuringItsTouchStillEndsIt) {
    NotedWidget* b = button("b", root, 16, 16);
    b->setPropagateTouchEvents(false);
    frame();
    journal.clear();
    begin(16, 16);
    // Off and on again in the middle of the press: the touch already claimed must stay with the
    // widget, so that the later move and end still reach it.
    b->setEnabled(false);
    b->setEnabled(true);
    move(17, 17);
    end(17, 17);
    EXPECT_EQ("b: click", journal.back());
}

TEST_F(WidgetTouchTest, ClippingAncestorsRejectTouchesOutsideThemAtEveryLevel) {
    // outer clips to (0,0)-(48,48); inner, inside it, to (8,8)-(40,40) in
    // scene points; the button spans (20,20)-(40,40) within inner's space.
    NotedLayout* outer = NotedLayout::create("outer", &journal);
    outer->setContentSize(Size(48, 48));
    outer->setClippingEnabled(true);
    root->addChild(outer);
    NotedLayout* inner = NotedLayout::create("inner", &journal);
    inner->setContentSize(Size(32, 32));
    inner->setPosition(Vec2(8, 8));
    inner->setClippingEnabled(true);
    outer->addChild(inner);
    // Inner starts at (8, 8), so in scene points the button covers 28 to 48 on both axes and
    // sticks out of inner, which ends at 40.
    NotedWidget* b = button("b", inner, 30, 30);
    b->setPropagateTouchEvents(false);
    frame();

    journal.clear();
    tap(36, 36);
    // The check for an empty journal makes a missed tap a plain failure instead of a call to
    // back() on nothing.
    EXPECT_EQ("b: click", journal.empty() ? "" : journal.back()) << "inside both clipped layouts";

    journal.clear();
    // 44 is within the button (28 to 48) and within outer (0 to 48), so only inner's limit of 40
    // can turn it away.
    tap(44, 44);
    EXPECT_TRUE(journal.empty()) << "on the button but outside the inner clipping";

    inner->setClippingEnabled(false);
    // With inner no longer clipping and outer ending at 42, the same point is now turned away two
    // levels up. 41 is past inner's edge but inside outer, so it goes through.
    outer->setContentSize(Size(42, 42));
    journal.clear();
    tap(44, 44);
    EXPECT_TRUE(journal.empty()) << "outside the outer clipping";
    journal.clear();
    tap(41, 41);
    EXPECT_EQ("b: click", journal.empty() ? "" : journal.back());
}

TEST_F(WidgetTouchTest, AClickMayRemoveItsOwnWidget) {
    NotedWidget* b = button("b", root, 16, 16);
    b->setPropagateTouchEvents(false);
    bool removed = false;
    b->addClickEventListener([&removed](Ref* sender) {
        // Removal drops the parent's reference while the widget is still handling this touch, so
        // the code that calls the click must not depend on the parent to keep the widget alive.
        static_cast<Node*>(sender)->removeFromParent();
        removed = true;
    });
    frame();
    tap(16, 16);
    EXPECT_TRUE(removed);
    EXPECT_EQ(0, root->getChildrenCount());
    // One more frame shows that drawing and touch handling go on without the removed widget.
    frame();
}

} // namespace
} // namespace tess::test
