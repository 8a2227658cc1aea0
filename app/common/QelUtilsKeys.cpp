// Settings accessors: the account key pair is kept as Base64 text, the
// private key in the secret store and never in the plain settings.
#include "app/common/QelUtils.h"

#include "app/common/KeyPair.h"

#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/base/SecretStore.h"
#include "engine/base/UserDefault.h"

#include <cstdlib>

namespace {

// Reads and writes text settings, steering the two names below onto a road of their own. A value
// under either name is Base64-encoded on the way in and decoded on the way out; the public one
// then rests in UserDefault and the private one in SecretStore. Any other name goes to UserDefault
// unencoded. Setter and getter must agree on this split, or a stored key would come back as its
// Base64 text.
constexpr const char* publicKeyName = "publicKey";
constexpr const char* privateKeyName = "privateKey";

std::string toBase64(const std::string& text) {
    char* encoded = nullptr;
    base64Encode(reinterpret_cast<const unsigned char*>(text.data()),
                 static_cast<unsigned int>(text.size()), &encoded);
    if (encoded == nullptr) {
        return "";
    }
    std::string result(encoded);
    // The encoder's buffer is released with free, so it is copied into the result first.
    std::free(encoded);
    return result;
}

std::string fromBase64(const std::string& text) {
    unsigned char* decoded = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<unsigned int>(text.size()), &decoded);
    std::string result;
    // A missing buffer and a length of zero or less both give "". The explicit length keeps any
    // zero bytes in the decoded data, and free accepts null, so one call serves every outcome.
    if (decoded != nullptr && length > 0) {
        result.assign(reinterpret_cast<const char*>(decoded), static_cast<size_t>(length));
    }
    std::free(decoded);
    return result;
}

} // namespace

// Expects one of the two key names: anything but the private name is stored encoded in the plain
// settings, where UserGetStringForKey would not decode it. False is returned only when the secret
// store is absent or refuses the value.
bool storeAccountKeyText(const std::string& value, const std::string& key) {
    const std::string encoded = toBase64(value);
    if (key == privateKeyName) {
        tess::SecretStore* secrets = tess::SecretStore::getInstance();
        if (secrets == nullptr || !secrets->set(privateKeyName, encoded)) {
            tess::log("the account private key could not be stored");
            return false;
        }
        return true;
    }
    tess::UserDefault::getInstance()->setStringForKey(key.c_str(), encoded);
    return true;
}

void QelUtils::UserSetStringForKey(std::string value, std::string key) {
    if (key == publicKeyName || key == privateKeyName) {
        storeAccountKeyText(value, key);
        return;
    }
    tess::UserDefault::getInstance()->setStringForKey(key.c_str(), value);
}

std::string QelUtils::UserGetStringForKey(std::string key) {
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    if (key == privateKeyName) {
        tess::SecretStore* secrets = tess::SecretStore::getInstance();
        if (secrets == nullptr) {
            return "";
        }
        // An older version kept it in the plain settings: move it over.
        secrets->moveFromSettings(privateKeyName);
        std::string stored;
        // Must follow the move above, or a key still in the plain settings would read as absent on
        // the first call.
        if (!secrets->get(privateKeyName, &stored)) {
            return "";
        }
        return fromBase64(stored);
    }
    if (key == publicKeyName) {
        return fromBase64(settings->getStringForKey(publicKeyName, ""));
    }
    return settings->getStringForKey(key.c_str(), "");
}
