// tess::SpriteBatchNode: draws many sprites of one texture with one batch
// command. Its children must be Sprites of its texture; every such sprite,
// and every sprite below them, owns one quad slot in the node's
// TextureAtlas. The node keeps a flat list of these sprites in atlas order
// (each sprite's atlas index is its place in the list), re-slots them when
// z orders change, grows the atlas when it is full, and each frame lets its
// children recompute their dirty quads before the one draw.
//
// Labels also use a batch node as a plain store of letter quads
// (insertQuadFromSprite, updateQuadFromSprite): those sprites are neither
// children nor in the list.
//
// Ownership: the node owns its atlas; it retains its children through the
// node tree; the list and the sprites' back pointers count no references.
//
// Failure: broken preconditions (children that are not sprites of the same
// texture, bad indices) are logged as "Assert failed: ..." and change
// nothing; an atlas that cannot grow is logged and the quad is not placed.
// An image that cannot be loaded makes create answer null (logged). Main
// thread only.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/renderer/BatchCommand.h"

#include <string>
#include <vector>

namespace tess {

class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
public:
    // The atlas's quads when no capacity is asked for.
    static constexpr ssize_t DEFAULT_CAPACITY = 29;

    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    // Null when the image cannot be loaded.
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    ~SpriteBatchNode() override;

    // ---- Node overrides ----
    std::string getDescription() const override;
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Draws the atlas only: the children are never visited themselves.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    bool init() override;

    // ---- TextureProtocol ----
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override {
        _blendFunc = blendFunc;
        FrameDirty::mark();
    }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    [[nodiscard]] bool initWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    [[nodiscard]] bool initWithFile(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // Every sprite with a slot, in atlas order.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
    void increaseAtlasCapacity();
    void removeChildAtIndex(ssize_t index, bool doCleanup);

    // Gives the sprite (and its sprite children) slots at the end; false
    // (logged, nothing placed) when the atlas cannot grow to hold them.
    bool appendChild(Sprite* sprite);
    void removeSpriteFromAtlas(Sprite* sprite);

    // parent is a batched sprite, or this node for the root of the walk.
    ssize_t rebuildIndexInOrder(Node* parent, ssize_t index);
    ssize_t highestAtlasIndexInChild(Sprite* sprite);
    ssize_t lowestAtlasIndexInChild(Sprite* sprite);
    ssize_t atlasIndexForChild(Sprite* sprite, int z);

    // A quad store for labels: the sprite is neither child nor listed.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    void updateQuadFromSprite(Sprite* sprite, ssize_t index);
    // Lists the child at atlas index z without a quad; returns this node.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int tag);

protected:
    SpriteBatchNode() = default;

    void updateAtlasIndex(Sprite* sprite, ssize_t* currentIndex);
    void swap(ssize_t oldIndex, ssize_t newIndex);
    void updateBlendFunc();
    // The shared checks of both addChild forms: the child as a sprite of
    // this node's texture, with room in the atlas for it and its subtree.
    Sprite* acceptedChild(Node* child, const char* textureMessage);
    // Grows the atlas until it holds `count` more quads; false when it
    // cannot grow further.
    bool reserveQuads(ssize_t count);
    // Grows the atlas while slot `index` is beyond it or it is full.
    bool makeRoomForSlot(ssize_t index);
    // The shared steps of insertQuadFromSprite and updateQuadFromSprite.
    void placeQuadFromSprite(Sprite* sprite, ssize_t index, bool insert, const char* nullMessage);

    TextureAtlas* _textureAtlas = nullptr; // owned
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants; // not retained
    bool _toldAtlasFull = false;       // the atlas's limit was logged

private:
    SpriteBatchNode(const SpriteBatchNode&) = delete;
    SpriteBatchNode& operator=(const SpriteBatchNode&) = delete;
};

} // namespace tess
