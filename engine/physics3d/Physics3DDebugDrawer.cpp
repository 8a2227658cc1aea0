/*
 * Collects line segments from Bullet in a heap array and draws them later with one GL call.
 * drawLine appends vertex pairs and marks the array dirty; draw only queues a command, whose
 * callback runs drawImplementation when the renderer reaches it. That step uploads the array if it
 * changed and draws from the GL buffer. Array and count are read when the callback runs, so the
 * drawer must still exist then, and a clear() before that empties the drawing.
 */
#include "engine/physics3d/Physics3DDebugDrawer.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tess {

namespace {
static_assert(sizeof(Physics3DDebugDrawer::V3F_V4F) == 32, "a debug vertex is 32 bytes");
constexpr GLsizei kStride = sizeof(Physics3DDebugDrawer::V3F_V4F);
constexpr GLfloat kLineWidth = 2.0f;
// The largest vertex count whose byte size still fits a GLsizeiptr and an int.
constexpr int kMaxCapacity = std::numeric_limits<int>::max() / kStride;

bool useVAO() {
    Configuration* configuration = Configuration::getInstance();
    return configuration && configuration->supportsShareableVAO();
}
} // namespace

Physics3DDebugDrawer::Physics3DDebugDrawer() {
    init();
}

Physics3DDebugDrawer::~Physics3DDebugDrawer() {
    std::free(_buffer);
    _buffer = nullptr;
    if (_vao) {
        GL::bindVAO(0);
        glDeleteVertexArrays(1, &_vao);
        _vao = 0;
    }
    if (_vbo) {
        glDeleteBuffers(1, &_vbo);
        _vbo = 0;
    }
}

void Physics3DDebugDrawer::pointAttributes() {
    // GL records the buffer bound to GL_ARRAY_BUFFER at this moment, so _vbo must be bound before
    // the call. The last arguments are byte offsets into it, 0 for the position and 16 for the
    // colour, not addresses.
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_V4F, vertex)));
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_COLOR, 4, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_V4F, color)));
}

void Physics3DDebugDrawer::init() {
    _program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    // A failure is not fatal: the array stays null with capacity 0, the upload below reserves 0
    // bytes, and the next drawLine tries to grow again.
    if (!ensureCapacity(kInitialCapacity)) {
        log("Physics3DDebugDrawer: no memory for the line buffer");
    }

    if (useVAO()) {
        glGenVertexArrays(1, &_vao);
        // Bound before the attribute calls below, so that the array object records them and
        // drawing only has to bind it.
        GL::bindVAO(_vao);
    }
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_bufferCapacity) * kStride, _buffer, GL_STREAM_DRAW);
    glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_POSITION);
    glEnableVertexAttribArray(GLProgram::ATTRIB_INDEX_COLOR);
    pointAttributes();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_vao) {
        GL::bindVAO(0);
    }
}

bool Physics3DDebugDrawer::ensureCapacity(int count) {
    TESS_ASSERT(count >= 0, "capacity must be >= 0");
    if (count < 0) {
        return false;
    }
    // Compared by subtraction, since adding count to _bufferCount could overflow an int.
    if (count <= _bufferCapacity - _bufferCount) {
        return true;
    }
    // With 512 of 512 used and 2 wanted, growth is 512 and the capacity becomes 1024. The test
    // below stops sizes whose bytes would pass an int: kMaxCapacity is 67108863, so 33554432
    // vertices cannot double.
    const int growth = std::max(_bufferCapacity, count);
    if (growth > kMaxCapacity - _bufferCapacity) {
        return false;
    }
    const int capacity = _bufferCapacity + growth;
    auto* grown = static_cast<V3F_V4F*>(std::realloc(_buffer, static_cast<size_t>(capacity) * kStride));
    if (grown == nullptr) {
        // The old buffer stays as it was; the caller drops what it wanted
        // to add.
        return false;
    }
    _buffer = grown;
    _bufferCapacity = capacity;
    return true;
}

void Physics3DDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    if (!ensureCapacity(2)) {
        return;
    }
    const float r = color.x(), g = color.y(), b = color.z();
    V3F_V4F* vertex = _buffer + _bufferCount;
    vertex[0] = V3F_V4F{{from.x(), from.y(), from.z()}, 0.0f, {r, g, b, 1.0f}};
    vertex[1] = V3F_V4F{{to.x(), to.y(), to.z()}, 0.0f, {r, g, b, 1.0f}};
    _bufferCount += 2;
    _dirty = true;
}

void Physics3DDebugDrawer::drawContactPoint(const btVector3& PointOnB, const btVector3& normalOnB,
                                            btScalar distance, int /*lifeTime*/, const btVector3& color) {
    // The segment follows the normal for the contact distance: 0.5 along (0, 1, 0) from the origin
    // ends at (0, 0.5, 0). Bullet gives overlapping shapes a negative distance, which turns the
    // segment the other way.
    drawLine(PointOnB, PointOnB + normalOnB * distance, color);
}

void Physics3DDebugDrawer::reportErrorWarning(const char* warningString) {
    // Printed through a format, so a percent sign in Bullet's text is not taken as a conversion.
    log("%s", warningString);
}

void Physics3DDebugDrawer::draw3dText(const btVector3& /*location*/, const char* /*textString*/) {}

void Physics3DDebugDrawer::draw(Renderer* renderer) {
    _customCommand.init(0, Mat4::IDENTITY, 0);
    _customCommand.func = [this]() { drawImplementation(Mat4::IDENTITY, 0); };
    renderer->addCommand(&_customCommand);
}

void Physics3DDebugDrawer::drawImplementation(const Mat4& transform, uint32_t /*flags*/) {
    if (_program) {
        _program->use();
        _program->setUniformsForBuiltins(transform);
    }
    glEnable(GL_DEPTH_TEST);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // clear() need not set the flag, because a count of 0 draws nothing. The upload covers the
    // whole capacity, not just the used part.
    if (_dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_bufferCapacity) * kStride, _buffer, GL_STREAM_DRAW);
        _dirty = false;
    }
    if (_vao) {
        GL::bindVAO(_vao);
    } else {
        // Without an array object nothing keeps the layout for this drawer, so it is set again for
        // each draw.
        GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION | GL::ATTRIB_FLAG_COLOR);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        pointAttributes();
    }
    glLineWidth(kLineWidth);
    glDrawArrays(GL_LINES, 0, _bufferCount);
    glLineWidth(1.0f);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_vao) {
        GL::bindVAO(0);
    }

    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_bufferCount);
    }
    glDisable(GL_DEPTH_TEST);
    // The depth test was switched directly in GL, so the default state block is told as well.
    if (RenderState::StateBlock::_defaultState) {
        RenderState::StateBlock::_defaultState->setDepthTest(false);
    }
}

} // namespace tess
