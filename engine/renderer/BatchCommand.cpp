/*
 * Captures in init what one atlas draw needs and replays it in execute. The texture name is read
 * at init, while the atlas is asked to draw only at execute. Program and atlas are plain pointers,
 * so both must outlive the queued command.
 */
#include "engine/renderer/BatchCommand.h"

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace tess {

BatchCommand::BatchCommand() {
    _type = Type::BATCH_COMMAND;
}

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float globalZOrder, GLProgram* shader, const BlendFunc& blendType,
                        TextureAtlas* textureAtlas, const Mat4& modelViewTransform, uint32_t flags) {
    TESS_CHECK(shader != nullptr, "shader cannot be nill");
    TESS_CHECK(textureAtlas != nullptr, "textureAtlas cannot be nill");
    RenderCommand::init(globalZOrder, modelViewTransform, flags);
    Texture2D* texture = textureAtlas->getTexture();
    // An atlas without a texture gives name 0, OpenGL's default texture.
    _textureID = texture ? texture->getName() : 0;
    _blendType = blendType;
    _shader = shader;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
}

void BatchCommand::init(float globalZOrder, GLProgram* shader, const BlendFunc& blendType,
                        TextureAtlas* textureAtlas, const Mat4& modelViewTransform) {
    init(globalZOrder, shader, blendType, textureAtlas, modelViewTransform, 0);
}

void BatchCommand::execute() {
    if (!_shader || !_textureAtlas) {
        return;
    }
    // The program goes into use first, because glUniform calls write to the program in use.
    _shader->use();
    _shader->setUniformsForBuiltins(_mv);
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _textureAtlas->drawQuads();
}

} // namespace tess
