// The leak checker's suppressions of the programs that open a window: the
// leaks inside the GL driver, the window library, fontconfig and GLib are
// theirs, not ours. A program returns them from its
// __lsan_default_suppressions.
#pragma once

namespace tess::test {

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

} // namespace tess::test
