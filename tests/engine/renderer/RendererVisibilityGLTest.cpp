// The renderer's visibility test and a 3D command's depth, asked while the
// running scene's default camera visits (from a node's draw during a real
// Director frame) and outside any visit.
#include "engine/renderer/Renderer.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/renderer/CustomCommand.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace tess {
namespace {

// Runs a callback from its draw, with the renderer the scene draws with.
class ProbeNode : public Node {
public:
    static ProbeNode* create(std::function<void(Renderer*)> onDraw) {
        auto* node = new ProbeNode();
        node->init();
        node->_onDraw = std::move(onDraw);
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        if (_onDraw) {
            _onDraw(renderer);
        }
    }

private:
    std::function<void(Renderer*)> _onDraw;
};

Mat4 placed(float x, float y, float scale = 1.0f) {
    Mat4 transform;
    Mat4::createTranslation(x, y, 0.0f, &transform);
    transform.m[0] = scale;
    transform.m[5] = scale;
    return transform;
}

using RendererVisibilityGLTest = test::DirectorGLTest;

// The window is 64 x 64 design units; every box is 16 x 16.
struct Case {
    const char* what;
    Mat4 transform;
    bool visible;
};

std::vector<Case> cases() {
    return {
        {"inside", placed(0, 0), true},
        {"centre past the left edge by more than half a box", placed(-20, 0), false},
        {"mostly outside, centre within half a box", placed(-15, 0), true},
        {"top right corner, centre just outside the area", placed(60, 60), true},
        {"right of the area", placed(70, 0), false},
        {"scaled twice: the extents grow with the box", placed(-30, 0, 2), true},
        {"the same place unscaled", placed(-30, 0), false},
    };
}

TEST_F(RendererVisibilityGLTest, TheDefaultCameraCullsBoxesOutsideTheVisibleArea) {
    const Size box(16, 16);
    // No running scene: everything may be seen.
    for (const Case& c : cases()) {
        EXPECT_TRUE(director->getRenderer()->checkVisibility(c.transform, box)) << c.what;
    }

    std::vector<bool> answers;
    const Camera* visitor = nullptr;
    float depth = -1.0f;
    float expectedDepth = -2.0f;
    Scene* scene = Scene::create();
    scene->addChild(ProbeNode::create([&](Renderer* renderer) {
        visitor = Camera::getVisitingCamera();
        for (const Case& c : cases()) {
            answers.push_back(renderer->checkVisibility(c.transform, box));
        }
        CustomCommand command;
        Mat4 ahead;
        Mat4::createTranslation(10.0f, 10.0f, -25.0f, &ahead);
        command.init(0.0f, ahead, RenderCommand::FLAGS_RENDER_AS_3D);
        depth = command.getDepth();
        expectedDepth = visitor ? visitor->getDepthInView(ahead) : -3.0f;
        EXPECT_TRUE(command.is3D());
    }));
    director->runWithScene(scene);
    frame();

    ASSERT_NE(visitor, nullptr);
    EXPECT_EQ(visitor, scene->getDefaultCamera());
    const std::vector<Case> table = cases();
    ASSERT_EQ(answers.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(answers[i], table[i].visible) << table[i].what;
    }
    EXPECT_EQ(depth, expectedDepth);
    EXPECT_GT(depth, 0.0f); // in front of the camera

    // Outside the visit no camera visits: no culling.
    for (const Case& c : cases()) {
        EXPECT_TRUE(director->getRenderer()->checkVisibility(c.transform, box)) << c.what;
    }
}

TEST_F(RendererVisibilityGLTest, AnotherCameraSeesEverything) {
    const Size box(16, 16);
    std::vector<bool> answers;
    Scene* scene = Scene::create();
    Camera* extra = Camera::create();
    extra->setCameraFlag(CameraFlag::USER1);
    scene->addChild(extra);
    ProbeNode* probe = ProbeNode::create([&](Renderer* renderer) {
        if (Camera::getVisitingCamera() == extra) {
            answers.push_back(renderer->checkVisibility(placed(500, 500), box));
        }
    });
    probe->setCameraMask(static_cast<unsigned short>(CameraFlag::USER1));
    scene->addChild(probe);
    director->runWithScene(scene);
    frame();
    EXPECT_EQ(answers, std::vector<bool>{true});
}

} // namespace
} // namespace tess
