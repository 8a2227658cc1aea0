// Widget cloning (in a window, for the layer programs), flipping through the scale's sign, and focus changes with
// their callbacks and focus events.
#include "engine/ui/UIWidget.h"

#include "engine/2d/Layer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerFocus.h"
#include "engine/ui/UILayout.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tess::ui {
namespace {

// The gradient background of a cloned layout needs a GL context.
class WidgetCloneTest : public tess::test::GLTest {
protected:
    // D-pad navigation is static state shared by all widgets, so it is switched off before the
    // next test. Clearing the pool then drops the references that create() left there, since no
    // main loop runs here to do it.
    void TearDown() override {
        Widget::enableDpadNavigation(false);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

TEST_F(WidgetCloneTest, ACloneCopiesPropertiesParametersAndWidgetChildren) {
    Layout* source = Layout::create();
    source->setName("panel");
    source->setTag(4);
    source->setActionTag(9);
    source->setContentSize(Size(30, 20));
    source->setPosition(Vec2(5, 6));
    // Scale and flip are set together because both end up in one node scale. The clone has to
    // report 2 and flipped separately, not a scale of -2.
    source->setScaleX(2.0f);
    source->setFlippedX(true);
    source->setOpacity(100);
    source->setTouchEnabled(true);
    // Set to a value the clone does not take over: swallowing belongs to the touch listener, and
    // the clone gets a new one.
    source->setSwallowTouches(false);
    source->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    source->setBackGroundColor(Color3B(1, 2, 3), Color3B(4, 5, 6));
    source->setBackGroundColorVector(Vec2(1, 0));
    source->setClippingEnabled(true);
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setMargin(Margin(1, 2, 3, 4));
    source->setLayoutParameter(linear);
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setRelativeName("r");
    // A widget holds one parameter for each type, so the relative one joins the linear one instead
    // of replacing it. Both are looked up by type in the copy.
    source->setLayoutParameter(relative);
    std::vector<Ref*> senders;
    source->addClickEventListener([&senders](Ref* sender) { senders.push_back(sender); });
    Widget* child = Widget::create();
    child->setName("child");
    source->addChild(child);
    // The source now has two children, of which only the widget may turn up in the copy.
    source->addChild(Node::create());

    // clone() must return an object of the source's own class; the cast gives null if it is a
    // plain Widget.
    auto* copy = dynamic_cast<Layout*>(source->clone());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("panel", copy->getName());
    EXPECT_EQ(4, copy->getTag());
    EXPECT_EQ(9, copy->getActionTag());
    EXPECT_FLOAT_EQ(30, copy->getContentSize().width);
    EXPECT_EQ(Vec2(5, 6), copy->getPosition());
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_FLOAT_EQ(2.0f, copy->getScaleX());
    EXPECT_EQ(100, copy->getOpacity());
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_TRUE(copy->isSwallowTouches()) << "a clone's new listener swallows";
    ASSERT_NE(nullptr, copy->getBackGroundGradientLayer());
    // The end colour is the second of the two given to setBackGroundColor, so this also shows that
    // the pair was not swapped or reduced to one colour.
    EXPECT_EQ(Color3B(4, 5, 6), copy->getBackGroundGradientLayer()->getEndColor());
    EXPECT_TRUE(copy->isClippingEnabled());

    auto* copiedLinear = dynamic_cast<LinearLayoutParameter*>(copy->getLayoutParameter(LayoutParameter::Type::LINEAR));
    auto* copiedRelative =
        dynamic_cast<RelativeLayoutParameter*>(copy->getLayoutParameter(LayoutParameter::Type::RELATIVE));
    ASSERT_NE(nullptr, copiedLinear);
    ASSERT_NE(nullptr, copiedRelative);
    // Different pointers with equal contents: the parameters are duplicated, so changing the
    // clone's margin later leaves the source's as it is.
    EXPECT_NE(linear, copiedLinear);
    EXPECT_NE(relative, copiedRelative);
    EXPECT_TRUE(copiedLinear->getMargin().equals(Margin(1, 2, 3, 4)));
    EXPECT_EQ("r", copiedRelative->getRelativeName());

    ASSERT_EQ(1, copy->getChildrenCount()) << "plain nodes are not cloned";
    EXPECT_NE(child, copy->getChildren().at(0));
    EXPECT_EQ("child", copy->getChildren().at(0)->getName());

    // The clone reports to the same handler with itself as sender.
    copy->releaseUpEvent();
    ASSERT_EQ(1u, senders.size());
    EXPECT_EQ(copy, senders[0]);
}

TEST_F(WidgetCloneTest, FlippingMirrorsTheStoredScaleOnly) {
    Widget* widget = Widget::create();
    widget->setScaleX(2.0f);
    widget->setFlippedX(true);
    EXPECT_FLOAT_EQ(2.0f, widget->getScaleX());
    // The qualified call goes past the widget's own getter to the scale used for drawing: 2 with
    // the sign turned is -2.
    EXPECT_FLOAT_EQ(-2.0f, widget->Node::getScaleX());
    // A scale set after flipping must keep the mirror, so 3 is stored and -3 is applied.
    widget->setScaleX(3.0f);
    EXPECT_FLOAT_EQ(-3.0f, widget->Node::getScaleX());
    widget->setFlippedY(true);
    widget->setScale(1.5f);
    EXPECT_FLOAT_EQ(-1.5f, widget->Node::getScaleY());
    // getScale() compares the stored values, which are both 1.5, and is not disturbed by the
    // negative signs in the node.
    EXPECT_FLOAT_EQ(1.5f, widget->getScale());

    widget->setScale(1.0f, 2.0f);
    // The capture has to be open before getScale() is called. With 1 and 2 stored, the call logs
    // the mismatch and still returns the horizontal scale.
    tess::test::LogCapture log;
    EXPECT_FLOAT_EQ(1.0f, widget->getScale());
    EXPECT_TRUE(log.contains("Assert failed: scaleX should be equal to scaleY."));
}

TEST_F(WidgetCloneTest, RequestingFocusCallsBothWidgetsThenSendsOneEvent) {
    Widget* first = Widget::create();
    Widget* second = Widget::create();
    std::vector<std::string> order;
    int events = 0;
    std::pair<Widget*, Widget*> lastEvent;
    EventListenerFocus* listener = EventListenerFocus::create();
    listener->onFocusChanged = [&](Widget* losing, Widget* gaining) {
        ++events;
        lastEvent = {losing, gaining};
        order.push_back("event");
    };
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true); // as the Director does once it has a view
    // A fixed priority ties the listener to no node, so it works without a running scene. It also
    // has to be removed by hand.
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    first->requestFocus();
    EXPECT_TRUE(first->isFocused());
    EXPECT_EQ(first, Widget::getCurrentFocusedWidget());
    // The first request caused an event of its own. Dropping it leaves only the hand-over from
    // first to second to be counted.
    events = 0;
    order.clear();

    auto noting = [&](Widget* self, const char* name) {
        // Notes the name before passing both widgets on to onFocusChange, so the list shows the
        // order in which the callbacks were entered.
        self->setFocusChangedCallback([self, name, &order](Widget* losing, Widget* gaining) {
            order.push_back(name);
            self->onFocusChange(losing, gaining);
        });
    };
    noting(first, "first");
    noting(second, "second");
    second->requestFocus();
    // The gaining widget is called first, then the losing one, and the event follows when both
    // have been told.
    EXPECT_EQ((std::vector<std::string>{"second", "first", "event"}), order);
    EXPECT_EQ(1, events);
    EXPECT_EQ(first, lastEvent.first);
    EXPECT_EQ(second, lastEvent.second);
    EXPECT_FALSE(first->isFocused());
    EXPECT_TRUE(second->isFocused());
    EXPECT_EQ(second, Widget::getCurrentFocusedWidget());

    order.clear();
    second->requestFocus();
    EXPECT_TRUE(order.empty()) << "the focused widget asking again changes nothing";
    // The listener refers to local variables of this test, so it must be gone before they are. The
    // dispatcher is shared and gets its earlier state back.
    dispatcher->removeEventListener(listener);
    dispatcher->setEnabled(wasEnabled);
}

TEST_F(WidgetCloneTest, DestroyingTheFocusedWidgetClearsTheFocusAndTheController) {
    Widget* widget = Widget::create();
    // Adds a second reference beside the pool's. Clearing the pool leaves one, so release() below
    // is the exact point where the widget is destroyed.
    widget->retain();
    widget->requestFocus();
    // Enabled after the focus was given, so the controller starts from the widget that already has
    // it.
    Widget::enableDpadNavigation(true);
    ASSERT_NE(nullptr, Widget::getFocusNavigationController());
    EXPECT_EQ(widget, Widget::getFocusNavigationController()->getFirstFocusedWidget());
    PoolManager::getInstance()->getCurrentPool()->clear();
    widget->release();
    // Both are static pointers that would outlive the widget; its destruction has to reset them.
    EXPECT_EQ(nullptr, Widget::getCurrentFocusedWidget());
    EXPECT_EQ(nullptr, Widget::getFocusNavigationController());
}

} // namespace
} // namespace tess::ui
