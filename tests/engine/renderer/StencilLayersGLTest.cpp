// The shared stencil layers in a real window: the state a clipped subtree
// finds is the state it leaves, layers are handed out in nesting order,
// the alpha test is touched only below threshold 1, and a clip deeper than
// the bits writes neither colour nor stencil.
#include "engine/renderer/StencilLayers.h"

#include "tests/engine/base/DirectorTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tess::test {
namespace {

// A snapshot of the stencil settings and the depth write flag, not of the stencil buffer's
// contents. The queries return the front face's values; glStencilFunc, glStencilOp and
// glStencilMask set both faces alike.
struct StencilState {
    GLboolean enabled;
    GLint writeMask, func, ref, valueMask, fail, depthFail, depthPass;
    GLboolean depthWrite;

    static StencilState read() {
        StencilState s{};
        s.enabled = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
        glGetIntegerv(GL_STENCIL_FUNC, &s.func);
        glGetIntegerv(GL_STENCIL_REF, &s.ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
        glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.depthPass);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrite);
        return s;
    }
    bool operator==(const StencilState& o) const {
        return enabled == o.enabled && writeMask == o.writeMask && func == o.func && ref == o.ref &&
               valueMask == o.valueMask && fail == o.fail && depthFail == o.depthFail &&
               depthPass == o.depthPass && depthWrite == o.depthWrite;
    }
};

class StencilLayersGLTest : public DirectorGLTest {};

TEST_F(StencilLayersGLTest, AClipLeavesTheStencilStateItFound) {
    struct Case {
        const char* what;
        bool enableFirst;
    };
    const Case cases[] = {{"stencil test off before", false}, {"stencil test on with its own settings", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.enableFirst) {
            // Values unlike GL's defaults and unlike what a clip sets, so a clip that merely reset
            // the state to defaults would fail the comparison.
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_LEQUAL, 5, 0xF0);
            glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
            glStencilMask(0x0F);
        } else {
            glDisable(GL_STENCIL_TEST);
            glStencilFunc(GL_ALWAYS, 0, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glStencilMask(0xFF);
        }
        // Depth writes start on, so finding them off after beforeStencil is the clip's doing.
        glDepthMask(GL_TRUE);
        const StencilState before = StencilState::read();

        StencilClip clip;
        // The first argument says whether the clip is inverted. A threshold of 1 leaves the alpha
        // test alone.
        clip.beforeStencil(false, 1.0f);
        GLint op = 0;
        glGetIntegerv(GL_STENCIL_FAIL, &op);
        EXPECT_EQ(op, GL_REPLACE); // the shape drawn next sets the bit
        // The shape must not write depth, or content drawn afterwards could fail the depth test
        // against it.
        EXPECT_FALSE(StencilState::read().depthWrite);
        clip.afterStencil();
        GLint func = 0;
        glGetIntegerv(GL_STENCIL_FUNC, &func);
        // Content passes where the tested bits equal the reference, which is where the shape left
        // its mark.
        EXPECT_EQ(func, GL_EQUAL);
        EXPECT_TRUE(StencilState::read().depthWrite);
        clip.afterContent();

        EXPECT_TRUE(StencilState::read() == before);
        EXPECT_EQ(StencilLayers::currentLayer(), StencilLayers::kNoLayer);
    }
    glDisable(GL_STENCIL_TEST);
    // The write mask counts even with the stencil test off, because glClear obeys it; a leftover
    // 0x0F would keep the upper bits from being cleared.
    glStencilMask(0xFF);
}

TEST_F(StencilLayersGLTest, NestedClipsTakeTheNextBitAndTestAllBelow) {
    StencilClip outer, inner;
    outer.beforeStencil(true, 1.0f);
    GLint op = 0;
    glGetIntegerv(GL_STENCIL_FAIL, &op);
    EXPECT_EQ(op, GL_ZERO); // inverted: the shape clears the bit
    outer.afterStencil();
    inner.beforeStencil(false, 1.0f);
    GLint writeMask = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    // Layer 0 owns bit 1 and layer 1 owns bit 2, so drawing the inner shape cannot change the
    // outer one's bit.
    EXPECT_EQ(writeMask, 2);
    EXPECT_EQ(StencilLayers::currentLayer(), 1);
    inner.afterStencil();
    GLint valueMask = 0;
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
    // The inner content tests its own bit and the one below, 2 | 1 = 3, and so stays inside both
    // clips.
    EXPECT_EQ(valueMask, 3);
    // Clips close innermost first, since each puts back the state it found when it began.
    inner.afterContent();
    EXPECT_EQ(StencilLayers::currentLayer(), 0);
    outer.afterContent();
    EXPECT_EQ(outer.layerMask(), 1u);
    EXPECT_EQ(inner.layerMask(), 3u);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(StencilLayersGLTest, TheAlphaTestIsSetOnlyBelowThresholdOneAndRestored) {
    glDisable(GL_ALPHA_TEST);
    // Neither value matches the GL_GREATER and 0.5 that a clip sets, so a forgotten restore shows
    // up.
    glAlphaFunc(GL_LESS, 0.25f);
    struct Case {
        float threshold;
        bool alphaTestWhileStencilDraws;
    };
    for (const Case c : {Case{1.0f, false}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.threshold);
        StencilClip clip;
        clip.beforeStencil(false, c.threshold);
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) != GL_FALSE, c.alphaTestWhileStencilDraws);
        if (c.alphaTestWhileStencilDraws) {
            GLint func = 0;
            GLfloat ref = 0;
            glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
            glGetFloatv(GL_ALPHA_TEST_REF, &ref);
            EXPECT_EQ(func, GL_GREATER);
            EXPECT_FLOAT_EQ(ref, 0.5f);
        }
        clip.afterStencil();
        clip.afterContent();
        // Checked for both thresholds: the alpha test is off again before the content is done, and
        // its function and reference are back even though it is disabled.
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        GLint func = 0;
        GLfloat ref = 0;
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
        glGetFloatv(GL_ALPHA_TEST_REF, &ref);
        EXPECT_EQ(func, GL_LESS);
        EXPECT_FLOAT_EQ(ref, 0.25f);
    }
    glAlphaFunc(GL_ALWAYS, 0.0f);
}

TEST_F(StencilLayersGLTest, AClipPastTheBitsMasksColourAndLeavesTheStencilAlone) {
    // The counts below and the logged text rest on 8 usable layers, so the test stops here if
    // there are fewer or more.
    ASSERT_EQ(StencilLayers::usableLayers(), 8);
    std::vector<StencilClip> clips(9);
    for (int i = 0; i < 8; ++i) {
        clips[i].beforeStencil(false, 1.0f);
        // afterContent is held back, which keeps all eight layers open when the ninth clip begins.
        clips[i].afterStencil();
    }
    const StencilState atEight = StencilState::read();
    LogCapture logs;
    clips[8].beforeStencil(false, 1.0f);
    EXPECT_FALSE(clips[8].isClipping());
    EXPECT_TRUE(logs.contains("Stencil clipping 9 levels deep passes the 8 stencil bits: drawn unclipped"));
    // Preset to true, so a query that wrote nothing could not pass for a masked colour buffer.
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    // With no bit left to catch the shape, drawing it would put it on the screen; masking colour
    // hides it.
    EXPECT_FALSE(colorMask[0] || colorMask[1] || colorMask[2] || colorMask[3]);
    clips[8].afterStencil();
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    // Colour is back before the content, which is then drawn inside the eight outer clips alone.
    EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]);
    EXPECT_TRUE(StencilState::read() == atEight);
    clips[8].afterContent();
    for (int i = 7; i >= 0; --i) {
        clips[i].afterContent();
    }
    EXPECT_EQ(StencilLayers::currentLayer(), StencilLayers::kNoLayer);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

} // namespace
} // namespace tess::test
