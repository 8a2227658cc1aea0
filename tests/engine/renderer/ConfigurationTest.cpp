// The configuration registry without a GL context: build keys, lookups and
// merging property-list files.
#include "engine/renderer/Configuration.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

std::string plistWithDict(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" +
           body + "</dict></plist>\n";
}

// The sanitizer runtimes a checking build links, which a release build lacks.
extern "C" void __asan_init() __attribute__((weak));
extern "C" void __tsan_init() __attribute__((weak));

std::string thisBuild() {
    return __asan_init != nullptr || __tsan_init != nullptr ? "DEBUG" : "RELEASE";
}

const std::string kFormatOne = "<key>metadata</key><dict><key>format</key><integer>1</integer></dict>";

class ConfigurationTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        Configuration::destroyInstance();
        Configuration::setEventDispatchHook([this](const std::string& name) { dispatched.push_back(name); });
        config = Configuration::getInstance();
    }
    void TearDown() override {
        Configuration::setEventDispatchHook(nullptr);
        Configuration::destroyInstance();
    }
    std::string writeConfig(const std::string& body) {
        std::string path = home.file("config.plist");
        EXPECT_TRUE(test::writeFile(path, plistWithDict(body)));
        return path;
    }

    Configuration* config = nullptr;
    std::vector<std::string> dispatched;
};

TEST_F(ConfigurationTest, BeforeGatheringOnlyTheBuildKeysAndNoCapabilities) {
    EXPECT_EQ(Configuration::getInstance(), config);
    EXPECT_EQ(Configuration::sharedConfiguration(), config);
    EXPECT_FALSE(config->supportsShareableVAO());
    EXPECT_FALSE(config->supportsNPOT());
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_EQ(config->getMaxModelviewStackDepth(), 0);
    EXPECT_EQ(config->getMaxSupportPointLightInShader(), 1);
    EXPECT_FALSE(config->checkForGLExtension("vertex_array_object"));

    EXPECT_EQ(config->getValue("tess.version").asString(), "tess-engine-1.0");
    EXPECT_EQ(config->getValue("tess.build_type").asString(), thisBuild());
    EXPECT_TRUE(config->getValue("tess.compiled_with_gl_state_cache").asBool());
    EXPECT_FALSE(config->getValue("tess.compiled_with_profiler").asBool());
    const Value expectedInfo(ValueMap{{"tess.version", Value("tess-engine-1.0")},
                                      {"tess.compiled_with_profiler", Value(false)},
                                      {"tess.compiled_with_gl_state_cache", Value(true)},
                                      {"tess.build_type", Value(thisBuild())}});
    EXPECT_EQ(config->getInfo(), expectedInfo.getDescription());
    EXPECT_EQ(config->getValue("tess.3d.animate_quality").getType(), Value::Type::NONE);
}

TEST_F(ConfigurationTest, AbsentKeyReturnsTheCallersDefaultObjectItself) {
    const Value fallback(42);
    EXPECT_EQ(&config->getValue("tess.fps", fallback), &fallback);
    config->setValue("tess.fps", Value(30));
    EXPECT_EQ(config->getValue("tess.fps", fallback).asInt(), 30);
    config->setValue("tess.fps", Value(25));
    EXPECT_EQ(config->getValue("tess.fps", fallback).asInt(), 25);
}

TEST_F(ConfigurationTest, DestroyingStartsAFreshRegistry) {
    config->setValue("extra", Value(1));
    Configuration::destroyInstance();
    Configuration::destroyInstance(); // nothing left: no effect
    Configuration* fresh = Configuration::getInstance();
    EXPECT_EQ(fresh->getValue("extra").getType(), Value::Type::NONE);
    EXPECT_EQ(fresh->getValue("tess.version").asString(), "tess-engine-1.0");
}

struct RefusedFile {
    const char* name;
    std::string body;
    std::string message; // %s is the file name
};

TEST_F(ConfigurationTest, RefusedFilesChangeNothingAndSendNoEvent) {
    test::LogCapture::expectBrokenPrecondition("Only base type (bool, string, float, double, int) could be converted");
    const std::vector<RefusedFile> cases = {
        {"format two", "<key>metadata</key><dict><key>format</key><integer>2</integer></dict>"
                       "<key>data</key><dict><key>x</key><integer>1</integer></dict>",
         "Invalid config format for file: %s"},
        {"no metadata", "<key>data</key><dict><key>x</key><integer>1</integer></dict>",
         "Invalid config format for file: %s"},
        {"metadata not a dict", "<key>metadata</key><string>1</string>"
                                "<key>data</key><dict><key>x</key><integer>1</integer></dict>",
         "Invalid config format for file: %s"},
        {"format a dict", "<key>metadata</key><dict><key>format</key><dict/></dict>"
                          "<key>data</key><dict><key>x</key><integer>1</integer></dict>",
         "Invalid config format for file: %s"},
        {"data an array", kFormatOne + "<key>data</key><array><integer>1</integer></array>",
         "Expected 'data' dict, but not found. Config file: %s"},
        {"no data", kFormatOne, "Expected 'data' dict, but not found. Config file: %s"},
    };
    for (const RefusedFile& refused : cases) {
        SCOPED_TRACE(refused.name);
        std::string path = writeConfig(refused.body);
        const std::string infoBefore = config->getInfo();
        test::LogCapture capture;
        config->loadConfigFile(path);
        std::string expected = refused.message;
        expected.replace(expected.find("%s"), 2, path);
        EXPECT_TRUE(capture.contains(expected));
        EXPECT_EQ(config->getInfo(), infoBefore);
        EXPECT_EQ(config->getValue("x").getType(), Value::Type::NONE);
        EXPECT_EQ(config->getValue("tess.3d.max_dir_light_in_shader").getType(), Value::Type::NONE);
        EXPECT_TRUE(dispatched.empty());
    }
}

TEST_F(ConfigurationTest, MissingFileReportsNoDictionaryThenInvalidFormat) {
    test::LogCapture::expectBrokenPrecondition("cannot create dictionary");
    const std::string path = home.file("absent.plist");
    test::LogCapture capture;
    config->loadConfigFile(path);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Assert failed: cannot create dictionary",
                                                         "Invalid config format for file: " + path}));
    EXPECT_TRUE(dispatched.empty());
}

TEST_F(ConfigurationTest, FormatGivenAsTextOneIsAccepted) {
    config->loadConfigFile(writeConfig(
        "<key>metadata</key><dict><key>format</key><string>1</string></dict>"
        "<key>data</key><dict><key>app.name</key><string>x</string></dict>"));
    EXPECT_EQ(config->getValue("app.name").asString(), "x");
    EXPECT_EQ(dispatched, std::vector<std::string>{"config_file_loaded"});
}

TEST_F(ConfigurationTest, MergeKeepsPresentKeysAndWritesTheLightLimits) {
    config->setValue("tess.fps", Value(30));
    const std::string path = writeConfig(kFormatOne +
                                         "<key>data</key><dict>"
                                         "<key>tess.fps</key><integer>12</integer>"
                                         "<key>tess.version</key><string>other</string>"
                                         "<key>tess.3d.max_point_light_in_shader</key><integer>4</integer>"
                                         "<key>list</key><array><string>a</string></array>"
                                         "<key>ratio</key><real>0.5</real>"
                                         "</dict>");
    {
        test::LogCapture capture;
        config->loadConfigFile(path);
        EXPECT_TRUE(capture.contains("Key already present. Ignoring 'tess.fps'"));
        EXPECT_TRUE(capture.contains("Key already present. Ignoring 'tess.version'"));
        EXPECT_EQ(capture.lines().size(), 2u);
    }
    EXPECT_EQ(config->getValue("tess.fps").asInt(), 30);
    EXPECT_EQ(config->getValue("tess.version").asString(), "tess-engine-1.0");
    EXPECT_EQ(config->getValue("list").getType(), Value::Type::VECTOR);
    EXPECT_DOUBLE_EQ(config->getValue("ratio").asDouble(), 0.5);
    EXPECT_EQ(config->getMaxSupportPointLightInShader(), 4);
    EXPECT_EQ(config->getMaxSupportDirLightInShader(), 1);
    EXPECT_EQ(config->getValue("tess.3d.max_dir_light_in_shader").getType(), Value::Type::INTEGER);
    EXPECT_EQ(config->getValue("tess.3d.max_dir_light_in_shader").asInt(), 1);
    EXPECT_EQ(config->getValue("tess.3d.max_spot_light_in_shader").asInt(), 1);
    EXPECT_EQ(config->getValue("tess.3d.animate_quality").asInt(), 1);
    EXPECT_EQ(dispatched, std::vector<std::string>{"config_file_loaded"});

    // A second load finds every key present, keeps the fields and still
    // announces itself.
    test::LogCapture again;
    config->loadConfigFile(path);
    EXPECT_EQ(again.lines().size(), 5u);
    EXPECT_TRUE(again.contains("Key already present. Ignoring 'tess.3d.max_point_light_in_shader'"));
    EXPECT_EQ(config->getMaxSupportPointLightInShader(), 4);
    EXPECT_EQ(dispatched.size(), 2u);
}

} // namespace
} // namespace tess
