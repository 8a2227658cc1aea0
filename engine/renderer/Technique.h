// One way of drawing a material: an ordered list of passes, drawn first to
// last. A technique is a render state whose parent is its material.
// Main thread only.
#pragma once

#include "engine/base/Vector.h"
#include "engine/renderer/RenderState.h"

#include <string>

namespace tess {

class Material;
class Pass;

class Technique : public RenderState {
public:
    // Null for a null material.
    static Technique* create(Material* parent);

    // Retains the pass; a null pass is a logged refusal.
    void addPass(Pass* pass);
    const Vector<Pass*>& getPasses() const { return _passes; }
    ssize_t getPassCount() const { return _passes.size(); }
    Pass* getPassByIndex(ssize_t index) const;
    void setName(const std::string& name) { _name = name; }

private:
    Technique() = default;
    ~Technique() override;

    Vector<Pass*> _passes;
};

} // namespace tess
