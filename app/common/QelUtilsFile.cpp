// Short, failure-tolerant file helpers. Names relative to the writable
// directory never lead out of it.
#include "app/common/QelUtils.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/linux/AtomicFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name that stays inside the writable directory: not empty, not absolute,
// no NUL byte, no ".." component.
bool staysInside(const std::string& name) {
    // The empty test comes first because it guards name[0]. A NUL is refused because the C calls
    // that take c_str() would stop there and act on a shorter name than the one tested.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) {
        return false;
    }
    // Whole components are compared, so "a/../b" is refused while "a..b/c" passes.
    for (const std::string& component : QelUtils::split(name, "/")) {
        if (component == "..") {
            return false;
        }
    }
    return true;
}

// The writable directory followed by the name, or "" when the name is
// refused or there is no writable directory.
std::string writablePathFor(const std::string& name) {
    if (!staysInside(name)) {
        tess::log("refused a file name outside the writable directory");
        return "";
    }
    tess::FileUtils* files = tess::FileUtils::getInstance();
    if (files == nullptr) {
        return "";
    }
    // No slash is put between the two, so the directory text has to end with one.
    return files->getWritablePath() + name;
}

bool exists(const std::string& path) {
    // The empty test turns the "" of a refused name into "does not exist". access() follows
    // symbolic links, so a link whose target is gone counts as absent too.
    return !path.empty() && access(path.c_str(), F_OK) == 0;
}

} // namespace

void QelUtils::makedir(std::string path) {
    if (!path.empty()) {
        // Only the last level is made, and the result is dropped because a directory that already
        // exists is an ordinary outcome.
        mkdir(path.c_str(), 0700);
    }
}

bool QelUtils::checkIsFileExsit(std::string name) {
    return exists(writablePathFor(name));
}

bool QelUtils::checkIsFileExsit2(std::string path) {
    return exists(path);
}

int QelUtils::renameFile(std::string from, std::string to) {
    // An existing target file is replaced, as rename() does. Every failure folds into -1, and
    // errno holds the cause.
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

void QelUtils::writeStringAsFile(std::string content, std::string name) {
    const std::string path = writablePathFor(name);
    if (path.empty()) {
        return;
    }
    tess::log("Utils:: %s", path.c_str());
    // Keeps everything up to the last slash, so "/w/a/b.txt" creates "/w/a/". For "/w/x/y/b.txt"
    // the level "/w/x" must already exist, or the fopen below fails and nothing is written.
    makedir(path.substr(0, path.rfind('/') + 1));
    FILE* file = std::fopen(path.c_str(), "w+");
    if (file == nullptr) {
        return;
    }
    // The length stops at the first zero byte: content of "ab", a zero and "cd" writes two bytes.
    // Binary data belongs in b_writeFileData.
    const size_t length = std::strlen(content.c_str());
    const bool written = std::fwrite(content.c_str(), 1, length, file) == length;
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its own result counts as well, since buffered bytes may fail only when they are flushed
    // here.
    if (std::fclose(file) != 0 || !written) {
        tess::log("writeStringAsFile: short write %s", path.c_str());
    }
}

std::string QelUtils::readStringAsFile(std::string path) {
    tess::FileUtils* files = tess::FileUtils::getInstance();
    return files != nullptr ? files->getStringFromFile(path) : "";
}

unsigned char* QelUtils::b_readFileData(const char* fileName, const char* mode,
                                        unsigned long long* size) {
    TESS_CHECK(fileName != nullptr && size != nullptr && mode != nullptr, "Invalid parameters.",
               nullptr);
    *size = 0;
    tess::FileUtils* files = tess::FileUtils::getInstance();
    const std::string path = files != nullptr ? files->fullPathForFilename(fileName) : "";
    // Only a regular file has a size to read, and nothing else is opened
    // (a FIFO would never answer).
    FILE* file = path.empty() ? nullptr : tess::openRegularFileStream(path, mode);
    // Stays -1 for every failure up to the size query: no path, no open file, a failed seek or a
    // failed ftell.
    long length = -1;
    if (file != nullptr && std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
    }
    unsigned char* buffer = nullptr;
    // A length of 0 or more implies an open file, so the seek never gets a null pointer. Without
    // going back to the start, fread would begin at the end and deliver nothing. An empty file
    // still gets a non-null buffer, which tells it apart from a failure.
    if (length >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        buffer = new (std::nothrow) unsigned char[static_cast<size_t>(length)];
    }
    // The one exit for all failures, a failed allocation included; the file may or may not be open
    // by then.
    if (buffer == nullptr) {
        if (file != nullptr) {
            std::fclose(file);
        }
        const std::string message = std::string("Get data from file(") + fileName + ") failed!";
        tess::log("read error:%s", message.c_str());
        return nullptr;
    }
    *size = std::fread(buffer, 1, static_cast<size_t>(length), file);
    std::fclose(file);
    // Ownership passes to the caller. *size holds what fread delivered, which can be less than the
    // allocated length.
    return buffer;
}

bool QelUtils::b_writeFileData(const char* name, const std::string& data,
                               unsigned long long length) {
    TESS_CHECK(name != nullptr, "b_writeFileData needs a name", false);
    // A greater length would make fwrite read past the end of the data. The bound also means the
    // cast to size_t below loses nothing.
    TESS_CHECK(length <= data.size(), "b_writeFileData: length beyond the data", false);
    const std::string path = writablePathFor(name);
    if (path.empty()) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // The explicit count lets zero bytes through. The fopen above has already emptied an earlier
    // file, so a failure here does not leave the old content in place.
    const bool written = std::fwrite(data.data(), 1, static_cast<size_t>(length), file) == length;
    // Closed in a statement of its own, so that a short write cannot skip it.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

bool QelUtils::removeFile(const char* name) {
    if (name == nullptr) {
        return false;
    }
    const std::string path = writablePathFor(name);
    // std::remove also deletes an empty directory, not just a file.
    return !path.empty() && std::remove(path.c_str()) == 0;
}

bool QelUtils::removeFilePath(const char* path) {
    return path != nullptr && std::remove(path) == 0;
}
