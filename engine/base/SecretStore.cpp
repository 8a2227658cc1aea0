/*
 * Settles on one secret store per process and brings secrets into it. getInstance() builds both
 * candidates, and choose() picks one by the recorded setting, emptying the file into the keyring
 * when the keyring is used. moveFromSettings() brings over single plain settings through the
 * virtual get and set.
 */
#include "engine/base/SecretStore.h"

#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/linux/SecretStoreFile.h"
#include "engine/platform/linux/SecretStoreLibsecret.h"

#include <cstring>
#include <mutex>

namespace tess {

namespace {
std::mutex s_instanceMutex;
std::unique_ptr<SecretStore> s_instance; // guarded by s_instanceMutex

// Moves every secret of `from` into `to`; each leaves `from` only once `to`
// holds it.
void moveAll(SecretStore& from, SecretStore& to) {
    // keys() returns a list of its own, so removing entries inside the loop does not disturb it.
    for (const std::string& key : from.keys()) {
        std::string value;
        if (from.get(key, &value) && to.set(key, value)) {
            from.remove(key);
        } else {
            tess::log("SecretStore: could not move a secret to the %s store; it stays in the %s store",
                      to.backendName(), from.backendName());
        }
    }
}
} // namespace

SecretStore* SecretStore::getInstance() {
    // Held during the whole choice, so two first callers cannot both build a store. Nothing run by
    // choose() may call getInstance(): the mutex is not recursive.
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance) {
        s_instance = choose(SecretStoreLibsecret::createIfReachable(),
                            std::make_unique<SecretStoreFile>(SecretStoreFile::defaultPath()));
    }
    return s_instance.get();
}

void SecretStore::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    s_instance.reset();
}

std::unique_ptr<SecretStore> SecretStore::choose(std::unique_ptr<SecretStore> keyring,
                                                 std::unique_ptr<SecretStore> file) {
    UserDefault* settings = UserDefault::getInstance();
    std::string recorded = settings->getStringForKey(kBackendSettingKey);
    if (recorded.empty()) {
        recorded = keyring ? kBackendKeyring : kBackendFile;
        settings->setStringForKey(kBackendSettingKey, recorded);
        settings->flush();
    }
    // The record outranks what is reachable: with "file" recorded, a reachable keyring is dropped
    // unused.
    if (recorded != kBackendKeyring) {
        return file;
    }
    if (!keyring) {
        tess::log("SecretStore: the keyring is not reachable; secrets are kept in the file "
                  "store until it is");
        return file;
    }
    moveAll(*file, *keyring);
    return keyring;
}

bool SecretStore::moveFromSettings(const char* settingsKey) {
    TESS_CHECK(settingsKey != nullptr, "the key is invalid", false);
    UserDefault* settings = UserDefault::getInstance();
    const std::string marker = "\x01";
    // The marker as default tells an absent key from one holding an empty text, which is still
    // moved.
    std::string plain = settings->getStringForKey(settingsKey, marker);
    if (plain == marker) {
        std::string ignored;
        return get(settingsKey, &ignored);
    }
    if (!set(settingsKey, plain)) {
        return false;
    }
    // Deleted only after set() succeeded, so a failure leaves the plain value for another try.
    settings->deleteValueForKey(settingsKey);
    return true;
}

} // namespace tess
