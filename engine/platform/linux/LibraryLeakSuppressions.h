// The leak checker's suppressions for a process that opens a window: what
// the GL driver, the window library, fontconfig, GLib, D-Bus and libsecret
// keep until the process ends is theirs, not ours. A program built with the
// sanitizers returns this list from its __lsan_default_suppressions, so the
// report at exit names only leaks of our own.
//
// A window closed with glfwTerminate unloads Mesa's driver, and the leak
// checker can then no longer name the module of the driver's own leaks, so
// the suppressions miss them. terminateWindowLibrary keeps the driver, when
// the window library loaded it, mapped for the rest of the process, then
// runs the library's own glfwTerminate: a program of the sanitizer build
// defines glfwTerminate to call it (a definition in the program goes before
// the library's). Programs that never open a window never map the driver.
//
// Header only; terminateWindowLibrary on the main thread, as glfwTerminate.
#pragma once

#include <dlfcn.h>

namespace tess {

inline const char* libraryLeakSuppressions() {
    return "leak:libGLX_mesa.so\n"
           "leak:libGL.so\n"
           "leak:libGLX.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libglfw.so\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libfontconfig.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libdbus-1.so\n"
           "leak:libsecret-1.so\n";
}

inline void terminateWindowLibrary() {
    static const char* const drivers[] = {
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so",
    };
    for (const char* path : drivers) {
        dlopen(path, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    using Terminate = void (*)();
    static const auto terminate = reinterpret_cast<Terminate>(dlsym(RTLD_NEXT, "glfwTerminate"));
    if (terminate != nullptr) {
        terminate();
    }
}

} // namespace tess
