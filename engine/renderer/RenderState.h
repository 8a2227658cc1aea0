// Fixed-function GL state (blending, face culling, front face, depth test,
// depth writing, depth function) kept under control without redundant GL
// calls.
//
// A StateBlock records, per state, a value and a bit telling whether that
// value differs from the engine default. One process-wide block,
// StateBlock::_defaultState, mirrors what the GL context holds: code that
// changes one of these states directly records the new value there. Binding
// a block first resets every state the mirror shows as non-default and the
// block does not set, then applies the block's own non-default values where
// they differ from the mirror.
//
// A RenderState owns one block, an optional texture and a parent; render
// states chain (pass, technique, material) and bind from the top down, so
// the most specific level wins.
//
// Main thread only (the thread that owns the GL context). The static block
// operations need initialize() to have run; without it they are logged
// refusals. Unknown state names and values are logged and ignored or
// replaced by their fallback.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>

namespace tess {

class Texture2D;
class Pass;

class RenderState : public Ref {
public:
    enum Blend : GLenum {
        BLEND_ZERO = GL_ZERO,
        BLEND_ONE = GL_ONE,
        BLEND_SRC_COLOR = GL_SRC_COLOR,
        BLEND_ONE_MINUS_SRC_COLOR = GL_ONE_MINUS_SRC_COLOR,
        BLEND_DST_COLOR = GL_DST_COLOR,
        BLEND_ONE_MINUS_DST_COLOR = GL_ONE_MINUS_DST_COLOR,
        BLEND_SRC_ALPHA = GL_SRC_ALPHA,
        BLEND_ONE_MINUS_SRC_ALPHA = GL_ONE_MINUS_SRC_ALPHA,
        BLEND_DST_ALPHA = GL_DST_ALPHA,
        BLEND_ONE_MINUS_DST_ALPHA = GL_ONE_MINUS_DST_ALPHA,
        BLEND_CONSTANT_ALPHA = GL_CONSTANT_ALPHA,
        BLEND_ONE_MINUS_CONSTANT_ALPHA = GL_ONE_MINUS_CONSTANT_ALPHA,
        BLEND_SRC_ALPHA_SATURATE = GL_SRC_ALPHA_SATURATE,
    };

    enum DepthFunction : GLenum {
        DEPTH_NEVER = GL_NEVER,
        DEPTH_LESS = GL_LESS,
        DEPTH_EQUAL = GL_EQUAL,
        DEPTH_LEQUAL = GL_LEQUAL,
        DEPTH_GREATER = GL_GREATER,
        DEPTH_NOTEQUAL = GL_NOTEQUAL,
        DEPTH_GEQUAL = GL_GEQUAL,
        DEPTH_ALWAYS = GL_ALWAYS,
    };

    enum CullFaceSide : GLenum {
        CULL_FACE_SIDE_BACK = GL_BACK,
        CULL_FACE_SIDE_FRONT = GL_FRONT,
        CULL_FACE_SIDE_FRONT_AND_BACK = GL_FRONT_AND_BACK,
    };

    enum FrontFace : GLenum {
        FRONT_FACE_CW = GL_CW,
        FRONT_FACE_CCW = GL_CCW,
    };

    class StateBlock : public Ref {
    public:
        // Bits of the states whose value differs from the default.
        enum : long {
            RS_BLEND = 0x1,
            RS_BLEND_FUNC = 0x2,
            RS_CULL_FACE = 0x4,
            RS_DEPTH_TEST = 0x8,
            RS_DEPTH_WRITE = 0x10,
            RS_DEPTH_FUNC = 0x20,
            RS_CULL_FACE_SIDE = 0x40,
            RS_FRONT_FACE = 0x800,
            RS_ALL_ONES = 0xFFFFFFFF,
        };

        static StateBlock* create();

        // The mirror of the GL context; null before RenderState::initialize.
        static StateBlock* _defaultState;

        StateBlock() = default;
        ~StateBlock() override;

        // restore(_bits), then bindNoRestore().
        void bind();
        void bindNoRestore();
        // Brings every state the mirror shows as non-default and overrideBits
        // does not name back to its default.
        static void restore(long overrideBits);
        // Turns depth writing on in GL and in the mirror, so a later restore
        // leaves it on.
        static void enableDepthWrite();
        // The mirror's bits become stateBits, then restore(0).
        static void invalidate(long stateBits);

        void setBlend(bool enabled);
        void setBlendFunc(const BlendFunc& blendFunc);
        void setBlendSrc(Blend blend);
        void setBlendDst(Blend blend);
        void setCullFace(bool enabled);
        void setCullFaceSide(CullFaceSide side);
        void setFrontFace(FrontFace winding);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(DepthFunction func);

        // "blend" = "true", "depthFunc" = "LEQUAL" ...; an unknown key is
        // logged and changes nothing.
        void setState(const std::string& name, const std::string& value);

        bool isDirty() const { return true; }
        uint32_t getHash() const { return 0x12345678; }
        void cloneInto(StateBlock* state) const;

        bool isBlendEnabled() const { return _blendEnabled; }
        Blend getBlendSrc() const { return _blendSrc; }
        Blend getBlendDst() const { return _blendDst; }
        bool isCullFaceEnabled() const { return _cullFaceEnabled; }
        CullFaceSide getCullFaceSide() const { return _cullFaceSide; }
        FrontFace getFrontFace() const { return _frontFace; }
        bool isDepthTestEnabled() const { return _depthTestEnabled; }
        bool isDepthWriteEnabled() const { return _depthWriteEnabled; }
        DepthFunction getDepthFunction() const { return _depthFunction; }
        long getBits() const { return _bits; }

    private:
        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        DepthFunction _depthFunction = DEPTH_LESS;
        bool _blendEnabled = true;
        Blend _blendSrc = BLEND_ONE;
        Blend _blendDst = BLEND_ZERO;
        CullFaceSide _cullFaceSide = CULL_FACE_SIDE_BACK;
        FrontFace _frontFace = FRONT_FACE_CCW;
        // Carried and cloned only; never applied.
        bool _stencilTestEnabled = false;
        unsigned int _stencilWrite = 0xFFFFFFFF;
        GLenum _stencilFunction = GL_ALWAYS;
        int _stencilFunctionRef = 0;
        unsigned int _stencilFunctionMask = 0xFFFFFFFF;
        GLenum _stencilOpSfail = GL_KEEP;
        GLenum _stencilOpDpfail = GL_KEEP;
        GLenum _stencilOpDppass = GL_KEEP;
        long _bits = 0;
    };

    // Creates the mirror (default values, no bits) unless it exists, and
    // has the GL state cache record its blend changes in it.
    static void initialize();
    static void finalize();

    RenderState();
    ~RenderState() override;

    // Once, with a non-null parent.
    bool init(RenderState* parent);

    std::string getName() const { return _name; }
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    StateBlock* getStateBlock() const { return _state; }
    RenderState* getParent() const { return _parent; }

    // Texture of this level on unit 0, then the chain's blocks from the top
    // down after one restore of what none of them sets.
    void bind(Pass* pass);
    // Null when this is below; else the first state upwards whose parent is
    // below (or null).
    RenderState* getTopmost(RenderState* below);

protected:
    void cloneInto(RenderState* renderState) const;

    mutable uint32_t _hash = 0;
    mutable bool _hashDirty = true;
    StateBlock* _state = nullptr; // retained
    RenderState* _parent = nullptr; // not retained
    std::string _name;
    Texture2D* _texture = nullptr; // retained
};

// Text parsers of render-state values; each logs an unknown value and
// gives its fallback (BLEND_ONE, BACK, CCW, LESS). Only exactly "true" is
// true.
bool parseBoolean(const std::string& value);
RenderState::Blend parseBlend(const std::string& value);
RenderState::CullFaceSide parseCullFaceSide(const std::string& value);
RenderState::FrontFace parseFrontFace(const std::string& value);
RenderState::DepthFunction parseDepthFunc(const std::string& value);

} // namespace tess
