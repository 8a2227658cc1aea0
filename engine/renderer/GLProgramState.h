// One use of a shader program: the values its user uniforms and vertex
// attributes take when something is drawn with it, the texture unit of
// each sampler, and an optional binding to the node that draws with it.
//
// States are usually shared per program through GLProgramStateCache
// (getOrCreateWithGLProgram); create, getOrCreateWithShaders and clone give
// states of their own. apply(modelView) makes the program current, sets
// its built-ins, points its custom attributes at their data and sends
// every stored uniform value (values reach GL only when they changed).
//
// Samplers named through setUniformTexture get units from 4 up (0 to 3
// belong to TS_Texture0..3); a state serves at most 12 sampler names, and a
// further one is a logged refusal.
//
// Main thread only (the thread that owns the GL context). Names a program
// does not have are logged warnings; misuse is a logged refusal.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
#include "engine/renderer/GLProgram.h"

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tess {

class Node;
class Texture2D;

class UniformValue {
public:
    enum class Kind { VALUE = 0, POINTER = 1, CALLBACK = 2 };
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue();
    UniformValue(Uniform* uniform, GLProgram* glprogram);

    void setInt(int value);
    void setFloat(float value);
    void setFloatv(ssize_t size, const float* pointer);
    void setVec2(const Vec2& value);
    void setVec2v(ssize_t size, const Vec2* pointer);
    void setVec3(const Vec3& value);
    void setVec3v(ssize_t size, const Vec3* pointer);
    void setVec4(const Vec4& value);
    void setVec4v(ssize_t size, const Vec4* pointer);
    void setMat4(const Mat4& value);
    void setCallback(const Callback& callback);
    void setTexture(GLuint textureId, GLuint textureUnit);

    void apply();

    Uniform* getUniform() const { return _uniform; }
    Kind getKind() const { return _kind; }

private:
    friend class GLProgramState;
    [[nodiscard]] bool hasType(GLenum type, const char* message) const;
    void setValueKind();

    Uniform* _uniform = nullptr;    // the program's record, not owned
    GLProgram* _program = nullptr;  // not owned
    Kind _kind = Kind::VALUE;
    union Storage {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
        struct {
            const float* pointer;
            GLsizei size;
        } floatv;
        unsigned char bytes[64];
    } _value;

    // Marks the frame when the value differs at the end of a setter from
    // the value at its start.
    class Changes {
    public:
        explicit Changes(const UniformValue& value);
        ~Changes();
        Changes(const Changes&) = delete;
        Changes& operator=(const Changes&) = delete;

    private:
        const UniformValue& _value;
        Kind _kind;
        Storage _before;
    };
    Callback _callback; // live when _kind is CALLBACK; copies get their own
};

class VertexAttribValue {
public:
    using Callback = std::function<void(VertexAttrib*)>;

    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttrib* vertexAttrib) : _vertexAttrib(vertexAttrib) {}

    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer);
    void setCallback(const Callback& callback);
    void apply();

    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    bool isEnabled() const { return _enabled; }

private:
    friend class GLProgramState;

    VertexAttrib* _vertexAttrib = nullptr; // the program's record, not owned
    bool _useCallback = false;
    bool _enabled = false;
    struct {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        GLvoid* pointer = nullptr;
    } _pointer;
    Callback _callback;
};

class GLProgramState : public Ref {
public:
    // Resolves a named automatic binding of a uniform against the bound
    // node. Resolvers register themselves while they live.
    class AutoBindingResolver {
    public:
        virtual ~AutoBindingResolver();
        virtual bool resolveAutoBinding(GLProgramState* state, Node* node, const std::string& uniformName,
                                        const std::string& autoBinding) = 0;

    protected:
        AutoBindingResolver();
    };

    static GLProgramState* create(GLProgram* glprogram);
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
    static GLProgramState* getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                  const std::string& compileTimeDefines);

    GLProgramState();
    ~GLProgramState() override;

    bool init(GLProgram* program);
    GLProgramState* clone() const;

    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    void setGLProgram(GLProgram* glprogram);
    GLProgram* getGLProgram() const { return _glprogram; }

    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    ssize_t getVertexAttribCount() const { return static_cast<ssize_t>(_attributeValues.size()); }
    void setVertexAttribCallback(const std::string& name, const VertexAttribValue::Callback& callback);
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, GLvoid* pointer);

    ssize_t getUniformCount() const { return static_cast<ssize_t>(_uniformValues.size()); }
    void setUniformInt(const std::string& uniformName, int value);
    void setUniformFloat(const std::string& uniformName, float value);
    void setUniformFloatv(const std::string& uniformName, ssize_t size, const float* pointer);
    void setUniformVec2(const std::string& uniformName, const Vec2& value);
    void setUniformVec2v(const std::string& uniformName, ssize_t size, const Vec2* pointer);
    void setUniformVec3(const std::string& uniformName, const Vec3& value);
    void setUniformVec3v(const std::string& uniformName, ssize_t size, const Vec3* pointer);
    void setUniformVec4(const std::string& uniformName, const Vec4& value);
    void setUniformVec4v(const std::string& uniformName, ssize_t size, const Vec4* pointer);
    void setUniformMat4(const std::string& uniformName, const Mat4& value);
    void setUniformCallback(const std::string& uniformName, const UniformValue::Callback& callback);
    void setUniformTexture(const std::string& uniformName, GLuint textureId);
    // A null texture is a logged refusal ("Invalid texture").
    void setUniformTexture(const std::string& uniformName, Texture2D* texture);

    void setUniformInt(GLint uniformLocation, int value);
    void setUniformFloat(GLint uniformLocation, float value);
    void setUniformFloatv(GLint uniformLocation, ssize_t size, const float* pointer);
    void setUniformVec2(GLint uniformLocation, const Vec2& value);
    void setUniformVec2v(GLint uniformLocation, ssize_t size, const Vec2* pointer);
    void setUniformVec3(GLint uniformLocation, const Vec3& value);
    void setUniformVec3v(GLint uniformLocation, ssize_t size, const Vec3* pointer);
    void setUniformVec4(GLint uniformLocation, const Vec4& value);
    void setUniformVec4v(GLint uniformLocation, ssize_t size, const Vec4* pointer);
    void setUniformMat4(GLint uniformLocation, const Mat4& value);
    void setUniformCallback(GLint uniformLocation, const UniformValue::Callback& callback);
    void setUniformTexture(GLint uniformLocation, GLuint textureId);
    void setUniformTexture(GLint uniformLocation, Texture2D* texture);

    // Null when the program has no such user uniform or attribute.
    UniformValue* getUniformValue(const std::string& uniformName);
    UniformValue* getUniformValue(GLint uniformLocation);
    VertexAttribValue* getVertexAttribValue(const std::string& attributeName);

    // Whether every fragment its program writes has alpha 1: a quad drawn
    // with it, blended by that alpha, replaces what lies under it. A new
    // program (setGLProgram) is not said to be.
    void setOpaqueOutput(bool opaque) { _opaqueOutput = opaque; }
    bool isOpaqueOutput() const { return _opaqueOutput; }

    void setNodeBinding(Node* target);
    Node* getNodeBinding() const { return _nodeBinding; }
    void setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    void applyAutoBinding(const std::string& uniformName, const std::string& autoBinding);

private:
    void resetGLProgram();
    void updateUniformsAndAttributes();
    void assignTexture(UniformValue* value, const std::string& samplerName, GLuint textureId);
    // Finds the value by name or location, or logs the matching warning.
    UniformValue* uniformOrWarn(const std::string& uniformName);
    UniformValue* uniformOrWarn(GLint uniformLocation);

    static std::vector<AutoBindingResolver*>& customAutoBindingResolvers();

    bool _valuesDirty = true;
    bool _opaqueOutput = false;
    std::unordered_map<std::string, GLint> _uniformLocationsByName;
    std::unordered_map<GLint, UniformValue> _uniformValues;
    std::unordered_map<std::string, VertexAttribValue> _attributeValues;
    std::unordered_map<std::string, int> _textureUnitsByName;
    int _nextTextureUnit = 4; // units 0 to 3 belong to TS_Texture0..3
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr; // retained
    Node* _nodeBinding = nullptr;    // not retained
    std::unordered_map<std::string, std::string> _autoBindings;
};

// The shared program state of every program, one per program.
class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    static void destroyInstance();

    GLProgramState* getGLProgramState(GLProgram* program);
    void removeUnusedGLProgramState();
    void removeAllGLProgramState();

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    static GLProgramStateCache* s_instance;
    std::unordered_map<GLProgram*, GLProgramState*> _statesByProgram; // each retained
};

} // namespace tess
