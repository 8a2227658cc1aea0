/*
 * Builds the built-in shader programs from a table of key and source addresses, and keeps them in
 * a map that owns one reference to each non-null program stored. A row's index in the table is its
 * type number; creation, full reload and light-only reload all pass it through the same compile,
 * bind, link and locate sequence. Creation makes new objects, while a reload finds the object by
 * key, resets it and builds it again in place. The configuration listener is registered once,
 * during init, so the hooks have to be set before the first getInstance.
 */
#include "engine/renderer/GLProgramCache.h"

#include "engine/base/Log.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/shaders/Shaders.h"

#include <cstdio>
#include <new>

namespace tess {

namespace {

GLProgramCache* _sharedGLProgramCache = nullptr;

// A function-local static is built on first use, so the hooks can be set even from another unit's
// static initialisation.
GLProgramCache::ListenerHooks& listenerHooks() {
    static GLProgramCache::ListenerHooks hooks;
    return hooks;
}

// One row of the table below; its index is the type number given to loadDefaultGLProgram.
// withLightMacros marks the rows whose two sources get the light limits in front.
struct BuiltinProgram {
    const char* const* key;
    const char* const* vertex;
    const char* const* fragment;
    bool withLightMacros;
};

// Addresses, not values: the texts live in other units, whose pointers are
// set before main but maybe after this table would be.
const BuiltinProgram kBuiltins[GLProgramCache::kBuiltinProgramCount] = {
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, &tsPositionTextureColor_vert, &tsPositionTextureColor_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, &tsPositionTextureColor_noMVP_vert,
     &tsPositionTextureColor_noMVP_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, &tsPositionTextureColor_vert,
     &tsPositionTextureColorAlphaTest_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, &tsPositionTextureColor_noMVP_vert,
     &tsPositionTextureColorAlphaTest_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_COLOR, &tsPositionColor_vert, &tsPositionColor_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, &tsPositionColorTextureAsPointsize_vert,
     &tsPositionColor_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, &tsPositionTextureColor_noMVP_vert, &tsPositionColor_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE, &tsPositionTexture_vert, &tsPositionTexture_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, &tsPositionTexture_uColor_vert, &tsPositionTexture_uColor_frag,
     false},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, &tsPositionTextureA8Color_vert, &tsPositionTextureA8Color_frag,
     false},
    {&GLProgram::SHADER_NAME_POSITION_U_COLOR, &tsPosition_uColor_vert, &tsPosition_uColor_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, &tsPositionColorLengthTexture_vert,
     &tsPositionColorLengthTexture_frag, false},
    {&GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, &tsLabel_vert, &tsLabelDistanceFieldNormal_frag, false},
    {&GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, &tsLabel_vert, &tsLabelDistanceFieldGlow_frag, false},
    {&GLProgram::SHADER_NAME_POSITION_GRAYSCALE, &tsPositionTextureColor_noMVP_vert, &tsPositionTexture_GrayScale_frag,
     false},
    {&GLProgram::SHADER_NAME_LABEL_NORMAL, &tsLabel_vert, &tsLabelNormal_frag, false},
    {&GLProgram::SHADER_NAME_LABEL_OUTLINE, &tsLabel_vert, &tsLabelOutline_frag, false},
    {&GLProgram::SHADER_3D_POSITION, &ts3D_PositionTex_vert, &ts3D_Color_frag, false},
    {&GLProgram::SHADER_3D_POSITION_TEXTURE, &ts3D_PositionTex_vert, &ts3D_ColorTex_frag, false},
    {&GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, &ts3D_SkinPositionTex_vert, &ts3D_ColorTex_frag, false},
    {&GLProgram::SHADER_3D_POSITION_NORMAL, &ts3D_PositionNormalTex_vert, &ts3D_ColorNormal_frag, true},
    {&GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, &ts3D_PositionNormalTex_vert, &ts3D_ColorNormalTex_frag, true},
    {&GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, &ts3D_SkinPositionNormalTex_vert, &ts3D_ColorNormalTex_frag,
     true},
    {&GLProgram::SHADER_3D_PARTICLE_TEXTURE, &ts3D_Particle_vert, &ts3D_Particle_tex_frag, false},
    {&GLProgram::SHADER_3D_PARTICLE_COLOR, &ts3D_Particle_vert, &ts3D_Particle_color_frag, false},
    {&GLProgram::SHADER_3D_SKYBOX, &ts3D_Skybox_vert, &ts3D_Skybox_frag, false},
    {&GLProgram::SHADER_3D_TERRAIN, &ts3D_Terrain_vert, &ts3D_Terrain_frag, false},
    {&GLProgram::SHADER_CAMERA_CLEAR, &tsCameraClearVert, &tsCameraClearFrag, false},
};

// These are positions in kBuiltins and must follow its order: 11 is the
// SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR row, and 20 to 22 are the rows with light macros. A
// row inserted above them shifts these numbers.
constexpr int kLengthTextureColorType = 11;
constexpr int kFirstLitType = 20;
constexpr int kLastLitType = 22;
// The vertex shape the draw node feeds has its texture coordinates at the
// fixed index, under a name of its own in this one program.
constexpr const char* kLengthTextureCoordName = "a_texcoord";

} // namespace

void GLProgramCache::setListenerHooks(ListenerHooks hooks) {
    listenerHooks() = std::move(hooks);
}

GLProgramCache* GLProgramCache::getInstance() {
    if (!_sharedGLProgramCache) {
        // The pointer is set before init runs, so a getInstance call made while the programs load
        // gets this object instead of starting a second one. Null comes back when the allocation
        // fails.
        _sharedGLProgramCache = new (std::nothrow) GLProgramCache();
        if (_sharedGLProgramCache) {
            _sharedGLProgramCache->init();
        }
    }
    return _sharedGLProgramCache;
}

void GLProgramCache::destroyInstance() {
    if (_sharedGLProgramCache) {
        GLProgramCache* old = _sharedGLProgramCache;
        // Cleared before the release, so nothing that runs during destruction can reach the dying
        // object through the shared pointer. The object itself lives on if someone else retained
        // it.
        _sharedGLProgramCache = nullptr;
        old->release();
    }
}

GLProgramCache::GLProgramCache() = default;

GLProgramCache::~GLProgramCache() {
    // The listener refers to this cache without a reference: it must not
    // outlive it.
    if (_configListener && listenerHooks().remove) {
        listenerHooks().remove(_configListener);
    }
    _configListener = nullptr;
    for (auto& entry : _programs) {
        // addGLProgram can leave a null under a key, so entries are tested before the release.
        if (entry.second) {
            entry.second->release();
        }
    }
    _programs.clear();
}

bool GLProgramCache::init() {
    loadDefaultGLPrograms();
    if (listenerHooks().add) {
        // The callback holds a plain this pointer, valid until the destructor hands the handle
        // back. It rebuilds the lit rows alone, because theirs are the sources with the
        // configuration's limits in them.
        _configListener = listenerHooks().add(Configuration::CONFIG_FILE_LOADED, -1,
                                              [this] { reloadDefaultGLProgramsRelativeToLights(); });
    }
    return true;
}

void GLProgramCache::loadDefaultGLPrograms() {
    // The particle programs are made texture-last; the map does not care.
    static const int order[kBuiltinProgramCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                    14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 23, 25, 26, 27};
    for (int type : order) {
        GLProgram* program = new (std::nothrow) GLProgram();
        if (!program) {
            continue;
        }
        loadDefaultGLProgram(program, type);
        // The map takes over the reference from new. emplace does not replace, so when the key is
        // already present the old object stays and the new one is released.
        if (!_programs.emplace(*kBuiltins[type].key, program).second) {
            program->release();
        }
    }
}

void GLProgramCache::reloadBuiltin(int type) {
    GLProgram* program = getGLProgram(*kBuiltins[type].key);
    if (!program) {
        return; // a caller stored null under the key: nothing to rebuild
    }
    // Must come before the build: it drops the old GL names, locations and cached uniform values,
    // so the same object starts empty. A stale value cache would make the setters skip uniforms
    // the new program has never received.
    program->reset();
    loadDefaultGLProgram(program, type);
}

void GLProgramCache::reloadDefaultGLPrograms() {
    // Works by key, so a program that a caller stored under a built-in key is also reset and
    // rebuilt from the built-in sources.
    for (int type = 0; type < kBuiltinProgramCount; ++type) {
        reloadBuiltin(type);
    }
}

void GLProgramCache::reloadDefaultGLProgramsRelativeToLights() {
    for (int type = kFirstLitType; type <= kLastLitType; ++type) {
        reloadBuiltin(type);
    }
}

void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) {
    if (type < 0 || type >= kBuiltinProgramCount) {
        log("tess: %s:%d, error shader type", "loadDefaultGLProgram", 524);
        return;
    }
    const BuiltinProgram& builtin = kBuiltins[type];
    bool compiled;
    if (builtin.withLightMacros) {
        const std::string macros = getShaderMacrosForLight();
        // The joined strings are temporaries that live until the end of this statement, so their
        // c_str pointers stay valid during the call but not after it.
        compiled = program->initWithByteArrays((macros + *builtin.vertex).c_str(), (macros + *builtin.fragment).c_str());
    } else {
        compiled = program->initWithByteArrays(*builtin.vertex, *builtin.fragment);
    }
    (void)compiled; // a failed stage is logged; the program stays under its key
    // OpenGL applies an attribute binding at the next link, so this has to come before link(). It
    // puts the coordinates at index 2, ATTRIB_INDEX_TEX_COORD.
    if (type == kLengthTextureColorType) {
        program->bindAttribLocation(kLengthTextureCoordName, GLProgram::ATTRIB_INDEX_TEX_COORD);
    }
    (void)program->link();
    // Uniform locations are assigned by linking, so they can be looked up only now, and again
    // after each rebuild.
    program->updateUniforms();

    // glGetError also returns an error left by an earlier GL call, as nothing clears the flag
    // before the build starts.
    GLenum error = glGetError();
    if (error) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/GLProgramCache", "loadDefaultGLProgram", 531);
    }
}

// Null means either an unknown key or a key that holds null; the two cannot be told apart here.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto found = _programs.find(key);
    return found != _programs.end() ? found->second : nullptr;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    auto found = _programs.find(key);
    GLProgram* previous = found != _programs.end() ? found->second : nullptr;
    // Storing the same pointer again changes no reference count. A null program under an unknown
    // key also ends here, since previous is null too, and no entry is made.
    if (previous == program) {
        return;
    }
    if (found != _programs.end()) {
        _programs.erase(found);
        if (previous) {
            previous->release();
        }
    }
    if (program) {
        program->retain();
    }
    _programs[key] = program;
}

// The text begins and ends with a newline, so each #define has a line to itself even when a shader
// source follows directly. With a limit of 1 the first one reads "#define
// MAX_DIRECTIONAL_LIGHT_NUM 1". The buffer has room for three ints of any value.
std::string GLProgramCache::getShaderMacrosForLight() const {
    Configuration* configuration = Configuration::getInstance();
    char text[255];
    std::snprintf(text, sizeof(text),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define MAX_SPOT_LIGHT_NUM %d \n",
                  configuration->getMaxSupportDirLightInShader(), configuration->getMaxSupportPointLightInShader(),
                  configuration->getMaxSupportSpotLightInShader());
    return text;
}

} // namespace tess
