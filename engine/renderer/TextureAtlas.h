// Quads that all sample one texture, their 16-bit indices (six a quad,
// written once per capacity) and the GL buffers both are uploaded to; any
// run of quads is drawn with one indexed draw call. Owners write quads
// through the quad operations and ask for more room with resizeCapacity:
// the atlas never grows by itself.
//
// The vertex buffer is uploaded at most once per draw, only when a quad
// operation marked the atlas dirty. 16-bit indices reach quad 16383 at
// most, so capacities above MAX_CAPACITY are refused.
//
// Main thread only, with the GL context current. Out-of-range indices,
// amounts and capacities are logged refusals that change nothing; a draw
// without a texture draws nothing.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <GL/glew.h>

#include <string>

namespace tess {

class Texture2D;

class TextureAtlas : public Ref {
public:
    // Quads 16-bit indices can address (four vertices each).
    static constexpr ssize_t MAX_CAPACITY = 65536 / 4;

    static TextureAtlas* create(const std::string& file, ssize_t capacity);
    static TextureAtlas* createWithTexture(Texture2D* texture, ssize_t capacity);

    TextureAtlas();
    ~TextureAtlas() override;

    [[nodiscard]] bool initWithFile(const std::string& file, ssize_t capacity);
    [[nodiscard]] bool initWithTexture(Texture2D* texture, ssize_t capacity);

    virtual std::string getDescription() const;

    void updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
    void insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
    void insertQuads(V3F_C4B_T2F_Quad* quads, ssize_t index, ssize_t amount);
    void insertQuadFromIndex(ssize_t fromIndex, ssize_t newIndex);
    void removeQuadAtIndex(ssize_t index);
    void removeQuadsAtIndex(ssize_t index, ssize_t amount);
    void removeAllQuads();
    [[nodiscard]] bool resizeCapacity(ssize_t capacity);
    // Returns the new total.
    ssize_t increaseTotalQuadsWith(ssize_t amount);
    void moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex);
    void moveQuadsFromIndex(ssize_t index, ssize_t newIndex);
    void fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount);

    void drawNumberOfQuads(ssize_t n);
    void drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start);
    void drawQuads();

    // Rebuilds the GL objects after a context loss (nothing calls it here).
    void listenRendererRecreated();

    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }
    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    // Marks the atlas dirty: the caller may write.
    V3F_C4B_T2F_Quad* getQuads();
    // Replaces the array pointer only (no copy, no free, sizes unchanged).
    void setQuads(V3F_C4B_T2F_Quad* quads) {
        _quads = quads;
        FrameDirty::mark();
    }
    const GLushort* getIndices() const { return _indices; }
    GLuint getVertexArrayObject() const { return _vaoName; }

private:
    void setupIndices();
    void setupVBOandVAO();
    void setupVBO();
    void mapBuffers();

    GLushort* _indices = nullptr;
    GLuint _vaoName = 0;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Texture2D* _texture = nullptr; // retained
    V3F_C4B_T2F_Quad* _quads = nullptr;
};

} // namespace tess
