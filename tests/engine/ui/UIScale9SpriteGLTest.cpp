// Nine-slice sprites in a real window. The picture is a 30 x 24 grid of
// nine 10 x 8 cells of distinct colours, written by ImageMagick, also
// stored a quarter turn clockwise (as sheet packers store frames), with the
// top row trimmed away, and as a nine-patch picture with its marker border.
// The geometry of the pieces is checked as a table; whole frames are drawn
// with nearest filtering and compared pixel for pixel with the picture the
// stretching should give. Screenshots go to test-artifacts/.
#include "engine/ui/UIScale9Sprite.h"

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <cmath>
#include <sstream>

namespace tess::test {
namespace {

using ui::Scale9Sprite;

constexpr int kCellWidth = 10, kCellHeight = 8;
constexpr int kGridWidth = 3 * kCellWidth, kGridHeight = 3 * kCellHeight;

// The grid's cells, top row first, in the pieces' field order.
const Rgba kCells[9] = {
    {255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},   // top-left, top, top-right
    {255, 255, 0, 255}, {255, 255, 255, 255}, {0, 255, 255, 255}, // left, centre, right
    {255, 0, 255, 255}, {255, 128, 0, 255}, {128, 0, 255, 255}, // bottom-left, bottom, bottom-right
};
const char* const kCellColours[9] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#ffffff",
                                     "#00ffff", "#ff00ff", "#ff8000", "#8000ff"};
enum Piece { TL, T, TR, L, C, R, BL, B, BR };
const Rgba kBlack{0, 0, 0, 255};

// Exposes the pieces of a node made through this class.
class ProbeSprite : public Scale9Sprite {
public:
    static ProbeSprite* make() {
        auto* node = new ProbeSprite();
        node->init();
        node->autorelease();
        return node;
    }
    Sprite* piece(int index) { return *pieceField(index); }
    size_t pieceCount() const { return static_cast<size_t>(_protectedChildren.size()); }
    // Places the pieces as the next draw would.
    void place() { sortAllProtectedChildren(); }
};

// Where a piece is drawn in its node's space, and what it shows.
struct PieceGeometry {
    bool present = false;
    Rect drawn;     // node space, y up
    Rect texture;   // texture rectangle, points, y down
};

std::string describe(const Rect& r) {
    std::ostringstream out;
    out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
    return out.str();
}

void expectRect(const Rect& expected, const Rect& actual, const std::string& what) {
    EXPECT_TRUE(std::fabs(expected.origin.x - actual.origin.x) < 1e-4f &&
                std::fabs(expected.origin.y - actual.origin.y) < 1e-4f &&
                std::fabs(expected.size.width - actual.size.width) < 1e-4f &&
                std::fabs(expected.size.height - actual.size.height) < 1e-4f)
        << what << ": expected " << describe(expected) << ", got " << describe(actual);
}

// A painted rectangle of the expected frame, in window pixels, y up.
struct Paint {
    int x, y, width, height;
    Rgba colour;
};

class Scale9SpriteGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        FileUtils::getInstance()->addSearchPath(home.path());
        SpriteFrameCache::destroyInstance();
        scene = Scene::create();
        director->runWithScene(scene);
        writePictures();
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        DirectorGLTest::TearDown();
    }

    void writePictures() {
        std::vector<std::string> args;
        for (int row = 0; row < 3; ++row) {
            args.insert(args.end(), {"(", "-size", std::to_string(kCellWidth) + "x" + std::to_string(kCellHeight)});
            for (int column = 0; column < 3; ++column) args.push_back(std::string("xc:") + kCellColours[row * 3 + column]);
            args.insert(args.end(), {"+append", ")"});
        }
        args.insert(args.end(), {"-append", "+repage", "PNG32:" + home.file("grid.png")});
        runConvert(args);
        // Clockwise, as packers store a rotated frame.
        runConvert({home.file("grid.png"), "-rotate", "90", "+repage", "PNG32:" + home.file("turned.png")});
        // Marker border: the centre column's band along the top row, the
        // centre row's band down the left column.
        runConvert({home.file("grid.png"), "-bordercolor", "none", "-border", "1", "+repage", "-fill", "black",
                    "-draw", "line 11,0 20,0", "-draw", "line 0,9 0,16", "PNG32:" + home.file("patch.9.png")});
    }

    // Nearest filtering, so that every drawn pixel is one texel's colour.
    Texture2D* texture(const std::string& name) {
        Texture2D* t = director->getTextureCache()->addImage(name);
        EXPECT_NE(t, nullptr) << name;
        if (t) t->setAliasTexParameters();
        return t;
    }
    // The grid stored turned, as a frame of 30 x 24 points.
    SpriteFrame* turnedFrame() {
        return SpriteFrame::createWithTexture(texture("turned.png"), Rect(0, 0, kGridWidth, kGridHeight), true,
                                              Vec2::ZERO, Size(kGridWidth, kGridHeight));
    }
    // The grid without its top row: the kept part sits 4 points below the
    // picture's centre (offset y up).
    SpriteFrame* trimmedFrame() {
        return SpriteFrame::createWithTexture(texture("grid.png"), Rect(0, kCellHeight, kGridWidth, 2 * kCellHeight),
                                              false, Vec2(0, -kCellHeight / 2.0f), Size(kGridWidth, kGridHeight));
    }
    // The same trimmed frame out of the turned picture: the kept rows are
    // the turned picture's left 16 columns.
    SpriteFrame* trimmedTurnedFrame() {
        return SpriteFrame::createWithTexture(texture("turned.png"), Rect(0, 0, kGridWidth, 2 * kCellHeight), true,
                                              Vec2(0, -kCellHeight / 2.0f), Size(kGridWidth, kGridHeight));
    }

    std::vector<PieceGeometry> geometryOf(ProbeSprite* node) {
        node->place();
        std::vector<PieceGeometry> out(9);
        for (int i = 0; i < 9; ++i) {
            if (Sprite* piece = node->piece(i)) {
                out[i].present = true;
                out[i].drawn = piece->getBoundingBox();
                out[i].texture = piece->getTextureRect();
            }
        }
        return out;
    }

    // Draws one frame and compares every pixel with the painted rectangles
    // (later ones over earlier ones, black elsewhere).
    void expectFrame(const std::vector<Paint>& paints, const std::string& name) {
        frame();
        window->savePNG(artifact("scale9-" + name + ".png"));
        const int width = window->framebufferWidth(), height = window->framebufferHeight();
        std::vector<Rgba> expected(size_t(width * height), kBlack);
        for (const Paint& p : paints) {
            for (int y = std::max(p.y, 0); y < std::min(p.y + p.height, height); ++y) {
                for (int x = std::max(p.x, 0); x < std::min(p.x + p.width, width); ++x) {
                    expected[size_t(y * width + x)] = p.colour;
                }
            }
        }
        const std::vector<Rgba> actual = window->readPixels();
        ASSERT_EQ(actual.size(), expected.size());
        int mismatches = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = size_t(y * width + x);
                if (!(actual[i] == expected[i]) && ++mismatches <= 5) {
                    ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is " << actual[i] << ", expected "
                                  << expected[i];
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << name << ": pixels differing from the expected stretch";
    }

    // The grid's nine cells stretched over (x, y, width, height) with
    // corners of cw x ch: column widths cw, width - 2cw, cw; row heights
    // likewise.
    static std::vector<Paint> stretchedGrid(int x, int y, int width, int height, int cw = kCellWidth,
                                            int ch = kCellHeight) {
        const int xs[3] = {x, x + cw, x + width - cw};
        const int ws[3] = {cw, width - 2 * cw, cw};
        const int ys[3] = {y + height - ch, y + ch, y}; // top row first
        const int hs[3] = {ch, height - 2 * ch, ch};
        std::vector<Paint> out;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                out.push_back({xs[column], ys[row], ws[column], hs[row], kCells[row * 3 + column]});
            }
        }
        return out;
    }

    Scale9Sprite* show(Scale9Sprite* node, const Size& size, float x = 32, float y = 32) {
        EXPECT_NE(node, nullptr);
        if (node == nullptr) return nullptr;
        if (size.width > 0) node->setPreferredSize(size);
        node->setPosition(x, y);
        scene->addChild(node);
        return node;
    }

    TempHome home;
    Scene* scene = nullptr;
};

TEST_F(Scale9SpriteGLTest, PiecesAreCutAndPlacedByTheCapInsets) {
    struct Case {
        const char* name;
        std::function<bool(ProbeSprite*)> init;
        Size size; // zero: the natural size
        PieceGeometry pieces[9];
    };
    auto upright = [](float x, float y, float w, float h, float tx, float ty, float tw, float th) {
        return PieceGeometry{true, Rect(x, y, w, h), Rect(tx, ty, tw, th)};
    };
    const PieceGeometry none;
    // A frame stored turned keeps the unrotated sizes; its cells lie at
    // (24 - y - height, x) of the turned picture.
    const Case cases[] = {
        {"middle third stretched",
         [](ProbeSprite* n) { return n->initWithFile("grid.png"); },
         Size(100, 50),
         {upright(0, 42, 10, 8, 0, 0, 10, 8), upright(10, 42, 80, 8, 10, 0, 10, 8),
          upright(90, 42, 10, 8, 20, 0, 10, 8), upright(0, 8, 10, 34, 0, 8, 10, 8),
          upright(10, 8, 80, 34, 10, 8, 10, 8), upright(90, 8, 10, 34, 20, 8, 10, 8),
          upright(0, 0, 10, 8, 0, 16, 10, 8), upright(10, 0, 80, 8, 10, 16, 10, 8),
          upright(90, 0, 10, 8, 20, 16, 10, 8)}},
        {"given cap insets",
         [](ProbeSprite* n) { return n->initWithFile(Rect(4, 2, 20, 16), "grid.png"); },
         Size(40, 30),
         {upright(0, 28, 4, 2, 0, 0, 4, 2), upright(4, 28, 30, 2, 4, 0, 20, 2),
          upright(34, 28, 6, 2, 24, 0, 6, 2), upright(0, 6, 4, 22, 0, 2, 4, 16),
          upright(4, 6, 30, 22, 4, 2, 20, 16), upright(34, 6, 6, 22, 24, 2, 6, 16),
          upright(0, 0, 4, 6, 0, 18, 4, 6), upright(4, 0, 30, 6, 4, 18, 20, 6),
          upright(34, 0, 6, 6, 24, 18, 6, 6)}},
        // A 15 x 12 part of the picture: its thirds are 5 x 4.
        {"rectangle of the picture",
         [](ProbeSprite* n) { return n->initWithFile("grid.png", Rect(10, 8, 15, 12)); },
         Size(),
         {upright(0, 8, 5, 4, 10, 8, 5, 4), upright(5, 8, 5, 4, 15, 8, 5, 4), upright(10, 8, 5, 4, 20, 8, 5, 4),
          upright(0, 4, 5, 4, 10, 12, 5, 4), upright(5, 4, 5, 4, 15, 12, 5, 4),
          upright(10, 4, 5, 4, 20, 12, 5, 4), upright(0, 0, 5, 4, 10, 16, 5, 4),
          upright(5, 0, 5, 4, 15, 16, 5, 4), upright(10, 0, 5, 4, 20, 16, 5, 4)}},
        {"frame stored turned",
         [this](ProbeSprite* n) { return n->initWithSpriteFrame(turnedFrame()); },
         Size(50, 40),
         {upright(0, 32, 10, 8, 16, 0, 10, 8), upright(10, 32, 30, 8, 16, 10, 10, 8),
          upright(40, 32, 10, 8, 16, 20, 10, 8), upright(0, 8, 10, 24, 8, 0, 10, 8),
          upright(10, 8, 30, 24, 8, 10, 10, 8), upright(40, 8, 10, 24, 8, 20, 10, 8),
          upright(0, 0, 10, 8, 0, 0, 10, 8), upright(10, 0, 30, 8, 0, 10, 10, 8),
          upright(40, 0, 10, 8, 0, 20, 10, 8)}},
        {"trimmed frame: the trimmed-away row makes no pieces",
         [this](ProbeSprite* n) { return n->initWithSpriteFrame(trimmedFrame()); },
         Size(),
         {none, none, none, upright(0, 8, 10, 8, 0, 8, 10, 8), upright(10, 8, 10, 8, 10, 8, 10, 8),
          upright(20, 8, 10, 8, 20, 8, 10, 8), upright(0, 0, 10, 8, 0, 16, 10, 8),
          upright(10, 0, 10, 8, 10, 16, 10, 8), upright(20, 0, 10, 8, 20, 16, 10, 8)}},
        {"trimmed frame stored turned",
         [this](ProbeSprite* n) { return n->initWithSpriteFrame(trimmedTurnedFrame()); },
         Size(),
         {none, none, none, upright(0, 8, 10, 8, 8, 0, 10, 8), upright(10, 8, 10, 8, 8, 10, 10, 8),
          upright(20, 8, 10, 8, 8, 20, 10, 8), upright(0, 0, 10, 8, 0, 0, 10, 8),
          upright(10, 0, 10, 8, 0, 10, 10, 8), upright(20, 0, 10, 8, 0, 20, 10, 8)}},
        // A centre without width or height cannot stretch: the corners keep
        // their sizes side by side at the bottom left.
        {"zero-sized centre",
         [](ProbeSprite* n) { return n->initWithFile(Rect(10, 8, 0, 0), "grid.png"); },
         Size(50, 40),
         {upright(0, 16, 10, 8, 0, 0, 10, 8), none, upright(10, 16, 20, 8, 10, 0, 20, 8), none, none, none,
          upright(0, 0, 10, 16, 0, 8, 10, 16), none, upright(10, 0, 20, 16, 10, 8, 20, 16)}},
        // Smaller than its corners: the centre's factors turn negative and
        // the far corners move over the near ones.
        {"smaller than the corners",
         [](ProbeSprite* n) { return n->initWithFile("grid.png"); },
         Size(14, 12),
         {upright(0, 4, 10, 8, 0, 0, 10, 8), upright(4, 4, 6, 8, 10, 0, 10, 8),
          upright(4, 4, 10, 8, 20, 0, 10, 8), upright(0, 4, 10, 4, 0, 8, 10, 8),
          upright(4, 4, 6, 4, 10, 8, 10, 8), upright(4, 4, 10, 4, 20, 8, 10, 8),
          upright(0, 0, 10, 8, 0, 16, 10, 8), upright(4, 0, 6, 8, 10, 16, 10, 8),
          upright(4, 0, 10, 8, 20, 16, 10, 8)}},
        // The marker border is cut away: the pieces show only the picture.
        {"nine-patch picture",
         [](ProbeSprite* n) { return n->initWithFile("patch.9.png"); },
         Size(),
         {upright(0, 16, 10, 8, 1, 1, 10, 8), upright(10, 16, 10, 8, 11, 1, 10, 8),
          upright(20, 16, 10, 8, 21, 1, 10, 8), upright(0, 8, 10, 8, 1, 9, 10, 8),
          upright(10, 8, 10, 8, 11, 9, 10, 8), upright(20, 8, 10, 8, 21, 9, 10, 8),
          upright(0, 0, 10, 8, 1, 17, 10, 8), upright(10, 0, 10, 8, 11, 17, 10, 8),
          upright(20, 0, 10, 8, 21, 17, 10, 8)}},
    };
    const char* const pieceNames[9] = {"top-left", "top", "top-right", "left", "centre",
                                       "right", "bottom-left", "bottom", "bottom-right"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeSprite* node = ProbeSprite::make();
        ASSERT_TRUE(c.init(node));
        if (!c.size.equals(Size::ZERO)) node->setPreferredSize(c.size);
        const std::vector<PieceGeometry> actual = geometryOf(node);
        size_t present = 0;
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(pieceNames[i]);
            const PieceGeometry& expected = c.pieces[i];
            ASSERT_EQ(actual[i].present, expected.present);
            if (!expected.present) continue;
            ++present;
            expectRect(expected.drawn, actual[i].drawn, "drawn");
            expectRect(expected.texture, actual[i].texture, "texture");
            EXPECT_TRUE(std::isfinite(node->piece(i)->getScaleX()) && std::isfinite(node->piece(i)->getScaleY()));
        }
        EXPECT_EQ(node->pieceCount(), present);
    }
}

TEST_F(Scale9SpriteGLTest, AFileSpriteTakesThePictureSizeAndCentresItsAnchor) {
    ProbeSprite* node = ProbeSprite::make();
    ASSERT_TRUE(node->initWithFile("grid.png"));
    EXPECT_SIZE_EQ(30, 24, node->getContentSize());
    EXPECT_SIZE_EQ(30, 24, node->getOriginalSize());
    EXPECT_SIZE_EQ(30, 24, node->getPreferredSize());
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(node->getCapInsets().equals(Rect::ZERO));
    EXPECT_EQ(node->pieceCount(), 9u);
    // PNG pictures load premultiplied: every piece blends as such.
    ASSERT_TRUE(node->getSprite()->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(node->piece(BR)->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(node->getSprite()->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);

    // The nine-patch picture loses its border from the size and gives its
    // own insets, in the picture's coordinates with the border.
    Scale9Sprite* patch = Scale9Sprite::create("patch.9.png");
    ASSERT_NE(patch, nullptr);
    EXPECT_SIZE_EQ(30, 24, patch->getContentSize());
    EXPECT_TRUE(patch->getCapInsets().equals(Rect(11, 9, 10, 8))) << describe(patch->getCapInsets());
}

TEST_F(Scale9SpriteGLTest, CapInsetsAndBorderWidthsFollowEachOther) {
    ProbeSprite* node = ProbeSprite::make();
    ASSERT_TRUE(node->initWithFile("grid.png"));
    node->setPreferredSize(Size(60, 40));

    node->setCapInsets(Rect(4, 2, 20, 16));
    EXPECT_FLOAT_EQ(node->getInsetLeft(), 4);
    EXPECT_FLOAT_EQ(node->getInsetTop(), 2);
    EXPECT_FLOAT_EQ(node->getInsetRight(), 6);
    EXPECT_FLOAT_EQ(node->getInsetBottom(), 6);
    // The size set before survives; the preferred size is the picture's again.
    EXPECT_SIZE_EQ(60, 40, node->getContentSize());
    EXPECT_SIZE_EQ(30, 24, node->getPreferredSize());

    node->setInsetRight(2);
    EXPECT_TRUE(node->getCapInsets().equals(Rect(4, 2, 24, 16))) << describe(node->getCapInsets());
    EXPECT_SIZE_EQ(60, 40, node->getContentSize());

    // All four widths 0: zero insets, and the middle third applies.
    node->setInsetLeft(0);
    node->setInsetTop(0);
    node->setInsetRight(0);
    node->setInsetBottom(0);
    EXPECT_TRUE(node->getCapInsets().equals(Rect::ZERO));
    node->place();
    expectRect(Rect(10, 8, 10, 8), node->piece(C)->getTextureRect(), "centre");

    // Without an image only the widths change.
    Scale9Sprite* empty = Scale9Sprite::create();
    empty->setInsetLeft(3);
    EXPECT_FLOAT_EQ(empty->getInsetLeft(), 3);
    EXPECT_TRUE(empty->getCapInsets().equals(Rect::ZERO));
    EXPECT_EQ(empty->getSprite(), nullptr);
}

TEST_F(Scale9SpriteGLTest, FailedImagesLeaveTheNodeAsItWas) {
    LogCapture logs;
    Scale9Sprite* missing = Scale9Sprite::create("no-such-picture.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_SIZE_EQ(0, 0, missing->getContentSize());
    EXPECT_EQ(missing->getSprite(), nullptr);

    ProbeSprite* node = ProbeSprite::make();
    ASSERT_TRUE(node->initWithFile("grid.png"));
    Sprite* image = node->getSprite();
    EXPECT_TRUE(node->initWithFile("no-such-picture.png"));
    EXPECT_EQ(node->getSprite(), image);
    EXPECT_EQ(node->pieceCount(), 9u);
    EXPECT_SIZE_EQ(30, 24, node->getContentSize());

    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no-frame"), nullptr);
    EXPECT_TRUE(logs.contains("Assert failed: SpriteFrame must be non-NULL"));
    EXPECT_TRUE(logs.contains("Could not allocate Scale9Sprite()"));
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_TRUE(logs.contains("Assert failed: Invalid spriteFrame for sprite"));
}

TEST_F(Scale9SpriteGLTest, ABatchNodesTextureBecomesTheNewImage) {
    ProbeSprite* node = ProbeSprite::make();
    ASSERT_TRUE(node->initWithFile("grid.png"));
    node->setOpacity(100);
    SpriteBatchNode* batch = SpriteBatchNode::create("turned.png");
    ASSERT_NE(batch, nullptr);

    // The turned picture's left 24 x 20 points, unrotated, insets of 4 each way.
    ASSERT_TRUE(node->updateWithBatchNode(batch, Rect(0, 0, 24, 20), false, Rect(4, 4, 16, 12)));
    ASSERT_NE(node->getSprite(), nullptr);
    EXPECT_EQ(node->getSprite()->getTexture(), batch->getTexture());
    EXPECT_SIZE_EQ(24, 20, node->getContentSize());
    EXPECT_EQ(node->pieceCount(), 9u);
    EXPECT_EQ(node->piece(C)->getTexture(), batch->getTexture());
    EXPECT_EQ(node->piece(C)->getDisplayedOpacity(), 100);
    EXPECT_FLOAT_EQ(node->getCapInsets().origin.x, 4);
    EXPECT_FLOAT_EQ(node->getCapInsets().size.width, 16);

    LogCapture logs;
    Sprite* image = node->getSprite();
    EXPECT_FALSE(node->updateWithBatchNode(nullptr, Rect(0, 0, 10, 10), false, Rect::ZERO));
    EXPECT_TRUE(logs.contains("Assert failed: Argument must be non-nil"));
    EXPECT_EQ(node->getSprite(), image);
}

TEST_F(Scale9SpriteGLTest, AFlipLivesInTheSignOfTheScale) {
    Scale9Sprite* node = Scale9Sprite::create("grid.png");
    node->setScaleX(2);
    node->setFlippedX(true);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->Node::getScaleX(), -2);
    node->setScale(3);
    EXPECT_FLOAT_EQ(node->Node::getScaleX(), -3);
    EXPECT_FLOAT_EQ(node->getScale(), 3);
    node->setFlippedX(false);
    EXPECT_FLOAT_EQ(node->Node::getScaleX(), 3);

    LogCapture logs;
    node->setScale(1, 2);
    EXPECT_FLOAT_EQ(node->getScale(), 1);
    EXPECT_TRUE(logs.contains("Assert failed: Scale9Sprite#scale. ScaleX != ScaleY. Don't know which one to return"));
}

TEST_F(Scale9SpriteGLTest, OpacityColourAndGreySurviveANewImage) {
    ProbeSprite* node = ProbeSprite::make();
    ASSERT_TRUE(node->initWithFile("grid.png"));
    node->setOpacity(128);
    node->setColor(Color3B(255, 0, 0));
    node->setState(Scale9Sprite::State::GRAY);
    ASSERT_TRUE(node->initWithSpriteFrame(turnedFrame()));
    GLProgramState* grey = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
    EXPECT_EQ(node->getSprite()->getGLProgramState(), grey);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(node->piece(i), nullptr);
        EXPECT_EQ(node->piece(i)->getDisplayedOpacity(), 128);
        EXPECT_EQ(node->piece(i)->getDisplayedColor(), Color3B(255, 0, 0));
        EXPECT_EQ(node->piece(i)->getGLProgramState(), grey);
    }
    node->setState(Scale9Sprite::State::NORMAL);
    EXPECT_EQ(node->piece(C)->getGLProgramState(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));

    // Cascading off resets the pieces, not the whole image.
    node->disableCascadeOpacity();
    EXPECT_EQ(node->piece(C)->getDisplayedOpacity(), 255);
    EXPECT_EQ(node->getSprite()->getDisplayedOpacity(), 128);
}

TEST_F(Scale9SpriteGLTest, StretchedPicturesMatchTheirCellsPixelForPixel) {
    struct Case {
        const char* name;
        std::function<Scale9Sprite*()> make;
        Size size;
        std::vector<Paint> expected;
    };
    // Nodes at (32, 32), anchored at their centre.
    const std::vector<Paint> grid50x40 = stretchedGrid(7, 12, 50, 40);
    std::vector<Paint> trimmedNatural = stretchedGrid(17, 20, 30, 24);
    trimmedNatural.erase(trimmedNatural.begin(), trimmedNatural.begin() + 3); // top row trimmed away
    std::vector<Paint> unsliced = stretchedGrid(17, 20, 30, 24);
    std::vector<Paint> flipped;
    for (Paint p : grid50x40) {
        p.x = 64 - p.x - p.width;
        flipped.push_back(p);
    }
    // 14 x 12: the far corners (drawn last) cover the near ones; the
    // negatively stretched centre and edges lie under them.
    const std::vector<Paint> squeezed = {
        {25, 30, 10, 8, kCells[TL]}, {29, 30, 10, 8, kCells[TR]},
        {25, 26, 10, 8, kCells[BL]}, {29, 26, 10, 8, kCells[BR]}};
    // A zero centre: the four corners at their own sizes, from (7, 12).
    const std::vector<Paint> zeroCentre = {
        {7, 28, 10, 8, kCells[TL]},  {17, 28, 10, 8, kCells[T]},  {27, 28, 10, 8, kCells[TR]},
        {7, 20, 10, 8, kCells[L]},   {17, 20, 10, 8, kCells[C]},  {27, 20, 10, 8, kCells[R]},
        {7, 12, 10, 8, kCells[BL]},  {17, 12, 10, 8, kCells[B]},  {27, 12, 10, 8, kCells[BR]}};
    const Case cases[] = {
        {"grid-stretched", [this] { texture("grid.png"); return Scale9Sprite::create("grid.png"); }, Size(50, 40),
         grid50x40},
        {"turned-frame-stretched", [this] { return Scale9Sprite::createWithSpriteFrame(turnedFrame()); },
         Size(50, 40), grid50x40},
        {"nine-patch-stretched", [this] { texture("patch.9.png"); return Scale9Sprite::create("patch.9.png"); },
         Size(50, 40), grid50x40},
        {"trimmed-natural", [this] { return Scale9Sprite::createWithSpriteFrame(trimmedFrame()); }, Size(),
         trimmedNatural},
        {"trimmed-turned-natural", [this] { return Scale9Sprite::createWithSpriteFrame(trimmedTurnedFrame()); },
         Size(), trimmedNatural},
        {"unsliced-centred",
         [this] {
             texture("grid.png");
             Scale9Sprite* node = Scale9Sprite::create("grid.png");
             node->setScale9Enabled(false);
             return node;
         },
         Size(50, 40), unsliced},
        {"flipped",
         [this] {
             texture("grid.png");
             Scale9Sprite* node = Scale9Sprite::create("grid.png");
             node->setFlippedX(true);
             return node;
         },
         Size(50, 40), flipped},
        {"smaller-than-corners", [this] { texture("grid.png"); return Scale9Sprite::create("grid.png"); },
         Size(14, 12), squeezed},
        {"zero-centre",
         [this] {
             texture("grid.png");
             return Scale9Sprite::create(Rect(10, 8, 0, 0), "grid.png");
         },
         Size(50, 40), zeroCentre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scale9Sprite* node = show(c.make(), c.size);
        ASSERT_NE(node, nullptr);
        expectFrame(c.expected, c.name);
        node->removeFromParent();
    }
}

TEST_F(Scale9SpriteGLTest, ATrimmedFrameDrawsWhereAPlainSpriteOfItDraws) {
    // Left: the nine-slice sprite at its natural size; right: a sprite.
    Scale9Sprite* sliced = show(Scale9Sprite::createWithSpriteFrame(trimmedFrame()), Size(), 16, 32);
    Sprite* plain = Sprite::createWithSpriteFrame(trimmedFrame());
    plain->setPosition(48, 32);
    scene->addChild(plain);
    ASSERT_NE(sliced, nullptr);
    frame();
    window->savePNG(artifact("scale9-trimmed-beside-sprite.png"));
    for (int y = 0; y < 64; ++y) {
        for (int x = 1; x < 31; ++x) {
            ASSERT_EQ(window->pixelAt(x, y), window->pixelAt(x + 32, y)) << x << ", " << y;
        }
    }
}

TEST_F(Scale9SpriteGLTest, ChildrenBelowZeroDrawUnderThePieces) {
    texture("grid.png");
    Scale9Sprite* node = show(Scale9Sprite::create("grid.png"), Size(50, 40));
    Sprite* under = Sprite::create("grid.png");
    under->setScale(3);
    under->setPosition(25, 20);
    node->addChild(under, -1);
    Sprite* over = Sprite::createWithTexture(texture("grid.png"), Rect(0, 0, 10, 8)); // the red cell
    over->setPosition(25, 20);
    node->addChild(over, 1);
    // The grid three times as large under the box, 90 x 72 around (32, 32).
    std::vector<Paint> expected;
    const std::vector<Paint> big = stretchedGrid(-13, -4, 90, 72, 30, 24);
    expected.insert(expected.end(), big.begin(), big.end());
    const std::vector<Paint> box = stretchedGrid(7, 12, 50, 40);
    expected.insert(expected.end(), box.begin(), box.end());
    expected.push_back({27, 28, 10, 8, kCells[TL]});
    expectFrame(expected, "children-order");
}

} // namespace
} // namespace tess::test
