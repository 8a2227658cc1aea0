/*
 * Builds and draws a node whose tiles share one texture atlas, and keeps its blending and colour
 * in step with that texture's alpha. Creation loads the texture, makes the atlas, derives the
 * blend settings, and then counts tiles. Those later steps read the atlas texture without a null
 * test, so they must follow a successful atlas setup. Colour is kept twice, as set by the caller
 * and as scaled by opacity in Node, and a change of colour, opacity or alpha mode recomputes the
 * scaled one.
 */
#include "engine/2d/AtlasNode.h"

#include "engine/base/FrameDirty.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

#include <new>

namespace tess {
namespace {

constexpr const char* kInvalidTexture = "tess: Could not initialize AtlasNode. Invalid Texture.";

} // namespace

AtlasNode* AtlasNode::create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender) {
    auto* node = new (std::nothrow) AtlasNode();
    if (node != nullptr && node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender)) {
        // The new node's reference goes to the autorelease pool, so a caller who wants to keep the
        // node must retain it or add it to a parent.
        node->autorelease();
        return node;
    }
    if (node != nullptr) {
        // The destructor run by this release also frees an atlas that a failed initialisation left
        // behind.
        node->release();
    }
    return nullptr;
}

AtlasNode::~AtlasNode() {
    if (_textureAtlas != nullptr) {
        _textureAtlas->release();
    }
}

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight,
                                 int itemsToRender) {
    TESS_CHECK(!tile.empty(), "file size should not be empty", false);
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache != nullptr ? cache->addImage(tile) : nullptr;
    // A failed load arrives as a null texture, which initWithTexture logs and rejects.
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender) {
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    // This also protects calculateMaxItems, which divides by both sizes.
    if (tileWidth <= 0 || tileHeight <= 0) {
        // Tiles without area cannot be counted or cut.
        log("AtlasNode: tiles of %d x %d have no area", tileWidth, tileHeight);
        return false;
    }
    // Initialising a second time replaces the atlas, so the reference to the earlier one is given
    // up first.
    if (_textureAtlas != nullptr) {
        _textureAtlas->release();
    }
    _textureAtlas = new (std::nothrow) TextureAtlas();
    if (texture == nullptr || _textureAtlas == nullptr ||
        !_textureAtlas->initWithTexture(texture, itemsToRender)) {
        log("%s", kInvalidTexture);
        return false;
    }
    // Overwrites the blend function and alpha flag set above with those that suit the texture, and
    // applies the colour through setColor.
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void AtlasNode::calculateMaxItems() {
    Texture2D* texture = _textureAtlas->getTexture();
    const Size size = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // The cast drops partial tiles: a 130 by 64 texture with 32 by 32 tiles gives 4 per row and 2
    // per column.
    _itemsPerColumn = int(size.height / float(_itemHeight));
    _itemsPerRow = int(size.width / float(_itemWidth));
}

void AtlasNode::updateAtlasValues() {
    FrameDirty::mark();
    assertFailed("AtlasNode:Abstract updateAtlasValue not overridden");
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_textureAtlas == nullptr || _textureAtlas->getTexture() == nullptr) {
        return;
    }
    // The command is a member because the renderer is handed a pointer to it; a local one would be
    // gone when draw returns.
    _quadCommand.init(_globalZOrder, _textureAtlas->getTexture()->getName(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), _quadsToDraw, transform, flags);
    renderer->addCommand(&_quadCommand);
}

// ---- colour ----

const Color3B& AtlasNode::getColor() const {
    // Node holds the colour already scaled by opacity in this mode, so the untouched copy is
    // returned instead.
    if (_isOpacityModifyRGB) {
        return _colorUnmodified;
    }
    return Node::getColor();
}

void AtlasNode::setColor(const Color3B& color) {
    FrameDirty::mark();
    Color3B tmp = color;
    _colorUnmodified = color;
    if (_isOpacityModifyRGB) {
        // Integer arithmetic rounds down: a red of 200 at opacity 128 gives 25600 / 255, stored as
        // 100.
        tmp.r = uint8_t(tmp.r * _displayedOpacity / 255);
        tmp.g = uint8_t(tmp.g * _displayedOpacity / 255);
        tmp.b = uint8_t(tmp.b * _displayedOpacity / 255);
    }
    Node::setColor(tmp);
}

void AtlasNode::setOpacity(uint8_t opacity) {
    FrameDirty::mark();
    // Must precede setColor, which scales by _displayedOpacity. Starting again from
    // _colorUnmodified keeps repeated opacity changes from darkening the colour step by step.
    Node::setOpacity(opacity);
    if (_isOpacityModifyRGB) {
        setColor(_colorUnmodified);
    }
}

void AtlasNode::setOpacityModifyRGB(bool isOpacityModifyRGB) {
    FrameDirty::mark();
    // Taken by value and before the flag changes, since getColor picks its source by the flag and
    // returns a reference into state that setColor overwrites.
    const Color3B oldColor = getColor();
    _isOpacityModifyRGB = isOpacityModifyRGB;
    setColor(oldColor);
}

void AtlasNode::updateOpacityModifyRGB() {
    FrameDirty::mark();
    // Sets the flag without recomputing the colour. Both callers run updateBlendFunc first, which
    // has already done that through setOpacityModifyRGB.
    _isOpacityModifyRGB = _textureAtlas->getTexture()->hasPremultipliedAlpha();
}

// Replaces any blend function chosen earlier through setBlendFunc, so a custom one has to be set
// again after initialisation or setTexture.
void AtlasNode::updateBlendFunc() {
    FrameDirty::mark();
    if (!_textureAtlas->getTexture()->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

// ---- texture ----

void AtlasNode::setTexture(Texture2D* texture) {
    FrameDirty::mark();
    TESS_CHECK(texture != nullptr, "AtlasNode needs a texture");
    if (_textureAtlas == nullptr) {
        return;
    }
    // Only blending and the alpha flag follow the new texture; the tile counts stay as
    // initWithTexture computed them.
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

Texture2D* AtlasNode::getTexture() const {
    return _textureAtlas != nullptr ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTextureAtlas(TextureAtlas* textureAtlas) {
    FrameDirty::mark();
    // Retaining before releasing keeps the atlas alive when the same one is passed again. Null is
    // accepted and leaves the node without an atlas, in which case draw does nothing.
    if (textureAtlas != nullptr) {
        textureAtlas->retain();
    }
    if (_textureAtlas != nullptr) {
        _textureAtlas->release();
    }
    _textureAtlas = textureAtlas;
}

} // namespace tess
