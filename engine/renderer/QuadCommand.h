// Draws a run of quads of one texture, program state and blend function.
// Consecutive quad commands with equal material ids share one draw call in
// the renderer; the quads are read from the node's storage when the
// renderer fills its batch, so they must stay alive until the frame is
// rendered. Main thread only; a missing program state or one with custom
// vertex attributes is a logged refusal.
#pragma once

#include "engine/base/Types.h"
#include "engine/renderer/RenderCommand.h"

#include <GL/glew.h>

#include <cstdint>

namespace tess {

class GLProgramState;

class QuadCommand : public RenderCommand {
public:
    // The material id of a command that is never batched.
    static constexpr uint32_t NO_BATCH_MATERIAL_ID = 0;

    QuadCommand();
    ~QuadCommand() override;

    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelViewTransform, uint32_t flags);
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelViewTransform);

    // Texture on unit 0, blend factors, program with its built-ins and the
    // state's uniforms; the renderer sets the attribute layout itself.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    ssize_t getQuadCount() const { return _quadsCount; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    void generateMaterialID();

    uint32_t _materialID = NO_BATCH_MATERIAL_ID;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr; // not retained
    BlendFunc _blendType = BlendFunc::DISABLE;
    V3F_C4B_T2F_Quad* _quads = nullptr; // not owned
    ssize_t _quadsCount = 0;
    Mat4 _mv;
};

// XXH32 (seed 0) of the program name, the texture name and both blend
// factors, in that order, as four 32-bit integers: the batching key of
// quad and triangles commands.
uint32_t renderMaterialID(GLuint program, GLuint texture, const BlendFunc& blend);

} // namespace tess
