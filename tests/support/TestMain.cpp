// The main of every test program: runs all tests with a private home, so no
// test reads or writes the developer's own settings and files, and fails
// every test that breaks a precondition it did not declare
// (tests/support/PreconditionCheck.h).
#include "tests/support/GLTestWindow.h"
#include "tests/support/LeakSuppressions.h"
#include "tests/support/PreconditionCheck.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/ProcessCost.h"
#include "tests/support/TempHome.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define TESS_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESS_TEST_LEAK_CHECK 1
#endif
#endif
#ifdef TESS_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

// Leaks inside the GL driver, fontconfig and GLib are theirs, not ours.
extern "C" const char* __lsan_default_suppressions() { return tess::test::libraryLeakSuppressions(); }

// Mesa's driver stays mapped after the window closes, so the leak checker
// can name its module (engine/platform/linux/LibraryLeakSuppressions.h).
extern "C" void glfwTerminate() { tess::terminateWindowLibrary(); }

// Fontconfig keeps a few blocks of its configuration where the leak
// checker cannot see them, and never frees them without FcFini (which the
// engine's held character sets rule out: fontconfig then aborts). The
// suppression above names them, but to find a suppression for a leak the
// checker symbolises its stack, which reads and inflates the program's whole
// debug information: a third of a second at the exit of every test process
// that drew text. So the configuration is loaded once, at the first call of
// the entry points the engine uses (a definition in the program goes before
// the library's), with the leak checker ignoring what the load allocates on
// this thread; what the calls allocate afterwards is checked as before.
#ifdef TESS_TEST_LEAK_CHECK
namespace {
void loadFontConfigurationOnce() {
    static const bool loaded = [] {
        using Init = FcBool (*)();
        const auto init = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "FcInit"));
        if (init == nullptr) {
            return false;
        }
        __lsan_disable();
        const bool done = init() == FcTrue;
        __lsan_enable();
        return done;
    }();
    (void)loaded;
}

template <typename Function>
Function fontconfigEntry(const char* name) {
    loadFontConfigurationOnce();
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind) {
    static const auto next = fontconfigEntry<decltype(&FcConfigSubstitute)>("FcConfigSubstitute");
    return next != nullptr ? next(config, pattern, kind) : FcFalse;
}

extern "C" FcFontSet* FcFontSort(FcConfig* config, FcPattern* pattern, FcBool trim, FcCharSet** csp,
                                 FcResult* result) {
    static const auto next = fontconfigEntry<decltype(&FcFontSort)>("FcFontSort");
    if (next == nullptr) {
        *result = FcResultNoMatch;
        return nullptr;
    }
    return next(config, pattern, trim, csp, result);
}

extern "C" FcFontSet* FcFontList(FcConfig* config, FcPattern* pattern, FcObjectSet* objects) {
    static const auto next = fontconfigEntry<decltype(&FcFontList)>("FcFontList");
    return next != nullptr ? next(config, pattern, objects) : nullptr;
}
#endif

// The process-wide server link's end (app/net/LinuxNetMgr.h). Weak: a test
// program without the link has no such function, and no link to end.
namespace netlink {
void endProcessLink() __attribute__((weak));
}

namespace {
// A skipped test says so, with its reason, in the run's list of skipped
// tests where the runner keeps one (./test prints it at the end): ctest
// reports a suite run in one process as passed when one of its tests is
// skipped, and a skip must not pass in silence.
class SkipList : public ::testing::EmptyTestEventListener {
public:
    explicit SkipList(std::string path) : m_path(std::move(path)) {}

    void OnTestEnd(const ::testing::TestInfo& test) override {
        const ::testing::TestResult& result = *test.result();
        if (!result.Skipped()) {
            return;
        }
        std::string reason;
        for (int part = 0; part < result.total_part_count(); ++part) {
            if (result.GetTestPartResult(part).skipped()) {
                reason = result.GetTestPartResult(part).message();
                break;
            }
        }
        std::replace(reason.begin(), reason.end(), '\n', ' ');
        if (reason.size() > kLongestReason) {
            reason.resize(kLongestReason);
        }
        const std::string line = std::string(test.test_suite_name()) + "." + test.name() + ": " + reason + "\n";
        const int file = open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (file >= 0) {
            (void)!write(file, line.data(), line.size());
            close(file);
        }
    }

private:
    static constexpr size_t kLongestReason = 400;
    std::string m_path;
};

void listSkippedTestsIfAsked() {
    const char* path = std::getenv("TESS_TEST_SKIPPED_LIST");
    if (path != nullptr && path[0] != '\0') {
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipList(path));
    }
}
} // namespace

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
    listSkippedTestsIfAsked();
    if (!tess::test::startPrivateDisplayIfAsked()) {
        return 1;
    }
    // Windows that tests open and close come and go against a display that
    // keeps one client, this one, for the whole run.
    tess::test::holdDisplayConnection();
    auto home = std::make_unique<tess::test::TempHome>(tess::test::TempHome::Holds::TheTemporaryFolder);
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
