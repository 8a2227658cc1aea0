/*
 * Draws a whole tree of sprites that share one texture with a single batch command, by giving each
 * sprite one quad slot in a texture atlas. Adding a child appends its subtree to the atlas and to
 * _descendants, and marks the order as stale. On a visit, sorting moves quads so that slot order
 * becomes drawing order, then draw lets the sprites write their quads and queues the command.
 * Adding, removing and swapping keep three things in step: the quad in slot i, the sprite at
 * _descendants[i] and that sprite's atlas index i. Code that changes one of them must account for
 * the other two.
 */
#include "engine/2d/SpriteBatchNode.h"

#include "engine/base/FrameDirty.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <new>
#include <utility>

namespace tess {
namespace {

// The sprite and every sprite below it.
ssize_t spritesInSubtree(Sprite* sprite) {
    // Starts at 1 for the sprite itself. A child that is not a sprite is skipped with everything
    // below it, the same filter appendChild uses, so the count equals the number of slots that
    // call will take.
    ssize_t count = 1;
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) count += spritesInSubtree(childSprite);
    }
    return count;
}

// Compares texture names rather than pointers, so two Texture2D objects with the same name match.
// A null on either side never matches, not even another null.
bool sameTextureName(Texture2D* a, Texture2D* b) {
    return a != nullptr && b != nullptr && a->getName() == b->getName();
}

// Takes a node fresh from a non-throwing new, which may be null. On success the creation reference
// passes to the autorelease pool, so the caller must retain the node to keep it. On failure the
// release here gives that reference up.
template <typename Init>
SpriteBatchNode* makeBatchNode(SpriteBatchNode* node, Init init) {
    if (node != nullptr && init(node)) {
        node->autorelease();
        return node;
    }
    if (node != nullptr) node->release();
    return nullptr;
}

} // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity) {
    return makeBatchNode(new (std::nothrow) SpriteBatchNode(),
                         [&](SpriteBatchNode* n) { return n->initWithTexture(texture, capacity); });
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity) {
    return makeBatchNode(new (std::nothrow) SpriteBatchNode(),
                         [&](SpriteBatchNode* n) { return n->initWithFile(fileImage, capacity); });
}

SpriteBatchNode::~SpriteBatchNode() {
    // Balances the new in initWithTexture. The pointer is still null when initialisation stopped
    // before making the atlas.
    if (_textureAtlas != nullptr) _textureAtlas->release();
}

bool SpriteBatchNode::init() {
    auto* texture = new Texture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache != nullptr ? cache->addImage(fileImage) : nullptr;
    if (texture == nullptr) {
        log("tess: SpriteBatchNode: can not load image %s", fileImage.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity) {
    TESS_CHECK(capacity >= 0, "Capacity must be >= 0", false);
    TESS_CHECK(texture != nullptr, "Invalid texture for SpriteBatchNode", false);
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // An atlas left by an earlier initialisation is reused, so a second call does not leak the
    // first one.
    if (_textureAtlas == nullptr) _textureAtlas = new TextureAtlas();
    // Zero is a request for the default size, which is how init uses it; negative values were
    // refused above.
    if (capacity == 0) capacity = DEFAULT_CAPACITY;
    (void)_textureAtlas->initWithTexture(texture, capacity);
    // Picks the blend function by the same rule as above and also sets the opacity mode, which the
    // assignment above does not do.
    updateBlendFunc();
    _children.reserve(capacity);
    _descendants.reserve(size_t(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

std::string SpriteBatchNode::getDescription() const {
    return StringUtils::format("<SpriteBatchNode | tag = %d>", _tag);
}

Texture2D* SpriteBatchNode::getTexture() const {
    return _textureAtlas != nullptr ? _textureAtlas->getTexture() : nullptr;
}

// Swapping the texture also recomputes the blend function, so one set earlier by the caller is
// replaced. Without an atlas the call changes nothing.
void SpriteBatchNode::setTexture(Texture2D* texture) {
    FrameDirty::mark();
    if (_textureAtlas == nullptr) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc() {
    FrameDirty::mark();
    Texture2D* texture = getTexture();
    if (texture == nullptr || !texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        // Premultiplied colours already carry their alpha, so opacity has to scale RGB as well;
        // otherwise a fading sprite would stay too bright. The blend function and the opacity flag
        // are therefore changed together.
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

// ---------------------------------------------------------------- drawing

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // Sorting has to come before draw, because it settles which slot each sprite writes its quad
    // into.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera()) return;
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // An empty atlas ends the work here, before any child is updated.
    if (_textureAtlas == nullptr || _textureAtlas->getTotalQuads() == 0 || renderer == nullptr) return;
    for (Node* child : _children) {
        // The children are never visited: a child with a body takes its
        // body's place here.
        if (child->getPhysicsBody() != nullptr) {
            child->updateTransformFromPhysics(transform, flags);
        }
        // Brings the quads up to date before the command is queued. Only direct children are
        // called; each sprite passes the update on to its own children.
        child->updateTransform();
    }
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    renderer->addCommand(&_batchCommand);
}

// ---------------------------------------------------------------- atlas room

void SpriteBatchNode::increaseAtlasCapacity() {
    // The new size is (old + 1) * 4 / 3 in whole numbers, capped at the atlas limit: 29 gives 30 *
    // 4 / 3 = 40. The + 1 keeps tiny atlases growing, 0 to 1, 1 to 2 and 2 to 4, where 1 * 4 / 3
    // would stay at 1. The function returns nothing, so callers compare the capacity before and
    // after to learn whether it grew.
    const ssize_t oldCapacity = _textureAtlas->getCapacity();
    if (oldCapacity >= TextureAtlas::MAX_CAPACITY) {
        // 16-bit indices end the growth at the atlas's own limit: what goes
        // past it is not drawn, told once rather than for every sprite (a
        // text of a million letters would otherwise log for each).
        if (!_toldAtlasFull) {
            _toldAtlasFull = true;
            log("tess: SpriteBatchNode: the atlas is full at [%d] quads; the sprites past it are not drawn",
                int(oldCapacity));
        }
        return;
    }
    const ssize_t quantity = std::min((oldCapacity + 1) * 4 / 3, TextureAtlas::MAX_CAPACITY);
    log("tess: SpriteBatchNode: resizing TextureAtlas capacity from [%d] to [%d].", int(oldCapacity), int(quantity));
    if (!_textureAtlas->resizeCapacity(quantity)) {
        log("%s : %s", "increaseAtlasCapacity", "tess: WARNING: Not enough memory to resize the atlas");
        assertFailed("Not enough memory to resize the atlas");
    }
}

// Makes room for count more quads, growing in as many steps as needed. With 28 quads in 29 slots,
// a request for 3 needs 31, and one step to 40 is enough.
bool SpriteBatchNode::reserveQuads(ssize_t count) {
    while (_textureAtlas->getTotalQuads() + count > _textureAtlas->getCapacity()) {
        const ssize_t before = _textureAtlas->getCapacity();
        increaseAtlasCapacity();
        // No growth means the limit was reached or the resize failed. Stopping here keeps the loop
        // from running forever.
        if (_textureAtlas->getCapacity() <= before) return false;
    }
    return true;
}

// Grows until the slot exists and at least one slot is free, so that a following insert has
// somewhere to move the later quads.
bool SpriteBatchNode::makeRoomForSlot(ssize_t index) {
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getTotalQuads() == _textureAtlas->getCapacity()) {
        const ssize_t before = _textureAtlas->getCapacity();
        increaseAtlasCapacity();
        if (_textureAtlas->getCapacity() <= before) return false;
    }
    return true;
}

// ---------------------------------------------------------------- children

Sprite* SpriteBatchNode::acceptedChild(Node* child, const char* textureMessage) {
    // Every test runs before the node tree is touched, so a refused child leaves the tree and the
    // slots as they were, though the atlas may have grown. Only the top sprite's texture is
    // compared here, not those of its descendants.
    TESS_CHECK(child != nullptr, "child should not be null", nullptr);
    auto* sprite = dynamic_cast<Sprite*>(child);
    TESS_CHECK(sprite != nullptr, "SpriteBatchNode only supports Sprites as children", nullptr);
    TESS_CHECK(sameTextureName(sprite->getTexture(), getTexture()), textureMessage, nullptr);
    // Reserves for the whole subtree at once, so a branch is not left half added for lack of
    // slots.
    if (!reserveQuads(spritesInSubtree(sprite))) return nullptr;
    return sprite;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    FrameDirty::mark();
    Sprite* sprite = acceptedChild(child, "Sprite is not using the same texture id");
    if (sprite == nullptr) return;
    Node::addChild(child, localZOrder, tag);
    (void)appendChild(sprite);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    FrameDirty::mark();
    Sprite* sprite = acceptedChild(child, "Sprite is not using the same texture id");
    if (sprite == nullptr) return;
    Node::addChild(child, localZOrder, name);
    (void)appendChild(sprite);
}

// Adds the sprite and then its descendants, parent first, at the end of the slots. That order is
// provisional: the stale mark makes the next sortAllChildren move the quads to their drawing
// places.
bool SpriteBatchNode::appendChild(Sprite* sprite) {
    FrameDirty::mark();
    TESS_CHECK(sprite != nullptr, "Argument must be non-nullptr", false);
    // After addChild the room already exists, and the recursive calls find it too, so this
    // normally changes nothing.
    if (!reserveQuads(spritesInSubtree(sprite))) return false;
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    // The stored quad may have been computed outside this batch; the dirty mark makes the next
    // updateTransform rewrite it in the batch node's space.
    sprite->setDirty(true);

    _descendants.push_back(sprite);
    // The new last position in _descendants doubles as the slot number, which is valid only while
    // the list and the atlas hold the same number of entries.
    const ssize_t index = ssize_t(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);

    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) (void)appendChild(childSprite);
    }
    return true;
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    FrameDirty::mark();
    if (child == nullptr) return;
    TESS_CHECK(_children.contains(child), "sprite batch node should contain the child");
    // The slots are freed while the child is still held by the tree, since Node::removeChild may
    // drop the last reference to it.
    if (auto* sprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAtIndex(ssize_t index, bool doCleanup) {
    FrameDirty::mark();
    TESS_CHECK(index >= 0 && index < _children.size(), "Invalid index");
    removeChild(_children.at(index), doCleanup);
}

// Frees the sprite's slot, then those of its descendants. Each removal moves the later slots down
// by one: with sprites in slots 0 to 3, removing slot 1 turns 2 and 3 into 1 and 2.
void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    FrameDirty::mark();
    if (sprite == nullptr) return;
    _textureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    sprite->setBatchNode(nullptr);

    auto found = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (found != _descendants.end()) {
        for (auto later = found + 1; later != _descendants.end(); ++later) {
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        }
        _descendants.erase(found);
    }
    // Runs after the shift above, so each child's atlas index already names the slot its quad has
    // moved to.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    FrameDirty::mark();
    // Every listed sprite is detached, nested ones included, before the base class lets go of the
    // children. Afterwards some of them may no longer exist.
    for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    if (_textureAtlas != nullptr) _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
    FrameDirty::mark();
    TESS_CHECK(child != nullptr, "the child should not be null");
    TESS_CHECK(_children.contains(child), "Child doesn't belong to Sprite");
    if (localZOrder == child->getLocalZOrder()) return;
    Node::reorderChild(child, localZOrder);
}

// ---------------------------------------------------------------- order

void SpriteBatchNode::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::sort(_children.begin(), _children.end(), nodeComparisonLess);
    if (!_children.empty()) {
        // The children's own lists must be in order first, because updateAtlasIndex takes the
        // first child as the one with the lowest z.
        for (Node* child : _children) child->sortAllChildren();
        ssize_t index = 0;
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(sprite, &index);
        }
    }
    _reorderChildDirty = false;
}

// Assigns slots depth first in drawing order: children with negative z, the sprite itself, then
// the rest. Starting at 4, a sprite with children at z -1 and z 2 puts the first in 4, itself in 5
// and the second in 6. The counter is shared through the pointer, so it carries on across the
// recursion.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* currentIndex) {
    auto place = [&] {
        const ssize_t oldIndex = sprite->getAtlasIndex();
        sprite->setAtlasIndex(*currentIndex);
        // The sprite trades places with whoever holds the target slot. For A, B, C in slots 0 to 2
        // and the wanted order C, A, B: C swaps with A, giving C, B, A; then A moves from 2 to 1,
        // giving C, A, B, and B is already in place.
        if (oldIndex != *currentIndex) swap(oldIndex, *currentIndex);
        ++*currentIndex;
    };
    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        place();
        return;
    }
    bool parentStillToPlace = true;
    if (children.at(0)->getLocalZOrder() >= 0) {
        place();
        parentStillToPlace = false;
    }
    for (Node* child : children) {
        auto* childSprite = dynamic_cast<Sprite*>(child);
        if (childSprite == nullptr) continue;
        if (parentStillToPlace && childSprite->getLocalZOrder() >= 0) {
            place();
            parentStillToPlace = false;
        }
        updateAtlasIndex(childSprite, currentIndex);
    }
    // Reached with the sprite unplaced when no sprite child has z of 0 or more; it then goes above
    // all of them.
    if (parentStillToPlace) place();
}

void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex) {
    const ssize_t count = ssize_t(_descendants.size());
    TESS_CHECK(oldIndex >= 0 && oldIndex < count && newIndex >= 0 && newIndex < count, "Invalid index");
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    // Only the displaced sprite gets its index here, since updateAtlasIndex has already set the
    // other one's. This must precede the list swap, after which newIndex refers to the moved
    // sprite.
    _descendants[size_t(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[size_t(oldIndex)], _descendants[size_t(newIndex)]);
}

// Numbers the subtree in the same order as updateAtlasIndex, but only sets atlas indexes; quads
// and _descendants stay where they are. Two passes split the children by sign of z, so negative
// ones need not come first in the list. Returns the next free number.
ssize_t SpriteBatchNode::rebuildIndexInOrder(Node* parent, ssize_t index) {
    // Every index handed out is a slot of a listed sprite.
    TESS_CHECK(index >= 0 && index < ssize_t(_descendants.size()), "Invalid index", index);
    for (Node* child : parent->getChildren()) {
        if (child != nullptr && child->getLocalZOrder() < 0) index = rebuildIndexInOrder(child, index);
    }
    if (parent != static_cast<Node*>(this)) {
        if (auto* sprite = dynamic_cast<Sprite*>(parent)) {
            sprite->setAtlasIndex(index);
            ++index;
        }
    }
    for (Node* child : parent->getChildren()) {
        if (child != nullptr && child->getLocalZOrder() >= 0) index = rebuildIndexInOrder(child, index);
    }
    return index;
}

// Follows the last child at each level and answers the index of the sprite where that chain ends.
// A last child that is not a sprite ends it too.
ssize_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite) {
    const Vector<Node*>& children = sprite->getChildren();
    auto* last = children.empty() ? nullptr : dynamic_cast<Sprite*>(children.back());
    return last == nullptr ? sprite->getAtlasIndex() : highestAtlasIndexInChild(last);
}

// The mirror of highestAtlasIndexInChild, following the first child at each level.
ssize_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite) {
    const Vector<Node*>& children = sprite->getChildren();
    auto* first = children.empty() ? nullptr : dynamic_cast<Sprite*>(children.at(0));
    return first == nullptr ? sprite->getAtlasIndex() : lowestAtlasIndexInChild(first);
}

// Works out a slot from the neighbours without moving anything. The sprite must already be in its
// parent's child list, since its position there selects the previous sibling.
ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int z) {
    Node* parent = sprite != nullptr ? sprite->getParent() : nullptr;
    TESS_CHECK(parent != nullptr, "Argument must be non-nullptr", 0);
    const Vector<Node*>& siblings = parent->getChildren();
    const ssize_t childIndex = siblings.getIndex(sprite);
    auto* previous = childIndex > 0 ? dynamic_cast<Sprite*>(siblings.at(childIndex - 1)) : nullptr;

    if (parent == static_cast<Node*>(this)) {
        if (childIndex <= 0 || previous == nullptr) return 0;
        return highestAtlasIndexInChild(previous) + 1;
    }
    auto* parentSprite = dynamic_cast<Sprite*>(parent);
    TESS_CHECK(parentSprite != nullptr, "Logic error in Sprite. Parent must be a Sprite", 0);
    if (childIndex <= 0 || previous == nullptr) {
        // As first child of a parent in slot 5, a sprite with negative z takes 5 itself, ahead of
        // the parent, and any other takes 6.
        return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    }
    // With the previous sibling on the same side of the parent, the sprite follows that sibling's
    // branch: if the branch ends at 6, the answer is 7.
    if ((previous->getLocalZOrder() < 0 && z < 0) || (previous->getLocalZOrder() >= 0 && z >= 0)) {
        return highestAtlasIndexInChild(previous) + 1;
    }
    // The previous sibling lies behind the parent and this sprite in front, so it comes directly
    // after the parent.
    return parentSprite->getAtlasIndex() + 1;
}

// ---------------------------------------------------------------- quad store

void SpriteBatchNode::placeQuadFromSprite(Sprite* sprite, ssize_t index, bool insert, const char* nullMessage) {
    TESS_CHECK(sprite != nullptr, nullMessage);
    if (!makeRoomForSlot(index)) return;
    // The batch node and the slot must be set before updateTransform, which uses them to write the
    // quad. The sprite is not entered in _descendants here.
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    if (insert) {
        V3F_C4B_T2F_Quad quad = sprite->getQuad();
        _textureAtlas->insertQuad(&quad, index);
    }
    // The update writes the quad into its slot.
    sprite->setDirty(true);
    sprite->updateTransform();
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index) {
    FrameDirty::mark();
    placeQuadFromSprite(sprite, index, true, "Argument must be non-nullptr");
}

void SpriteBatchNode::updateQuadFromSprite(Sprite* sprite, ssize_t index) {
    FrameDirty::mark();
    placeQuadFromSprite(sprite, index, false, "Argument must be non-nil");
}

// Here z serves both as atlas index and as local z order. The list must already be sorted by atlas
// index: with indexes 1, 4 and 7, a z of 5 goes between 4 and 7.
SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int tag) {
    TESS_CHECK(child != nullptr, "Argument must be non-nullptr", this);
    child->setAtlasIndex(z);
    auto position = std::find_if(_descendants.begin(), _descendants.end(),
                                 [z](Sprite* s) { return s->getAtlasIndex() >= z; });
    _descendants.insert(position, child);
    // The base version is called by name, because this class's own addChild would append a quad.
    Node::addChild(child, z, tag);
    reorderBatch(false);
    return this;
}

} // namespace tess
