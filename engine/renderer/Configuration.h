// The process-wide registry of what the GL context can do and of the
// engine's configuration values.
//
// getInstance makes the one object on first use with the four build keys
// ("tess.version" ...); gatherGPUInfo reads the GPU facts of the current GL
// context into cached fields and "gl." keys; loadConfigFile merges the
// "data" dictionary of a property-list file without replacing any key
// already present, then announces "config_file_loaded". The capability
// getters are plain field reads and never call OpenGL.
//
// Main thread only (the thread that owns the GL context); nothing is locked.
// The caller does not own what getInstance returns.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

#include <GL/glew.h>

#include <functional>
#include <string>

namespace tess {

class Configuration : public Ref {
public:
    // Name of the notification sent after a configuration file is merged.
    static const char* CONFIG_FILE_LOADED;

    // Delivers a named custom notification (no user data) to its listeners,
    // synchronously. The event dispatcher registers the real delivery at
    // start-up; with none registered the notification reaches no one.
    using EventDispatchHook = std::function<void(const std::string& eventName)>;
    static void setEventDispatchHook(EventDispatchHook hook);

    static Configuration* getInstance();
    static void destroyInstance();
    static Configuration* sharedConfiguration() { return getInstance(); }
    static void purgeConfiguration() { destroyInstance(); }

    ~Configuration() override;

    bool init();
    // Needs a current GL context; without one the texts read empty and every
    // extension check is false.
    void gatherGPUInfo();
    [[nodiscard]] bool checkForGLExtension(const std::string& searchName) const;
    std::string getInfo() const;

    GLint getMaxTextureSize() const { return _maxTextureSize; }
    GLint getMaxModelviewStackDepth() const { return _maxModelviewStackDepth; }
    GLint getMaxTextureUnits() const { return _maxTextureUnits; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // ETC textures are never decoded on this desktop platform.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return _supportsS3TC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    int getMaxSupportDirLightInShader() const { return _maxSupportDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxSupportPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSupportSpotLightInShader; }
    int getAnimate3DQuality() const { return _animate3DQuality; }

    // The stored value, or the caller's default object itself when the key
    // is absent. The reference stays valid until the key is replaced or the
    // configuration is destroyed.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    void setValue(const std::string& key, const Value& value);

    // Merges a configuration file found through the search paths. A file
    // that is missing, not format 1 or without a "data" dictionary is logged
    // and changes nothing; keys already present are kept.
    void loadConfigFile(const std::string& filename);

private:
    Configuration();

    static Configuration* s_sharedConfiguration;

    GLint _maxTextureSize = 0;
    GLint _maxModelviewStackDepth = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    GLint _maxTextureUnits = 0;
    // Owned by the GL implementation; not copied.
    const char* _glExtensionString = nullptr;
    int _maxSupportDirLightInShader = 1;
    int _maxSupportPointLightInShader = 1;
    int _maxSupportSpotLightInShader = 1;
    int _animate3DQuality = 1;
    ValueMap _valueMap;
};

} // namespace tess
