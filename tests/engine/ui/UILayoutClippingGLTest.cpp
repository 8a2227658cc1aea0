// Layout clipping in a real window: a layout of each clipping type draws a
// larger child only inside its content rectangle, stencil-clipped layouts
// and clipping nodes nest inside each other through the shared stencil
// layers, and nested scissor layouts clip to the intersection of their
// boxes. Screenshots go to test-artifacts/.
#include "engine/ui/UILayout.h"

#include "engine/2d/ClippingNode.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Scene.h"
#include "engine/renderer/StencilLayers.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <string>
#include <vector>

namespace tess::test {
namespace {

using ui::Layout;

const Rgba kRed{255, 0, 0, 255}, kBlack{0, 0, 0, 255};

struct Probe {
    int x, y;
    bool inside; // red when inside the clip, background otherwise
};

class UILayoutClippingGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
        frame();
    }
    static Layout* clippedLayout(Layout::ClippingType type, float x, float y, float w, float h) {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(w, h));
        layout->setPosition(Vec2(x, y));
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        return layout;
    }
    // Red over the whole window, whatever the parent's position.
    static LayerColor* redCover(const Vec2& parentWorldOrigin) {
        LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), kWidth, kHeight);
        layer->setPosition(Vec2(-parentWorldOrigin.x, -parentWorldOrigin.y));
        return layer;
    }
    void expectProbes(const std::vector<Probe>& probes, const std::string& shot) {
        frame();
        window->savePNG(artifact(shot));
        for (const Probe& p : probes) {
            EXPECT_EQ(window->pixelAt(p.x, p.y), p.inside ? kRed : kBlack) << shot << " at " << p.x << "," << p.y;
        }
        // Every piece of clipping state is given back after the frame.
        EXPECT_EQ(StencilLayers::currentLayer(), StencilLayers::kNoLayer);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
    Scene* scene = nullptr;
};

TEST_F(UILayoutClippingGLTest, EachClippingTypeDrawsOnlyInsideTheLayout) {
    const struct {
        Layout::ClippingType type;
        const char* shot;
    } cases[] = {
        {Layout::ClippingType::STENCIL, "layout-clip-stencil.png"},
        {Layout::ClippingType::SCISSOR, "layout-clip-scissor.png"},
    };
    for (const auto& c : cases) {
        scene->removeAllChildren();
        Layout* layout = clippedLayout(c.type, 16, 16, 32, 24);
        layout->addChild(redCover(Vec2(16, 16)));
        scene->addChild(layout);
        expectProbes({{16, 16, true},
                      {47, 39, true},
                      {30, 30, true},
                      {15, 20, false},
                      {48, 20, false},
                      {20, 15, false},
                      {20, 40, false},
                      {60, 60, false}},
                     c.shot);
    }
}

TEST_F(UILayoutClippingGLTest, WithClippingOffTheChildCoversTheWindow) {
    Layout* layout = clippedLayout(Layout::ClippingType::STENCIL, 16, 16, 32, 24);
    layout->setClippingEnabled(false);
    layout->addChild(redCover(Vec2(16, 16)));
    scene->addChild(layout);
    expectProbes({{20, 20, true}, {4, 4, true}, {60, 60, true}}, "layout-clip-off.png");
}

TEST_F(UILayoutClippingGLTest, ClippingNodeInsideStencilLayoutClipsToBoth) {
    // Layout covers world 8..56; the clipping node's shape covers world 32..80.
    Layout* layout = clippedLayout(Layout::ClippingType::STENCIL, 8, 8, 48, 48);
    DrawNode* shape = DrawNode::create();
    shape->drawSolidRect(Vec2(24, 24), Vec2(72, 72), Color4F::GREEN);
    ClippingNode* clipper = ClippingNode::create(shape);
    clipper->addChild(redCover(Vec2(8, 8)));
    layout->addChild(clipper);
    scene->addChild(layout);
    expectProbes({{32, 32, true}, {55, 55, true}, {31, 40, false}, {56, 40, false}, {40, 60, false}, {20, 20, false}},
                 "layout-clip-node-in-layout.png");
}

TEST_F(UILayoutClippingGLTest, StencilLayoutInsideClippingNodeClipsToBoth) {
    // The clipping node's shape covers world 8..40; the layout world 24..72.
    DrawNode* shape = DrawNode::create();
    shape->drawSolidRect(Vec2(8, 8), Vec2(40, 40), Color4F::GREEN);
    ClippingNode* clipper = ClippingNode::create(shape);
    Layout* layout = clippedLayout(Layout::ClippingType::STENCIL, 24, 24, 48, 48);
    layout->addChild(redCover(Vec2(24, 24)));
    clipper->addChild(layout);
    scene->addChild(clipper);
    expectProbes({{24, 24, true}, {39, 39, true}, {23, 30, false}, {40, 30, false}, {60, 60, false}, {12, 12, false}},
                 "layout-clip-layout-in-node.png");
}

TEST_F(UILayoutClippingGLTest, NestedScissorLayoutsIntersect) {
    // Outer covers world 8..48; inner, at (24, 24) inside it, world 32..72.
    Layout* outer = clippedLayout(Layout::ClippingType::SCISSOR, 8, 8, 40, 40);
    Layout* inner = clippedLayout(Layout::ClippingType::SCISSOR, 24, 24, 40, 40);
    inner->addChild(redCover(Vec2(32, 32)));
    outer->addChild(inner);
    scene->addChild(outer);
    expectProbes({{32, 32, true}, {47, 47, true}, {31, 40, false}, {48, 40, false}, {40, 48, false}, {60, 60, false}},
                 "layout-clip-nested-scissor.png");
    const Rect& box = inner->getClippingRect();
    EXPECT_FLOAT_EQ(box.getMinX(), 32.0f);
    EXPECT_FLOAT_EQ(box.getMaxX(), 48.0f);
    EXPECT_FLOAT_EQ(box.getMinY(), 32.0f);
    EXPECT_FLOAT_EQ(box.getMaxY(), 48.0f);
}

} // namespace
} // namespace tess::test
