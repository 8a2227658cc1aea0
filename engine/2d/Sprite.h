// tess::Sprite: the textured image node. It shows a rectangle of a texture
// (or a triangle mesh traced from it, PolygonInfo) at the node's place, with
// flips, tint, opacity and a blend function, and draws itself with one
// triangles command a frame. Screens make sprites from image files and
// sprite-sheet frames; labels, off-screen targets and the video player make
// them from textures.
//
// A sprite may instead live in a SpriteBatchNode (engine/2d/SpriteBatchNode.h):
// its quad then sits in one slot of the batch node's atlas, it computes the
// quad in the batch node's space whenever it is dirty, and the batch node
// draws every sprite of the atlas at once. Its children must then be
// sprites of the same texture.
//
// Ownership: a sprite retains its texture and its sprite frame; the batch
// node and the atlas are not retained. After any initialiser the texture is
// never null: null stands for a 2 x 2 white placeholder kept in the texture
// cache under "/ts_2x2_white_image".
//
// Failure: an image that cannot be loaded makes the creating call answer
// null or false, with a log line; broken preconditions (null arguments,
// misuse in batch mode) are logged as "Assert failed: ..." and have no
// effect. Main thread only.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/2d/AutoPolygon.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/renderer/TrianglesCommand.h"

#include <string>

namespace tess {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// Nodes that hold a texture and a blend function.
class TextureProtocol : public BlendProtocol {
public:
    ~TextureProtocol() override = default;
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

class Sprite : public Node, public TextureProtocol {
public:
    static constexpr ssize_t INDEX_NOT_INITIALIZED = -1;
    // The texture cache key of the white placeholder.
    static constexpr const char* kWhiteImageKey = "/ts_2x2_white_image";

    // Each answers an autoreleased sprite, or null when it cannot be made.
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const PolygonInfo& info);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    ~Sprite() override;

    // ---- Node overrides ----
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void ignoreAnchorPointForPosition(bool ignore) override;
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Its quad lies in its content box (trimmed frames inside the untrimmed size).
    bool drawsInsideContentBox() const override { return true; }
    // Batch mode only: writes the quad into the atlas when dirty, then
    // updates the children.
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    bool init() override;
    void updateColor() override;

    // ---- batch mode ----
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(SpriteBatchNode* spriteBatchNode);

    // ---- texture, rect and frame ----
    // The cache's texture for the file, shown whole (an empty rect when the
    // file cannot be loaded).
    virtual void setTexture(const std::string& filename);
    // Keeps the rect and texture coordinates; null selects the placeholder.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture.get(); }
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect);

    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // The frame last set, or a new autoreleased one describing what is shown.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // Shows frame frameIndex of the cached animation of that name.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);

    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }
    void setBlendFunc(const BlendFunc& blendFunc) override {
        _blendFunc = blendFunc;
        FrameDirty::mark();
    }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // ---- initialisers ----
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // ---- non-virtual operations ----
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    ssize_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
    V3F_C4B_T2F_Quad getQuad() const { return _quad; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    bool isFlippedX() const { return _flippedX; }
    void setFlippedX(bool flippedX);
    bool isFlippedY() const { return _flippedY; }
    void setFlippedY(bool flippedY);

    PolygonInfo getPolygonInfo() const { return _polyInfo; }
    void setPolygonInfo(const PolygonInfo& info) {
        _polyInfo = info;
        FrameDirty::mark();
    }

    // On: shows a green outline of every drawn triangle, in a DrawNode
    // child named "debugDraw" (made on first use), redrawn from the
    // current triangles each time. Off: hides that child. Refused, with a
    // log line, while the sprite is in a batch node.
    void debugDraw(bool on);

protected:
    Sprite();

    virtual void setTextureCoords(Rect rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    // The dirty mark after a transform or visibility setter.
    void markDirtyAfterSetter();
    // Quad positions from the offset and rect, in the sprite's own space.
    void setQuadPositionsFromRect();
    // Every vertex's coordinate becomes extent minus itself.
    void mirrorVertices(float Vec3::*axis, float extent);
    // The child rules of both addChild forms; in batch mode the child gets
    // its slots here. False when the child is refused.
    bool acceptBatchedChild(Node* child, const char* textureMessage);
    Texture2D* whiteTexture() const;

    TextureAtlas* _textureAtlas = nullptr;   // the batch node's, not retained
    ssize_t _atlasIndex = INDEX_NOT_INITIALIZED;
    SpriteBatchNode* _batchNode = nullptr;   // not retained
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;
    BlendFunc _blendFunc = BlendFunc::DISABLE;
    RefPtr<Texture2D> _texture;
    RefPtr<SpriteFrame> _spriteFrame;
    TrianglesCommand _trianglesCommand;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    V3F_C4B_T2F_Quad _quad;
    PolygonInfo _polyInfo;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _insideBounds = true;

private:
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
};

} // namespace tess
