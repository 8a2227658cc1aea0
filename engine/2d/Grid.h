// Grids: the deformable meshes through which a node grid draws its subtree.
//
// A grid owns an off-screen texture, a grabber that redirects drawing into
// it, and a mesh over the grid rectangle that the grid effects move. Its
// two halves of the grid pass, beforeDraw and afterDraw, run from the node
// grid's render commands: the subtree is drawn into the texture, then the
// texture is drawn back through the mesh. Grid3D is one continuous mesh
// whose cells share their corners ((columns + 1) x (rows + 1) points,
// numbered column by column); TiledGrid3D gives every cell four corners of
// its own (tile (x, y) is number x * rows + y).
//
// A grid size with no columns or no rows, or with more points or tiles
// than 16-bit indices can number, is refused: create answers null and
// logs the broken precondition. Accessor positions must be whole numbers
// inside the grid; others are refused the same way and change nothing.
//
// Main (GL) thread only.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <cstdint>

namespace tess {

class Grabber;
class GLProgram;
class Node;
class Texture2D;

class GridBase : public Ref {
public:
    // Index values are 16-bit.
    static constexpr int kMaxGridPoints = 65536;
    static constexpr int kMaxTiles = 16384;

    ~GridBase() override;

    [[nodiscard]] bool initWithSize(const Size& gridSize);
    [[nodiscard]] bool initWithSize(const Size& gridSize, const Rect& rect);
    [[nodiscard]] bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped);
    [[nodiscard]] bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    bool isActive() const { return _active; }
    // Switching off applies the Director's projection again.
    void setActive(bool active);
    // How many grids are active (main thread): their content is drawn off
    // the window, so no frame is drawn in part while one is.
    static int activeGrids() { return s_activeGrids; }
    int getReuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuseGrid) { _reuseGrid = reuseGrid; }
    const Size& getGridSize() const { return _gridSize; }
    const Vec2& getStep() const { return _step; }
    void setStep(const Vec2& step) {
        _step = step;
        FrameDirty::mark();
    }
    bool isTextureFlipped() const { return _isTextureFlipped; }
    // A new value rebuilds the mesh, dropping any deformation.
    void setTextureFlipped(bool flipped);
    const Rect& getGridRect() const { return _gridRect; }
    void setGridRect(const Rect& rect) {
        _gridRect = rect;
        FrameDirty::mark();
    }
    Texture2D* getTexture() const { return _texture; }

    void beforeDraw();
    void afterDraw(Node* target);
    virtual void beforeBlit() {}
    virtual void afterBlit() {}
    virtual void blit();
    virtual void reuse();
    virtual void calculateVertexPoints();
    void set2DProjection();

protected:
    GridBase() = default;
    // Whether the mesh of this size can be indexed.
    virtual bool fitsIndices(int columns, int rows) const = 0;
    int columns() const { return static_cast<int>(_gridSize.width); }
    int rows() const { return static_cast<int>(_gridSize.height); }
    // A whole-number position inside a grid of the given extent.
    bool checkPosition(const Vec2& pos, int maxX, int maxY) const;

    bool _active = false;
    static inline int s_activeGrids = 0;
    int _reuseGrid = 0;
    Size _gridSize;
    Texture2D* _texture = nullptr; // retained
    Vec2 _step;
    Grabber* _grabber = nullptr; // owned
    bool _isTextureFlipped = false;
    GLProgram* _shaderProgram = nullptr; // the program cache's
    Director::Projection _directorProjection = Director::Projection::DEFAULT;
    Rect _gridRect;
};

class Grid3D : public GridBase {
public:
    static Grid3D* create(const Size& gridSize);
    static Grid3D* create(const Size& gridSize, const Rect& rect);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    ~Grid3D() override;

    // Grid point pos (column, row); zero for a refused position.
    Vec3 getVertex(const Vec2& pos) const;
    Vec3 getOriginalVertex(const Vec2& pos) const;
    void setVertex(const Vec2& pos, const Vec3& vertex);

    void beforeBlit() override;
    void afterBlit() override;
    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    void setNeedDepthTestForBlit(bool value) { _needDepthTestForBlit = value; }
    bool getNeedDepthTestForBlit() const { return _needDepthTestForBlit; }
    const uint16_t* getIndices() const { return _indices; }
    const float* getTexCoordinates() const { return _texCoordinates; }

protected:
    Grid3D() = default;
    bool fitsIndices(int columns, int rows) const override;
    void freeArrays();

    float* _texCoordinates = nullptr;
    float* _vertices = nullptr;
    float* _originalVertices = nullptr;
    uint16_t* _indices = nullptr;
    bool _needDepthTestForBlit = false;
    bool _oldDepthTestValue = false;
    bool _oldDepthWriteValue = false;
};

class TiledGrid3D : public GridBase {
public:
    static TiledGrid3D* create(const Size& gridSize);
    static TiledGrid3D* create(const Size& gridSize, const Rect& rect);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect);

    ~TiledGrid3D() override;

    // Tile pos (column, row); all zero for a refused position.
    Quad3 getTile(const Vec2& pos) const;
    Quad3 getOriginalTile(const Vec2& pos) const;
    void setTile(const Vec2& pos, const Quad3& coords);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    const uint16_t* getIndices() const { return _indices; }
    const float* getTexCoordinates() const { return _texCoordinates; }

protected:
    TiledGrid3D() = default;
    bool fitsIndices(int columns, int rows) const override;
    void freeArrays();

    float* _texCoordinates = nullptr;
    float* _vertices = nullptr;
    float* _originalVertices = nullptr;
    uint16_t* _indices = nullptr;
};

} // namespace tess
