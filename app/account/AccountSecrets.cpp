#include "app/account/AccountSecrets.h"

#include "engine/base/Log.h"
#include "engine/base/SecretStore.h"
#include "engine/base/UserDefault.h"

namespace account::secrets {

std::string read(const std::string& key) {
    tess::SecretStore* store = tess::SecretStore::getInstance();
    TESS_CHECK(store != nullptr, "the secret store is not available", std::string());
    store->moveFromSettings(key.c_str());
    std::string value;
    if (!store->get(key, &value)) {
        return "";
    }
    return value;
}

void write(const std::string& key, const std::string& value) {
    tess::SecretStore* store = tess::SecretStore::getInstance();
    TESS_CHECK(store != nullptr, "the secret store is not available", );
    if (value.empty()) {
        store->remove(key);
    } else if (!store->set(key, value)) {
        tess::log("AccountData: a secret could not be stored");
    }
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    if (!settings->getStringForKey(key.c_str(), "").empty()) {
        settings->deleteValueForKey(key.c_str());
    }
}

} // namespace account::secrets
