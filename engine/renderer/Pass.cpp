/*
 * Owns a pass's references to its program state and attribute binding, and applies them around a
 * draw: bind() before it, unbind() after it. The setters swap references, while getHash() caches a
 * value that is rebuilt only when the program state or the state block has changed. The parent
 * technique is a plain pointer here, followed up to the material when the pass has no program
 * state of its own.
 */
#include "engine/renderer/Pass.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Node.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Technique.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/VertexAttribBinding.h"

#include <new>

namespace tess {

Pass* Pass::create(Technique* parent) {
    auto* pass = new (std::nothrow) Pass();
    if (pass) {
        pass->_parent = parent;
        pass->autorelease();
    }
    return pass;
}

Pass* Pass::createWithGLProgramState(Technique* parent, GLProgramState* programState) {
    Pass* pass = create(parent);
    if (pass) {
        pass->setGLProgramState(programState);
    }
    return pass;
}

Pass::~Pass() {
    if (_glProgramState) {
        _glProgramState->release();
    }
    if (_vertexAttribBinding) {
        _vertexAttribBinding->release();
    }
}

Pass* Pass::clone() const {
    auto* pass = new (std::nothrow) Pass();
    if (!pass) {
        return nullptr;
    }
    RenderState::cloneInto(pass);
    if (_glProgramState) {
        GLProgramState* copy = _glProgramState->clone();
        // If the program state can't be cloned, the copy is still returned without one, and its
        // bind() falls back to the target node's.
        if (copy) {
            pass->_glProgramState = copy;
            copy->retain();
        }
    }
    pass->_vertexAttribBinding = _vertexAttribBinding;
    if (_vertexAttribBinding) {
        _vertexAttribBinding->retain();
    }
    pass->autorelease();
    return pass;
}

void Pass::setGLProgramState(GLProgramState* glProgramState) {
    if (_glProgramState == glProgramState) {
        return;
    }
    // The new state is retained before the old one is released, in case the old one holds the last
    // other reference to it.
    if (glProgramState) {
        glProgramState->retain();
    }
    if (_glProgramState) {
        _glProgramState->release();
    }
    _glProgramState = glProgramState;
    // The cached hash includes the GL program name, which may now differ.
    _hashDirty = true;
    FrameDirty::mark();
}

// XOR of three values: program 5, texture 9 and no block give 5 ^ 9 = 12. Different combinations
// can give the same result. Unlike bind(), this doesn't fall back to the target node's program
// state; without its own, it returns 0 and stays dirty.
uint32_t Pass::getHash() const {
    if (_hashDirty || (_state && _state->isDirty())) {
        TESS_CHECK(_glProgramState && _glProgramState->getGLProgram(), "Pass must have a GLProgramState", 0u);
        const uint32_t program = _glProgramState->getGLProgram()->getProgram();
        const uint32_t texture = _texture ? _texture->getName() : 0xFFFFFFFFu;
        const uint32_t block = _state ? _state->getHash() : 0u;
        _hash = program ^ texture ^ block;
        _hashDirty = false;
    }
    return _hash;
}

void Pass::bind(const Mat4& modelView) {
    bind(modelView, true);
}

// Pass false when the geometry is already bound; program, uniforms and render states are applied
// either way.
void Pass::bind(const Mat4& modelView, bool bindAttributes) {
    if (bindAttributes && _vertexAttribBinding) {
        _vertexAttribBinding->bind();
    }
    GLProgramState* programState = _glProgramState;
    if (!programState) {
        Node* target = getTarget();
        programState = target ? target->getGLProgramState() : nullptr;
    }
    if (programState) {
        programState->applyGLProgram(modelView);
        programState->applyUniforms();
    }
    RenderState::bind(this);
}

void Pass::unbind() {
    RenderState::StateBlock::restore(0);
    if (_vertexAttribBinding) {
        _vertexAttribBinding->unbind();
    }
}

Node* Pass::getTarget() const {
    TESS_CHECK(_parent && _parent->getParent(), "Pass must have a Technique and Material", nullptr);
    // The cast is unchecked, so a technique's parent has to be a Material.
    return static_cast<Material*>(_parent->getParent())->getTarget();
}

// Leaves the hash alone, since the attribute binding is not part of it.
void Pass::setVertexAttribBinding(VertexAttribBinding* binding) {
    if (_vertexAttribBinding == binding) {
        return;
    }
    if (binding) {
        binding->retain();
    }
    if (_vertexAttribBinding) {
        _vertexAttribBinding->release();
    }
    _vertexAttribBinding = binding;
}

} // namespace tess
