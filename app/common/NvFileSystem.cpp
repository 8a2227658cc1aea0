#include "app/common/NvFileSystem.h"

#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

extern char** environ;

namespace Nv {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr size_t kPipeChunkBytes = 4096;

// A path that would hand the C library a shorter name than the caller
// holds, or that climbs out of its folder, is refused.
bool isAcceptedPath(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        return false;
    }
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Writes all of content; false when any byte did not reach the file.
bool writeWholeFile(const std::string& content, const std::string& path, const char* mode) {
    FILE* file = std::fopen(path.c_str(), mode);
    if (!file) {
        return false;
    }
    bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

// The key a listing orders by.
long long orderKey(const NvFile& file, int orderBy) {
    return orderBy == 1 ? static_cast<long long>(file.info.st_mtime)
                        : static_cast<long long>(file.info.st_size);
}

bool isRegularEntry(const std::string& fullPath, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN) {
        return entry->d_type == DT_REG;
    }
    // Some file systems do not give the type in the entry.
    struct stat linkInfo {};
    return lstat(fullPath.c_str(), &linkInfo) == 0 && S_ISREG(linkInfo.st_mode);
}

void placeInListing(std::list<NvFile>& files, NvFile&& file, int orderBy, bool ascending) {
    if (orderBy != 1 && orderBy != 2) {
        files.push_back(std::move(file));
        return;
    }
    long long key = orderKey(file, orderBy);
    auto position = files.begin();
    for (; position != files.end(); ++position) {
        long long other = orderKey(*position, orderBy);
        if (ascending ? other > key : other < key) {
            break;
        }
    }
    files.insert(position, std::move(file));
}

} // namespace

void makeDir(std::string path) {
    if (!isAcceptedPath(path)) {
        return;
    }
    mkdir(path.c_str(), kFolderMode);
}

bool checkIsFileExsit(std::string path) {
    return isAcceptedPath(path) && access(path.c_str(), F_OK) == 0;
}

int renameFile(std::string from, std::string to) {
    if (!isAcceptedPath(from) || !isAcceptedPath(to)) {
        return -1;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

bool removeFile(std::string path) {
    return isAcceptedPath(path) && std::remove(path.c_str()) == 0;
}

bool writeStringToFile(std::string content, std::string path, bool update) {
    if (content.empty() || path.empty() || !isAcceptedPath(path)) {
        return false;
    }
    return writeWholeFile(content, path, update ? "wb+" : "wb");
}

bool replaceFileString(std::string content, std::string path, long position) {
    (void)position;
    if (!checkIsFileExsit(path)) {
        return false;
    }
    if (content.empty() || path.empty()) {
        return false;
    }
    return writeWholeFile(content, path, "wb+");
}

std::string readStringFromFile(std::string path, long offset, long size, long* fileSize) {
    if (path.empty() || !isAcceptedPath(path)) {
        return std::string();
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return std::string();
    }
    // Only a regular file has a length to read by: a folder reports any
    // number when sought to its end.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return std::string();
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
    }
    if (fileSize) {
        *fileSize = length;
    }
    long remaining = length - offset;
    if (size == 0 || size > remaining) {
        size = remaining;
    }
    if (offset < 0 || length < 0 || size <= 0 || std::fseek(file, offset, SEEK_SET) != 0) {
        std::fclose(file);
        return std::string();
    }
    std::string bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::exception&) { // no memory for the range
        std::fclose(file);
        return std::string();
    }
    size_t got = std::fread(&bytes[0], 1, bytes.size(), file);
    if (got == 0) {
        tess::logToStdout("Get data from file %s failed", path.c_str());
    }
    std::fclose(file);
    bytes.resize(got);
    return bytes;
}

std::string getValueBySystemCommand(std::vector<std::string> arguments) {
    TESS_CHECK(!arguments.empty() && !arguments[0].empty(),
               "getValueBySystemCommand needs a program name", std::string());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(&argument[0]);
    }
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return std::string();
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return std::string();
    }

    std::string output;
    char chunk[kPipeChunkBytes];
    for (;;) {
        ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
        if (got > 0) {
            output.append(chunk, static_cast<size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return output;
}

NvDir listDir(std::string path, int orderBy, bool ascending) {
    NvDir listing;
    if (path.empty() || !isAcceptedPath(path)) {
        return listing;
    }
    if (path.back() != '/') {
        path += '/';
    }
    listing.path = path;
    listing.exists = checkIsFileExsit(path);
    if (!listing.exists) {
        return listing;
    }
    DIR* folder = opendir(path.c_str());
    if (!folder) {
        return listing;
    }
    while (const dirent* entry = readdir(folder)) {
        NvFile file;
        file.name = entry->d_name;
        file.fullPath = path + file.name;
        if (!isRegularEntry(file.fullPath, entry) || stat(file.fullPath.c_str(), &file.info) != 0) {
            continue;
        }
        listing.totalSize += static_cast<long long>(file.info.st_size);
        placeInListing(listing.files, std::move(file), orderBy, ascending);
    }
    closedir(folder);
    return listing;
}

} // namespace Nv
