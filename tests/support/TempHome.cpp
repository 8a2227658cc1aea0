#include "tests/support/TempHome.h"

#include "engine/base/UserDefault.h"

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <unistd.h>

namespace tess::test {

namespace {
const char* const kHomeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                      "XDG_CACHE_HOME"};

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}
} // namespace

TempHome::TempHome() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tess-home-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed for " << pattern;
        return;
    }
    _path = buffer.data();
    for (const char* name : kHomeVariables) {
        const char* old = std::getenv(name);
        _saved.push_back({name, {old != nullptr, old ? old : ""}});
    }
    ::setenv("HOME", _path.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (_path + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (_path + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (_path + "/.cache").c_str(), 1);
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
