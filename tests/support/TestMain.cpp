// The main of every test program: runs all tests with a private home, so no
// test reads or writes the developer's own settings and files.
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>

// Leaks inside the GL driver, fontconfig and GLib are theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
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

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests (ctest's discovery) must not touch the file system.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    auto home = std::make_unique<tess::test::TempHome>();
    int result = RUN_ALL_TESTS();
    home.reset();
    return result;
}
