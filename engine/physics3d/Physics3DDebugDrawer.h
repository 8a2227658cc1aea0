// tess::Physics3DDebugDrawer: Bullet's debug-draw interface for the 3D
// world.
//
// Bullet describes shapes, constraints and their limits as coloured
// segments; the drawer gathers them in one growing vertex buffer (32-byte
// vertices: position, 4 unused bytes, RGBA floats with alpha 1) and draws
// them all with one GL_LINES call of line width 2 through a custom render
// command, depth test on and blending off. Vertex array objects (the ARB
// ones, through GLEW) are used when the configuration found them. The
// buffer starts with room for 512 vertices and at least doubles when it
// grows; clearing keeps it. A growth that cannot be had keeps the old
// buffer and drops the new lines.
//
// Main thread only, with the GL context current for construction,
// destruction and drawing.
#pragma once

#include "engine/base/Types.h"
#include "engine/math/Mat4.h"
#include "engine/renderer/CustomCommand.h"

#include <LinearMath/btIDebugDraw.h>

#include <GL/glew.h>

#include <cstdint>

namespace tess {

class GLProgram;
class Renderer;

class Physics3DDebugDrawer : public btIDebugDraw {
public:
    struct V3F_V4F {
        float vertex[3];
        float reserved;
        float color[4];
    };
    static constexpr int kInitialCapacity = 512;

    Physics3DDebugDrawer();
    ~Physics3DDebugDrawer() override;
    // Owns GL names and a heap buffer.
    Physics3DDebugDrawer(const Physics3DDebugDrawer&) = delete;
    Physics3DDebugDrawer& operator=(const Physics3DDebugDrawer&) = delete;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& PointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int debugMode) override { _debugMode = debugMode; }
    int getDebugMode() const override { return _debugMode; }

    // Forgets the lines; the buffer and its capacity stay.
    void clear() { _bufferCount = 0; }
    // Queues the lines of this frame as one command.
    void draw(Renderer* renderer);
    // The GL work, run by the renderer.
    void drawImplementation(const Mat4& transform, uint32_t flags);

    // Room for count more vertices; false (nothing changed) when the buffer
    // could not grow. Precondition: count >= 0.
    [[nodiscard]] bool ensureCapacity(int count);

    int getCapacity() const { return _bufferCapacity; }
    int getVertexCount() const { return _bufferCount; }
    const V3F_V4F* getVertices() const { return _buffer; }
    bool isDirty() const { return _dirty; }

protected:
    void init();
    void pointAttributes();

    GLuint _vao = 0;
    GLuint _vbo = 0;
    int _bufferCapacity = 0;
    int _bufferCount = 0;
    V3F_V4F* _buffer = nullptr;
    BlendFunc _blendFunc = BlendFunc::DISABLE;
    CustomCommand _customCommand;
    GLProgram* _program = nullptr;
    bool _dirty = true;
    int _debugMode = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;
};

} // namespace tess
