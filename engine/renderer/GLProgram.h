// One OpenGL program built from a vertex and a fragment shader in GLSL.
//
// Both stages are compiled with the built-in uniform header
// (TESS_SHADER_UNIFORMS: TS_PMatrix ... TS_Texture3) and optional defines
// in front; the predefined attribute names are bound to fixed indices
// before linking; the linked program's active attributes and user uniforms
// are kept by name at stable addresses (program states hold pointers to
// them across rebuilds); thirteen built-in uniforms are located and set
// before a draw. Every uniform setter goes through a per-location value
// cache that skips the OpenGL call for an unchanged value.
//
// The built-in matrices and the frame time come from the Director, reached
// through setBuiltinSource; without a registered source the matrices are
// the identity and the time is 0.
//
// Main thread only (the thread that owns the GL context). Failures: a stage
// that does not compile, or a program that does not link, is logged with
// OpenGL's info log; the create functions then return null.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Mat4.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace tess {

struct VertexAttrib {
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

struct Uniform {
    GLint location = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name; // without an array suffix
};

extern const char* TESS_SHADER_UNIFORMS;
extern const std::string EMPTY_DEFINE;

// "A;B 1" becomes "#define A\n#define B 1\n"; empty stays empty.
std::string replaceDefines(const std::string& compileTimeDefines);
std::string logForOpenGLShader(GLuint shader);
std::string logForOpenGLProgram(GLuint program);
// rand() / 2^31 in single precision: 0 to 1, both included.
float rand_0_1();

class GLProgram : public Ref {
public:
    enum {
        ATTRIB_INDEX_POSITION,
        ATTRIB_INDEX_COLOR,
        ATTRIB_INDEX_TEX_COORD,
        ATTRIB_INDEX_TEX_COORD1,
        ATTRIB_INDEX_TEX_COORD2,
        ATTRIB_INDEX_TEX_COORD3,
        ATTRIB_INDEX_NORMAL,
        ATTRIB_INDEX_BLEND_WEIGHT,
        ATTRIB_INDEX_BLEND_INDEX,
        ATTRIB_INDEX_MAX,
    };

    enum {
        UNIFORM_INDEX_AMBIENT_COLOR,
        UNIFORM_INDEX_P_MATRIX,
        UNIFORM_INDEX_MV_MATRIX,
        UNIFORM_INDEX_MVP_MATRIX,
        UNIFORM_INDEX_NORMAL_MATRIX,
        UNIFORM_INDEX_TIME,
        UNIFORM_INDEX_SIN_TIME,
        UNIFORM_INDEX_COS_TIME,
        UNIFORM_INDEX_RANDOM01,
        UNIFORM_INDEX_SAMPLER0,
        UNIFORM_INDEX_SAMPLER1,
        UNIFORM_INDEX_SAMPLER2,
        UNIFORM_INDEX_SAMPLER3,
        UNIFORM_INDEX_COUNT,
    };

    // Keys of the built-in programs (GLProgramCache).
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* SHADER_NAME_POSITION_COLOR;
    static const char* SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE;
    static const char* SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE;
    static const char* SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* SHADER_NAME_POSITION_U_COLOR;
    static const char* SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* SHADER_NAME_POSITION_GRAYSCALE;
    static const char* SHADER_NAME_LABEL_NORMAL;
    static const char* SHADER_NAME_LABEL_OUTLINE;
    static const char* SHADER_3D_POSITION;
    static const char* SHADER_3D_POSITION_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_TEXTURE;
    static const char* SHADER_3D_POSITION_NORMAL;
    static const char* SHADER_3D_POSITION_NORMAL_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_NORMAL_TEXTURE;
    static const char* SHADER_3D_PARTICLE_TEXTURE;
    static const char* SHADER_3D_PARTICLE_COLOR;
    static const char* SHADER_3D_SKYBOX;
    static const char* SHADER_3D_TERRAIN;
    static const char* SHADER_CAMERA_CLEAR;

    static const char* UNIFORM_NAME_AMBIENT_COLOR;
    static const char* UNIFORM_NAME_P_MATRIX;
    static const char* UNIFORM_NAME_MV_MATRIX;
    static const char* UNIFORM_NAME_MVP_MATRIX;
    static const char* UNIFORM_NAME_NORMAL_MATRIX;
    static const char* UNIFORM_NAME_TIME;
    static const char* UNIFORM_NAME_SIN_TIME;
    static const char* UNIFORM_NAME_COS_TIME;
    static const char* UNIFORM_NAME_RANDOM01;
    static const char* UNIFORM_NAME_SAMPLER0;
    static const char* UNIFORM_NAME_SAMPLER1;
    static const char* UNIFORM_NAME_SAMPLER2;
    static const char* UNIFORM_NAME_SAMPLER3;
    static const char* UNIFORM_NAME_ALPHA_TEST_VALUE;

    static const char* ATTRIBUTE_NAME_COLOR;
    static const char* ATTRIBUTE_NAME_POSITION;
    static const char* ATTRIBUTE_NAME_TEX_COORD;
    static const char* ATTRIBUTE_NAME_TEX_COORD1;
    static const char* ATTRIBUTE_NAME_TEX_COORD2;
    static const char* ATTRIBUTE_NAME_TEX_COORD3;
    static const char* ATTRIBUTE_NAME_NORMAL;
    static const char* ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* ATTRIBUTE_NAME_BLEND_INDEX;

    // What the program reads of the Director for its built-ins; any null
    // member reads as the identity matrix, 0 frames or a 0 s interval.
    struct BuiltinSource {
        Mat4 (*projectionMatrix)() = nullptr; // top of the projection stack
        Mat4 (*modelViewMatrix)() = nullptr;  // top of the model-view stack
        unsigned int (*totalFrames)() = nullptr;
        float (*animationInterval)() = nullptr; // seconds
    };
    static void setBuiltinSource(const BuiltinSource& source);

    // Compiled, linked and located, autoreleased; null when a stage does not
    // compile or the program does not link (both logged). A null source
    // leaves its stage out.
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeDefines);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines);

    GLProgram();
    ~GLProgram() override;

    [[nodiscard]] bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    [[nodiscard]] bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                          const std::string& compileTimeDefines);
    [[nodiscard]] bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    [[nodiscard]] bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                         const std::string& compileTimeDefines);

    // False, with the program's info log logged, when linking fails.
    [[nodiscard]] bool link();
    // Locates the built-ins and binds TS_Texture0..3 to units 0..3; leaves
    // this program current.
    void updateUniforms();
    // Forgets the GL names, built-in locations and cached values without an
    // OpenGL call, so the same object can be built again; the attribute
    // and uniform records stay.
    void reset();

    void use();
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);

    VertexAttrib* getVertexAttrib(const std::string& name);
    Uniform* getUniform(const std::string& name);
    GLint getAttribLocation(const std::string& attributeName) const;
    GLint getUniformLocation(const std::string& attributeName) const;
    GLint getUniformLocationForName(const char* name) const;
    void bindAttribLocation(const std::string& attributeName, GLuint index) const;

    // True when the value differs from the one cached for the location (and
    // caches it); a negative location is never sent.
    bool updateUniformLocation(GLint location, const GLvoid* data, unsigned int bytes);

    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith2i(GLint location, GLint i1, GLint i2);
    void setUniformLocationWith3i(GLint location, GLint i1, GLint i2, GLint i3);
    void setUniformLocationWith4i(GLint location, GLint i1, GLint i2, GLint i3, GLint i4);
    void setUniformLocationWith2iv(GLint location, GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith3iv(GLint location, GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith4iv(GLint location, GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);

    std::string getVertexShaderLog() const;
    std::string getFragmentShaderLog() const;
    std::string getProgramLog() const;
    virtual std::string getDescription() const;

    GLuint getProgram() const { return _program; }
    GLint getBuiltinUniformLocation(int index) const {
        return index >= 0 && index < UNIFORM_INDEX_COUNT ? _builtinUniformLocations[index] : -1;
    }
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return _uniformsByName; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribsByName; }

    struct flag_struct {
        unsigned int hasTime : 1;
        unsigned int hasNormalMatrix : 1;
        unsigned int hasMVPMatrix : 1;
        unsigned int hasMVMatrix : 1;
        unsigned int hasPMatrix : 1;
        unsigned int hasRandom01 : 1;
        flag_struct() : hasTime(0), hasNormalMatrix(0), hasMVPMatrix(0), hasMVMatrix(0), hasPMatrix(0), hasRandom01(0) {}
    };
    const flag_struct& getUsageFlags() const { return _usageFlags; }

protected:
    [[nodiscard]] bool compileShader(GLuint* shader, GLenum type, const GLchar* source);
    [[nodiscard]] bool compileShader(GLuint* shader, GLenum type, const GLchar* source,
                                     const std::string& convertedDefines);
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();
    void clearUniformValueCache();

    GLuint _program = 0;
    GLuint _vertexShader = 0;
    GLuint _fragmentShader = 0;
    GLint _builtinUniformLocations[UNIFORM_INDEX_COUNT] = {};
    flag_struct _usageFlags;
    std::unordered_map<std::string, Uniform> _uniformsByName;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribsByName;

    struct CachedValue {
        void* bytes = nullptr;
        unsigned int size = 0;
    };
    std::unordered_map<GLint, CachedValue> _uniformValueCache;
};

} // namespace tess
