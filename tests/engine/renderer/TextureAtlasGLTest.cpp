// The texture atlas: where the quad operations move quads, what they do to
// the count and the dirty flag, capacity changes, and the refusals that
// keep every index inside the arrays and the 16-bit index range.
#include "engine/renderer/TextureAtlas.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "tests/engine/renderer/RendererTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <string>
#include <vector>

namespace tess {
namespace {

// A quad labelled by the x of its top-left corner.
V3F_C4B_T2F_Quad labelled(char label) {
    // The label is stored as its character code, so 'A' becomes 65.0f. Codes this small are exact
    // in a float, and labels() gets the same character back with a cast.
    V3F_C4B_T2F_Quad quad{};
    quad.tl.vertices.x = static_cast<float>(label);
    return quad;
}

// Reads the atlas back as one character per quad, in index order. The loop stops at
// getTotalQuads(), so slots past the count don't show even if they hold data. A slot whose x is 0
// reads as a dot.
std::string labels(TextureAtlas* atlas) {
    // The flag is saved before getQuads() is called and put back after the loop. Tests compare the
    // labels first and check isDirty() afterwards, so reading must leave the flag as the operation
    // under test left it.
    const bool wasDirty = atlas->isDirty();
    std::string text;
    V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i) {
        const auto label = static_cast<char>(quads[i].tl.vertices.x);
        text += label == 0 ? '.' : label;
    }
    atlas->setDirty(wasDirty);
    return text;
}

// Fixture with one white texture that the atlases from atlasWith() share. Each test builds its own
// atlas, so quads, count and flag don't carry over between tests.
class TextureAtlasGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        Configuration::getInstance()->gatherGPUInfo();
        // Bindings remembered from an earlier test may not match the real GL state, so they are
        // forgotten before the texture is created.
        GL::invalidateStateCache();
        texture = test::solidTexture(Color4B(255, 255, 255, 255));
        // A fatal failure in SetUp() makes googletest skip the test body, so the tests can use the
        // texture without checking it.
        ASSERT_NE(texture, nullptr);
    }
    void TearDown() override {
        texture->release();
        // No test releases its atlases. They are left to the autorelease pool, and clearing it
        // here frees them before the GL error check below, so an error raised during their
        // clean-up still counts against this test.
        PoolManager::getInstance()->getCurrentPool()->clear();
        GL::invalidateStateCache();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // An atlas of the given capacity holding quads labelled by the text.
    TextureAtlas* atlasWith(const std::string& text, ssize_t capacity = 8) {
        TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, capacity);
        // This is EXPECT because the ASSERT macros need a function that returns void.
        EXPECT_NE(atlas, nullptr);
        // Each write goes to the index equal to the current count, which raises the count by one.
        // "ABC" therefore leaves three quads in use, whatever the capacity.
        for (size_t i = 0; i < text.size(); ++i) {
            V3F_C4B_T2F_Quad quad = labelled(text[i]);
            atlas->updateQuad(&quad, static_cast<ssize_t>(i));
        }
        // Filling the atlas marks it dirty. Clearing the flag here means a later true can only
        // come from what the test does next.
        atlas->setDirty(false);
        return atlas;
    }
    // The fixture holds its own reference from SetUp() to TearDown(), apart from those the atlases
    // take.
    Texture2D* texture = nullptr;
};

TEST_F(TextureAtlasGLTest, IndicesFollowTheQuadCornerPattern) {
    TextureAtlas* atlas = atlasWith("", 3);
    const GLushort* indices = atlas->getIndices();
    // Quad n has vertices 4n to 4n + 3 and uses six indices, two triangles sharing an edge: 4n, 4n
    // + 1, 4n + 2, then 4n + 3, 4n + 2, 4n + 1. For n = 2 that is 8, 9, 10, 11, 10, 9. The indices
    // cover the full capacity even though no quad is in use yet.
    const std::vector<GLushort> expected = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    EXPECT_EQ(std::vector<GLushort>(indices, indices + 18), expected);
    EXPECT_EQ(atlas->getTexture(), texture);
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 0>");
    EXPECT_TRUE(atlasWith("ABC")->getDescription() == "<TextureAtlas | totalQuads = 3>");
}

TEST_F(TextureAtlasGLTest, QuadOperationsMoveTheRightQuads) {
    // The operation is a plain function pointer, so the lambdas in the table can't capture
    // anything.
    struct Case {
        const char* what;
        std::string before;
        void (*operation)(TextureAtlas*);
        std::string after;
        bool dirty;
    };
    // Static storage lets the captureless lambdas use this quad.
    static V3F_C4B_T2F_Quad x = labelled('X');
    // Moves take a quad or block out, close the gap and put it in at the target index.
    // moveQuadsFromIndex(0, 2, 3) takes AB from ABCDE, slides CDE down to 0 and writes AB at 3 and
    // 4, giving CDEAB. Moving to the same index leaves the flag clear. updateQuad at 5 on a count
    // of 2 raises the count to 6, so the untouched slots 2 to 4 appear as dots.
    const Case cases[] = {
        {"insertQuad", "ABC", [](TextureAtlas* a) { a->insertQuad(&x, 1); }, "AXBC", true},
        {"insertQuads of one", "ABC", [](TextureAtlas* a) { a->insertQuads(&x, 1, 1); }, "AXBC", true},
        {"insertQuad at the end", "ABC", [](TextureAtlas* a) { a->insertQuad(&x, 3); }, "ABCX", true},
        {"insertQuadFromIndex down", "ABC", [](TextureAtlas* a) { a->insertQuadFromIndex(2, 0); }, "CAB", true},
        {"insertQuadFromIndex up", "ABC", [](TextureAtlas* a) { a->insertQuadFromIndex(0, 2); }, "BCA", true},
        {"insertQuadFromIndex in place", "ABC", [](TextureAtlas* a) { a->insertQuadFromIndex(1, 1); }, "ABC", false},
        {"moveQuadsFromIndex back", "ABCDE", [](TextureAtlas* a) { a->moveQuadsFromIndex(3, 1, 1); }, "ADBCE", true},
        {"moveQuadsFromIndex ahead", "ABCDE", [](TextureAtlas* a) { a->moveQuadsFromIndex(0, 2, 3); }, "CDEAB", true},
        {"moveQuadsFromIndex in place", "ABCDE", [](TextureAtlas* a) { a->moveQuadsFromIndex(2, 2, 2); }, "ABCDE",
         false},
        {"removeQuadsAtIndex", "ABCD", [](TextureAtlas* a) { a->removeQuadsAtIndex(1, 2); }, "AD", true},
        {"removeQuadAtIndex last", "ABCD", [](TextureAtlas* a) { a->removeQuadAtIndex(3); }, "ABC", true},
        {"removeQuadAtIndex first", "ABCD", [](TextureAtlas* a) { a->removeQuadAtIndex(0); }, "BCD", true},
        {"removeAllQuads", "ABCD", [](TextureAtlas* a) { a->removeAllQuads(); }, "", false},
        // The tail copy leaves the slots it came from as they were.
        {"moveQuadsFromIndex tail", "ABC", [](TextureAtlas* a) { a->moveQuadsFromIndex(1, 3); }, "ABC", false},
        {"fillWithEmptyQuadsFromIndex", "ABCD", [](TextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(1, 2); },
         "A..D", false},
        {"updateQuad past the count", "AB", [](TextureAtlas* a) { a->updateQuad(&x, 5); }, "AB...X", true},
        {"increaseTotalQuadsWith", "AB", [](TextureAtlas* a) { EXPECT_EQ(a->increaseTotalQuadsWith(2), 4); },
         "AB..", false},
    };
    for (const Case& c : cases) {
        TextureAtlas* atlas = atlasWith(c.before);
        // Capturing starts after the atlas is built, so the lines checked below come from the
        // operation. An empty log shows that it tripped no assertion.
        test::LogCapture capture;
        c.operation(atlas);
        EXPECT_EQ(labels(atlas), c.after) << c.what;
        EXPECT_EQ(atlas->isDirty(), c.dirty) << c.what;
        EXPECT_TRUE(capture.lines().empty()) << c.what;
    }
    // The tail copy wrote B, C at 3 and 4, past the count.
    TextureAtlas* atlas = atlasWith("ABC");
    // With no amount given, everything from index 1 to the count moves: two quads, copied to 3 and
    // 4, while the count stays 3.
    atlas->moveQuadsFromIndex(1, 3);
    // Raising the count writes no quads; it brings the copies already in slots 3 and 4 into view.
    EXPECT_EQ(atlas->increaseTotalQuadsWith(2), 5);
    EXPECT_EQ(labels(atlas), "ABCBC");
}

TEST_F(TextureAtlasGLTest, OutOfRangeOperationsAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        void (*operation)(TextureAtlas*);
        // The exact assertion text. The check below adds the "Assert failed: " prefix.
        const char* message;
    };
    static V3F_C4B_T2F_Quad x = labelled('X');
    static V3F_C4B_T2F_Quad many[8] = {};
    // Each row runs on a full atlas, four quads in a capacity of four, so a step of one too far is
    // enough. Index 4 is the first invalid one, and 3 + 2 = 5 breaks the block operations. Moving
    // the tail from 0 to 1 would need five slots. drawNumberOfQuads takes the number first and the
    // start second, so (2, 3) also ends at 5.
    const Case cases[] = {
        {"update past capacity", [](TextureAtlas* a) { a->updateQuad(&x, 4); }, "updateQuadWithTexture: Invalid index"},
        {"update negative", [](TextureAtlas* a) { a->updateQuad(&x, -1); }, "updateQuadWithTexture: Invalid index"},
        {"insert into a full atlas", [](TextureAtlas* a) { a->insertQuad(&x, 0); }, "invalid totalQuads"},
        {"insert many past capacity", [](TextureAtlas* a) { a->insertQuads(many, 2, 3); },
         "insertQuadWithTexture: Invalid index + amount"},
        {"from index past the count", [](TextureAtlas* a) { a->insertQuadFromIndex(4, 0); },
         "insertQuadFromIndex:atIndex: Invalid index"},
        {"remove past the count", [](TextureAtlas* a) { a->removeQuadAtIndex(4); },
         "removeQuadAtIndex: Invalid index"},
        {"remove many past the count", [](TextureAtlas* a) { a->removeQuadsAtIndex(3, 2); },
         "removeQuadAtIndex: index + amount out of bounds"},
        {"move a block reaching past the count", [](TextureAtlas* a) { a->moveQuadsFromIndex(3, 2, 0); },
         "insertQuadFromIndex:atIndex: Invalid index"},
        {"move negative", [](TextureAtlas* a) { a->moveQuadsFromIndex(-1, 1, 0); }, "values must be >= 0"},
        {"move tail past capacity", [](TextureAtlas* a) { a->moveQuadsFromIndex(0, 1); },
         "moveQuadsFromIndex move is out of bounds"},
        {"move tail from past the count", [](TextureAtlas* a) { a->moveQuadsFromIndex(6, 0); },
         "moveQuadsFromIndex move is out of bounds"},
        {"fill past capacity", [](TextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(3, 2); },
         "fillWithEmptyQuadsFromIndex: index + amount out of bounds"},
        {"increase past capacity", [](TextureAtlas* a) { (void)a->increaseTotalQuadsWith(1); }, "invalid totalQuads"},
        {"increase negative", [](TextureAtlas* a) { (void)a->increaseTotalQuadsWith(-1); }, "amount >= 0"},
        {"draw negative", [](TextureAtlas* a) { a->drawNumberOfQuads(-1); }, "numberOfQuads must be >= 0"},
        {"draw past capacity", [](TextureAtlas* a) { a->drawNumberOfQuads(2, 3); },
         "drawNumberOfQuads: start + numberOfQuads out of bounds"},
        {"resize past 16-bit indices",
         [](TextureAtlas* a) { EXPECT_FALSE(a->resizeCapacity(TextureAtlas::MAX_CAPACITY + 1)); },
         "TextureAtlas: capacity past 16-bit indices"},
    };
    for (const Case& c : cases) {
        TextureAtlas* atlas = atlasWith("ABCD", 4);
        test::LogCapture capture;
        test::LogCapture::expectBrokenPrecondition(c.message);
        c.operation(atlas);
        // The whole log is compared, so a second assertion or a stray message fails the row as
        // well.
        EXPECT_EQ(capture.lines(), std::vector<std::string>{std::string("Assert failed: ") + c.message}) << c.what;
        EXPECT_EQ(labels(atlas), "ABCD") << c.what;
        EXPECT_EQ(atlas->getCapacity(), 4) << c.what;
        EXPECT_FALSE(atlas->isDirty()) << c.what;
    }
}

TEST_F(TextureAtlasGLTest, CapacitiesAreCheckedAtCreation) {
    test::LogCapture::expectBrokenPrecondition("Capacity must be >= 0");
    test::LogCapture::expectBrokenPrecondition("TextureAtlas: capacity past 16-bit indices");
    test::LogCapture capture;
    EXPECT_EQ(TextureAtlas::createWithTexture(texture, -1), nullptr);
    EXPECT_EQ(TextureAtlas::createWithTexture(texture, TextureAtlas::MAX_CAPACITY + 1), nullptr);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Assert failed: Capacity must be >= 0",
                                                         "Assert failed: TextureAtlas: capacity past 16-bit indices"}));
    // The limit itself is accepted; one more was refused above.
    TextureAtlas* largest = TextureAtlas::createWithTexture(texture, TextureAtlas::MAX_CAPACITY);
    ASSERT_NE(largest, nullptr);
    // The last index is the second vertex of the last quad, 4(n - 1) + 1. A value of 65533 gives n
    // = 16384 quads, whose highest vertex is 65535, the largest number a GLushort can hold.
    EXPECT_EQ(largest->getIndices()[TextureAtlas::MAX_CAPACITY * 6 - 1], 65533);
    // A capacity of zero and a null texture are both valid and give a usable, empty atlas.
    TextureAtlas* empty = TextureAtlas::createWithTexture(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    empty->drawQuads(); // nothing to draw, no texture needed
    EXPECT_EQ(empty->getTexture(), nullptr);
}

TEST_F(TextureAtlasGLTest, ResizingKeepsWhatFitsAndZeroesNewRoom) {
    TextureAtlas* atlas = atlasWith("ABCD", 4);
    EXPECT_TRUE(atlas->resizeCapacity(4));
    EXPECT_FALSE(atlas->isDirty()); // the same capacity changes nothing

    EXPECT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(atlas->getCapacity(), 2);
    // Shrinking below the count lowers the count too, so C and D are gone.
    EXPECT_EQ(labels(atlas), "AB");
    EXPECT_TRUE(atlas->isDirty());

    EXPECT_TRUE(atlas->resizeCapacity(6));
    // Growing leaves the count at 2, so it is raised to 6 to make the new slots readable. They
    // must be zeroed: the old C and D must not come back.
    EXPECT_EQ(atlas->increaseTotalQuadsWith(4), 6);
    EXPECT_EQ(labels(atlas), "AB....");
    const GLushort* indices = atlas->getIndices();
    // This is the fourth index of quad 5: 4 * 5 + 3 = 23.
    EXPECT_EQ(indices[5 * 6 + 3], 23); // the pattern runs to the new end

    // Shrinking to nothing is allowed, and the atlas can grow again from there.
    EXPECT_TRUE(atlas->resizeCapacity(0));
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    EXPECT_TRUE(atlas->resizeCapacity(1));
    EXPECT_EQ(atlas->getCapacity(), 1);
}

// The operation table covers a clean flag staying clean through removeAllQuads(). This is the
// other half: a change that was already pending stays pending.
TEST_F(TextureAtlasGLTest, RemoveAllQuadsKeepsTheDirtyFlag) {
    TextureAtlas* atlas = atlasWith("AB");
    atlas->setDirty(true);
    atlas->removeAllQuads();
    EXPECT_TRUE(atlas->isDirty());
    EXPECT_EQ(atlas->getCapacity(), 8);
}

TEST_F(TextureAtlasGLTest, ATextureCanBeSetAgain) {
    TextureAtlas* atlas = atlasWith("");
    const unsigned int before = texture->getReferenceCount();
    atlas->setTexture(texture);
    // Setting the texture the atlas already has must leave its reference count balanced.
    EXPECT_EQ(texture->getReferenceCount(), before);
    atlas->setTexture(nullptr);
    // Null is accepted and gives up the atlas's one reference.
    EXPECT_EQ(texture->getReferenceCount(), before - 1);
}

TEST_F(TextureAtlasGLTest, AnAtlasLoadsItsTextureThroughTheDirectorsCache) {
    test::TempHome home;
    const std::string file = home.file("sheet.png");
    ASSERT_TRUE(test::runTool({"convert", "-size", "4x2", "xc:#336699", file}));
    TextureAtlas* atlas = TextureAtlas::create(file, 3);
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(atlas->getTexture(), nullptr);
    EXPECT_EQ(atlas->getTexture()->getPixelsWide(), 4);
    EXPECT_EQ(atlas->getCapacity(), 3);

    test::LogCapture capture;
    // A picture that can't be loaded gives no atlas at all, unlike createWithTexture(), which
    // accepts a null texture.
    EXPECT_EQ(TextureAtlas::create(home.file("missing.png"), 3), nullptr);
    EXPECT_TRUE(capture.contains("tess: Could not open file: " + home.file("missing.png")));
}

} // namespace
} // namespace tess
