// Circular pictures: the clipping node shows its content within the radius
// of its origin only, and saveCirCularPic writes a 2r square PNG whose
// corners are transparent, read back by ImageMagick.
#include "app/widgets/CirCularNode.h"

#include "engine/2d/Layer.h"
#include "engine/2d/Sprite.h"
#include "tests/app/widgets/WidgetsTestSupport.h"
#include "tests/support/RunProgram.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tess::test {
namespace {

// Each test starts with a fresh mask on disk; saveCirCularPic refuses to write without it, as the
// last save test shows.
class CirCularNodeGLTest : public RowsGLTest {
protected:
    void SetUp() override {
        RowsGLTest::SetUp();
        // The mask: opaque outside a centred disc of diameter 300, clear inside.
        runConvert({"-size", "300x300", "xc:black", "(", "-size", "300x300", "xc:white", "-fill", "black", "-draw",
                    "circle 149.5,149.5 149.5,0", ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite",
                    "PNG32:" + pictures + "/CirCularEraser.png"});
        writable = FileUtils::getInstance()->getWritablePath();
    }
    // Runs the save from a scheduled callback, as the player does, and lets
    // the renderer write the file in that frame.
    bool saveInFrame(Node* node, const std::string& name, float radius) {
        // Stays false if the callback never runs, so a save that was not attempted reads as a
        // failed one. The callback writes to this local by reference and therefore has to fire
        // before the function returns, which the step below brings about.
        bool result = false;
        scene->scheduleOnce([&](float) { result = CirCularNode::saveCirCularPic(node, name, radius); }, 0, "save");
        step(1.0 / 30);
        frame();
        return result;
    }
    // Gives size and channels in one string, such as "64x64 srgba"; the final "a" shows that the
    // file has an alpha channel.
    std::string identify(const std::string& path) {
        return runProgram({"identify", "-format", "%wx%h %[channels]", path}).output;
    }
    static bool exists(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0;
    }
    std::string writable;
};

TEST_F(CirCularNodeGLTest, SavedPicturesAreDiscsOnTransparentCorners) {
    picture("photo.png", 64, 64, "#ff2000");
    Sprite* photo = Sprite::create("photo.png");
    ASSERT_NE(photo, nullptr);
    // The sprite never gets a parent, so this reference keeps it alive through the frames that
    // saveInFrame runs; the release at the end balances it.
    photo->retain();
    // Centres the 64 by 64 sprite in the 2r = 64 square, so the picture fills it exactly.
    photo->setPosition(Vec2(32, 32));
    ASSERT_TRUE(saveInFrame(photo, "round_photo.png", 32));
    const std::string path = writable + "round_photo.png";
    ASSERT_TRUE(exists(path)) << path;
    EXPECT_EQ(identify(path), "64x64 srgba");
    const std::vector<uint8_t> rgba = magickPixels(path, "rgba");
    ASSERT_EQ(rgba.size(), 64u * 64u * 4u);
    // Four bytes per pixel, row by row: (32, 2) starts at (2 * 64 + 32) * 4 = 640. The size check
    // above keeps these indexes in range.
    auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * 64 + x) * 4]; };
    // (4, 4) is 28 pixels from the centre on both axes, about 39.6 away, so it lies outside the
    // radius of 32 although it is not at the very corner.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {4, 4}}) {
        EXPECT_EQ(at(x, y)[3], 0) << x << "," << y; // transparent corners
    }
    const uint8_t* centre = at(32, 32);
    EXPECT_EQ(centre[3], 255);
    EXPECT_GT(centre[0], 240);
    EXPECT_LT(centre[2], 20);
    EXPECT_EQ(at(32, 2)[3], 255); // inside the disc near its edge
    EXPECT_EQ(at(2, 32)[3], 255);
    runConvert({path, "-background", "#303030", "-flatten", "PNG24:" + artifact("circular_pic.png")});
    photo->release();
}

TEST_F(CirCularNodeGLTest, SizesFollowTheRadiusAndSmallRadiiWriteNothing) {
    picture("photo.png", 300, 300, "#20a0ff");
    Sprite* photo = Sprite::create("photo.png");
    photo->retain();
    photo->setPosition(Vec2(16, 16));
    // Just below the smallest radius accepted here: 15.9 is refused, while 16 gives a 32 by 32
    // file.
    EXPECT_FALSE(saveInFrame(photo, "tiny.png", 15.9f));
    EXPECT_FALSE(exists(writable + "tiny.png"));
    ASSERT_TRUE(saveInFrame(photo, "small.png", 16));
    EXPECT_EQ(identify(writable + "small.png"), "32x32 srgba");
    // 2r = 201.4 is cut to 201; a larger picture is cut to the square.
    photo->setPosition(Vec2(100.7f, 100.7f));
    ASSERT_TRUE(saveInFrame(photo, "odd.png", 100.7f));
    EXPECT_EQ(identify(writable + "odd.png"), "201x201 srgba");
    const std::vector<uint8_t> rgba = magickPixels(writable + "odd.png", "rgba");
    EXPECT_EQ(rgba[3], 0);
    // Alpha of the middle pixel, column 100 of row 100 in a picture 201 wide.
    EXPECT_EQ(rgba[(100 * 201 + 100) * 4 + 3], 255);
    photo->release();
}

TEST_F(CirCularNodeGLTest, WithoutTheMaskNothingIsSaved) {
    ASSERT_EQ(unlink((pictures + "/CirCularEraser.png").c_str()), 0);
    // Lookups that found the mask earlier could still be remembered; clearing them and narrowing
    // the search path to the pictures directory makes the deletion count.
    FileUtils::getInstance()->purgeCachedEntries();
    FileUtils::getInstance()->setSearchPaths({pictures + "/"});
    // The photo itself exists and loads, which leaves the absent mask as the reason for the
    // refusal.
    picture("photo.png", 64, 64, "#ff2000");
    Sprite* photo = Sprite::create("photo.png");
    photo->retain();
    photo->setPosition(Vec2(32, 32));
    EXPECT_FALSE(saveInFrame(photo, "no_mask.png", 32));
    EXPECT_FALSE(exists(writable + "no_mask.png"));
    photo->release();
}

TEST_F(CirCularNodeGLTest, TheClippingNodeShowsContentWithinItsRadiusOnly) {
    CirCularNode* node = CirCularNode::create(40);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getClipNode(), nullptr);
    ASSERT_NE(node->getStencil(), nullptr);
    EXPECT_FALSE(node->isInverted());
    EXPECT_FLOAT_EQ(node->getAlphaThreshold(), 1);
    LayerColor* content = LayerColor::create(Color4B(255, 0, 0, 255), 200, 200);
    // Centres the 200 by 200 layer on the node's origin. It reaches far beyond the radius of 40 on
    // all sides, so any edge seen below comes from the clipping.
    content->setPosition(Vec2(-100, -100));
    node->setClipNode(content);
    EXPECT_EQ(node->getClipNode(), content);
    node->setPosition(Vec2(320, 400));
    scene->addChild(node);
    screenshot("circular_node.png");
    EXPECT_EQ(window->pixelAt(320, 400), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(window->pixelAt(355, 400).r, 255);
    EXPECT_EQ(window->pixelAt(320, 437).r, 255);
    EXPECT_EQ(window->pixelAt(365, 400).r, 0);
    // A square clip of half-width 40 would still show this point, 30 along each axis; only a round
    // one hides it.
    EXPECT_EQ(window->pixelAt(350, 430).r, 0); // 42 from the centre

    // A second node is held; the first stays among the children, clipped.
    LayerColor* second = LayerColor::create(Color4B(0, 255, 0, 255), 20, 20);
    node->setClipNode(second);
    EXPECT_EQ(node->getClipNode(), second);
    EXPECT_EQ(content->getParent(), node);
    frame();
    EXPECT_EQ(window->pixelAt(330, 400).g, 255);
    // The second layer starts at the node's origin and extends right and up, so 20 to the left the
    // first layer still shows red.
    EXPECT_EQ(window->pixelAt(300, 400).r, 255);

    CirCularNode* made = CirCularNode::create(30, LayerColor::create(Color4B::WHITE, 10, 10));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->getClipNode(), nullptr);
}

} // namespace
} // namespace tess::test
