// A frame drawn in part under an opaque picture: what the picture covers is
// not drawn (the page under it, the clip around it, the frame's clear), and
// the frame still looks as the whole frame would. Anything that leaves a
// pixel of the rectangle to what is under the picture draws everything.
#include "tests/engine/base/DirectorTestSupport.h"

#include "engine/2d/Layer.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Clock.h"
#include "engine/base/FrameDirty.h"
#include "engine/math/AffineTransform.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tess::test {
namespace {

constexpr int64_t kCoverFrameMicros = 16000;
constexpr int kCoverSide = 4; // texture pixels a side
// The picture: 16x16 pixels from (16, 17); the overlay drawn over its top
// right corner, 4x4 pixels.
constexpr GLuint kPicturePixels = 256;
constexpr GLuint kOverlayPixels = 16;

std::vector<unsigned char> coverSolid(unsigned char r, unsigned char g, unsigned char b) {
    return solidRgba(kCoverSide * kCoverSide, r, g, b);
}

// A node whose subtree is drawn as 3D.
class In3D : public Node {
public:
    static In3D* create() {
        auto* node = new In3D();
        node->init();
        node->autorelease();
        return node;
    }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        Node::visit(renderer, parentTransform, parentFlags | Node::FLAGS_RENDER_AS_3D);
    }
};

// A sprite that counts the frames that asked it to draw.
class CountingSprite : public Sprite {
public:
    static CountingSprite* create(Texture2D* texture) {
        auto* sprite = new CountingSprite();
        sprite->initWithTexture(texture);
        sprite->autorelease();
        return sprite;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        ++draws;
        Sprite::draw(renderer, transform, flags);
    }
    int draws = 0;
};

class FrameCoverTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        director->setFrameCheck(false); // whatever the environment asks
        view->bufferAge = 1;
        Clock::setManual(1700000000LL * 1000000LL, 0);
        scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(0, 0, 80, 255), kWidth, kHeight));
        texture = makeTexture(255, 0, 0);
        grey = makeTexture(128, 128, 128);
        area = ui::Layout::create();
        area->setClippingEnabled(true);
        area->setClippingType(ui::Layout::ClippingType::STENCIL);
        area->setContentSize(Size(40, 30));
        area->setPosition(Vec2(4, 10));
        scene->addChild(area);
        placeholder = Sprite::createWithTexture(grey);
        placeholder->setScale(4.0f);
        placeholder->setPosition(Vec2(20, 15));
        area->addChild(placeholder);
        picture = Sprite::createWithTexture(texture);
        picture->setScale(4.0f);
        picture->setPosition(Vec2(20, 15)); // 16..32 across, 17..33 up
        opaque = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)
                     ->clone();
        opaque->setOpaqueOutput(true); // an opaque texture at full opacity
        picture->setGLProgramState(opaque);
        area->addChild(picture);
        overlay = LayerColor::create(Color4B(255, 255, 255, 128), 4, 4);
        overlay->setPosition(Vec2(28, 29));
        scene->addChild(overlay, 1);
        director->runWithScene(scene);
        settle();
    }

    void TearDown() override {
        for (Texture2D* made : {texture, grey}) {
            if (made) {
                made->release();
            }
        }
        Clock::useSystem();
        DirectorGLTest::TearDown();
    }

    static Texture2D* makeTexture(unsigned char r, unsigned char g, unsigned char b) {
        auto* made = new Texture2D();
        const std::vector<unsigned char> bytes = coverSolid(r, g, b);
        EXPECT_TRUE(made->initWithData(bytes.data(), static_cast<int64_t>(bytes.size()),
                                       Texture2D::PixelFormat::RGBA8888, kCoverSide, kCoverSide,
                                       Size(kCoverSide, kCoverSide)));
        return made;
    }

    void settle() {
        for (int i = 0; i < 5; ++i) {
            Clock::advance(kCoverFrameMicros);
            director->mainLoop();
        }
    }

    // The pixels the picture may light, as the video player marks them.
    FrameRect pictureRect() const {
        const Size size = picture->getContentSize();
        return view
            ->windowCoverageOf(
                RectApplyTransform(Rect(0.0f, 0.0f, size.width, size.height), picture->getNodeToWorldTransform()))
            .possible;
    }

    // New pixels in the picture's texture, only `where` marked, one frame;
    // the samples written meanwhile.
    GLuint newPicture(const FrameRect& where, unsigned char r, unsigned char g, unsigned char b) {
        const std::vector<unsigned char> bytes = coverSolid(r, g, b);
        GL::bindTexture2D(texture->getName());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kCoverSide, kCoverSide, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        FrameDirty::clear();
        FrameDirty::markRect(where);
        Clock::advance(kCoverFrameMicros);
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        director->mainLoop();
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        glDeleteQueries(1, &query);
        return samples;
    }

    // Depth written into the back buffer behind the engine's back.
    static void paintDepth(const FrameRect& where, float depth) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(where.x, where.y, where.width, where.height);
        glDepthMask(GL_TRUE);
        glClearDepth(depth);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glDisable(GL_SCISSOR_TEST);
    }
    static float depthAt(int x, int y) {
        float depth = -1.0f;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }

    Rgba at(int x, int y) const { return window->pixelAt(x, y); }

public: // what the tables reach
    Scene* scene = nullptr;
    Texture2D* texture = nullptr;
    Texture2D* grey = nullptr;
    ui::Layout* area = nullptr;
    Sprite* placeholder = nullptr;
    Sprite* picture = nullptr;
    LayerColor* overlay = nullptr;
    GLProgramState* opaque = nullptr;
    int markMargin = 0; // pixels the mark reaches past the picture
};

struct Cover {
    const char* name;
    std::function<void(FrameCoverTest&)> change; // made before the frames
    bool covers;
};

void PrintTo(const Cover& cover, std::ostream* out) { *out << cover.name; }

class FrameCoverCaseTest : public FrameCoverTest, public ::testing::WithParamInterface<Cover> {};

TEST_P(FrameCoverCaseTest, ThePageUnderAnOpaquePictureIsLeftOutAndTheFrameLooksWhole) {
    GetParam().change(*this);
    settle();
    FrameRect mark = pictureRect();
    mark = FrameRect{mark.x - markMargin, mark.y - markMargin, mark.width + 2 * markMargin,
                     mark.height + 2 * markMargin};

    // Each partial frame compared with the whole frame drawn over it.
    director->setFrameCheck(true);
    settle();
    const unsigned int partial = director->getPartialFrames();
    (void)newPicture(mark, 0, 0, 255);
    (void)newPicture(mark, 0, 255, 0);
    EXPECT_EQ(partial + 2, director->getPartialFrames()) << GetParam().name;
    EXPECT_EQ(0u, director->getFrameCheckPartialMisses()) << GetParam().name;
    EXPECT_EQ(0u, director->getFrameCheckMisses()) << GetParam().name;
    director->setFrameCheck(false);

    const GLuint samples = newPicture(mark, 255, 0, 255);
    if (GetParam().covers) {
        EXPECT_EQ(kPicturePixels + kOverlayPixels, samples)
            << GetParam().name << ": the picture and what is drawn over it, nothing under it";
    } else {
        EXPECT_GT(samples, kPicturePixels + kOverlayPixels + 200) << GetParam().name << ": the page under it too";
    }
    if (GetParam().covers) {
        EXPECT_EQ((Rgba{255, 0, 255, 255}), at(20, 21)) << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Covers, FrameCoverCaseTest,
    ::testing::Values(
        Cover{"an opaque picture in a clip holding it", [](FrameCoverTest&) {}, true},
        Cover{"turned a quarter", [](FrameCoverTest& t) { t.picture->setRotation(90.0f); }, true},
        Cover{"upside down", [](FrameCoverTest& t) { t.picture->setRotation(180.0f); }, true},
        Cover{"drawn without blending", [](FrameCoverTest& t) { t.picture->setBlendFunc(BlendFunc::DISABLE); },
              true},
        Cover{"in a scissor clip holding it",
              [](FrameCoverTest& t) { t.area->setClippingType(ui::Layout::ClippingType::SCISSOR); }, true},
        Cover{"in no clip", [](FrameCoverTest& t) { t.area->setClippingEnabled(false); }, true},
        Cover{"a program not said to be opaque",
              [](FrameCoverTest& t) {
                  t.picture->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
                      GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
              },
              false},
        Cover{"at opacity 254", [](FrameCoverTest& t) { t.picture->setOpacity(254); }, false},
        Cover{"turned 30 degrees", [](FrameCoverTest& t) { t.picture->setRotation(30.0f); }, false},
        Cover{"blended additively", [](FrameCoverTest& t) { t.picture->setBlendFunc(BlendFunc::ADDITIVE); },
              false},
        Cover{"a mark reaching past it", [](FrameCoverTest& t) { t.markMargin = 2; }, false},
        Cover{"in a stencil clip cutting it", [](FrameCoverTest& t) { t.area->setContentSize(Size(24, 30)); },
              false},
        Cover{"in a scissor clip cutting it",
              [](FrameCoverTest& t) {
                  t.area->setClippingType(ui::Layout::ClippingType::SCISSOR);
                  t.area->setContentSize(Size(24, 30));
              },
              false}),
    [](const ::testing::TestParamInfo<Cover>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The frame's clear is left out only where the picture covers the rectangle
// and nothing drawn in the frame uses depth.
TEST_F(FrameCoverTest, TheFramesClearIsLeftOutOnlyUnderACoverAndWithoutDepth) {
    const FrameRect mark = pictureRect();
    paintDepth(mark, 0.5f);
    (void)newPicture(mark, 0, 0, 255);
    EXPECT_FLOAT_EQ(0.5f, depthAt(20, 21)) << "covered: not cleared";
    EXPECT_EQ((Rgba{0, 0, 255, 255}), at(20, 21));

    // 3D drawing in a clipped group elsewhere in the rectangle.
    auto* corner = ui::Layout::create();
    corner->setClippingEnabled(true);
    corner->setContentSize(Size(8, 8));
    corner->setPosition(Vec2(12, 13)); // 12..20 across, 13..21 up: meets the rectangle
    In3D* deep = In3D::create();
    deep->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 8, 8));
    corner->addChild(deep);
    scene->addChild(corner);
    settle();
    paintDepth(mark, 0.5f);
    (void)newPicture(mark, 255, 0, 0);
    EXPECT_FLOAT_EQ(1.0f, depthAt(20, 21)) << "3D in the frame: cleared";
    corner->removeFromParent();
    settle();

    // Not covered.
    picture->setOpacity(254);
    settle();
    paintDepth(mark, 0.5f);
    (void)newPicture(mark, 0, 255, 0);
    EXPECT_FLOAT_EQ(1.0f, depthAt(20, 21)) << "not covered: cleared";
}

// A clipped subtree wholly outside the frame's rectangle is not visited; one
// that reaches a row into it is. The child reaches into the rectangle, where
// the clip hides it.
TEST_F(FrameCoverTest, AClippedSubtreeOutsideTheRectangleIsNotVisited) {
    struct Case {
        ui::Layout::ClippingType type;
        float top; // of the clip, in window pixels
        bool visited;
    };
    const FrameRect mark = pictureRect(); // from row 17
    for (const Case& c : {Case{ui::Layout::ClippingType::SCISSOR, 17.0f, false},
                          Case{ui::Layout::ClippingType::SCISSOR, 18.0f, true},
                          Case{ui::Layout::ClippingType::STENCIL, 17.0f, false},
                          Case{ui::Layout::ClippingType::STENCIL, 18.0f, true}}) {
        const std::string name = std::string(c.type == ui::Layout::ClippingType::SCISSOR ? "scissor" : "stencil") +
                                 " to row " + std::to_string(static_cast<int>(c.top));
        auto* list = ui::Layout::create();
        list->setClippingEnabled(true);
        list->setClippingType(c.type);
        list->setContentSize(Size(60, c.top - 2.0f));
        list->setPosition(Vec2(2, 2));
        CountingSprite* row = CountingSprite::create(grey);
        row->setScale(4.0f);
        row->setPosition(Vec2(22, c.top + 2.0f)); // above the clip's top
        list->addChild(row);
        scene->addChild(list, 2);
        director->setFrameCheck(false);
        settle();
        row->draws = 0;
        (void)newPicture(mark, 0, 0, 255);
        EXPECT_EQ(c.visited ? 1 : 0, row->draws) << name;

        director->setFrameCheck(true);
        settle();
        (void)newPicture(mark, 0, 255, 0);
        EXPECT_EQ(0u, director->getFrameCheckPartialMisses()) << name;
        director->setFrameCheck(false);
        list->removeFromParent();
        settle();
    }
}

} // namespace
} // namespace tess::test
