// The file-system service of the whole program: resource names become full
// paths through search paths, resolution directories, an optional lookup
// dictionary and a full-path cache; whole files are read and written;
// directories are made and removed; property lists become Value trees.
//
// One instance, made by getInstance (the Linux back end, FileUtilsLinux)
// and deleted by destroyInstance. A name beginning with "/" is a full path
// and is used unchanged; any other name is a resource name found under the
// search paths (by default only among the shipped resources). Directory
// texts end in "/" or are empty; "" as a full path means "no such file".
//
// Threads: no lock. Resolving a relative name reads and writes the
// full-path cache, so relative names are resolved (and the configuration
// changed) on one thread at a time, normally the main thread. Full paths
// touch no shared state and may be used from any thread.
//
// Failures are reported by the results (false, null, "", -1, an empty tree)
// and by the log lines named at each operation.
#pragma once

#include "engine/base/Data.h"
#include "engine/base/Value.h"

#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace tess {

class FileUtils {
public:
    // The one instance, made on first use; null only if it cannot be made
    // (then "ERROR: Could not init FileUtilsApple" is logged).
    static FileUtils* getInstance();
    // Deletes the instance; the next getInstance starts afresh.
    static void destroyInstance();
    // Installs another instance (deleting the current one); the service owns it.
    static void setDelegate(FileUtils* delegate);

    virtual ~FileUtils();

    // Forgets every cached full path.
    virtual void purgeCachedEntries();

    // The file's text up to its first NUL byte; "" when it cannot be read.
    virtual std::string getStringFromFile(const std::string& filename);
    // Every byte of the file; a null Data (and "Get data from file %s
    // failed") when it is empty or cannot be read.
    virtual Data getDataFromFile(const std::string& filename);
    // The file's bytes in a malloc buffer the caller frees, their count in
    // *size; null with *size 0 when the file does not open.
    [[nodiscard]] virtual unsigned char* getFileData(const std::string& filename,
                                                     const char* mode, ssize_t* size);
    // One archive member (compared case-sensitively) in a malloc buffer the
    // caller frees; null with *size 0 on any failure. The archive path is
    // used as given.
    [[nodiscard]] virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath,
                                                            const std::string& filename,
                                                            ssize_t* size);

    // The full path of a resource name, or "" (and the "No file found" line
    // while popup notices are on). Found names are cached; misses are not.
    virtual std::string fullPathForFilename(const std::string& filename) const;
    // Reads a lookup dictionary (a property list with "metadata"/"version"
    // 1 and "filenames") and installs it.
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    // relativeFile's directory part followed by the mapped name; no search.
    virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                                 const std::string& relativeFile);
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, const bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;
    // The per-user directory for the program's own files, ending in "/".
    virtual std::string getWritablePath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // Property lists (XML): the root dictionary or list as a Value tree; an
    // empty tree when the file is missing or malformed. Writers replace the
    // file atomically and return whether it was written.
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    virtual bool writeToFile(ValueMap& dict, const std::string& fullPath);
    virtual bool writeStringToFile(std::string dataStr, const std::string& fullPath);
    virtual bool writeDataToFile(Data retData, const std::string& fullPath);
    virtual bool writeValueMapToFile(ValueMap& dict, const std::string& fullPath);
    virtual bool writeValueVectorToFile(ValueVector vecData, const std::string& fullPath);
    // The path to hand to fopen: unchanged here.
    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    virtual bool isFileExist(const std::string& filename) const;
    // From the last "." to the end, lower-cased; "" when there is no ".".
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    // Makes the directory and its missing parents; true only when the path
    // is a directory afterwards.
    virtual bool createDirectory(const std::string& path);
    virtual bool removeDirectory(const std::string& path);
    virtual bool removeFile(const std::string& filepath);
    virtual bool renameFile(const std::string& path, const std::string& oldname,
                            const std::string& name);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    // Bytes; 0 when a relative name does not resolve; -1 when stat fails.
    virtual long getFileSize(const std::string& filepath);

    // Non-virtual additions.
    void addSearchPath(const std::string& path, const bool front = false);
    void setDefaultResourceRootPath(const std::string& path);
    const std::unordered_map<std::string, std::string>& getFullPathCache() const {
        return _fullPathCache;
    }
    // createDirectory, then the last level is made readable by its owner
    // alone (0700): for folders that hold keys and secrets.
    bool createPrivateDirectory(const std::string& path);

protected:
    FileUtils();

    virtual bool init();
    virtual std::string getNewFilename(const std::string& filename) const;
    virtual bool isFileExistInternal(const std::string& filename) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename,
                                           const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;

    ValueMap _filenameLookupDictionary;
    std::vector<std::string> _searchResolutionsOrder;
    std::vector<std::string> _searchPaths;
    std::string _defaultResourceRootPath;
    // Written by read-only lookups too.
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;

    static FileUtils* s_sharedFileUtils;
};

} // namespace tess
