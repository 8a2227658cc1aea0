/*
 * Records coloured primitives on the CPU and replays them later from a single GL buffer. begin,
 * vertex and end append to two lists, where each primitive is a range of indices into the shared
 * vertex list. draw only queues a command; drawImplement does the GL work when the renderer runs
 * it, so the lists must stay as recorded until then. _bufferDirty links the two halves: recording
 * a vertex sets it and the upload clears it, so an unchanged drawing is not sent again.
 */
#include "engine/navmesh/NavMeshDebugDraw.h"

#include "engine/base/Director.h"
#include "engine/base/Types.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

#include <GL/glew.h>

#include <cstddef>

namespace tess {

NavMeshDebugDraw::NavMeshDebugDraw() {
    // The block may be null; drawing then goes ahead with whatever render state is current.
    _stateBlock = RenderState::StateBlock::create();
    if (_stateBlock) {
        _stateBlock->setCullFace(true);
        _stateBlock->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK);
        _stateBlock->setDepthTest(true);
        _stateBlock->setBlend(true);
        _stateBlock->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
    _command.set3D(true);
    _command.setTransparent(true);
}

NavMeshDebugDraw::~NavMeshDebugDraw() {
    _stateBlock = nullptr;
    // The name is 0 until something has been drawn, so a drawer that never drew makes no GL call
    // here.
    if (_vertexBuffer != 0) {
        glDeleteBuffers(1, &_vertexBuffer);
    }
}

void NavMeshDebugDraw::depthMask(bool state) {
    _depthWrite = state;
}

void NavMeshDebugDraw::texture(bool /*state*/) {}

uint32_t NavMeshDebugDraw::getPrimitiveType(duDebugDrawPrimitives kind) {
    switch (kind) {
    case DU_DRAW_LINES:
        return GL_LINES;
    case DU_DRAW_TRIS:
        return GL_TRIANGLES;
    default:
        return GL_POINTS;
    }
}

// For example, 0x80FF0000 gives red 0, green 0, blue 1 and alpha 128/255, about 0.5.
Vec4 NavMeshDebugDraw::getColor(unsigned int color) {
    constexpr float kScale = 1.0f / 255.0f;
    return Vec4(static_cast<float>(color & 0xFF) * kScale, static_cast<float>((color >> 8) & 0xFF) * kScale,
                static_cast<float>((color >> 16) & 0xFF) * kScale, static_cast<float>((color >> 24) & 0xFF) * kScale);
}

void NavMeshDebugDraw::begin(duDebugDrawPrimitives kind, float size) {
    // Ignoring a nested begin keeps the open primitive's first vertex, so its range stays whole.
    if (_primitiveOpen) {
        return;
    }
    _openPrimitive = Primitive();
    _openPrimitive.glType = getPrimitiveType(kind);
    // Depth writing is captured here; a depthMask call made before end affects the next primitive,
    // not this one.
    _openPrimitive.writeDepth = _depthWrite;
    _openPrimitive.firstVertex = static_cast<uint32_t>(_vertices.size());
    _openPrimitive.lineSize = size;
    _primitiveOpen = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color) {
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(float x, float y, float z, unsigned int color) {
    if (!_primitiveOpen) {
        return;
    }
    V3F_C4F v;
    v.position = Vec3(x, y, z);
    v.color = getColor(color);
    _vertices.push_back(v);
    _bufferDirty = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color, const float* uv) {
    vertex(pos[0], pos[1], pos[2], color, uv[0], uv[1]);
}

void NavMeshDebugDraw::vertex(float /*x*/, float /*y*/, float /*z*/, unsigned int /*color*/, float /*u*/,
                              float /*v*/) {
    // Textured vertices are not drawn.
}

void NavMeshDebugDraw::end() {
    if (!_primitiveOpen) {
        return;
    }
    // With 6 vertices already recorded, a single line covers the range 6 to 8, end excluded. A
    // primitive closed without vertices is stored with an empty range.
    _openPrimitive.endVertex = static_cast<uint32_t>(_vertices.size());
    _primitives.push_back(_openPrimitive);
    _primitiveOpen = false;
}

// Call it with no primitive open, because _openPrimitive keeps an index into the old list. The GL
// buffer's old contents do no harm: without primitives nothing is drawn, and the next recorded
// vertex marks the buffer dirty.
void NavMeshDebugDraw::clear() {
    _vertices.clear();
    _primitives.clear();
}

void NavMeshDebugDraw::draw(Renderer* renderer) {
    _command.init(0.0f, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    // The lambda captures this and the renderer is given the address of a member, so the drawer
    // has to outlive the rendering of the frame.
    _command.func = [this] { drawImplement(Mat4::IDENTITY, 0); };
    renderer->addCommand(&_command);
}

void NavMeshDebugDraw::drawImplement(const Mat4& transform, uint32_t /*flags*/) {
    if (!_program) {
        _program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    }
    if (_vertexBuffer == 0) {
        glGenBuffers(1, &_vertexBuffer);
        // A new buffer has no storage, so the upload below must happen even if the vertices have
        // not changed.
        _bufferDirty = true;
    }
    if (!_program || _vertexBuffer == 0) {
        return;
    }
    _program->use();
    _program->setUniformsForBuiltins(transform);

    // Must come before the attribute pointers, which take their source from the buffer bound at
    // that moment.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    GL::enableVertexAttribs(GL::ATTRIB_FLAG_POSITION | GL::ATTRIB_FLAG_COLOR);
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4F),
                          reinterpret_cast<const void*>(offsetof(V3F_C4F, position)));
    glVertexAttribPointer(GLProgram::ATTRIB_INDEX_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(V3F_C4F),
                          reinterpret_cast<const void*>(offsetof(V3F_C4F, color)));
    if (_bufferDirty) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(V3F_C4F)),
                     _vertices.data(), GL_STATIC_DRAW);
        _bufferDirty = false;
    }
    Renderer* renderer = Director::getInstance() ? Director::getInstance()->getRenderer() : nullptr;
    for (const Primitive& primitive : _primitives) {
        if (_stateBlock) {
            // Set before bind, which applies the block; binding per primitive lets depth writing
            // differ from one to the next.
            _stateBlock->setDepthWrite(primitive.writeDepth);
        }
        if (primitive.glType == GL_LINES) {
            glLineWidth(primitive.lineSize);
        }
        if (_stateBlock) {
            _stateBlock->bind();
        }
        // A range of 6 to 8 draws 2 vertices starting at index 6.
        const GLsizei count = static_cast<GLsizei>(primitive.endVertex - primitive.firstVertex);
        glDrawArrays(primitive.glType, static_cast<GLint>(primitive.firstVertex), count);
        if (renderer) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(count);
        }
    }
    // Unbinding keeps later GL code from reading or filling this buffer by accident.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace tess
