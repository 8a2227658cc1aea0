// Draws every quad of a texture atlas with one program and blend function
// when the renderer reaches it: program, built-in uniforms for the stored
// model-view, texture, blend, then the atlas's one draw call. Main thread
// only; a missing program or atlas is a logged refusal.
#pragma once

#include "engine/base/Types.h"
#include "engine/renderer/RenderCommand.h"

#include <GL/glew.h>

namespace tess {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override;

    void init(float globalZOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform, uint32_t flags);
    void init(float globalZOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform);

    void execute();

    GLuint getTextureID() const { return _textureID; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }

protected:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr; // not retained
    BlendFunc _blendType = BlendFunc::DISABLE;
    TextureAtlas* _textureAtlas = nullptr; // not retained
    Mat4 _mv;
};

} // namespace tess
