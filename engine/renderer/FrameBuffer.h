// OpenGL framebuffer objects and the images attached to them.
//
// One default frame buffer stands for the window's own framebuffer; further
// frame buffers are made with an identifier and a size and take a colour
// target and a depth-stencil target, attached to OpenGL lazily at the next
// applyFBO. Every frame buffer is registered while it lives, and
// clearAllFBOs clears each with its own clear values.
//
// Main thread only, with the GL context current. Refused attachments are
// logged and change nothing; an incomplete frame buffer is logged each time
// it is applied.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/renderer/PixelFormat.h"

#include <GL/glew.h>

#include <cstdint>
#include <set>

namespace tess {

class GLView;
class Texture2D;

namespace experimental {

class RenderTargetBase : public Ref {
public:
    enum class Type {
        RenderBuffer = 0,
        Texture = 1,
    };
    ~RenderTargetBase() override;
    virtual Texture2D* getTexture() const { return nullptr; }
    virtual GLuint getBuffer() const { return 0; }
    unsigned int getWidth() const { return _width; }
    unsigned int getHeight() const { return _height; }
    Type getType() const { return _type; }

protected:
    RenderTargetBase() = default;
    bool init(unsigned int width, unsigned int height);

    Type _type = Type::RenderBuffer;
    unsigned int _width = 0;
    unsigned int _height = 0;
};

// A colour texture of the requested pixel format, cleared to zero bytes.
// A size whose RGBA bytes cannot be one texture level (more than 2^31 - 1,
// or past 32 bits) is refused with a log line, before anything is
// allocated.
class RenderTarget : public RenderTargetBase {
public:
    static RenderTarget* create(unsigned int width, unsigned int height, PixelFormat format);
    ~RenderTarget() override;
    Texture2D* getTexture() const override { return _texture; }

    RenderTarget();
    bool init(unsigned int width, unsigned int height, PixelFormat format);

protected:
    Texture2D* _texture = nullptr; // retained
};

// A colour render buffer (GL_RGBA4).
class RenderTargetRenderBuffer : public RenderTargetBase {
public:
    static RenderTargetRenderBuffer* create(unsigned int width, unsigned int height);
    ~RenderTargetRenderBuffer() override;
    GLuint getBuffer() const override { return _colorBuffer; }

    RenderTargetRenderBuffer() = default;
    bool init(unsigned int width, unsigned int height);

protected:
    GLenum _format = GL_RGBA4;
    GLuint _colorBuffer = 0;
};

// A GL_DEPTH24_STENCIL8 render buffer.
class RenderTargetDepthStencil : public RenderTargetBase {
public:
    static RenderTargetDepthStencil* create(unsigned int width, unsigned int height);
    ~RenderTargetDepthStencil() override;
    GLuint getBuffer() const override { return _depthStencilBuffer; }

    RenderTargetDepthStencil() = default;
    bool init(unsigned int width, unsigned int height);

protected:
    GLuint _depthStencilBuffer = 0;
};

class FrameBuffer : public Ref {
public:
    static FrameBuffer* create(uint8_t fid, unsigned int width, unsigned int height);
    // The shared default frame buffer, made on the first call with a view
    // (autoreleased: the caller retains it); null while there is none.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    static void applyDefaultFBO();
    static void clearAllFBOs();
    // Whether a frame buffer other than the window's exists.
    static bool anyOffscreen();

    ~FrameBuffer() override;

    bool init(uint8_t fid, unsigned int width, unsigned int height);
    [[nodiscard]] bool initWithGLView(GLView* view);

    void applyFBO();
    void clearFBO();
    void attachRenderTarget(RenderTargetBase* renderTarget);
    void attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget);

    void setClearColor(const Color4F& color) {
        _clearColor = color;
        FrameDirty::mark();
    }
    uint8_t getFID() const { return _fid; }
    GLuint getFBO() const { return _fbo; }
    unsigned int getWidth() const { return _width; }
    unsigned int getHeight() const { return _height; }
    bool isDefaultFBO() const { return _isDefault; }
    RenderTargetBase* getRenderTarget() const { return _colorTarget; }
    RenderTargetDepthStencil* getDepthStencilTarget() const { return _depthStencilTarget; }

protected:
    FrameBuffer();

    GLuint _fbo = 0;
    bool _attachmentsDirty = true;
    uint8_t _fid = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    float _clearDepth = 1.0f;
    int8_t _clearStencil = 0;
    unsigned int _width = 0;
    unsigned int _height = 0;
    RenderTargetBase* _colorTarget = nullptr;
    RenderTargetDepthStencil* _depthStencilTarget = nullptr;
    bool _isDefault = false;

    static FrameBuffer* _defaultFBO;
    static std::set<FrameBuffer*> _frameBuffers;
};

} // namespace experimental
} // namespace tess
