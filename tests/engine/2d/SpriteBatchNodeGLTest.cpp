// Sprite batch nodes and sprites in batch mode: atlas slots kept in
// drawing order through appends, z changes and removals, atlas growth,
// quads computed in the batch node's space, hidden subtrees, the child
// rules, and whole batches drawn with one draw call and read back.
#include "engine/2d/SpriteBatchNode.h"

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/2d/SpriteSheetTestSupport.h"
#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/engine/renderer/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <cmath>

namespace tess::test {
namespace {

// Builds batch nodes over one sheet of three frames and checks which atlas slot a sprite gets,
// what quad lands there and what colours reach the window. The fixture writes the sheet, keeps its
// texture and runs an empty scene. A test attaches its batch to that scene, changes sprites and
// calls frame(), because sorting after a z change and updating the children's quads wait for a
// visit. After that expectSlots compares the order, slot() reads corner positions, and
// expectQuadrants reads pixels. Calls that break a precondition log a message and leave the batch
// as it was, so those tests read the log through LogCapture.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
const Rgba kBlack{0, 0, 0, 255};

// Opens the batch node's reorder flag to the tests.
class ProbeBatch : public SpriteBatchNode {
public:
    // A node whose init fails is released at once and null comes back. A good one is left to the
    // autorelease pool, so the caller owns no reference and must attach or retain it to keep it
    // past the next drain.
    static ProbeBatch* create(Texture2D* texture, ssize_t capacity) {
        auto* node = new ProbeBatch();
        if (!node->initWithTexture(texture, capacity)) {
            node->release();
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    // Reads the protected flag only. The tests use it to tell a change that asks for a sort from
    // one that does not.
    bool reorderDirty() const { return _reorderChildDirty; }
};

class SpriteBatchNodeGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        // The cache is a singleton and keeps the first frame defined under a name, so a
        // "whole.png" left by another test would hide the one loaded below, and the texture with
        // it.
        SpriteFrameCache::destroyInstance();
        SheetDescription sheet;
        // The three cells lie side by side in the atlas, in columns 0 to 15, 16 to 31 and 32 to
        // 51. The first two show the same picture, but the second is stored turned, so drawing it
        // upright shows that the rotation is undone.
        sheet.frames.push_back({"whole.png", 16, 16, 0, 0, 16, 16, 0, 0, false, {}});
        sheet.frames.push_back({"turned.png", 16, 16, 0, 0, 16, 16, 16, 0, true, {}});
        sheet.frames.push_back({"bar.png", 20, 10, 0, 0, 20, 10, 32, 0, false, {}});
        writeSpriteSheet(2, sheet, home.file("sheet.plist"), home.file("sheet.png"));
        // A fatal assertion inside a helper returns only from that helper. Without this check the
        // set-up would go on with a sheet that was not written.
        ASSERT_FALSE(HasFatalFailure());
        // By full path: a bare name may still resolve, through the file
        // service's cache, to the same name in an earlier test's folder.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(home.file("sheet.plist"));
        SpriteFrame* whole = SpriteFrameCache::getInstance()->getSpriteFrameByName("whole.png");
        ASSERT_NE(whole, nullptr) << "the sheet did not load from " << home.file("sheet.plist");
        texture = whole->getTexture();
        ASSERT_NE(texture, nullptr);
        scene = Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override {
        // Frames hold their textures, so they are let go before the base class tears down what the
        // textures were made with.
        SpriteFrameCache::destroyInstance();
        DirectorGLTest::TearDown();
    }

    Sprite* sprite(const char* frame = "whole.png") { return Sprite::createWithSpriteFrameName(frame); }
    // The quad in slot i of the atlas.
    V3F_C4B_T2F_Quad slot(SpriteBatchNode* batch, ssize_t i) {
        // The quad is returned by value, so one read before a frame() can be compared with the
        // slot's contents after it. The index is not checked here; it has to be a slot the atlas
        // has room for.
        return batch->getTextureAtlas()->getQuads()[i];
    }
    // Checks three views of the same order: the descendants list, each sprite's own index and the
    // number of quads. An empty list therefore also demands an atlas with no quads. The first
    // check is fatal but ends only this helper, so a wrong list does not stop the calling test.
    static void expectSlots(SpriteBatchNode* batch, const std::vector<Sprite*>& order) {
        ASSERT_EQ(batch->getDescendants(), order);
        for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i]->getAtlasIndex(), ssize_t(i)) << i;
        EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), ssize_t(order.size()));
    }
    // Samples one pixel in each quarter of a 16 x 16 sprite centred on (x, y), with y counted
    // upwards. The centres of columns x - 4 and x + 3 lie at x - 3.5 and x + 3.5, equally far from
    // the middle and well inside the quarter, so blending at the edges does not disturb the
    // colours.
    void expectQuadrants(int x, int y, Rgba topLeft, Rgba topRight, Rgba bottomLeft, Rgba bottomRight) {
        EXPECT_EQ(window->pixelAt(x - 4, y + 3), topLeft) << x << "," << y;
        EXPECT_EQ(window->pixelAt(x + 3, y + 3), topRight) << x << "," << y;
        EXPECT_EQ(window->pixelAt(x - 4, y - 4), bottomLeft) << x << "," << y;
        EXPECT_EQ(window->pixelAt(x + 3, y - 4), bottomRight) << x << "," << y;
    }

    TempHome home;
    // Both pointers are borrowed. The director keeps the running scene and the cached frames keep
    // the texture, so neither is released by the fixture.
    Scene* scene = nullptr;
    Texture2D* texture = nullptr;
};

TEST_F(SpriteBatchNodeGLTest, TheDefaultAtlasHoldsTwentyNineQuadsAndGrowsByAThird) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    ASSERT_NE(batch, nullptr);
    // A requested capacity of 0 does not make an empty atlas; the default size is used in its
    // place.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    EXPECT_EQ(batch->getTexture(), texture);
    EXPECT_EQ(batch->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");
    for (int i = 0; i < 29; ++i) batch->addChild(sprite());
    // The capture starts after 29 sprites have filled the atlas, so the single line expected below
    // can come only from making and adding the thirtieth.
    LogCapture logs;
    Sprite* thirtieth = sprite();
    batch->addChild(thirtieth);
    // The new capacity is worked out from the 30 quads now needed: 30 and a third of 30 make 40,
    // whereas a third on top of 29 would give 38. Comparing the whole list also demands that
    // nothing else is logged.
    EXPECT_EQ(logs.lines(),
              std::vector<std::string>{"tess: SpriteBatchNode: resizing TextureAtlas capacity from [29] to [40]."});
    EXPECT_EQ(thirtieth->getAtlasIndex(), 29);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 30);
}

TEST_F(SpriteBatchNodeGLTest, AZChangeReslotsAtTheNextVisit) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 10);
    scene->addChild(batch);
    Sprite* a = sprite();
    Sprite* b = sprite();
    Sprite* c = sprite();
    a->setPosition(10, 10);
    b->setPosition(20, 20);
    c->setPosition(30, 30);
    for (Sprite* s : {a, b, c}) batch->addChild(s, 0);
    expectSlots(batch, {a, b, c});
    frame();
    // The call leaves the slots to be sorted at the next visit, which is why a frame runs before
    // the new order is checked. With z -1, c goes below a and b, which both have z 0 and keep
    // their order of arrival.
    batch->reorderChild(c, -1);
    frame();
    expectSlots(batch, {c, a, b});
    // Each slot holds its sprite's quad.
    for (Sprite* s : {a, b, c}) {
        // The index and the quad must move together. If only the indices were renumbered, a slot
        // would still hold the corners of the sprite that was there before.
        EXPECT_EQ(slot(batch, s->getAtlasIndex()).bl.vertices, s->getQuad().bl.vertices);
    }
    // Slot 0 now belongs to c. It stands at x 30 with its anchor in the middle and is 16 wide, so
    // its left edge is at 30 - 8 = 22.
    EXPECT_FLOAT_EQ(slot(batch, 0).bl.vertices.x, 22.0f);
}

TEST_F(SpriteBatchNodeGLTest, ChildrenOfNegativeZComeBeforeTheirParent) {
    ProbeBatch* batch = ProbeBatch::create(texture, 10);
    scene->addChild(batch);
    Sprite* p = sprite();
    Sprite* n = sprite();
    Sprite* q = sprite();
    p->addChild(n, -1);
    p->addChild(q, 1);
    batch->addChild(p);
    // On joining, a subtree is appended parent first and then its children as they were added. The
    // z of n is not applied until the next frame sorts the batch.
    expectSlots(batch, {p, n, q});
    EXPECT_EQ(n->getBatchNode(), batch);
    frame();
    expectSlots(batch, {n, p, q});
    // The sort has to clear the flag, otherwise the batch would be sorted again at each visit.
    EXPECT_FALSE(batch->reorderDirty());

    batch->reorderChild(p, 0); // unchanged: nothing to sort
    EXPECT_FALSE(batch->reorderDirty());

    // The loop below reads all three sprites after the batch has let go of p. Retaining p is
    // enough, since n and q are held as its children.
    p->retain();
    batch->removeChild(p, true);
    // Removing the one child takes the quads of its whole subtree out of the atlas, and each
    // sprite of that subtree loses its index and its batch.
    expectSlots(batch, {});
    for (Sprite* s : {p, n, q}) {
        EXPECT_EQ(s->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
        EXPECT_EQ(s->getBatchNode(), nullptr);
    }
    p->release();
}

TEST_F(SpriteBatchNodeGLTest, RemovingEveryChildEmptiesTheAtlasButKeepsItsRoom) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 5);
    Sprite* kept = sprite();
    // Retained so that its link to the batch can still be read after the removal has dropped the
    // batch's reference.
    kept->retain();
    batch->addChild(kept);
    batch->addChild(sprite());
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    // The room is kept, so filling the batch again up to 5 sprites needs no new allocation.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 5);
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(kept->getBatchNode(), nullptr);
    kept->release();
}

TEST_F(SpriteBatchNodeGLTest, TheQuadIsTheRectUnderTheTransformToTheBatch) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 5);
    scene->addChild(batch);
    Sprite* bar = sprite("bar.png");
    // With the anchor in the corner the position is the rect's origin, and the expected corners
    // follow directly: 60 + 20 = 80 across and 40 + 10 = 50 up.
    bar->setAnchorPoint(Vec2::ZERO);
    bar->setPosition(60, 40);
    batch->addChild(bar);
    frame();
    V3F_C4B_T2F_Quad quad = slot(batch, 0);
    EXPECT_EQ(quad.bl.vertices, Vec3(60, 40, 0));
    EXPECT_EQ(quad.br.vertices, Vec3(80, 40, 0));
    EXPECT_EQ(quad.tl.vertices, Vec3(60, 50, 0));
    EXPECT_EQ(quad.tr.vertices, Vec3(80, 50, 0));

    // In a batch the flip is carried by the vertices: the x values 60 and 80 change places between
    // the left and right corners while y stays. The rect covers the same area as before.
    bar->setFlippedX(true);
    frame();
    quad = slot(batch, 0);
    EXPECT_EQ(quad.bl.vertices, Vec3(80, 40, 0));
    EXPECT_EQ(quad.br.vertices, Vec3(60, 40, 0));
    EXPECT_EQ(quad.tl.vertices, Vec3(80, 50, 0));
    EXPECT_EQ(quad.tr.vertices, Vec3(60, 50, 0));

    // Any transform: each corner is the node-to-batch matrix applied to the rect's corner.
    bar->setFlippedX(false);
    bar->setRotation(30);
    bar->setScale(1.5f, 0.5f);
    bar->setPositionZ(2);
    frame();
    quad = slot(batch, 0);
    // The bar is a direct child of the batch, so its transform to the parent already is its
    // transform to the batch. For a deeper sprite the parents' transforms would have to be
    // multiplied in.
    const Mat4& m = bar->getNodeToParentTransform();
    const std::pair<Vec3, Vec3> corners[] = {{Vec3(0, 0, 0), quad.bl.vertices}, {Vec3(20, 0, 0), quad.br.vertices},
                                             {Vec3(0, 10, 0), quad.tl.vertices}, {Vec3(20, 10, 0), quad.tr.vertices}};
    for (const auto& [corner, actual] : corners) {
        Vec3 expected = corner;
        m.transformPoint(&expected);
        // Rotation by 30 degrees brings rounding into x and y, hence the tolerance. The z value is
        // not affected, because the rect is flat and turns within its own plane, so it must come
        // out as the 2 set above.
        EXPECT_NEAR(actual.x, expected.x, 1e-4);
        EXPECT_NEAR(actual.y, expected.y, 1e-4);
        EXPECT_FLOAT_EQ(actual.z, 2.0f);
    }
}

TEST_F(SpriteBatchNodeGLTest, AHiddenParentHidesItsBatchedSubtree) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 5);
    scene->addChild(batch);
    Sprite* parent = sprite();
    Sprite* child = sprite();
    Sprite* grandchild = sprite();
    parent->setPosition(30, 30);
    batch->addChild(parent);
    parent->addChild(child);
    child->addChild(grandchild);
    frame();
    // A child without a position is centred on its parent's lower left corner. The parent's corner
    // is at 30 - 8 = 22, the child's at 22 - 8 = 14, so the grandchild is centred at (14, 14) and
    // this corner is at (22, 22). It must not be zero, or the checks for a hidden quad would prove
    // nothing.
    const Vec3 visibleCorner = slot(batch, grandchild->getAtlasIndex()).tr.vertices;
    EXPECT_NE(visibleCorner, Vec3(0, 0, 0));

    parent->setVisible(false);
    frame();
    // Hidden sprites keep their slots, but their corners all fall on one point, which draws
    // nothing. The child and grandchild are still marked visible themselves; only the parent's
    // flag was changed.
    for (Sprite* s : {parent, child, grandchild}) {
        const V3F_C4B_T2F_Quad quad = slot(batch, s->getAtlasIndex());
        EXPECT_EQ(quad.tr.vertices, Vec3(0, 0, 0));
        EXPECT_EQ(quad.bl.vertices, Vec3(0, 0, 0));
    }
    parent->setVisible(true);
    frame();
    EXPECT_EQ(slot(batch, grandchild->getAtlasIndex()).tr.vertices, visibleCorner);
}

TEST_F(SpriteBatchNodeGLTest, TheDirtyMarkReachesTheChildrenOncePerUpdate) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 5);
    scene->addChild(batch);
    Sprite* parent = sprite();
    Sprite* child = sprite();
    batch->addChild(parent);
    parent->addChild(child);
    frame();
    EXPECT_FALSE(parent->isDirty());
    EXPECT_FALSE(child->isDirty());
    parent->setPosition(10, 10);
    EXPECT_TRUE(child->isDirty());
    // Cleared by hand while the parent is still dirty, so that a second mark from the parent would
    // show.
    child->setDirty(false);
    parent->setPosition(12, 12); // already marked: the children are not told again
    EXPECT_FALSE(child->isDirty());
    frame();
    // The frame above has cleared the parent's mark, so this move counts as a first change again
    // and is passed down.
    parent->setPosition(14, 14);
    EXPECT_TRUE(child->isDirty());
}

TEST_F(SpriteBatchNodeGLTest, ASpriteTakenOutOfTheBatchDrawsInItsOwnSpace) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 5);
    scene->addChild(batch);
    Sprite* s = sprite("bar.png");
    s->retain();
    s->setPosition(40, 40);
    s->setFlippedY(true);
    batch->addChild(s);
    frame();
    batch->removeChild(s, true);
    EXPECT_EQ(s->getBatchNode(), nullptr);
    EXPECT_EQ(s->getTextureAtlas(), nullptr);
    EXPECT_EQ(s->getTexture(), texture);
    EXPECT_TRUE(s->isFlippedY());
    EXPECT_FLOAT_EQ(s->getTextureRect().size.width, 20.0f);
    // Inside the batch the corners lay at 30 to 50 across and 35 to 45 up, around the position
    // (40, 40). Once removed, the quad must start from (0, 0) again, since the position is then
    // applied by the sprite's own transform. The flip is kept as a flag and no longer swaps the
    // corners.
    EXPECT_EQ(s->getQuad().bl.vertices, Vec3(0, 0, 0));
    EXPECT_EQ(s->getQuad().tr.vertices, Vec3(20, 10, 0));
    s->release();
}

TEST_F(SpriteBatchNodeGLTest, OnlySpritesOfTheBatchTextureAreAccepted) {
    // The cases below break these seven preconditions on purpose, so the texts are announced
    // before the first of them runs. Two differ only in their last character, "!" for a child
    // added with a tag and "." for one added with a name, which shows which overload answered.
    test::LogCapture::expectBrokenPrecondition("Sprite is not using the same texture id");
    test::LogCapture::expectBrokenPrecondition("SpriteBatchNode only supports Sprites as children");
    test::LogCapture::expectBrokenPrecondition("Sprite only supports Sprites as children when using SpriteBatchNode");
    test::LogCapture::expectBrokenPrecondition("childSprite's texture name should be equal to _textureAtlas's texture name!");
    test::LogCapture::expectBrokenPrecondition("childSprite's texture name should be equal to _textureAtlas's texture name.");
    test::LogCapture::expectBrokenPrecondition("Sprite: Batched sprites should use the same texture as the batchnode");
    test::LogCapture::expectBrokenPrecondition("ignoreAnchorPointForPosition is invalid in Sprite");
    // A separate image file gives a texture of its own, so the sprite made from it cannot belong
    // to a batch over the sheet.
    runConvert({"-size", "4x4", "xc:red", "PNG32:" + home.file("other.png")});
    Sprite* stranger = Sprite::create(home.file("other.png"));
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 5);
    Sprite* member = sprite();
    batch->addChild(member);
    struct Case {
        std::function<void()> add;
        const char* message;
    };
    const Case cases[] = {
        {[&] { batch->addChild(stranger); }, "Assert failed: Sprite is not using the same texture id"},
        {[&] { batch->addChild(Node::create()); }, "Assert failed: SpriteBatchNode only supports Sprites as children"},
        {[&] { member->addChild(Node::create()); },
         "Assert failed: Sprite only supports Sprites as children when using SpriteBatchNode"},
        {[&] { member->addChild(stranger, 0, 7); },
         "Assert failed: childSprite's texture name should be equal to _textureAtlas's texture name!"},
        {[&] { member->addChild(stranger, 0, std::string("name")); },
         "Assert failed: childSprite's texture name should be equal to _textureAtlas's texture name."},
        {[&] { member->setTexture(stranger->getTexture()); },
         "Assert failed: Sprite: Batched sprites should use the same texture as the batchnode"},
        {[&] { member->ignoreAnchorPointForPosition(true); },
         "Assert failed: ignoreAnchorPointForPosition is invalid in Sprite"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps a message logged by an earlier case from satisfying
        // a later one.
        LogCapture logs;
        c.add();
        EXPECT_TRUE(logs.contains(c.message)) << c.message;
    }
    // A refusal must come before anything is changed: the batch still has just the one member, its
    // one quad and its texture after all seven attempts.
    EXPECT_EQ(batch->getChildrenCount(), 1);
    EXPECT_EQ(member->getChildrenCount(), 0);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);
    EXPECT_EQ(member->getTexture(), texture);
}

TEST_F(SpriteBatchNodeGLTest, QuadsPlacedForLabelsGrowTheAtlasToTheirSlot) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 2);
    Sprite* letter = sprite("bar.png");
    letter->setAnchorPoint(Vec2::ZERO);
    letter->setPosition(5, 6);
    // The quad is computed and stored within the call, with no frame needed. The sprite learns its
    // batch but becomes neither a child nor a descendant, so the caller has to keep it alive and
    // place it again after changes.
    batch->insertQuadFromSprite(letter, 0);
    EXPECT_EQ(letter->getBatchNode(), batch);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);
    EXPECT_EQ(slot(batch, 0).bl.vertices, Vec3(5, 6, 0));
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(batch->getChildrenCount(), 0);

    Sprite* far = sprite("bar.png");
    // Slot 5 lies beyond the capacity of 2, so the atlas has to grow to at least 6. The quad count
    // follows the highest slot used, 5 + 1 = 6, although slots 1 to 4 were never filled.
    batch->updateQuadFromSprite(far, 5);
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 6);
    EXPECT_EQ(far->getAtlasIndex(), 5);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 6);

    // At the atlas's limit nothing more is placed, and that is told once,
    // not for every sprite dropped (a text of a million letters).
    SpriteBatchNode* full = SpriteBatchNode::createWithTexture(texture, TextureAtlas::MAX_CAPACITY);
    LogCapture logs;
    Sprite* past = sprite();
    for (int dropped = 0; dropped < 1000; ++dropped) {
        // Slots count from 0, so this index is the first one past the end and the atlas may not
        // grow to reach it.
        full->insertQuadFromSprite(past, TextureAtlas::MAX_CAPACITY);
    }
    EXPECT_EQ(full->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_EQ(full->getTextureAtlas()->getCapacity(), TextureAtlas::MAX_CAPACITY);
    const std::vector<std::string> lines = logs.lines();
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("the atlas is full at [16384] quads"), std::string::npos) << lines[0];
}

TEST_F(SpriteBatchNodeGLTest, ABatchDrawsLikeLooseSpritesInOneDrawCall) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    scene->addChild(batch);
    Sprite* upright = sprite();
    upright->setPosition(12, 52);
    // Stored turned in the atlas but expected to look just like the upright sprite beside it.
    Sprite* turned = sprite("turned.png");
    turned->setPosition(32, 52);
    Sprite* flipped = sprite();
    flipped->setPosition(52, 52);
    flipped->setFlippedX(true);
    Sprite* spun = sprite("turned.png");
    spun->setPosition(12, 24);
    // A quarter turn clockwise moves each colour on by one corner: blue from the lower left to the
    // upper left, red to the upper right, green to the lower right and white to the lower left.
    spun->setRotation(90);
    for (Sprite* s : {upright, turned, flipped, spun}) batch->addChild(s);
    // A child of a batched sprite, placed relative to its parent.
    Sprite* child = sprite();
    // The position counts from the parent's lower left corner, which is at (12 - 8, 52 - 8) = (4,
    // 44). Adding (28, -20) puts the child's centre at (32, 24), where its quarters are checked
    // below.
    child->setPosition(8 + 20, 8 - 28);
    upright->addChild(child);
    frame();
    window->savePNG(artifact("sprite-batch.png"));

    expectQuadrants(12, 52, kRed, kGreen, kBlue, kWhite);
    expectQuadrants(32, 52, kRed, kGreen, kBlue, kWhite);
    expectQuadrants(52, 52, kGreen, kRed, kWhite, kBlue);
    expectQuadrants(12, 24, kBlue, kRed, kWhite, kGreen);
    expectQuadrants(32, 24, kRed, kGreen, kBlue, kWhite);
    // No sprite was placed here, so the background must show. A quad in a wrong slot or with stale
    // corners could cover it.
    EXPECT_EQ(window->pixelAt(52, 24), kBlack);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
    // Four children and one grandchild make five quads of two triangles each, 30 vertices in all.
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 5 * 6);

    SpriteBatchNode* second = SpriteBatchNode::createWithTexture(texture, 0);
    scene->addChild(second);
    second->addChild(sprite());
    frame();
    // Two batches over the same texture are still drawn separately. The count is that of the last
    // frame alone; the single draw of the frame before is not added.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2);
}

TEST_F(SpriteBatchNodeGLTest, IndicesAreRebuiltAndPredictedInDrawingOrder) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 10);
    scene->addChild(batch);
    Sprite* p = sprite();
    Sprite* n = sprite();
    Sprite* q = sprite();
    Sprite* r = sprite();
    p->addChild(n, -1);
    p->addChild(q, 1);
    batch->addChild(p, 0);
    batch->addChild(r, 1);
    frame();
    expectSlots(batch, {n, p, q, r});
    // The range covers the whole subtree of p: n below it in slot 0 and q above it in slot 2.
    EXPECT_EQ(batch->highestAtlasIndexInChild(p), 2);
    EXPECT_EQ(batch->lowestAtlasIndexInChild(p), 0);

    // Where a sprite of a given z would go among its siblings.
    EXPECT_EQ(batch->atlasIndexForChild(p, 0), 0);  // first child of the batch
    EXPECT_EQ(batch->atlasIndexForChild(r, 1), 3);  // after p's whole subtree
    EXPECT_EQ(batch->atlasIndexForChild(n, -1), 1); // first child, below its parent: the parent's slot
    EXPECT_EQ(batch->atlasIndexForChild(n, 1), 2);  // first child, above: after the parent
    // The sibling before q is n, whose subtree ends in slot 0, and the parent is in slot 1. For z
    // 1 the answer is 1 + 1 = 2; for z -1, which stays on n's side, it is 0 + 1 = 1.
    EXPECT_EQ(batch->atlasIndexForChild(q, 1), 2);  // other side of 0 than n: after the parent
    EXPECT_EQ(batch->atlasIndexForChild(q, -1), 1); // same side as n: after n

    // Wrong indices are written first, so that a rebuild which skipped a sprite would leave a 99
    // behind.
    for (Sprite* s : {n, p, q, r}) s->setAtlasIndex(99);
    // The result is the next free index: slots 0 to 3 are handed out in drawing order and 4 is
    // returned.
    EXPECT_EQ(batch->rebuildIndexInOrder(batch, 0), 4);
    EXPECT_EQ(n->getAtlasIndex(), 0);
    EXPECT_EQ(p->getAtlasIndex(), 1);
    EXPECT_EQ(q->getAtlasIndex(), 2);
    EXPECT_EQ(r->getAtlasIndex(), 3);
    LogCapture logs;
    // With four sprites, 4 is already past the last slot. The start is refused and handed back
    // unchanged.
    EXPECT_EQ(batch->rebuildIndexInOrder(batch, 4), 4);
    EXPECT_TRUE(logs.contains("Assert failed: Invalid index"));
}

TEST_F(SpriteBatchNodeGLTest, ASpriteWithoutQuadIsListedAtTheSlotItsZNames) {
    ProbeBatch* batch = ProbeBatch::create(texture, 10);
    Sprite* first = sprite();
    Sprite* third = sprite();
    Sprite* second = sprite();
    EXPECT_EQ(batch->addSpriteWithoutQuad(first, 0, 1), batch);
    // The z value serves as the place in the list. This sprite asks for 2 while only one is
    // listed, and the next one, asking for 1, must then go between the two.
    batch->addSpriteWithoutQuad(third, 2, 3);
    batch->addSpriteWithoutQuad(second, 1, 2);
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{first, second, third}));
    EXPECT_EQ(second->getAtlasIndex(), 1);
    EXPECT_EQ(second->getTag(), 2);
    EXPECT_EQ(batch->getChildrenCount(), 3);
    // Such a sprite is a child with a tag and an index, but it gets no batch and no quad, and its
    // arrival must not ask for a sort that would renumber the list.
    EXPECT_FALSE(batch->reorderDirty());
    EXPECT_EQ(second->getBatchNode(), nullptr);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(SpriteBatchNodeGLTest, ABatchOfAMissingImageIsNotMade) {
    LogCapture logs;
    EXPECT_EQ(SpriteBatchNode::create("missing.png", 4), nullptr);
    EXPECT_TRUE(logs.contains("tess: SpriteBatchNode: can not load image missing.png"));
    SpriteBatchNode* fromFile = SpriteBatchNode::create(home.file("sheet.png"), 4);
    ASSERT_NE(fromFile, nullptr);
    // The image is found under the path the sheet was loaded from, so the cached texture is shared
    // and not loaded twice.
    EXPECT_EQ(fromFile->getTexture(), texture);
    // A negative capacity is refused, unlike 0, which selects the default.
    EXPECT_EQ(SpriteBatchNode::createWithTexture(texture, -1), nullptr);
    EXPECT_TRUE(logs.contains("Assert failed: Capacity must be >= 0"));
}

} // namespace
} // namespace tess::test
