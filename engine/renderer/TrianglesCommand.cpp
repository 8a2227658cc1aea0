/*
 * Holds one triangle list with its material for the renderer, and sets that material in GL at draw
 * time. init keeps the geometry by pointer and calls generateMaterialID when the texture, blend
 * function or program state differs from the last init, so an unchanged command keeps its id.
 * useMaterial applies what the last init stored.
 */
#include "engine/renderer/TrianglesCommand.h"

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadCommand.h"

namespace tess {

TrianglesCommand::TrianglesCommand() {
    _type = Type::TRIANGLES_COMMAND;
}

TrianglesCommand::~TrianglesCommand() = default;

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            const BlendFunc& blendType, const Triangles& triangles, const Mat4& modelViewTransform,
                            uint32_t flags) {
    TESS_CHECK(glProgramState != nullptr, "Invalid GLProgramState");
    TESS_CHECK(glProgramState->getVertexAttribsFlags() == 0, "No custom attributes are supported in QuadCommand");
    RenderCommand::init(globalOrder, modelViewTransform, flags);
    _triangles = triangles;
    if (_triangles.indexCount % 3 != 0) {
        const ssize_t count = _triangles.indexCount;
        // Integer division drops the incomplete triangle: 8 indices become 8 / 3 * 3 = 6. Only
        // this command's copy of the count changes.
        _triangles.indexCount = count / 3 * 3;
        log("Resize indexCount from %zd to %zd, size must be multiple times of 3", count, _triangles.indexCount);
    }
    // Stored on each init, outside the test below, because the matrix is not part of the material
    // id.
    _mv = modelViewTransform;
    if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst ||
        _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            const BlendFunc& blendType, const Triangles& triangles,
                            const Mat4& modelViewTransform) {
    init(globalOrder, textureID, glProgramState, blendType, triangles, modelViewTransform, 0);
}

void TrianglesCommand::generateMaterialID() {
    // Commands in one draw call share one set of uniform values, so a state with uniforms of its
    // own gets the id that stands for no batching.
    if (_glProgramState->getUniformCount() > 0) {
        _materialID = NO_BATCH_MATERIAL_ID;
        return;
    }
    GLProgram* program = _glProgramState->getGLProgram();
    _materialID = renderMaterialID(program ? program->getProgram() : 0, _textureID, _blendType);
}

void TrianglesCommand::useMaterial() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    // The state is null until the first init.
    if (_glProgramState) {
        _glProgramState->apply(_mv);
    }
}

} // namespace tess
