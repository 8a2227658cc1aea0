/*
 * Turns relative resource names into full paths and reads, writes and manages files for the engine
 * through one shared object. A name is first mapped by the lookup dictionary, then tried under the
 * search paths in order, with the resolution directories tried in order inside each; the first hit
 * is cached under the name asked for. The whole-file readers resolve names this way before
 * opening, while the writers and the remove and rename calls use the path as given. Search paths
 * and the resolution order have to be in place before names are resolved, which init() does with
 * one default entry each.
 */
#include "engine/platform/FileUtils.h"

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/base/ZipUtils.h"
#include "engine/platform/linux/AtomicFile.h"
#include "engine/platform/linux/FileUtilsLinux.h"

#include <minizip/unzip.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace tess {

namespace {

// Whether a failed resolution is logged; shared by every instance.
bool s_popupNotify = true;

// Upper bound on the directory descriptors nftw holds open at once in removeDirectory; deeper
// trees are still walked, only slower.
constexpr int kWalkOpenDescriptors = 64;
// The process's umask takes bits away from this mode at mkdir. kPrivateDirectoryMode goes through
// chmod, which ignores the umask, and so applies exactly.
constexpr mode_t kNewDirectoryMode = 0777;
constexpr mode_t kPrivateDirectoryMode = 0700;
constexpr size_t kZipNameBuffer = 260;

// An empty string stays empty: as a resolution entry it means "no extra directory", and a "/"
// there would change that meaning.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

// The nftw callback of removeDirectory. A non-zero return stops the walk and becomes nftw's own
// result, so remove's -1 is what removeDirectory sees as failure. The failing path and its errno
// text go to standard error.
int removeEntryPortable(const char* path, const struct stat*, int, struct FTW*) {
    int result = ::remove(path);
    if (result != 0) {
        std::perror(path);
    }
    return result;
}

} // namespace

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

// ---------------------------------------------------------------------------
// The instance

FileUtils* FileUtils::getInstance() {
    // Created on first use. When creation or init() fails, the pointer is put back to null, so
    // this call returns null and the next one tries again.
    if (s_sharedFileUtils != nullptr) {
        return s_sharedFileUtils;
    }
    s_sharedFileUtils = new (std::nothrow) FileUtilsLinux();
    // The null test has to come first: the nothrow new reports lack of memory as null, and init()
    // must not run on that.
    if (s_sharedFileUtils == nullptr || !s_sharedFileUtils->init()) {
        delete s_sharedFileUtils;
        s_sharedFileUtils = nullptr;
        tess::log("ERROR: Could not init FileUtilsApple");
    }
    return s_sharedFileUtils;
}

// Pointers obtained earlier from getInstance() dangle after this. The next getInstance() builds a
// new object, without the search paths, dictionary and cache of the old one.
void FileUtils::destroyInstance() {
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

// Takes ownership: the delegate is deleted by destroyInstance() or by the next different delegate.
// Passing the current instance again keeps it alive, and passing null makes the next getInstance()
// create the default one. init() is not called here, so a delegate must arrive initialised; with
// no search paths no relative name can resolve.
void FileUtils::setDelegate(FileUtils* delegate) {
    if (s_sharedFileUtils != nullptr && s_sharedFileUtils != delegate) {
        delete s_sharedFileUtils;
    }
    s_sharedFileUtils = delegate;
}

FileUtils::FileUtils() = default;
FileUtils::~FileUtils() = default;

bool FileUtils::init() {
    // The default root has to be set before this line, because its value is copied into the list.
    // The two entries give the nested loops of fullPathForFilename at least one round: the root
    // itself, with no resolution directory.
    _searchPaths.push_back(_defaultResourceRootPath);
    _searchResolutionsOrder.push_back("");
    return true;
}

// ---------------------------------------------------------------------------
// Name resolution

void FileUtils::purgeCachedEntries() { _fullPathCache.clear(); }

// One lookup only: the result is not looked up again, so entries do not chain. A name without an
// entry comes back unchanged.
std::string FileUtils::getNewFilename(const std::string& filename) const {
    auto it = _filenameLookupDictionary.find(filename);
    if (it == _filenameLookupDictionary.end()) {
        return filename;
    }
    Value::Type type = it->second.getType();
    // A list or dictionary is no name; the entry is ignored.
    if (type == Value::Type::VECTOR || type == Value::Type::MAP ||
        type == Value::Type::INT_KEY_MAP) {
        return filename;
    }
    return it->second.asString();
}

std::string FileUtils::getPathForFilename(const std::string& filename,
                                          const std::string& resolutionDirectory,
                                          const std::string& searchPath) const {
    std::string file = filename;
    std::string filePath;
    // The resolution directory goes between the name's own directory and the file. With search
    // path "/res/", name "ui/a.png" and resolution "hd/", the parts are "ui/" and "a.png", the
    // directory is "/res/ui/hd/" and the path tested is "/res/ui/hd/a.png".
    size_t slash = filename.rfind('/');
    if (slash != std::string::npos) {
        filePath = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    std::string directory = searchPath + filePath + resolutionDirectory;
    return getFullPathForDirectoryAndFilename(directory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const {
    std::string path = directory;
    // An empty directory gets no "/", since that would turn a relative name into one at the file
    // system's root. The result is empty when the file does not exist, which is how the search
    // loop knows to go on.
    if (!directory.empty() && directory.back() != '/') {
        path += '/';
    }
    path += filename;
    return isFileExistInternal(path) ? path : std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return std::string();
    }
    // An absolute path is returned as it is, neither mapped nor checked for existence, so a
    // non-empty result does not prove that the file is there.
    if (isAbsolutePath(filename)) {
        return filename;
    }
    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) {
        return cached->second;
    }
    const std::string mapped = getNewFilename(filename);
    // The search path is the outer loop, so an earlier search path wins with any of its
    // resolutions over a later one with the best resolution.
    for (const auto& searchPath : _searchPaths) {
        for (const auto& resolution : _searchResolutionsOrder) {
            std::string candidate = getPathForFilename(mapped, resolution, searchPath);
            if (!candidate.empty()) {
                // The key is the name asked for, not the mapped one. That is why a new lookup
                // dictionary has to empty the cache: the same key may now lead to another file.
                _fullPathCache.emplace(filename, candidate);
                return candidate;
            }
        }
    }
    if (isPopupNotify()) {
        tess::log("tess: fullPathForFilename: No file found at %s. Possible missing file.",
                  filename.c_str());
    }
    return std::string();
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    _fullPathCache.clear();
    _filenameLookupDictionary = filenameLookupDict;
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return;
    }
    // An empty map, whether from a failed read or an empty file, ends the load quietly and leaves
    // the current dictionary in force; so do the malformed and wrong-version cases below, which
    // are logged.
    ValueMap root = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (root.empty()) {
        return;
    }
    auto metadata = root.find("metadata");
    auto filenames = root.find("filenames");
    if (metadata == root.end() || metadata->second.getType() != Value::Type::MAP ||
        filenames == root.end() || filenames->second.getType() != Value::Type::MAP) {
        tess::log("tess: ERROR: Malformed filenameLookup dictionary. Filename: %s",
                  filename.c_str());
        return;
    }
    const ValueMap& meta = metadata->second.asValueMap();
    auto versionEntry = meta.find("version");
    // Stays 0 when the version is missing or is a list or dictionary, so such a file is refused by
    // the test for version 1 below.
    int version = 0;
    if (versionEntry != meta.end()) {
        Value::Type type = versionEntry->second.getType();
        if (type != Value::Type::VECTOR && type != Value::Type::MAP &&
            type != Value::Type::INT_KEY_MAP) {
            version = versionEntry->second.asInt();
        }
    }
    if (version != 1) {
        tess::log("tess: ERROR: Invalid filenameLookup dictionary version: %d. Filename: %s",
                  version, filename.c_str());
        return;
    }
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile) {
    // Puts the mapped name beside relativeFile: "a.png" with "ui/menu.plist" gives "ui/a.png".
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the directory part is empty.
    // The result is not searched for or checked.
    return relativeFile.substr(0, relativeFile.rfind('/') + 1) + getNewFilename(filename);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    // The list must hold the empty resolution somewhere, so that a file with no variant is still
    // found. {"hd"} becomes {"hd/", ""}; a list that already has "" keeps it at the caller's
    // place, which sets its priority.
    bool existDefault = false;
    _fullPathCache.clear();
    _searchResolutionsOrder.clear();
    for (const auto& entry : searchResolutionsOrder) {
        if (!existDefault && entry.empty()) {
            existDefault = true;
        }
        _searchResolutionsOrder.push_back(withTrailingSlash(entry));
    }
    if (!existDefault) {
        _searchResolutionsOrder.push_back("");
    }
}

// At the front the entry is tried before the others within each search path, at the back after
// them. Duplicates are kept.
void FileUtils::addSearchResolutionsOrder(const std::string& order, const bool front) {
    std::string entry = withTrailingSlash(order);
    if (front) {
        _searchResolutionsOrder.insert(_searchResolutionsOrder.begin(), entry);
    } else {
        _searchResolutionsOrder.push_back(entry);
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const {
    return _searchResolutionsOrder;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    bool existDefaultRootPath = false;
    _fullPathCache.clear();
    _searchPaths.clear();
    for (const auto& path : searchPaths) {
        // Relative entries are taken from the default root. With the root "/res/", {"mods"}
        // becomes {"/res/mods/", "/res/"}: the root is appended last unless the caller listed it,
        // so the program's own resources remain reachable.
        std::string full = isAbsolutePath(path) ? path : _defaultResourceRootPath + path;
        full = withTrailingSlash(full);
        // Compared after the slash is added, so "/res" given by the caller also counts as the root
        // "/res/".
        if (!existDefaultRootPath && full == _defaultResourceRootPath) {
            existDefaultRootPath = true;
        }
        _searchPaths.push_back(full);
    }
    if (!existDefaultRootPath) {
        _searchPaths.push_back(_defaultResourceRootPath);
    }
}

void FileUtils::addSearchPath(const std::string& path, const bool front) {
    std::string full = isAbsolutePath(path) ? path : _defaultResourceRootPath + path;
    full = withTrailingSlash(full);
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), full);
    } else {
        _searchPaths.push_back(full);
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return _searchPaths; }

// Stored as given and joined to relative search paths without a separator, so it should end in
// "/": "/res" and "mods" would give "/resmods/". Entries already in the search paths keep the old
// root.
void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    _defaultResourceRootPath = path;
}

void FileUtils::setWritablePath(const std::string& writablePath) { _writablePath = writablePath; }

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path[0] == '/';
}

// ---------------------------------------------------------------------------
// Reading and writing whole files

void FileUtils::setPopupNotify(bool notify) { s_popupNotify = notify; }
bool FileUtils::isPopupNotify() const { return s_popupNotify; }

std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const {
    return filenameUtf8;
}

namespace {

// Reads a whole file for getStringFromFile and getDataFromFile. An empty file counts as a failure
// here: it is logged and gives the null Data, just like a file that cannot be opened.
Data getData(const std::string& filename, bool forString) {
    if (filename.empty()) {
        return Data::Null;
    }
    FileUtils* utils = FileUtils::getInstance();
    unsigned char* buffer = nullptr;
    size_t readSize = 0;
    const std::string fullPath = utils->fullPathForFilename(filename);
    // Regular files only, never waited on (a FIFO in place of a file).
    FILE* file = openRegularFileStream(utils->getSuitableFOpen(fullPath), forString ? "rt" : "rb");
    if (file != nullptr) {
        long size = -1;
        if (std::fseek(file, 0, SEEK_END) == 0) {
            size = std::ftell(file);
        }
        if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            // Text gets one extra byte for the terminator, which is not counted in the size of the
            // result. The minimum of 1 avoids malloc(0), which may return null.
            size_t allocation = static_cast<size_t>(size) + (forString ? 1 : 0);
            buffer = static_cast<unsigned char*>(std::malloc(allocation > 0 ? allocation : 1));
            if (buffer != nullptr) {
                readSize = std::fread(buffer, 1, static_cast<size_t>(size), file);
                if (forString) {
                    buffer[readSize] = '\0';
                }
            }
        }
        std::fclose(file);
    }
    if (buffer == nullptr || readSize == 0) {
        // The buffer may exist here with nothing read into it; free accepts null for the other
        // case. Past this point the buffer is handed to the result and must not be freed here.
        std::free(buffer);
        tess::log("Get data from file %s failed", filename.c_str());
        return Data::Null;
    }
    Data result;
    result.fastSet(buffer, static_cast<int64_t>(readSize));
    return result;
}

} // namespace

std::string FileUtils::getStringFromFile(const std::string& filename) {
    Data data = getData(filename, true);
    if (data.isNull()) {
        return std::string();
    }
    // Built from a C string, relying on the terminator getData adds, so the text ends at the first
    // zero byte in the file. Binary content belongs in getDataFromFile.
    return std::string(reinterpret_cast<const char*>(data.getBytes()));
}

Data FileUtils::getDataFromFile(const std::string& filename) { return getData(filename, false); }

// The caller owns the returned buffer and releases it with std::free; it has no terminator. Unlike
// getDataFromFile, an empty file is a success here: a non-null pointer with a size of 0. Null
// means that the file could not be opened, measured or given memory.
unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode,
                                      ssize_t* size) {
    TESS_CHECK(!filename.empty() && size != nullptr && mode != nullptr, "Invalid parameters.",
               nullptr);
    *size = 0;
    unsigned char* buffer = nullptr;
    const std::string fullPath = fullPathForFilename(filename);
    FILE* file = openRegularFileStream(getSuitableFOpen(fullPath), mode);
    if (file != nullptr) {
        long length = -1;
        if (std::fseek(file, 0, SEEK_END) == 0) {
            length = std::ftell(file);
        }
        if (length >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            buffer = static_cast<unsigned char*>(std::malloc(length > 0 ? size_t(length) : 1));
            if (buffer != nullptr) {
                *size = static_cast<ssize_t>(std::fread(buffer, 1, size_t(length), file));
            }
        }
        std::fclose(file);
    }
    if (buffer == nullptr) {
        std::string message = "Get data from file(" + filename + ") failed!";
        tess::log("%s", message.c_str());
    }
    return buffer;
}

// Returns one archive member, matched by its exact name including case, in a malloc'd buffer the
// caller frees. The archive path is used as it is, without the search paths. The size stays 0 on
// failure and for an empty member, so the pointer tells the two apart.
unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath,
                                             const std::string& filename, ssize_t* size) {
    TESS_CHECK(size != nullptr, "Invalid parameters.", nullptr);
    *size = 0;
    if (zipFilePath.empty()) {
        return nullptr;
    }
    unzFile file = unzOpen(zipFilePath.c_str());
    if (file == nullptr) {
        return nullptr;
    }
    unsigned char* buffer = nullptr;
    char memberName[kZipNameBuffer];
    unz_file_info info;
    constexpr int kCaseSensitive = 1;
    if (unzLocateFile(file, filename.c_str(), kCaseSensitive) == UNZ_OK &&
        unzGetCurrentFileInfo(file, &info, memberName, sizeof memberName, nullptr, 0, nullptr,
                              0) == UNZ_OK &&
        info.uncompressed_size <= static_cast<uLong>(ZipUtils::kMaxInflatedSize) &&
        unzOpenCurrentFile(file) == UNZ_OK) {
        auto length = static_cast<unsigned>(info.uncompressed_size);
        buffer = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
        // A failed allocation is turned into -1, the same as a read error, so the member is still
        // closed and one test below covers both.
        int read = buffer ? unzReadCurrentFile(file, buffer, length) : -1;
        // Closing checks the member's CRC once it has been read whole. A
        // read of 0 bytes is whole only for an empty member.
        int closed = unzCloseCurrentFile(file);
        if (read >= 0 && static_cast<unsigned>(read) == length && closed == UNZ_OK) {
            *size = static_cast<ssize_t>(length);
        } else {
            tess::log("the file size is wrong");
            std::free(buffer);
            buffer = nullptr;
        }
    }
    unzClose(file);
    return buffer;
}

// An empty string is refused with false, because writeDataToFile does not accept data of size 0.
bool FileUtils::writeStringToFile(std::string dataStr, const std::string& fullPath) {
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(dataStr.data()),
              static_cast<int64_t>(dataStr.size()));
    return writeDataToFile(std::move(data), fullPath);
}

bool FileUtils::writeDataToFile(Data retData, const std::string& fullPath) {
    TESS_CHECK(!fullPath.empty() && retData.getSize() != 0, "Invalid parameters.", false);
    FILE* file = std::fopen(FileUtils::getInstance()->getSuitableFOpen(fullPath).c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    size_t size = static_cast<size_t>(retData.getSize());
    // The data is written as one item, so fwrite returns 1 only when every byte was taken.
    bool written = std::fwrite(retData.getBytes(), size, 1, file) == 1;
    // fclose flushes the buffer, so a full disk may show only here. It has its own statement so
    // that the file is closed even when the write failed.
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

// Returns 0 for a relative name that does not resolve and -1 when stat fails, so 0 alone does not
// prove an empty file.
long FileUtils::getFileSize(const std::string& filepath) {
    TESS_CHECK(!filepath.empty(), "Invalid path", 0);
    std::string path = filepath;
    if (!isAbsolutePath(path)) {
        path = fullPathForFilename(path);
        if (path.empty()) {
            return 0;
        }
    }
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<long>(info.st_size);
}

// ---------------------------------------------------------------------------
// Property lists

ValueMap FileUtils::getValueMapFromFile(const std::string&) { return ValueMap(); }
ValueMap FileUtils::getValueMapFromData(const char*, int) { return ValueMap(); }
ValueVector FileUtils::getValueVectorFromFile(const std::string&) { return ValueVector(); }
bool FileUtils::writeToFile(ValueMap&, const std::string&) { return false; }

namespace {
// Shared end of the two property-list writers. The whole text is built in memory first, so a value
// that cannot be turned into a plist node fails before the target file is touched.
bool writeTreeToFile(Value tree, const std::string& fullPath) {
    plist::Node root;
    if (fullPath.empty() || !plist::fromValue(tree, &root)) {
        return false;
    }
    const std::string text = plist::serialize(root);
    return writeFileAtomically(fullPath, text.data(), text.size());
}
} // namespace

bool FileUtils::writeValueMapToFile(ValueMap& dict, const std::string& fullPath) {
    return writeTreeToFile(Value(dict), fullPath);
}

bool FileUtils::writeValueVectorToFile(ValueVector vecData, const std::string& fullPath) {
    return writeTreeToFile(Value(std::move(vecData)), fullPath);
}

// ---------------------------------------------------------------------------
// Directories and file management

bool FileUtils::isFileExist(const std::string& filename) const {
    // Absolute paths need a test of their own, since fullPathForFilename returns them unchecked. A
    // relative name that is not found is also logged there while notification is on.
    if (isAbsolutePath(filename)) {
        return isFileExistInternal(filename);
    }
    return !fullPathForFilename(filename).empty();
}

// The extension includes its dot and is in lower case: "pack.tar.GZ" gives ".gz". Without a dot
// the result is empty.
std::string FileUtils::getFileExtension(const std::string& filePath) const {
    size_t dot = filePath.find_last_of('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    std::string extension = filePath.substr(dot);
    for (char& c : extension) {
        // The cast to unsigned char is required: tolower is undefined for negative values, which
        // the bytes of UTF-8 text can be where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const {
    struct stat info;
    // stat follows symbolic links, so a link to a directory counts as one.
    return ::stat(dirPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    TESS_CHECK(!dirPath.empty(), "Invalid path", false);
    if (isAbsolutePath(dirPath)) {
        return isDirectoryExistInternal(dirPath);
    }
    auto cached = _fullPathCache.find(dirPath);
    if (cached != _fullPathCache.end()) {
        // The cache is shared with fullPathForFilename, so the entry may name a regular file or
        // something since removed; it is tested again instead of trusted.
        return isDirectoryExistInternal(cached->second);
    }
    for (const auto& searchPath : _searchPaths) {
        for (const auto& resolution : _searchResolutionsOrder) {
            std::string candidate = searchPath + dirPath + resolution;
            if (isDirectoryExistInternal(candidate)) {
                _fullPathCache.emplace(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

bool FileUtils::createDirectory(const std::string& path) {
    TESS_CHECK(!path.empty(), "Invalid path", false);
    if (isDirectoryExist(path)) {
        return true;
    }
    std::vector<std::string> levels;
    size_t start = 0;
    size_t separator;
    // Each level keeps its separator: "/tmp/a/b" splits into "/", "tmp/", "a/" and "b". Joined one
    // by one they give the prefixes "/", "/tmp/", "/tmp/a/" and "/tmp/a/b", parents before
    // children as mkdir needs.
    while ((separator = path.find_first_of("/\\", start)) != std::string::npos) {
        levels.push_back(path.substr(start, separator - start + 1));
        start = separator + 1;
    }
    if (start < path.size()) {
        levels.push_back(path.substr(start));
    }
    std::string prefix;
    for (const auto& level : levels) {
        prefix += level;
        DIR* directory = ::opendir(prefix.c_str());
        if (directory != nullptr) {
            ::closedir(directory);
            continue;
        }
        // EEXIST is no failure: opendir also fails on a directory that may not be read, and
        // another process may have created it in between. Levels made before a failure are left in
        // place.
        if (::mkdir(prefix.c_str(), kNewDirectoryMode) != 0 && errno != EEXIST) {
            return false;
        }
    }
    // A regular file in the last level is no directory.
    return isDirectoryExistInternal(path);
}

bool FileUtils::createPrivateDirectory(const std::string& path) {
    if (!createDirectory(path)) {
        return false;
    }
    // Also tightens a directory that existed already. Only the last level is changed; parents
    // created on the way keep the ordinary mode.
    return ::chmod(path.c_str(), kPrivateDirectoryMode) == 0;
}

bool FileUtils::removeDirectory(const std::string& path) {
    // FTW_DEPTH visits the contents before their directory, which remove needs because it deletes
    // only empty directories. FTW_PHYS does not follow symbolic links: the link is deleted and
    // what it points to stays.
    return ::nftw(path.c_str(), removeEntryPortable, kWalkOpenDescriptors, FTW_DEPTH | FTW_PHYS) !=
           -1;
}

// The C library's remove also deletes an empty directory.
bool FileUtils::removeFile(const std::string& filepath) { return ::remove(filepath.c_str()) == 0; }

bool FileUtils::renameFile(const std::string& path, const std::string& oldname,
                           const std::string& name) {
    TESS_CHECK(!path.empty(), "Invalid path", false);
    // The parts are joined without a separator, so path has to end in "/".
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) {
    TESS_CHECK(!oldfullpath.empty() && !newfullpath.empty(), "Invalid path", false);
    // An existing file under the new name is replaced. rename works only within one file system; a
    // move to another fails.
    int result = ::rename(oldfullpath.c_str(), newfullpath.c_str());
    if (result != 0) {
        tess::log("Fail to rename file %s to %s !Error code is %d", oldfullpath.c_str(),
                  newfullpath.c_str(), result);
        return false;
    }
    return true;
}

} // namespace tess
