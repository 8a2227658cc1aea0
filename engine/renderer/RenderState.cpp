/*
 * Applies blending, culling, winding and depth settings to GL from blocks of values, using a
 * mirror of the context to skip redundant calls. The mirror is the shared block _defaultState; its
 * bits mark settings that may stand away from the engine defaults. Binding a render state first
 * resets marked settings that no block in its parent chain overrides, then applies the blocks from
 * the root down. initialize() has to run before any bind, restore or invalidate, since these work
 * on the mirror. The string parsers at the end feed setState().
 */
#include "engine/renderer/RenderState.h"

#include "engine/base/Log.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cctype>

namespace tess {

// Records what GL was last given through these functions. It is null before initialize() and again
// after finalize().
RenderState::StateBlock* RenderState::StateBlock::_defaultState = nullptr;

namespace {

// Hook given to the GL state cache so that blend changes made there also reach the mirror. It goes
// through the setters, which keep the mirror's bits in step with its values. When blending is off
// the factors are left alone, and without a mirror the call does nothing, which matters because
// finalize() leaves the hook installed.
void mirrorBlendState(bool enabled, GLenum sfactor, GLenum dfactor) {
    RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
    if (!mirror) {
        return;
    }
    mirror->setBlend(enabled);
    if (enabled) {
        mirror->setBlendSrc(static_cast<RenderState::Blend>(sfactor));
        mirror->setBlendDst(static_cast<RenderState::Blend>(dfactor));
    }
}

std::string upperCase(const std::string& value) {
    std::string upper = value;
    // Taking the character as unsigned matters: std::toupper has undefined behaviour for negative
    // values other than EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// Matches without regard to case by raising only the input, so table names must be written in
// upper case: "src_alpha" finds "SRC_ALPHA". On a miss the result is left untouched.
template <typename T, size_t N>
bool lookUp(const std::pair<const char*, T> (&table)[N], const std::string& value, T* result) {
    const std::string upper = upperCase(value);
    for (const auto& entry : table) {
        if (upper == entry.first) {
            *result = entry.second;
            return true;
        }
    }
    return false;
}

void setBit(long& bits, long bit, bool on) {
    if (on) {
        bits |= bit;
    } else {
        bits &= ~bit;
    }
}

} // namespace

// RenderState

void RenderState::initialize() {
    // A repeated call keeps the existing mirror and so its record of the context; only the hook is
    // set again.
    if (!StateBlock::_defaultState) {
        StateBlock::_defaultState = StateBlock::create();
        // create() hands out an autoreleased block, so this reference is what keeps the mirror
        // alive until finalize().
        StateBlock::_defaultState->retain();
    }
    GL::setBlendStateMirrorHook(&mirrorBlendState);
}

void RenderState::finalize() {
    if (StateBlock::_defaultState) {
        StateBlock::_defaultState->release();
        // Clearing the pointer lets a later initialize() build a new mirror and makes the blend
        // hook a no-op in between.
        StateBlock::_defaultState = nullptr;
    }
}

RenderState::RenderState() {
    _state = StateBlock::create();
    if (_state) {
        _state->retain();
    }
}

// Releases the block and the texture but not the parent, which init() stores without retaining.
// The parent must therefore outlive this object.
RenderState::~RenderState() {
    if (_state) {
        _state->release();
    }
    if (_texture) {
        _texture->release();
    }
}

// The parent can be set only once through here, and a null one is refused; a root simply never
// calls this.
bool RenderState::init(RenderState* parent) {
    TESS_CHECK(_parent == nullptr, "Cannot reinitialize Render State", false);
    TESS_CHECK(parent != nullptr, "parent must be non-null", false);
    _parent = parent;
    return true;
}

void RenderState::setTexture(Texture2D* texture) {
    // This early return also protects the order below: releasing first would be dangerous if old
    // and new were the same object.
    if (_texture == texture) {
        return;
    }
    if (_texture) {
        _texture->release();
    }
    _texture = texture;
    if (_texture) {
        _texture->retain();
    }
}

// Binds this object's own texture, then the combined state of the whole parent chain. Textures of
// parents are not consulted.
void RenderState::bind(Pass* pass) {
    TESS_CHECK(pass != nullptr, "Pass must be non-null");
    if (_texture) {
        GL::bindTexture2D(_texture->getName());
    }
    // Collects the bits of every level first, so that restore() does not reset a setting that one
    // of the blocks is about to apply anyway.
    long overrideBits = _state ? _state->getBits() : 0;
    for (RenderState* level = _parent; level; level = level->_parent) {
        if (level->_state) {
            overrideBits |= level->_state->getBits();
        }
    }
    StateBlock::restore(overrideBits);
    // Walks from the root to this object, so where several levels mark the same setting the
    // nearest one is applied last and wins. A level holding the default value has no bit for it
    // and so does not cancel a parent's: if the parent enables depth writing and the child
    // disables it, the parent's value stays.
    RenderState* level = nullptr;
    while ((level = getTopmost(level))) {
        if (level->_state) {
            level->_state->bindNoRestore();
        }
    }
}

// Finds the next level down from the given one by climbing from this object. In a chain of root,
// middle and leaf, calls on the leaf return root for null, middle for root, leaf for middle, and
// null for leaf, which ends the loop in bind(). Each step climbs again, so the cost grows with the
// square of the depth, which is harmless for short chains.
RenderState* RenderState::getTopmost(RenderState* below) {
    RenderState* rs = this;
    if (rs == below) {
        return nullptr;
    }
    while (rs) {
        if (rs->_parent == below || rs->_parent == nullptr) {
            return rs;
        }
        rs = rs->_parent;
    }
    return nullptr;
}

// Copies the block's values into the target's own block instead of sharing it, so later changes to
// one do not show in the other. The texture is shared and retained by setTexture(), and the parent
// pointer is copied as it is.
void RenderState::cloneInto(RenderState* renderState) const {
    TESS_CHECK(renderState != nullptr, "must be non nill");
    if (_state && renderState->_state) {
        _state->cloneInto(renderState->_state);
    }
    renderState->_name = _name;
    renderState->setTexture(_texture);
    renderState->_parent = _parent;
}

// StateBlock

RenderState::StateBlock* RenderState::StateBlock::create() {
    auto* block = new (std::nothrow) StateBlock();
    if (block) {
        // Callers that keep the block must retain it, as the constructor and initialize() do.
        block->autorelease();
    }
    return block;
}

RenderState::StateBlock::~StateBlock() = default;

// Applies this block alone. Settings it does not mark go back to their defaults, so nothing leaks
// in from an earlier bind.
void RenderState::StateBlock::bind() {
    restore(_bits);
    bindNoRestore();
}

// Applies just the marked settings and leaves all others as they are, which lets
// RenderState::bind() stack several blocks after a single restore. A GL call is made only if the
// value differs from the mirror, and each change is written back to it. Raw GL calls elsewhere
// that change these settings make the mirror stale; invalidate() is the way to resynchronise.
void RenderState::StateBlock::bindNoRestore() {
    StateBlock* mirror = _defaultState;
    TESS_CHECK(mirror != nullptr, "_default state not created yet");

    if ((_bits & RS_BLEND) && _blendEnabled != mirror->_blendEnabled) {
        if (_blendEnabled) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        mirror->_blendEnabled = _blendEnabled;
    }
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != mirror->_blendSrc || _blendDst != mirror->_blendDst)) {
        // Goes through the state cache rather than glBlendFunc, so the cache's own record of the
        // factors stays right.
        GL::blendFunc(_blendSrc, _blendDst);
        mirror->_blendSrc = _blendSrc;
        mirror->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != mirror->_cullFaceEnabled) {
        if (_cullFaceEnabled) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        mirror->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != mirror->_cullFaceSide) {
        glCullFace(_cullFaceSide);
        mirror->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != mirror->_frontFace) {
        glFrontFace(_frontFace);
        mirror->_frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != mirror->_depthTestEnabled) {
        if (_depthTestEnabled) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        mirror->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != mirror->_depthWriteEnabled) {
        glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        mirror->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != mirror->_depthFunction) {
        glDepthFunc(_depthFunction);
        mirror->_depthFunction = _depthFunction;
    }
    // The bits are added even when no GL call was needed, because they tell the next restore()
    // which settings may need resetting.
    mirror->_bits |= _bits;
}

// Puts back to default each setting marked in the mirror and absent from overrideBits, then clears
// its mark. The defaults are the engine's, not those of a new GL context: blending and depth
// testing are on and depth writing is off, where GL starts with the reverse.
void RenderState::StateBlock::restore(long overrideBits) {
    StateBlock* mirror = _defaultState;
    TESS_CHECK(mirror != nullptr, "_default state not created yet");
    // True when every marked setting is also overridden, including when nothing is marked, so
    // there is nothing to reset.
    if ((mirror->_bits & overrideBits) == mirror->_bits) {
        return;
    }
    // For example, with depth test and cull face marked in the mirror and only cull face in
    // overrideBits, the depth test alone is due. Cull face keeps its value for the following bind
    // to compare.
    auto due = [&](long bit) { return !(overrideBits & bit) && (mirror->_bits & bit); };
    if (due(RS_BLEND)) {
        glEnable(GL_BLEND);
        mirror->_bits &= ~RS_BLEND;
        mirror->_blendEnabled = true;
    }
    if (due(RS_BLEND_FUNC)) {
        GL::blendFunc(GL_ONE, GL_ZERO);
        mirror->_bits &= ~RS_BLEND_FUNC;
        mirror->_blendSrc = BLEND_ONE;
        mirror->_blendDst = BLEND_ZERO;
    }
    if (due(RS_CULL_FACE)) {
        glDisable(GL_CULL_FACE);
        mirror->_bits &= ~RS_CULL_FACE;
        mirror->_cullFaceEnabled = false;
    }
    if (due(RS_CULL_FACE_SIDE)) {
        glCullFace(GL_BACK);
        mirror->_bits &= ~RS_CULL_FACE_SIDE;
        mirror->_cullFaceSide = CULL_FACE_SIDE_BACK;
    }
    if (due(RS_FRONT_FACE)) {
        glFrontFace(GL_CCW);
        mirror->_bits &= ~RS_FRONT_FACE;
        mirror->_frontFace = FRONT_FACE_CCW;
    }
    if (due(RS_DEPTH_TEST)) {
        glEnable(GL_DEPTH_TEST);
        mirror->_bits &= ~RS_DEPTH_TEST;
        mirror->_depthTestEnabled = true;
    }
    if (due(RS_DEPTH_WRITE)) {
        glDepthMask(GL_FALSE);
        mirror->_bits &= ~RS_DEPTH_WRITE;
        mirror->_depthWriteEnabled = false;
    }
    if (due(RS_DEPTH_FUNC)) {
        glDepthFunc(GL_LESS);
        mirror->_bits &= ~RS_DEPTH_FUNC;
        mirror->_depthFunction = DEPTH_LESS;
    }
}

void RenderState::StateBlock::enableDepthWrite() {
    StateBlock* mirror = _defaultState;
    TESS_CHECK(mirror != nullptr, "_default state not created yet");
    if (!mirror->_depthWriteEnabled) {
        glDepthMask(GL_TRUE);
        mirror->_depthWriteEnabled = true;
        mirror->_bits &= ~RS_DEPTH_WRITE;
    }
}

void RenderState::StateBlock::invalidate(long stateBits) {
    StateBlock* mirror = _defaultState;
    TESS_CHECK(mirror != nullptr, "_default state not created yet. Cannot be invalidated");
    // Marking settings by hand and restoring with no overrides forces a GL call for each of them,
    // whatever the mirror believed, since restore() does not compare values. This replaces earlier
    // marks, so a setting missing from stateBits is no longer reset by later restores.
    mirror->_bits = stateBits;
    restore(0);
}

// In every setter a bit means "differs from the default", not "enabled". Blending is on by
// default, so the bit is set when it is turned off.
void RenderState::StateBlock::setBlend(bool enabled) {
    _blendEnabled = enabled;
    setBit(_bits, RS_BLEND, !enabled);
}

void RenderState::StateBlock::setBlendFunc(const BlendFunc& blendFunc) {
    setBlendSrc(static_cast<Blend>(blendFunc.src));
    setBlendDst(static_cast<Blend>(blendFunc.dst));
}

// Both factors share one bit, so each setter tests the pair. ONE with ONE_MINUS_SRC_ALPHA is
// marked, and only ONE with ZERO clears the mark.
void RenderState::StateBlock::setBlendSrc(Blend blend) {
    _blendSrc = blend;
    setBit(_bits, RS_BLEND_FUNC, _blendSrc != BLEND_ONE || _blendDst != BLEND_ZERO);
}

void RenderState::StateBlock::setBlendDst(Blend blend) {
    _blendDst = blend;
    setBit(_bits, RS_BLEND_FUNC, _blendSrc != BLEND_ONE || _blendDst != BLEND_ZERO);
}

// Culling is off by default, so here the bit follows the flag directly.
void RenderState::StateBlock::setCullFace(bool enabled) {
    _cullFaceEnabled = enabled;
    setBit(_bits, RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setCullFaceSide(CullFaceSide side) {
    _cullFaceSide = side;
    setBit(_bits, RS_CULL_FACE_SIDE, side != CULL_FACE_SIDE_BACK);
}

void RenderState::StateBlock::setFrontFace(FrontFace winding) {
    _frontFace = winding;
    setBit(_bits, RS_FRONT_FACE, winding != FRONT_FACE_CCW);
}

// Inverted like setBlend(): depth testing is on by default, and only turning it off is marked.
void RenderState::StateBlock::setDepthTest(bool enabled) {
    _depthTestEnabled = enabled;
    setBit(_bits, RS_DEPTH_TEST, !enabled);
}

// Not inverted, as depth writing is off by default. A block that needs it must ask for it.
void RenderState::StateBlock::setDepthWrite(bool enabled) {
    _depthWriteEnabled = enabled;
    setBit(_bits, RS_DEPTH_WRITE, enabled);
}

// Setting LESS clears the mark, so the block then leaves the comparison to its parents or the
// default.
void RenderState::StateBlock::setDepthFunction(DepthFunction func) {
    _depthFunction = func;
    setBit(_bits, RS_DEPTH_FUNC, func != DEPTH_LESS);
}

// Setting names are matched exactly, including case, unlike most of the values. An unknown name is
// logged and changes nothing, while an unknown value for a known name still sets that parser's
// fallback.
void RenderState::StateBlock::setState(const std::string& name, const std::string& value) {
    if (name == "blend") {
        setBlend(parseBoolean(value));
    } else if (name == "blendSrc") {
        setBlendSrc(parseBlend(value));
    } else if (name == "blendDst") {
        setBlendDst(parseBlend(value));
    } else if (name == "cullFace") {
        setCullFace(parseBoolean(value));
    } else if (name == "cullFaceSide") {
        setCullFaceSide(parseCullFaceSide(value));
    } else if (name == "frontFace") {
        setFrontFace(parseFrontFace(value));
    } else if (name == "depthTest") {
        setDepthTest(parseBoolean(value));
    } else if (name == "depthWrite") {
        setDepthWrite(parseBoolean(value));
    } else if (name == "depthFunc") {
        setDepthFunction(parseDepthFunc(value));
    } else {
        log("Unsupported render state string '%s'.", name.c_str());
    }
}

void RenderState::StateBlock::cloneInto(StateBlock* state) const {
    TESS_CHECK(state != nullptr, "must be non nill");
    state->_cullFaceEnabled = _cullFaceEnabled;
    state->_depthTestEnabled = _depthTestEnabled;
    state->_depthWriteEnabled = _depthWriteEnabled;
    state->_depthFunction = _depthFunction;
    state->_blendEnabled = _blendEnabled;
    state->_blendSrc = _blendSrc;
    state->_blendDst = _blendDst;
    state->_cullFaceSide = _cullFaceSide;
    state->_frontFace = _frontFace;
    state->_stencilTestEnabled = _stencilTestEnabled;
    state->_stencilWrite = _stencilWrite;
    state->_stencilFunction = _stencilFunction;
    state->_stencilFunctionRef = _stencilFunctionRef;
    state->_stencilFunctionMask = _stencilFunctionMask;
    state->_stencilOpSfail = _stencilOpSfail;
    state->_stencilOpDpfail = _stencilOpDpfail;
    state->_stencilOpDppass = _stencilOpDppass;
    // The setters are bypassed, so the bits must be copied along with the values; otherwise the
    // target would hold values that bindNoRestore() ignores.
    state->_bits = _bits;
}

// Parsers

bool parseBoolean(const std::string& value) {
    // Only the exact lower-case word counts; "TRUE", "1" and an empty string all give false.
    return value == "true";
}

RenderState::Blend parseBlend(const std::string& value) {
    static const std::pair<const char*, RenderState::Blend> kNames[] = {
        {"ZERO", RenderState::BLEND_ZERO},
        {"ONE", RenderState::BLEND_ONE},
        {"SRC_COLOR", RenderState::BLEND_SRC_COLOR},
        {"ONE_MINUS_SRC_COLOR", RenderState::BLEND_ONE_MINUS_SRC_COLOR},
        {"DST_COLOR", RenderState::BLEND_DST_COLOR},
        {"ONE_MINUS_DST_COLOR", RenderState::BLEND_ONE_MINUS_DST_COLOR},
        {"SRC_ALPHA", RenderState::BLEND_SRC_ALPHA},
        {"ONE_MINUS_SRC_ALPHA", RenderState::BLEND_ONE_MINUS_SRC_ALPHA},
        {"DST_ALPHA", RenderState::BLEND_DST_ALPHA},
        {"ONE_MINUS_DST_ALPHA", RenderState::BLEND_ONE_MINUS_DST_ALPHA},
        {"CONSTANT_ALPHA", RenderState::BLEND_CONSTANT_ALPHA},
        {"ONE_MINUS_CONSTANT_ALPHA", RenderState::BLEND_ONE_MINUS_CONSTANT_ALPHA},
        {"SRC_ALPHA_SATURATE", RenderState::BLEND_SRC_ALPHA_SATURATE},
    };
    RenderState::Blend result = RenderState::BLEND_ONE;
    // The fallback ONE is the default source factor but not the default destination factor, so a
    // misspelt blendDst leaves the blend function marked as changed.
    if (!lookUp(kNames, value, &result)) {
        log("Unsupported blend value (%s). (Will default to BLEND_ONE if errors are treated as warnings)",
            value.c_str());
        return RenderState::BLEND_ONE;
    }
    return result;
}

RenderState::CullFaceSide parseCullFaceSide(const std::string& value) {
    static const std::pair<const char*, RenderState::CullFaceSide> kNames[] = {
        {"BACK", RenderState::CULL_FACE_SIDE_BACK},
        {"FRONT", RenderState::CULL_FACE_SIDE_FRONT},
        {"FRONT_AND_BACK", RenderState::CULL_FACE_SIDE_FRONT_AND_BACK},
    };
    RenderState::CullFaceSide result = RenderState::CULL_FACE_SIDE_BACK;
    // Falling back to the default side clears the block's mark for this setting, as if it had
    // never been set.
    if (!lookUp(kNames, value, &result)) {
        log("Unsupported cull face side value (%s). Will default to BACK if errors are treated as warnings.",
            value.c_str());
        return RenderState::CULL_FACE_SIDE_BACK;
    }
    return result;
}

RenderState::FrontFace parseFrontFace(const std::string& value) {
    static const std::pair<const char*, RenderState::FrontFace> kNames[] = {
        {"CCW", RenderState::FRONT_FACE_CCW},
        {"CW", RenderState::FRONT_FACE_CW},
    };
    RenderState::FrontFace result = RenderState::FRONT_FACE_CCW;
    // Accepts "ccw" as well as "CCW"; anything else falls back to the default winding.
    if (!lookUp(kNames, value, &result)) {
        log("Unsupported front face side value (%s). Will default to CCW if errors are treated as warnings.",
            value.c_str());
        return RenderState::FRONT_FACE_CCW;
    }
    return result;
}

RenderState::DepthFunction parseDepthFunc(const std::string& value) {
    static const std::pair<const char*, RenderState::DepthFunction> kNames[] = {
        {"NEVER", RenderState::DEPTH_NEVER},     {"LESS", RenderState::DEPTH_LESS},
        {"EQUAL", RenderState::DEPTH_EQUAL},     {"LEQUAL", RenderState::DEPTH_LEQUAL},
        {"GREATER", RenderState::DEPTH_GREATER}, {"NOTEQUAL", RenderState::DEPTH_NOTEQUAL},
        {"GEQUAL", RenderState::DEPTH_GEQUAL},   {"ALWAYS", RenderState::DEPTH_ALWAYS},
    };
    RenderState::DepthFunction result = RenderState::DEPTH_LESS;
    // An unknown name yields LESS, the value restore() also uses, so a bad string ends in default
    // behaviour.
    if (!lookUp(kNames, value, &result)) {
        log("Unsupported depth function value (%s). Will default to DEPTH_LESS if errors are treated as warnings)",
            value.c_str());
        return RenderState::DEPTH_LESS;
    }
    return result;
}

} // namespace tess
