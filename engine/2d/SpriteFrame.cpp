/*
 * Builds sprite frames and keeps their pixel and point geometry in step. The static creators share
 * one helper that constructs, initialises and autoreleases. The short init forms turn points into
 * pixels and pass on to the full initWithTexture, which writes both sets of geometry. Later
 * setters store the given unit and derive the other with the scale factor of that moment. An image
 * is looked up only when the texture is asked for, so a frame named by file can exist before its
 * image is loaded.
 */
#include "engine/2d/SpriteFrame.h"

#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace tess {
namespace {

float scaleFactor() { return Texture2D::getContentScaleFactor(); }

// Divides every component, so the factor must not be zero. With a factor of 2, a pixel rect at
// (10, 20) of 64 x 32 becomes a point rect at (5, 10) of 32 x 16.
Rect rectInPoints(const Rect& pixels) {
    const float s = scaleFactor();
    return Rect(pixels.origin.x / s, pixels.origin.y / s, pixels.size.width / s,
                pixels.size.height / s);
}

Rect rectInPixels(const Rect& points) {
    const float s = scaleFactor();
    return Rect(points.origin.x * s, points.origin.y * s, points.size.width * s,
                points.size.height * s);
}

// The frame is handed to the autorelease pool before it is returned, so a caller that keeps it
// must retain it. The init results can be ignored because every init form returns true.
template <typename Init>
SpriteFrame* makeFrame(Init init) {
    auto* frame = new SpriteFrame();
    init(frame);
    frame->autorelease();
    return frame;
}

} // namespace

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return makeFrame([&](SpriteFrame* f) { (void)f->initWithTextureFilename(filename, rect); });
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    return makeFrame([&](SpriteFrame* f) {
        (void)f->initWithTextureFilename(filename, rect, rotated, offset, originalSize);
    });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return makeFrame([&](SpriteFrame* f) { (void)f->initWithTexture(texture, rect); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    return makeFrame([&](SpriteFrame* f) {
        (void)f->initWithTexture(texture, rect, rotated, offset, originalSize);
    });
}

SpriteFrame::~SpriteFrame() { _texture.reset(); }

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
    const Rect pixels = rectInPixels(rect);
    // An original size equal to the rect, with a zero offset, describes a picture that was not
    // trimmed.
    return initWithTexture(texture, pixels, false, Vec2::ZERO, pixels.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect) {
    const Rect pixels = rectInPixels(rect);
    return initWithTextureFilename(filename, pixels, false, Vec2::ZERO, pixels.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                  const Vec2& offset, const Size& originalSize) {
    _texture = texture;
    const float s = scaleFactor();
    _rectInPixels = rect;
    _rect = rectInPoints(rect);
    _offsetInPixels = offset;
    _offset = Vec2(offset.x / s, offset.y / s);
    _originalSizeInPixels = originalSize;
    _originalSize = originalSize / s;
    _rotated = rotated;
    return true;
}

// Initialising with a null texture first drops any texture held before, so getTexture falls
// through to the file name.
bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect,
                                          bool rotated, const Vec2& offset,
                                          const Size& originalSize) {
    (void)initWithTexture(nullptr, rect, rotated, offset, originalSize);
    _textureFilename = filename;
    return true;
}

// Only the rectangle changes: offset, original size and rotation keep their values.
void SpriteFrame::setRect(const Rect& rect) {
    _rect = rect;
    _rectInPixels = rectInPixels(rect);
}

void SpriteFrame::setRectInPixels(const Rect& rect) {
    _rectInPixels = rect;
    _rect = rectInPoints(rect);
}

void SpriteFrame::setOffset(const Vec2& offset) {
    _offset = offset;
    const float s = scaleFactor();
    _offsetInPixels = Vec2(offset.x * s, offset.y * s);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels) {
    _offsetInPixels = offsetInPixels;
    const float s = scaleFactor();
    _offset = Vec2(offsetInPixels.x / s, offsetInPixels.y / s);
}

void SpriteFrame::setTexture(Texture2D* texture) { _texture = texture; }

Texture2D* SpriteFrame::getTexture() {
    // A held texture wins over the file name, so after setTexture the file is not consulted again
    // until a null texture is set.
    if (_texture != nullptr) return _texture.get();
    if (_textureFilename.empty()) return nullptr;
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache != nullptr ? cache->addImage(_textureFilename) : nullptr;
    if (texture == nullptr) {
        log("tess: SpriteFrame: can not load texture %s", _textureFilename.c_str());
    }
    return texture;
}

SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new SpriteFrame();
    (void)copy->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated,
                                        _offsetInPixels, _originalSizeInPixels);
    // Must follow the init call, which sets the held texture to null.
    copy->setTexture(_texture.get());
    copy->autorelease();
    return copy;
}

} // namespace tess
