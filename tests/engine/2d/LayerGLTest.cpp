// Layers: their input switches and the callbacks the listeners reach, the
// coloured layer's corners and colours, the gradient's corner factors and
// the multiplexer's switching.
#include "engine/2d/Layer.h"

#include "engine/2d/Scene.h"
#include "engine/base/Clock.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListenerAcceleration.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerTouch.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PressPace.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace tess::test {
namespace {

// A layer that records the callbacks that reach it.
class InputLayer : public Layer {
public:
    // Does the two-step construction by hand: construct, init, then autorelease. The caller owns
    // no reference, so the layer must get a parent or be retained before the pool is cleared.
    static InputLayer* create(bool claimsTouches) {
        auto* layer = new InputLayer();
        layer->_claims = claimsTouches;
        layer->init();
        layer->autorelease();
        return layer;
    }
    bool onTouchBegan(Touch* touch, Event* event) override {
        calls.push_back("began");
        // When the layer does not claim, the base class gives the answer. The call is recorded
        // either way, so a test can tell a declined touch from one that never arrived.
        return _claims ? true : Layer::onTouchBegan(touch, event);
    }
    void onTouchEnded(Touch*, Event*) override { calls.push_back("ended"); }
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override {
        calls.push_back("touchesBegan " + std::to_string(touches.size()));
    }
    void onTouchesEnded(const std::vector<Touch*>&, Event*) override { calls.push_back("touchesEnded"); }
    void onKeyPressed(EventKeyboard::KeyCode, Event*) override { calls.push_back("keyPressed"); }
    void onKeyReleased(EventKeyboard::KeyCode, Event*) override { calls.push_back("keyReleased"); }

    // Kept in order of arrival, since the tests compare the whole list. Clear it between steps, or
    // earlier calls count towards the next comparison.
    std::vector<std::string> calls;

private:
    bool _claims = true;
};

// A layer whose one-by-one touches reach Layer's own onTouchBegan.
class PlainTouchLayer : public Layer {
public:
    static PlainTouchLayer* create() {
        auto* layer = new PlainTouchLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    void onTouchEnded(Touch*, Event*) override { ++ended; }
    // Stays 0 for a touch that was declined at its beginning.
    int ended = 0;
};

// Runs the layer tests on a clock set by hand, with helpers to show a node and to send a tap
// through the view.
class LayerTest : public DirectorGLTest {
protected:
    void SetUp() override {
        // Set before the base set-up so that the Director starts on the manual clock. The LL
        // suffix matters: the product is 1.7e15, far beyond a 32-bit int.
        Clock::setManual(1700000000LL * 1000000, 1000000);
        DirectorGLTest::SetUp();
        director->setProjection(Director::Projection::_2D);
    }
    void TearDown() override {
        // The reverse of SetUp: the Director is taken down while the clock is still manual, and
        // only then does the system clock return.
        DirectorGLTest::TearDown();
        Clock::useSystem();
    }
    void run(Node* node) {
        Scene* scene = Scene::create();
        scene->addChild(node);
        director->runWithScene(scene);
        // One frame lets the director take up the scene, so the node is running before the test
        // sends it any input.
        frame();
    }
    // Each tap a click of its own, after the double-click time.
    void tap() {
        intptr_t id = 0;
        float x = 10;
        float y = 10;
        // Tells the pace helper where the press will land before it is sent; released() below
        // closes the pair. Both must be given the same point as the touch itself.
        pace.before(Vec2(x, y));
        // The view takes arrays with a count, and the addresses of single variables serve as
        // arrays of one. Begin and end share the id 0, which joins them into one touch.
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
        pace.released(Vec2(x, y));
    }
    PressPace pace;
};

TEST_F(LayerTest, ANewLayerFillsTheWindowWithAllInputOff) {
    Layer* layer = Layer::create();
    EXPECT_SIZE_EQ(kWidth, kHeight, layer->getContentSize());
    EXPECT_EQ(Vec2(0.5f, 0.5f), layer->getAnchorPoint());
    // The anchor is the middle, yet it is ignored for positioning: the layer's position places its
    // bottom left corner.
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isKeyboardEnabled());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
    EXPECT_EQ(Touch::DispatchMode::ALL_AT_ONCE, layer->getTouchMode());
    EXPECT_TRUE(layer->isSwallowsTouches());
    EXPECT_FALSE(layer->tsTouchBegan(nullptr, nullptr));
}

TEST_F(LayerTest, DescriptionsNameTheClassAndTag) {
    Layer* layer = Layer::create();
    layer->setTag(5);
    LayerColor* color = LayerColor::create();
    color->setTag(6);
    LayerGradient* gradient = LayerGradient::create();
    gradient->setTag(3);
    LayerMultiplex* multiplex = LayerMultiplex::createWithLayer(Layer::create());
    multiplex->setTag(4);
    EXPECT_EQ("<Layer | Tag = 5>", layer->getDescription());
    EXPECT_EQ("<LayerColor | Tag = 6>", color->getDescription());
    EXPECT_EQ("<LayerGradient | Tag = 3>", gradient->getDescription());
    EXPECT_EQ("<LayerMultiplex | Tag = 4, Layers = 1", multiplex->getDescription());
}

TEST_F(LayerTest, TouchSwitchRegistersOneListenerOfTheCurrentMode) {
    InputLayer* layer = InputLayer::create(true);
    run(layer);

    layer->setTouchEnabled(true);
    EventListener* first = layer->getTouchListener();
    // The default mode is ALL_AT_ONCE, so the first enabling creates a listener of that type.
    ASSERT_NE(nullptr, dynamic_cast<EventListenerTouchAllAtOnce*>(first));
    // Enabling twice must keep the one listener. A second would bring the tap below twice, giving
    // four calls instead of two.
    layer->setTouchEnabled(true);
    EXPECT_EQ(first, layer->getTouchListener());
    tap();
    EXPECT_EQ(std::vector<std::string>({"touchesBegan 1", "touchesEnded"}), layer->calls);

    // Keeps the old listener alive across the change of mode. Once freed, its address could be
    // reused for the new listener, and the comparison of the two pointers would mean nothing.
    first->retain();
    // A change of mode while touches are on replaces the listener at once; no switching off and on
    // is needed.
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    auto* oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(nullptr, oneByOne);
    EXPECT_NE(first, oneByOne);
    EXPECT_TRUE(oneByOne->isSwallowTouches());
    first->release();
    layer->calls.clear();
    tap();
    // The layer claimed the touch in onTouchBegan, so the end is delivered as well. The callbacks
    // now come for a single touch instead of a list.
    EXPECT_EQ(std::vector<std::string>({"began", "ended"}), layer->calls);

    layer->setTouchEnabled(false);
    EXPECT_EQ(nullptr, layer->getTouchListener());
    layer->calls.clear();
    tap();
    EXPECT_TRUE(layer->calls.empty());
}

TEST_F(LayerTest, SwallowFlagWaitsForTheNextEnabling) {
    InputLayer* layer = InputLayer::create(true);
    run(layer);
    // With touches off, the mode and the swallow flag are just stored. There is no listener yet to
    // carry them; enabling creates one from both values.
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    layer->setSwallowsTouches(false);
    EXPECT_EQ(nullptr, layer->getTouchListener());
    layer->setTouchEnabled(true);
    auto* listener = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(nullptr, listener);
    EXPECT_FALSE(listener->isSwallowTouches());
    // A change while on rebuilds the listener.
    layer->setSwallowsTouches(true);
    // Fetched again because the earlier pointer belongs to the listener that has been replaced and
    // must not be used any more.
    listener = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(nullptr, listener);
    EXPECT_TRUE(listener->isSwallowTouches());
}

TEST_F(LayerTest, AOneByOneLayerWithoutItsOwnBeganDeclinesTheTouch) {
    PlainTouchLayer* layer = PlainTouchLayer::create();
    run(layer);
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    layer->setTouchEnabled(true);
    // Must exist before the tap, as the message is logged while the touch is dispatched. The
    // failed assertion is logged and does not stop the program, so the test can go on to check the
    // count.
    LogCapture log;
    tap();
    EXPECT_TRUE(log.contains("Assert failed: Layer#tsTouchBegan override me"));
    EXPECT_EQ(0, layer->ended) << "a declined touch brings no ended call";
}

TEST_F(LayerTest, KeypadAndKeyboardAreOneSwitch) {
    InputLayer* layer = InputLayer::create(true);
    run(layer);
    // Set under one name and read under both: keypad and keyboard share a single state and a
    // single listener. Below, switching off by the keyboard name also turns the keypad off.
    layer->setKeypadEnabled(true);
    EXPECT_TRUE(layer->isKeyboardEnabled());
    EXPECT_TRUE(layer->isKeypadEnabled());
    ASSERT_NE(nullptr, layer->getKeyboardListener());
    // The second argument says whether the key is pressed. The events live on the stack, which
    // works because dispatchEvent calls the listeners before it returns; down is sent again
    // further on.
    EventKeyboard down(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    EventKeyboard up(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    director->getEventDispatcher()->dispatchEvent(&down);
    director->getEventDispatcher()->dispatchEvent(&up);
    EXPECT_EQ(std::vector<std::string>({"keyPressed", "keyReleased"}), layer->calls);

    layer->setKeyboardEnabled(false);
    EXPECT_FALSE(layer->isKeypadEnabled());
    EXPECT_EQ(nullptr, layer->getKeyboardListener());
    layer->calls.clear();
    director->getEventDispatcher()->dispatchEvent(&down);
    EXPECT_TRUE(layer->calls.empty());

    layer->setAccelerometerEnabled(true);
    EXPECT_NE(nullptr, layer->getAccelerationListener());
    // Set while the listener exists, so the change reaches a running accelerometer; switching off
    // afterwards still removes the listener.
    layer->setAccelerometerInterval(0.5);
    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(nullptr, layer->getAccelerationListener());
}

TEST_F(LayerTest, ColouredLayerCornersAndColours) {
    LayerColor* clear = LayerColor::create();
    EXPECT_SIZE_EQ(kWidth, kHeight, clear->getContentSize());
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, clear->getBlendFunc());
    // Without a colour the layer starts fully transparent. Index 3 is the corner at full width and
    // height.
    EXPECT_EQ(0.0f, clear->getSquareColors()[3].a);

    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 100, 50);
    EXPECT_SIZE_EQ(100, 50, layer->getContentSize());
    // The corner order is bottom left, bottom right, top left, top right. The gradient test below
    // counts its corners the same way.
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(100, 0), Vec2(0, 50), Vec2(100, 50)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i], layer->getSquareVertices()[i]);
        // Red stays at 1 although alpha is about a half: the colour is not multiplied by alpha, in
        // keeping with the non-premultiplied blend function. The alpha is 128 / 255 = 0.50196.
        EXPECT_EQ(1.0f, layer->getSquareColors()[i].r);
        EXPECT_EQ(0.0f, layer->getSquareColors()[i].g);
        EXPECT_FLOAT_EQ(0.50196081f, layer->getSquareColors()[i].a);
    }
    EXPECT_EQ(Color3B(255, 0, 0), layer->getColor());
    EXPECT_EQ(128, layer->getOpacity());

    // A new width moves corners 1 and 3, those on the right, and keeps the height of 50. A new
    // height moves the upper corners, 2 and 3.
    layer->changeWidth(30);
    EXPECT_EQ(Vec2(30, 0), layer->getSquareVertices()[1]);
    EXPECT_EQ(Vec2(30, 50), layer->getSquareVertices()[3]);
    layer->changeHeight(20);
    EXPECT_EQ(Vec2(0, 20), layer->getSquareVertices()[2]);

    // A parent that cascades its opacity fades the layer's corners.
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    LayerColor* child = LayerColor::create(Color4B(0, 255, 0, 255), 10, 10);
    parent->addChild(child);
    // The child's own opacity is 255, so its displayed one is 255 * 128 / 255 = 128. The corner
    // colours already show it although no frame has been run.
    parent->setOpacity(128);
    EXPECT_EQ(128, child->getDisplayedOpacity());
    EXPECT_FLOAT_EQ(0.50196081f, child->getSquareColors()[0].a);
}

TEST_F(LayerTest, GradientCornersFollowTheVector) {
    const Color4B red(255, 0, 0, 255);
    const Color4B blue(0, 0, 255, 255);
    struct Case {
        const char* what;
        Vec2 vector;
        bool compressed;
        // Share of the start colour at corners (0,0), (w,0), (0,h), (w,h).
        float start[4];
    };
    // Only the direction counts, not the length: (7, 0) gives the same shares as (1, 0).
    // Compressed interpolation stretches the shares to the full 0 to 1. Plain "down" stops short,
    // at (sqrt(2) - 1) / (2 * sqrt(2)) = 0.1464466 and (sqrt(2) + 1) / (2 * sqrt(2)) = 0.8535534.
    // On the diagonal, the two corners off the axis lie halfway, at 0.5.
    const Case cases[] = {
        {"down, compressed", Vec2(0, -1), true, {0, 0, 1, 1}},
        {"down, plain", Vec2(0, -1), false, {0.1464466f, 0.1464466f, 0.8535534f, 0.8535534f}},
        {"right", Vec2(1, 0), true, {1, 0, 1, 0}},
        {"right, long", Vec2(7, 0), true, {1, 0, 1, 0}},
        {"diagonal", Vec2(1, 1), true, {1, 0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerGradient* layer = LayerGradient::create(red, blue, c.vector);
        // Set for each case, so none relies on the default; the corners follow at once, without a
        // frame.
        layer->setCompressedInterpolation(c.compressed);
        for (int i = 0; i < 4; ++i) {
            const Color4F& corner = layer->getSquareColors()[i];
            // The start is pure red and the end pure blue, so the red of a corner is the start's
            // share and the blue is the rest. A share of 0.5 gives red 0.5 and blue 0.5. Both ends
            // are opaque, so alpha stays 1.
            EXPECT_NEAR(c.start[i], corner.r, 1e-6f) << i;
            EXPECT_NEAR(1.0f - c.start[i], corner.b, 1e-6f) << i;
            EXPECT_NEAR(1.0f, corner.a, 1e-6f) << i;
        }
    }

    // Both ends are white, so only alpha can vary. It is interpolated like the colours: 0 on the
    // left at corner 0, 1 on the right at corner 1.
    LayerGradient* fading = LayerGradient::create(Color4B(255, 255, 255, 0), Color4B(255, 255, 255, 255),
                                                  Vec2(1, 0));
    EXPECT_NEAR(0.0f, fading->getSquareColors()[0].a, 1e-6f);
    EXPECT_NEAR(1.0f, fading->getSquareColors()[1].a, 1e-6f);

    // No direction: every corner shows the displayed colour and opacity.
    LayerGradient* flat = LayerGradient::create(red, Color4B(0, 255, 0, 0), Vec2(0, 0));
    // The end colour is a transparent green, so any share of it would show as green above 0 or
    // alpha below 1.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(1.0f, flat->getSquareColors()[i].r);
        EXPECT_EQ(0.0f, flat->getSquareColors()[i].g);
        EXPECT_EQ(1.0f, flat->getSquareColors()[i].a);
    }

    // The start colour and the node's colour are one value under two names: setting either changes
    // what the other returns.
    flat->setStartColor(Color3B(1, 2, 3));
    EXPECT_EQ(Color3B(1, 2, 3), flat->getColor());
    flat->setColor(Color3B(4, 5, 6));
    EXPECT_EQ(Color3B(4, 5, 6), flat->getStartColor());
    EXPECT_EQ(255, flat->getOpacity()) << "the start alpha lives in the start opacity";
}

TEST_F(LayerTest, GradientIsDrawnFromStartToEnd) {
    Scene* scene = Scene::create();
    // No vector is given, so this also checks the default direction: from the start colour at the
    // top to the end colour at the bottom.
    scene->addChild(LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255)));
    director->runWithScene(scene);
    frame();
    // Saved before the pixels are checked, so the picture is there to look at when one of those
    // checks fails.
    ASSERT_TRUE(window->savePNG(artifact("layer-gradient-red-top-blue-bottom.png")));
    // Rows count from the bottom, so 63 is the upper sample and 0 the lower. The limits 245 and 10
    // leave room because an edge row is sampled at its centre: over 64 rows, half a row in, 255
    // drops to about 253.
    const Rgba top = window->pixelAt(32, 63);
    const Rgba bottom = window->pixelAt(32, 0);
    EXPECT_GT(top.r, 245);
    EXPECT_LT(top.b, 10);
    EXPECT_LT(bottom.r, 10);
    EXPECT_GT(bottom.b, 245);
}

// A layer that records its destruction and its timer ticks.
class CountedLayer : public Layer {
public:
    static CountedLayer* create(int* destroyed) {
        auto* layer = new CountedLayer();
        layer->_destroyed = destroyed;
        layer->init();
        layer->autorelease();
        return layer;
    }
    // Writes through the pointer without a null check, so make these layers through create(). The
    // counter must outlive the layer.
    ~CountedLayer() override { ++*_destroyed; }

private:
    int* _destroyed = nullptr;
};

TEST_F(LayerTest, MultiplexShowsOneLayerAtATime) {
    Layer* a = Layer::create();
    Layer* b = Layer::create();
    Layer* c = Layer::create();
    // The argument list has no count, so the closing nullptr marks its end. The first layer given
    // is shown straight away.
    LayerMultiplex* multiplex = LayerMultiplex::create(a, b, c, nullptr);
    run(multiplex);
    ASSERT_EQ(3u, multiplex->getLayers().size());
    // The three layers are held in a list, but just the shown one is a child. A layer that is not
    // shown has no parent.
    EXPECT_EQ(1, multiplex->getChildrenCount());
    EXPECT_EQ(a, multiplex->getChildren().at(0));

    multiplex->switchTo(2);
    EXPECT_EQ(c, multiplex->getChildren().at(0));
    EXPECT_EQ(1, multiplex->getChildrenCount());
    multiplex->switchTo(0);
    EXPECT_EQ(a, multiplex->getChildren().at(0));
    EXPECT_EQ(nullptr, b->getParent()) << "never shown";

    // Switching to the shown layer cleans it up: its timers are gone.
    a->schedule([](float) {}, "tick");
    multiplex->switchTo(0);
    EXPECT_EQ(a, multiplex->getChildren().at(0));
    EXPECT_FALSE(a->isScheduled("tick"));

    LogCapture log;
    // Index 3 equals the number of layers, one past the last, and fails the multiplexer's own
    // check. Index -1 is refused with a different message. Neither call changes the shown layer.
    multiplex->switchTo(3);
    EXPECT_TRUE(log.contains("Assert failed: Invalid index in MultiplexLayer switchTo message"));
    multiplex->switchTo(-1);
    EXPECT_TRUE(log.contains("Assert failed: index out of range in getObjectAtIndex()"));
    EXPECT_EQ(a, multiplex->getChildren().at(0));
}

TEST_F(LayerTest, MultiplexStartsEmptyAndCanLetALayerGo) {
    LayerMultiplex* empty = LayerMultiplex::create();
    EXPECT_EQ(0, empty->getChildrenCount());
    Layer* a = Layer::create();
    empty->addLayer(a);
    EXPECT_EQ(0, empty->getChildrenCount()) << "listed, not shown";
    empty->switchTo(0);
    EXPECT_EQ(a, empty->getChildren().at(0));

    int destroyed = 0;
    Vector<Layer*> layers;
    layers.pushBack(CountedLayer::create(&destroyed));
    layers.pushBack(Layer::create());
    layers.pushBack(Layer::create());
    LayerMultiplex* multiplex = LayerMultiplex::createWithArray(layers);
    // Drops the test's own references. The layers still have the pool's and the multiplexer's.
    layers.clear();
    run(multiplex);
    // Drops the pool's references too, leaving the multiplexer to keep the layers alive. It must
    // come after run(): the multiplexer is autoreleased as well and needs the scene to hold it by
    // then.
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(0, destroyed);

    // Releases the layer shown until now, index 0, and shows index 1. No other reference is left,
    // so the counter goes from 0 to 1 within the call.
    multiplex->switchToAndReleaseMe(1);
    EXPECT_EQ(1, destroyed);
    ASSERT_EQ(3u, multiplex->getLayers().size());
    // The slot of the released layer is set to null and not removed, so the list keeps its length
    // and indices 1 and 2 still name the same layers.
    EXPECT_EQ(nullptr, multiplex->getLayers()[0]);
    EXPECT_EQ(multiplex->getLayers()[1], multiplex->getChildren().at(0));

    LogCapture log;
    // Index 0 is in range but its slot is null, so the refusal comes from a different check than a
    // bad index.
    multiplex->switchTo(0);
    EXPECT_TRUE(log.contains("Assert failed: Argument must be non-nil"));
    EXPECT_EQ(multiplex->getLayers()[1], multiplex->getChildren().at(0)) << "the refusal changed nothing";
    multiplex->switchTo(2);
    EXPECT_EQ(multiplex->getLayers()[2], multiplex->getChildren().at(0));
}

TEST_F(LayerTest, DeprecatedColourLayerSaysSoAndBehavesAsALayer) {
    // Installed before create(), because the notice is logged while the layer is being made.
    LogCapture log;
    __LayerRGBA* layer = __LayerRGBA::create();
    EXPECT_TRUE(log.contains("LayerRGBA deprecated."));
    // The calls below go through the protocol interface and must reach the state set on the layer
    // itself. Cascading colour leaves cascading opacity off: the two are separate switches.
    __RGBAProtocol* rgba = layer;
    layer->setCascadeColorEnabled(true);
    EXPECT_TRUE(rgba->isCascadeColorEnabled());
    EXPECT_FALSE(rgba->isCascadeOpacityEnabled());
}

} // namespace
} // namespace tess::test
