// The Linux file back end: the one concrete FileUtils.
//
// Relative resource names are looked up in the read-only resource folder,
// "resources/" beside the running program (never the working directory);
// existence is asked of stat; the writable path is
// $XDG_DATA_HOME/Tessaview/ (made on first use); directory trees are removed
// by a depth-first walk that never follows symbolic links. Property lists
// are read and written as XML.
//
// Threads: as FileUtils.
#pragma once

#include "engine/platform/FileUtils.h"

#include <string>

namespace tess {

class FileUtilsLinux : public FileUtils {
public:
    FileUtilsLinux();
    ~FileUtilsLinux() override;

    // The resource folder in which relative names are found (ends in "/").
    void setBundle(const std::string& resourceDirectory);
    const std::string& getBundle() const { return _bundle; }

    std::string getWritablePath() const override;
    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    bool writeToFile(ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;
    // Refuses a path not ending in "/" ("Fail to remove directory, path must
    // termniate with '/': %s"); logs "Fail to remove: %s " for an entry that
    // cannot be removed and stops there.
    bool removeDirectory(const std::string& path) override;

protected:
    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;

private:
    std::string _bundle;
};

} // namespace tess
