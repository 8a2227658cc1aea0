/*
 * Forwards GL state changes to the driver only when they differ from the last values recorded
 * here. The functions share one record, so a request that matches it returns without a GL call.
 * That holds only while changes to this state go through these functions; after direct GL calls
 * the record is stale, and invalidateStateCache makes the next program, texture or blend request
 * reach GL again. Two optional hooks let other code follow blend changes and invalidation.
 */
#include "engine/renderer/GLStateCache.h"

#include "engine/base/Log.h"
#include "engine/renderer/Configuration.h"

namespace tess::GL {

namespace {

// All bits set rather than 0, because 0 is a real value here: no program, no texture, or GL_ZERO.
constexpr GLuint kUnset = static_cast<GLuint>(-1);

struct CachedState {
    GLuint currentProgram = kUnset;
    GLenum blendSource = kUnset;
    GLenum blendDestination = kUnset;
    GLuint boundTextures[MAX_ACTIVE_TEXTURE] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset,
                                                kUnset, kUnset, kUnset, kUnset, kUnset, kUnset,
                                                kUnset, kUnset, kUnset, kUnset};
    GLenum activeTexture = kUnset;
    GLuint vao = 0;
    uint32_t attributeFlags = 0;
    int projectionMarker = -1;
    MatrixStackResetHook matrixStackReset = nullptr;
    BlendStateMirrorHook blendMirror = nullptr;
};

// Built on the first call, so it is ready even for callers that run during static initialisation.
CachedState& state() {
    static CachedState cached;
    return cached;
}

void setBlending(GLenum sfactor, GLenum dfactor) {
    CachedState& s = state();
    // One times source plus zero times destination is just the source, so blending can be switched
    // off for the same result.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
        if (s.blendMirror) {
            s.blendMirror(false, sfactor, dfactor);
        }
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
        if (s.blendMirror) {
            s.blendMirror(true, sfactor, dfactor);
        }
    }
}

} // namespace

void useProgram(GLuint program) {
    CachedState& s = state();
    if (program != s.currentProgram) {
        s.currentProgram = program;
        glUseProgram(program);
    }
}

void deleteProgram(GLuint program) {
    CachedState& s = state();
    // GL may hand a deleted name out again; if it stayed recorded, useProgram would take the new
    // program for the current one and skip it.
    if (program == s.currentProgram) {
        s.currentProgram = kUnset;
    }
    glDeleteProgram(program);
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    CachedState& s = state();
    if (sfactor == s.blendSource && dfactor == s.blendDestination) {
        return;
    }
    s.blendSource = sfactor;
    s.blendDestination = dfactor;
    setBlending(sfactor, dfactor);
}

// Sends the recorded pair without comparing, which restores blending after code that changed it
// directly. The equation is set too, since the record does not hold it.
void blendResetToCache() {
    CachedState& s = state();
    // An unset pair would reach glBlendFunc as an invalid enumerant.
    if (s.blendSource == kUnset || s.blendDestination == kUnset) {
        return;
    }
    glBlendEquation(GL_FUNC_ADD);
    setBlending(s.blendSource, s.blendDestination);
}

void bindTexture2D(GLuint textureId) {
    bindTexture2DN(0, textureId);
}

void bindTexture2DN(GLuint textureUnit, GLuint textureId) {
    bindTextureN(textureUnit, textureId, GL_TEXTURE_2D);
}

void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType) {
    TESS_CHECK(textureUnit < MAX_ACTIVE_TEXTURE, "textureUnit is too big");
    CachedState& s = state();
    if (s.boundTextures[textureUnit] == textureId) {
        return;
    }
    s.boundTextures[textureUnit] = textureId;
    // glBindTexture acts on the active unit, so the unit is selected first. The early return above
    // skips this, so callers can't rely on textureUnit being active afterwards.
    activeTexture(GL_TEXTURE0 + textureUnit);
    glBindTexture(textureType, textureId);
}

void activeTexture(GLenum texture) {
    CachedState& s = state();
    if (texture != s.activeTexture) {
        s.activeTexture = texture;
        glActiveTexture(texture);
    }
}

void deleteTexture(GLuint textureId) {
    CachedState& s = state();
    // One texture may be bound to several units, so the search goes on after a match.
    for (GLuint& bound : s.boundTextures) {
        if (bound == textureId) {
            bound = kUnset;
        }
    }
    glDeleteTextures(1, &textureId);
}

void deleteTextureN(GLuint /*textureUnit*/, GLuint textureId) {
    deleteTexture(textureId);
}

void bindVAO(GLuint vaoId) {
    Configuration* configuration = Configuration::getInstance();
    if (!configuration || !configuration->supportsShareableVAO()) {
        return;
    }
    CachedState& s = state();
    if (s.vao != vaoId) {
        s.vao = vaoId;
        glBindVertexArray(vaoId);
    }
}

// The flags are the complete wanted set, not an addition. Going from binary 011 to 101 leaves
// attribute 0 alone, disables 1 and enables 2.
void enableVertexAttribs(uint32_t flags) {
    // Enabled arrays belong to the bound vertex array object, and the recorded flags describe
    // object 0.
    bindVAO(0);
    CachedState& s = state();
    for (GLuint i = 0; i < MAX_VERTEX_ATTRIBUTES; ++i) {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        if (wanted != ((s.attributeFlags & bit) != 0)) {
            if (wanted) {
                glEnableVertexAttribArray(i);
            } else {
                glDisableVertexAttribArray(i);
            }
        }
    }
    s.attributeFlags = flags;
}

void setProjectionMatrixDirty() {
    state().projectionMarker = -1;
}

void invalidateStateCache() {
    CachedState& s = state();
    if (s.matrixStackReset) {
        s.matrixStackReset();
    }
    s.projectionMarker = -1;
    s.attributeFlags = 0;
    s.currentProgram = kUnset;
    for (GLuint& bound : s.boundTextures) {
        bound = kUnset;
    }
    s.blendSource = kUnset;
    s.blendDestination = kUnset;
    s.vao = 0;
}

void setMatrixStackResetHook(MatrixStackResetHook hook) {
    state().matrixStackReset = hook;
}

// Installing a hook does not report the current blend state; it first hears of it at the next
// change or blendResetToCache. Null turns it off.
void setBlendStateMirrorHook(BlendStateMirrorHook hook) {
    state().blendMirror = hook;
}

MatrixStackResetHook getMatrixStackResetHook() {
    return state().matrixStackReset;
}

BlendStateMirrorHook getBlendStateMirrorHook() {
    return state().blendMirror;
}

} // namespace tess::GL
