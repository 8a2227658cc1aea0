// Clipping node in a real window with an 8-bit stencil: children shown
// inside a draw-node or sprite stencil, inverted, cut by the alpha
// threshold, nested in another clipping node and in another user of the
// shared stencil layers, nested past the stencil bits, and the life of the
// stencil node. Screenshots go to test-artifacts/.
#include "engine/2d/ClippingNode.h"

#include "engine/2d/DrawNode.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/StencilLayers.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"

#include <vector>

namespace tess::test {
namespace {

// Each test builds a small tree of clipping nodes, mostly over red content, draws it with frame()
// and reads pixels on both sides of the mask's edges. Nested clips share one set of stencil
// layers, so the tests also check which layer and mask bits a clip received and that no layer
// stays current after the frame. StencilBox is a second user of those layers and queues its steps
// as render commands. The last tests cover the stencil node's references, running state and camera
// mask, and how init() is dispatched.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

// A node clipping its children to a rectangle mask through the shared
// stencil layers, as a stencil-clipped container does.
class StencilBox : public Node {
public:
    static StencilBox* create(const Rect& rect) {
        auto* box = new StencilBox();
        box->init();
        box->_mask = DrawNode::create();
        // The mask is never added as a child, so the box keeps its own reference, which the
        // destructor gives back.
        box->_mask->retain();
        box->_mask->drawSolidRect(rect.origin, Vec2(rect.getMaxX(), rect.getMaxY()), Color4F::GREEN);
        // The reference from new goes to the autorelease pool, so a caller has to add or retain
        // the box to keep it.
        box->autorelease();
        return box;
    }
    ~StencilBox() override { _mask->release(); }

    // Only queues commands; the stencil work happens later, when the renderer runs them. The order
    // is fixed: prepare the stencil, draw the mask, switch to testing, draw the children, then
    // restore. The group keeps these steps together, so commands queued outside the box do not
    // fall between them.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        const uint32_t flags = processParentFlags(parentTransform, parentFlags);
        _group.init(_globalZOrder);
        // The renderer is handed the address of the command, which is why the commands are members
        // and not locals: they must still exist when the queue is run.
        renderer->addCommand(&_group);
        renderer->pushGroup(_group.getRenderQueueID());
        _before.init(_globalZOrder);
        // The callback captures this, so the box has to stay alive until the frame has been drawn.
        _before.func = [this] { _clip.beforeStencil(false, 1.0f); };
        renderer->addCommand(&_before);
        _mask->visit(renderer, _modelViewTransform, flags);
        _afterStencil.init(_globalZOrder);
        _afterStencil.func = [this] { _clip.afterStencil(); };
        renderer->addCommand(&_afterStencil);
        for (Node* child : _children) {
            child->visit(renderer, _modelViewTransform, flags);
        }
        _after.init(_globalZOrder);
        _after.func = [this] { _clip.afterContent(); };
        renderer->addCommand(&_after);
        // Matches pushGroup(); without it, nodes visited later would queue their commands inside
        // this box's group.
        renderer->popGroup();
    }

    // One object serves all three callbacks and carries the clip's layer from one to the next.
    StencilClip _clip;

private:
    DrawNode* _mask = nullptr;
    GroupCommand _group;
    CustomCommand _before, _afterStencil, _after;
};

class ClippingNodeGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
        frame(); // the scene runs from here on
    }
    // A draw node holding one solid rectangle.
    static DrawNode* rect(float x0, float y0, float x1, float y1, const Color4F& color) {
        DrawNode* node = DrawNode::create();
        node->drawSolidRect(Vec2(x0, y0), Vec2(x1, y1), color);
        return node;
    }
    // Red over the whole window.
    static DrawNode* content() { return rect(0, 0, kWidth, kHeight, Color4F::RED); }
    // The Director clears to opaque black.
    static Rgba background() { return kBlack; }

    // A 32 x 32 texture: alpha 255 on its left half, `rightAlpha` on its right.
    Texture2D* halfTransparentTexture(uint8_t rightAlpha) {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const uint8_t alpha = x < 16 ? 255 : rightAlpha;
                pixels.insert(pixels.end(), {255, 255, 255, alpha});
            }
        }
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithData(pixels.data(), static_cast<int64_t>(pixels.size()),
                                          Texture2D::PixelFormat::RGBA8888, 32, 32, Size(32, 32)));
        // Balances new, so the sprite made from the texture has to hold its own reference.
        texture->autorelease();
        return texture;
    }

    Scene* scene = nullptr;
};

TEST_F(ClippingNodeGLTest, ChildrenShowOnlyInsideTheStencilShape) {
    ClippingNode* clipper = ClippingNode::create(rect(8, 8, 40, 40, Color4F::GREEN));
    ASSERT_NE(clipper, nullptr);
    EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), 1.0f);
    EXPECT_FALSE(clipper->isInverted());
    clipper->addChild(content());
    scene->addChild(clipper);
    frame();
    window->savePNG(artifact("clipping-drawnode-stencil.png"));

    const Rgba bg = background();
    // The rectangle from 8 to 40 covers pixels 8 to 39, so the checks sit directly on each side of
    // its edges.
    EXPECT_EQ(window->pixelAt(8, 8), kRed);
    EXPECT_EQ(window->pixelAt(39, 39), kRed);
    EXPECT_EQ(window->pixelAt(7, 20), bg);
    EXPECT_EQ(window->pixelAt(40, 20), bg);
    EXPECT_EQ(window->pixelAt(50, 50), bg);
    // The stencil itself writes no colour, and the state is as it was.
    EXPECT_EQ(StencilLayers::currentLayer(), StencilLayers::kNoLayer);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(clipper->getStencilClip().layer(), 0);
    // Layer 0 is the outermost clip and uses only the lowest stencil bit, 1 << 0 = 1.
    EXPECT_EQ(clipper->getStencilClip().layerMask(), 1u);
}

TEST_F(ClippingNodeGLTest, InvertedShowsChildrenOnlyOutsideTheShape) {
    ClippingNode* clipper = ClippingNode::create(rect(8, 8, 40, 40, Color4F::GREEN));
    clipper->setInverted(true);
    clipper->addChild(content());
    scene->addChild(clipper);
    frame();
    window->savePNG(artifact("clipping-inverted.png"));
    const Rgba bg = background();
    // This point is inside the green mask shape. Black here shows that neither the content nor the
    // mask's own colour was drawn.
    EXPECT_EQ(window->pixelAt(20, 20), bg);
    EXPECT_EQ(window->pixelAt(4, 4), kRed);
    EXPECT_EQ(window->pixelAt(50, 50), kRed);
}

TEST_F(ClippingNodeGLTest, TheAlphaThresholdDecidesWhichSpritePixelsClipIn) {
    struct Case {
        const char* what;
        float threshold;
        bool rightHalfShows;
    };
    // Alpha 100 is 100 / 255, about 0.39, which lies between the thresholds 0.3 and 0.5.
    const Case cases[] = {
        {"threshold 1: every fragment of the sprite marks the stencil", 1.0f, true},
        {"threshold 0.5: alpha 100 stays out", 0.5f, false},
        {"threshold 0.3: alpha 100 is above it", 0.3f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the clipper of the previous case, whose red content would otherwise still show.
        scene->removeAllChildren();
        Sprite* stencil = Sprite::createWithTexture(halfTransparentTexture(100));
        stencil->setPosition(32, 32); // covers 16..48
        ClippingNode* clipper = ClippingNode::create(stencil);
        clipper->setAlphaThreshold(c.threshold);
        clipper->addChild(content());
        scene->addChild(clipper);
        frame();
        if (c.threshold == 0.5f) {
            window->savePNG(artifact("clipping-alpha-threshold.png"));
        }
        const Rgba bg = background();
        // The sprite's halves meet at x = 32, so 20 samples the opaque half, 40 the half with
        // alpha 100, and 10 lies outside the sprite.
        EXPECT_EQ(window->pixelAt(20, 32), kRed);
        EXPECT_EQ(window->pixelAt(40, 32), c.rightHalfShows ? kRed : bg);
        EXPECT_EQ(window->pixelAt(10, 32), bg);
        // An alpha test left on would also cut whatever is drawn next.
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    }
}

TEST_F(ClippingNodeGLTest, NestedClippingShowsTheIntersection) {
    struct Case {
        const char* what;
        // A function, so each case builds its own kind of outer node around the inner clipper of
        // its iteration.
        std::function<Node*(Node* inner)> outer;
    };
    const Case cases[] = {
        {"clipping node in clipping node",
         [](Node* inner) {
             ClippingNode* outer = ClippingNode::create(rect(0, 0, 40, kHeight, Color4F::GREEN));
             outer->addChild(inner);
             return outer;
         }},
        {"clipping node in a stencil-clipped box",
         [](Node* inner) {
             // Clips to the same area as the first case but without a ClippingNode, so the layer
             // checks below pass only if both kinds of node count in the same stencil layers.
             StencilBox* outer = StencilBox::create(Rect(0, 0, 40, kHeight));
             outer->addChild(inner);
             return outer;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        ClippingNode* inner = ClippingNode::create(rect(24, 0, kWidth, kHeight, Color4F::GREEN));
        inner->addChild(content());
        scene->addChild(c.outer(inner));
        frame();
        window->savePNG(artifact("clipping-nested.png"));
        const Rgba bg = background();
        // The outer mask keeps x < 40 and the inner one x >= 24, leaving 24 to 39. 30 is inside
        // both, 20 fails the inner mask and 44 the outer.
        EXPECT_EQ(window->pixelAt(30, 32), kRed);
        EXPECT_EQ(window->pixelAt(20, 32), bg);
        EXPECT_EQ(window->pixelAt(44, 32), bg);
        EXPECT_EQ(inner->getStencilClip().layer(), 1);
        // 3 is binary 11: the inner clip's own bit 1 together with the outer clip's bit 0.
        EXPECT_EQ(inner->getStencilClip().layerMask(), 3u);
        EXPECT_EQ(StencilLayers::currentLayer(), StencilLayers::kNoLayer);
    }
}

TEST_F(ClippingNodeGLTest, NestingPastTheStencilBitsIsLoggedAndDrawnUnclipped) {
    // The nesting depth and the log text below are written for 8 bits, so another stencil size
    // stops the test here.
    ASSERT_EQ(StencilLayers::stencilBits(), 8);
    LogCapture logs;
    // Eight levels that clip (the outermost to x < 48), and a ninth whose
    // green stencil would keep only x < 16.
    ClippingNode* outermost = ClippingNode::create(rect(0, 0, 48, kHeight, Color4F::GREEN));
    Node* parent = outermost;
    // Levels 2 to 8 cover the whole window. They use up stencil bits without cutting anything
    // away.
    for (int level = 2; level <= 8; ++level) {
        ClippingNode* next = ClippingNode::create(rect(0, 0, kWidth, kHeight, Color4F::GREEN));
        parent->addChild(next);
        parent = next;
    }
    ClippingNode* ninth = ClippingNode::create(rect(0, 0, 16, kHeight, Color4F::GREEN));
    ninth->addChild(content());
    parent->addChild(ninth);
    scene->addChild(outermost);
    frame();
    window->savePNG(artifact("clipping-too-deep.png"));

    EXPECT_TRUE(logs.contains("Stencil clipping 9 levels deep passes the 8 stencil bits: drawn unclipped"));
    EXPECT_FALSE(ninth->getStencilClip().isClipping());
    EXPECT_EQ(window->pixelAt(8, 32), kRed);   // the ninth stencil stays invisible
    EXPECT_EQ(window->pixelAt(30, 32), kRed);  // not clipped by the ninth
    EXPECT_EQ(window->pixelAt(56, 32), background()); // still clipped by the outer levels
    EXPECT_EQ(StencilLayers::currentLayer(), StencilLayers::kNoLayer);
    // Hiding the ninth stencil must not leave colour writes off for later drawing.
    GLboolean colorMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]);

    // The same tree is drawn again and is still too deep, but the message must not be repeated
    // every frame.
    logs.clear();
    frame();
    EXPECT_FALSE(logs.contains("Stencil clipping 9 levels deep passes the 8 stencil bits: drawn unclipped"));
}

TEST_F(ClippingNodeGLTest, WithoutChildrenNothingIsQueuedNotEvenTheStencil) {
    ClippingNode* clipper = ClippingNode::create(rect(0, 0, 64, 64, Color4F::GREEN));
    scene->addChild(clipper);
    frame();
    // The mask would cover the window, so a count of 0 shows that an empty clipper does not even
    // draw its stencil.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0);

    clipper->addChild(content());
    frame();
    // The clearing quad, the stencil and the content.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 3);
}

TEST_F(ClippingNodeGLTest, WithoutAStencilChildrenAreDrawnUnclipped) {
    LogCapture logs;
    ClippingNode* clipper = ClippingNode::create();
    clipper->addChild(rect(0, 0, 16, 16, Color4F::RED));
    scene->addChild(clipper);
    // The scene has been running since SetUp, so addChild() enters the clipper at once and the
    // warning is there before any frame is drawn.
    EXPECT_TRUE(logs.contains("ClippingNode warning: _stencil is nil."));
    frame();
    EXPECT_EQ(window->pixelAt(8, 8), kRed);
}

TEST_F(ClippingNodeGLTest, TheStencilFollowsTheNodesLifeWithoutBeingAChild) {
    DrawNode* stencil = rect(0, 0, 8, 8, Color4F::GREEN);
    ClippingNode* clipper = ClippingNode::create(stencil);
    EXPECT_EQ(clipper->getChildrenCount(), 0);
    // No frame() runs in this test, so the pool is not drained and its reference is part of each
    // count.
    EXPECT_EQ(stencil->getReferenceCount(), 2u); // autorelease pool and clipper

    clipper->setStencil(stencil); // the same node again stays alive
    EXPECT_EQ(clipper->getStencil(), stencil);
    // A count of 1 would mean the setter lost its reference, 3 that it took a second one.
    EXPECT_EQ(stencil->getReferenceCount(), 2u);

    scene->addChild(clipper);
    // The stencil is not a child, so the clipper itself has to pass on entering, leaving and the
    // camera mask.
    EXPECT_TRUE(stencil->isRunning());
    clipper->setCameraMask(4);
    EXPECT_EQ(stencil->getCameraMask(), 4);
    // The pool still holds the clipper, so it can be used after this without a retain().
    clipper->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());

    DrawNode* replacement = rect(0, 0, 4, 4, Color4F::GREEN);
    clipper->setStencil(replacement);
    // Only the pool's reference is left on the old stencil; the clipper has let go of it.
    EXPECT_EQ(stencil->getReferenceCount(), 1u);
    EXPECT_EQ(replacement->getReferenceCount(), 2u);
}

// init() reaches a subclass's init(Node*).
class CountingClipper : public ClippingNode {
public:
    using ClippingNode::init;
    // Declaring one init hides the inherited overloads, so the using line above is what keeps
    // init() without arguments callable on this class.
    bool init(Node* stencil) override {
        ++inits;
        return ClippingNode::init(stencil);
    }
    int inits = 0;
};

TEST_F(ClippingNodeGLTest, PlainInitDispatchesToTheSubclass) {
    // Lives on the stack and is not reference-managed, so it must not be added to a scene or
    // autoreleased.
    CountingClipper clipper;
    EXPECT_TRUE(clipper.init());
    // Exactly one call: init() passes through the override once, with a null stencil.
    EXPECT_EQ(clipper.inits, 1);
    EXPECT_EQ(clipper.getStencil(), nullptr);
}

} // namespace
} // namespace tess::test
