// A fresh temporary home for a test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME
// and XDG_CACHE_HOME point into a new, empty folder for the object's
// lifetime and are put back (and the folder removed) afterwards. The
// settings store (engine/base/UserDefault.h) is saved and closed before the
// folder goes: it opens again in the home then in place.
//
// The folder is made in $TMPDIR (else /tmp). The home the test main makes
// for the whole process also holds the temporary folder: TMPDIR points to
// "tmp" in it, so everything the tests put there, the homes they make
// included, goes with the process's home.
//
// Every test program already runs with a private home made by the test
// main; use TempHomeTest where a test needs its own, empty one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tess::test {

class TempHome {
public:
    enum class Holds {
        Nothing,            // a test's own home
        TheTemporaryFolder, // the process's home (the test main's)
    };
    explicit TempHome(Holds holds = Holds::Nothing);
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return _path; }
    // The folder's path joined with a relative name.
    std::string file(const std::string& relative) const { return _path + "/" + relative; }

private:
    void save(const char* variable);

    std::string _path;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> _saved;
};

class TempHomeTest : public ::testing::Test {
protected:
    TempHome home;
};

// A path in the temporary home the test runs in now ($HOME: the test main's,
// or that of the innermost TempHome alive), for a test's own scratch files;
// they go with that home. Empty, with a test failure, when HOME is unset.
std::string homeFile(const std::string& relative);
// Removes a folder and everything under it (for test clean-up only).
void removeTree(const std::string& path);
// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
// Writes a whole file; false on any failure.
bool writeFile(const std::string& path, const std::string& bytes);

} // namespace tess::test
