/*
 * Draws a node's picture onto a deformable mesh. GridBase holds the texture, the grabber and the
 * shader: beforeDraw redirects drawing into the texture, and afterDraw goes back to the former
 * frame buffer, binds the texture and calls the subclass's blit. Grid3D builds a mesh whose cells
 * share their corner points, while TiledGrid3D gives each tile four points of its own so that
 * tiles can part. Both keep the current vertices beside a copy of the originals, which reuse
 * refreshes. initWithSize must succeed first, since it sets up the texture, the step and the
 * arrays.
 */
#include "engine/2d/Grid.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Grabber.h"
#include "engine/base/Log.h"
#include "engine/base/Utils.h"
#include "engine/math/Mat4.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

#include <GL/glew.h>

#include <cstring>
#include <new>
#include <vector>

namespace tess {

// ---- GridBase ----

GridBase::~GridBase() {
    // A grid destroyed while still active has to leave the shared count, or the count would stay
    // too high for good.
    if (_active) {
        --s_activeGrids;
    }
    if (_texture) {
        _texture->release();
    }
    if (_grabber) {
        _grabber->release();
    }
}

bool GridBase::initWithSize(const Size& gridSize) {
    return initWithSize(gridSize, Rect::ZERO);
}

bool GridBase::initWithSize(const Size& gridSize, const Rect& rect) {
    const Size pixels = Director::getInstance()->getWinSizeInPixels();
    const int width = tsNextPOT(static_cast<int>(pixels.width));
    const int height = tsNextPOT(static_cast<int>(pixels.height));
    // Four zero bytes a pixel, so the texture starts out transparent. Running out of memory here
    // is reported as a failed init rather than thrown on.
    std::vector<unsigned char> zeros;
    try {
        zeros.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    } catch (const std::bad_alloc&) {
        log("tess: Grid: not enough memory.");
        return false;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithData(zeros.data(), static_cast<int64_t>(zeros.size()),
                                           Texture2D::PixelFormat::RGBA8888, width, height,
                                           Size(static_cast<float>(width), static_cast<float>(height)))) {
        if (texture) {
            texture->release();
        }
        log("tess: Grid: error creating texture");
        return false;
    }
    const bool ok = initWithSize(gridSize, texture, false, rect);
    // The call above retained the texture for the grid if it got past its checks. Giving up this
    // function's own reference is therefore right in both cases: the grid keeps the texture, or
    // nobody does.
    texture->release();
    return ok;
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped) {
    return initWithSize(gridSize, texture, flipped, Rect::ZERO);
}

bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) {
    TESS_CHECK(texture != nullptr, "Grid: a texture is needed", false);
    const int c = static_cast<int>(gridSize.width);
    const int r = static_cast<int>(gridSize.height);
    // Casting back and comparing refuses fractions: 2.5 becomes 2, which no longer equals 2.5.
    // Vertex lookups later use _gridSize and the whole-number counts side by side, so the two have
    // to agree.
    TESS_CHECK(c >= 1 && r >= 1 && static_cast<float>(c) == gridSize.width && static_cast<float>(r) == gridSize.height,
               "Grid: the grid size must be whole numbers of at least 1 x 1", false);
    // The limit depends on how the subclass numbers its points, so this is a virtual call, and
    // init therefore cannot run from a constructor of GridBase.
    TESS_CHECK(fitsIndices(c, r), "Grid: the grid size has more points than 16-bit indices can number", false);

    // A grid that is initialised again while active becomes inactive, and the shared count must
    // follow.
    if (_active) {
        --s_activeGrids;
    }
    _active = false;
    _reuseGrid = 0;
    _gridSize = gridSize;
    _texture = texture;
    _texture->retain();
    _isTextureFlipped = flipped;
    // A zero rectangle stands for the whole content of the texture.
    if (rect.equals(Rect::ZERO)) {
        const Size content = _texture->getContentSize();
        _gridRect = Rect(0, 0, content.width, content.height);
    } else {
        _gridRect = rect;
    }
    // The size of one cell: 10 columns over a width of 480 give a step of 48.
    _step = Vec2(_gridRect.size.width / _gridSize.width, _gridRect.size.height / _gridSize.height);

    _grabber = new (std::nothrow) Grabber();
    if (!_grabber) {
        return false;
    }
    _grabber->grab(_texture);
    _shaderProgram = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    // Must come last, as the subclass reads the texture, the flip flag, the rectangle, the step
    // and the grid size to build its arrays.
    calculateVertexPoints();
    return true;
}

void GridBase::setActive(bool active) {
    FrameDirty::mark();
    // The count moves on a real change alone, so setting the same state twice does not count a
    // grid twice.
    if (active != _active) {
        s_activeGrids += active ? 1 : -1;
    }
    _active = active;
    if (!active) {
        Director* director = Director::getInstance();
        // Handing the director its present projection again looks idle, but set2DProjection
        // replaces the matrices directly, without going through setProjection.
        director->setProjection(director->getProjection());
    }
}

void GridBase::setTextureFlipped(bool flipped) {
    FrameDirty::mark();
    if (_isTextureFlipped != flipped) {
        _isTextureFlipped = flipped;
        // The texture coordinates depend on the flag, and the whole mesh is rebuilt to renew them.
        // Vertices that had been moved go back to the flat grid, in the originals too.
        calculateVertexPoints();
    }
}

void GridBase::blit() {
    assertFailed("Subclass should implement it.");
}

void GridBase::reuse() {
    FrameDirty::mark();
    assertFailed("Subclass should implement it!");
}

// Reached from initWithSize, so a subclass without its own version fails as soon as it is
// initialised.
void GridBase::calculateVertexPoints() {
    assertFailed("Subclass should implement it.");
}

// Accepts whole positions from 0 up to but not including the maxima. Grid3D passes columns() + 1
// and rows() + 1, because its points include the far edges; TiledGrid3D passes the plain counts.
bool GridBase::checkPosition(const Vec2& pos, int maxX, int maxY) const {
    // The sign is tested before the casts, because converting a negative float to unsigned is
    // undefined. Writing the test as a negated whole also turns away NaN, for which the
    // comparisons are false.
    if (!(pos.x >= 0.0f && pos.y >= 0.0f && pos.x == static_cast<float>(static_cast<unsigned int>(pos.x)) &&
          pos.y == static_cast<float>(static_cast<unsigned int>(pos.y)))) {
        assertFailed("Numbers must be integers");
        return false;
    }
    if (static_cast<int>(pos.x) >= maxX || static_cast<int>(pos.y) >= maxY) {
        assertFailed("Grid: position outside the grid");
        return false;
    }
    return true;
}

void GridBase::set2DProjection() {
    FrameDirty::mark();
    Director* director = Director::getInstance();
    const Size size = director->getWinSizeInPixels();
    // The new matrix is multiplied onto the stack's top, so the old projection has to be cleared
    // first. Afterwards one unit is one window pixel, with the origin in the lower left corner.
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    Mat4 orthoMatrix;
    Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1, 1, &orthoMatrix);
    director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    GL::setProjectionMatrixDirty();
}

void GridBase::beforeDraw() {
    Director* director = Director::getInstance();
    // Has to be read before the projection is replaced; afterDraw gives it back to the director.
    _directorProjection = director->getProjection();
    set2DProjection();
    const Size size = director->getWinSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    // From here until afterDraw, drawing lands in the texture instead of on the screen.
    _grabber->beforeRender(_texture);
}

void GridBase::afterDraw(Node* /*target*/) {
    // The former frame buffer must be bound again before blit, which would otherwise read from the
    // texture it is drawing into.
    _grabber->afterRender(_texture);
    Director* director = Director::getInstance();
    // Restored before blit, so the mesh is drawn with the scene's projection and vertices moved in
    // depth show it.
    director->setProjection(_directorProjection);
    director->setViewport();
    const experimental::Viewport& vp = Camera::getDefaultViewport();
    glViewport(static_cast<GLint>(vp._left), static_cast<GLint>(vp._bottom), static_cast<GLsizei>(vp._width),
               static_cast<GLsizei>(vp._height));
    // The blit methods bind no texture themselves and rely on this one.
    GL::bindTexture2D(_texture->getName());
    beforeBlit();
    blit();
    afterBlit();
}

// ---- Grid3D ----

#define TESS_DEFINE_GRID_CREATE(CLASS)                                                            \
    CLASS* CLASS::create(const Size& gridSize) {                                                  \
        auto* grid = new (std::nothrow) CLASS();                                                  \
        if (grid && grid->initWithSize(gridSize)) {                                               \
            grid->autorelease();                                                                  \
            return grid;                                                                          \
        }                                                                                         \
        delete grid;                                                                              \
        return nullptr;                                                                           \
    }                                                                                             \
    CLASS* CLASS::create(const Size& gridSize, const Rect& rect) {                                \
        auto* grid = new (std::nothrow) CLASS();                                                  \
        if (grid && grid->initWithSize(gridSize, rect)) {                                         \
            grid->autorelease();                                                                  \
            return grid;                                                                          \
        }                                                                                         \
        delete grid;                                                                              \
        return nullptr;                                                                           \
    }                                                                                             \
    CLASS* CLASS::create(const Size& gridSize, Texture2D* texture, bool flipped) {                \
        return create(gridSize, texture, flipped, Rect::ZERO);                                    \
    }                                                                                             \
    CLASS* CLASS::create(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect) { \
        auto* grid = new (std::nothrow) CLASS();                                                  \
        if (grid && grid->initWithSize(gridSize, texture, flipped, rect)) {                       \
            grid->autorelease();                                                                  \
            return grid;                                                                          \
        }                                                                                         \
        delete grid;                                                                              \
        return nullptr;                                                                           \
    }

// Each class gets four create functions. They return an autoreleased grid, or null when memory or
// init fails; the half-built grid is then deleted, and deleting null does nothing. The form
// without a rectangle passes Rect::ZERO on to the full one.
TESS_DEFINE_GRID_CREATE(Grid3D)
TESS_DEFINE_GRID_CREATE(TiledGrid3D)
#undef TESS_DEFINE_GRID_CREATE

Grid3D::~Grid3D() {
    freeArrays();
}

void Grid3D::freeArrays() {
    delete[] _texCoordinates;
    delete[] _vertices;
    delete[] _originalVertices;
    delete[] _indices;
    // The pointers are cleared because calculateVertexPoints frees and allocates anew. Should an
    // allocation throw halfway, the destructor then finds null instead of freed memory.
    _texCoordinates = nullptr;
    _vertices = nullptr;
    _originalVertices = nullptr;
    _indices = nullptr;
}

bool Grid3D::fitsIndices(int columns, int rows) const {
    // Counts points, not cells: 15 x 10 cells have 16 x 11 = 176 points. The product is taken in
    // 64 bits, so a large grid cannot overflow it and slip past the limit.
    return static_cast<int64_t>(columns + 1) * (rows + 1) <= kMaxGridPoints;
}

// Points are numbered column by column: point (x, y) is x * (r + 1) + y. getVertex,
// getOriginalVertex and setVertex repeat this formula, so the numbering must change in all of them
// together. The index array instead runs row by row, which affects the drawing order alone.
void Grid3D::calculateVertexPoints() {
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    const float imageH = _texture->getContentSizeInPixels().height;
    const int c = columns();
    const int r = rows();
    const size_t points = static_cast<size_t>(c + 1) * static_cast<size_t>(r + 1);

    freeArrays();
    _vertices = new float[points * 3]();
    _originalVertices = new float[points * 3]();
    _texCoordinates = new float[points * 2]();
    _indices = new uint16_t[static_cast<size_t>(c) * static_cast<size_t>(r) * 6]();

    for (int x = 0; x < c; ++x) {
        for (int y = 0; y < r; ++y) {
            const int idx = y * c + x;
            const float x1 = x * _step.x + _gridRect.origin.x;
            const float x2 = x1 + _step.x;
            const float y1 = y * _step.y + _gridRect.origin.y;
            const float y2 = y1 + _step.y;
            const auto a = static_cast<uint16_t>(x * (r + 1) + y);
            const auto b = static_cast<uint16_t>((x + 1) * (r + 1) + y);
            const auto cc = static_cast<uint16_t>((x + 1) * (r + 1) + (y + 1));
            const auto d = static_cast<uint16_t>(x * (r + 1) + (y + 1));
            // Two triangles that share the diagonal b-d. With c = 2 and r = 3, cell (1, 2) has a =
            // 6, b = 10, cc = 11 and d = 7, and its indices start at 6 * 5 = 30.
            const uint16_t cell[6] = {a, b, d, b, cc, d};
            std::memcpy(&_indices[6 * idx], cell, sizeof cell);

            const int pointIndex[4] = {a, b, cc, d};
            const float px[4] = {x1, x2, x2, x1};
            const float py[4] = {y1, y1, y2, y2};
            // Neighbouring cells write their common corners again with matching positions, so an
            // inner point is set up to four times.
            for (int i = 0; i < 4; ++i) {
                const int p = pointIndex[i];
                _vertices[p * 3] = px[i];
                _vertices[p * 3 + 1] = py[i];
                _vertices[p * 3 + 2] = 0.0f;
                _texCoordinates[p * 2] = px[i] / width;
                // A flipped texture is read from the top of its content, not of its full height:
                // with content 320 in a texture 512 high, y = 80 maps to 240 / 512 instead of 80 /
                // 512.
                _texCoordinates[p * 2 + 1] = _isTextureFlipped ? (imageH - py[i]) / height : py[i] / height;
            }
        }
    }
    std::memcpy(_originalVertices, _vertices, points * 3 * sizeof(float));
}

Vec3 Grid3D::getVertex(const Vec2& pos) const {
    if (!checkPosition(pos, columns() + 1, rows() + 1)) {
        return Vec3();
    }
    // Three floats a point: in a grid 3 rows high, point (1, 2) starts at (1 * 4 + 2) * 3 = 18.
    const int index = static_cast<int>((pos.x * (_gridSize.height + 1) + pos.y) * 3);
    return Vec3(_vertices[index], _vertices[index + 1], _vertices[index + 2]);
}

// Gives the position from before any setVertex, so an effect can compute each frame from the
// resting shape instead of adding to its last result.
Vec3 Grid3D::getOriginalVertex(const Vec2& pos) const {
    if (!checkPosition(pos, columns() + 1, rows() + 1)) {
        return Vec3();
    }
    const int index = static_cast<int>((pos.x * (_gridSize.height + 1) + pos.y) * 3);
    return Vec3(_originalVertices[index], _originalVertices[index + 1], _originalVertices[index + 2]);
}

// Moves the point for every cell that shares it, so the mesh stays closed. A position outside the
// grid changes nothing.
void Grid3D::setVertex(const Vec2& pos, const Vec3& vertex) {
    FrameDirty::mark();
    if (!checkPosition(pos, columns() + 1, rows() + 1)) {
        return;
    }
    const int index = static_cast<int>((pos.x * (_gridSize.height + 1) + pos.y) * 3);
    _vertices[index] = vertex.x;
    _vertices[index + 1] = vertex.y;
    _vertices[index + 2] = vertex.z;
}

// Saves the depth state that afterBlit puts back. Both test the same flag, so it must not change
// between the two calls, or the depth state would be left altered or set from old values.
void Grid3D::beforeBlit() {
    if (!_needDepthTestForBlit) {
        return;
    }
    _oldDepthTestValue = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _oldDepthWriteValue = depthWrite == GL_TRUE;
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, "engine/2d/Grid", "beforeBlit", __LINE__);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void Grid3D::afterBlit() {
    if (!_needDepthTestForBlit) {
        return;
    }
    if (_oldDepthTestValue) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(_oldDepthWriteValue ? GL_TRUE : GL_FALSE);
}

// The arrays are handed over as plain memory, which OpenGL accepts while no vertex or index buffer
// is bound; with one bound it would take the pointers as offsets. Six indices a cell make 900 for
// a 15 x 10 grid.
void Grid3D::blit() {
    const int n = columns() * rows();
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION | GL::ATTRIB_FLAG_TEX_COORD);
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices);
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoordinates);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, _indices);
}

// Makes the present shape the new original, so the next effect starts where the last one ended.
// Each call uses up one of the reuses asked for; at zero nothing is copied.
void Grid3D::reuse() {
    if (_reuseGrid > 0) {
        const size_t points = static_cast<size_t>(columns() + 1) * static_cast<size_t>(rows() + 1);
        std::memcpy(_originalVertices, _vertices, points * 3 * sizeof(float));
        --_reuseGrid;
    }
}

// ---- TiledGrid3D ----

TiledGrid3D::~TiledGrid3D() {
    freeArrays();
}

void TiledGrid3D::freeArrays() {
    delete[] _texCoordinates;
    delete[] _vertices;
    delete[] _originalVertices;
    delete[] _indices;
    _texCoordinates = nullptr;
    _vertices = nullptr;
    _originalVertices = nullptr;
    _indices = nullptr;
}

bool TiledGrid3D::fitsIndices(int columns, int rows) const {
    // A tile uses four points of its own, so 16384 tiles already need all 65536 values of a 16-bit
    // index.
    return static_cast<int64_t>(columns) * rows <= kMaxTiles;
}

void TiledGrid3D::calculateVertexPoints() {
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    const float imageH = _texture->getContentSizeInPixels().height;
    const int c = columns();
    const int r = rows();
    const size_t n = static_cast<size_t>(c) * static_cast<size_t>(r);

    freeArrays();
    // Twelve floats a tile are four corners of x, y and z; the eight texture floats are a u and v
    // for each corner.
    _vertices = new float[n * 12]();
    _originalVertices = new float[n * 12]();
    _texCoordinates = new float[n * 8]();
    _indices = new uint16_t[n * 6]();

    float* vertex = _vertices;
    float* tex = _texCoordinates;
    // Columns are the outer loop, so tile (x, y) is number x * r + y. The write pointers just move
    // on, and the tile accessors depend on this order.
    for (int x = 0; x < c; ++x) {
        for (int y = 0; y < r; ++y) {
            const float x1 = x * _step.x + _gridRect.origin.x;
            const float x2 = x1 + _step.x;
            const float y1 = y * _step.y + _gridRect.origin.y;
            const float y2 = y1 + _step.y;
            // Lower left, lower right, upper left, upper right. quadAt, setTile and the texture
            // coordinates below use the same order.
            const float corners[12] = {x1, y1, 0, x2, y1, 0, x1, y2, 0, x2, y2, 0};
            std::memcpy(vertex, corners, sizeof corners);
            vertex += 12;
            const float vb = _isTextureFlipped ? (imageH - y1) / height : y1 / height;
            const float vt = _isTextureFlipped ? (imageH - y2) / height : y2 / height;
            const float uv[8] = {x1 / width, vb, x2 / width, vb, x1 / width, vt, x2 / width, vt};
            std::memcpy(tex, uv, sizeof uv);
            tex += 8;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const auto base = static_cast<uint16_t>(4 * i);
        // Tile 2 gets the indices 8, 9, 10 and 9, 10, 11. The two triangles wind in opposite
        // directions, so drawing whole tiles relies on face culling being off.
        const uint16_t tile[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 3)};
        std::memcpy(&_indices[6 * i], tile, sizeof tile);
    }
    std::memcpy(_originalVertices, _vertices, n * 12 * sizeof(float));
}

namespace {

// `index` counts floats, not tiles, and twelve floats must follow from it.
Quad3 quadAt(const float* array, int index) {
    const float* v = &array[index];
    return Quad3{Vec3(v[0], v[1], v[2]), Vec3(v[3], v[4], v[5]), Vec3(v[6], v[7], v[8]),
                 Vec3(v[9], v[10], v[11])};
}

} // namespace

Quad3 TiledGrid3D::getTile(const Vec2& pos) const {
    if (!checkPosition(pos, columns(), rows())) {
        return Quad3();
    }
    // In a grid 3 rows high, tile (1, 2) starts at (3 * 1 + 2) * 12 = 60.
    return quadAt(_vertices, static_cast<int>((_gridSize.height * pos.x + pos.y) * 12));
}

Quad3 TiledGrid3D::getOriginalTile(const Vec2& pos) const {
    if (!checkPosition(pos, columns(), rows())) {
        return Quad3();
    }
    return quadAt(_originalVertices, static_cast<int>((_gridSize.height * pos.x + pos.y) * 12));
}

void TiledGrid3D::setTile(const Vec2& pos, const Quad3& coords) {
    FrameDirty::mark();
    if (!checkPosition(pos, columns(), rows())) {
        return;
    }
    const int index = static_cast<int>((_gridSize.height * pos.x + pos.y) * 12);
    // Copies the quad as raw memory, so Quad3 must stay twelve packed floats in the corner order
    // of calculateVertexPoints.
    std::memcpy(&_vertices[index], &coords, sizeof(float) * 12);
}

void TiledGrid3D::blit() {
    const int n = columns() * rows();
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION | GL::ATTRIB_FLAG_TEX_COORD);
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices);
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoordinates);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, _indices);
    Renderer* renderer = Director::getInstance()->getRenderer();
    // The triangles were drawn directly and not through the renderer's own commands, so its
    // statistics are told by hand.
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(n * 6);
}

void TiledGrid3D::reuse() {
    if (_reuseGrid > 0) {
        const size_t n = static_cast<size_t>(columns()) * static_cast<size_t>(rows());
        // Twelve floats for each tile, as the tiles share no points.
        std::memcpy(_originalVertices, _vertices, n * 12 * sizeof(float));
        --_reuseGrid;
    }
}

} // namespace tess
