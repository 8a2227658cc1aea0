// Where secrets live (the session token, the account private key,
// authorisation codes, storage credentials, the security PIN): never in the
// plain settings and never in the log.
//
// Two back ends: the desktop keyring through the Secret Service (libsecret)
// when a session bus offers an unlocked default collection, else a file
// readable by its owner alone (0600 in a 0700 folder under
// $XDG_CONFIG_HOME/Tessaview/secrets/). The back end is chosen at the first
// run and recorded in the settings under "SecretStoreBackend". When the
// recorded keyring is not reachable in a later run, that run keeps its
// secrets in the file, and the next run that reaches the keyring moves them
// there, so none is lost. A lookup never waits for a locked keyring to be
// unlocked: a locked keyring counts as not reachable.
//
// Keyring items carry the settings folder they belong with, so programs
// with other settings folders (two tests at once, each with a home of its
// own) never read or replace each other's secrets.
//
// Threads: any; each back end serialises its own calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tess {

class SecretStore {
public:
    // Settings key recording the chosen back end, and its values.
    static constexpr const char* kBackendSettingKey = "SecretStoreBackend";
    static constexpr const char* kBackendKeyring = "libsecret";
    static constexpr const char* kBackendFile = "file";

    virtual ~SecretStore() = default;

    // The store of this user, chosen on first use (see above).
    static SecretStore* getInstance();
    static void destroyInstance();

    // The rule of getInstance over given back ends: `keyring` is null when
    // no keyring is reachable. Returns the one to use; secrets held by the
    // file move into the keyring when that is the recorded choice.
    static std::unique_ptr<SecretStore> choose(std::unique_ptr<SecretStore> keyring,
                                               std::unique_ptr<SecretStore> file);

    // False when the key holds nothing or the store cannot be read.
    [[nodiscard]] virtual bool get(const std::string& key, std::string* value) = 0;
    // False when the secret could not be stored; the old value then stays.
    virtual bool set(const std::string& key, const std::string& value) = 0;
    // True when the key holds nothing afterwards.
    virtual bool remove(const std::string& key) = 0;
    // Every key held.
    virtual std::vector<std::string> keys() = 0;
    // "libsecret" or "file".
    virtual const char* backendName() const = 0;

    // Moves a value an older version kept in the plain settings into this
    // store and deletes it there. True when the key is in the store
    // afterwards (moved now or earlier).
    bool moveFromSettings(const char* settingsKey);
};

} // namespace tess
