// Draws one indexed mesh whose vertex and index buffers are already on the
// GPU. In material mode it draws once per pass of the material's current
// technique, each pass binding its own program state, render state and
// attributes; in program-state mode it draws once with a program state, a
// state block and one texture.
//
// The renderer draws consecutive mesh commands of one material id as a
// batch: the first binds the geometry (preBatchDraw), each draws
// (batchDraw), and the first unbinds once the run ends (postBatchDraw); a
// command that skips batching draws alone (execute). The material id
// covers texture, program state, both buffers and blend, so a run shares
// its geometry. The owner keeps material, program state and state block
// alive while the command is queued.
//
// Main thread only. Misuse (null material, program state or state block;
// a program-state init after a material one; colour or palette setters in
// material mode) is a logged refusal.
#pragma once

#include "engine/base/Types.h"
#include "engine/math/Vec4.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderState.h"

#include <GL/glew.h>

#include <cstdint>

namespace tess {

class GLProgramState;
class Material;

class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    ~MeshCommand() override;

    // Material mode.
    void init(float globalZOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
              GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags);
    // Program-state mode.
    void init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState,
              RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
              GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags);

    void setDisplayColor(const Vec4& color);
    void setMatrixPalette(const Vec4* matrixPalette);
    void setMatrixPaletteSize(int size);
    const Vec4& getDisplayColor() const { return _displayColor; }

    // XXH32 (seed 0) of texture, program-state pointer, both buffers and
    // both blend factors.
    void genMaterialID(GLuint texID, void* glProgramState, GLuint vertexBuffer, GLuint indexBuffer,
                       BlendFunc blend);
    uint32_t getMaterialID() const { return _materialID; }

    void preBatchDraw();
    void batchDraw();
    void postBatchDraw();
    void execute();

    Material* getMaterial() const { return _material; }
    GLuint getVertexArrayObject() const { return _vao; }
    ssize_t getIndexCount() const { return _indexCount; }

protected:
    // What both modes keep: order, buffers, primitive, count, model-view; 3D.
    void initGeometry(float globalZOrder, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                      GLenum indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags);
    void applyRenderState();
    void buildVAO();
    void releaseVAO();

    Vec4 _displayColor{1.0f, 1.0f, 1.0f, 1.0f};
    const Vec4* _matrixPalette = nullptr; // not owned
    int _matrixPaletteSize = 0;
    uint32_t _materialID = 0;
    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    ssize_t _indexCount = 0;
    Mat4 _mv;
    Material* _material = nullptr;                  // not retained
    GLProgramState* _glProgramState = nullptr;      // not retained
    RenderState::StateBlock* _stateBlock = nullptr; // not retained
    GLuint _textureID = 0;
};

} // namespace tess
