// One picture inside a texture: a rectangle of the texture, whether it is
// stored a quarter turn rotated, and where the (possibly trimmed) rectangle
// sits inside the untrimmed original picture.
//
// Geometry is kept twice, in pixels and in points; points are pixels divided
// by the content scale factor (Texture2D::getContentScaleFactor, which the
// Director registers), read afresh at each conversion. A frame does not
// follow a later change of the factor.
//
// The texture is either held (retained) or named by a file that is resolved
// through the shared texture cache each time getTexture is asked; a file
// that cannot be loaded gives null every time and is logged by the cache.
//
// Main thread only (the texture cache and GL live there).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

#include <string>

namespace tess {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
public:
    // Geometry in points; unrotated, no offset, original size = rect size.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    // Geometry in pixels.
    static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated,
                               const Vec2& offset, const Size& originalSize);
    // Geometry in points.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // Geometry in pixels.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);

    SpriteFrame() = default;
    ~SpriteFrame() override;

    // Meant for a newly constructed frame; always true.
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithTextureFilename(const std::string& filename, const Rect& rect);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    bool initWithTextureFilename(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize);

    const Rect& getRectInPixels() const { return _rectInPixels; }
    void setRectInPixels(const Rect& rectInPixels);
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect);

    bool isRotated() const { return _rotated; }

    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset);
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    void setOffsetInPixels(const Vec2& offsetInPixels);

    const Size& getOriginalSize() const { return _originalSize; }
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }

    // The held texture; else the cache's texture for the file name (not
    // stored here); null with neither, or when the file cannot be loaded.
    Texture2D* getTexture();
    // Retains the new texture and releases the old; the file name stays.
    void setTexture(Texture2D* texture);
    const std::string& getTextureFilename() const { return _textureFilename; }

    // A new autoreleased frame with the same file name, pixel geometry and
    // held texture; its points are recomputed with the current factor.
    SpriteFrame* clone() const override;

private:
    SpriteFrame(const SpriteFrame&) = delete;
    SpriteFrame& operator=(const SpriteFrame&) = delete;

    Vec2 _offset;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    RefPtr<Texture2D> _texture;
    std::string _textureFilename;
};

} // namespace tess
