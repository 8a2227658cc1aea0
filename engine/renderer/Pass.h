// One drawing pass of a mesh: a render state with a program state and a
// vertex attribute binding. bind() makes the geometry current (when asked),
// the program with its built-ins for the model-view and its uniforms, and
// the chain's render states (material, technique, pass); unbind() restores
// the default state and the geometry binding. A pass without a program
// state uses its material's target node's.
//
// A pass's parent is its technique and the technique's its material.
// Main thread only.
#pragma once

#include "engine/math/Mat4.h"
#include "engine/renderer/RenderState.h"

#include <cstdint>

namespace tess {

class GLProgramState;
class Node;
class Technique;
class VertexAttribBinding;

class Pass : public RenderState {
public:
    static Pass* create(Technique* parent);
    static Pass* createWithGLProgramState(Technique* parent, GLProgramState* programState);

    // Autoreleased; the copy has its own program state clone and shares the
    // attribute binding.
    Pass* clone() const;

    GLProgramState* getGLProgramState() const { return _glProgramState; }
    void setGLProgramState(GLProgramState* glProgramState);

    // GL program name ^ texture name (0xFFFFFFFF without one) ^ the block's
    // hash; needs a program state.
    uint32_t getHash() const;

    void bind(const Mat4& modelView);
    void bind(const Mat4& modelView, bool bindAttributes);
    void unbind();

    // The material's target node; null (logged) without technique and material.
    Node* getTarget() const;

    void setVertexAttribBinding(VertexAttribBinding* binding);
    VertexAttribBinding* getVertexAttributeBinding() const { return _vertexAttribBinding; }

private:
    Pass() = default;
    ~Pass() override;

    GLProgramState* _glProgramState = nullptr;           // retained
    VertexAttribBinding* _vertexAttribBinding = nullptr; // retained
};

} // namespace tess
