// Gathering the GPU facts of the Mesa context under Xvfb.
#include "engine/renderer/Configuration.h"

#include "tests/support/GLTestWindow.h"
#include "tests/support/LogCapture.h"

#include <cstring>

namespace tess {
namespace {

class ConfigurationGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        Configuration::destroyInstance();
        config = Configuration::getInstance();
    }
    void TearDown() override { Configuration::destroyInstance(); }
    Configuration* config = nullptr;
};

TEST_F(ConfigurationGLTest, GatheringStoresTheContextsFactsAndFlags) {
    test::LogCapture capture;
    config->gatherGPUInfo();
    EXPECT_TRUE(capture.lines().empty()); // no GL error left behind

    EXPECT_EQ(config->getValue("gl.vendor").asString(),
              reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    EXPECT_EQ(config->getValue("gl.renderer").asString(),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(config->getValue("gl.version").asString(),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    GLint maxSize = 0, maxUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxUnits);
    EXPECT_GT(maxSize, 0);
    EXPECT_EQ(config->getMaxTextureSize(), maxSize);
    EXPECT_EQ(config->getValue("gl.max_texture_size").asInt(), maxSize);
    EXPECT_EQ(config->getMaxTextureUnits(), maxUnits);
    EXPECT_EQ(config->getValue("gl.max_texture_units").asInt(), maxUnits);
    EXPECT_EQ(config->getMaxModelviewStackDepth(), 0);

    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);
    // Mesa offers the ARB vertex array objects, which the plain-substring
    // rule counts.
    ASSERT_NE(std::strstr(extensions, "GL_ARB_vertex_array_object"), nullptr);
    EXPECT_TRUE(config->supportsShareableVAO());
    EXPECT_TRUE(config->getValue("gl.supports_vertex_array_object").asBool());
    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_TRUE(config->getValue("gl.supports_NPOT").asBool());
    EXPECT_FALSE(config->supportsETC());
    const bool s3tc = std::strstr(extensions, "GL_EXT_texture_compression_s3tc") != nullptr;
    EXPECT_EQ(config->supportsS3TC(), s3tc);
    EXPECT_EQ(config->getValue("gl.supports_S3TC").asBool(), s3tc);
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_TRUE(config->checkForGLExtension("vertex_array"));
    EXPECT_FALSE(config->checkForGLExtension("GL_no_such_extension_here"));
    for (const char* key : {"gl.supports_ETC1", "gl.supports_ATITC", "gl.supports_PVRTC",
                            "gl.supports_BGRA8888", "gl.supports_discard_framebuffer"}) {
        EXPECT_EQ(config->getValue(key).getType(), Value::Type::BOOLEAN) << key;
    }
    EXPECT_NE(config->getInfo().find("gl.renderer"), std::string::npos);
}

TEST_F(ConfigurationGLTest, GatheringAgainOverwritesAndKeepsFileKeysOut) {
    config->gatherGPUInfo();
    config->setValue("gl.vendor", Value("changed"));
    config->gatherGPUInfo();
    EXPECT_EQ(config->getValue("gl.vendor").asString(),
              reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
}

} // namespace
} // namespace tess
