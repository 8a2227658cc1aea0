// A GL texture made from raw pixels, a decoded image or mip levels, with its
// pixel format, size in pixels and points, filtering, premultiplied-alpha
// state, the program it draws itself with, and the nine-patch cap insets
// found for the whole image or for single sprite frames.
//
// Main thread only: every member issues GL calls or reads the GL state
// cache (engine/renderer/GLStateCache.h). The texture owns its GL name and
// deletes it when destroyed or re-uploaded; it retains its program.
//
// Points are pixels divided by the content scale factor, which the Director
// owns; it registers its getter here at start-up (1 until then).
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/platform/Device.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/PixelFormat.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace tess {

class GLProgram;
class SpriteFrame;

class Texture2D : public Ref {
public:
    using PixelFormat = tess::PixelFormat;
    using PixelFormatInfo = tess::PixelFormatInfo;
    using PixelFormatInfoMap = tess::PixelFormatInfoMap;

    struct _TexParams {
        GLuint minFilter;
        GLuint magFilter;
        GLuint wrapS;
        GLuint wrapT;
    };

    // The Director's content scale factor; null (the default) reads as 1.
    using ContentScaleFactorSource = float (*)();
    static void setContentScaleFactorSource(ContentScaleFactorSource source);
    static float getContentScaleFactor();

    static const PixelFormatInfoMap& getPixelFormatInfoMap();
    // The format uploads ask for when they name none; AUTO at start-up
    // (keep the image's own format).
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    Texture2D();
    ~Texture2D() override;

    // One level of `dataLen` bytes; the content size becomes the pixel size
    // (`contentSize` is not used). False when the upload failed.
    [[nodiscard]] bool initWithData(const void* data, int64_t dataLen, PixelFormat pixelFormat,
                                    int pixelsWide, int pixelsHigh, const Size& contentSize);
    // Uploads `mipmapsNum` levels, halving the size per level. False (and
    // a log line) for no levels, a format without a table row, compressed
    // data the GPU cannot sample, or a level GL refused.
    [[nodiscard]] bool initWithMipmaps(_MipmapInfo* mipmaps, int mipmapsNum,
                                       PixelFormat pixelFormat, int pixelsWide, int pixelsHigh);
    // The image in the default alpha pixel format (or the given one),
    // converted on the CPU where needed. False for a null image, one larger
    // than the GPU's maximum texture size, or a failed upload.
    [[nodiscard]] bool initWithImage(Image* image);
    [[nodiscard]] bool initWithImage(Image* image, PixelFormat format);

    // The text (UTF-8) drawn with the system font (Device::getTextureDataForText)
    // in the definition's alignment, its size and box scaled to pixels by
    // the content scale factor, shadow off, uploaded in the default alpha
    // pixel format (RGBA8888 when that is AUTO); the pixel size is the
    // bitmap's. False for a null or empty text, a text the device cannot
    // draw, or a failed upload. A stroke, or a vertical alignment outside
    // top, centre and bottom, is a broken precondition (logged, false).
    [[nodiscard]] bool initWithString(const char* text, const FontDefinition& textDefinition);
    // The same with a definition of that name, size (truncated), box and
    // alignment, white, without shadow or stroke.
    [[nodiscard]] bool initWithString(const char* text, const std::string& fontName, float fontSize,
                                      const Size& dimensions = Size(0, 0),
                                      TextHAlignment hAlignment = TextHAlignment::CENTER,
                                      TextVAlignment vAlignment = TextVAlignment::TOP);

    // Replaces a rectangle of level 0 with pixels in the texture's own
    // format; false when the texture has no GL name.
    [[nodiscard]] bool updateWithData(const void* data, int offsetX, int offsetY, int width,
                                      int height);
    // Gives up the GL name, keeping the description for a later upload.
    void releaseGLTexture();

    void setTexParameters(const _TexParams& texParams);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    void generateMipmap();

    void drawAtPoint(const Vec2& point);
    void drawInRect(const Rect& rect);

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    Size getContentSizeInPixels() const { return _contentSize; }
    Size getContentSize() const;
    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) {
        _maxS = maxS;
        FrameDirty::mark();
    }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) {
        _maxT = maxT;
        FrameDirty::mark();
    }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    GLProgram* getGLProgram() const { return _shaderProgram; }
    void setGLProgram(GLProgram* program);

    unsigned int getBitsPerPixelForFormat() const;
    unsigned int getBitsPerPixelForFormat(PixelFormat format) const;
    const char* getStringForFormat() const;

    virtual std::string getDescription() const;

    // Nine-patch cap insets: a null frame stands for the whole texture.
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    const Rect& getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;
    void removeSpriteFrameCapInset(SpriteFrame* spriteFrame);
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }

    struct NinePatchInfo {
        Rect capInsetSize;
        std::unordered_map<SpriteFrame*, Rect> capInsetMap; // frames not owned
    };

protected:
    // For textures that make their GL object themselves (cube maps): the
    // name is owned from then on and deleted with the texture.
    void setGLName(GLuint name) { _name = name; }

private:
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    void drawQuad(const GLfloat* vertices, const GLfloat* coordinates);
    // Records the filtering and applies it when a GL name exists; a call
    // that matches the recorded state issues nothing.
    void setFiltering(bool antialias);

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr; // retained
    bool _antialiasEnabled = true;
    NinePatchInfo* _ninePatchInfo = nullptr; // owned
};

} // namespace tess
