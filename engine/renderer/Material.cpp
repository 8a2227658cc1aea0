/*
 * Builds a material's technique list and picks the current one by name, with the first technique
 * added serving until another is chosen.
 */
#include "engine/renderer/Material.h"

#include "engine/base/Log.h"
#include "engine/renderer/Technique.h"

#include <new>

namespace tess {

Material* Material::create() {
    auto* material = new (std::nothrow) Material();
    if (material) {
        // The caller must retain the material to keep it beyond the autorelease pool.
        material->autorelease();
    }
    return material;
}

Material::~Material() = default;

void Material::addTechnique(Technique* technique) {
    TESS_CHECK(technique != nullptr, "Technique must be non-null");
    _techniques.pushBack(technique);
    if (!_currentTechnique) {
        _currentTechnique = technique;
    }
}

// With duplicate names the earliest added wins.
void Material::setTechnique(const std::string& techniqueName) {
    for (Technique* technique : _techniques) {
        if (technique->getName() == techniqueName) {
            _currentTechnique = technique;
            return;
        }
    }
}

} // namespace tess
