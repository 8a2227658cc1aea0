// What a camera draws over its viewport before its pass.
//
// Four brushes: none (draws nothing), depth (writes one depth over the
// viewport and leaves colours and stencil alone), colour (the same and
// fills the viewport with an opaque colour) and sky box (paints a cube-map
// sky seen through the camera's rotation at the far plane). The depth and
// colour brushes draw one quad in clip space with the "ShaderCameraClear"
// program, so only the camera's viewport is touched; all of them share one
// program state.
//
// Main thread only (GL). The depth brush puts back the depth test, depth
// function, depth write mask and stencil write mask it found; the sky box
// leaves its state set and records it in the default render-state block.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>

namespace tess {

class Camera;
class CameraBackgroundColorBrush;
class CameraBackgroundDepthBrush;
class CameraBackgroundSkyBoxBrush;
class GLProgramState;
class TextureCube;

class CameraBackgroundBrush : public Ref {
public:
    enum class BrushType {
        NONE = 0,
        DEPTH = 1,
        COLOR = 2,
        SKYBOX = 3,
    };

    static CameraBackgroundBrush* createNoneBrush();
    static CameraBackgroundDepthBrush* createDepthBrush(float depth = 0.0f);
    static CameraBackgroundColorBrush* createColorBrush(const Color4F& color, float depth);
    // The faces in the order +X, -X, +Y, -Y, +Z, -Z; null when they do not
    // make a cube map.
    static CameraBackgroundSkyBoxBrush* createSkyboxBrush(const std::string& positive_x,
                                                          const std::string& negative_x,
                                                          const std::string& positive_y,
                                                          const std::string& negative_y,
                                                          const std::string& positive_z,
                                                          const std::string& negative_z);

    ~CameraBackgroundBrush() override;
    virtual BrushType getBrushType() const { return BrushType::NONE; }
    virtual void drawBackground(Camera* camera);
    virtual bool init() { return true; }

    GLProgramState* getGLProgramState() const { return _glProgramState; }

protected:
    CameraBackgroundBrush() = default;

    GLProgramState* _glProgramState = nullptr; // retained
};

class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    static CameraBackgroundDepthBrush* create(float depth);

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    // Clip-space z written over the viewport: -1 the near plane, 1 the far.
    void drawBackground(Camera* camera) override;
    bool init() override;

    void setDepth(float depth) { _depth = depth; }
    float getDepth() const { return _depth; }

protected:
    CameraBackgroundDepthBrush() = default;

    // Position, colour and texture coordinate: 24 bytes a vertex.
    struct Vertex {
        float position[3];
        uint8_t color[4];
        float texCoord[2];
    };
    static_assert(sizeof(Vertex) == 24, "the quad is handed to GL with a stride of 24");

    float _depth = 0.0f;
    bool _clearColor = false;
    // Top-left, bottom-left, top-right, bottom-right.
    Vertex _quad[4] = {};
};

class CameraBackgroundColorBrush : public CameraBackgroundDepthBrush {
public:
    static CameraBackgroundColorBrush* create(const Color4F& color, float depth);

    BrushType getBrushType() const override { return BrushType::COLOR; }
    bool init() override;
    // The colour's alpha is not drawn: the viewport gets alpha 1.
    void setColor(const Color4F& color);

protected:
    CameraBackgroundColorBrush() = default;
};

class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush {
public:
    static CameraBackgroundSkyBoxBrush* create(const std::string& positive_x,
                                               const std::string& negative_x,
                                               const std::string& positive_y,
                                               const std::string& negative_y,
                                               const std::string& positive_z,
                                               const std::string& negative_z);
    // A sky box without a texture (it binds none until setTexture).
    static CameraBackgroundSkyBoxBrush* create();

    ~CameraBackgroundSkyBoxBrush() override;
    BrushType getBrushType() const override { return BrushType::SKYBOX; }
    void drawBackground(Camera* camera) override;
    bool init() override;
    // Retained; the program's sky sampler reads it. Null is refused.
    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return _texture; }

protected:
    CameraBackgroundSkyBoxBrush() = default;
    void initBuffer();

    TextureCube* _texture = nullptr; // retained

    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
};

} // namespace tess
