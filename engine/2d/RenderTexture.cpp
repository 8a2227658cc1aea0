/*
 * Renders nodes into a texture in two phases that communicate through member fields. At queue time
 * begin() pushes both matrix stacks, copies their tops and opens a render group, and end() closes
 * the group and pops the stacks, so the two must be called in pairs. At render time onBegin()
 * loads those copies and binds the frame buffer, the clears run, and onEnd() puts back what
 * onBegin() saved. The callbacks capture little more than the node and read its fields when they
 * run, so a clear value or viewport changed before the pass still takes effect. Saving follows the
 * same pattern, except that each request carries its own record.
 */
#include "engine/2d/RenderTexture.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Utils.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/FrameScissor.h"
#include "engine/renderer/Renderer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tess {
namespace {

constexpr const char* kSourceUnit = "engine/2d/RenderTexture.cpp";
// GPUs whose frame buffer must be cleared through a second texture.
constexpr const char* kCopyTextureExtension = "GL_QCOM";

// glGetError hands back one recorded error and resets it, so a call reports at most one and blames
// the operation named here even if an earlier GL call raised it. Nothing is undone; the caller
// carries on.
void logPendingGLError(const char* operation, int line) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, kSourceUnit, operation, line);
    }
}

bool needsTextureCopy() {
    return Configuration::getInstance()->checkForGLExtension(kCopyTextureExtension);
}

// A zero-filled texture of the given pixel size; null when memory runs out
// or the upload fails.
Texture2D* newBlankTexture(int textureWidth, int textureHeight, Texture2D::PixelFormat format, const Size& contentSize) {
    // Four bytes are counted per pixel whatever the format: 512 by 256 gives 524288 bytes.
    // Widening to size_t before multiplying keeps large sizes from overflowing int.
    const size_t bytes = static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight) * 4;
    void* pixels = std::calloc(bytes, 1);
    if (pixels == nullptr) {
        return nullptr;
    }
    auto* texture = new (std::nothrow) Texture2D();
    // The texture may be larger than contentSize, which tells it how much of its area is really
    // used.
    if (texture && !texture->initWithData(pixels, static_cast<int64_t>(bytes), format, textureWidth,
                                          textureHeight, contentSize)) {
        texture->release();
        texture = nullptr;
    }
    // Reached after success, a failed upload and a failed allocation of the texture object alike,
    // so the pixel buffer is freed on each path.
    std::free(pixels);
    return texture;
}

} // namespace

RenderTexture::RenderTexture() = default;

// The main texture is not released here, because after init the sprite holds the reference to it.
// The frame buffer and render buffer names are 0 until generated, so a node whose init failed
// halfway can be destroyed too.
RenderTexture::~RenderTexture() {
    // Keeps s_autoDrawn equal to the number of living nodes with the flag set.
    if (_autoDraw) {
        --s_autoDrawn;
    }
    if (_sprite) {
        _sprite->release();
        _sprite = nullptr;
    }
    if (_textureCopy) {
        _textureCopy->release();
        _textureCopy = nullptr;
    }
    if (_FBO != 0) {
        glDeleteFramebuffers(1, &_FBO);
    }
    if (_depthRenderBufffer != 0) {
        glDeleteRenderbuffers(1, &_depthRenderBufffer);
    }
}

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat) {
    auto* node = new (std::nothrow) RenderTexture();
    if (node && node->initWithWidthAndHeight(w, h, format, depthStencilFormat)) {
        node->autorelease();
        return node;
    }
    // A node that failed init was never autoreleased, so it is deleted directly; deleting null
    // does nothing when the allocation itself failed.
    delete node;
    return nullptr;
}

RenderTexture* RenderTexture::create(int w, int h, Texture2D::PixelFormat format) {
    return create(w, h, format, 0);
}

RenderTexture* RenderTexture::create(int w, int h) {
    return create(w, h, Texture2D::PixelFormat::RGBA8888, 0);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format) {
    return initWithWidthAndHeight(w, h, format, 0);
}

bool RenderTexture::initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format,
                                           GLuint depthStencilFormat) {
    TESS_CHECK(format != Texture2D::PixelFormat::A8, "only RGB and RGBA formats are valid for a render texture",
               false);
    TESS_CHECK(w > 0 && h > 0, "a render texture needs a width and a height above 0", false);
    // _FBO stays set once generated, so this refuses a second init after success and also after an
    // incomplete frame buffer. An attempt that failed earlier, while creating a texture, leaves it
    // at 0 and may be repeated.
    TESS_CHECK(_FBO == 0, "the render texture is already initialised", false);

    Director* director = Director::getInstance();
    const float scale = director->getContentScaleFactor();
    _rtTextureRect = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    _fullRect = _rtTextureRect;
    // Points become whole pixels by cutting off the fraction: 101 points at scale 1.5 are 151.5,
    // hence 151 pixels.
    const int pixelsWide = static_cast<int>(static_cast<float>(w) * scale);
    const int pixelsHigh = static_cast<int>(static_cast<float>(h) * scale);
    // The size in points was above 0, but scaling can still lose it: 1 point at scale 0.5 is 0.5,
    // which becomes 0 pixels.
    TESS_CHECK(pixelsWide > 0 && pixelsHigh > 0, "a render texture needs a width and a height above 0", false);
    _fullviewPort = Rect(0, 0, static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));

    // Remembered so that the binding can be restored below, whether or not the frame buffer turns
    // out complete.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);

    int textureWidth = pixelsWide;
    int textureHeight = pixelsHigh;
    // Without support for other sizes the texture grows to powers of two, for example 300 by 200
    // to 512 by 256. contentSize keeps 300 by 200, and the projection scaling and newImage() work
    // from that size.
    if (!Configuration::getInstance()->supportsNPOT()) {
        textureWidth = tsNextPOT(pixelsWide);
        textureHeight = tsNextPOT(pixelsHigh);
    }
    _pixelFormat = format;
    const Size contentSize(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _texture = newBlankTexture(textureWidth, textureHeight, format, contentSize);
    if (_texture == nullptr) {
        return false;
    }

    GLint oldRenderBuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderBuffer);
    if (needsTextureCopy()) {
        _textureCopy = newBlankTexture(textureWidth, textureHeight, format, contentSize);
        if (_textureCopy == nullptr) {
            // No sprite holds the texture yet, so it must be released here; the destructor would
            // not do it.
            _texture->release();
            _texture = nullptr;
            return false;
        }
    }

    glGenFramebuffers(1, &_FBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);

    // A format of 0 means no render buffer, so drawing into the texture then has neither depth nor
    // stencil.
    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &_depthRenderBufffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBufffer);
        // The render buffer takes the enlarged texture size, not the content size, so that both
        // attachments match.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, textureWidth, textureHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBufffer);
        // This packed format holds depth and stencil together, so the same render buffer is
        // attached at both points. Any other format serves as depth only.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBufffer);
        }
    }

    // The status must be read while the new frame buffer is still bound; after the next two calls
    // it would describe the previous one.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderBuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    if (!complete) {
        assertFailed("Could not attach texture to framebuffer");
        _texture->release();
        _texture = nullptr;
        return false; // the destructor deletes the frame buffer and render buffer
    }

    _texture->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(_texture);
    // From here on only the sprite holds the texture.
    _texture->release();
    // Without a sprite the release above may have destroyed the texture, so the pointer is cleared
    // and not released again.
    if (sprite == nullptr) {
        _texture = nullptr;
        return false;
    }
    // setSprite() takes a reference of its own besides the one addChild() takes below, so _sprite
    // stays valid even if the sprite is removed from the children.
    setSprite(sprite);
    // GL stores the bottom row first, so the sprite is flipped to show the picture upright.
    _sprite->setFlippedY(true);
    // The texture's colours count as already multiplied by alpha. White at half alpha is stored as
    // 0.5 and gives 0.5 over black; multiplying by alpha again would darken it to 0.25.
    _sprite->setBlendFunc({blend_factor::ONE, blend_factor::ONE_MINUS_SRC_ALPHA});

    // setAutoDraw() may have been called before init, so the shared counter is lowered before the
    // flag is reset.
    if (_autoDraw) {
        --s_autoDrawn;
    }
    _autoDraw = false;
    addChild(_sprite);
    logPendingGLError("initWithWidthAndHeight", __LINE__);
    return true;
}

void RenderTexture::setSprite(Sprite* sprite) {
    FrameDirty::mark();
    // Retaining before releasing matters when the same sprite is passed again: its count goes up
    // and back down and never touches 0.
    if (sprite) {
        sprite->retain();
    }
    if (_sprite) {
        _sprite->release();
    }
    _sprite = sprite;
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport) {
    FrameDirty::mark();
    // Only the origin changes; the rectangle keeps the size set by init. onBegin() turns these
    // three values into the GL viewport, dividing by the size of fullRect, so its width and height
    // must not be 0.
    _rtTextureRect.origin = rtBegin;
    _fullRect = fullRect;
    _fullviewPort = fullViewport;
}

void RenderTexture::listenToBackground(EventCustom* /*event*/) {}
void RenderTexture::listenToForeground(EventCustom* /*event*/) {}

// ---- begin and end (queue time) ----

void RenderTexture::applyWindowToTextureProjection() {
    Director* director = Director::getInstance();
    director->setProjection(director->getProjection());
    const Size windowSize = director->getWinSizeInPixels();
    const Size textureSize = _texture->getContentSizeInPixels();
    // The scaling makes texture-sized content fill the target. With a window 1000 pixels wide and
    // a texture 250 wide the ratio is 4, the bounds are -0.25 and 0.25, and the matrix scales x by
    // 2 / 0.5 = 4.
    const float widthRatio = windowSize.width / textureSize.width;
    const float heightRatio = windowSize.height / textureSize.height;
    Mat4 orthoMatrix;
    Mat4::createOrthographicOffCenter(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                      1.0f / heightRatio, -1, 1, &orthoMatrix);
    director->multiplyMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
}

void RenderTexture::begin() {
    TESS_CHECK(_texture != nullptr, "the render texture has no texture");
    Director* director = Director::getInstance();
    TESS_CHECK(director != nullptr, "Director is null when seting matrix stack");
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    // Copied before the scaling below, because onBegin() loads this copy and then applies the
    // scaling itself.
    _projectionMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _transformMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    if (!_keepMatrix) {
        applyWindowToTextureProjection();
    }

    Renderer* renderer = director->getRenderer();
    // The group command goes into the current queue first, and only then does pushGroup() direct
    // later commands into the group. That places the whole off-screen drawing where begin() was
    // called.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    // Queued first in the group, so the frame buffer is bound before anything visited after
    // begin() is drawn.
    _beginCommand.init(_globalZOrder);
    _beginCommand.func = [this] { onBegin(); };
    renderer->addCommand(&_beginCommand);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The zeros for depth and stencil are stored as well, replacing earlier values, but the colour
    // bit alone keeps them from being used for this clear.
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                   GLbitfield flags) {
    setClearColor(Color4F(r, g, b, a));
    setClearDepth(depthValue);
    setClearStencil(stencilValue);
    setClearFlags(flags);
    begin();
    // A failed check inside begin() returns only from begin(). Without this second check the clear
    // would be queued with no group open and would hit whatever frame buffer is bound then.
    TESS_CHECK(_texture != nullptr, "the render texture has no texture");
    _beginWithClearCommand.init(_globalZOrder);
    _beginWithClearCommand.func = [this] { onClear(); };
    Director::getInstance()->getRenderer()->addCommand(&_beginWithClearCommand);
}

void RenderTexture::end() {
    FrameDirty::mark();
    TESS_CHECK(_texture != nullptr, "the render texture has no texture");
    Director* director = Director::getInstance();
    TESS_CHECK(director != nullptr, "Director is null when seting matrix stack");
    Renderer* renderer = director->getRenderer();
    // The end command has to be added before popGroup(), so that it lands inside the group as its
    // last step. The stacks are then popped in the reverse order of the pushes in begin().
    _endCommand.init(_globalZOrder);
    _endCommand.func = [this] { onEnd(); };
    renderer->addCommand(&_endCommand);
    renderer->popGroup();
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    FrameDirty::mark();
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::clearDepth(float depthValue) {
    FrameDirty::mark();
    // onClearDepth() reads this field when the pass runs. The stored clear flags are neither used
    // nor changed here.
    setClearDepth(depthValue);
    begin();
    TESS_CHECK(_texture != nullptr, "the render texture has no texture");
    _clearDepthCommand.init(_globalZOrder);
    _clearDepthCommand.func = [this] { onClearDepth(); };
    Director::getInstance()->getRenderer()->addCommand(&_clearDepthCommand);
    end();
}

void RenderTexture::clearStencil(int stencilValue) {
    FrameDirty::mark();
    // The clear value is global GL state, so the old one is put back for later stencil clears.
    GLint oldStencil = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
    glClearStencil(stencilValue);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(oldStencil);
}

// ---- render-time steps ----

void RenderTexture::bindFrameBuffer() {
    // Both onBegin() and newImage() bind through here, and each rebinds _oldFBO when done. The
    // field holds a single value, so it always belongs to the latest bind.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    if (_textureCopy && needsTextureCopy()) {
        // The copy stands in as colour attachment while the clear runs, so the real texture keeps
        // its pixels and is attached again afterwards. An attached depth buffer is cleared for
        // real.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _textureCopy->getName(), 0);
        logPendingGLError("bindFrameBuffer", __LINE__);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
    }
}

void RenderTexture::onBegin() {
    Director* director = Director::getInstance();
    // By now the stacks no longer hold what begin() saw, so its copies are loaded and the present
    // tops are kept for onEnd().
    _oldProjMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, _projectionMatrix);
    _oldTransMatrix = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _transformMatrix);

    if (!_keepMatrix) {
        applyWindowToTextureProjection();
    }

    // The offset is converted from the units of _fullRect to those of the viewport. With origins
    // 100 and 40, a viewport width of 800 and a rectangle width of 400, it is 60 * 2 = 120. After
    // init both origins are 0, so the viewport starts at 0.
    const float viewportX = (_fullRect.origin.x - _rtTextureRect.origin.x) * (_fullviewPort.size.width / _fullRect.size.width);
    const float viewportY =
        (_fullRect.origin.y - _rtTextureRect.origin.y) * (_fullviewPort.size.height / _fullRect.size.height);
    glViewport(static_cast<GLint>(viewportX), static_cast<GLint>(viewportY),
               static_cast<GLsizei>(_fullviewPort.size.width), static_cast<GLsizei>(_fullviewPort.size.height));

    // Paired with leaveOffscreen() in onEnd(), which likewise comes after the frame buffer has
    // been switched back.
    FrameScissor::enterOffscreen();
    bindFrameBuffer();
}

void RenderTexture::onEnd() {
    Director* director = Director::getInstance();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    FrameScissor::leaveOffscreen();
    director->setViewport();
    // Applied after the director's viewport, so the camera's default viewport is the one left in
    // force for what is drawn next.
    const experimental::Viewport& viewport = Camera::getDefaultViewport();
    glViewport(static_cast<GLint>(viewport._left), static_cast<GLint>(viewport._bottom),
               static_cast<GLsizei>(viewport._width), static_cast<GLsizei>(viewport._height));
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, _oldProjMatrix);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _oldTransMatrix);
}

void RenderTexture::onClear() {
    GLfloat oldColor[4] = {0, 0, 0, 0};
    GLfloat oldDepth = 0;
    GLint oldStencil = 0;
    // Only the clear values whose bit is set are read, changed and later restored. With flags of 0
    // no buffer is cleared and the texture keeps its content.
    if (_clearFlags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    }
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glClearDepth(_clearDepth);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glClearStencil(_clearStencil);
    }
    glClear(_clearFlags);
    if (_clearFlags & GL_COLOR_BUFFER_BIT) {
        glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    }
    if (_clearFlags & GL_DEPTH_BUFFER_BIT) {
        glClearDepth(oldDepth);
    }
    if (_clearFlags & GL_STENCIL_BUFFER_BIT) {
        glClearStencil(oldStencil);
    }
}

void RenderTexture::onClearDepth() {
    GLfloat oldDepth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    glClearDepth(_clearDepth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(oldDepth);
}

// ---- visit ----

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    // Only the sprite is visited here, with no camera test. Other children never reach the window
    // this way; they are drawn by draw(), into the texture, when auto draw is on.
    if (_sprite) {
        _sprite->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_autoDraw || _texture == nullptr) {
        return;
    }
    begin();
    // Uses the flags and values stored last, by the setters or by beginWithClear(). They start at
    // 0, so until flags are set each redraw goes on top of the old content.
    _clearCommand.init(_globalZOrder);
    _clearCommand.func = [this] { onClear(); };
    renderer->addCommand(&_clearCommand);
    // The list is iterated directly, so it must be put in z-order first.
    sortAllChildren();
    for (Node* child : _children) {
        // The sprite shows this very texture; drawing it here would read from the texture while
        // writing to it.
        if (child != _sprite) {
            child->visit(renderer, transform, flags);
        }
    }
    end();
}

// ---- reading back and saving ----

Image* RenderTexture::newImage(bool flipImage) {
    // The read-back below assumes four 8-bit channels per pixel.
    TESS_CHECK(_pixelFormat == Texture2D::PixelFormat::RGBA8888, "only RGBA8888 can be saved as image", nullptr);
    if (_texture == nullptr) {
        return nullptr;
    }
    const Size size = _texture->getContentSizeInPixels();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    auto* image = new (std::nothrow) Image();
    if (image == nullptr) {
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t bytes = rowBytes * static_cast<size_t>(height);
    auto* flipped = static_cast<GLubyte*>(std::malloc(bytes));
    auto* read = static_cast<GLubyte*>(std::malloc(bytes));
    // Freeing null does nothing, so these two calls cover either allocation failing.
    if (flipped == nullptr || read == nullptr) {
        std::free(flipped);
        std::free(read);
        return image;
    }

    // This reads at once rather than through a queued command, so drawing that is queued but has
    // not run yet is missing from the image.
    bindFrameBuffer();
    // Asks GL for rows without padding, as rowBytes assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));

    const GLubyte* pixels = read;
    if (flipImage) {
        // Copies the rows in reverse: with a height of 4, row 0 comes from row 3 and row 3 from
        // row 0.
        for (int row = 0; row < height; ++row) {
            std::memcpy(flipped + static_cast<size_t>(row) * rowBytes,
                        read + static_cast<size_t>(height - 1 - row) * rowBytes, rowBytes);
        }
        pixels = flipped;
    }
    if (!image->initWithRawData(pixels, static_cast<ssize_t>(bytes), width, height, 8, false)) {
        log("RenderTexture: the read-back pixels could not become an image");
    }
    std::free(flipped);
    std::free(read);
    return image;
}

bool RenderTexture::isNameInsideWritableFolder(const std::string& fileName) {
    // A NUL is refused because C string functions would end the name there, so the path used could
    // differ from the one checked.
    if (fileName.empty() || fileName.front() == '/' || fileName.find('\0') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    // The bound includes the size itself so that a trailing slash is noticed. For "a/" the second
    // round starts at 2, the length, finds an empty component and refuses the name; "shots/a.png"
    // passes as "shots" and "a.png".
    while (start <= fileName.size()) {
        const size_t slash = fileName.find('/', start);
        const size_t end = slash == std::string::npos ? fileName.size() : slash;
        const std::string component = fileName.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, SaveCallback callback) {
    const std::string extension = FileUtils::getInstance()->getFileExtension(fileName);
    if (extension == ".png") {
        return saveToFile(fileName, Image::Format::PNG, isRGBA, std::move(callback));
    }
    if (extension == ".jpg") {
        if (isRGBA) {
            log("RGBA is not supported for JPG format.");
        }
        // JPG carries no alpha, so the flag is passed on as false whatever the caller asked for.
        return saveToFile(fileName, Image::Format::JPG, false, std::move(callback));
    }
    log("Only PNG and JPG format are supported now!");
    return false;
}

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format format, bool isRGBA,
                               SaveCallback callback) {
    // The format is checked but not stored with the save; the path, with its extension, is what
    // reaches Image::saveToFile().
    TESS_CHECK(format == Image::Format::JPG || format == Image::Format::PNG,
               "the image can only be saved as JPG or PNG format", false);
    if (format == Image::Format::JPG && isRGBA) {
        log("RGBA is not supported for JPG format");
    }
    if (!isNameInsideWritableFolder(fileName)) {
        log("RenderTexture: refused to save \"%s\": the name must stay inside the writable folder",
            fileName.c_str());
        return false;
    }
    const std::string extension = FileUtils::getInstance()->getFileExtension(fileName);
    if (extension != ".png" && extension != ".jpg") {
        log("Only PNG and JPG format are supported now!");
        return false;
    }
    Director* director = Director::getInstance();
    TESS_CHECK(director != nullptr && director->getRenderer() != nullptr, "no renderer to save with", false);

    // Finished saves are dropped only here, so the last ones stay in the list until the next save
    // outside a pass or until the node is destroyed.
    if (!director->getRenderer()->isRendering()) {
        // (A callback running in the pass must not free its own save.)
        forgetFinishedSaves();
    }
    auto save = std::make_unique<PendingSave>();
    save->fullPath = FileUtils::getInstance()->getWritablePath() + fileName;
    save->isRGBA = isRGBA;
    save->callback = std::move(callback);
    // Taken before the owner moves into the list. The record itself stays at the same heap
    // address, so the renderer and the callback can keep using this pointer.
    PendingSave* pending = save.get();
    pending->command.init(_globalZOrder);
    pending->command.func = [this, pending] { onSaveToFile(pending); };
    _pendingSaves.push_back(std::move(save));
    director->getRenderer()->addCommand(&pending->command);
    return true;
}

void RenderTexture::onSaveToFile(PendingSave* save) {
    if (save->done) {
        return;
    }
    // Set before any work, so that running the same command again neither writes the file nor
    // calls back a second time.
    save->done = true;
    bool written = false;
    // Null for a pixel format other than RGBA8888; written then stays false and the callback gets
    // an empty path.
    if (Image* image = newImage(true)) {
        // The flag is passed inverted: isRGBA true becomes false here.
        written = image->saveToFile(save->fullPath, !save->isRGBA);
        image->release();
    }
    if (!written) {
        log("RenderTexture: could not write %s", save->fullPath.c_str());
    }
    if (save->callback) {
        // The callback may queue another save: keep ours alive meanwhile.
        const SaveCallback callback = save->callback;
        callback(this, written ? save->fullPath : std::string());
    }
}

void RenderTexture::forgetFinishedSaves() {
    // Destroys each finished record along with its command, so this must not run while the
    // renderer is still working through its queue.
    _pendingSaves.remove_if([](const std::unique_ptr<PendingSave>& save) { return save->done; });
}

} // namespace tess
