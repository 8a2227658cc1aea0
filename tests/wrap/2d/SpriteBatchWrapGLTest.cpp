// Draw calls of sprites and batch nodes, counted through the linker: this
// program is linked with --wrap=glDrawElements, so every indexed draw the
// engine issues lands in __wrap_glDrawElements here, is counted, and goes
// on to the real one.
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/SpriteSheetTestSupport.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <GL/glew.h>

namespace {
int g_drawElements = 0;
} // namespace

extern "C" {
void GLAPIENTRY __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void GLAPIENTRY __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ++g_drawElements;
    __real_glDrawElements(mode, count, type, indices);
}
}

namespace tess::test {
namespace {

class SpriteBatchWrapGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        FileUtils::getInstance()->addSearchPath(home.path());
        SpriteFrameCache::destroyInstance();
        SheetDescription sheet;
        sheet.frames.push_back({"a.png", 8, 8, 0, 0, 8, 8, 0, 0, false, {}});
        sheet.frames.push_back({"b.png", 8, 8, 0, 0, 8, 8, 8, 0, true, {}});
        writeSpriteSheet(2, sheet, home.file("sheet.plist"), home.file("sheet.png"));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
        runConvert({"-size", "8x8", "xc:red", "PNG32:" + home.file("other.png")});
        scene = Scene::create();
        director->runWithScene(scene);
        frame(); // the scene enters
        // What an empty scene draws by itself (the camera's background).
        g_drawElements = 0;
        frame();
        emptySceneDraws = g_drawElements;
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        DirectorGLTest::TearDown();
    }
    Sprite* sprite(int i) {
        Sprite* s = Sprite::createWithSpriteFrameName(i % 2 ? "b.png" : "a.png");
        s->setPosition(float(4 + (i * 7) % 56), float(4 + (i * 13) % 56));
        return s;
    }
    // glDrawElements calls of one frame beyond an empty scene's.
    int drawsInAFrame() {
        g_drawElements = 0;
        frame();
        return g_drawElements - emptySceneDraws;
    }

    TempHome home;
    int emptySceneDraws = 0;
    Scene* scene = nullptr;
};

TEST_F(SpriteBatchWrapGLTest, ABatchNodeDrawsAllItsSpritesWithOneCall) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sprite(0)->getTexture(), 0);
    scene->addChild(batch);
    for (int i = 0; i < 200; ++i) batch->addChild(sprite(i));
    // Children of batched sprites share the call.
    batch->getChildren().at(0)->addChild(sprite(1));
    EXPECT_EQ(drawsInAFrame(), 1);

    SpriteBatchNode* second = SpriteBatchNode::createWithTexture(sprite(0)->getTexture(), 0);
    scene->addChild(second);
    second->addChild(sprite(3));
    EXPECT_EQ(drawsInAFrame(), 2);
}

TEST_F(SpriteBatchWrapGLTest, LooseSpritesShareACallWhileTheirTextureStaysTheSame) {
    for (int i = 0; i < 200; ++i) scene->addChild(sprite(i));
    EXPECT_EQ(drawsInAFrame(), 1);

    // Alternating textures break every run.
    scene->removeAllChildren();
    for (int i = 0; i < 6; ++i) {
        scene->addChild(i % 2 ? Sprite::create("other.png") : sprite(i));
    }
    EXPECT_EQ(drawsInAFrame(), 6);
}

TEST_F(SpriteBatchWrapGLTest, AnEmptyBatchNodeDrawsNothing) {
    scene->addChild(SpriteBatchNode::createWithTexture(sprite(0)->getTexture(), 0));
    EXPECT_EQ(drawsInAFrame(), 0);
}

} // namespace
} // namespace tess::test
