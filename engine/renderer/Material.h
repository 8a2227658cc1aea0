// What a mesh is drawn with: a list of techniques, one of them current,
// and the node it draws (whose program state a pass without its own
// uses). A material is the root render state of its techniques and
// passes. Main thread only.
#pragma once

#include "engine/base/Vector.h"
#include "engine/renderer/RenderState.h"

#include <string>

namespace tess {

class Node;
class Technique;

class Material : public RenderState {
public:
    static Material* create();

    // Retains the technique; the first one added becomes current.
    void addTechnique(Technique* technique);
    Technique* getTechnique() const { return _currentTechnique; }
    // Makes the technique of that name current; an unknown name changes nothing.
    void setTechnique(const std::string& techniqueName);
    ssize_t getTechniqueCount() const { return _techniques.size(); }

    // Not retained: the node owns its material.
    void setTarget(Node* target) { _target = target; }
    Node* getTarget() const { return _target; }

private:
    Material() = default;
    ~Material() override;

    Vector<Technique*> _techniques;
    Technique* _currentTechnique = nullptr; // one of _techniques
    Node* _target = nullptr;
};

} // namespace tess
