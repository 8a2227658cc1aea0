/*
 * Describes a run of quads and reduces its material to one number that can be compared for
 * batching. init() records the quads and transform on every call but recomputes the material ID
 * only when texture, blend function or program state changed. useMaterial() later puts that
 * material into GL.
 */
#include "engine/renderer/QuadCommand.h"

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"

#include <xxhash.h>

namespace tess {

uint32_t renderMaterialID(GLuint program, GLuint texture, const BlendFunc& blend) {
    // Four 32-bit values leave no padding, so all 16 hashed bytes are defined. The order is part
    // of the key: swapping the source and destination factors makes a different input.
    const uint32_t key[4] = {program, texture, blend.src, blend.dst};
    return XXH32(key, sizeof(key), 0);
}

QuadCommand::QuadCommand() {
    _type = Type::QUAD_COMMAND;
}

QuadCommand::~QuadCommand() = default;

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, ssize_t quadCount,
                       const Mat4& modelViewTransform, uint32_t flags) {
    TESS_CHECK(glProgramState != nullptr, "Invalid GLProgramState");
    TESS_CHECK(glProgramState->getVertexAttribsFlags() == 0, "No custom attributes are supported in QuadCommand");
    RenderCommand::init(globalOrder, modelViewTransform, flags);
    _quadsCount = quadCount;
    _quads = quads;
    _mv = modelViewTransform;
    // The program state is compared by pointer, so the ID reflects its uniform count at the last
    // material change.
    if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst ||
        _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, ssize_t quadCount,
                       const Mat4& modelViewTransform) {
    init(globalOrder, textureID, glProgramState, blendType, quads, quadCount, modelViewTransform, 0);
}

void QuadCommand::generateMaterialID() {
    _skipBatching = false;
    // The ID covers no uniform values, so two commands with equal IDs could still need different
    // uniforms. A state with any uniforms therefore opts out of batching.
    if (_glProgramState->getUniformCount() == 0) {
        GLProgram* program = _glProgramState->getGLProgram();
        _materialID = renderMaterialID(program ? program->getProgram() : 0, _textureID, _blendType);
    } else {
        _materialID = NO_BATCH_MATERIAL_ID;
        _skipBatching = true;
    }
}

void QuadCommand::useMaterial() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) {
        // The program goes first because GL uniform calls act on the program in use.
        _glProgramState->applyGLProgram(_mv);
        _glProgramState->applyUniforms();
    }
}

} // namespace tess
