// tess::AtlasNode: a node that draws equally sized tiles cut from one
// texture, all in one quad command. It owns a TextureAtlas with the texture
// and the quads, counts how many tiles fit across and down the texture, and
// passes its colour and opacity to the quads (premultiplied by the opacity
// when the texture's alpha is premultiplied). It lays out no quads itself:
// a subclass does in updateAtlasValues (the char-map label, LabelAtlas).
//
// Tile sizes are in points of the texture's content size, or in pixels once
// setIgnoreContentScaleFactor(true) was called before initialisation.
//
// Ownership: the node holds one reference on its atlas. Main thread only.
// Initialisation fails (logged, false) without a texture or with a tile
// size of 0 or less; broken preconditions log "Assert failed: %s".
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Types.h"
#include "engine/renderer/QuadCommand.h"

#include <string>

namespace tess {

class Texture2D;
class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol {
public:
    // Null when the image cannot be loaded or the tiles are empty.
    static AtlasNode* create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);

    ~AtlasNode() override;

    // ---- Node overrides ----
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void setOpacity(uint8_t opacity) override;
    // The colour as set, before any premultiplication.
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    // Lays the quads out; every subclass provides it.
    virtual void updateAtlasValues();
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override {
        _blendFunc = blendFunc;
        FrameDirty::mark();
    }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    [[nodiscard]] bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight,
                                        int itemsToRender);
    [[nodiscard]] bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight,
                                       int itemsToRender);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    ssize_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(ssize_t quadsToDraw) {
        _quadsToDraw = quadsToDraw;
        FrameDirty::mark();
    }
    // Counts and cuts tiles in texture pixels; read at initialisation.
    void setIgnoreContentScaleFactor(bool ignoreContentScaleFactor) {
        _ignoreContentScaleFactor = ignoreContentScaleFactor;
    }

    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }

protected:
    AtlasNode() = default;

    void calculateMaxItems();
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorUnmodified = Color3B(0, 0, 0);
    TextureAtlas* _textureAtlas = nullptr; // one reference
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    ssize_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;

private:
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;
};

} // namespace tess
