// The secret store's keyring back end: items of the Secret Service
// (libsecret) in the user's default collection, one per key, under the
// schema "org.tessaview.Secret" with the attribute "key".
//
// Never asks the keyring to unlock (that would wait for the user): made
// only when a session bus offers an unlocked default collection, and an
// item found locked later reads as absent.
//
// Threads: any; one lock serialises the calls.
#pragma once

#include "engine/base/SecretStore.h"

#include <memory>
#include <mutex>

typedef struct _SecretService SecretService;

namespace tess {

class SecretStoreLibsecret : public SecretStore {
public:
    // Null when there is no session bus, no Secret Service on it, no default
    // collection, or that collection is locked.
    static std::unique_ptr<SecretStoreLibsecret> createIfReachable();
    ~SecretStoreLibsecret() override;

    bool get(const std::string& key, std::string* value) override;
    bool set(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    std::vector<std::string> keys() override;
    const char* backendName() const override { return kBackendKeyring; }

private:
    explicit SecretStoreLibsecret(SecretService* service);

    SecretService* _service; // owned reference
    std::mutex _mutex;       // serialises the calls on _service
};

} // namespace tess
