// The sprite flips; a target that is not a sprite is left alone.
#include "engine/2d/ActionInstant.h"

#include "engine/2d/Sprite.h"
#include "engine/base/CreateAutoreleased.h"

#include <new>

namespace tess {

FlipX* FlipX::create(bool x) {
    return autoreleaseIfInitialised(new (std::nothrow) FlipX(),
                                    [&](FlipX* action) { return action->initWithFlipX(x); });
}

bool FlipX::initWithFlipX(bool x) {
    _flipX = x;
    return true;
}

FlipX* FlipX::clone() const {
    return FlipX::create(_flipX);
}

FlipX* FlipX::reverse() const {
    return FlipX::create(!_flipX);
}

void FlipX::update(float /*time*/) {
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) {
        sprite->setFlippedX(_flipX);
    }
}

FlipY* FlipY::create(bool y) {
    return autoreleaseIfInitialised(new (std::nothrow) FlipY(),
                                    [&](FlipY* action) { return action->initWithFlipY(y); });
}

bool FlipY::initWithFlipY(bool y) {
    _flipY = y;
    return true;
}

FlipY* FlipY::clone() const {
    return FlipY::create(_flipY);
}

FlipY* FlipY::reverse() const {
    return FlipY::create(!_flipY);
}

void FlipY::update(float /*time*/) {
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) {
        sprite->setFlippedY(_flipY);
    }
}

} // namespace tess
