/*
 * Carries one primitive with its program state, texture and blend function from the visit to the
 * moment the renderer draws it. init() refills the command on each visit and execute() sets the GL
 * state, draws, then updates the statistics. Only raw pointers are stored.
 */
#include "engine/renderer/PrimitiveCommand.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Primitive.h"
#include "engine/renderer/Renderer.h"

namespace tess {

PrimitiveCommand::PrimitiveCommand() {
    _type = Type::PRIMITIVE_COMMAND;
}

PrimitiveCommand::~PrimitiveCommand() = default;

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            BlendFunc blendType, Primitive* primitive, const Mat4& mv, uint32_t flags) {
    // The checks come before the first write, so a refused call does not half-fill the command.
    TESS_CHECK(glProgramState != nullptr, "Invalid GLProgramState");
    TESS_CHECK(glProgramState->getVertexAttribsFlags() == 0, "No custom attributes are supported in PrimitiveCommand");
    TESS_CHECK(primitive != nullptr, "Could not render null primitive");
    RenderCommand::init(globalOrder, mv, flags);
    _primitive = primitive;
    _mv = mv;
    if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst ||
        _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
    }
}

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            BlendFunc blendType, Primitive* primitive, const Mat4& mv) {
    init(globalOrder, textureID, glProgramState, blendType, primitive, mv, 0);
}

void PrimitiveCommand::execute() const {
    // Both pointers are null until an init() succeeds, so an unfilled command draws nothing.
    if (!_glProgramState || !_primitive) {
        return;
    }
    // Texture, blending and program must be in place before draw(), which binds only buffers and
    // issues the call.
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _glProgramState->apply(_mv);
    _primitive->draw();
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        // For an indexed primitive this count is the number of indices, not of distinct vertices.
        renderer->addDrawnVertices(_primitive->getCount());
    }
}

} // namespace tess
