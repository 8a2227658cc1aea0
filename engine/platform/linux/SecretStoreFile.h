// The secret store's file back end: one XML property list of data blocks,
// mode 0600, in a folder of mode 0700; replaced atomically on every change.
// Looser permissions found on either are tightened before use. The
// temporary copies a save cut short left beside the file are deleted
// before it is first read.
//
// A file that does not parse is moved aside (see DamagedFile.h) and the
// store starts empty; a file that cannot be read, or cannot be moved
// aside, is left alone: the store then reads as empty and every change
// fails, so no secret it holds is ever written over.
//
// Threads: any; one lock guards the values.
#pragma once

#include "engine/base/SecretStore.h"

#include <map>
#include <mutex>
#include <string>

namespace tess {

class SecretStoreFile : public SecretStore {
public:
    // $XDG_CONFIG_HOME/Tessaview/secrets/Secrets.plist
    static std::string defaultPath();

    explicit SecretStoreFile(std::string path);

    bool get(const std::string& key, std::string* value) override;
    bool set(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    std::vector<std::string> keys() override;
    const char* backendName() const override { return kBackendFile; }

private:
    void loadLocked();
    bool saveLocked(const std::map<std::string, std::string>& values);

    const std::string _path;
    std::mutex _mutex;                          // guards the three below
    std::map<std::string, std::string> _values;
    bool _loaded = false;
    bool _refuseWrites = false; // the file there was not read and must stay
};

} // namespace tess
