// The main of every test program: runs all tests with a private home, so no
// test reads or writes the developer's own settings and files, and fails
// every test that breaks a precondition it did not declare
// (tests/support/PreconditionCheck.h).
#include "tests/support/GLTestWindow.h"
#include "tests/support/PreconditionCheck.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/ProcessCost.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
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

// A window closed with glfwTerminate unloads Mesa's driver, and the leak
// checker can then no longer name the module of the driver's own leaks, so
// the suppressions above miss them. The program's calls to glfwTerminate
// come here first (a definition in the program goes before the library's):
// the driver, when the window library loaded it, is kept mapped for the rest
// of the process, and then the library's own glfwTerminate runs. Programs
// that never open a window never map the driver at all; mapping it costs
// each process a third of a second under the sanitizers, and its globals
// lengthen the leak checker's scan at exit.
static void keepGLDriverLoaded() {
    static const char* const drivers[] = {
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so",
    };
    for (const char* path : drivers) {
        dlopen(path, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

extern "C" void glfwTerminate() {
    keepGLDriverLoaded();
    using Terminate = void (*)();
    static const auto terminate = reinterpret_cast<Terminate>(dlsym(RTLD_NEXT, "glfwTerminate"));
    if (terminate != nullptr) {
        terminate();
    }
}

// The process-wide server link's end (app/net/LinuxNetMgr.h). Weak: a test
// program without the link has no such function, and no link to end.
namespace netlink {
void endProcessLink() __attribute__((weak));
}

int main(int argc, char** argv) {
    tess::test::measureProcessCostIfAsked(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests (ctest's discovery) must not touch the file system. It
    // also ends without the leak checker's scan at exit, a quarter of a
    // second under the sanitizers: a listing runs no test, every run of a
    // test checks the same start-up for leaks, and ctest lists each program
    // in turn, one after another, before the first test of a new build.
    if (::testing::GTEST_FLAG(list_tests)) {
        const int listed = RUN_ALL_TESTS();
        std::fflush(nullptr);
        std::_Exit(listed);
    }
    tess::test::installPreconditionCheck();
    if (!tess::test::startPrivateDisplayIfAsked()) {
        return 1;
    }
    // Windows that tests open and close come and go against a display that
    // keeps one client, this one, for the whole run.
    tess::test::holdDisplayConnection();
    auto home = std::make_unique<tess::test::TempHome>();
    int result = RUN_ALL_TESTS();
    // The link's threads call into the account store, the hooks and the
    // log: they end before any of those is destroyed.
    if (netlink::endProcessLink != nullptr) {
        netlink::endProcessLink();
    }
    home.reset();
    if (tess::test::reportPreconditionsAfterTests()) {
        result = 1;
    }
    return result;
}
