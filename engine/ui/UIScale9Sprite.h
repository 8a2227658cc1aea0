// tess::ui::Scale9Sprite: one image that stretches to any size without
// distorting its corners.
//
// Cap insets mark a centre rectangle inside the image. The image is cut
// along the four lines of that rectangle into up to nine pieces (four
// corners, four edges, the centre); each piece is an ordinary sprite over
// the image's one texture. Given a content size, the corners keep their
// natural size, the edges stretch in one direction and the centre in both.
// With nine-slice switched off the whole image is drawn once, unstretched,
// centred in the content size.
//
// The image comes from an image file (or a rectangle of it), a sprite frame
// (trimmed and rotated frames included), a sprite frame name, or a batch
// node's texture. A texture loaded from a nine-patch image carries cap
// insets of its own; they apply when the caller gives none, and the image's
// one-pixel marker border is cut away.
//
// Units: sizes and rectangles are points. Rectangles inside the image count
// y downward from its top-left corner, as texture rectangles do; node
// positions count y upward. Zero cap insets mean the middle third.
//
// Ownership: the node retains its image sprite (kept for its whole life once
// an image was applied; later images change that sprite's frame) and its
// pieces. The pieces have no parent: they are drawn through this node's
// transform. Every image, cap-insets or nine-slice change rebuilds the
// pieces; a size change only places them again, once, before the next draw.
//
// Failure: an image file that cannot be loaded leaves the node as it was and
// the init still succeeds (an empty node of size 0 x 0, or the old image);
// a sprite frame name the cache does not hold fails the init. Broken
// preconditions log "Assert failed: %s" and return without effect.
// Main thread only.
#pragma once

#include "engine/2d/Layer.h"
#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"

#include <string>

namespace tess {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;
class Texture2D;

namespace ui {

class Scale9Sprite : public Node, public BlendProtocol {
public:
    enum class State : int32_t { NORMAL = 0, GRAY = 1 };

    // Each answers an autoreleased node, or null when its init fails.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    ~Scale9Sprite() override;

    // ---- initialisers; all end in the full init(sprite, rect, rotated,
    // offset, originalSize, capInsets) ----
    // A rect of zero means the whole texture.
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    // False when the sprite frame cache holds no frame of that name.
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    // A null sprite changes nothing and succeeds (an empty node).
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                      const Size& originalSize, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                   const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);

    // ---- BlendProtocol ----
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Applies an image and rebuilds the pieces; whether an image is now
    // shown. The node's colour and opacity survive the change.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    // The batch node's texture as a new image (as updateWithSprite); false for
    // a null batch node.
    bool updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    // Shows the frame's rectangle of its whole texture with these insets.
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);

    // A flip lives in the sign of the node's own scale; the scale getters
    // answer the unflipped value.
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }

    // Places the pieces when the size changed and sorts the piece list.
    virtual void sortAllProtectedChildren();

    // ---- Node overrides ----
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    // Reports a mismatch of X and Y and answers X then.
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // Its slices fill its content box; its one sprite (scale-9 off) is
    // asked whether it fits in it.
    bool drawsInsideContentBox() const override;
    using Node::visit;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    bool init() override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    // ---- cap insets and sizes ----
    // Re-slices with the new insets and keeps the content size.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    // Border widths; each setter rebuilds the cap insets (all four 0: the
    // middle third).
    void setInsetLeft(float insetLeft);
    float getInsetLeft() const { return _insetLeft; }
    void setInsetTop(float insetTop);
    float getInsetTop() const { return _insetTop; }
    void setInsetRight(float insetRight);
    float getInsetRight() const { return _insetRight; }
    void setInsetBottom(float insetBottom);
    float getInsetBottom() const { return _insetBottom; }
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return _preferredSize; }
    // The untrimmed size of the image.
    const Size& getOriginalSize() const { return _originalSize; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Normal or grey drawing of the image and every piece.
    void setState(State state);
    State getState() const { return _brightState; }

    // The whole image (null before the first image).
    Sprite* getSprite() const { return _scale9Image; }
    // A new autoreleased nine-slice sprite of this node's image with the
    // given insets, or null.
    Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;

    // Appends a piece to the piece list (without making it a child).
    void addProtectedChild(Node* child);

protected:
    Scale9Sprite();

    void cleanupSlicedSprites();
    void createSlicedSprites();
    void updatePositions();
    void adjustScale9ImagePosition();
    void applyBlendFunc();
    void updateBlendFunc(Texture2D* texture);
    void updateCapInset();

    // The nine piece fields in field order (top-left first).
    Sprite** pieceField(int index);

    bool _spritesGenerated = false;
    Rect _spriteRect;
    bool _spriteFrameRotated = false;
    Rect _capInsetsInternal;
    bool _positionsAreDirty = true;

    Sprite* _scale9Image = nullptr; // retained
    Sprite* _topLeftSprite = nullptr;
    Sprite* _topSprite = nullptr;
    Sprite* _topRightSprite = nullptr;
    Sprite* _leftSprite = nullptr;
    Sprite* _centerSprite = nullptr;
    Sprite* _rightSprite = nullptr;
    Sprite* _bottomLeftSprite = nullptr;
    Sprite* _bottomSprite = nullptr;
    Sprite* _bottomRightSprite = nullptr;

    bool _scale9Enabled = true;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;

    Size _topLeftSize;
    Size _centerSize;
    Size _bottomRightSize;
    Vec2 _centerOffset;

    Size _originalSize;
    Vec2 _offset;
    Size _preferredSize;
    Rect _capInsets;
    float _insetLeft = 0.0f;
    float _insetTop = 0.0f;
    float _insetRight = 0.0f;
    float _insetBottom = 0.0f;

    Vector<Node*> _protectedChildren; // the pieces, in creation order
    bool _reorderProtectedChildDirty = false;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _isPatch9 = false;
    State _brightState = State::NORMAL;

private:
    Scale9Sprite(const Scale9Sprite&) = delete;
    Scale9Sprite& operator=(const Scale9Sprite&) = delete;
};

// The overlap of two rectangles (y downward): from the larger origin to the
// smaller far edge, width and height each at least 0.
Rect intersectRect(const Rect& first, const Rect& second);

} // namespace ui
} // namespace tess
