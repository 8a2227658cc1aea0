/*
 * Draws an image either whole or cut into nine pieces whose corners keep their size while the
 * edges and the centre stretch to the content size. The factories and initialisers lead to
 * updateWithSprite, which stores the image and its frame geometry and rebuilds the pieces through
 * createSlicedSprites. Changing the cap insets or switching slicing on runs the same update again
 * from the stored geometry. Pieces live in a protected list apart from the ordinary children, so
 * drawing, colour, camera and lifecycle calls are forwarded to them here. Size changes only mark
 * positions dirty; the next visit places the pieces before drawing.
 */
#include "engine/ui/UIScale9Sprite.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/ChildVisit.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ScriptSupport.h"
#include "engine/math/AffineTransform.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tess::ui {

namespace {

constexpr int kPieceCount = 9;
// A quarter turn, as the rotated texture rectangles of a sprite sheet lie.
constexpr float kQuarterTurn = 1.5707964f;

// True means that the script side took the event, and the lifecycle methods below then return
// without running their native part, including the forwarding to the pieces. Nodes of another
// script type short-circuit here and never reach the script engine.
bool sentToJavascript(Node* node, int scriptType, int action) {
    return scriptType == kScriptTypeJavascript && ScriptEngineManager::sendNodeEventToJSExtended(node, action);
}

// The stretch of a centre of natural length `natural` across `available`.
// A centre of no length cannot stretch: it stays at 0 instead of dividing
// by zero, and the caps then sit side by side.
float stretchFactor(float available, float natural) {
    return natural == 0.0f ? 0.0f : available / natural;
}

} // namespace

// Rectangles that do not meet give a size of zero, never a negative one: x from 0 to 30 against 40
// to 100 gives x = 40, right = 30 and width max(-10, 0) = 0. createSlicedSprites relies on this to
// drop cells that lie wholly in a trimmed margin.
Rect intersectRect(const Rect& first, const Rect& second) {
    const float x = std::max(first.origin.x, second.origin.x);
    const float y = std::max(first.origin.y, second.origin.y);
    const float right = std::min(first.getMaxX(), second.getMaxX());
    const float bottom = std::min(first.getMaxY(), second.getMaxY());
    return Rect(x, y, std::max(right - x, 0.0f), std::max(bottom - y, 0.0f));
}

// ---- factories ----

Scale9Sprite* Scale9Sprite::create() {
    auto* node = new (std::nothrow) Scale9Sprite();
    return initAutoreleased(node);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    auto* node = new (std::nothrow) Scale9Sprite();
    return autoreleaseIfInitialised(node, [&](Scale9Sprite* sprite) {
        return sprite->initWithFile(file, rect, capInsets);
    });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) {
    auto* node = new (std::nothrow) Scale9Sprite();
    return autoreleaseIfInitialised(node, [&](Scale9Sprite* sprite) { return sprite->initWithFile(file, rect); });
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    auto* node = new (std::nothrow) Scale9Sprite();
    return autoreleaseIfInitialised(node, [&](Scale9Sprite* sprite) { return sprite->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    auto* node = new (std::nothrow) Scale9Sprite();
    return autoreleaseIfInitialised(node, [&](Scale9Sprite* sprite) { return sprite->initWithFile(file); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    auto* node = new (std::nothrow) Scale9Sprite();
    return autoreleaseIfInitialised(node, [&](Scale9Sprite* sprite) {
        return sprite->initWithSpriteFrame(spriteFrame, capInsets);
    });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    auto* node = new (std::nothrow) Scale9Sprite();
    return autoreleaseIfInitialised(node, [&](Scale9Sprite* sprite) {
        return sprite->initWithSpriteFrame(spriteFrame);
    });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets) {
    auto* node = new (std::nothrow) Scale9Sprite();
    return autoreleaseIfInitialised(node, [&](Scale9Sprite* sprite) {
        return sprite->initWithSpriteFrameName(spriteFrameName, capInsets);
    });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    auto* node = new (std::nothrow) Scale9Sprite();
    Scale9Sprite* made = autoreleaseIfInitialised(node, [&](Scale9Sprite* sprite) {
        return sprite->initWithSpriteFrameName(spriteFrameName);
    });
    // Null covers a failed initialiser as well as a failed allocation, so a frame name that the
    // cache does not know also ends here.
    if (made == nullptr) {
        tess::log("Could not allocate Scale9Sprite()");
    }
    return made;
}

Scale9Sprite::Scale9Sprite() {
    // Runs before there is an image, so the override below only sets the node's own anchor.
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scale9Sprite::~Scale9Sprite() {
    // The pieces go first, through the same routine as a rebuild, which takes running ones out of
    // the scene; then the reference that updateWithSprite took on the image is given back.
    cleanupSlicedSprites();
    if (_scale9Image) {
        _scale9Image->release();
        _scale9Image = nullptr;
    }
}

// ---- initialisers ----

bool Scale9Sprite::init() {
    return init(nullptr, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize, const Rect& capInsets) {
    // A null sprite counts as success: the node stays empty and can be given an image later. The
    // plain init() depends on this, as it passes null on purpose.
    if (sprite == nullptr) {
        return true;
    }
    Texture2D* texture = sprite->getTexture();
    SpriteFrame* frame = sprite->getSpriteFrame();
    Rect insets = capInsets;
    // Insets stored in the texture are used only when the caller gave none, but their presence
    // sets _isPatch9 either way. The flag must be set before updateWithSprite runs, because
    // slicing and the content size both read it to leave out the marker lines.
    if (texture && texture->isContain9PatchInfo()) {
        const Rect patchInsets = texture->getSpriteFrameCapInset(frame);
        if (!patchInsets.equals(Rect::ZERO)) {
            _isPatch9 = true;
            if (capInsets.equals(Rect::ZERO)) {
                insets = patchInsets;
            }
        }
    }
    (void)updateWithSprite(sprite, rect, rotated, offset, originalSize, insets);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Sprite* sprite = Sprite::create(file);
    return init(sprite, rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    // A zero rect stands for the whole texture; updateWithSprite replaces it with the texture's
    // size once the image is known.
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    return initWithFile(file, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    TESS_CHECK(spriteFrame != nullptr, "Invalid spriteFrame for sprite", false);
    TESS_CHECK(spriteFrame->getTexture() != nullptr, "Texture must be not nil", false);
    Sprite* sprite = Sprite::createWithSpriteFrame(spriteFrame);
    TESS_CHECK(sprite != nullptr, "sprite must be not nil", false);
    // Rotation, offset and original size go along with the rect because a frame in a sheet may be
    // trimmed or turned, and the cap insets are measured in the untrimmed, upright image.
    return init(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
                spriteFrame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    TESS_CHECK(spriteFrame != nullptr, "Invalid spriteFrame for sprite", false);
    return initWithSpriteFrame(spriteFrame, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    TESS_CHECK(cache != nullptr, "SpriteFrameCache::getInstance() must be non-NULL", false);
    SpriteFrame* frame = cache->getSpriteFrameByName(spriteFrameName);
    TESS_CHECK(frame != nullptr, "SpriteFrame must be non-NULL", false);
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    return initWithSpriteFrameName(spriteFrameName, Rect::ZERO);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    TESS_CHECK(batchNode != nullptr, "Argument must be non-nil", false);
    // The batch node only supplies its texture. The pieces made from it are protected children of
    // this node and are not added to the batch.
    Sprite* sprite = Sprite::createWithTexture(batchNode->getTexture());
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets) {
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

// ---- applying an image ----

bool Scale9Sprite::updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                       const Rect& capInsets) {
    TESS_CHECK(batchNode != nullptr, "Argument must be non-nil", false);
    Sprite* sprite = Sprite::createWithTexture(batchNode->getTexture());
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    FrameDirty::mark();
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

// The one place where the image and its geometry are replaced. The order matters: old pieces go
// first, then the geometry fields are stored, then the pieces are cut from those fields, and only
// then are blending, state, opacity and colour put on the new pieces. Returns false when there is
// no image with a sprite frame to work from. A null sprite keeps the present image and applies the
// new geometry to it.
bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& textureRect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
    FrameDirty::mark();
    // Read before the rebuild and set again at the end, since the pieces that carried these values
    // are thrown away in between.
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();

    cleanupSlicedSprites();
    // Picks the blend function from the new sprite's texture; a null sprite gives the
    // non-premultiplied one. It reaches the image and the pieces only with applyBlendFunc below,
    // after the slicing.
    updateBlendFunc(sprite ? sprite->getTexture() : nullptr);

    if (sprite) {
        if (sprite->getSpriteFrame() == nullptr) {
            return false;
        }
        // The first sprite is kept and retained. Later ones only lend their frame to it, so the
        // image object stays the same for the node's whole life. setCapInsets and setScale9Enabled
        // pass that very object back in, which then merely gets its own frame again.
        if (_scale9Image == nullptr) {
            _scale9Image = sprite;
            _scale9Image->retain();
        } else {
            _scale9Image->setSpriteFrame(sprite->getSpriteFrame());
        }
    }
    if (_scale9Image == nullptr || _scale9Image->getSpriteFrame() == nullptr) {
        return false;
    }

    _capInsets = capInsets;
    Rect rect = textureRect;
    Size size = originalSize;
    // The rect has to be settled before the size. The shorter overloads pass rect.size as the
    // original size, so a zero rect brings a zero size with it: for a 64 by 48 texture the rect
    // becomes (0, 0, 64, 48) and the size then follows as 64 by 48.
    if (rect.equals(Rect::ZERO)) {
        const Size textureSize = _scale9Image->getTexture()->getContentSize();
        rect = Rect(0, 0, textureSize.width, textureSize.height);
    }
    if (size.equals(Size::ZERO)) {
        size = rect.size;
    }

    _spriteRect = rect;
    _offset = offset;
    _spriteFrameRotated = rotated;
    _originalSize = size;
    _preferredSize = size;
    // _capInsets keeps what was asked for, while this copy may be replaced by thirds during
    // slicing. Zero insets are therefore worked out afresh when a later update passes _capInsets
    // again.
    _capInsetsInternal = capInsets;

    if (_scale9Enabled) {
        createSlicedSprites();
    }
    applyBlendFunc();
    // The pieces are new sprites without the node's shader, so the stored state is applied again
    // even though it has not changed.
    setState(_brightState);
    // The marker lines are one pixel on each side and are not drawn, so a 32 by 32 patch image has
    // a natural size of 30 by 30.
    if (_isPatch9) {
        size.width -= 2;
        size.height -= 2;
    }
    setContentSize(size);

    // Skipped on the first successful update, when there is no earlier look to carry over. From
    // then on each rebuild puts the saved opacity and colour back.
    if (_spritesGenerated) {
        setOpacity(opacity);
        setColor(color);
    }
    _spritesGenerated = true;
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    FrameDirty::mark();
    TESS_CHECK(spriteFrame != nullptr, "Invalid spriteFrame for sprite");
    Sprite* sprite = Sprite::createWithTexture(spriteFrame->getTexture());
    TESS_CHECK(sprite != nullptr, "sprite must be not nil");
    (void)updateWithSprite(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
                           spriteFrame->getOriginalSize(), capInsets);
    _insetLeft = capInsets.origin.x;
    _insetTop = capInsets.origin.y;
    // The right and bottom insets are distances from the far edges of the untrimmed image: with an
    // original width of 90 and insets at x = 30 of width 40, the right inset is 90 - 30 - 40 = 20.
    _insetRight = _originalSize.width - _insetLeft - capInsets.size.width;
    _insetBottom = _originalSize.height - _insetTop - capInsets.size.height;
}

// Gives the address of the field, so callers can fill or clear it as well as read it. The order
// must match the cells in createSlicedSprites, because both use the same index. The index is not
// checked and must lie from 0 to 8.
Sprite** Scale9Sprite::pieceField(int index) {
    Sprite** fields[kPieceCount] = {&_topLeftSprite, &_topSprite,        &_topRightSprite,
                                    &_leftSprite,    &_centerSprite,     &_rightSprite,
                                    &_bottomLeftSprite, &_bottomSprite, &_bottomRightSprite};
    return fields[index];
}

// Leaves all nine fields null and the protected list empty, and does nothing harmful when no
// pieces exist. Each set field owns one reference, given back here; a piece that is still running
// gets onExit first, as it will not be reached by the node's own onExit any more. This must run
// before new pieces are stored, or the references in the fields would be lost.
void Scale9Sprite::cleanupSlicedSprites() {
    for (int i = 0; i < kPieceCount; ++i) {
        Sprite** field = pieceField(i);
        if (*field == nullptr) {
            continue;
        }
        if ((*field)->isRunning()) {
            (*field)->onExit();
        }
        (*field)->release();
        *field = nullptr;
    }
    _protectedChildren.clear();
}

void Scale9Sprite::createSlicedSprites() {
    const float originalWidth = _originalSize.width;
    const float originalHeight = _originalSize.height;
    const Rect& rect = _spriteRect;

    // Where the trimmed image lies in the untrimmed one, y downward. The
    // frame's offset counts y upward, so it moves the trimmed part up.
    const float trimX = std::floor(_offset.x + (originalWidth - rect.size.width) / 2);
    // With an original size of 100 by 100, a trimmed part of 60 by 40 and an offset of (10, 5),
    // trimX is 10 + 20 = 30 and trimY is 30 - 5 = 25, so the part covers x 30 to 90 and y 25 to
    // 65.
    const float trimY = std::floor((originalHeight - rect.size.height) / 2 - _offset.y);

    // Without insets the image is cut into equal thirds: 90 by 60 gives (30, 20, 30, 20).
    if (_capInsetsInternal.equals(Rect::ZERO)) {
        _capInsetsInternal = Rect(originalWidth / 3, originalHeight / 3, originalWidth / 3, originalHeight / 3);
    }
    const Rect& insets = _capInsetsInternal;

    const float leftWidth = insets.origin.x;
    const float centerWidth = insets.size.width;
    const float rightWidth = originalWidth - (leftWidth + centerWidth);
    const float topHeight = insets.origin.y;
    const float centerHeight = insets.size.height;
    const float bottomHeight = originalHeight - (topHeight + centerHeight);

    const float x0 = 0, x1 = leftWidth, x2 = leftWidth + centerWidth;
    const float y0 = 0, y1 = topHeight, y2 = topHeight + centerHeight;
    // Field order: top-left, top, top-right, left, centre, right,
    // bottom-left, bottom, bottom-right.
    Rect cells[kPieceCount] = {
        Rect(x0, y0, leftWidth, topHeight),    Rect(x1, y0, centerWidth, topHeight),
        Rect(x2, y0, rightWidth, topHeight),   Rect(x0, y1, leftWidth, centerHeight),
        Rect(x1, y1, centerWidth, centerHeight), Rect(x2, y1, rightWidth, centerHeight),
        Rect(x0, y2, leftWidth, bottomHeight), Rect(x1, y2, centerWidth, bottomHeight),
        Rect(x2, y2, rightWidth, bottomHeight),
    };
    constexpr int kTopLeft = 0, kCenter = 4, kBottomRight = 8;
    // Copies taken before the cells are clipped to the trimmed part. Layout uses these full sizes,
    // so a transparent margin that was trimmed from the sheet still takes up its room on screen.
    Rect unclampedTopLeft = cells[kTopLeft];
    Rect unclampedCenter = cells[kCenter];
    Rect unclampedBottomRight = cells[kBottomRight];

    if (originalWidth >= insets.origin.x + insets.size.width ||
        originalHeight >= insets.origin.y + insets.size.height) {
        const Rect trimmed(trimX, trimY, rect.size.width, rect.size.height);
        for (Rect& cell : cells) {
            // Only the visible part of each cell has texels in the sheet. If the trimmed part
            // starts at x = 30 and the left column is 30 wide, that whole column shrinks to width
            // 0 and gets no pieces.
            cell = intersectRect(cell, trimmed);
        }
    } else {
        tess::log("Scale9Sprite capInsetsInternal > originalSize");
    }

    // Cells into texture rectangles. Upright, the untrimmed image's origin
    // is the trimmed part's texture origin less its place in the image. A
    // rotated frame lies a quarter turn clockwise: the image's x axis runs
    // down the texture and its rows run leftward from the trimmed part's
    // right edge, so a quarter turn about that edge maps each cell.
    const float originX = rect.origin.x - trimX;
    const float originY = rect.origin.y - trimY;
    const AffineTransform turn = AffineTransformRotate(
        AffineTransformTranslate(AffineTransform::IDENTITY, rect.origin.x + rect.size.height + trimY,
                                 rect.origin.y - trimX),
        kQuarterTurn);
    auto toTexture = [&](Rect& cell) {
        if (_spriteFrameRotated) {
            // Only the origin is turned; the size stays in upright terms, and the piece is told
            // about the rotation when it is made. For a rect at (200, 100) of size 60 by 40
            // without trimming, a point (x, y) maps to (240 - y, 100 + x), so the cell (20, 10,
            // 20, 15) gets the origin (215, 120).
            cell.origin = RectApplyAffineTransform(cell, turn).origin;
        } else {
            cell.origin.x += originX;
            cell.origin.y += originY;
        }
    };
    for (Rect& cell : cells) {
        toTexture(cell);
    }
    toTexture(unclampedTopLeft);
    toTexture(unclampedCenter);
    toTexture(unclampedBottomRight);

    // updatePositions needs just these three sizes: top-left holds the left width and top height,
    // bottom-right the right width and bottom height.
    _topLeftSize = unclampedTopLeft.size;
    _centerSize = unclampedCenter.size;
    _bottomRightSize = unclampedBottomRight.size;
    // The outer caps lose their marker line here as the cells do below. For a 32 wide patch image
    // with caps of 11 and a centre of 10, the content width is 30 and the caps count 10 each,
    // which leaves 10 for the centre and a scale of exactly 1.
    if (_isPatch9) {
        _topLeftSize.width -= 1;
        _topLeftSize.height -= 1;
        _bottomRightSize.width -= 1;
        _bottomRightSize.height -= 1;
    }

    const Rect& c = cells[kCenter];
    const Rect& u = unclampedCenter;
    // How far trimming moved the middle of the centre cell, with y upward. A centre from 30 to 60
    // clipped to 36 to 60 has its middle at 48 instead of 45, so the offset is 3. In a rotated
    // frame the image's x runs along the texture's y and its upward direction along the texture's
    // x, hence the swapped axes and sizes.
    if (!_spriteFrameRotated) {
        _centerOffset = Vec2((c.origin.x + c.size.width / 2) - (u.origin.x + u.size.width / 2),
                             (u.origin.y + u.size.height / 2) - (c.origin.y + c.size.height / 2));
    } else {
        _centerOffset = Vec2((c.origin.y + c.size.width / 2) - (u.origin.y + u.size.width / 2),
                             (c.origin.x + c.size.height / 2) - (u.origin.x + u.size.height / 2));
    }

    if (_isPatch9) {
        // Cut the one-pixel marker line from every piece on the outer edge:
        // {x, y, width, height} deltas per piece, upright then rotated.
        struct Cut {
            float x, y, width, height;
        };
        static constexpr Cut kUpright[kPieceCount] = {
            {1, 1, -1, -1}, {0, 1, 0, -1}, {0, 1, -1, -1}, {1, 0, -1, 0}, {0, 0, 0, 0},
            {0, 0, -1, 0},  {1, 0, -1, -1}, {0, 0, 0, -1}, {0, 0, -1, -1},
        };
        // In a rotated frame the left column lies at the top of its texture area and the bottom
        // row at its left, so those pieces move by y and x respectively. The width and height cuts
        // are the same as upright, since sizes are kept in upright terms.
        static constexpr Cut kRotated[kPieceCount] = {
            {0, 1, -1, -1}, {0, 0, 0, -1}, {0, 0, -1, -1}, {0, 1, -1, 0}, {0, 0, 0, 0},
            {0, 0, -1, 0},  {1, 1, -1, -1}, {1, 0, 0, -1}, {1, 0, -1, -1},
        };
        const Cut* cuts = _spriteFrameRotated ? kRotated : kUpright;
        for (int i = 0; i < kPieceCount; ++i) {
            cells[i].origin.x += cuts[i].x;
            cells[i].origin.y += cuts[i].y;
            cells[i].size.width += cuts[i].width;
            cells[i].size.height += cuts[i].height;
        }
    }

    // Creation order: centre, top, bottom, left, right, then the corners.
    static constexpr int kCreationOrder[kPieceCount] = {4, 1, 7, 3, 5, 0, 2, 6, 8};
    Texture2D* texture = _scale9Image->getTexture();
    for (int index : kCreationOrder) {
        const Rect& cell = cells[index];
        // Empty cells get no sprite and their field stays null, which is why the code that uses a
        // named piece tests it first. Written as a negated test, it also rejects a size that is
        // not a number.
        if (!(cell.size.width > 0 && cell.size.height > 0)) {
            continue;
        }
        Sprite* piece = Sprite::createWithTexture(texture, cell, _spriteFrameRotated);
        if (piece == nullptr) {
            continue;
        }
        // This reference belongs to the named field and is released by cleanupSlicedSprites.
        piece->retain();
        *pieceField(index) = piece;
        addProtectedChild(piece);
    }
}

void Scale9Sprite::addProtectedChild(Node* child) {
    TESS_CHECK(child != nullptr, "Argument must be non-nil");
    _reorderProtectedChildDirty = true;
    FrameDirty::mark();
    _protectedChildren.pushBack(child);
}

// ---- placing ----

void Scale9Sprite::updatePositions() {
    const Size size = _contentSize;
    const float horizontalScale =
        stretchFactor(size.width - _topLeftSize.width - _bottomRightSize.width, _centerSize.width);
    const float verticalScale =
        stretchFactor(size.height - _topLeftSize.height - _bottomRightSize.height, _centerSize.height);
    if (_centerSprite) {
        _centerSprite->setScale(horizontalScale, verticalScale);
    }

    const float left = _topLeftSize.width;
    const float bottom = _bottomRightSize.height;
    const float stretchedWidth = _centerSize.width * horizontalScale;
    const float stretchedHeight = _centerSize.height * verticalScale;
    // The trimming offset stretches with the centre: an offset of 3 at scale 2 moves the piece by
    // 6. The edge pieces share it along their stretched axis, because they were clipped in the
    // same row or column as the centre.
    const float dx = _centerOffset.x * horizontalScale;
    const float dy = _centerOffset.y * verticalScale;

    auto place = [](Sprite* piece, const Vec2& anchor, const Vec2& position) {
        if (piece) {
            piece->setAnchorPoint(anchor);
            piece->setPosition(position);
        }
    };
    // Each corner is anchored at the point where it touches the centre. A corner made smaller by
    // trimming thus stays flush with its neighbours, and the gap falls on the outside, where the
    // transparent margin was.
    place(_bottomLeftSprite, Vec2(1, 1), Vec2(left, bottom));
    place(_bottomRightSprite, Vec2(0, 1), Vec2(left + stretchedWidth, bottom));
    place(_topLeftSprite, Vec2(1, 0), Vec2(left, bottom + stretchedHeight));
    place(_topRightSprite, Vec2(0, 0), Vec2(left + stretchedWidth, bottom + stretchedHeight));
    place(_leftSprite, Vec2(1, 0.5f), Vec2(left, bottom + stretchedHeight / 2 + dy));
    if (_leftSprite) _leftSprite->setScaleY(verticalScale);
    place(_rightSprite, Vec2(0, 0.5f), Vec2(left + stretchedWidth, bottom + stretchedHeight / 2 + dy));
    if (_rightSprite) _rightSprite->setScaleY(verticalScale);
    place(_topSprite, Vec2(0.5f, 0), Vec2(left + stretchedWidth / 2 + dx, bottom + stretchedHeight));
    if (_topSprite) _topSprite->setScaleX(horizontalScale);
    place(_bottomSprite, Vec2(0.5f, 1), Vec2(left + stretchedWidth / 2 + dx, bottom));
    if (_bottomSprite) _bottomSprite->setScaleX(horizontalScale);
    place(_centerSprite, Vec2(0.5f, 0.5f), Vec2(left + stretchedWidth / 2 + dx, bottom + stretchedHeight / 2 + dy));
}

// With slicing on, or without an image, the answer is true without measuring. Otherwise the image
// is drawn at its own size, not stretched to the content size, so its bounding box has to be
// compared with the content box.
bool Scale9Sprite::drawsInsideContentBox() const {
    if (_scale9Enabled || _scale9Image == nullptr) {
        return true;
    }
    // Rounding of the image's place is no way out of the box.
    constexpr float kSlack = 0.5f;
    const Rect image = _scale9Image->getBoundingBox();
    return image.getMinX() >= -kSlack && image.getMinY() >= -kSlack &&
           image.getMaxX() <= _contentSize.width + kSlack && image.getMaxY() <= _contentSize.height + kSlack;
}

void Scale9Sprite::adjustScale9ImagePosition() {
    if (_scale9Image) {
        const Vec2& anchor = _scale9Image->getAnchorPoint();
        // Puts the image's anchor at the same relative point of the content box: an anchor of 0.5
        // in a width of 200 gives x = 100.
        _scale9Image->setPosition(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    }
}

// Does the delayed work just before drawing, so several size changes between two visits cost a
// single placement. Both flags are cleared here; code that changes sizes, anchors or the piece
// list has to set the matching one again.
void Scale9Sprite::sortAllProtectedChildren() {
    if (_positionsAreDirty) {
        updatePositions();
        adjustScale9ImagePosition();
        _positionsAreDirty = false;
    }
    if (_reorderProtectedChildDirty) {
        // Stable: pieces of one z-order keep their creation order.
        std::stable_sort(_protectedChildren.begin(), _protectedChildren.end(), nodeComparisonLess);
        _reorderProtectedChildDirty = false;
    }
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    _positionsAreDirty = true;
    FrameDirty::mark();
}

void Scale9Sprite::setPreferredSize(const Size& size) {
    setContentSize(size);
    _preferredSize = size;
}

void Scale9Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    // The whole image follows the node's anchor, and its position depends on that anchor, so it
    // has to be placed anew. Sliced pieces have fixed anchors of their own and are left alone.
    if (!_scale9Enabled && _scale9Image) {
        _scale9Image->setAnchorPoint(anchorPoint);
        _positionsAreDirty = true;
        FrameDirty::mark();
    }
}

// ---- cap insets ----

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    // updateWithSprite sets the content size back to the image's natural size, so the present size
    // is saved here and restored at the end.
    const Size contentSize = _contentSize;
    (void)updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, capInsets);
    _insetLeft = capInsets.origin.x;
    _insetTop = capInsets.origin.y;
    _insetRight = _originalSize.width - _insetLeft - capInsets.size.width;
    _insetBottom = _originalSize.height - _insetTop - capInsets.size.height;
    setContentSize(contentSize);
}

void Scale9Sprite::updateCapInset() {
    FrameDirty::mark();
    Rect insets;
    // Turns the four edge distances into an inset rect: for a 64 by 48 image with left 10, top 8,
    // right 12 and bottom 6 it is (10, 8, 42, 34). When all four are zero the rect stays zero,
    // which selects thirds in createSlicedSprites.
    if (_insetLeft != 0 || _insetTop != 0 || _insetRight != 0 || _insetBottom != 0) {
        insets = Rect(_insetLeft, _insetTop, _originalSize.width - _insetLeft - _insetRight,
                      _originalSize.height - _insetTop - _insetBottom);
    }
    setCapInsets(insets);
}

void Scale9Sprite::setInsetLeft(float insetLeft) {
    FrameDirty::mark();
    _insetLeft = insetLeft;
    updateCapInset();
}

void Scale9Sprite::setInsetTop(float insetTop) {
    FrameDirty::mark();
    _insetTop = insetTop;
    updateCapInset();
}

void Scale9Sprite::setInsetRight(float insetRight) {
    FrameDirty::mark();
    _insetRight = insetRight;
    updateCapInset();
}

void Scale9Sprite::setInsetBottom(float insetBottom) {
    FrameDirty::mark();
    _insetBottom = insetBottom;
    updateCapInset();
}

// ---- nine-slice switch, state, blending ----

void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) {
        return;
    }
    // The flag has to change before the update below, which cuts pieces only when it is set.
    // Switching on runs the full update, so the content and preferred sizes return to the image's
    // natural size; switching off just drops the pieces and the whole image is drawn instead.
    _scale9Enabled = enabled;
    cleanupSlicedSprites();
    markTransformDirty();
    if (_scale9Enabled && _scale9Image) {
        (void)updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize,
                               _capInsets);
    }
    _positionsAreDirty = true;
    FrameDirty::mark();
}

void Scale9Sprite::setState(State state) {
    FrameDirty::mark();
    const char* programName = state == State::GRAY ? GLProgram::SHADER_NAME_POSITION_GRAYSCALE
                                                   : GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    GLProgramState* programState = GLProgramState::getOrCreateWithGLProgramName(programName);
    if (_scale9Image) {
        _scale9Image->setGLProgramState(programState);
    }
    // The image gets the shader even while slicing is on and it is not drawn, so both ways of
    // drawing agree after a later switch.
    if (_scale9Enabled) {
        for (Node* piece : _protectedChildren) {
            piece->setGLProgramState(programState);
        }
    }
    _brightState = state;
}

void Scale9Sprite::updateBlendFunc(Texture2D* texture) {
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

void Scale9Sprite::applyBlendFunc() {
    if (_scale9Image) {
        _scale9Image->setBlendFunc(_blendFunc);
    }
    for (int i = 0; i < kPieceCount; ++i) {
        if (Sprite* piece = *pieceField(i)) {
            piece->setBlendFunc(_blendFunc);
        }
    }
}

// Holds until the next updateWithSprite, which chooses the function from the texture again.
void Scale9Sprite::setBlendFunc(const BlendFunc& blendFunc) {
    FrameDirty::mark();
    _blendFunc = blendFunc;
    applyBlendFunc();
}

Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets) const {
    auto* node = new (std::nothrow) Scale9Sprite();
    return initAutoreleased(node, _scale9Image, _spriteRect, _spriteFrameRotated, _offset,
                            _originalSize, capInsets);
}

// ---- flips and scale ----

void Scale9Sprite::setScaleX(float scaleX) {
    Node::setScaleX(_flippedX ? -scaleX : scaleX);
}

float Scale9Sprite::getScaleX() const {
    const float scale = Node::getScaleX();
    return _flippedX ? -scale : scale;
}

void Scale9Sprite::setScaleY(float scaleY) {
    Node::setScaleY(_flippedY ? -scaleY : scaleY);
}

float Scale9Sprite::getScaleY() const {
    const float scale = Node::getScaleY();
    return _flippedY ? -scale : scale;
}

void Scale9Sprite::setFlippedX(bool flippedX) {
    // The scale is read under the old flag and written under the new one. With a scale of 2,
    // turning the flip on stores -2 in the node while getScaleX still returns 2; flipping twice to
    // the same side changes nothing.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Scale9Sprite::setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Scale9Sprite::setScale(float scale) {
    // Goes through the overrides above, so a flipped node stays flipped when its scale is set.
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

void Scale9Sprite::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

float Scale9Sprite::getScale() const {
    TESS_ASSERT(getScaleX() == getScaleY(), "Scale9Sprite#scale. ScaleX != ScaleY. Don't know which one to return");
    return getScaleX();
}

// ---- drawing ----

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Returns before the matrix is pushed, which keeps the push and the pop at the end in balance.
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    TESS_CHECK(_director != nullptr, "Director is null when seting matrix stack");
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    sortAllChildren();
    // Must come before the pieces are visited: it places them for the current content size and
    // sorts them, and the split at z-order zero needs a sorted list.
    sortAllProtectedChildren();

    // The return value is the index where the below-zero children end; the last step continues
    // from it, so no child is visited twice. From back to front come children below zero, pieces
    // or image below zero, the node itself, the remaining pieces or image, and the remaining
    // children.
    const ssize_t i = visitChildrenBelowZero(_children, renderer, _modelViewTransform, flags);

    ssize_t j = 0;
    if (_scale9Enabled) {
        j = visitChildrenBelowZero(_protectedChildren, renderer, _modelViewTransform, flags);
    } else if (_scale9Image && _scale9Image->getLocalZOrder() < 0) {
        _scale9Image->visit(renderer, _modelViewTransform, flags);
    }

    if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }

    if (_scale9Enabled) {
        visitChildrenFrom(_protectedChildren, j, renderer, _modelViewTransform, flags);
    } else if (_scale9Image && _scale9Image->getLocalZOrder() >= 0) {
        _scale9Image->visit(renderer, _modelViewTransform, flags);
    }

    visitChildrenFrom(_children, i, renderer, _modelViewTransform, flags);

    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// ---- colour, opacity, camera, lifecycle ----

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    FrameDirty::mark();
    // An opacity of 200 under a parent of 128 gives 200 * 128 / 255 = 100.4, cut to 100. The image
    // and the pieces always receive the result, as they are the node's own look; ordinary children
    // receive it only while cascading is on.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_scale9Image) {
        _scale9Image->updateDisplayedOpacity(_displayedOpacity);
    }
    for (Node* piece : _protectedChildren) {
        piece->updateDisplayedOpacity(_displayedOpacity);
    }
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    FrameDirty::mark();
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_scale9Image) {
        _scale9Image->updateDisplayedColor(_displayedColor);
    }
    for (Node* piece : _protectedChildren) {
        piece->updateDisplayedColor(_displayedColor);
    }
    if (_cascadeColorEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedColor(_displayedColor);
        }
    }
}

void Scale9Sprite::disableCascadeColor() {
    FrameDirty::mark();
    for (Node* child : _children) {
        child->updateDisplayedColor(Color3B::WHITE);
    }
    for (Node* piece : _protectedChildren) {
        // White leaves the colours of the pieces and the image unchanged when multiplied in, which
        // takes the node's tint off them.
        piece->updateDisplayedColor(Color3B::WHITE);
    }
    if (_scale9Image) {
        _scale9Image->updateDisplayedColor(Color3B::WHITE);
    }
}

void Scale9Sprite::disableCascadeOpacity() {
    FrameDirty::mark();
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) {
        child->updateDisplayedOpacity(255);
    }
    for (Node* piece : _protectedChildren) {
        piece->updateDisplayedOpacity(255);
    }
}

void Scale9Sprite::setCameraMask(unsigned short mask, bool applyChildren) {
    FrameDirty::mark();
    Node::setCameraMask(mask, applyChildren);
    if (_scale9Image) {
        _scale9Image->setCameraMask(mask, applyChildren);
    }
    for (Node* piece : _protectedChildren) {
        // The pieces are not ordinary children, so Node's own call does not cover them. They get
        // the mask whatever applyChildren says, or the node would vanish from the chosen camera.
        piece->setCameraMask(mask, true);
    }
}

void Scale9Sprite::onEnter() {
    if (sentToJavascript(this, _scriptType, kNodeOnEnter)) {
        return;
    }
    Node::onEnter();
    // Node only knows the ordinary children, so each lifecycle method from here down passes its
    // event on to the pieces itself, after the base class has handled it.
    for (Node* piece : _protectedChildren) {
        piece->onEnter();
    }
}

void Scale9Sprite::onEnterTransitionDidFinish() {
    if (sentToJavascript(this, _scriptType, kNodeOnEnterTransitionDidFinish)) {
        return;
    }
    Node::onEnterTransitionDidFinish();
    for (Node* piece : _protectedChildren) {
        piece->onEnterTransitionDidFinish();
    }
}

void Scale9Sprite::onExit() {
    if (sentToJavascript(this, _scriptType, kNodeOnExit)) {
        return;
    }
    Node::onExit();
    for (Node* piece : _protectedChildren) {
        piece->onExit();
    }
}

void Scale9Sprite::onExitTransitionDidStart() {
    if (sentToJavascript(this, _scriptType, kNodeOnExitTransitionDidStart)) {
        return;
    }
    Node::onExitTransitionDidStart();
    for (Node* piece : _protectedChildren) {
        piece->onExitTransitionDidStart();
    }
}

void Scale9Sprite::cleanup() {
    if (sentToJavascript(this, _scriptType, kNodeOnCleanup)) {
        return;
    }
    Node::cleanup();
    for (Node* piece : _protectedChildren) {
        piece->cleanup();
    }
}

} // namespace tess::ui
