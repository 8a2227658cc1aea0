// The process-wide registry of named shader programs.
//
// The first getInstance compiles and links the 28 built-in programs (the GL
// context must be current) and stores each under its GLProgram::SHADER_*
// key; callers may add programs under keys of their own. When a
// configuration file is loaded ("config_file_loaded") the three lit 3D
// programs are rebuilt in place with the new light limits; every rebuild
// reuses the program objects, so pointers held elsewhere stay valid.
//
// The cache listens through the event dispatcher, reached through
// setListenerHooks; without registered hooks it does not listen. The
// listener is removed when the cache is destroyed.
//
// Main thread only. getGLProgram adds no reference; a caller that keeps a
// program beyond the cache's life retains it.
#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace tess {

class GLProgram;

class GLProgramCache : public Ref {
public:
    // Registers a custom-event listener at a fixed priority with the event
    // dispatcher and returns its handle; remove takes the handle back.
    struct ListenerHooks {
        std::function<void*(const std::string& eventName, int fixedPriority, std::function<void()> callback)> add;
        std::function<void(void* listener)> remove;
    };
    static void setListenerHooks(ListenerHooks hooks);

    static constexpr int kBuiltinProgramCount = 28;

    static GLProgramCache* getInstance();
    static void destroyInstance();
    static GLProgramCache* sharedShaderCache() { return getInstance(); }
    static void purgeSharedShaderCache() { destroyInstance(); }

    GLProgramCache();
    ~GLProgramCache() override;

    bool init();
    void loadDefaultGLPrograms();
    void reloadDefaultGLPrograms();
    void reloadDefaultGLProgramsRelativeToLights();

    GLProgram* getGLProgram(const std::string& key) const;
    // Replaces what the key held; a null program leaves the key mapping to null.
    void addGLProgram(GLProgram* program, const std::string& key);

    std::string getShaderMacrosForLight() const;

private:
    void loadDefaultGLProgram(GLProgram* program, int type);
    void reloadBuiltin(int type);

    std::unordered_map<std::string, GLProgram*> _programs;
    void* _configListener = nullptr;
};

} // namespace tess
