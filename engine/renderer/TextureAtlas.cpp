/*
 * Keeps an array of quads in CPU memory, edits it in place and copies it to a GL vertex buffer
 * when a draw finds it changed. The init calls allocate the quad and index arrays, fill in the
 * indices and create the GL buffers, plus a vertex array object when those are in use. Edits such
 * as updateQuad and insertQuads touch only the CPU array and set _dirty; drawNumberOfQuads then
 * uploads the first _totalQuads quads and clears the flag. _capacity sizes both arrays and both GL
 * buffers, so resizeCapacity has to change all four together.
 */
#include "engine/renderer/TextureAtlas.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderGLHelpers.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace tess {

namespace {

constexpr const char* kSourceUnit = "engine/renderer/TextureAtlas";
constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr size_t kQuadIndexBytes = 6 * sizeof(GLushort);
constexpr const char* kCapacityTooLarge = "TextureAtlas: capacity past 16-bit indices";

void checkGLError(const char* operation, int line) {
    render_gl::checkGLError(kSourceUnit, operation, line);
}

// Chooses both the setup path and the draw path, so the answer must not change during an atlas's
// life: after setupVBO, _vaoName is still 0 and the vertex array branch of a draw would have
// nothing to bind.
bool useVAO() {
    return render_gl::vertexArrayObjectsInUse();
}

} // namespace

// The result is autoreleased, so a caller that keeps it has to retain it. A failed init is
// answered with null, and the half-built atlas is deleted directly because it never entered the
// autorelease pool.
TextureAtlas* TextureAtlas::create(const std::string& file, ssize_t capacity) {
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas && atlas->initWithFile(file, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, ssize_t capacity) {
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas && atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas() {
    // Both arrays come from calloc, hence std::free. An array installed through setQuads is freed
    // here too, so it has to come from the same allocator family.
    std::free(_quads);
    std::free(_indices);
    if (_buffersVBO[0] || _buffersVBO[1]) {
        glDeleteBuffers(2, _buffersVBO);
    }
    if (_vaoName && useVAO()) {
        glDeleteVertexArrays(1, &_vaoName);
        GL::bindVAO(0);
    }
    if (_texture) {
        _texture->release();
    }
}

// The texture belongs to the cache; initWithTexture adds the atlas's own reference, so the atlas
// keeps it alive even if the cache drops its entry later.
bool TextureAtlas::initWithFile(const std::string& file, ssize_t capacity) {
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    Texture2D* texture = cache ? cache->addImage(file) : nullptr;
    if (!texture) {
        log("tess: Could not open file: %s", file.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity) {
    TESS_CHECK(capacity >= 0, "Capacity must be >= 0", false);
    TESS_CHECK(capacity <= MAX_CAPACITY, kCapacityTooLarge, false);
    // A second init on an atlas that already holds arrays is refused, as the allocations below
    // would overwrite the only pointers to them.
    TESS_CHECK(_quads == nullptr && _indices == nullptr, "_quads and _indices should be nullptr.", false);
    _capacity = capacity;
    _totalQuads = 0;
    // Retaining the new texture before releasing the old one matters when both are the same
    // object: the other order could destroy it in between.
    if (texture) {
        texture->retain();
    }
    if (_texture) {
        _texture->release();
    }
    _texture = texture;

    if (capacity > 0) {
        // calloc zeroes the quads, so slots that were never written hold all-zero quads instead of
        // stray memory.
        _quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(static_cast<size_t>(capacity), kQuadBytes));
        _indices = static_cast<GLushort*>(std::calloc(static_cast<size_t>(capacity), kQuadIndexBytes));
        // If only one of the two allocations worked, that one is freed as well (free ignores
        // null). The texture reference is given back and the capacity returns to 0, so a failed
        // init leaves no array size without an array behind it.
        if (!_quads || !_indices) {
            std::free(_quads);
            std::free(_indices);
            _quads = nullptr;
            _indices = nullptr;
            if (_texture) {
                _texture->release();
                _texture = nullptr;
            }
            _capacity = 0;
            return false;
        }
    }
    setupIndices();
    if (useVAO()) {
        setupVBOandVAO();
    } else {
        setupVBO();
    }
    _dirty = true;
    return true;
}

std::string TextureAtlas::getDescription() const {
    return StringUtils::format("<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
}

void TextureAtlas::setupIndices() {
    // Each quad owns four consecutive vertices and is drawn as two triangles sharing the edge
    // between its second and third vertex. For i = 2, vertex is 8 and the six indices are 8, 9, 10
    // and 11, 10, 9. The highest quad, 16383, ends at vertex 65535, the largest value a GLushort
    // holds. With a capacity of 0 the loop does not run, so the null _indices is not touched.
    for (ssize_t i = 0; i < _capacity; ++i) {
        const auto vertex = static_cast<GLushort>(i * 4);
        GLushort* quad = &_indices[i * 6];
        quad[0] = vertex;
        quad[1] = static_cast<GLushort>(vertex + 1);
        quad[2] = static_cast<GLushort>(vertex + 2);
        quad[3] = static_cast<GLushort>(vertex + 3);
        quad[4] = static_cast<GLushort>(vertex + 2);
        quad[5] = static_cast<GLushort>(vertex + 1);
    }
}

void TextureAtlas::setupVBOandVAO() {
    glGenVertexArrays(1, &_vaoName);
    // While the vertex array object is bound it records the attribute pointers and the index
    // buffer binding set below, which is why a draw later needs only to bind it.
    GL::bindVAO(_vaoName);
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quads, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_COLOR);
    glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_TEX_COORD);
    // The attribute pointers refer to whichever buffer is bound to GL_ARRAY_BUFFER at this moment,
    // so the vertex buffer must be bound before this call.
    render_gl::pointV3F_C4B_T2FAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadIndexBytes * _capacity), _indices,
                 GL_STATIC_DRAW);
    // The vertex array object is unbound before the index buffer. The GL_ELEMENT_ARRAY_BUFFER
    // binding is part of its state, so in the reverse order it would record 0 and lose its
    // indices.
    GL::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    checkGLError("setupVBOandVAO", __LINE__);
}

void TextureAtlas::setupVBO() {
    glGenBuffers(2, _buffersVBO);
    mapBuffers();
}

void TextureAtlas::mapBuffers() {
    // No vertex array object may be bound here, since the index buffer bindings below would be
    // written into it. The buffer names stay the same and only their storage is reallocated, so
    // after a resize an existing vertex array object still refers to the right buffers.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadIndexBytes * _capacity), _indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    checkGLError("mapBuffers", __LINE__);
}

// Generates new GL names over the old ones without deleting them, which fits a lost context, where
// the old names no longer mean anything. The CPU arrays survive and supply the contents again.
void TextureAtlas::listenRendererRecreated() {
    if (useVAO()) {
        setupVBOandVAO();
    } else {
        setupVBO();
    }
    _dirty = true;
}

void TextureAtlas::setTexture(Texture2D* texture) {
    if (texture) {
        texture->retain();
    }
    if (_texture) {
        _texture->release();
    }
    _texture = texture;
}

// The flag is set at the time of the call, not of the write. A caller that keeps the pointer and
// writes after a draw has cleared _dirty must call this again or set the flag itself, and
// resizeCapacity can free the array the pointer refers to.
V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    _dirty = true;
    return _quads;
}

void TextureAtlas::updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index) {
    TESS_CHECK(index >= 0 && index < _capacity, "updateQuadWithTexture: Invalid index");
    TESS_CHECK(quad != nullptr, "updateQuadWithTexture: Invalid quad");
    // Writing past the current end extends the used range: index 7 with a total of 3 makes the
    // total 8, and slots 3 to 6 are then drawn with whatever the array holds there.
    _totalQuads = std::max(_totalQuads, index + 1);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index) {
    TESS_CHECK(index >= 0 && index < _capacity, "insertQuadWithTexture: Invalid index");
    TESS_CHECK(_totalQuads + 1 <= _capacity, "invalid totalQuads");
    TESS_CHECK(quad != nullptr, "insertQuadWithTexture: Invalid quad");
    const ssize_t remaining = _totalQuads - index;
    if (remaining > 0) {
        // The ranges overlap, so this needs memmove; memcpy would be undefined here. The count is
        // taken before _totalQuads grows, so only quads that existed before the insert are
        // shifted.
        std::memmove(&_quads[index + 1], &_quads[index], kQuadBytes * static_cast<size_t>(remaining));
    }
    ++_totalQuads;
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuads(V3F_C4B_T2F_Quad* quads, ssize_t index, ssize_t amount) {
    TESS_CHECK(index >= 0 && amount >= 0 && index + amount <= _capacity,
               "insertQuadWithTexture: Invalid index + amount");
    TESS_CHECK(_totalQuads + amount <= _capacity, "invalid totalQuads");
    TESS_CHECK(quads != nullptr || amount == 0, "insertQuadWithTexture: Invalid quads");
    // Opens a gap of amount slots at index, then fills it. With 5 quads, index 2 and amount 3,
    // remaining is 3: quads 2 to 4 move to 5 to 7, the new ones take 2 to 4 and the total becomes
    // 8. The source must not lie inside this atlas's own array, because the shift runs before the
    // copy.
    const ssize_t remaining = _totalQuads - index;
    if (remaining > 0 && amount > 0) {
        std::memmove(&_quads[index + amount], &_quads[index], kQuadBytes * static_cast<size_t>(remaining));
    }
    _totalQuads += amount;
    for (ssize_t i = 0; i < amount; ++i) {
        _quads[index + i] = quads[i];
    }
    _dirty = true;
}

void TextureAtlas::insertQuadFromIndex(ssize_t oldIndex, ssize_t newIndex) {
    TESS_CHECK(newIndex >= 0 && newIndex < _totalQuads, "insertQuadFromIndex:atIndex: Invalid index");
    TESS_CHECK(oldIndex >= 0 && oldIndex < _totalQuads, "insertQuadFromIndex:atIndex: Invalid index");
    if (oldIndex == newIndex) {
        return;
    }
    // Saved first because the shift overwrites the old slot. Moving from 4 to 1 shifts quads 1 to
    // 3 up by one; moving from 1 to 4 shifts quads 2 to 4 down by one. Quads outside that span
    // keep their places, and the total does not change.
    const V3F_C4B_T2F_Quad moved = _quads[oldIndex];
    if (oldIndex > newIndex) {
        std::memmove(&_quads[newIndex + 1], &_quads[newIndex], kQuadBytes * static_cast<size_t>(oldIndex - newIndex));
    } else {
        std::memmove(&_quads[oldIndex], &_quads[oldIndex + 1], kQuadBytes * static_cast<size_t>(newIndex - oldIndex));
    }
    _quads[newIndex] = moved;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(ssize_t index) {
    TESS_CHECK(index >= 0 && index < _totalQuads, "removeQuadAtIndex: Invalid index");
    // Quads after index close the gap, so their indices drop by one while draw order is kept.
    // Removing the last quad gives 0 here and needs no move.
    const ssize_t remaining = _totalQuads - 1 - index;
    if (remaining > 0) {
        std::memmove(&_quads[index], &_quads[index + 1], kQuadBytes * static_cast<size_t>(remaining));
    }
    --_totalQuads;
    _dirty = true;
}

void TextureAtlas::removeQuadsAtIndex(ssize_t index, ssize_t amount) {
    TESS_CHECK(index >= 0 && amount >= 0 && index + amount <= _totalQuads,
               "removeQuadAtIndex: index + amount out of bounds");
    // Counts the quads behind the removed run, using the total before it is reduced. With 10
    // quads, index 2 and amount 3 it is 5: quads 5 to 9 move down to 2 to 6 and the total becomes
    // 7.
    const ssize_t remaining = _totalQuads - index - amount;
    _totalQuads -= amount;
    if (remaining > 0) {
        std::memmove(&_quads[index], &_quads[index + amount], kQuadBytes * static_cast<size_t>(remaining));
    }
    _dirty = true;
}

// Resets only the count. The array, its contents and the capacity stay, so refilling the atlas
// needs no allocation.
void TextureAtlas::removeAllQuads() {
    _totalQuads = 0;
}

bool TextureAtlas::resizeCapacity(ssize_t newCapacity) {
    TESS_CHECK(newCapacity >= 0, "capacity >= 0", false);
    TESS_CHECK(newCapacity <= MAX_CAPACITY, kCapacityTooLarge, false);
    if (newCapacity == _capacity) {
        return true;
    }
    const ssize_t oldCapacity = _capacity;
    // Shrinking drops quads from the end: going from capacity 20 with 10 quads to capacity 6
    // leaves 6 quads.
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;

    if (newCapacity == 0) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
    } else {
        auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(static_cast<size_t>(newCapacity), kQuadBytes));
        auto* indices = static_cast<GLushort*>(std::calloc(static_cast<size_t>(newCapacity), kQuadIndexBytes));
        if (!quads || !indices) {
            log("tess: TextureAtlas: not enough memory");
            std::free(quads);
            std::free(indices);
            // Running out of memory is not a plain refusal. The old quads are lost too, and the
            // atlas ends with no arrays, no quads and a capacity of 0, so a caller must not go on
            // writing quads after a false return.
            std::free(_quads);
            std::free(_indices);
            _quads = nullptr;
            _indices = nullptr;
            _capacity = 0;
            _totalQuads = 0;
            return false;
        }
        if (_quads) {
            // Copies by capacity rather than by _totalQuads, so quads stored beyond the used range
            // survive as well. The smaller of the two capacities keeps both reads and writes in
            // bounds.
            std::memcpy(quads, _quads, kQuadBytes * static_cast<size_t>(std::min(oldCapacity, newCapacity)));
        }
        std::free(_quads);
        std::free(_indices);
        _quads = quads;
        _indices = indices;
    }
    // Indices follow from the capacity alone, so they are computed afresh instead of copied. This
    // has to come before mapBuffers, which uploads them.
    setupIndices();
    mapBuffers();
    _dirty = true;
    return true;
}

// Claims slots that were filled some other way, for instance through getQuads; no quad is written
// here. A refused amount returns the unchanged total.
ssize_t TextureAtlas::increaseTotalQuadsWith(ssize_t amount) {
    TESS_CHECK(amount >= 0, "amount >= 0", _totalQuads);
    TESS_CHECK(_totalQuads + amount <= _capacity, "invalid totalQuads", _totalQuads);
    _totalQuads += amount;
    return _totalQuads;
}

void TextureAtlas::moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex) {
    TESS_CHECK(newIndex >= 0 && amount >= 0 && oldIndex >= 0, "values must be >= 0");
    TESS_CHECK(newIndex + amount <= _totalQuads && oldIndex < _totalQuads,
               "insertQuadFromIndex:atIndex: Invalid index");
    TESS_CHECK(oldIndex + amount <= _totalQuads, "insertQuadFromIndex:atIndex: Invalid index");
    if (oldIndex == newIndex || amount == 0) {
        return;
    }
    // The block is copied out because shifting its neighbours overwrites it. With 6 quads, moving
    // 2 from index 1 to index 4 shifts quads 3 to 5 down to 1 to 3 and puts the block in 4 and 5.
    // newIndex is thus the block's position after the move, which is why newIndex + amount must
    // fit within the total.
    std::vector<V3F_C4B_T2F_Quad> block(&_quads[oldIndex], &_quads[oldIndex + amount]);
    if (newIndex > oldIndex) {
        std::memmove(&_quads[oldIndex], &_quads[oldIndex + amount], kQuadBytes * static_cast<size_t>(newIndex - oldIndex));
    } else {
        std::memmove(&_quads[newIndex + amount], &_quads[newIndex], kQuadBytes * static_cast<size_t>(oldIndex - newIndex));
    }
    std::memcpy(&_quads[newIndex], block.data(), kQuadBytes * static_cast<size_t>(amount));
    _dirty = true;
}

void TextureAtlas::moveQuadsFromIndex(ssize_t index, ssize_t newIndex) {
    TESS_CHECK(index >= 0 && newIndex >= 0, "values must be >= 0");
    TESS_CHECK(index <= _totalQuads && newIndex + (_totalQuads - index) <= _capacity,
               "moveQuadsFromIndex move is out of bounds");
    // Moves the whole tail from index onward and leaves _totalQuads alone, so the bound is the
    // capacity. With 5 quads, moving from 2 to 4 puts three quads in slots 4 to 6 and needs a
    // capacity of at least 7.
    const ssize_t count = _totalQuads - index;
    if (count > 0) {
        std::memmove(&_quads[newIndex], &_quads[index], kQuadBytes * static_cast<size_t>(count));
    }
}

void TextureAtlas::fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount) {
    TESS_CHECK(index >= 0 && amount >= 0, "values must be >= 0");
    TESS_CHECK(index + amount <= _capacity, "fillWithEmptyQuadsFromIndex: index + amount out of bounds");
    if (amount > 0) {
        std::fill(_quads + index, _quads + index + amount, V3F_C4B_T2F_Quad{});
    }
}

void TextureAtlas::drawQuads() {
    drawNumberOfQuads(_totalQuads, 0);
}

void TextureAtlas::drawNumberOfQuads(ssize_t numberOfQuads) {
    TESS_CHECK(numberOfQuads >= 0, "numberOfQuads must be >= 0");
    drawNumberOfQuads(numberOfQuads, 0);
}

void TextureAtlas::drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start) {
    TESS_CHECK(numberOfQuads >= 0 && start >= 0, "numberOfQuads and start must be >= 0");
    if (numberOfQuads == 0) {
        return;
    }
    TESS_CHECK(start + numberOfQuads <= _capacity, "drawNumberOfQuads: start + numberOfQuads out of bounds");
    // Leaving before the upload keeps _dirty set, so pending edits still reach the GPU on the
    // first draw that has a texture.
    if (!_texture) {
        return;
    }
    GL::bindTexture2D(_texture->getName());
    const auto count = static_cast<GLsizei>(numberOfQuads * 6);
    // With an index buffer bound, the last argument of glDrawElements is a byte offset into it,
    // not a pointer. Six two-byte indices make 12 bytes a quad, so start = 3 gives an offset of
    // 36.
    const auto* offset = reinterpret_cast<GLvoid*>(static_cast<uintptr_t>(start) * kQuadIndexBytes);
    if (useVAO()) {
        if (_dirty) {
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            // Passing null gives the buffer fresh storage of the same size, so the driver need not
            // wait for earlier draws that still read the old contents. The used quads must then
            // all be written again, even if only one changed.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), nullptr, GL_DYNAMIC_DRAW);
            void* mapped = glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
            if (mapped) {
                std::memcpy(mapped, _quads, kQuadBytes * static_cast<size_t>(_totalQuads));
                glUnmapBuffer(GL_ARRAY_BUFFER);
            } else {
                // Mapping can fail, in which case the same quads go up through a plain copy.
                glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kQuadBytes * _totalQuads), _quads);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            _dirty = false;
        }
        GL::bindVAO(_vaoName);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, offset);
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(kQuadBytes * _totalQuads), _quads);
            _dirty = false;
        }
        GL::enableVertexAttribs(GL::ATTRIB_FLAG_POS_COLOR_TEX);
        // Without a vertex array object the attribute setup is repeated on each draw, and it needs
        // the vertex buffer bound above.
        render_gl::pointV3F_C4B_T2FAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, offset);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        // Counts six vertices a quad, the number of indices submitted, not the four that are
        // stored.
        renderer->addDrawnVertices(numberOfQuads * 6);
    }
    checkGLError("drawNumberOfQuads", __LINE__);
}

} // namespace tess
