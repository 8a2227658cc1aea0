// Draws one primitive (vertex data in GL buffers, optional indices) with a
// program state, one texture on unit 0 and a blend function when the
// renderer reaches it; never batched, one draw call each. The command
// retains neither its program state nor its primitive: whoever queues it
// keeps both alive until the frame is rendered. Main thread only; a
// missing program state or primitive, or custom vertex attributes, is a
// logged refusal.
#pragma once

#include "engine/base/Types.h"
#include "engine/renderer/RenderCommand.h"

#include <GL/glew.h>

namespace tess {

class GLProgramState;
class Primitive;

class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override;

    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              Primitive* primitive, const Mat4& mv, uint32_t flags);
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              Primitive* primitive, const Mat4& mv);

    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

    // Texture, blend, the whole program state, the draw, then one batch and
    // the primitive's count on the Director's renderer statistics.
    void execute() const;

private:
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr; // not retained
    BlendFunc _blendType = BlendFunc::DISABLE;
    Primitive* _primitive = nullptr; // not retained
    Mat4 _mv;
};

} // namespace tess
