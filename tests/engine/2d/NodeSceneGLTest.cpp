// What needs a camera or a scene, which need GL (a camera's background
// brush loads a program): the camera mask against the visiting camera, and
// finding the scene at the root of a tree.
#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"

#include "tests/engine/2d/NodeTestSupport.h"
#include "tests/support/GLTestWindow.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

class NodeSceneGLTest : public GLTest {
protected:
    void TearDown() override {
        Camera::_visitingCamera = nullptr;
        drainAutoreleasePool();
    }
    JNode* make(const std::string& name) { return JNode::create(name, &journal); }
    Journal draws() const { return only(journal, "draw:"); }

    Journal journal;
};

TEST_F(NodeSceneGLTest, MaskDecidesOnlyTheNodesOwnDraw) {
    ASSERT_NE(window, nullptr);
    JNode* root = make("root");
    JNode* second = make("second");
    JNode* both = make("both");
    root->addChild(second);
    root->addChild(both);
    second->setCameraMask(2, false);
    both->setCameraMask(3, false);

    Camera* camera = Camera::create();
    ASSERT_NE(camera, nullptr);
    camera->setCameraFlag(CameraFlag::USER1);
    Camera::_visitingCamera = camera;
    EXPECT_FALSE(root->isVisitableByVisitingCamera());
    root->visit(nullptr, Mat4::IDENTITY, 0);
    // root (mask 1) is not drawn, but its children are still visited.
    EXPECT_EQ(draws(), (Journal{"draw:second", "draw:both"}));

    journal.clear();
    Camera::_visitingCamera = nullptr;
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(draws(), (Journal{"draw:root", "draw:second", "draw:both"}));
}

TEST_F(NodeSceneGLTest, SceneIsFoundFromAnyDescendantButNotFromItself) {
    ASSERT_NE(window, nullptr);
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    Node* panel = make("panel");
    Node* button = make("button");
    scene->addChild(panel);
    panel->addChild(button);
    EXPECT_EQ(button->getScene(), scene);
    EXPECT_EQ(panel->getScene(), scene);
    EXPECT_EQ(scene->getScene(), nullptr);

    Node* plainRoot = make("root");
    Node* child = make("child");
    plainRoot->addChild(child);
    EXPECT_EQ(child->getScene(), nullptr);
}

} // namespace
} // namespace tess::test
