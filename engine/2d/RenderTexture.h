// tess::RenderTexture: a node that draws off screen into a texture.
//
// The node owns a GL frame buffer whose colour attachment is a texture
// (and, when asked, a depth or depth-stencil render buffer). Whatever is
// visited between begin() and end() is queued into one render group that
// draws into the texture; the texture shows through the result sprite,
// the node's only child. All of it is deferred: begin, end, the clears and
// saveToFile only queue render commands, which run in the frame's render
// pass, so the node must stay alive until that pass ran.
//
// Saving writes the texture's pixels, top row first, as PNG or JPEG under
// the writable folder. The file's kind is that of its real extension
// (".png" or ".jpg", in any case). A name that is empty, absolute, holds a
// NUL or a "." or ".." component, or has another extension, is refused:
// saveToFile returns false and queues nothing. Each queued save keeps its
// own path and callback; the callback hears the full path once the file
// was written, or an empty path when writing failed.
//
// Main (GL) thread only. newImage returns an image the caller releases.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/2d/Node.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"

#include <GL/glew.h>

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace tess {

class EventCustom;
class Sprite;

class RenderTexture : public Node {
public:
    // Called after a save attempt: the full path when the file was written,
    // an empty text when it was not.
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;

    // Autoreleased, or null when init fails.
    static RenderTexture* create(int w, int h, Texture2D::PixelFormat format, GLuint depthStencilFormat);
    static RenderTexture* create(int w, int h, Texture2D::PixelFormat format);
    static RenderTexture* create(int w, int h);

    // w and h in points. A8 is refused; an incomplete frame buffer fails.
    [[nodiscard]] bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format);
    [[nodiscard]] bool initWithWidthAndHeight(int w, int h, Texture2D::PixelFormat format,
                                              GLuint depthStencilFormat);

    ~RenderTexture() override;

    // ---- virtual operations, in slot order ----
    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    virtual void end();
    virtual void clearDepth(float depthValue);
    // Acts at once on the frame buffer bound at the time of the call.
    virtual void clearStencil(int stencilValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                GLbitfield flags);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // beginWithClear(r, g, b, a) then end().
    void clear(float r, float g, float b, float a);

    // The pixels as an RGBA8888 image (rows flipped to top-first when
    // asked); null without a texture or for another pixel format. The
    // caller releases it.
    [[nodiscard]] Image* newImage(bool flipImage = true);

    // True once the save is queued (see the header comment for refusals).
    [[nodiscard]] bool saveToFile(const std::string& fileName, bool isRGBA = true,
                                  SaveCallback callback = nullptr);
    [[nodiscard]] bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                                  SaveCallback callback = nullptr);

    // Empty on this platform: no listener is registered for them.
    void listenToBackground(EventCustom* event);
    void listenToForeground(EventCustom* event);

    Sprite* getSprite() const { return _sprite; }
    // Retains the new sprite and releases the old one; the children stay.
    void setSprite(Sprite* sprite);

    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);

    void setClearColor(const Color4F& clearColor) {

        _clearColor = clearColor;

        FrameDirty::mark();

    }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearDepth(float clearDepth) { _clearDepth = clearDepth; }
    float getClearDepth() const { return _clearDepth; }
    void setClearStencil(int clearStencil) { _clearStencil = clearStencil; }
    int getClearStencil() const { return _clearStencil; }
    void setClearFlags(GLbitfield clearFlags) {
        _clearFlags = clearFlags;
        FrameDirty::mark();
    }
    GLbitfield getClearFlags() const { return _clearFlags; }
    void setAutoDraw(bool autoDraw) {
        if (autoDraw != _autoDraw) {
            s_autoDrawn += autoDraw ? 1 : -1;
        }
        _autoDraw = autoDraw;
        FrameDirty::mark();
    }
    bool isAutoDraw() const { return _autoDraw; }
    // How many render textures draw their children at each visit (main
    // thread): that drawing is off the window, so no frame is drawn in part
    // while one does.
    static int autoDrawn() { return s_autoDrawn; }

    // Whether a name stays inside the writable folder: relative, no NUL,
    // no empty, "." or ".." component.
    static bool isNameInsideWritableFolder(const std::string& fileName);

protected:
    RenderTexture();

private:
    // One queued save with what it needs when the render pass reaches it.
    struct PendingSave {
        CustomCommand command;
        std::string fullPath;
        bool isRGBA = true;
        SaveCallback callback;
        bool done = false;
    };

    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();
    void onSaveToFile(PendingSave* save);
    void applyWindowToTextureProjection();
    // Binds the frame buffer (through the copy on GPUs that need it).
    void bindFrameBuffer();
    void forgetFinishedSaves();

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;

    GLuint _FBO = 0;
    GLuint _depthRenderBufffer = 0;
    GLint _oldFBO = 0;
    Texture2D* _texture = nullptr;     // held by the sprite after init
    Texture2D* _textureCopy = nullptr; // owned; only with "GL_QCOM"
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;

    GLbitfield _clearFlags = 0;
    Color4F _clearColor;
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;
    static inline int s_autoDrawn = 0;

    Sprite* _sprite = nullptr; // retained (and a child)

    GroupCommand _groupCommand;
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;
    std::list<std::unique_ptr<PendingSave>> _pendingSaves;

    Mat4 _oldTransMatrix;
    Mat4 _oldProjMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;
};

} // namespace tess
