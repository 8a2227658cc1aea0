/*
 * Keeps one map of named values beside a set of cached fields, filled in stages. getInstance runs
 * init for the build keys, gatherGPUInfo overwrites the "gl." keys with what the context reports,
 * and loadConfigFile adds keys the map still lacks, so values already there win over a file. The
 * light limits and quality level are then matched between map and fields before the registered
 * hook hears of the merge. setValue writes to the map alone, so those fields follow only at the
 * next successful merge.
 */
#include "engine/renderer/Configuration.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <cstring>
#include <new>

namespace tess {

namespace {

constexpr const char* kEngineVersion = "tess-engine-1.0";
// The checking builds (AddressSanitizer and UBSan, or ThreadSanitizer) are
// the debug builds; a build without them is the release build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr const char* kBuildType = "DEBUG";
#elif defined(__has_feature)
constexpr const char* kBuildType =
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ? "DEBUG" : "RELEASE";
#else
constexpr const char* kBuildType = "RELEASE";
#endif
constexpr int kConfigFormat = 1;

Configuration::EventDispatchHook& eventDispatchHook() {
    // Built on the first call, so a hook can be registered even while other files' static objects
    // are being constructed.
    static Configuration::EventDispatchHook hook;
    return hook;
}

std::string glText(GLenum name) {
    // glGetString gives null on failure, and a std::string must not be built from null.
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Reads a light limit or quality level from the dictionary when a file gave
// it; otherwise writes the field's value there, so the key always exists
// after a merge.
void syncIntKey(ValueMap& map, const char* key, int& field) {
    // With the field at 1, a stored 4 makes the field 4; with no entry, the map receives 1.
    auto found = map.find(key);
    if (found != map.end()) {
        field = found->second.asInt();
    } else {
        map[key] = Value(field);
    }
}

} // namespace

const char* Configuration::CONFIG_FILE_LOADED = "config_file_loaded";
Configuration* Configuration::s_sharedConfiguration = nullptr;

void Configuration::setEventDispatchHook(EventDispatchHook hook) {
    eventDispatchHook() = std::move(hook);
}

Configuration::Configuration() = default;
Configuration::~Configuration() = default;

Configuration* Configuration::getInstance() {
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new (std::nothrow) Configuration();
        if (s_sharedConfiguration) {
            s_sharedConfiguration->init();
        }
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance() {
    if (s_sharedConfiguration) {
        Configuration* old = s_sharedConfiguration;
        // Cleared before the release, so a getInstance call during destruction would not return
        // the dying object.
        s_sharedConfiguration = nullptr;
        old->release();
    }
}

bool Configuration::init() {
    _valueMap["tess.version"] = Value(kEngineVersion);
    _valueMap["tess.compiled_with_profiler"] = Value(false);
    _valueMap["tess.compiled_with_gl_state_cache"] = Value(true);
    _valueMap["tess.build_type"] = Value(kBuildType);
    return true;
}

void Configuration::gatherGPUInfo() {
    _valueMap["gl.vendor"] = Value(glText(GL_VENDOR));
    _valueMap["gl.renderer"] = Value(glText(GL_RENDERER));
    _valueMap["gl.version"] = Value(glText(GL_VERSION));

    // Must be set before the rows below are checked: checkForGLExtension searches this pointer and
    // answers false while it is null.
    _glExtensionString = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);
    _valueMap["gl.max_texture_size"] = Value(static_cast<int>(_maxTextureSize));
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &_maxTextureUnits);
    _valueMap["gl.max_texture_units"] = Value(static_cast<int>(_maxTextureUnits));

    struct FlagRow {
        bool* field;
        const char* key;
        const char* extension; // null: set without a check
    };
    const FlagRow rows[] = {
        {&_supportsETC1, "gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture"},
        {&_supportsS3TC, "gl.supports_S3TC", "GL_EXT_texture_compression_s3tc"},
        {&_supportsATITC, "gl.supports_ATITC", "GL_AMD_compressed_ATC_texture"},
        {&_supportsPVRTC, "gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc"},
        {&_supportsNPOT, "gl.supports_NPOT", nullptr},
        {&_supportsBGRA8888, "gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888"},
        {&_supportsDiscardFramebuffer, "gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer"},
        {&_supportsShareableVAO, "gl.supports_vertex_array_object", "vertex_array_object"},
    };
    // Field and map key are written from the same row, so the getter and getValue agree when the
    // loop ends.
    for (const FlagRow& row : rows) {
        *row.field = row.extension ? checkForGLExtension(row.extension) : true;
        _valueMap[row.key] = Value(*row.field);
    }

    // OpenGL holds an error until it is asked for, so one raised before this method can also be
    // reported here.
    GLenum error = glGetError();
    if (error) {
        log("OpenGL error 0x%04X in %s %s %d\n", error, "engine/base/Configuration", "gatherGPUInfo",
            __LINE__);
    }
}

bool Configuration::checkForGLExtension(const std::string& searchName) const {
    // A plain substring search: "vertex_array_object" matches both GL_ARB_vertex_array_object and
    // GL_OES_vertex_array_object.
    return _glExtensionString && std::strstr(_glExtensionString, searchName.c_str()) != nullptr;
}

std::string Configuration::getInfo() const {
    return Value(_valueMap).getDescription();
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto found = _valueMap.find(key);
    // A temporary passed as the default lives only to the end of the calling expression, so the
    // result must be copied before then.
    return found != _valueMap.end() ? found->second : defaultValue;
}

void Configuration::setValue(const std::string& key, const Value& value) {
    _valueMap[key] = value;
}

void Configuration::loadConfigFile(const std::string& filename) {
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(filename);
    TESS_ASSERT(!dict.empty(), "cannot create dictionary");

    bool validMetadata = false;
    auto metadata = dict.find("metadata");
    // The type is tested before the value is read as a map. A file passes with a "metadata" map
    // whose "format" is 1.
    if (metadata != dict.end() && metadata->second.getType() == Value::Type::MAP) {
        const ValueMap& metadataMap = metadata->second.asValueMap();
        auto format = metadataMap.find("format");
        validMetadata = format != metadataMap.end() && format->second.asInt() == kConfigFormat;
    }
    if (!validMetadata) {
        log("Invalid config format for file: %s", filename.c_str());
        return;
    }

    auto data = dict.find("data");
    if (data == dict.end() || data->second.getType() != Value::Type::MAP) {
        log("Expected 'data' dict, but not found. Config file: %s", filename.c_str());
        return;
    }
    for (const auto& entry : data->second.asValueMap()) {
        // If the map holds 1 for a key and the file gives 2, the 1 stays and the key is logged.
        if (_valueMap.count(entry.first)) {
            log("Key already present. Ignoring '%s'", entry.first.c_str());
        } else {
            _valueMap[entry.first] = entry.second;
        }
    }

    // Runs after the merge so that the file's entries reach the fields. A default written here
    // then counts as present, and a later file cannot replace it.
    syncIntKey(_valueMap, "tess.3d.max_dir_light_in_shader", _maxSupportDirLightInShader);
    syncIntKey(_valueMap, "tess.3d.max_point_light_in_shader", _maxSupportPointLightInShader);
    syncIntKey(_valueMap, "tess.3d.max_spot_light_in_shader", _maxSupportSpotLightInShader);
    syncIntKey(_valueMap, "tess.3d.animate_quality", _animate3DQuality);

    // Comes last, so listeners read the merged values. Calling an empty std::function would throw,
    // hence the test.
    if (eventDispatchHook()) {
        eventDispatchHook()(CONFIG_FILE_LOADED);
    }
}

} // namespace tess
