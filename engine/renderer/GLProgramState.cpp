/*
 * Holds uniform and vertex attribute values for a shader program and sends them to OpenGL when the
 * state is applied. Setters find a value by name or location and store it on the CPU side; uniform
 * changes also mark the frame dirty. Applying makes the program current and sets its built-ins,
 * then enables and points the attributes, then sends the uniforms. The values point to records
 * owned by the program, which is why the state retains it. A separate cache shares one state per
 * program, and registered resolvers can fill uniforms on behalf of a node.
 */
#include "engine/renderer/GLProgramState.h"

#include "engine/base/FrameDirty.h"

#include "engine/base/Log.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tess {

namespace {

// Units are numbered from 0, so the highest one a sampler can get is this limit minus 1.
constexpr int kTextureUnitLimit = static_cast<int>(GL::MAX_ACTIVE_TEXTURE);

} // namespace

// ---- UniformValue ----------------------------------------------------------

UniformValue::UniformValue() {
    // The whole union is zeroed, not just one member, because Changes compares all its bytes: a
    // short value such as an int must not leave undefined bytes behind it.
    std::memset(&_value, 0, sizeof(_value));
}

UniformValue::UniformValue(Uniform* uniform, GLProgram* glprogram) : UniformValue() {
    _uniform = uniform;
    _program = glprogram;
}

// Guards the typed setters: false when there is no uniform record or when the shader declares
// another type, and the setter then leaves the stored value as it was.
bool UniformValue::hasType(GLenum type, const char* message) const {
    TESS_CHECK(_uniform && _uniform->type == type, message, false);
    return true;
}

// Takes a snapshot of kind and bytes, so it has to be constructed before the setter touches
// anything. The destructor compares at the end of the setter's scope.
UniformValue::Changes::Changes(const UniformValue& value)
    : _value(value), _kind(value._kind), _before(value._value) {}

UniformValue::Changes::~Changes() {
    // The comparison is bytewise over the full union: setting 0.5 over 0.5 marks nothing, while
    // -0.0 over 0.0 counts as a change. A rejected type changes nothing and so does not mark the
    // frame.
    if (_kind != _value._kind || std::memcmp(&_before, &_value._value, sizeof(_before)) != 0) {
        FrameDirty::mark();
    }
}

// Dropping the callback also frees whatever it had captured. The kind must change with it, since
// apply looks at the kind first.
void UniformValue::setValueKind() {
    _callback = nullptr;
    _kind = Kind::VALUE;
}

void UniformValue::setInt(int value) {
    const Changes changes(*this);
    if (hasType(GL_INT, "Wrong type: expecting GL_INT")) {
        setValueKind();
        _value.intValue = value;
    }
}

void UniformValue::setFloat(float value) {
    const Changes changes(*this);
    if (hasType(GL_FLOAT, "Wrong type: expecting GL_FLOAT")) {
        setValueKind();
        _value.floatValue = value;
    }
}

void UniformValue::setVec2(const Vec2& value) {
    const Changes changes(*this);
    if (hasType(GL_FLOAT_VEC2, "Wrong type: expecting GL_FLOAT_VEC2")) {
        setValueKind();
        _value.v2Value[0] = value.x;
        _value.v2Value[1] = value.y;
    }
}

void UniformValue::setVec3(const Vec3& value) {
    const Changes changes(*this);
    if (hasType(GL_FLOAT_VEC3, "Wrong type: expecting GL_FLOAT_VEC3")) {
        setValueKind();
        _value.v3Value[0] = value.x;
        _value.v3Value[1] = value.y;
        _value.v3Value[2] = value.z;
    }
}

void UniformValue::setVec4(const Vec4& value) {
    const Changes changes(*this);
    if (hasType(GL_FLOAT_VEC4, "Wrong type: expecting GL_FLOAT_VEC4")) {
        setValueKind();
        _value.v4Value[0] = value.x;
        _value.v4Value[1] = value.y;
        _value.v4Value[2] = value.z;
        _value.v4Value[3] = value.w;
    }
}

void UniformValue::setMat4(const Mat4& value) {
    const Changes changes(*this);
    if (hasType(GL_FLOAT_MAT4, "_uniform's type should be equal GL_FLOAT_MAT4.")) {
        setValueKind();
        // Copies the elements, so the caller's matrix may go away after the call, unlike the
        // arrays given to the pointer setters below.
        std::memcpy(_value.matrixValue, value.m, sizeof(_value.matrixValue));
    }
}

namespace {

// Relies on Vec2, Vec3 and Vec4 being nothing but consecutive floats, so that an array of them
// reads as one flat float array.
template <typename Element>
const float* asFloats(const Element* pointer) {
    return reinterpret_cast<const float*>(pointer);
}

} // namespace

// Stores the address, not the elements: the array must stay alive and in place until the last
// apply that uses it. size counts elements, so 4 Vec3 are passed as 4 and cover 12 floats. The
// frame is marked without a comparison, because the contents may have changed behind an unchanged
// address.
#define TESS_UNIFORM_POINTER_SETTER(name, Element, glType, message)                                \
    void UniformValue::name(ssize_t size, const Element* pointer) {                                \
        if (hasType(glType, message)) {                                                            \
            FrameDirty::mark();                                                                    \
            _callback = nullptr;                                                                   \
            _kind = Kind::POINTER;                                                                 \
            _value.floatv.pointer = asFloats(pointer);                                             \
            _value.floatv.size = static_cast<GLsizei>(size);                                       \
        }                                                                                          \
    }

TESS_UNIFORM_POINTER_SETTER(setFloatv, float, GL_FLOAT, "Wrong type: expecting GL_FLOAT")
TESS_UNIFORM_POINTER_SETTER(setVec2v, Vec2, GL_FLOAT_VEC2, "Wrong type: expecting GL_FLOAT_VEC2")
TESS_UNIFORM_POINTER_SETTER(setVec3v, Vec3, GL_FLOAT_VEC3, "Wrong type: expecting GL_FLOAT_VEC3")
TESS_UNIFORM_POINTER_SETTER(setVec4v, Vec4, GL_FLOAT_VEC4, "Wrong type: expecting GL_FLOAT_VEC4")
#undef TESS_UNIFORM_POINTER_SETTER

void UniformValue::setCallback(const Callback& callback) {
    // Marked each time, since two std::function objects cannot be compared and the callback may
    // send anything.
    FrameDirty::mark();
    _callback = callback;
    _kind = Kind::CALLBACK;
}

// There is no hasType call here, because both GL_SAMPLER_2D and GL_SAMPLER_CUBE take a texture.
// apply picks the binding target from the uniform's type.
void UniformValue::setTexture(GLuint textureId, GLuint textureUnit) {
    const Changes changes(*this);
    setValueKind();
    _value.tex.textureId = textureId;
    _value.tex.textureUnit = textureUnit;
}

// Sends the value to the program in use, so the owning program must already be current. The kind
// decides the route: a callback does all the work itself, a pointer is read now, and a plain value
// is sent from the union member that matches the uniform's type.
void UniformValue::apply() {
    TESS_CHECK(_uniform && _program, "Invalid UniformValue");
    const GLint location = _uniform->location;
    if (_kind == Kind::CALLBACK) {
        // An empty callback sends nothing, so the uniform keeps the value the program already has.
        if (_callback) {
            _callback(_program, _uniform);
        }
        return;
    }
    // The array is read at this point, so edits made to it since the setter call are what gets
    // sent.
    if (_kind == Kind::POINTER) {
        const float* pointer = _value.floatv.pointer;
        const unsigned int count = static_cast<unsigned int>(_value.floatv.size);
        switch (_uniform->type) {
        case GL_FLOAT: _program->setUniformLocationWith1fv(location, pointer, count); break;
        case GL_FLOAT_VEC2: _program->setUniformLocationWith2fv(location, pointer, count); break;
        case GL_FLOAT_VEC3: _program->setUniformLocationWith3fv(location, pointer, count); break;
        case GL_FLOAT_VEC4: _program->setUniformLocationWith4fv(location, pointer, count); break;
        default: assertFailed("Unsupported type"); break;
        }
        return;
    }
    switch (_uniform->type) {
    case GL_INT: _program->setUniformLocationWith1i(location, _value.intValue); break;
    case GL_FLOAT: _program->setUniformLocationWith1f(location, _value.floatValue); break;
    case GL_FLOAT_VEC2: _program->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]); break;
    case GL_FLOAT_VEC3:
        _program->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
        break;
    case GL_FLOAT_VEC4:
        _program->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2],
                                           _value.v4Value[3]);
        break;
    case GL_FLOAT_MAT4: _program->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1); break;
    // A sampler uniform holds a unit number, not a texture id. With unit 4 and texture 17 the
    // uniform becomes 4 and texture 17 is bound to unit 4. Both steps are needed: the program's
    // value cache may skip the first as unchanged while another draw has put a different texture
    // on the unit.
    case GL_SAMPLER_2D:
        _program->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
        GL::bindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
        break;
    case GL_SAMPLER_CUBE:
        _program->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
        GL::bindTextureN(_value.tex.textureUnit, _value.tex.textureId, GL_TEXTURE_CUBE_MAP);
        break;
    // Uniform types without a case above can still be fed through a callback, which returns before
    // this switch.
    default: assertFailed("Invalid UniformValue"); break;
    }
}

// ---- VertexAttribValue -----------------------------------------------------

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer) {
    // Only records the layout; the GL call comes in apply. A pointer and a callback exclude each
    // other, and the later setter wins.
    _callback = nullptr;
    _useCallback = false;
    _pointer.size = size;
    _pointer.type = type;
    _pointer.normalized = normalized;
    _pointer.stride = stride;
    _pointer.pointer = pointer;
    _enabled = true;
}

void VertexAttribValue::setCallback(const Callback& callback) {
    _callback = callback;
    _useCallback = true;
    _enabled = true;
}

void VertexAttribValue::apply() {
    // Two cases are skipped: an attribute nobody has set, and one whose record is missing because
    // the program no longer has it.
    if (!_enabled || !_vertexAttrib) {
        return;
    }
    if (_useCallback) {
        if (_callback) {
            _callback(_vertexAttrib);
        }
        return;
    }
    // OpenGL reads the pointer as an offset if a buffer is bound to GL_ARRAY_BUFFER at this
    // moment, and as a client address otherwise. The caller therefore binds the right buffer
    // before applying.
    glVertexAttribPointer(_vertexAttrib->index, _pointer.size, _pointer.type, _pointer.normalized, _pointer.stride,
                          _pointer.pointer);
}

// ---- GLProgramState --------------------------------------------------------

std::vector<GLProgramState::AutoBindingResolver*>& GLProgramState::customAutoBindingResolvers() {
    // Built on first use, so resolvers that are static objects in other units can register at
    // start-up. The list is finished before such a resolver's constructor ends, and is therefore
    // destroyed after it.
    static std::vector<AutoBindingResolver*> resolvers;
    return resolvers;
}

GLProgramState::AutoBindingResolver::AutoBindingResolver() {
    customAutoBindingResolvers().push_back(this);
}

GLProgramState::AutoBindingResolver::~AutoBindingResolver() {
    auto& resolvers = customAutoBindingResolvers();
    auto found = std::find(resolvers.begin(), resolvers.end(), this);
    if (found != resolvers.end()) {
        resolvers.erase(found);
    }
}

// Makes a new, autoreleased state on every call, so its values are not shared.
// getOrCreateWithGLProgram returns the shared one instead.
GLProgramState* GLProgramState::create(GLProgram* glprogram) {
    GLProgramState* state = new (std::nothrow) GLProgramState();
    if (state && state->init(glprogram)) {
        state->autorelease();
        return state;
    }
    if (state) {
        // init failed before storing a program, so the destructor has nothing to release.
        state->release();
    }
    return nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram) {
    return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(glProgramName);
    if (!program) {
        log("tess: warning: GLProgram '%s' not found", glProgramName.c_str());
        return nullptr;
    }
    return getOrCreateWithGLProgram(program);
}

GLProgramState* GLProgramState::getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                       const std::string& compileTimeDefines) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // The key joins both file names and the defines, so the same files with other defines make
    // another program. Files a.vert and a.frag without defines give "a.vert+a.frag+".
    const std::string key = vertexShader + "+" + fragShader + "+" + compileTimeDefines;
    GLProgram* program = cache->getGLProgram(key);
    if (!program) {
        program = GLProgram::createWithFilenames(vertexShader, fragShader, compileTimeDefines);
        if (!program) {
            return nullptr;
        }
        // The new program is autoreleased; the cache's own reference is what keeps it for the next
        // call with this key.
        cache->addGLProgram(program, key);
    }
    // The program is shared through the cache but the state is new each time, so two callers with
    // the same shaders do not see each other's uniforms.
    return create(program);
}

GLProgramState::GLProgramState() = default;

GLProgramState::~GLProgramState() {
    if (_glprogram) {
        _glprogram->release();
    }
}

bool GLProgramState::init(GLProgram* glprogram) {
    TESS_CHECK(glprogram, "invalid shader", false);
    _glprogram = glprogram;
    // The value objects made below point into the program's records, so the program must live at
    // least as long as this state.
    _glprogram->retain();
    for (const auto& attribute : glprogram->getVertexAttribs()) {
        _attributeValues[attribute.first] =
            VertexAttribValue(glprogram->getVertexAttrib(attribute.first));
    }
    for (const auto& uniform : glprogram->getUniforms()) {
        // Takes the program's own record rather than a copy, since its address stays good when the
        // program is rebuilt. Values are kept by location, and the name map leads to the same
        // entry, so setting by name or by location reaches one value.
        Uniform* record = glprogram->getUniform(uniform.first);
        _uniformValues[record->location] = UniformValue(record, glprogram);
        _uniformLocationsByName[uniform.first] = record->location;
    }
    return true;
}

GLProgramState* GLProgramState::clone() const {
    GLProgramState* copy = new (std::nothrow) GLProgramState();
    if (!copy) {
        return nullptr;
    }
    // The copied values keep pointing to the same program and records, so the copy takes its own
    // reference. Arrays set by pointer are shared with the original, as only their address is
    // copied.
    copy->_glprogram = _glprogram;
    if (_glprogram) {
        _glprogram->retain();
    }
    copy->_attributeValues = _attributeValues;
    copy->_vertexAttribsFlags = _vertexAttribsFlags;
    copy->_uniformLocationsByName = _uniformLocationsByName;
    copy->_uniformValues = _uniformValues;
    copy->_valuesDirty = _valuesDirty;
    copy->_opaqueOutput = _opaqueOutput;
    copy->_nextTextureUnit = _nextTextureUnit;
    copy->_textureUnitsByName = _textureUnitsByName;
    // The binding names are copied but the bound node is not: the copy resolves them once
    // setNodeBinding is called on it.
    copy->_autoBindings = _autoBindings;
    copy->autorelease();
    return copy;
}

// Drops the program together with all values that point into its records. The auto-binding names
// stay, but with the node cleared they wait for the next setNodeBinding.
void GLProgramState::resetGLProgram() {
    if (_glprogram) {
        _glprogram->release();
    }
    _glprogram = nullptr;
    _uniformValues.clear();
    _attributeValues.clear();
    _uniformLocationsByName.clear();
    _vertexAttribsFlags = 0;
    // _nextTextureUnit stays: sampler names keep their units, so new ones
    // go on numbering past them (and past TS_Texture0..3) rather than
    // sharing a unit with either.
    _nodeBinding = nullptr;
}

void GLProgramState::setGLProgram(GLProgram* glprogram) {
    TESS_CHECK(glprogram, "invalid GLProgram");
    // Setting the same program again keeps the values; a different one discards them.
    if (_glprogram == glprogram) {
        return;
    }
    glprogram->retain(); // the old program may hold the only other reference
    _opaqueOutput = false; // said of the old program
    resetGLProgram();
    (void)init(glprogram);
    // Drops the temporary reference taken above; init has taken the lasting one by now.
    glprogram->release();
}

// Refreshes the pointers into the program after a rebuild. Names are the link, because a rebuild
// may give locations and attribute indices new numbers. It costs one test when nothing is dirty,
// so the apply methods and getters call it first.
void GLProgramState::updateUniformsAndAttributes() {
    TESS_CHECK(_glprogram, "invalid glprogram");
    if (!_valuesDirty) {
        return;
    }
    for (const auto& entry : _uniformLocationsByName) {
        auto value = _uniformValues.find(entry.second);
        if (value != _uniformValues.end()) {
            // May become null when the rebuilt program no longer has the uniform; apply checks for
            // that.
            value->second._uniform = _glprogram->getUniform(entry.first);
        }
    }
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributeValues) {
        entry.second._vertexAttrib = _glprogram->getVertexAttrib(entry.first);
        if (entry.second._enabled && entry.second._vertexAttrib) {
            // One bit per attribute index: position at 0 and texture coordinates at 2 give 1 | 4 =
            // 5.
            _vertexAttribsFlags |= 1u << entry.second._vertexAttrib->index;
        }
    }
    _valuesDirty = false;
}

// The order matters: OpenGL sends uniforms to the current program, so applyGLProgram must come
// before applyUniforms.
void GLProgramState::apply(const Mat4& modelView) {
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    TESS_CHECK(_glprogram, "invalid glprogram");
    updateUniformsAndAttributes();
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
    TESS_CHECK(_glprogram, "invalid glprogram");
    updateUniformsAndAttributes();
    // With no attribute set, the enabled arrays are left as they are, for a caller that sets up
    // its vertex data itself.
    if (_vertexAttribsFlags == 0) {
        return;
    }
    // False keeps the currently enabled arrays and sets just the pointers.
    if (applyAttribFlags) {
        GL::enableVertexAttribs(_vertexAttribsFlags);
    }
    for (auto& entry : _attributeValues) {
        entry.second.apply();
    }
}

void GLProgramState::applyUniforms() {
    TESS_CHECK(_glprogram, "invalid glprogram");
    updateUniformsAndAttributes();
    for (auto& entry : _uniformValues) {
        entry.second.apply();
    }
}

// The result points into the state's own container and is lost when setGLProgram clears it, so use
// it at once rather than keep it.
UniformValue* GLProgramState::getUniformValue(GLint uniformLocation) {
    updateUniformsAndAttributes();
    auto found = _uniformValues.find(uniformLocation);
    return found != _uniformValues.end() ? &found->second : nullptr;
}

UniformValue* GLProgramState::getUniformValue(const std::string& uniformName) {
    updateUniformsAndAttributes();
    auto location = _uniformLocationsByName.find(uniformName);
    if (location == _uniformLocationsByName.end()) {
        return nullptr;
    }
    auto found = _uniformValues.find(location->second);
    return found != _uniformValues.end() ? &found->second : nullptr;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& attributeName) {
    updateUniformsAndAttributes();
    auto found = _attributeValues.find(attributeName);
    return found != _attributeValues.end() ? &found->second : nullptr;
}

UniformValue* GLProgramState::uniformOrWarn(const std::string& uniformName) {
    UniformValue* value = getUniformValue(uniformName);
    if (!value) {
        log("tess: warning: Uniform not found: %s", uniformName.c_str());
    }
    return value;
}

UniformValue* GLProgramState::uniformOrWarn(GLint uniformLocation) {
    UniformValue* value = getUniformValue(uniformLocation);
    if (!value) {
        log("tess: warning: Uniform at location not found: %i", uniformLocation);
    }
    return value;
}

void GLProgramState::setVertexAttribCallback(const std::string& name, const VertexAttribValue::Callback& callback) {
    VertexAttribValue* value = getVertexAttribValue(name);
    if (!value) {
        log("tess: warning: Attribute not found: %s", name.c_str());
        return;
    }
    value->setCallback(callback);
    if (value->_vertexAttrib) {
        // The flags are rebuilt only when the state is dirty, so the new attribute's bit is added
        // here. Without it applyAttributes would not enable the array, or would return early when
        // no other bit is set.
        _vertexAttribsFlags |= 1u << value->_vertexAttrib->index;
    }
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                            GLsizei stride, GLvoid* pointer) {
    VertexAttribValue* value = getVertexAttribValue(name);
    if (!value) {
        log("tess: warning: Attribute not found: %s", name.c_str());
        return;
    }
    value->setPointer(size, type, normalized, stride, pointer);
    if (value->_vertexAttrib) {
        _vertexAttribsFlags |= 1u << value->_vertexAttrib->index;
    }
}

// Each setter exists by name and by location and forwards to the value.
#define TESS_STATE_SETTER(name, setter, ...)                                                       \
    void GLProgramState::name(const std::string& uniformName, __VA_ARGS__) {                       \
        if (UniformValue* v = uniformOrWarn(uniformName)) {                                        \
            v->setter;                                                                             \
        }                                                                                          \
    }                                                                                              \
    void GLProgramState::name(GLint uniformLocation, __VA_ARGS__) {                                \
        if (UniformValue* v = uniformOrWarn(uniformLocation)) {                                    \
            v->setter;                                                                             \
        }                                                                                          \
    }

// Each line makes two methods. An unknown name or location logs a warning and changes nothing, so
// a uniform missing from the shader does not stop the caller.
TESS_STATE_SETTER(setUniformInt, setInt(value), int value)
TESS_STATE_SETTER(setUniformFloat, setFloat(value), float value)
TESS_STATE_SETTER(setUniformFloatv, setFloatv(size, pointer), ssize_t size, const float* pointer)
TESS_STATE_SETTER(setUniformVec2, setVec2(value), const Vec2& value)
TESS_STATE_SETTER(setUniformVec2v, setVec2v(size, pointer), ssize_t size, const Vec2* pointer)
TESS_STATE_SETTER(setUniformVec3, setVec3(value), const Vec3& value)
TESS_STATE_SETTER(setUniformVec3v, setVec3v(size, pointer), ssize_t size, const Vec3* pointer)
TESS_STATE_SETTER(setUniformVec4, setVec4(value), const Vec4& value)
TESS_STATE_SETTER(setUniformVec4v, setVec4v(size, pointer), ssize_t size, const Vec4* pointer)
TESS_STATE_SETTER(setUniformMat4, setMat4(value), const Mat4& value)
TESS_STATE_SETTER(setUniformCallback, setCallback(callback), const UniformValue::Callback& callback)
#undef TESS_STATE_SETTER

void GLProgramState::assignTexture(UniformValue* value, const std::string& samplerName, GLuint textureId) {
    // A sampler keeps its unit for as long as the state lives. If the next free unit is 4, the
    // first sampler gets 4 and the second 5; a new texture for the first goes to 4 again and uses
    // up no further unit.
    auto unit = _textureUnitsByName.find(samplerName);
    if (unit != _textureUnitsByName.end()) {
        value->setTexture(textureId, static_cast<GLuint>(unit->second));
        return;
    }
    // Checked before anything is stored, so the counter never passes the limit.
    TESS_CHECK(_nextTextureUnit < kTextureUnitLimit, "No texture unit left for another sampler");
    value->setTexture(textureId, static_cast<GLuint>(_nextTextureUnit));
    _textureUnitsByName[samplerName] = _nextTextureUnit;
    ++_nextTextureUnit;
}

void GLProgramState::setUniformTexture(const std::string& uniformName, GLuint textureId) {
    if (UniformValue* value = uniformOrWarn(uniformName)) {
        assignTexture(value, uniformName, textureId);
    }
}

void GLProgramState::setUniformTexture(GLint uniformLocation, GLuint textureId) {
    UniformValue* value = uniformOrWarn(uniformLocation);
    if (value && value->_uniform) {
        // Uses the record's name as the key, so a sampler set once by name and once by location
        // shares one unit.
        assignTexture(value, value->_uniform->name, textureId);
    }
}

void GLProgramState::setUniformTexture(const std::string& uniformName, Texture2D* texture) {
    TESS_CHECK(texture, "Invalid texture");
    // Only the GL name is kept and no reference is taken here, so the caller keeps the texture
    // alive while the state uses it.
    setUniformTexture(uniformName, texture->getName());
}

void GLProgramState::setUniformTexture(GLint uniformLocation, Texture2D* texture) {
    TESS_CHECK(texture, "Invalid texture");
    setUniformTexture(uniformLocation, texture->getName());
}

void GLProgramState::setNodeBinding(Node* target) {
    TESS_CHECK(target, "must be non-null");
    _nodeBinding = target;
    // Iterates over a copy, because a resolver receives this state and may call
    // setParameterAutoBinding, which changes the map.
    const auto bindings = _autoBindings;
    for (const auto& binding : bindings) {
        applyAutoBinding(binding.first, binding.second);
    }
}

void GLProgramState::setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
    _autoBindings[uniformName] = autoBinding;
    // Without a node the pair is just remembered, and setNodeBinding resolves it later.
    if (_nodeBinding) {
        applyAutoBinding(uniformName, autoBinding);
    }
}

void GLProgramState::applyAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
    // The copy keeps the loop valid if a resolver registers another one during its call; the new
    // one is asked from the next binding on.
    const auto resolvers = customAutoBindingResolvers();
    for (AutoBindingResolver* resolver : resolvers) {
        // Resolvers are asked in the order they registered, and the first to return true ends the
        // search. If none does, the uniform keeps its value.
        if (resolver->resolveAutoBinding(this, _nodeBinding, uniformName, autoBinding)) {
            return;
        }
    }
}

// ---- GLProgramStateCache ---------------------------------------------------

GLProgramStateCache* GLProgramStateCache::s_instance = nullptr;

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (!s_instance) {
        s_instance = new (std::nothrow) GLProgramStateCache();
    }
    return s_instance;
}

void GLProgramStateCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

GLProgramStateCache::~GLProgramStateCache() {
    removeAllGLProgramState();
}

// Callers with the same program get the same state, so a uniform set by one is seen by the others;
// clone() or create() gives a separate one. The cache owns the reference from new, and a caller
// that keeps the state has to retain it.
GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    auto found = _statesByProgram.find(program);
    if (found != _statesByProgram.end()) {
        return found->second;
    }
    GLProgramState* state = new (std::nothrow) GLProgramState();
    if (!state) {
        return nullptr;
    }
    if (!state->init(program)) {
        state->release();
        return nullptr;
    }
    _statesByProgram[program] = state;
    return state;
}

void GLProgramStateCache::removeUnusedGLProgramState() {
    for (auto it = _statesByProgram.begin(); it != _statesByProgram.end();) {
        // A count of 1 is the cache's own reference, so no one else holds the state. Removing it
        // also gives up the state's reference to its program.
        if (it->second->getReferenceCount() == 1) {
            log("tess: GLProgramStateCache: removing unused GLProgramState");
            GLProgramState* state = it->second;
            // erase returns the next valid iterator, which is why the state is saved first and
            // released afterwards.
            it = _statesByProgram.erase(it);
            state->release();
        } else {
            ++it;
        }
    }
}

void GLProgramStateCache::removeAllGLProgramState() {
    // The map is emptied before the first release, so code that reaches the cache during a state's
    // destruction finds no half-released entry. The clear is needed because a moved-from map is
    // not guaranteed to be empty.
    auto states = std::move(_statesByProgram);
    _statesByProgram.clear();
    for (auto& entry : states) {
        entry.second->release();
    }
}

} // namespace tess
