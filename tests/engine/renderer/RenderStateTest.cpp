// State blocks without drawing: which bits the setters set, the text
// settings and their parsers, cloning, and the topmost walk of a chain.
// Binding against GL is checked in RenderStateGLTest.
#include "engine/renderer/RenderState.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Pass.h"
#include "engine/renderer/Technique.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using Block = RenderState::StateBlock;

// Applies settings to state blocks through setters or text and reads back the bit mask, in which a
// bit marks a value that differs from the default. The parent chain of material, technique and
// pass is tested through the same base class. Objects come from create calls and are left to the
// autorelease pool, which is drained after each test. Only the last test touches the shared
// default state, and it removes that state again before it ends.
class RenderStateTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(RenderStateTest, SettersMarkOnlyValuesThatDifferFromTheDefault) {
    Block* block = Block::create();
    EXPECT_EQ(block->getBits(), 0);
    struct Step {
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*apply)(Block*);
        long bits;
    };
    // The steps run in order on one block. A step that leaves the default is followed by one that
    // returns to it, so each expected mask holds at most one bit, and a bit that was not cleared
    // would show in the next step. Source and destination share RS_BLEND_FUNC: destination ONE
    // alone sets it, and BlendFunc::DISABLE, the default pair, clears it.
    const Step steps[] = {
        {[](Block* b) { b->setBlend(false); }, Block::RS_BLEND},
        {[](Block* b) { b->setBlend(true); }, 0},
        {[](Block* b) { b->setBlendSrc(RenderState::BLEND_ONE); }, 0},
        {[](Block* b) { b->setBlendDst(RenderState::BLEND_ONE); }, Block::RS_BLEND_FUNC},
        {[](Block* b) { b->setBlendFunc(BlendFunc::DISABLE); }, 0},
        {[](Block* b) { b->setCullFace(true); }, Block::RS_CULL_FACE},
        {[](Block* b) { b->setCullFace(false); }, 0},
        {[](Block* b) { b->setCullFaceSide(RenderState::CULL_FACE_SIDE_FRONT); }, Block::RS_CULL_FACE_SIDE},
        {[](Block* b) { b->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK); }, 0},
        {[](Block* b) { b->setFrontFace(RenderState::FRONT_FACE_CW); }, Block::RS_FRONT_FACE},
        {[](Block* b) { b->setFrontFace(RenderState::FRONT_FACE_CCW); }, 0},
        {[](Block* b) { b->setDepthTest(false); }, Block::RS_DEPTH_TEST},
        {[](Block* b) { b->setDepthTest(true); }, 0},
        {[](Block* b) { b->setDepthWrite(true); }, Block::RS_DEPTH_WRITE},
        {[](Block* b) { b->setDepthWrite(false); }, 0},
        {[](Block* b) { b->setDepthFunction(RenderState::DEPTH_LEQUAL); }, Block::RS_DEPTH_FUNC},
        {[](Block* b) { b->setDepthFunction(RenderState::DEPTH_LESS); }, 0},
    };
    int index = 0;
    for (const Step& step : steps) {
        step.apply(block);
        EXPECT_EQ(block->getBits(), step.bits) << "step " << index;
        ++index;
    }
    // The last step left no bit set, yet the block still reports itself dirty.
    EXPECT_TRUE(block->isDirty());
    EXPECT_EQ(block->getHash(), 0x12345678u);
}

TEST_F(RenderStateTest, TextSettingsParseAsTheirSettersExpect) {
    struct Case {
        const char* key;
        const char* value;
        long bits;
        const char* logged; // null: nothing logged
    };
    // Keys must match in exact case, while the enum values are read in either case. An unknown key
    // changes nothing, and an unknown value falls back to the default, so both give a mask of 0
    // and one log line. Spaces are not trimmed, as " CW" shows. A boolean other than "true" reads
    // as false without a log line.
    const Case cases[] = {
        {"blend", "true", 0, nullptr},
        {"blend", "TRUE", Block::RS_BLEND, nullptr}, // only "true" is true
        {"depthFunc", "lequal", Block::RS_DEPTH_FUNC, nullptr},
        {"depthfunc", "LEQUAL", 0, "Unsupported render state string 'depthfunc'."},
        {"cullFaceSide", "both", 0,
         "Unsupported cull face side value (both). Will default to BACK if errors are treated as warnings."},
        {"cullFaceSide", "Front_And_Back", Block::RS_CULL_FACE_SIDE, nullptr},
        {"frontFace", "cw", Block::RS_FRONT_FACE, nullptr},
        {"frontFace", " CW", 0,
         "Unsupported front face side value ( CW). Will default to CCW if errors are treated as warnings."},
        {"blendDst", "one_minus_src_alpha", Block::RS_BLEND_FUNC, nullptr},
        {"blendSrc", "plenty", 0,
         "Unsupported blend value (plenty). (Will default to BLEND_ONE if errors are treated as warnings)"},
        {"depthFunc", "sometimes", 0,
         "Unsupported depth function value (sometimes). Will default to DEPTH_LESS if errors are treated as "
         "warnings)"},
        {"depthWrite", "true", Block::RS_DEPTH_WRITE, nullptr},
        {"cullFace", "true", Block::RS_CULL_FACE, nullptr},
        {"depthTest", "false", Block::RS_DEPTH_TEST, nullptr},
    };
    for (const Case& c : cases) {
        // A new block and a new capture for each case keep bits and log lines from reaching the
        // next one.
        Block* block = Block::create();
        test::LogCapture capture;
        block->setState(c.key, c.value);
        EXPECT_EQ(block->getBits(), c.bits) << c.key << " = " << c.value;
        if (c.logged) {
            // Compares the whole list, so a second message would fail as well as a wrong one.
            EXPECT_EQ(capture.lines(), std::vector<std::string>{c.logged}) << c.key << " = " << c.value;
        } else {
            EXPECT_TRUE(capture.lines().empty()) << c.key << " = " << c.value;
        }
    }
}

TEST_F(RenderStateTest, ParsersGiveTheGLValues) {
    EXPECT_EQ(parseBlend("SRC_ALPHA_SATURATE"), RenderState::BLEND_SRC_ALPHA_SATURATE);
    // The literals are the GL values themselves. They catch a wrong number in the enum, which a
    // comparison with the enum's own name would miss.
    EXPECT_EQ(parseBlend("constant_alpha"), static_cast<RenderState::Blend>(0x8003));
    EXPECT_EQ(parseBlend("ONE_MINUS_CONSTANT_ALPHA"), static_cast<RenderState::Blend>(0x8004));
    EXPECT_EQ(parseDepthFunc("ALWAYS"), static_cast<RenderState::DepthFunction>(0x0207));
    EXPECT_EQ(parseCullFaceSide("FRONT"), static_cast<RenderState::CullFaceSide>(GL_FRONT));
    // Only the word "true" counts, so the common "1" reads as false.
    EXPECT_FALSE(parseBoolean("1"));
    EXPECT_TRUE(parseBoolean("true"));
}

// cloneInto fills a block that already exists. The bits must travel with the values, because they
// tell which settings differ from the default; a copied value without its bit would look unset.
TEST_F(RenderStateTest, CloneCopiesValuesAndBits) {
    Block* source = Block::create();
    source->setDepthFunction(RenderState::DEPTH_GEQUAL);
    source->setCullFace(true);
    source->setBlendFunc(BlendFunc::ADDITIVE);
    Block* copy = Block::create();
    source->cloneInto(copy);
    EXPECT_EQ(copy->getBits(), source->getBits());
    EXPECT_EQ(copy->getDepthFunction(), RenderState::DEPTH_GEQUAL);
    EXPECT_TRUE(copy->isCullFaceEnabled());
    // BlendFunc::ADDITIVE is the pair SRC_ALPHA and ONE, so both halves are checked separately.
    EXPECT_EQ(copy->getBlendSrc(), RenderState::BLEND_SRC_ALPHA);
    EXPECT_EQ(copy->getBlendDst(), RenderState::BLEND_ONE);
}

// getTopmost takes the state visited last and returns the next one down towards the pass. Null
// starts at the root, and the pass itself gives null, which ends a loop: null, material,
// technique, pass, null.
TEST_F(RenderStateTest, TopmostWalksTheChainFromTheMaterialDown) {
    Material* material = Material::create();
    Technique* technique = Technique::create(material);
    ASSERT_NE(technique, nullptr);
    Pass* pass = Pass::create(technique);
    EXPECT_EQ(pass->getTopmost(nullptr), material);
    EXPECT_EQ(pass->getTopmost(material), technique);
    EXPECT_EQ(pass->getTopmost(technique), pass);
    EXPECT_EQ(pass->getTopmost(pass), nullptr);
}

TEST_F(RenderStateTest, ARenderStateTakesOneParentOnce) {
    test::LogCapture::expectBrokenPrecondition("Cannot reinitialize Render State");
    test::LogCapture::expectBrokenPrecondition("parent must be non-null");
    Material* material = Material::create();
    Technique* technique = Technique::create(material);
    test::LogCapture capture;
    // Technique::create has already run init with this parent, so a second init is refused even
    // though the parent is the same.
    EXPECT_FALSE(technique->init(material));
    EXPECT_EQ(Technique::create(nullptr), nullptr);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Assert failed: Cannot reinitialize Render State",
                                                         "Assert failed: parent must be non-null"}));
    // Unlike Technique::create, this returns an object without a parent, and the complaint comes
    // only when its target is asked for.
    Pass* orphan = Pass::create(nullptr);
    // Empties the capture, so the message checked below can only come from getTarget.
    capture.clear();
    EXPECT_EQ(orphan->getTarget(), nullptr);
    EXPECT_TRUE(capture.contains("Assert failed: Pass must have a Technique and Material"));
}

TEST_F(RenderStateTest, StaticOperationsNeedTheMirror) {
    // Starts from a missing default state, whatever ran earlier in the process.
    RenderState::finalize();
    test::LogCapture capture;
    // With no default state to work on, invalidate must log and return without reading the null
    // pointer.
    Block::invalidate(Block::RS_BLEND);
    EXPECT_TRUE(capture.contains("Assert failed: _default state not created yet. Cannot be invalidated"));
    RenderState::initialize();
    EXPECT_NE(Block::_defaultState, nullptr);
    // A newly made default state has no bits set, meaning that it stands at the default values.
    EXPECT_EQ(Block::_defaultState->getBits(), 0);
    // The pointer must be reset to null and not left dangling, since invalidate relies on it to
    // detect the missing state.
    RenderState::finalize();
    EXPECT_EQ(Block::_defaultState, nullptr);
}

} // namespace
} // namespace tess
