// Draws indexed triangles of one texture, program state and blend
// function. Consecutive triangles commands with equal material ids share
// one draw call in the renderer, which copies and transforms the vertices
// and rebases the indices into its batch; the arrays stay the node's and
// must live until the frame is rendered. Main thread only; a missing
// program state or one with custom vertex attributes is a logged refusal.
#pragma once

#include "engine/base/Types.h"
#include "engine/renderer/RenderCommand.h"

#include <GL/glew.h>

#include <cstdint>

namespace tess {

class GLProgramState;

class TrianglesCommand : public RenderCommand {
public:
    static constexpr uint32_t NO_BATCH_MATERIAL_ID = 0;

    // The geometry of one command; the pointers are not owned.
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        ssize_t vertCount = 0;
        ssize_t indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override;

    // An index count that is not a multiple of 3 is cut down to one (logged).
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              const Triangles& triangles, const Mat4& modelViewTransform, uint32_t flags);
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              const Triangles& triangles, const Mat4& modelViewTransform);

    // Texture on unit 0, blend factors, then the whole program state.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    const Triangles& getTriangles() const { return _triangles; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    ssize_t getVertexCount() const { return _triangles.vertCount; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    ssize_t getIndexCount() const { return _triangles.indexCount; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    void generateMaterialID();

    uint32_t _materialID = NO_BATCH_MATERIAL_ID;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr; // not retained
    BlendFunc _blendType = BlendFunc::DISABLE;
    Triangles _triangles;
    Mat4 _mv;
};

} // namespace tess
