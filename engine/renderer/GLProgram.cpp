/*
 * Builds an OpenGL shader program from source text or files and feeds its uniforms. Creation
 * compiles the stages, attaches them, fixes attribute indices, links, reads back the active
 * attributes and uniforms, and looks up the built-in uniforms, in that order, since each step
 * needs the one before. Every uniform setter passes through a per-location copy of the last bytes
 * sent, so GL is called only when the value differs. Those setters write to whichever program is
 * current, so use() must come before them. The callbacks that supply matrices and time are shared
 * by all programs.
 */
#include "engine/renderer/GLProgram.h"

#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/GLStateCache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace tess {

// Text put in front of each shader source by compileShader(), so shaders may use these uniforms
// without declaring them. Those a shader does not use are not active after linking; their location
// is -1 and updateUniforms() leaves their flags off.
const char* TESS_SHADER_UNIFORMS =
    "uniform mat4 TS_PMatrix;\n"
    "uniform mat4 TS_MVMatrix;\n"
    "uniform mat4 TS_MVPMatrix;\n"
    "uniform mat3 TS_NormalMatrix;\n"
    "uniform vec4 TS_Time;\n"
    "uniform vec4 TS_SinTime;\n"
    "uniform vec4 TS_CosTime;\n"
    "uniform vec4 TS_Random01;\n"
    "uniform sampler2D TS_Texture0;\n"
    "uniform sampler2D TS_Texture1;\n"
    "uniform sampler2D TS_Texture2;\n"
    "uniform sampler2D TS_Texture3;\n"
    "//CC INCLUDES END\n\n";

const std::string EMPTY_DEFINE;

const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV = "ShaderPositionTextureColorAlphaTest_NoMV";
const char* GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE = "ShaderPositionColorTexAsPointsize";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* GLProgram::SHADER_NAME_POSITION_GRAYSCALE = "ShaderUIGrayScale";
const char* GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
const char* GLProgram::SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
const char* GLProgram::SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
const char* GLProgram::SHADER_3D_SKYBOX = "Shader3DSkybox";
const char* GLProgram::SHADER_3D_TERRAIN = "Shader3DTerrain";
const char* GLProgram::SHADER_CAMERA_CLEAR = "ShaderCameraClear";

// These spellings must match the declarations in TESS_SHADER_UNIFORMS: a mismatch raises no error,
// the lookup just gives -1 and the value is never sent. The ambient colour is not declared there,
// so a shader that wants it declares it itself.
const char* GLProgram::UNIFORM_NAME_AMBIENT_COLOR = "TS_AmbientColor";
const char* GLProgram::UNIFORM_NAME_P_MATRIX = "TS_PMatrix";
const char* GLProgram::UNIFORM_NAME_MV_MATRIX = "TS_MVMatrix";
const char* GLProgram::UNIFORM_NAME_MVP_MATRIX = "TS_MVPMatrix";
const char* GLProgram::UNIFORM_NAME_NORMAL_MATRIX = "TS_NormalMatrix";
const char* GLProgram::UNIFORM_NAME_TIME = "TS_Time";
const char* GLProgram::UNIFORM_NAME_SIN_TIME = "TS_SinTime";
const char* GLProgram::UNIFORM_NAME_COS_TIME = "TS_CosTime";
const char* GLProgram::UNIFORM_NAME_RANDOM01 = "TS_Random01";
const char* GLProgram::UNIFORM_NAME_SAMPLER0 = "TS_Texture0";
const char* GLProgram::UNIFORM_NAME_SAMPLER1 = "TS_Texture1";
const char* GLProgram::UNIFORM_NAME_SAMPLER2 = "TS_Texture2";
const char* GLProgram::UNIFORM_NAME_SAMPLER3 = "TS_Texture3";
// Not among the names updateUniforms() looks up, and its TS_ prefix keeps it out of the table
// getUniform() reads. Its location has to be asked of GL by name.
const char* GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "TS_alpha_value";

// A shader input gets its fixed index only if it is spelled exactly like one of the names listed
// in attributeLocations().
const char* GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";

namespace {

constexpr const char* kSourceUnit = "engine/renderer/GLProgram";
// Room for the info log quoted when a program has no active entries.
constexpr GLsizei kLinkLogCapacity = 1024;

// Reads a single error flag and only logs it; the caller carries on. The line argument is just a
// number printed to tell one check from another.
void checkGLError(const char* operation, int line) {
    GLenum error = glGetError();
    if (error) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, kSourceUnit, operation, line);
    }
}

// One set of callbacks for all programs, constructed on first use, so it exists however early
// setBuiltinSource() is called. Callbacks may be unset, so readers test each before calling it.
GLProgram::BuiltinSource& builtinSource() {
    static GLProgram::BuiltinSource source;
    return source;
}

struct AttributeLocation {
    // Not owned: points at the string constants above, which live as long as the process.
    const char* name;
    GLuint index;
};

// The names every vertex layout of the engine feeds at fixed indices; the
// skinning attributes are left to the linker.
const std::vector<AttributeLocation>& attributeLocations() {
    static const std::vector<AttributeLocation> attribute_locations = {
        {GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::ATTRIB_INDEX_POSITION},
        {GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::ATTRIB_INDEX_COLOR},
        {GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::ATTRIB_INDEX_TEX_COORD},
        {GLProgram::ATTRIBUTE_NAME_TEX_COORD1, GLProgram::ATTRIB_INDEX_TEX_COORD1},
        {GLProgram::ATTRIBUTE_NAME_TEX_COORD2, GLProgram::ATTRIB_INDEX_TEX_COORD2},
        {GLProgram::ATTRIBUTE_NAME_TEX_COORD3, GLProgram::ATTRIB_INDEX_TEX_COORD3},
        {GLProgram::ATTRIBUTE_NAME_NORMAL, GLProgram::ATTRIB_INDEX_NORMAL},
    };
    return attribute_locations;
}

// Shared by shaders and programs, whose query functions have the same shapes; the caller passes
// the matching pair. These are GL entry points loaded at run time, so they must be loaded before
// this is called.
std::string readInfoLog(GLuint object, void(GLAPIENTRY* getParameter)(GLuint, GLenum, GLint*),
                        void(GLAPIENTRY* getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    // Also covers a query that failed, since length then keeps its initial 0.
    if (length <= 0) {
        return std::string();
    }
    // GL's length already counts the terminator; the extra byte guarantees one even if the driver
    // writes none. For a reported length of 6 the buffer holds 7 bytes and index 6 is set to zero.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    GLsizei written = 0;
    getLog(object, length, &written, buffer.data());
    buffer[static_cast<size_t>(length)] = '\0';
    return std::string(buffer.data());
}

// Drains the error flag so a later check sees only its own errors.
void discardPendingGLErrors() {
    // The cap matters: without a usable context glGetError can go on returning an error, and an
    // open loop would never end.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace

// Turns a list separated by ';' into preprocessor lines: "A 1;B" becomes "#define A 1", a line
// break, "#define B" and a final line break. The separator stands between entries, not after the
// last one.
std::string replaceDefines(const std::string& compileTimeDefines) {
    if (compileTimeDefines.empty()) {
        return std::string();
    }
    std::string text = "#define " + compileTimeDefines;
    size_t position;
    // Ends because the replacement text contains no ';', so each pass removes one. The search
    // restarts from the front each time.
    while ((position = text.find(';')) != std::string::npos) {
        text.replace(position, 1, "\n#define ");
    }
    text += "\n";
    return text;
}

std::string logForOpenGLShader(GLuint shader) {
    return readInfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string logForOpenGLProgram(GLuint program) {
    return readInfoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

// Draws from the C library's shared rand() sequence, so each call advances it for other users too,
// and the seed set through srand decides the values.
float rand_0_1() {
    return static_cast<float>(std::rand()) / 2147483648.0f;
}

// Replaces the whole set at once: a callback left unset in source is unset afterwards, even if it
// was set before. All programs see the change at their next setUniformsForBuiltins().
void GLProgram::setBuiltinSource(const BuiltinSource& source) {
    builtinSource() = source;
}

namespace {

// Common path of the create functions. init receives the new program and must leave it compiled
// and attached; the result is either fully linked with its built-ins looked up, or null.
template <typename Init>
GLProgram* createBuilt(Init init) {
    GLProgram* program = new (std::nothrow) GLProgram();
    if (!program) {
        return nullptr;
    }
    if (init(program) && program->link()) {
        // Must follow link(): uniform locations exist only in a linked program. This also makes
        // the new program the current one.
        program->updateUniforms();
        // The caller gets an autoreleased object and must retain it to keep it.
        program->autorelease();
        return program;
    }
    // Covers a failed init as well as a failed link. The destructor copes with either stage of
    // construction because it tests each handle for zero.
    program->release();
    return nullptr;
}

} // namespace

GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray) {
    return createWithByteArrays(vShaderByteArray, fShaderByteArray, EMPTY_DEFINE);
}

GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeDefines) {
    // Capturing by reference is sound because createBuilt() runs the lambda before it returns and
    // does not keep it.
    return createBuilt([&](GLProgram* program) {
        return program->initWithByteArrays(vShaderByteArray, fShaderByteArray, compileTimeDefines);
    });
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename) {
    return createWithFilenames(vShaderFilename, fShaderFilename, EMPTY_DEFINE);
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines) {
    return createBuilt([&](GLProgram* program) {
        return program->initWithFilenames(vShaderFilename, fShaderFilename, compileTimeDefines);
    });
}

GLProgram::GLProgram() = default;

// Needs the GL context current. Shader handles are nonzero here only if link() did not get as far
// as deleting them, for instance after a compile error; after reset() all handles are zero and no
// GL object is deleted.
GLProgram::~GLProgram() {
    if (_vertexShader) {
        glDeleteShader(_vertexShader);
    }
    if (_fragmentShader) {
        glDeleteShader(_fragmentShader);
    }
    _vertexShader = _fragmentShader = 0;
    if (_program) {
        GL::deleteProgram(_program);
    }
    clearUniformValueCache();
}

bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray) {
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, EMPTY_DEFINE);
}

// Creates the program object, compiles the stages and attaches them, but does not link, so that
// bindAttribLocation() can still be called before link(). On failure the handles already made stay
// in the members for the destructor to delete.
bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                   const std::string& compileTimeDefines) {
    _program = glCreateProgram();
    checkGLError("initWithByteArrays", 226);

    // Converted once here, because compileShader() expects finished #define lines and not the ';'
    // list.
    const std::string defines = replaceDefines(compileTimeDefines);
    _vertexShader = _fragmentShader = 0;

    // A null source skips the stage without failing; its handle stays zero and nothing is attached
    // for it.
    if (vShaderByteArray && !compileShader(&_vertexShader, GL_VERTEX_SHADER, vShaderByteArray, defines)) {
        log("tess: ERROR: Failed to compile vertex shader");
        return false;
    }
    if (fShaderByteArray && !compileShader(&_fragmentShader, GL_FRAGMENT_SHADER, fShaderByteArray, defines)) {
        log("tess: ERROR: Failed to compile fragment shader");
        return false;
    }

    if (_vertexShader) {
        glAttachShader(_program, _vertexShader);
    }
    checkGLError("initWithByteArrays", 258);
    if (_fragmentShader) {
        glAttachShader(_program, _fragmentShader);
    }
    // Cached values describe the uniforms of an earlier GL program; kept, they could suppress the
    // first upload to this one.
    clearUniformValueCache();
    checkGLError("initWithByteArrays", 267);
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename) {
    return initWithFilenames(vShaderFilename, fShaderFilename, EMPTY_DEFINE);
}

// Both sources reach initWithByteArrays() as c_str(), which is never null, so unlike with byte
// arrays a stage cannot be left out here.
bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeDefines) {
    FileUtils* files = FileUtils::getInstance();
    const std::string vertexSource = files->getStringFromFile(files->fullPathForFilename(vShaderFilename));
    const std::string fragmentSource = files->getStringFromFile(files->fullPathForFilename(fShaderFilename));
    return initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str(), compileTimeDefines);
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source) {
    return compileShader(shader, type, source, EMPTY_DEFINE);
}

// convertedDefines must already have gone through replaceDefines(). The shader handle is written
// even when compiling fails, and then remains the caller's to delete.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source,
                              const std::string& convertedDefines) {
    if (!source) {
        return false;
    }
    // Order matters: the uniform declarations come first, then the defines, so that both are in
    // effect throughout the source.
    const GLchar* sources[] = {TESS_SHADER_UNIFORMS, convertedDefines.c_str(), source};
    *shader = glCreateShader(type);
    // The null length array tells GL that all three strings are zero-terminated. GL copies them,
    // so they need not outlive the call.
    glShaderSource(*shader, 3, sources, nullptr);
    glCompileShader(*shader);

    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status) {
        return status == GL_TRUE;
    }
    GLint sourceLength = 0;
    // The text is read back from GL so that the log shows what was really compiled, declarations
    // and defines included, and not just the caller's part.
    glGetShaderiv(*shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
    std::vector<GLchar> joined(static_cast<size_t>(sourceLength > 0 ? sourceLength : 0) + 1, '\0');
    glGetShaderSource(*shader, sourceLength, nullptr, joined.data());
    log("tess: ERROR: Failed to compile shader:\n%s", joined.data());
    log("tess: %s", logForOpenGLShader(*shader).c_str());
    return false;
}

// Only matters before glLinkProgram: GL applies these bindings at the next link. Binding a name
// the shader does not have is harmless.
void GLProgram::bindPredefinedVertexAttribs() {
    for (const AttributeLocation& attribute : attributeLocations()) {
        glBindAttribLocation(_program, attribute.index, attribute.name);
    }
}

// Expects the stages to be attached already. Returns whether GL linked the program; the attribute
// and uniform tables are filled only on success, while the shader objects are given up either way.
bool GLProgram::link() {
    TESS_CHECK(_program != 0, "Cannot link invalid program", false);

    bindPredefinedVertexAttribs();
    glLinkProgram(_program);

    // A failed link must not pass for a working program: it would draw
    // nothing while its creator believes it built.
    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    const bool linked = status == GL_TRUE;
    if (linked) {
        parseVertexAttribs();
        parseUniforms();
    } else {
        log("tess: ERROR: Failed to link program: %s", logForOpenGLProgram(_program).c_str());
    }

    // A linked program no longer needs its shader objects. While still attached they are only
    // marked, and GL frees them together with the program. Zeroing the handles keeps the
    // destructor from deleting them twice.
    if (_vertexShader) {
        glDeleteShader(_vertexShader);
    }
    if (_fragmentShader) {
        glDeleteShader(_fragmentShader);
    }
    _vertexShader = _fragmentShader = 0;
    return linked;
}

// Fills the table behind getVertexAttrib(). A program with no active attributes is logged but not
// treated as a failure: link() still returns true.
void GLProgram::parseVertexAttribs() {
    GLint activeAttributes = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
    if (activeAttributes <= 0) {
        GLchar errorLog[kLinkLogCapacity] = {};
        glGetProgramInfoLog(_program, kLinkLogCapacity, nullptr, errorLog);
        log("Error linking shader program: '%s'\n", errorLog);
        return;
    }
    GLint length = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &length);
    if (length <= 0) {
        return;
    }
    // One buffer serves every name, as GL reports the longest one, terminator included.
    std::vector<GLchar> name(static_cast<size_t>(length) + 1);
    for (GLint i = 0; i < activeAttributes; ++i) {
        VertexAttrib attribute;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), length, nullptr, &attribute.size, &attribute.type,
                          name.data());
        name[static_cast<size_t>(length)] = '\0';
        attribute.name = name.data();
        // The loop counter i numbers the active attributes and is not the index vertex data is
        // bound to, so the real one is asked for by name.
        attribute.index = static_cast<GLuint>(glGetAttribLocation(_program, name.data()));
        _vertexAttribsByName[attribute.name] = attribute;
    }
}

// Fills the table behind getUniform() with the shader's own uniforms. As with attributes, finding
// none is only logged.
void GLProgram::parseUniforms() {
    GLint activeUniforms = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &activeUniforms);
    if (activeUniforms <= 0) {
        GLchar errorLog[kLinkLogCapacity] = {};
        glGetProgramInfoLog(_program, kLinkLogCapacity, nullptr, errorLog);
        log("Error linking shader program: '%s'\n", errorLog);
        return;
    }
    GLint length = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &length);
    if (length <= 0) {
        return;
    }
    // An error left by unrelated earlier work must not be taken for one of
    // the location queries below.
    discardPendingGLErrors();
    std::vector<GLchar> name(static_cast<size_t>(length) + 1);
    for (GLint i = 0; i < activeUniforms; ++i) {
        Uniform uniform;
        glGetActiveUniform(_program, static_cast<GLuint>(i), length, nullptr, &uniform.size, &uniform.type,
                           name.data());
        name[static_cast<size_t>(length)] = '\0';
        // Names with the engine's prefix stay out of the table; updateUniforms() looks up the
        // built-in ones separately. getUniform() therefore returns null for them.
        if (std::strncmp("TS_", name.data(), 3) == 0) {
            continue;
        }
        // GL reports an array with its first index, so "u_weights[0]" is stored as "u_weights".
        // The location of the bare name is that of element 0.
        if (length > 3) {
            char* bracket = std::strrchr(name.data(), '[');
            if (bracket) {
                *bracket = '\0';
            }
        }
        uniform.name = name.data();
        uniform.location = glGetUniformLocation(_program, name.data());
        // Tied to the query just above, because older errors were drained before the loop. A
        // uniform whose query failed is left out of the table.
        GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            log("error: 0x%x", static_cast<unsigned int>(error));
            assertFailed("__gl_error_code == GL_NO_ERROR");
            continue;
        }
        _uniformsByName[uniform.name] = uniform;
    }
}

// Run after link(). Records where the built-in uniforms are and which are in use, so that
// setUniformsForBuiltins() can skip computing values no shader reads, then points the samplers at
// their texture units.
void GLProgram::updateUniforms() {
    // The order must follow the UNIFORM_INDEX_ constants: the location of names[i] is stored at
    // index i and read back through those constants. A name out of place would send one uniform's
    // value to another.
    static const char* const names[UNIFORM_INDEX_COUNT] = {
        UNIFORM_NAME_AMBIENT_COLOR, UNIFORM_NAME_P_MATRIX, UNIFORM_NAME_MV_MATRIX, UNIFORM_NAME_MVP_MATRIX,
        UNIFORM_NAME_NORMAL_MATRIX, UNIFORM_NAME_TIME,     UNIFORM_NAME_SIN_TIME,  UNIFORM_NAME_COS_TIME,
        UNIFORM_NAME_RANDOM01,      UNIFORM_NAME_SAMPLER0, UNIFORM_NAME_SAMPLER1,  UNIFORM_NAME_SAMPLER2,
        UNIFORM_NAME_SAMPLER3,
    };
    for (int i = 0; i < UNIFORM_INDEX_COUNT; ++i) {
        _builtinUniformLocations[i] = glGetUniformLocation(_program, names[i]);
    }
    const GLint* at = _builtinUniformLocations;
    _usageFlags.hasPMatrix = at[UNIFORM_INDEX_P_MATRIX] != -1;
    _usageFlags.hasMVMatrix = at[UNIFORM_INDEX_MV_MATRIX] != -1;
    _usageFlags.hasMVPMatrix = at[UNIFORM_INDEX_MVP_MATRIX] != -1;
    _usageFlags.hasNormalMatrix = at[UNIFORM_INDEX_NORMAL_MATRIX] != -1;
    // One flag for three uniforms, since they come from the same time value. Those of the three
    // that are absent have location -1, which the setters ignore.
    _usageFlags.hasTime =
        at[UNIFORM_INDEX_TIME] != -1 || at[UNIFORM_INDEX_SIN_TIME] != -1 || at[UNIFORM_INDEX_COS_TIME] != -1;
    _usageFlags.hasRandom01 = at[UNIFORM_INDEX_RANDOM01] != -1;

    // glUniform calls act on the current program, so this one has to be current before the
    // samplers are set.
    use();
    for (int k = 0; k < 4; ++k) {
        // Relies on the four sampler indices being consecutive. TS_Texture0 reads texture unit 0,
        // TS_Texture2 unit 2, and so on.
        const GLint location = at[UNIFORM_INDEX_SAMPLER0 + k];
        if (location != -1) {
            setUniformLocationWith1i(location, k);
        }
    }
}

// Forgets the GL handles without deleting anything in GL, so it suits only objects that are
// already gone; otherwise they would leak. The cached values are dropped as they describe those
// objects.
void GLProgram::reset() {
    _vertexShader = _fragmentShader = _program = 0;
    for (GLint& location : _builtinUniformLocations) {
        location = 0;
    }
    clearUniformValueCache();
}

void GLProgram::use() {
    GL::useProgram(_program);
}

// Uses the model-view matrix of the registered callback, or the identity when none is set.
void GLProgram::setUniformsForBuiltins() {
    const BuiltinSource& source = builtinSource();
    setUniformsForBuiltins(source.modelViewMatrix ? source.modelViewMatrix() : Mat4::IDENTITY);
}

// Needs updateUniforms() to have run and this program to be current. Call it again whenever the
// matrices or the time change; values equal to the last ones sent cost no GL call.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    const BuiltinSource& source = builtinSource();
    const Mat4 projection = source.projectionMatrix ? source.projectionMatrix() : Mat4::IDENTITY;
    const GLint* at = _builtinUniformLocations;

    if (_usageFlags.hasPMatrix) {
        setUniformLocationWithMatrix4fv(at[UNIFORM_INDEX_P_MATRIX], projection.m, 1);
    }
    if (_usageFlags.hasMVMatrix) {
        setUniformLocationWithMatrix4fv(at[UNIFORM_INDEX_MV_MATRIX], modelView.m, 1);
    }
    if (_usageFlags.hasMVPMatrix) {
        // Projection stands on the left so that a vertex is transformed by the model-view matrix
        // first.
        const Mat4 modelViewProjection = projection * modelView;
        setUniformLocationWithMatrix4fv(at[UNIFORM_INDEX_MVP_MATRIX], modelViewProjection.m, 1);
    }
    if (_usageFlags.hasNormalMatrix) {
        // Normals need the inverse transpose to stay perpendicular under uneven scaling: where the
        // model-view matrix scales x by 2, the normal matrix scales it by 0.5.
        Mat4 normal = modelView;
        // Elements 12 to 14 hold the translation, which must not affect directions.
        normal.m[12] = normal.m[13] = normal.m[14] = 0.0f;
        (void)normal.inverse(); // a singular matrix stays as it is
        normal.transpose();
        // Takes the first three entries of the first three columns; elements 3, 7 and 11 are the
        // fourth row, which a mat3 does not have.
        const GLfloat upperLeft[9] = {normal.m[0], normal.m[1], normal.m[2], normal.m[4], normal.m[5],
                                      normal.m[6], normal.m[8], normal.m[9], normal.m[10]};
        setUniformLocationWithMatrix3fv(at[UNIFORM_INDEX_NORMAL_MATRIX], upperLeft, 1);
    }
    if (_usageFlags.hasTime) {
        const unsigned int frames = source.totalFrames ? source.totalFrames() : 0u;
        const float interval = source.animationInterval ? source.animationInterval() : 0.0f;
        // Time counted in frames, not read from a clock. With 100 frames at an interval of 0.05 it
        // is 5, and TS_Time receives (0.5, 5, 10, 20).
        const float time = static_cast<float>(frames) * interval;
        const float eighth = static_cast<float>(time / 8.0);
        const float quarter = static_cast<float>(time / 4.0);
        const float half = static_cast<float>(time / 2.0);
        setUniformLocationWith4f(at[UNIFORM_INDEX_TIME], static_cast<float>(time / 10.0), time, time * 2.0f,
                                 time * 4.0f);
        setUniformLocationWith4f(at[UNIFORM_INDEX_SIN_TIME], eighth, quarter, half, std::sin(time));
        setUniformLocationWith4f(at[UNIFORM_INDEX_COS_TIME], eighth, quarter, half, std::cos(time));
    }
    if (_usageFlags.hasRandom01) {
        // Drawn into separate variables because C++ does not fix the order in which call arguments
        // are evaluated; this way x always gets the first draw.
        const float x = rand_0_1();
        const float y = rand_0_1();
        const float z = rand_0_1();
        const float w = rand_0_1();
        setUniformLocationWith4f(at[UNIFORM_INDEX_RANDOM01], x, y, z, w);
    }
}

// Null when the linked program has no such active attribute. The result points into the program's
// own table: do not free it or keep it beyond the program.
VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
    auto found = _vertexAttribsByName.find(name);
    return found != _vertexAttribsByName.end() ? &found->second : nullptr;
}

// Arrays are found by their bare name, without "[0]". Null means inactive, unknown or a TS_ name.
Uniform* GLProgram::getUniform(const std::string& name) {
    auto found = _uniformsByName.find(name);
    return found != _uniformsByName.end() ? &found->second : nullptr;
}

GLint GLProgram::getAttribLocation(const std::string& attributeName) const {
    return glGetAttribLocation(_program, attributeName.c_str());
}

// Asks GL each time instead of the table, so it also finds TS_ uniforms. Gives -1 for an inactive
// name, which the setters accept and ignore.
GLint GLProgram::getUniformLocation(const std::string& attributeName) const {
    return glGetUniformLocation(_program, attributeName.c_str());
}

GLint GLProgram::getUniformLocationForName(const char* name) const {
    TESS_CHECK(name != nullptr, "Invalid uniform name", -1);
    TESS_CHECK(_program != 0, "Invalid operation. Cannot get uniform location when program is not initialized", -1);
    return glGetUniformLocation(_program, name);
}

// Has no effect on a program already linked until it is linked again. For the names in
// attributeLocations() link() binds its own index afterwards, so this cannot move them.
void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index) const {
    glBindAttribLocation(_program, index, attributeName.c_str());
}

// Returns true when the caller must send the value to GL, and records it as sent. So call it only
// right before sending, with this program current; a value recorded but not sent would be
// suppressed next time.
bool GLProgram::updateUniformLocation(GLint location, const GLvoid* data, unsigned int bytes) {
    // GL gives -1 for uniforms that are not active; reporting them as unchanged lets callers set
    // them without testing.
    if (location < 0) {
        return false;
    }
    auto found = _uniformValueCache.find(location);
    if (found == _uniformValueCache.end()) {
        // malloc(0) may return null, which would look like a failure, so at least one byte is
        // asked for.
        void* copy = std::malloc(bytes ? bytes : 1);
        if (!copy) {
            return true; // nothing cached: send it anyway
        }
        std::memcpy(copy, data, bytes);
        _uniformValueCache.emplace(location, CachedValue{copy, bytes});
        return true;
    }
    CachedValue& cached = found->second;
    // A longer value than the one stored counts as changed without comparing: after one vec4 (16
    // bytes), an array of four (64 bytes) is sent outright.
    if (cached.size < bytes) {
        void* grown = std::realloc(cached.bytes, bytes);
        // A failed realloc leaves the old block valid and still owned by the entry, so it is
        // neither lost nor freed here.
        if (!grown) {
            return true;
        }
        cached.bytes = grown;
        std::memcpy(cached.bytes, data, bytes);
        cached.size = bytes;
        return true;
    }
    // Compares bytes, not numbers, so 0.0 and -0.0 count as different. For a value shorter than
    // the stored one only its own bytes are compared and replaced; the stored tail stays, just as
    // GL keeps the later array elements.
    if (std::memcmp(cached.bytes, data, bytes) == 0) {
        return false;
    }
    std::memcpy(cached.bytes, data, bytes);
    return true;
}

// The cache owns its blocks, obtained with malloc or realloc, hence free. Emptying the map
// afterwards makes a second call harmless.
void GLProgram::clearUniformValueCache() {
    for (auto& entry : _uniformValueCache) {
        std::free(entry.second.bytes);
    }
    _uniformValueCache.clear();
}

namespace {

// Sends count arrays of `components` values through the program's value
// cache: OpenGL is called only for a changed value.
template <typename Value, typename Send>
void sendArrays(GLProgram* program, GLint location, const Value* values, unsigned int components,
                unsigned int count, Send send) {
    // Size of the whole upload: two 4x4 float matrices are 4 * 16 * 2 = 128 bytes. values must
    // hold at least that much, as all of it is read.
    const unsigned int bytes = static_cast<unsigned int>(sizeof(Value)) * components * count;
    if (program->updateUniformLocation(location, values, bytes)) {
        send(location, static_cast<GLsizei>(count), values);
    }
}

// Gives the matrix calls the three-argument form sendArrays() expects by fixing the transpose
// argument. GL_FALSE means the values are already stored column by column.
template <typename MatrixCall>
auto untransposed(MatrixCall call) {
    return [call](GLint location, GLsizei count, const GLfloat* values) { call(location, count, GL_FALSE, values); };
}

// Sends a few single values through the value cache, with the GL call
// that takes them one by one.
template <typename Value, size_t Count, typename Send>
void sendValues(GLProgram* program, GLint location, const Value (&values)[Count], Send send) {
    // The parameter is a reference to an array, so sizeof gives the full size, 16 bytes for four
    // floats, and not that of a pointer.
    if (program->updateUniformLocation(location, values, static_cast<unsigned int>(sizeof(values)))) {
        send();
    }
}

} // namespace

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    const GLint ints[1] = {i1};
    sendValues(this, location, ints, [&] { glUniform1i(location, i1); });
}

void GLProgram::setUniformLocationWith2i(GLint location, GLint i1, GLint i2) {
    const GLint ints[2] = {i1, i2};
    sendValues(this, location, ints, [&] { glUniform2i(location, i1, i2); });
}

void GLProgram::setUniformLocationWith3i(GLint location, GLint i1, GLint i2, GLint i3) {
    const GLint ints[3] = {i1, i2, i3};
    sendValues(this, location, ints, [&] { glUniform3i(location, i1, i2, i3); });
}

void GLProgram::setUniformLocationWith4i(GLint location, GLint i1, GLint i2, GLint i3, GLint i4) {
    const GLint ints[4] = {i1, i2, i3, i4};
    sendValues(this, location, ints, [&] { glUniform4i(location, i1, i2, i3, i4); });
}


// numberOfArrays counts vectors, not ints: 3 here means 6 ints are read.
void GLProgram::setUniformLocationWith2iv(GLint location, GLint* ints, unsigned int numberOfArrays) {
    sendArrays(this, location, ints, 2, numberOfArrays, glUniform2iv);
}

void GLProgram::setUniformLocationWith3iv(GLint location, GLint* ints, unsigned int numberOfArrays) {
    sendArrays(this, location, ints, 3, numberOfArrays, glUniform3iv);
}

void GLProgram::setUniformLocationWith4iv(GLint location, GLint* ints, unsigned int numberOfArrays) {
    sendArrays(this, location, ints, 4, numberOfArrays, glUniform4iv);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    const GLfloat floats[1] = {f1};
    sendValues(this, location, floats, [&] { glUniform1f(location, f1); });
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat floats[2] = {f1, f2};
    sendValues(this, location, floats, [&] { glUniform2f(location, f1, f2); });
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat floats[3] = {f1, f2, f3};
    sendValues(this, location, floats, [&] { glUniform3f(location, f1, f2, f3); });
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    const GLfloat floats[4] = {f1, f2, f3, f4};
    sendValues(this, location, floats, [&] { glUniform4f(location, f1, f2, f3, f4); });
}

// Shares the cache entry of its location with the single-value setters, so setting 2.0 here after
// setUniformLocationWith1f() sent 2.0 makes no GL call.
void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
    sendArrays(this, location, floats, 1, numberOfArrays, glUniform1fv);
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
    sendArrays(this, location, floats, 2, numberOfArrays, glUniform2fv);
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
    sendArrays(this, location, floats, 3, numberOfArrays, glUniform3fv);
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
    sendArrays(this, location, floats, 4, numberOfArrays, glUniform4fv);
}

// The component count is per matrix: 4 floats for a 2x2, 9 for a 3x3 and 16 for a 4x4 in the
// setters below.
void GLProgram::setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
    sendArrays(this, location, matrixArray, 4, numberOfMatrices, untransposed(glUniformMatrix2fv));
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
    sendArrays(this, location, matrixArray, 9, numberOfMatrices, untransposed(glUniformMatrix3fv));
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
    sendArrays(this, location, matrixArray, 16, numberOfMatrices, untransposed(glUniformMatrix4fv));
}

// Useful only before link(), which zeroes the shader handles; with handle 0 the length query fails
// and the result is an empty string. getFragmentShaderLog() behaves the same way.
std::string GLProgram::getVertexShaderLog() const {
    return logForOpenGLShader(_vertexShader);
}

std::string GLProgram::getFragmentShaderLog() const {
    return logForOpenGLShader(_fragmentShader);
}

std::string GLProgram::getProgramLog() const {
    return logForOpenGLProgram(_program);
}

// After link() both shader numbers print as 0, which is the normal state of a finished program.
std::string GLProgram::getDescription() const {
    return StringUtils::format("<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                               reinterpret_cast<size_t>(this), static_cast<int>(_program),
                               static_cast<int>(_vertexShader), static_cast<int>(_fragmentShader));
}

} // namespace tess
