/*
 * Creates frame buffers and the textures or render buffers they draw into. Attaching a target only
 * swaps retained references and marks the attachments dirty; the next applyFBO hands the names to
 * OpenGL. clearFBO binds through applyFBO, clears, then switches to the default frame buffer if
 * there is one. The live frame buffers sit in a shared set that the constructor and destructor
 * keep current, and clearAllFBOs walks a copy of it.
 */
#include "engine/renderer/FrameBuffer.h"

#include "engine/base/FrameDirty.h"

#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace tess::experimental {

namespace {

// The line is a parameter so that the log shows the caller's position. Each call fetches one
// pending error and clears it.
void checkGLError(int line) {
    GLenum error = glGetError();
    if (error) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/FrameBuffer", "applyFBO", line);
    }
}

// Shared factory for the target types; extra arguments, such as the pixel format, go to init after
// the size. A failed init drops the construction reference. A successful one is autoreleased, so a
// caller that keeps the target must retain it.
template <typename Target, typename... Args>
Target* createTarget(unsigned int width, unsigned int height, Args... args) {
    Target* target = new (std::nothrow) Target();
    if (target && target->init(width, height, args...)) {
        target->autorelease();
        return target;
    }
    if (target) {
        target->release();
    }
    return nullptr;
}

// Makes one render buffer of the format and size, leaving the render
// buffer bound before it bound again.
GLuint makeRenderBuffer(GLenum format, unsigned int width, unsigned int height) {
    GLint previous = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
    return buffer;
}

// Zeroes the caller's name as well, so a second call finds 0 and deletes nothing.
void deleteRenderBuffer(GLuint& buffer) {
    if (buffer && glIsRenderbuffer(buffer)) {
        glDeleteRenderbuffers(1, &buffer);
    }
    buffer = 0;
}

} // namespace

RenderTargetBase::~RenderTargetBase() = default;

bool RenderTargetBase::init(unsigned int width, unsigned int height) {
    _width = width;
    _height = height;
    return true;
}

RenderTarget::RenderTarget() {
    _type = Type::Texture;
}

RenderTarget* RenderTarget::create(unsigned int width, unsigned int height, PixelFormat format) {
    return createTarget<RenderTarget>(width, height, format);
}

bool RenderTarget::init(unsigned int width, unsigned int height, PixelFormat format) {
    RenderTargetBase::init(width, height);
    // A repeated init drops the earlier texture first, and the pointer is cleared so that a
    // failure further down does not leave it dangling.
    if (_texture) {
        _texture->release();
        _texture = nullptr;
    }
    // In 32 bits the byte count wraps for large sizes and the upload would
    // read past the zeroed bytes; one texture level holds at most 2^31 - 1.
    uint64_t bytes = 0;
    // Four bytes a pixel are counted whatever the format. 23170 x 23170 needs 2147395600 bytes and
    // passes; 23171 x 23171 needs 2147580964 and is refused. 65536 x 65536 needs 2^34, which would
    // wrap to 0 in 32 bits.
    if (__builtin_mul_overflow(uint64_t(width), uint64_t(height), &bytes) ||
        __builtin_mul_overflow(bytes, uint64_t(4), &bytes) || bytes > uint64_t(INT32_MAX)) {
        log("tess: RenderTarget: %u x %u pixels are too many for one texture", width, height);
        return false;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        return false;
    }
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1]);
    if (pixels == nullptr) {
        texture->release();
        return false;
    }
    std::memset(pixels.get(), 0, bytes);
    if (!texture->initWithData(pixels.get(), int64_t(bytes), format, int(width), int(height),
                               Size(float(width), float(height)))) {
        texture->release();
        return false;
    }
    _texture = texture; // the reference from construction
    return true;
}

RenderTarget::~RenderTarget() {
    if (_texture) {
        _texture->release();
        _texture = nullptr;
    }
}

RenderTargetRenderBuffer* RenderTargetRenderBuffer::create(unsigned int width, unsigned int height) {
    return createTarget<RenderTargetRenderBuffer>(width, height);
}

bool RenderTargetRenderBuffer::init(unsigned int width, unsigned int height) {
    RenderTargetBase::init(width, height);
    _colorBuffer = makeRenderBuffer(_format, width, height);
    return true;
}

RenderTargetRenderBuffer::~RenderTargetRenderBuffer() {
    deleteRenderBuffer(_colorBuffer);
}

RenderTargetDepthStencil* RenderTargetDepthStencil::create(unsigned int width, unsigned int height) {
    return createTarget<RenderTargetDepthStencil>(width, height);
}

bool RenderTargetDepthStencil::init(unsigned int width, unsigned int height) {
    RenderTargetBase::init(width, height);
    // One buffer holds both depth and stencil, which is why applyFBO attaches the same name at two
    // points.
    _depthStencilBuffer = makeRenderBuffer(GL_DEPTH24_STENCIL8, width, height);
    return true;
}

RenderTargetDepthStencil::~RenderTargetDepthStencil() {
    deleteRenderBuffer(_depthStencilBuffer);
}

FrameBuffer* FrameBuffer::_defaultFBO = nullptr;
// Plain pointers without a retain: being listed here does not keep a frame buffer alive.
std::set<FrameBuffer*> FrameBuffer::_frameBuffers;

FrameBuffer::FrameBuffer() {
    _frameBuffers.insert(this);
}

FrameBuffer::~FrameBuffer() {
    // The default object only borrowed a framebuffer name, so it does not delete it, and it has no
    // targets because both attach methods refuse them. An object whose initWithGLView failed takes
    // the first branch with name 0, which glDeleteFramebuffers ignores.
    if (!_isDefault) {
        if (_colorTarget) {
            _colorTarget->release();
        }
        if (_depthStencilTarget) {
            _depthStencilTarget->release();
        }
        _colorTarget = nullptr;
        _depthStencilTarget = nullptr;
        glDeleteFramebuffers(1, &_fbo);
        _fbo = 0;
    } else if (_defaultFBO == this) {
        _defaultFBO = nullptr;
    }
    _frameBuffers.erase(this);
}

FrameBuffer* FrameBuffer::create(uint8_t fid, unsigned int width, unsigned int height) {
    FrameBuffer* frameBuffer = new (std::nothrow) FrameBuffer();
    if (frameBuffer && frameBuffer->init(fid, width, height)) {
        frameBuffer->autorelease();
        return frameBuffer;
    }
    if (frameBuffer) {
        frameBuffer->release();
    }
    return nullptr;
}

bool FrameBuffer::init(uint8_t fid, unsigned int width, unsigned int height) {
    _fid = fid;
    _width = width;
    _height = height;
    GLint previous = 0;
    // glGenFramebuffers only reserves a name; the first bind creates the object. The earlier
    // binding is then restored, so making a frame buffer does not redirect the caller's drawing.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return true;
}

bool FrameBuffer::initWithGLView(GLView* view) {
    if (!view) {
        return false;
    }
    // Whatever framebuffer is bound at this moment is taken as the window's, so this must run
    // before an off-screen one is bound. The view is only tested for null, and the width and
    // height stay 0.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    _fbo = static_cast<GLuint>(bound);
    return true;
}

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view) {
    // Once the object exists it is returned whatever view is passed, even null. The static pointer
    // holds no reference; the destructor resets it, and a later call then makes a new object.
    if (_defaultFBO) {
        return _defaultFBO;
    }
    FrameBuffer* frameBuffer = new (std::nothrow) FrameBuffer();
    if (!frameBuffer) {
        return nullptr;
    }
    if (frameBuffer->initWithGLView(view)) {
        frameBuffer->autorelease();
        frameBuffer->_isDefault = true;
        _defaultFBO = frameBuffer;
    } else {
        frameBuffer->release();
        _defaultFBO = nullptr;
    }
    return _defaultFBO;
}

void FrameBuffer::applyDefaultFBO() {
    // Without a default frame buffer the current binding stays as it is.
    if (_defaultFBO) {
        _defaultFBO->applyFBO();
    }
}

bool FrameBuffer::anyOffscreen() {
    for (const FrameBuffer* frameBuffer : _frameBuffers) {
        if (!frameBuffer->_isDefault) {
            return true;
        }
    }
    return false;
}

void FrameBuffer::clearAllFBOs() {
    // A copy: clearing must not be upset by a frame buffer that goes away.
    const std::set<FrameBuffer*> frameBuffers = _frameBuffers;
    for (FrameBuffer* frameBuffer : frameBuffers) {
        frameBuffer->clearFBO();
    }
}

void FrameBuffer::applyFBO() {
    // Reports an error left by earlier code, so that the later checks speak for the calls just
    // above them.
    checkGLError(__LINE__);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    checkGLError(__LINE__);
    // Runs after the bind because the attach calls act on the bound framebuffer. The flag starts
    // true, so the first apply sets the attachments even if no target was given; later applies
    // skip this until a target changes.
    if (_attachmentsDirty && !_isDefault) {
        checkGLError(__LINE__);
        // Without a colour target the attachment point is emptied.
        GLuint colorName = 0;
        // The target's type picks the call, since a texture and a render buffer are attached
        // through different functions. Name 0 detaches in either.
        if (_colorTarget && _colorTarget->getType() == RenderTargetBase::Type::Texture) {
            Texture2D* texture = _colorTarget->getTexture();
            colorName = texture ? texture->getName() : 0;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorName, 0);
        } else {
            colorName = _colorTarget ? _colorTarget->getBuffer() : 0;
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorName);
        }
        checkGLError(__LINE__);
        // Name 0 empties both the depth and the stencil point, which is how a removed target
        // leaves OpenGL.
        const GLuint depthStencil = _depthStencilTarget ? _depthStencilTarget->getBuffer() : 0;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        checkGLError(__LINE__);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        checkGLError(__LINE__);
        log("FBO is %d _fbo %d color, %d ds", static_cast<int>(_fbo), static_cast<int>(colorName),
            static_cast<int>(depthStencil));
        _attachmentsDirty = false;
    }
    // An incomplete frame buffer is only logged and stays bound; OpenGL rejects draws into it with
    // an error.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("FrameBuffer Status Error %d", static_cast<int>(glCheckFramebufferStatus(GL_FRAMEBUFFER)));
    }
    checkGLError(__LINE__);
}

void FrameBuffer::clearFBO() {
    applyFBO();
    // The clear values are OpenGL state and remain set afterwards. glClear also obeys the scissor
    // box and write masks, which are left here as the caller set them.
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepth(_clearDepth);
    glClearStencil(_clearStencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Goes to the default frame buffer, not to the one bound before the call; with no default,
    // this one stays bound.
    applyDefaultFBO();
}

void FrameBuffer::attachRenderTarget(RenderTargetBase* renderTarget) {
    if (_isDefault) {
        log("Can not apply render target to default FBO");
        return;
    }
    TESS_CHECK(renderTarget != nullptr, "Invalid render target");
    // Both sides must match exactly: a 512 x 256 target is refused by a 512 x 512 frame buffer,
    // and the old target stays attached.
    if (renderTarget->getWidth() != _width || renderTarget->getHeight() != _height) {
        log("Error, attach a render target with different size, Skip.");
        return;
    }
    // Retained before the old one is released: if the same target is attached again and this holds
    // its last reference, the other order would destroy it.
    renderTarget->retain();
    if (_colorTarget) {
        _colorTarget->release();
    }
    _colorTarget = renderTarget;
    _attachmentsDirty = true;
    FrameDirty::mark();
}

void FrameBuffer::attachDepthStencilTarget(RenderTargetDepthStencil* renderTarget) {
    if (_isDefault) {
        log("Can not apply depth stencil target to default FBO");
        return;
    }
    // Null is accepted here, unlike for the colour target: it removes the current target, and the
    // next applyFBO empties the depth and stencil points.
    if (renderTarget && (renderTarget->getWidth() != _width || renderTarget->getHeight() != _height)) {
        log("Error, attach a render target Depth stencil with different size, Skip.");
        return;
    }
    if (renderTarget) {
        renderTarget->retain();
    }
    if (_depthStencilTarget) {
        _depthStencilTarget->release();
    }
    _depthStencilTarget = renderTarget;
    _attachmentsDirty = true;
    FrameDirty::mark();
}

} // namespace tess::experimental
