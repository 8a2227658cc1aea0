/*
 * Builds techniques for a non-null material and keeps their passes in the order added, so a pass's
 * index is its place in the drawing order.
 */
#include "engine/renderer/Technique.h"

#include "engine/base/Log.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Pass.h"

#include <new>

namespace tess {

Technique* Technique::create(Material* parent) {
    TESS_CHECK(parent != nullptr, "parent must be non-null", nullptr);
    auto* technique = new (std::nothrow) Technique();
    if (technique && technique->init(parent)) {
        // The autorelease pool now holds the creation reference, so a caller that keeps the
        // technique must retain it.
        technique->autorelease();
        return technique;
    }
    delete technique;
    return nullptr;
}

Technique::~Technique() = default;

void Technique::addPass(Pass* pass) {
    TESS_CHECK(pass != nullptr, "Pass must be non-null");
    _passes.pushBack(pass);
}

Pass* Technique::getPassByIndex(ssize_t index) const {
    TESS_CHECK(index >= 0 && index < _passes.size(), "Invalid pass index", nullptr);
    return _passes.at(index);
}

} // namespace tess
