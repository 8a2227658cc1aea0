#include "tests/support/TempHome.h"

#include "engine/base/UserDefault.h"

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tess::test {

namespace {
const char* const kHomeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                      "XDG_CACHE_HOME"};

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

// Where a new home is made: the temporary folder, which inside a test
// program is the one in the home of the process.
std::string temporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base != '\0' ? base : "/tmp";
}
} // namespace

TempHome::TempHome(Holds holds) {
    std::string pattern = temporaryFolder() + "/tess-home-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed for " << pattern;
        return;
    }
    _path = buffer.data();
    for (const char* name : kHomeVariables) {
        save(name);
    }
    ::setenv("HOME", _path.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (_path + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (_path + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (_path + "/.cache").c_str(), 1);
    if (holds == Holds::TheTemporaryFolder) {
        // What the tests, their libraries and the programs they start put
        // in the temporary folder goes with the home: files made with
        // mkstemp or in ::testing::TempDir(), Python's tempfile, the folders
        // of nginx and the fake back end, the homes of tests (and of the
        // processes death tests start afresh, which never remove theirs),
        // and the runtime folder the sound server's client library makes
        // and never removes (FFmpeg's and GStreamer's sound devices load it).
        const std::string temporary = _path + "/tmp";
        if (::mkdir(temporary.c_str(), 0700) != 0) {
            ADD_FAILURE() << "could not make " << temporary;
        }
        save("TMPDIR");
        ::setenv("TMPDIR", temporary.c_str(), 1);
    }
}

void TempHome::save(const char* name) {
    const char* old = std::getenv(name);
    _saved.push_back({name, {old != nullptr, old ? old : ""}});
}

TempHome::~TempHome() {
    // The settings store saves through the path it opened, from a writer
    // thread and once more at exit: what is pending is saved here while the
    // folder is still there, and the next use opens the store afresh in the
    // home then in place, so no save makes this folder again.
    UserDefault::destroyInstance();
    for (const auto& [name, value] : _saved) {
        if (value.first) {
            ::setenv(name.c_str(), value.second.c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    if (!_path.empty()) {
        removeTree(_path);
    }
}

std::string homeFile(const std::string& relative) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        ADD_FAILURE() << "no HOME for " << relative;
        return {};
    }
    return std::string(home) + "/" + relative;
}

void removeTree(const std::string& path) {
    ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace tess::test
