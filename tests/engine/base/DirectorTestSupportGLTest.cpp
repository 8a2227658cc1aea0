// The Director test fixture starts from the Director's own answers to the
// layers below it, whatever an earlier test in the same program left there:
// font and cache tests stand in a texture cache of their own and put back a
// neutral one while the Director they used lives on.
#include "engine/2d/Sprite.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/TempHome.h"

namespace tess::test {
namespace {

class DirectorAfterACacheTestGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        // What such a test leaves behind: a live Director, no cache source.
        Director::getInstance();
        TextureCache::setInstanceSource(nullptr);
        Texture2D::setContentScaleFactorSource(nullptr);
        DirectorGLTest::SetUp();
    }
    TempHome home;
};

TEST_F(DirectorAfterACacheTestGLTest, PicturesLoadThroughTheDirectorsCache) {
    ASSERT_NE(director->getTextureCache(), nullptr);
    EXPECT_EQ(TextureCache::getInstance(), director->getTextureCache());
    const std::string picture = home.file("grey.png");
    runConvert({"-size", "8x8", "xc:#808080", "PNG32:" + picture});
    Sprite* sprite = Sprite::create(picture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey(picture), sprite->getTexture());
}

TEST_F(DirectorAfterACacheTestGLTest, TexturesFollowTheDirectorsContentScale) {
    director->setContentScaleFactor(2.0f);
    const std::string picture = home.file("wide.png");
    runConvert({"-size", "16x8", "xc:#808080", "PNG32:" + picture});
    Texture2D* texture = director->getTextureCache()->addImage(picture);
    ASSERT_NE(texture, nullptr);
    EXPECT_FLOAT_EQ(texture->getContentSize().width, 8.0f) << "16 pixels at two pixels a point";
    director->setContentScaleFactor(1.0f);
}

} // namespace
} // namespace tess::test
