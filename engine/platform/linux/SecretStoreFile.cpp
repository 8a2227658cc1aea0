/*
 * Keeps a map of secrets in memory and mirrors it in one property list on disk. Lookups, changes
 * and listings each take the lock and then run loadLocked, which touches the disk only the first
 * time. A change is made on a copy of the map, saved whole, and only then moved into memory, so a
 * failed save leaves the old values in place. A load that cannot read the file, or cannot move a
 * damaged one aside, makes later saves fail.
 */
#include "engine/platform/linux/SecretStoreFile.h"

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/platform/linux/AtomicFile.h"
#include "engine/platform/linux/DamagedFile.h"
#include "engine/platform/linux/UserDirectories.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tess {

namespace {
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr mode_t kGroupAndOthers = 077;

// Keeps the trailing slash: "/a/b/c.plist" gives "/a/b/". Without a slash, npos + 1 wraps to 0 and
// the result is empty.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// Makes the folder (and its parents) and leaves it readable by its owner
// alone.
bool preparePrivateFolder(const std::string& folder) {
    // The search starts at 1 to pass over the root slash. For "/a/b/" the levels are "/a", made
    // with 0777 less the umask, and "/a/b", the last, made with 0700.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        std::string level = folder.substr(0, slash);
        bool last = slash + 1 >= folder.size();
        if (::mkdir(level.c_str(), last ? kFolderMode : 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    // The slash is cut off because lstat would follow a link whose name ends in one; without it a
    // symbolic link is seen as a link and refused. This also catches a plain file, which mkdir
    // reports as EEXIST.
    std::string trimmed = folder.substr(0, folder.size() - 1);
    struct stat info;
    if (::lstat(trimmed.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    // A folder that already existed keeps its old mode until here: 0755 & 077 is 055, so it is set
    // to 0700.
    return (info.st_mode & kGroupAndOthers) == 0 || ::chmod(trimmed.c_str(), kFolderMode) == 0;
}
} // namespace

std::string SecretStoreFile::defaultPath() {
    return linuxdirs::configDirectory() + "secrets/Secrets.plist";
}

SecretStoreFile::SecretStoreFile(std::string path) : _path(std::move(path)) {}

void SecretStoreFile::loadLocked() {
    if (_loaded) {
        return;
    }
    // Set before any reading, so a failed load is not tried again and its outcome holds for the
    // life of the object.
    _loaded = true;
    // A save cut short left a whole copy of the secrets beside the file.
    if (const size_t removed = removeAbandonedTemporaries(_path); removed > 0) {
        tess::log("SecretStore: removed %zu temporary copies of %s left by an unfinished save", removed,
                  _path.c_str());
    }
    // Never waited on: a FIFO or a device in its place does not open.
    int fd = openRegularFileForReading(_path, false);
    if (fd < 0) {
        // ENOENT is the ordinary first run: the store is empty and may be written.
        if (errno != ENOENT) {
            // Something is there that does not open: keep it and write nothing.
            _refuseWrites = true;
            tess::log("SecretStore: %s cannot be read (%s)", _path.c_str(), openFailureReason(errno).c_str());
        }
        return;
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && (info.st_mode & kGroupAndOthers) != 0) {
        ::fchmod(fd, kFileMode);
    }
    std::string bytes;
    // errno is saved here because close may overwrite it before it is logged.
    const int readError = readToEnd(fd, &bytes) ? 0 : errno;
    ::close(fd);
    if (readError != 0) {
        _refuseWrites = true;
        tess::log("SecretStore: %s cannot be read (%s)", _path.c_str(), std::strerror(readError));
        return;
    }
    plist::Node root;
    if (!plist::parse(bytes.data(), bytes.size(), &root) || root.kind != plist::Node::Kind::DICT) {
        // The damaged file may still hold the only copy of a key: it is
        // kept aside, and when that fails nothing is written over it.
        std::string keptAs;
        _refuseWrites = !moveDamagedFileAside(_path, "SecretStore", &keptAs);
        if (!_refuseWrites) {
            tess::log("SecretStore: %s is damaged and was not read; it was kept as %s",
                      _path.c_str(), keptAs.c_str());
        }
        return;
    }
    // Strings are accepted as well as data, but saveLocked writes data blocks only, so a string
    // entry changes kind at the next save.
    for (auto& [key, node] : root.dict) {
        if (node.kind == plist::Node::Kind::DATA || node.kind == plist::Node::Kind::STRING) {
            _values[key] = std::move(node.text);
        }
    }
}

// The caller holds _mutex and has run loadLocked, which settles _refuseWrites. The map is passed
// in so that a candidate can be written before it replaces _values.
bool SecretStoreFile::saveLocked(const std::map<std::string, std::string>& values) {
    if (_refuseWrites) {
        tess::log("SecretStore: %s was not read, so it is not replaced", _path.c_str());
        return false;
    }
    if (!preparePrivateFolder(folderOf(_path))) {
        tess::log("SecretStore: cannot prepare the folder of %s", _path.c_str());
        return false;
    }
    plist::Node root;
    root.kind = plist::Node::Kind::DICT;
    for (const auto& [key, value] : values) {
        plist::Node node;
        // A data block can carry arbitrary bytes, which an XML string cannot.
        node.kind = plist::Node::Kind::DATA;
        node.text = value;
        root.dict.emplace_back(key, std::move(node));
    }
    const std::string text = plist::serialize(root);
    if (!writeFileAtomically(_path, text.data(), text.size(), FileAccess::OwnerOnly)) {
        tess::log("SecretStore: cannot write %s", _path.c_str());
        return false;
    }
    return true;
}

bool SecretStoreFile::get(const std::string& key, std::string* value) {
    std::lock_guard<std::mutex> lock(_mutex);
    loadLocked();
    auto it = _values.find(key);
    if (it == _values.end()) {
        return false;
    }
    *value = it->second;
    return true;
}

bool SecretStoreFile::set(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(_mutex);
    loadLocked();
    auto changed = _values;
    changed[key] = value;
    if (!saveLocked(changed)) {
        return false;
    }
    _values = std::move(changed);
    return true;
}

bool SecretStoreFile::remove(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    loadLocked();
    // An absent key counts as removed, and the file is not rewritten.
    if (_values.count(key) == 0) {
        return true;
    }
    auto changed = _values;
    changed.erase(key);
    if (!saveLocked(changed)) {
        return false;
    }
    _values = std::move(changed);
    return true;
}

std::vector<std::string> SecretStoreFile::keys() {
    std::lock_guard<std::mutex> lock(_mutex);
    loadLocked();
    std::vector<std::string> result;
    for (const auto& entry : _values) {
        result.push_back(entry.first);
    }
    return result;
}

} // namespace tess
