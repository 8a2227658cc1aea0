/*
 * Shows a rectangle or polygon of a texture, either on its own or as one quad in a batch node's
 * shared atlas. On its own, the sprite keeps its vertices in local coordinates and draw() queues
 * them with the node's transform. In a batch, setters only raise dirty flags, and
 * updateTransform() later writes corners already moved into the batch's space to the atlas. The
 * initialisers end in the three-argument initWithTexture(), and setTextureRect() is where size,
 * offset, texture coordinates and corner positions are brought into agreement. setBatchNode()
 * switches between the two modes, and nearly every later branch depends on its _batchNode.
 */
#include "engine/2d/Sprite.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/Camera.h"
#include "engine/2d/CameraVisibility.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace tess {
namespace {

// 2 x 2 RGBA, opaque white, not premultiplied.
const unsigned char kWhiteImage[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

float scaleFactor() { return Texture2D::getContentScaleFactor(); }

Rect pointsToPixels(const Rect& r) {
    // At a scale of 2 the rect (10, 20, 30, 40) in points becomes (20, 40, 60, 80) in pixels.
    const float s = scaleFactor();
    return Rect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}

TextureCache* textureCache() { return TextureCache::getInstance(); }

Texture2D* loadImage(const std::string& filename) {
    TextureCache* cache = textureCache();
    // Without a cache the answer is null, which callers treat like an image that failed to load.
    return cache != nullptr ? cache->addImage(filename) : nullptr;
}

// Allocates, initialises and autoreleases; a failed init frees the sprite.
template <typename Init>
Sprite* makeSprite(Sprite* sprite, Init init) {
    if (sprite != nullptr && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    if (sprite != nullptr) sprite->release();
    return nullptr;
}

} // namespace

Sprite* Sprite::create() {
    // The allocation may give null; makeSprite() tests for that before calling the lambda, so the
    // create functions need no test of their own.
    return makeSprite(new (std::nothrow) Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return makeSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const PolygonInfo& info) {
    return makeSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithPolygon(info); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return makeSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return makeSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    // A null frame is answered quietly here, before anything is allocated and before the check in
    // initWithSpriteFrame() could report it.
    if (spriteFrame == nullptr) return nullptr;
    return makeSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    TESS_CHECK(frame != nullptr,
               StringUtils::format("Invalid spriteFrameName: %s", spriteFrameName.c_str()).c_str(), nullptr);
    return createWithSpriteFrame(frame);
}

Sprite::Sprite() = default;

Sprite::~Sprite() {
    _spriteFrame.reset();
    _texture.reset();
}

// ---------------------------------------------------------------- initialisers

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO); }

bool Sprite::initWithTexture(Texture2D* texture) {
    TESS_CHECK(texture != nullptr, "Invalid texture for sprite", false);
    Rect rect = Rect::ZERO;
    // The whole texture, in points: setTextureCoords() converts the rect to pixels later.
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = false;
    if (Node::init()) {
        // Cleared first because setTexture() and setTextureRect() below take another path when a
        // batch node is set.
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        // Starting values only: setTexture() below may replace both through updateBlendFunc(),
        // according to the texture's alpha.
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;
        std::memset(static_cast<void*>(&_quad), 0, sizeof(_quad));
        // The memset left every colour at zero, which includes an alpha of zero, so the corners
        // would be fully transparent without this.
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = Color4B::WHITE;
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        // The texture has to be in place before the rect, since setTextureCoords() divides by the
        // texture's pixel size. A null texture is replaced by the white placeholder.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        // Besides the batch pointer this resets the atlas index and the atlas, which the
        // assignment at the top did not touch.
        setBatchNode(nullptr);
        result = true;
    }
    // Raised at the very end because setBatchNode(nullptr) has just cleared both flags.
    _recursiveDirty = true;
    FrameDirty::mark();
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename) {
    TESS_CHECK(!filename.empty(), "Invalid filename for sprite", false);
    Texture2D* texture = loadImage(filename);
    if (texture == nullptr) {
        log("tess: Sprite: can not load image %s", filename.c_str());
        return false;
    }
    Rect rect = Rect::ZERO;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    TESS_CHECK(!filename.empty(), "Invalid filename", false);
    Texture2D* texture = loadImage(filename);
    if (texture == nullptr) {
        log("tess: Sprite: can not load image %s", filename.c_str());
        return false;
    }
    // The rect is used as given, without a comparison against the image's size.
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    TESS_CHECK(!spriteFrameName.empty(), "Invalid spriteFrameName", false);
    // An unknown name arrives in initWithSpriteFrame() as a null frame and is caught by the check
    // there.
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    TESS_CHECK(spriteFrame != nullptr, "spriteFrame can't be nullptr!", false);
    Texture2D* texture = spriteFrame->getTexture();
    if (texture == nullptr) {
        // Without its picture the frame would show the white placeholder.
        log("tess: Sprite: the sprite frame's texture cannot be loaded");
        return false;
    }
    const bool result = initWithTexture(texture, spriteFrame->getRect());
    // Follows initWithTexture() because that call knows only the rect; this one adds the frame's
    // rotation, its trim offset and its untrimmed size.
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithPolygon(const PolygonInfo& info) {
    Texture2D* texture = loadImage(info.filename);
    if (texture != nullptr && initWithTexture(texture)) {
        // Assigned after initWithTexture(), whose setTextureRect() has put the plain quad into
        // _polyInfo and would otherwise overwrite the polygon.
        _polyInfo = info;
        // The polygon's rect is in pixels: 200 x 100 at a scale of 2 gives a content size of 100 x
        // 50.
        setContentSize(info.rect.size / scaleFactor());
        return true;
    }
    if (texture == nullptr) assertFailed("Invalid texture for sprite");
    return false;
}

// ---------------------------------------------------------------- texture

Texture2D* Sprite::whiteTexture() const {
    TextureCache* cache = textureCache();
    if (cache == nullptr) return nullptr;
    // The placeholder is shared through the cache, so it is built only when the cache does not
    // hold it under this key.
    Texture2D* texture = cache->getTextureForKey(kWhiteImageKey);
    if (texture != nullptr) return texture;
    auto* image = new Image();
    // The size fits the array: 2 x 2 pixels of four 8-bit channels are 16 bytes.
    const bool made = image->initWithRawData(kWhiteImage, sizeof(kWhiteImage), 2, 2, 8, false);
    if (made) {
        texture = cache->addImage(image, kWhiteImageKey);
    } else {
        assertFailed("The 2x2 empty texture was created unsuccessfully.");
    }
    // The image served only to make the texture and is released on success and failure alike;
    // after a failure the texture returned is still null.
    image->release();
    return texture;
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = loadImage(filename);
    setTexture(texture);
    Rect rect = Rect::ZERO;
    // When loading fails the rect stays empty, so the placeholder that setTexture() puts in covers
    // no area.
    if (texture != nullptr) rect.size = texture->getContentSize();
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture) {
    FrameDirty::mark();
    // Textures are compared by their GL names, so two objects that stand for one GL texture count
    // as equal.
    TESS_CHECK(_batchNode == nullptr ||
                   (texture != nullptr && _batchNode->getTexture() != nullptr &&
                    texture->getName() == _batchNode->getTexture()->getName()),
               "Sprite: Batched sprites should use the same texture as the batchnode");
    if (texture == nullptr) texture = whiteTexture();
    // A batched sprite keeps its _texture member as it was, since its quad is drawn with the
    // atlas's texture.
    if (_batchNode != nullptr) return;
    // Setting the same texture again leaves the blend function alone, so one chosen by the user
    // survives; a different texture resets it through updateBlendFunc().
    if (_texture == texture) return;
    _texture = texture;
    updateBlendFunc();
}

void Sprite::updateBlendFunc() {
    FrameDirty::mark();
    TESS_CHECK(_batchNode == nullptr,
               "Sprite: updateBlendFunc doesn't work when the sprite is rendered using a SpriteBatchNode");
    // Premultiplied texels already carry their alpha in the colour, so the vertex colour must be
    // scaled by the opacity as well. For other textures the blend function does that
    // multiplication. No texture counts as not premultiplied.
    if (_texture == nullptr || !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

// ---------------------------------------------------------------- rect

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    FrameDirty::mark();
    // Set before setTextureCoords() runs, which reads it to choose the axes.
    _rectRotated = rotated;
    // Content size and _rect must both be current before the offset is worked out from their
    // difference.
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relativeOffset.x = -relativeOffset.x;
    if (_flippedY) relativeOffset.y = -relativeOffset.y;
    // Turns an offset between centres into the position of the lower left corner. For a content
    // size of 100 x 80, a rect of 60 x 40 and an offset of (5, -3) this gives (25, 17); flipped in
    // x, the offset is -5 and x becomes 15.
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2.0f;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2.0f;

    if (_batchNode != nullptr) {
        // In a batch the corners depend on the parents' transforms too, so they are left to
        // updateTransform().
        setDirty(true);
        FrameDirty::mark();
    } else {
        setQuadPositionsFromRect();
    }
    // Comes last, when the texture coordinates and, outside a batch, the corner positions have
    // their new values.
    _polyInfo.setQuad(&_quad);
}

void Sprite::setVertexRect(const Rect& rect) { FrameDirty::mark(); _rect = rect; }

void Sprite::setQuadPositionsFromRect() {
    // Local coordinates with no transform applied: an offset of (25, 17) and a rect of 60 x 40
    // give corners from (25, 17) to (85, 57).
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0);
    _quad.br.vertices = Vec3(x2, y1, 0);
    _quad.tl.vertices = Vec3(x1, y2, 0);
    _quad.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::setTextureCoords(Rect rect) {
    FrameDirty::mark();
    // The rect was passed by value, so this conversion does not reach the caller's points.
    rect = pointsToPixels(rect);
    Texture2D* texture = _batchNode != nullptr ? _textureAtlas->getTexture() : _texture.get();
    // With no texture there is no size to divide by, and the old coordinates stay.
    if (texture == nullptr) return;
    const float atlasWidth = float(texture->getPixelsWide());
    const float atlasHeight = float(texture->getPixelsHigh());

    if (_rectRotated) {
        float left = rect.origin.x / atlasWidth;
        // A rotated frame lies on its side in the atlas, so the sprite's height runs along the
        // atlas's x axis and its width along y. A sprite rect of 30 x 50 therefore covers 50
        // pixels across and 30 down.
        float right = (rect.origin.x + rect.size.height) / atlasWidth;
        float top = rect.origin.y / atlasHeight;
        float bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        // Because the axes are exchanged, a flip in x swaps top and bottom here, and a flip in y
        // swaps left and right.
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        _quad.bl.texCoords = Tex2F(left, top);
        _quad.br.texCoords = Tex2F(left, bottom);
        _quad.tl.texCoords = Tex2F(right, top);
        _quad.tr.texCoords = Tex2F(right, bottom);
    } else {
        // With an atlas 256 pixels wide, a rect at x = 64 that is 32 pixels wide spans 0.25 to
        // 0.375.
        float left = rect.origin.x / atlasWidth;
        float right = (rect.origin.x + rect.size.width) / atlasWidth;
        float top = rect.origin.y / atlasHeight;
        float bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        // setQuadPositionsFromRect() lays the corners out unflipped, so outside a batch the
        // swapped coordinates are what produce the mirror image after a new rect is set.
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        _quad.bl.texCoords = Tex2F(left, bottom);
        _quad.br.texCoords = Tex2F(right, bottom);
        _quad.tl.texCoords = Tex2F(left, top);
        _quad.tr.texCoords = Tex2F(right, top);
    }
}

// ---------------------------------------------------------------- frames

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    TESS_CHECK(frame != nullptr, ("Invalid spriteFrameName :" + spriteFrameName).c_str());
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame) {
    FrameDirty::mark();
    TESS_CHECK(newFrame != nullptr, "Invalid spriteFrame for sprite");
    _spriteFrame = newFrame;
    // Stored before setTextureRect(), which reads it to place the trimmed rect within the
    // untrimmed size.
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();
    Texture2D* texture = newFrame->getTexture();
    // The texture changes before the rect so that the new coordinates are divided by the new
    // texture's size.
    if (texture != _texture) setTexture(texture);
    _rectRotated = newFrame->isRotated();
    setTextureRect(newFrame->getRect(), _rectRotated, newFrame->getOriginalSize());
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // A frame given to setSpriteFrame() is answered itself; without one, each call builds a frame
    // from the sprite's current state.
    if (_spriteFrame != nullptr) return _spriteFrame.get();
    const float s = scaleFactor();
    // The sprite stores points while this factory is given pixels, so rect, offset and size are
    // all scaled up.
    return SpriteFrame::createWithTexture(_texture.get(), pointsToPixels(_rect), _rectRotated,
                                          _unflippedOffsetPositionFromCenter * s, _contentSize * s);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (frame == nullptr) return false;
    Texture2D* frameTexture = frame->getTexture();
    // Rect, texture name and offset decide; rotation and untrimmed size are not compared. If
    // either side has no texture the answer is false.
    return frame->getRect().equals(_rect) && frameTexture != nullptr && _texture != nullptr &&
           frameTexture->getName() == _texture->getName() &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex) {
    TESS_CHECK(!animationName.empty(), "Sprite#setDisplayFrameWithAnimationName. animationName must not be nullptr");
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    TESS_CHECK(animation != nullptr, "Sprite#setDisplayFrameWithAnimationName: Frame not found");
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    // An index outside the list becomes null, so it ends in the same check as an empty entry.
    AnimationFrame* frame = frameIndex >= 0 && frameIndex < frames.size() ? frames.at(frameIndex) : nullptr;
    TESS_CHECK(frame != nullptr, "Sprite#setDisplayFrame. Invalid frame");
    setSpriteFrame(frame->getSpriteFrame());
}

// ---------------------------------------------------------------- flips and colour

void Sprite::setFlippedX(bool flippedX) {
    // Mirroring twice restores the original, so it may run only when the flag really changes;
    // repeating it for an unchanged flag would undo the flip.
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    mirrorVertices(&Vec3::x, _contentSize.width);
}

void Sprite::setFlippedY(bool flippedY) {
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    mirrorVertices(&Vec3::y, _contentSize.height);
}

void Sprite::mirrorVertices(float Vec3::*axis, float extent) {
    FrameDirty::mark();
    for (ssize_t i = 0; i < _polyInfo.triangles.vertCount; ++i) {
        float& value = _polyInfo.triangles.verts[i].vertices.*axis;
        // Reflects about the middle of the content, not of the visible rect, so trimmed space
        // changes sides. With a width of 100, edges at 25 and 85 move to 75 and 15, the same span
        // that setTextureRect() computes for a flipped sprite.
        value = extent - value;
    }
    if (_textureAtlas != nullptr) setDirty(true);
}

void Sprite::setOpacityModifyRGB(bool modify) {
    FrameDirty::mark();
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    // The stored vertex colours were made under the old setting and have to be computed again.
    updateColor();
}

void Sprite::updateColor() {
    FrameDirty::mark();
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        // For a colour of (200, 100, 50) at opacity 128 the factor is about 0.502, and the
        // truncated result is (100, 50, 25) with alpha still 128.
        const float factor = _displayedOpacity / 255.0f;
        color.r = static_cast<uint8_t>(color.r * factor);
        color.g = static_cast<uint8_t>(color.g * factor);
        color.b = static_cast<uint8_t>(color.b * factor);
    }
    for (ssize_t i = 0; i < _polyInfo.triangles.vertCount; ++i) {
        _polyInfo.triangles.verts[i].colors = color;
    }
    if (_batchNode != nullptr) {
        // With a slot in the atlas the new colour is written at once. Without one there is nowhere
        // to write, so the dirty flag leaves it to updateTransform().
        if (_atlasIndex != INDEX_NOT_INITIALIZED) {
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        } else {
            setDirty(true);
            FrameDirty::mark();
        }
    }
}

// ---------------------------------------------------------------- drawing

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_texture == nullptr || renderer == nullptr) return;
    if (!updateInsideBounds(_insideBounds, renderer, transform, _contentSize, flags)) return;
    // The command is a member and the renderer receives its address, so the sprite must outlive
    // the flush. Scene::render() flushes after each camera, before the next visit fills the same
    // command again.
    _trianglesCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc,
                           _polyInfo.triangles, transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

std::string Sprite::getDescription() const {
    GLuint textureName = 0;
    // A batched sprite reports the atlas's texture, the one it is drawn with; 0 stands for no
    // texture in both modes.
    if (_batchNode != nullptr) {
        if (_batchNode->getTextureAtlas() != nullptr && _batchNode->getTextureAtlas()->getTexture() != nullptr) {
            textureName = _batchNode->getTextureAtlas()->getTexture()->getName();
        }
    } else if (_texture != nullptr) {
        textureName = _texture->getName();
    }
    return StringUtils::format("<Sprite | Tag = %d, TextureID = %d>", _tag, int(textureName));
}

// ---------------------------------------------------------------- batch mode

void Sprite::setBatchNode(SpriteBatchNode* spriteBatchNode) {
    _batchNode = spriteBatchNode;
    if (_batchNode != nullptr) {
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = _batchNode->getTextureAtlas();
    } else {
        _atlasIndex = INDEX_NOT_INITIALIZED;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        // While batched, updateTransform() filled the quad with corners in the batch's space. They
        // must return to local coordinates, because draw() passes the transform separately.
        setQuadPositionsFromRect();
    }
}

void Sprite::markDirtyAfterSetter() {
    // A raised flag means that the sprites below were marked already, so several setters in a row
    // walk the tree once.
    if (_recursiveDirty) return;
    _recursiveDirty = true;
    FrameDirty::mark();
    setDirty(true);
    // The children's batch matrices are products that contain this sprite's matrix, so a change
    // here makes theirs stale as well.
    if (!_children.empty()) setDirtyRecursively(true);
}

void Sprite::setDirtyRecursively(bool value) {
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children) {
        // The walk continues only through sprites; a child of another type ends its branch.
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
    }
}

void Sprite::setReorderChildDirtyRecursively() {
    if (_reorderChildDirty) return;
    _reorderChildDirty = true;
    FrameDirty::mark();
    Node* node = _parent;
    // Marks the sprites above as well, up to the batch node. sortAllChildren() returns at once on
    // a clean sprite, so an unmarked ancestor would keep the sort from getting down to this one.
    // Every call climbs by itself, and the test at the top ends the repeated climbs.
    while (node != nullptr && node != _batchNode) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (sprite == nullptr) break;
        sprite->setReorderChildDirtyRecursively();
        node = node->getParent();
    }
}

void Sprite::updateTransform() {
    TESS_CHECK(_batchNode != nullptr,
               "updateTransform is only valid when Sprite is being rendered using an SpriteBatchNode");
    if (isDirty()) {
        auto* parentSprite = dynamic_cast<Sprite*>(_parent);
        // A sprite without a parent is handled like a direct child of the batch node: its own
        // matrix is the complete one.
        const bool parentIsBatch = _parent == nullptr || _parent == static_cast<Node*>(_batchNode);
        if (!_visible || (!parentIsBatch && parentSprite != nullptr && parentSprite->_shouldBeHidden)) {
            // The sprite still occupies its slot in the atlas, so it is hidden by collapsing the
            // quad to a single point, which covers no pixels. The flag passes the hiding on to
            // child sprites whose own _visible is true.
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3(0, 0, 0);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (parentIsBatch) {
                _transformToBatch = getNodeToParentTransform();
            } else {
                TESS_CHECK(parentSprite != nullptr, "Logic error in Sprite. Parent must be a Sprite");
                // Uses the parent's finished matrix, so a parent has to be updated before its
                // children.
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
            }

            float x1 = _offsetPosition.x;
            float y1 = _offsetPosition.y;
            float x2 = x1 + _rect.size.width;
            float y2 = y1 + _rect.size.height;
            // Exchanging the edges gives the left corners the right-hand position, which mirrors
            // the picture without changing the texture coordinates.
            if (_flippedX) std::swap(x1, x2);
            if (_flippedY) std::swap(y1, y2);

            const float* m = _transformToBatch.m;
            const float x = m[12];
            const float y = m[13];
            const float cr = m[0];
            const float sr = m[1];
            const float cr2 = m[5];
            // Mat4 is stored by columns, with the translation in m[12] and m[13]. The negated m[4]
            // cancels the minus signs below. For a quarter turn moved by (100, 50), m[0] and m[5]
            // are 0, m[1] is 1 and sr2 is 1, so the corner (10, 20) lands on (80, 60).
            const float sr2 = -m[4];
            const float ax = x1 * cr - y1 * sr2 + x;
            const float ay = x1 * sr + y1 * cr2 + y;
            const float bx = x2 * cr - y1 * sr2 + x;
            const float by = x2 * sr + y1 * cr2 + y;
            const float cx = x2 * cr - y2 * sr2 + x;
            const float cy = x2 * sr + y2 * cr2 + y;
            const float dx = x1 * cr - y2 * sr2 + x;
            const float dy = x1 * sr + y2 * cr2 + y;
            _quad.bl.vertices = Vec3(ax, ay, _positionZ);
            _quad.br.vertices = Vec3(bx, by, _positionZ);
            // The points a, b, c and d run round the rectangle, so the top left takes d and the
            // top right takes c. Depth comes from _positionZ, not from the matrix.
            _quad.tl.vertices = Vec3(dx, dy, _positionZ);
            _quad.tr.vertices = Vec3(cx, cy, _positionZ);
        }
        // Done for a hidden sprite too; otherwise its last visible quad would remain in the atlas.
        if (_textureAtlas != nullptr) _textureAtlas->updateQuad(&_quad, _atlasIndex);
        // Must be lowered here, since markDirtyAfterSetter() ignores further changes while it is
        // up.
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

// ---------------------------------------------------------------- transform setters

void Sprite::setScaleX(float scaleX) {
    // As in the setters that follow, the node takes the new value first and the sprite is marked
    // afterwards, so its quad is rebuilt from the new transform.
    Node::setScaleX(scaleX);
    markDirtyAfterSetter();
}
void Sprite::setScaleY(float scaleY) {
    Node::setScaleY(scaleY);
    markDirtyAfterSetter();
}
void Sprite::setScale(float scale) {
    Node::setScale(scale);
    markDirtyAfterSetter();
}
void Sprite::setScale(float scaleX, float scaleY) {
    Node::setScale(scaleX, scaleY);
    markDirtyAfterSetter();
}
void Sprite::setPosition(const Vec2& position) {
    Node::setPosition(position);
    markDirtyAfterSetter();
}
void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    markDirtyAfterSetter();
}
// Depth needs the mark too, because updateTransform() writes it into each corner.
void Sprite::setPositionZ(float positionZ) {
    Node::setPositionZ(positionZ);
    markDirtyAfterSetter();
}
void Sprite::setSkewX(float skewX) {
    Node::setSkewX(skewX);
    markDirtyAfterSetter();
}
void Sprite::setSkewY(float skewY) {
    Node::setSkewY(skewY);
    markDirtyAfterSetter();
}
// initWithTexture() also passes through here, and the flags raised by that call are cleared again
// by its setBatchNode(nullptr).
void Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    markDirtyAfterSetter();
}
// In a batch visibility acts through the vertices, so a change has to reach updateTransform() in
// this sprite and in the sprites below it.
void Sprite::setVisible(bool visible) {
    Node::setVisible(visible);
    markDirtyAfterSetter();
}
void Sprite::setRotation(float rotation) {
    Node::setRotation(rotation);
    markDirtyAfterSetter();
}
void Sprite::setRotationSkewX(float rotationX) {
    Node::setRotationSkewX(rotationX);
    markDirtyAfterSetter();
}
void Sprite::setRotationSkewY(float rotationY) {
    Node::setRotationSkewY(rotationY);
    markDirtyAfterSetter();
}

void Sprite::ignoreAnchorPointForPosition(bool ignore) {
    TESS_CHECK(_batchNode == nullptr, "ignoreAnchorPointForPosition is invalid in Sprite");
    Node::ignoreAnchorPointForPosition(ignore);
}

// ---------------------------------------------------------------- children

bool Sprite::acceptBatchedChild(Node* child, const char* textureMessage) {
    TESS_CHECK(child != nullptr, "Argument must be non-nullptr", false);
    // Outside a batch each node draws itself, so any type of child and any texture will do.
    if (_batchNode == nullptr) return true;
    auto* childSprite = dynamic_cast<Sprite*>(child);
    TESS_CHECK(childSprite != nullptr, "Sprite only supports Sprites as children when using SpriteBatchNode", false);
    // The quads of a batch share the atlas's texture, so a child with another one would show the
    // wrong picture.
    TESS_CHECK(childSprite->getTexture() != nullptr && _textureAtlas->getTexture() != nullptr &&
                   childSprite->getTexture()->getName() == _textureAtlas->getTexture()->getName(),
               textureMessage, false);
    // The child gets its place in the batch before Node::addChild() links it. A refusal here makes
    // addChild() return with the child list untouched.
    if (!_batchNode->appendChild(childSprite)) return false;
    if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    return true;
}

void Sprite::addChild(Node* child, int localZOrder, int tag) {
    if (!acceptBatchedChild(child, "childSprite's texture name should be equal to _textureAtlas's texture name!")) {
        return;
    }
    Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!acceptBatchedChild(child, "childSprite's texture name should be equal to _textureAtlas's texture name.")) {
        return;
    }
    Node::addChild(child, localZOrder, name);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    if (_batchNode != nullptr) {
        // The slot is given up first, while the child is certain to exist: Node::removeChild() may
        // drop its last reference. The cast also yields null for a null child, which skips this
        // step.
        if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (_batchNode != nullptr) {
        for (Node* child : _children) {
            // Each direct child leaves the atlas before the base class empties the list this loop
            // walks.
            if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::reorderChild(Node* child, int localZOrder) {
    TESS_CHECK(child != nullptr, "child must be non null");
    TESS_CHECK(_children.contains(child), "child does not belong to this");
    // The flag stays up until sortAllChildren(), so a run of reorders marks the chain and notifies
    // the batch node only once.
    if (_batchNode != nullptr && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::sortAllChildren() {
    if (!_reorderChildDirty) return;
    // std::sort does not keep the order of equal elements, so the order of siblings rests on
    // nodeComparisonLess alone.
    std::sort(_children.begin(), _children.end(), nodeComparisonLess);
    if (_batchNode != nullptr) {
        // Each child checks its own flag, so sprites whose order did not change return at once.
        for (Node* child : _children) child->sortAllChildren();
    }
    _reorderChildDirty = false;
}

void Sprite::debugDraw(bool on) {
    FrameDirty::mark();
    if (_batchNode) {
        log("Sprite doesn't support debug draw when using SpriteBatchNode");
        return;
    }
    // The outline is found again by its name, so repeated calls reuse one child. A child of that
    // name that is not a DrawNode counts as none.
    auto* outline = dynamic_cast<DrawNode*>(getChildByName("debugDraw"));
    if (!on) {
        if (outline) {
            // Switching off only hides the outline, which is kept for the next call.
            outline->setVisible(false);
        }
        return;
    }
    if (!outline) {
        outline = DrawNode::create();
        if (!outline) {
            return;
        }
        outline->setName("debugDraw");
        addChild(outline);
    }
    outline->setVisible(true);
    // Removes the lines of the previous call. The outline is a snapshot of the vertices, so after
    // a new frame or a flip it has to be switched on again to match.
    outline->clear();
    const TrianglesCommand::Triangles& triangles = _polyInfo.triangles;
    if (triangles.indices == nullptr || triangles.verts == nullptr) {
        return;
    }
    // Three indices make a triangle, and the division drops an incomplete one at the end: 6
    // indices give 2 triangles, 7 also give 2.
    const ssize_t triangleCount = triangles.indexCount / 3;
    for (ssize_t k = 0; k < triangleCount; ++k) {
        const unsigned short* corner = triangles.indices + 3 * k;
        // An index past the vertices would read outside them.
        if (corner[0] >= triangles.vertCount || corner[1] >= triangles.vertCount ||
            corner[2] >= triangles.vertCount) {
            continue;
        }
        const Vec3& a = triangles.verts[corner[0]].vertices;
        const Vec3& b = triangles.verts[corner[1]].vertices;
        const Vec3& c = triangles.verts[corner[2]].vertices;
        // Outside a batch the vertices are in the sprite's local space, which is also the space of
        // its child, so they need no conversion. An edge shared by two triangles is drawn twice.
        outline->drawLine(Vec2(a.x, a.y), Vec2(b.x, b.y), Color4F::GREEN);
        outline->drawLine(Vec2(b.x, b.y), Vec2(c.x, c.y), Color4F::GREEN);
        outline->drawLine(Vec2(c.x, c.y), Vec2(a.x, a.y), Color4F::GREEN);
    }
}

} // namespace tess
