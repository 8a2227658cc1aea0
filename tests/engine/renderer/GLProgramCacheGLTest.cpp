// The built-in program cache on Mesa: all 28 programs build, keys, the
// references the cache holds, rebuilding the lit programs when a
// configuration file arrives, and the pixels of the 2D built-ins.
#include "engine/renderer/GLProgramCache.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace tess {
namespace {

using test::Rgba;

// The keys are written out as strings, so a built-in stored under another spelling comes back null
// and fails the tests that walk this list. A built-in that is added or renamed in the cache has to
// be followed here by hand.
const std::vector<std::string> kBuiltinKeys = {
    "ShaderPositionTextureColor",       "ShaderPositionTextureColor_noMVP",
    "ShaderPositionTextureColorAlphaTest", "ShaderPositionTextureColorAlphaTest_NoMV",
    "ShaderPositionColor",              "ShaderPositionColorTexAsPointsize",
    "ShaderPositionColor_noMVP",        "ShaderPositionTexture",
    "ShaderPositionTexture_uColor",     "ShaderPositionTextureA8Color",
    "ShaderPosition_uColor",            "ShaderPositionLengthTextureColor",
    "ShaderLabelDFNormal",              "ShaderLabelDFGlow",
    "ShaderUIGrayScale",                "ShaderLabelNormal",
    "ShaderLabelOutline",               "Shader3DPosition",
    "Shader3DPositionTexture",          "Shader3DSkinPositionTexture",
    "Shader3DPositionNormal",           "Shader3DPositionNormalTexture",
    "Shader3DSkinPositionNormalTexture", "Shader3DParticleTexture",
    "Shader3DParticleColor",            "Shader3DSkybox",
    "Shader3DTerrain",                  "ShaderCameraClear",
};

// A dispatcher of custom events for the cache and the configuration to
// meet through, standing where the engine's event dispatcher registers.
struct TinyDispatcher {
    // Handle to event name and callback. Several listeners may share one name, which is why the
    // name is not the key.
    std::map<int, std::pair<std::string, std::function<void()>>> listeners;
    // Starts at 1 because the handle travels as a void pointer, and 0 would turn into a null
    // listener.
    int nextHandle = 1;
    // Handles in the order they were removed, kept after the listeners entry is gone so that a
    // test can see which one went.
    std::vector<int> removed;
};
// The hooks capture nothing and reach the running test's dispatcher through this pointer. It has
// to be set before a hook can run and stay set until the cache has unregistered its listener.
TinyDispatcher* g_dispatcher = nullptr;

// Gives each test a cache and a configuration that start from nothing and can only meet through
// the fixture's dispatcher. The cache itself is not created here, so a test decides when the
// programs are built and when the listener is registered.
class GLProgramCacheGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        g_dispatcher = &dispatcher;
        GLProgramCache::ListenerHooks hooks;
        hooks.add = [](const std::string& name, int priority, std::function<void()> callback) -> void* {
            // The cache is expected to register with this one priority; any other value fails
            // every test that creates a cache.
            EXPECT_EQ(priority, -1);
            int handle = g_dispatcher->nextHandle++;
            g_dispatcher->listeners[handle] = {name, std::move(callback)};
            return reinterpret_cast<void*>(static_cast<intptr_t>(handle));
        };
        hooks.remove = [](void* listener) {
            int handle = static_cast<int>(reinterpret_cast<intptr_t>(listener));
            g_dispatcher->removed.push_back(handle);
            g_dispatcher->listeners.erase(handle);
        };
        GLProgramCache::setListenerHooks(hooks);
        Configuration::setEventDispatchHook([](const std::string& name) {
            // Walks a copy of the map, because a callback may add or remove listeners and an erase
            // would invalidate the iterator in use.
            for (auto& entry : std::map<int, std::pair<std::string, std::function<void()>>>(g_dispatcher->listeners)) {
                if (entry.second.first == name) {
                    entry.second.second();
                }
            }
        });
        // Dropped only after the hooks are in place, so the instances created next register and
        // dispatch through them.
        GLProgramCache::destroyInstance();
        Configuration::destroyInstance();
        Configuration::getInstance()->gatherGPUInfo();
        // The state cache remembers GL state across tests; a stale entry could make it skip a call
        // that this test needs.
        GL::invalidateStateCache();
        // glGetError may hold several flags and hands out one per call, so it is read until empty.
        // Otherwise an older error would fail the checks for GL_NO_ERROR.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        // The cache goes first, while the remove hook and g_dispatcher are still set: its
        // destruction calls the hook, which writes through that pointer.
        GLProgramCache::destroyInstance();
        Configuration::destroyInstance();
        GLProgramCache::setListenerHooks({});
        Configuration::setEventDispatchHook(nullptr);
        // Releases what the test left in the autorelease pool now, instead of letting it live on
        // into the next test.
        PoolManager::getInstance()->getCurrentPool()->clear();
        GL::invalidateStateCache();
        // Cleared last, once neither hook can be called through it any more.
        g_dispatcher = nullptr;
    }

    TinyDispatcher dispatcher;
};

TEST_F(GLProgramCacheGLTest, EveryBuiltinProgramCompilesAndLinks) {
    // Starts before the cache exists, so the empty log checked below covers the building of every
    // built-in program.
    test::LogCapture capture;
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{});
    EXPECT_EQ(GLProgramCache::getInstance(), cache);
    EXPECT_EQ(GLProgramCache::sharedShaderCache(), cache);

    std::vector<GLProgram*> seen;
    for (const std::string& key : kBuiltinKeys) {
        SCOPED_TRACE(key);
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr);
        // Two keys sharing one program object would pass the null and link checks; this shows that
        // each key has its own.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), program), 0);
        seen.push_back(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        // The single reference is the cache's own: a lookup does not retain, so a caller who keeps
        // the program past the cache must retain it.
        EXPECT_EQ(program->getReferenceCount(), 1u);
    }
    EXPECT_EQ(cache->getGLProgram(""), nullptr);
    // Keys are matched exactly, including case, and an unknown key gives null.
    EXPECT_EQ(cache->getGLProgram("shaderpositiontexturecolor"), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramCacheGLTest, BuiltinsExposeTheirNamedInputs) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* sprite = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    // The usage flags tell which built-in matrices the linked program really uses. This one takes
    // the projection alone, so its vertices are expected to have the model-view already applied.
    EXPECT_TRUE(sprite->getUsageFlags().hasPMatrix);
    EXPECT_FALSE(sprite->getUsageFlags().hasMVPMatrix);
    EXPECT_EQ(sprite->getVertexAttrib("a_texCoord")->index, 2u);
    GLProgram* label = cache->getGLProgram(GLProgram::SHADER_NAME_LABEL_OUTLINE);
    // GL lists only uniforms that contribute to the output, so a record that is found also shows
    // that the shader uses it.
    EXPECT_NE(label->getUniform("u_textColor"), nullptr);
    EXPECT_NE(label->getUniform("u_effectColor"), nullptr);
    GLProgram* uColor = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    EXPECT_NE(uColor->getUniform("u_color"), nullptr);
    EXPECT_NE(uColor->getUniform("u_pointSize"), nullptr);
    GLProgram* length = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    // This shader spells the attribute with a small c, a different name to GL. It must still land
    // on index 2, since the draw helper below feeds its coordinates to the ordinary texture
    // coordinate slot.
    ASSERT_NE(length->getVertexAttrib("a_texcoord"), nullptr);
    EXPECT_EQ(length->getVertexAttrib("a_texcoord")->index, 2u);
    GLProgram* skybox = cache->getGLProgram(GLProgram::SHADER_3D_SKYBOX);
    ASSERT_NE(skybox->getUniform("u_Env"), nullptr);
    EXPECT_EQ(skybox->getUniform("u_Env")->type, static_cast<GLenum>(GL_SAMPLER_CUBE));
    GLProgram* skinned = cache->getGLProgram(GLProgram::SHADER_3D_SKINPOSITION_TEXTURE);
    ASSERT_NE(skinned->getUniform("u_matrixPalette"), nullptr);
    // For an array the record's size is the number of elements, not of bytes or floats.
    EXPECT_EQ(skinned->getUniform("u_matrixPalette")->size, 180);
    GLProgram* clear = cache->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR);
    EXPECT_NE(clear->getUniform("depth"), nullptr);
    GLProgram* terrain = cache->getGLProgram(GLProgram::SHADER_3D_TERRAIN);
    EXPECT_NE(terrain->getUniform("u_detailSize"), nullptr);
    EXPECT_NE(terrain->getUniform("u_alphaMap"), nullptr);
}

TEST_F(GLProgramCacheGLTest, AddingReplacesAndCountsReferences) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* builtin = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    // Raises the count from 1 to 2. Without it the replacement further down would release the last
    // reference and leave this pointer dangling.
    builtin->retain(); // kept alive past its key
    // Storing a program again under the key it already has must leave the count where it was, at
    // 2, and must not free the program on the way.
    cache->addGLProgram(builtin, GLProgram::SHADER_NAME_POSITION_COLOR);
    EXPECT_EQ(builtin->getReferenceCount(), 2u);

    GLProgram* other = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    // The replaced program loses the cache's reference, 2 to 1, and only the test's own remains.
    // The other one now stands under two keys and counts 2, one reference per key.
    cache->addGLProgram(other, GLProgram::SHADER_NAME_POSITION_COLOR);
    EXPECT_EQ(builtin->getReferenceCount(), 1u);
    EXPECT_EQ(other->getReferenceCount(), 2u);
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR), other);

    // Adding null gives up the stored program's reference, 2 to 1, and the key then looks up as
    // null.
    cache->addGLProgram(nullptr, GLProgram::SHADER_NAME_POSITION_COLOR);
    EXPECT_EQ(other->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR), nullptr);
    // Null under a key that was not there has no old program to release and must simply pass.
    cache->addGLProgram(nullptr, "never stored");
    // A key of the caller's own is held like a built-in one: the count goes from 1 to 2.
    cache->addGLProgram(builtin, "mine");
    EXPECT_EQ(builtin->getReferenceCount(), 2u);

    // A reload passes over the null key and builds the rest in place.
    cache->reloadDefaultGLPrograms();
    // The reload keeps the GLProgram object and builds a new GL program inside it, so pointers
    // held elsewhere stay valid.
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE), other);
    GLint linked = GL_FALSE;
    glGetProgramiv(other->getProgram(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);

    // Destroying the cache drops the reference held under "mine", 2 to 1. The release that follows
    // gives up the test's own and must come last.
    GLProgramCache::destroyInstance();
    EXPECT_EQ(builtin->getReferenceCount(), 1u);
    builtin->release();
}

TEST_F(GLProgramCacheGLTest, ConfigurationFileRebuildsOnlyTheLitPrograms) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Creating the cache registers exactly one listener, and the event name must match the one the
    // configuration dispatches after loading a file.
    ASSERT_EQ(dispatcher.listeners.size(), 1u);
    EXPECT_EQ(dispatcher.listeners.begin()->second.first, "config_file_loaded");
    const std::vector<std::string> lit = {"Shader3DPositionNormal", "Shader3DPositionNormalTexture",
                                          "Shader3DSkinPositionNormalTexture"};
    // Object and GL name are stored apart, because a rebuild is expected to keep the first and
    // change the second.
    std::map<std::string, std::pair<GLProgram*, GLuint>> before;
    for (const std::string& key : kBuiltinKeys) {
        before[key] = {cache->getGLProgram(key), cache->getGLProgram(key)->getProgram()};
    }
    // With the default of one point light the uniform is present. This gives meaning to the later
    // check that it has gone.
    ASSERT_NE(cache->getGLProgram(lit[0])->getUniform("u_PointLightSourceColor"), nullptr);
    // The string goes into the shader source as it is, so the line breaks around each define
    // matter: a directive needs a line of its own.
    EXPECT_EQ(cache->getShaderMacrosForLight(),
              "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n#define MAX_SPOT_LIGHT_NUM 1 \n");

    test::TempHome home;
    const std::string path = home.file("lights.plist");
    // All three values differ from the default of 1, so each define has to change. Zero is
    // included to show that a kind of light can be switched off altogether.
    ASSERT_TRUE(test::writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                      "<key>metadata</key><dict><key>format</key><integer>1</integer></dict>"
                                      "<key>data</key><dict>"
                                      "<key>tess.3d.max_dir_light_in_shader</key><integer>2</integer>"
                                      "<key>tess.3d.max_point_light_in_shader</key><integer>0</integer>"
                                      "<key>tess.3d.max_spot_light_in_shader</key><integer>0</integer>"
                                      "</dict></dict></plist>\n"));
    test::LogCapture capture;
    // Loading dispatches the event through the hook, which calls the cache's listener directly.
    // The rebuild is therefore finished when this call returns.
    Configuration::getInstance()->loadConfigFile(path);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{});

    for (const std::string& key : kBuiltinKeys) {
        SCOPED_TRACE(key);
        GLProgram* program = cache->getGLProgram(key);
        EXPECT_EQ(program, before[key].first);
        const bool isLit = std::find(lit.begin(), lit.end(), key) != lit.end();
        // Compares two truths, so it fails for a lit program that kept its GL name as well as for
        // an unlit one that was rebuilt. The old GL programs still exist, so GL cannot hand out
        // their names again and hide a rebuild.
        EXPECT_EQ(program->getProgram() != before[key].second, isLit);
    }
    for (const std::string& key : lit) {
        SCOPED_TRACE(key);
        GLProgram* program = cache->getGLProgram(key);
        // A limit of zero leaves no such uniform in the program, and GL answers -1 for its
        // location.
        EXPECT_EQ(program->getUniformLocation("u_PointLightSourceColor"), -1);
        EXPECT_EQ(program->getUniformLocation("u_SpotLightSourceColor"), -1);
        // A limit of 2 gives elements 0 and 1: the last one has a location, the next one does not.
        EXPECT_NE(program->getUniformLocation("u_DirLightSourceColor[1]"), -1);
        EXPECT_EQ(program->getUniformLocation("u_DirLightSourceColor[2]"), -1);
        GLint linked = GL_FALSE;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
    }
    // The rebuild replaced the GL objects of the lit programs; the old ones
    // were forgotten, not deleted (the cache keeps no record of them).
    for (const std::string& key : lit) {
        // The old names recorded before the load are the only way left to free these programs.
        GL::deleteProgram(before[key].second);
    }
}

TEST_F(GLProgramCacheGLTest, DestroyingRemovesTheListenerAndTheNextCacheIsNew) {
    GLProgramCache::destroyInstance(); // none yet: nothing happens
    EXPECT_TRUE(dispatcher.removed.empty());
    GLProgramCache* first = GLProgramCache::getInstance();
    GLProgram* program = first->getGLProgram(GLProgram::SHADER_NAME_LABEL_NORMAL);
    // Keeps the program alive through the purge. It also keeps its address taken, so the pointer
    // comparison with the second cache's program cannot be fooled by reused memory.
    program->retain();
    const GLuint name = program->getProgram();
    GLProgramCache::purgeSharedShaderCache();
    // Purging unregisters just as destroyInstance does. The handle is 1 because the dispatcher
    // hands that out first and the cache registers once.
    EXPECT_EQ(dispatcher.removed, std::vector<int>{1});
    EXPECT_TRUE(dispatcher.listeners.empty());
    EXPECT_EQ(program->getProgram(), name); // retained elsewhere: still alive

    GLProgramCache* second = GLProgramCache::getInstance();
    // The new cache builds its own programs and does not pick up one that survived from the old
    // cache.
    EXPECT_NE(second->getGLProgram(GLProgram::SHADER_NAME_LABEL_NORMAL), program);
    program->release();
}

// Draws a full-window quad with one texel, one vertex colour and one
// texture coordinate at every corner, through a built-in program.
class BuiltinPixelsGLTest : public GLProgramCacheGLTest {
protected:
    // Every corner carries the same colour and coordinate, so interpolation changes nothing and
    // any pixel inside the quad shows what the shader makes of exactly these inputs. The optional
    // callback sets uniforms once the program is in use.
    Rgba draw(const char* key, Rgba texel, const float color[4], float u, float v,
              const std::function<void(GLProgram*)>& setUniforms = nullptr) {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(key);
        EXPECT_NE(program, nullptr);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        GL::bindTexture2D(texture);
        // The default minifying filter wants mipmaps; with a single level the texture would be
        // incomplete and would not deliver the texel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
        // A discarded fragment leaves this black in place, which is how the tests recognise a
        // discard.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (blendOverBlack) {
            GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            // One and zero replace the target, so the colour channels read as the shader wrote
            // them, whatever its alpha.
            GL::blendFunc(GL_ONE, GL_ZERO);
        }

        // Four components per corner, in strip order: bottom left, bottom right, top left, top
        // right.
        const GLfloat positions[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
        std::vector<GLfloat> colors, coords;
        for (int i = 0; i < 4; ++i) {
            colors.insert(colors.end(), color, color + 4);
            coords.push_back(u);
            coords.push_back(v);
        }
        // glUniform calls act on the program in use, so this comes before the built-in values and
        // the test's own.
        program->use();
        program->setUniformsForBuiltins();
        if (setUniforms) {
            setUniforms(program);
        }
        GL::enableVertexAttribs(GL::ATTRIB_FLAG_POS_COLOR_TEX);
        // These pointers lead into client memory that GL reads during glDrawArrays, so the arrays
        // have to live until then.
        glVertexAttribPointer(GLProgram::ATTRIB_INDEX_POSITION, 4, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(GLProgram::ATTRIB_INDEX_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors.data());
        glVertexAttribPointer(GLProgram::ATTRIB_INDEX_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coords.data());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        GL::deleteTexture(texture);
        Rgba pixel = window->pixelAt(7, 9);
        pixel.a = 0; // the window's own alpha is not what is under test
        return pixel;
    }
    // Alpha is 0 to match the value draw puts into its result; with any other the comparisons
    // would fail on alpha alone.
    static Rgba rgb(uint8_t r, uint8_t g, uint8_t b) { return Rgba{r, g, b, 0}; }
    // Over black with source-alpha blending, a channel reads as colour
    // times the alpha the shader wrote.
    bool blendOverBlack = false;
};

const float kWhite[4] = {1, 1, 1, 1};

TEST_F(BuiltinPixelsGLTest, TexturedColouredMultipliesTexelByVertexColour) {
    // Channel by channel: 200 times 0.5 is 100, 100 times 1 stays 100, and 50 times 0 is 0.
    const float half[4] = {0.5f, 1.0f, 0.0f, 1.0f};
    EXPECT_EQ(draw("ShaderPositionTextureColor", Rgba{200, 100, 50, 255}, half, 0.5f, 0.5f), rgb(100, 100, 0));
    EXPECT_EQ(draw("ShaderPositionTextureColor_noMVP", Rgba{200, 100, 50, 255}, half, 0.5f, 0.5f), rgb(100, 100, 0));
}

TEST_F(BuiltinPixelsGLTest, GrayScaleIgnoresTintAndOpacity) {
    const float tinted[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    const Rgba texel{255, 128, 0, 255};
    const Rgba plain = draw("ShaderUIGrayScale", texel, kWhite, 0.5f, 0.5f);
    EXPECT_EQ(draw("ShaderUIGrayScale", texel, tinted, 0.5f, 0.5f), plain);
    // 0.2126 times 255 plus 0.7152 times 128 is about 145.8, so 146. Blue is 0 in the texel and
    // drops out of the sum.
    const int grey = static_cast<int>(std::lround((0.2126 * 255 + 0.7152 * 128) ));
    EXPECT_NEAR(plain.r, grey, 1);
    EXPECT_EQ(plain.r, plain.g);
    EXPECT_EQ(plain.g, plain.b);
}

TEST_F(BuiltinPixelsGLTest, LengthTextureDrawsUpToLengthOne) {
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // The coordinate is read as a vector from the centre of a circle. (1, 0) and (0.6, 0.8) both
    // have length 1 and are still drawn, while 1.01 is outside and stays black.
    EXPECT_EQ(draw("ShaderPositionLengthTextureColor", Rgba{}, red, 1.0f, 0.0f), rgb(255, 0, 0));
    EXPECT_EQ(draw("ShaderPositionLengthTextureColor", Rgba{}, red, 0.6f, 0.8f), rgb(255, 0, 0));
    EXPECT_EQ(draw("ShaderPositionLengthTextureColor", Rgba{}, red, 1.01f, 0.0f), rgb(0, 0, 0));
    const float halfGreen[4] = {0.0f, 1.0f, 0.0f, 0.5f}; // premultiplied
    // Blending is off, so the halving comes from the shader: 1.0 times alpha 0.5 is 127.5 of 255,
    // and the tolerance takes either rounding.
    EXPECT_NEAR(draw("ShaderPositionLengthTextureColor", Rgba{}, halfGreen, 0.0f, 0.0f).g, 128, 1);
}

TEST_F(BuiltinPixelsGLTest, AlphaTestDiscardsAtOrBelowTheThreshold) {
    const char* key = "ShaderPositionTextureColorAlphaTest";
    // Unset threshold: 0, so only fully transparent texels go.
    EXPECT_EQ(draw(key, Rgba{255, 255, 255, 0}, kWhite, 0.5f, 0.5f), rgb(0, 0, 0));
    // The smallest alpha above zero passes, and with blending off it shows as full white.
    EXPECT_EQ(draw(key, Rgba{255, 255, 255, 1}, kWhite, 0.5f, 0.5f), rgb(255, 255, 255));
    auto threshold = [](GLProgram* program) {
        // Byte 128 is sampled as 128/255, the very value set here, so 128 tests equality and is
        // discarded while 129 is the first to be kept.
        program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                                          128.0f / 255.0f);
    };
    EXPECT_EQ(draw(key, Rgba{255, 255, 255, 128}, kWhite, 0.5f, 0.5f, threshold), rgb(0, 0, 0));
    EXPECT_EQ(draw(key, Rgba{255, 255, 255, 129}, kWhite, 0.5f, 0.5f, threshold), rgb(255, 255, 255));
}

TEST_F(BuiltinPixelsGLTest, OutlineLabelDrawsTheEffectColourWhereOnlyTheOutlineIs) {
    // Red for the text and blue for the effect, so the pixel tells which of the two uniforms the
    // shader chose.
    auto colours = [](GLProgram* program) {
        program->setUniformLocationWith4f(program->getUniformLocation("u_textColor"), 1, 0, 0, 1);
        program->setUniformLocationWith4f(program->getUniformLocation("u_effectColor"), 0, 0, 1, 1);
    };
    EXPECT_EQ(draw("ShaderLabelOutline", Rgba{0, 0, 0, 0}, kWhite, 0.5f, 0.5f, colours), rgb(0, 0, 0));
    // Blending is off, so the colour channels show what the shader wrote.
    EXPECT_EQ(draw("ShaderLabelOutline", Rgba{255, 0, 0, 0}, kWhite, 0.5f, 0.5f, colours), rgb(0, 0, 255));
    // The texel's red is 0 here, so the red pixel can only come from the text colour; alpha marks
    // the letter itself, red its outline.
    EXPECT_EQ(draw("ShaderLabelOutline", Rgba{0, 0, 0, 255}, kWhite, 0.5f, 0.5f, colours), rgb(255, 0, 0));
}

TEST_F(BuiltinPixelsGLTest, DistanceFieldEdgeIsHalfCoveredAroundOneHalf) {
    // The shader puts the coverage into alpha, which shows in the colour channels only when
    // blended over black.
    blendOverBlack = true;
    const float halfAlpha[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    auto white = [](GLProgram* program) {
        program->setUniformLocationWith4f(program->getUniformLocation("u_textColor"), 1, 1, 1, 1);
    };
    const char* key = "ShaderLabelDFNormal";
    // The bytes sit just outside the soft edge: 117/255 is 0.459 and 138/255 is 0.541.
    EXPECT_EQ(draw(key, Rgba{0, 0, 0, 117}, kWhite, 0.5f, 0.5f, white), rgb(0, 0, 0));      // d below 0.46
    EXPECT_EQ(draw(key, Rgba{0, 0, 0, 138}, kWhite, 0.5f, 0.5f, white), rgb(255, 255, 255)); // d above 0.54
    // d = 128/255: smoothstep gives 0.537, halved again by the vertex alpha.
    EXPECT_NEAR(draw(key, Rgba{0, 0, 0, 128}, kWhite, 0.5f, 0.5f, white).r, 137, 2);
    EXPECT_NEAR(draw(key, Rgba{0, 0, 0, 128}, halfAlpha, 0.5f, 0.5f, white).r, 68, 2);
}

TEST_F(BuiltinPixelsGLTest, GlowMixesEffectAndTextColours) {
    auto colours = [](GLProgram* program) {
        program->setUniformLocationWith4f(program->getUniformLocation("u_textColor"), 1, 0, 0, 1);
        program->setUniformLocationWith4f(program->getUniformLocation("u_effectColor"), 0, 0, 1, 1);
    };
    // The two ends of the mix: distance 0 gives the effect colour alone, distance 1 the text
    // colour alone. The blue shows at alpha 0 too, because blending is off.
    EXPECT_EQ(draw("ShaderLabelDFGlow", Rgba{0, 0, 0, 0}, kWhite, 0.5f, 0.5f, colours), rgb(0, 0, 255));
    EXPECT_EQ(draw("ShaderLabelDFGlow", Rgba{0, 0, 0, 255}, kWhite, 0.5f, 0.5f, colours), rgb(255, 0, 0));
}

TEST_F(BuiltinPixelsGLTest, AlphaOnlyTextureTakesTheVertexColour) {
    blendOverBlack = true;
    const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    // The texel's colour is black and the result yellow, so only its alpha is used, as coverage of
    // the vertex colour.
    EXPECT_EQ(draw("ShaderPositionTextureA8Color", Rgba{0, 0, 0, 255}, yellow, 0.5f, 0.5f), rgb(255, 255, 0));
    EXPECT_EQ(draw("ShaderPositionTextureA8Color", Rgba{9, 9, 9, 0}, yellow, 0.5f, 0.5f), rgb(0, 0, 0));
}

TEST_F(BuiltinPixelsGLTest, TexturedWithUniformColourMultiplies) {
    auto half = [](GLProgram* program) {
        // Only red is halved; 254 is even, so the result is exactly 127 with no rounding to allow
        // for.
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 0.5f, 1, 1, 1);
    };
    EXPECT_EQ(draw("ShaderPositionTexture_uColor", Rgba{254, 10, 20, 255}, kWhite, 0.5f, 0.5f, half),
              rgb(127, 10, 20));
    EXPECT_EQ(draw("ShaderPositionTexture", Rgba{254, 10, 20, 255}, kWhite, 0.5f, 0.5f), rgb(254, 10, 20));
}

TEST_F(BuiltinPixelsGLTest, LitProgramAddsDirectionalDiffuseToAmbient) {
    auto light = [](GLProgram* program) {
        // The draw helper enables no array for the normal, so GL uses this constant value for all
        // four vertices.
        glVertexAttrib3f(GLProgram::ATTRIB_INDEX_NORMAL, 0.0f, 0.0f, 1.0f); // facing the light
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 1, 1, 1, 1);
        program->setUniformLocationWith3f(program->getUniformLocation("u_AmbientLightSourceColor"), 0.2f, 0.2f, 0.2f);
        program->setUniformLocationWith3f(program->getUniformLocation("u_DirLightSourceColor[0]"), 0.5f, 0.25f, 0.0f);
        // The length of 4 is deliberate input for the test: the expected sums hold only if the
        // shader's diffuse term does not grow with the length of the direction.
        program->setUniformLocationWith3f(program->getUniformLocation("u_DirLightSourceDirection[0]"), 0, 0, -4.0f);
        // Point and spot lights out of range contribute nothing.
        program->setUniformLocationWith1f(program->getUniformLocation("u_PointLightSourceRangeInverse[0]"), 1.0f);
        program->setUniformLocationWith3f(program->getUniformLocation("u_PointLightSourcePosition[0]"), 100, 0, 0);
        program->setUniformLocationWith1f(program->getUniformLocation("u_SpotLightSourceRangeInverse[0]"), 1.0f);
        program->setUniformLocationWith3f(program->getUniformLocation("u_SpotLightSourcePosition[0]"), 100, 0, 0);
    };
    const Rgba lit = draw("Shader3DPositionNormal", Rgba{}, kWhite, 0, 0, light);
    // In bytes: 0.7 times 255 is 178.5, 0.45 gives 114.75 and 0.2 gives 51.
    EXPECT_NEAR(lit.r, 179, 1); // 0.2 + 0.5
    EXPECT_NEAR(lit.g, 115, 1); // 0.2 + 0.25
    EXPECT_NEAR(lit.b, 51, 1);  // ambient only
}

TEST_F(BuiltinPixelsGLTest, CameraClearWritesTheVertexColourOpaque) {
    // The vertex alpha is 0 and still the colour arrives in full, since the helper draws this
    // without blending.
    const float teal[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    auto depth = [](GLProgram* program) { program->setUniformLocationWith1f(program->getUniformLocation("depth"), 0.5f); };
    EXPECT_EQ(draw("ShaderCameraClear", Rgba{}, teal, 0, 0, depth), rgb(0, 255, 255));
}

TEST_F(BuiltinPixelsGLTest, UniformColourProgramDrawsItsUniform) {
    auto colour = [](GLProgram* program) {
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 0, 1, 0, 1);
    };
    // The vertex colour is white and the result green, so the program takes its colour from the
    // uniform alone.
    EXPECT_EQ(draw("ShaderPosition_uColor", Rgba{}, kWhite, 0, 0, colour), rgb(0, 255, 0));
}

} // namespace
} // namespace tess
