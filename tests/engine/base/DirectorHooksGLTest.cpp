// The Director's hooks into the layers below it answer for that Director
// while it lives and are all gone once it is destroyed.
#include "engine/base/DirectorHooks.h"

#include "engine/base/Event.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/base/DirectorTestSupport.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

using DirectorHooksGLTest = DirectorGLTest;

TEST_F(DirectorHooksGLTest, AnswerForTheLivingDirector) {
    EXPECT_EQ(tess::DirectorHooks::installedFor(), director);
    EXPECT_EQ(TextureCache::getInstance(), director->getTextureCache());
    director->setContentScaleFactor(2.0f);
    EXPECT_FLOAT_EQ(Texture2D::getContentScaleFactor(), 2.0f);
    EXPECT_NE(GL::getMatrixStackResetHook(), nullptr);
    EXPECT_TRUE(static_cast<bool>(GLView::hooks().dispatchEvent));
    EXPECT_TRUE(static_cast<bool>(GLView::hooks().designResolutionChanged));
    // A view point turns into a scene point through the Director: y flips
    // (through the default camera's perspective, to within a tenth of a point).
    const Vec2 scenePoint = convertViewToScene(Vec2(10.0f, 0.0f));
    EXPECT_NEAR(scenePoint.x, 10.0f, 0.1f);
    EXPECT_NEAR(scenePoint.y, kHeight, 0.1f);
}

TEST_F(DirectorHooksGLTest, AreAllResetWhenTheDirectorIsDestroyed) {
    bool backgroundHeard = false;
    GLView::hooks().didEnterBackground = [&] { backgroundHeard = true; };
    purge();

    EXPECT_EQ(tess::DirectorHooks::installedFor(), nullptr);
    EXPECT_EQ(TextureCache::getInstanceSource(), nullptr);
    EXPECT_EQ(TextureCache::getInstance(), nullptr);
    EXPECT_FLOAT_EQ(Texture2D::getContentScaleFactor(), 1.0f);
    EXPECT_EQ(GL::getMatrixStackResetHook(), nullptr);
    EXPECT_EQ(GL::getBlendStateMirrorHook(), nullptr);
    EXPECT_FALSE(static_cast<bool>(GLView::hooks().dispatchEvent));
    EXPECT_FALSE(static_cast<bool>(GLView::hooks().designResolutionChanged));
    EXPECT_FALSE(static_cast<bool>(GLView::hooks().setViewport));
    EXPECT_FALSE(static_cast<bool>(GLView::hooks().setDefaultViewport));
    const Vec2 unchanged = convertViewToScene(Vec2(10.0f, 20.0f));
    EXPECT_FLOAT_EQ(unchanged.x, 10.0f);
    EXPECT_FLOAT_EQ(unchanged.y, 20.0f);

    // The application's own window hooks stay.
    ASSERT_TRUE(static_cast<bool>(GLView::hooks().didEnterBackground));
    GLView::hooks().didEnterBackground();
    EXPECT_TRUE(backgroundHeard);
    GLView::hooks().didEnterBackground = nullptr;
}

TEST_F(DirectorHooksGLTest, ANewDirectorInstallsThemAgain) {
    purge();
    director = Director::getInstance();
    EXPECT_EQ(tess::DirectorHooks::installedFor(), director);
    EXPECT_EQ(TextureCache::getInstance(), director->getTextureCache());
    view = NullView::create(kWidth, kHeight);
    director->setOpenGLView(view);
}

TEST_F(DirectorHooksGLTest, ResetForAnotherDirectorLeavesThemInPlace) {
    tess::DirectorHooks::reset(nullptr);
    EXPECT_EQ(tess::DirectorHooks::installedFor(), director);
    EXPECT_EQ(TextureCache::getInstance(), director->getTextureCache());
}

} // namespace
} // namespace tess::test
