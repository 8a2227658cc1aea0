/*
 * Resolves resource names to paths, reads property lists into Values, and finds or makes the
 * writable directory. Paths starting with "/" are used as they stand; others get the bundle folder
 * put in front by plain concatenation, so that folder has to end in "/". The property list readers
 * share one pipeline, bytes to plist node to Value, and turn failure at any stage into an empty
 * container. Callers therefore cannot tell a broken list from an empty one.
 */
#include "engine/platform/linux/FileUtilsLinux.h"

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/platform/linux/AtomicFile.h"
#include "engine/platform/linux/UserDirectories.h"

#include <cstdio>
#include <ftw.h>
#include <sys/stat.h>

namespace tess {

namespace {

constexpr const char* kResourceFolder = "resources/";
// Upper limit on directories nftw holds open together; a deeper tree is still walked, only more
// slowly.
constexpr int kWalkOpenDescriptors = 64;

// stat follows links, so a dangling link counts as absent, while a directory counts as present.
bool entryExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

int unlink_cb(const char* path, const struct stat*, int, struct FTW*) {
    int result = ::remove(path);
    if (result != 0) {
        tess::log("Fail to remove: %s ", path);
    }
    // A result other than zero makes nftw stop the walk and return it, which removeDirectory turns
    // into false.
    return result;
}

// The root of a property list read from bytes, or false.
bool parseTree(const std::string& bytes, Value* root) {
    plist::Node node;
    return plist::parse(bytes.data(), bytes.size(), &node) && plist::toValue(node, root);
}

Value treeFromFile(const std::string& fullPath) {
    std::string bytes;
    Value root;
    if (!readWholeFile(fullPath, &bytes) || !parseTree(bytes, &root)) {
        // Root may be half filled after a failed parse, so a fresh null Value is returned instead.
        return Value();
    }
    return root;
}

} // namespace

FileUtilsLinux::FileUtilsLinux() : _bundle(linuxdirs::executableDirectory() + kResourceFolder) {}

FileUtilsLinux::~FileUtilsLinux() = default;

void FileUtilsLinux::setBundle(const std::string& resourceDirectory) {
    _bundle = resourceDirectory;
    if (!_bundle.empty() && _bundle.back() != '/') {
        _bundle += '/';
    }
}

std::string FileUtilsLinux::getWritablePath() const {
    if (!_writablePath.empty()) {
        return _writablePath;
    }
    // Callers append their own names and open files there at once, as they
    // would in a Documents folder that always exists. It holds pictures,
    // recordings and old key files: its owner alone may read it.
    std::string path = linuxdirs::dataDirectory();
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        // A failed creation is not reported here: the path is returned either way. The cast is
        // needed because this getter is const.
        const_cast<FileUtilsLinux*>(this)->createPrivateDirectory(path);
    }
    return path;
}

bool FileUtilsLinux::isFileExistInternal(const std::string& filePath) const {
    if (filePath.empty()) {
        return false;
    }
    if (filePath[0] == '/') {
        return entryExists(filePath);
    }
    return entryExists(_bundle + filePath);
}

std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
    std::string candidate = (!directory.empty() && directory[0] == '/')
                                ? directory + filename
                                : _bundle + directory + filename;
    return entryExists(candidate) ? candidate : std::string();
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename) {
    Value root = treeFromFile(fullPathForFilename(filename));
    if (root.getType() != Value::Type::MAP) {
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* filedata, int filesize) {
    Value root;
    // The null and size tests must come first: a negative size cast to size_t would ask for an
    // enormous string.
    if (filedata == nullptr || filesize <= 0 ||
        !parseTree(std::string(filedata, static_cast<size_t>(filesize)), &root) ||
        root.getType() != Value::Type::MAP) {
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename) {
    Value root = treeFromFile(fullPathForFilename(filename));
    if (root.getType() != Value::Type::VECTOR) {
        return ValueVector();
    }
    return std::move(root.asValueVector());
}

bool FileUtilsLinux::writeToFile(ValueMap& dict, const std::string& fullPath) {
    return writeValueMapToFile(dict, fullPath);
}

bool FileUtilsLinux::removeDirectory(const std::string& path) {
    if (!path.empty() && path.back() != '/') {
        tess::log("Fail to remove directory, path must termniate with '/': %s", path.c_str());
        return false;
    }
    // FTW_DEPTH visits the contents before their directory, since remove() takes only empty
    // directories. FTW_PHYS hands over a link itself, so its target stays untouched.
    return ::nftw(path.c_str(), unlink_cb, kWalkOpenDescriptors, FTW_DEPTH | FTW_PHYS) == 0;
}

} // namespace tess
