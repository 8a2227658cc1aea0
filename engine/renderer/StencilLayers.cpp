/*
 * Clips drawing to a shape by giving each nested clip one bit of the stencil buffer. A clip runs
 * in a fixed order: beforeStencil takes a layer and readies its bit, the caller draws the shape,
 * afterStencil switches to testing the bits, the caller draws the content, and afterContent
 * restores the earlier state. The layer counter is shared by all clips, so an inner clip must
 * finish before the one around it does. A clip with no bit left still counts as a layer, but its
 * shape is hidden and its content is limited only by the enclosing clips.
 */
#include "engine/renderer/StencilLayers.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

#include <algorithm>

namespace tess {
namespace {

constexpr const char* kSourceUnit = "engine/renderer/StencilLayers.cpp";

int s_layer = StencilLayers::kNoLayer;
int s_stencilBits = -1; // not read yet

void logPendingGLError(const char* operation, int line) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, kSourceUnit, operation, line);
    }
}

GLint readInteger(GLenum name) {
    // Zero is what the caller gets if GL rejects the name, since the query then writes nothing.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Changes the mask in GL and in the default state block together, so the tracked state doesn't
// drift from the real one.
void setDepthWrite(GLboolean enabled) {
    glDepthMask(enabled);
    if (RenderState::StateBlock::_defaultState) {
        RenderState::StateBlock::_defaultState->setDepthWrite(enabled != GL_FALSE);
    }
}

} // namespace

// ---- the shared counter ----

int StencilLayers::stencilBits() {
    // Asked of GL once, so the first call needs a current context. The result is clamped to zero
    // or more, which ends the "not read yet" state and keeps the log to one line.
    if (s_stencilBits < 0) {
        s_stencilBits = std::max(0, static_cast<int>(readInteger(GL_STENCIL_BITS)));
        if (s_stencilBits <= 0) {
            log("Stencil buffer is not enabled.");
        }
    }
    return s_stencilBits;
}

int StencilLayers::currentLayer() {
    return s_layer;
}

int StencilLayers::usableLayers() {
    return std::min(stencilBits(), kMaxLayers);
}

// Counts layers past the usable ones too, so each call needs its own leaveLayer.
int StencilLayers::enterLayer() {
    return ++s_layer;
}

void StencilLayers::leaveLayer() {
    TESS_CHECK(s_layer > kNoLayer, "stencil layer given back twice");
    --s_layer;
}

void StencilLayers::drawFullScreenQuadClearStencil() {
    Director* director = Director::getInstance();
    TESS_CHECK(director != nullptr, "Director is null when seting matrix stack");
    // With both matrices at identity, the corners from -1 to 1 are already clip coordinates and
    // fill the viewport.
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);

    static const GLfloat vertices[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (program != nullptr) {
        const GLint colorLocation = program->getUniformLocation("u_color");
        logPendingGLError("drawFullScreenQuadClearStencil", __LINE__);
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4f(colorLocation, 1, 1, 1, 1);

        // The vertices are in client memory: with a buffer bound, GL would take the pointer as an
        // offset into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::bindVAO(0);
        GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        if (Renderer* renderer = director->getRenderer()) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(4);
        }
    }

    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// ---- one clipped subtree ----

void StencilClip::beforeStencil(bool inverted, float alphaThreshold) {
    _layer = StencilLayers::enterLayer();
    _clipping = _layer < StencilLayers::usableLayers();
    _alphaTest = false;

    _savedDepthWriteMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_savedDepthWriteMask);

    if (!_clipping) {
        if (!_warnedTooDeep) {
            _warnedTooDeep = true;
            log("Stencil clipping %d levels deep passes the %d stencil bits: drawn unclipped", _layer + 1,
                StencilLayers::stencilBits());
        }
        // The stencil shape must stay invisible; the enclosing layers (if
        // any) still clip the content.
        glGetBooleanv(GL_COLOR_WRITEMASK, _savedColorMask);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        setDepthWrite(GL_FALSE);
        return;
    }

    // For layer 2, mask is 4 (its own bit) and _layerMask is 4 | 3 = 7 (its bit and those of the
    // layers below).
    const GLuint mask = 1u << static_cast<unsigned>(_layer);
    _layerMask = mask | (mask - 1u);

    // Read before anything changes; inside another clip these values are that clip's test, which
    // afterContent must bring back.
    _savedStencilTest = glIsEnabled(GL_STENCIL_TEST);
    _savedStencilWriteMask = static_cast<GLuint>(readInteger(GL_STENCIL_WRITEMASK));
    _savedStencilFunc = static_cast<GLenum>(readInteger(GL_STENCIL_FUNC));
    _savedStencilRef = readInteger(GL_STENCIL_REF);
    _savedStencilValueMask = static_cast<GLuint>(readInteger(GL_STENCIL_VALUE_MASK));
    _savedStencilFail = static_cast<GLenum>(readInteger(GL_STENCIL_FAIL));
    _savedStencilPassDepthFail = static_cast<GLenum>(readInteger(GL_STENCIL_PASS_DEPTH_FAIL));
    _savedStencilPassDepthPass = static_cast<GLenum>(readInteger(GL_STENCIL_PASS_DEPTH_PASS));

    glEnable(GL_STENCIL_TEST);
    logPendingGLError("beforeStencil", __LINE__);
    // Only this layer's bit can be written, so the enclosing clips' bits survive the quad and the
    // shape.
    glStencilMask(mask);
    // The invisible stencil must never hide what is drawn later.
    setDepthWrite(GL_FALSE);

    const GLint ref = static_cast<GLint>(mask);
    // GL_NEVER fails every fragment, so no colour is drawn and the fail operation does the
    // writing. The quad presets the bit to 0, or to 1 when inverted.
    glStencilFunc(GL_NEVER, ref, mask);
    glStencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    StencilLayers::drawFullScreenQuadClearStencil();

    // The shape then writes the opposite value: it sets the bit where it is drawn, or clears it
    // when inverted.
    glStencilFunc(GL_NEVER, ref, mask);
    glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    // Alpha testing comes before the stencil test, so dropped fragments don't mark the shape. At
    // 0.5, a fragment of alpha 0.5 is dropped; a threshold of 1 or more leaves the test as it was.
    if (alphaThreshold < 1.0f) {
        _alphaTest = true;
        _savedAlphaTest = glIsEnabled(GL_ALPHA_TEST);
        _savedAlphaTestFunc = static_cast<GLenum>(readInteger(GL_ALPHA_TEST_FUNC));
        glGetFloatv(GL_ALPHA_TEST_REF, &_savedAlphaTestRef);
        glEnable(GL_ALPHA_TEST);
        logPendingGLError("beforeStencil", __LINE__);
        glAlphaFunc(GL_GREATER, alphaThreshold);
    }
}

void StencilClip::afterStencil() {
    if (!_clipping) {
        glColorMask(_savedColorMask[0], _savedColorMask[1], _savedColorMask[2], _savedColorMask[3]);
        setDepthWrite(_savedDepthWriteMask);
        return;
    }
    if (_alphaTest) {
        glAlphaFunc(_savedAlphaTestFunc, _savedAlphaTestRef);
        if (!_savedAlphaTest) {
            glDisable(GL_ALPHA_TEST);
        }
    }
    setDepthWrite(_savedDepthWriteMask);
    const GLint ref = static_cast<GLint>(_layerMask);
    // Content passes only where this bit and all lower ones are set: at layer 2 the masked value
    // must be 7, so it is inside all three clips.
    glStencilFunc(GL_EQUAL, ref, _layerMask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilClip::afterContent() {
    if (_clipping) {
        // The layer's bit keeps its value here; the next clip on this layer presets it again.
        glStencilFunc(_savedStencilFunc, _savedStencilRef, _savedStencilValueMask);
        glStencilOp(_savedStencilFail, _savedStencilPassDepthFail, _savedStencilPassDepthPass);
        glStencilMask(_savedStencilWriteMask);
        if (!_savedStencilTest) {
            glDisable(GL_STENCIL_TEST);
        }
    }
    StencilLayers::leaveLayer();
}

} // namespace tess
