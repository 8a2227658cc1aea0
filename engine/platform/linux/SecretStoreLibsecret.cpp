/*
 * Keeps each secret as an item in the user's keyring, through libsecret's blocking calls. An item
 * is found by two attributes, the settings folder and the key, which the helpers put into a hash
 * table for each request. A store is created only when a session bus is found, the service answers
 * and the default keyring exists unlocked; otherwise the caller gets null. The store then owns one
 * reference to the service and makes its requests one at a time under its lock.
 */
#include "engine/platform/linux/SecretStoreLibsecret.h"

#include "engine/base/Log.h"
#include "engine/platform/linux/UserDirectories.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <sys/stat.h>

namespace tess {

namespace {

// Attribute names are stored with the items, so renaming one would leave existing secrets
// unfindable.
constexpr const char* kAttributeKey = "key";
// The settings folder the secrets belong with: one user's keyring serves
// every settings folder (another $XDG_CONFIG_HOME, a test's private home)
// apart, as the file back end does by living inside that folder.
constexpr const char* kAttributeProfile = "profile";
constexpr const char* kContentType = "application/octet-stream";

// Static, so one schema serves every request. With SECRET_SCHEMA_NONE the schema's name takes part
// in matching, so items stored under another name are not found. The entry with a null name ends
// the attribute list.
const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.tessaview.Secret",
        SECRET_SCHEMA_NONE,
        {{kAttributeKey, SECRET_SCHEMA_ATTRIBUTE_STRING},
         {kAttributeProfile, SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Whether a session bus can be found without starting one.
bool sessionBusPresent() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') {
        return true;
    }
    // Falls back to the socket at its customary place: "/run/user/1000" leads to
    // "/run/user/1000/bus". It must be a socket; an ordinary file of that name does not count.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0') {
        return false;
    }
    struct stat info;
    return ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The error's text without the secret: libsecret's messages carry none.
void logError(const char* what, GError* error) {
    // Takes ownership of the error and frees it, so callers must not use it afterwards. A null
    // error is logged as unknown.
    tess::log("SecretStore: %s failed: %s", what, error ? error->message : "unknown error");
    if (error) {
        g_error_free(error);
    }
}

GHashTable* profileAttributes() {
    // The names are constants, so the table gets no function to free them; the values are g_strdup
    // copies that it frees itself. The caller drops the table with g_hash_table_unref.
    GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free);
    g_hash_table_insert(attributes, const_cast<char*>(kAttributeProfile),
                        g_strdup(linuxdirs::configDirectory().c_str()));
    return attributes;
}

GHashTable* attributesFor(const std::string& key) {
    GHashTable* attributes = profileAttributes();
    g_hash_table_insert(attributes, const_cast<char*>(kAttributeKey), g_strdup(key.c_str()));
    return attributes;
}

} // namespace

std::unique_ptr<SecretStoreLibsecret> SecretStoreLibsecret::createIfReachable() {
    if (!sessionBusPresent()) {
        return nullptr;
    }
    GError* error = nullptr;
    // Returns a reference that each early return below must drop.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (service == nullptr) {
        logError("reaching the Secret Service", error);
        return nullptr;
    }
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (collection == nullptr) {
        // Null without an error means that no default keyring is set up, which is not logged as a
        // failure.
        if (error) {
            logError("finding the default keyring", error);
        }
        g_object_unref(service);
        return nullptr;
    }
    bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    // A locked keyring is treated as unreachable, since using it would first need unlocking. This
    // is checked only here, so one locked later is met by the individual requests.
    if (locked) {
        g_object_unref(service);
        return nullptr;
    }
    // The service reference passes to the new store, whose destructor drops it.
    return std::unique_ptr<SecretStoreLibsecret>(new SecretStoreLibsecret(service));
}

SecretStoreLibsecret::SecretStoreLibsecret(SecretService* service) : _service(service) {}

SecretStoreLibsecret::~SecretStoreLibsecret() { g_object_unref(_service); }

bool SecretStoreLibsecret::get(const std::string& key, std::string* value) {
    std::lock_guard<std::mutex> lock(_mutex);
    GError* error = nullptr;
    GHashTable* attributes = attributesFor(key);
    // No SECRET_SEARCH_UNLOCK: a locked item stays locked and reads as absent.
    GList* items = secret_service_search_sync(_service, schema(), attributes,
                                              SECRET_SEARCH_LOAD_SECRETS, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error != nullptr) {
        logError("looking a secret up", error);
        return false;
    }
    // Stays false both when nothing matches and when the item found has no secret loaded, as with
    // a locked one. In either case *value is left untouched.
    bool found = false;
    if (items != nullptr) {
        SecretValue* secret = secret_item_get_secret(static_cast<SecretItem*>(items->data));
        if (secret != nullptr) {
            gsize length = 0;
            const gchar* bytes = secret_value_get(secret, &length);
            // The length is passed so that zero bytes inside the secret survive. The bytes belong
            // to the SecretValue, so they are copied before it is released.
            value->assign(bytes, length);
            secret_value_unref(secret);
            found = true;
        }
    }
    // Frees the list and drops the reference held on each item; an empty list is simply null,
    // which is accepted.
    g_list_free_full(items, g_object_unref);
    return found;
}

bool SecretStoreLibsecret::set(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(_mutex);
    GError* error = nullptr;
    GHashTable* attributes = attributesFor(key);
    // An explicit length, because -1 would make libsecret stop at the first zero byte.
    SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()),
                                           kContentType);
    std::string label = "Tessaview: " + key;
    // Storing under attributes that already match an item updates that item, so setting a key
    // twice leaves one secret. The label is only for display and plays no part in lookups.
    gboolean stored = secret_service_store_sync(_service, schema(), attributes,
                                                SECRET_COLLECTION_DEFAULT, label.c_str(), secret,
                                                nullptr, &error);
    secret_value_unref(secret);
    g_hash_table_unref(attributes);
    if (!stored) {
        logError("storing a secret", error);
        return false;
    }
    return true;
}

bool SecretStoreLibsecret::remove(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    GError* error = nullptr;
    // Both attributes are given, so the same key kept for another settings folder is not cleared.
    GHashTable* attributes = attributesFor(key);
    // False without an error means there was nothing to clear.
    secret_service_clear_sync(_service, schema(), attributes, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error != nullptr) {
        logError("removing a secret", error);
        return false;
    }
    return true;
}

std::vector<std::string> SecretStoreLibsecret::keys() {
    std::lock_guard<std::mutex> lock(_mutex);
    GError* error = nullptr;
    // Leaving the key out makes the search match whatever this settings folder has stored.
    GHashTable* attributes = profileAttributes();
    // Without SECRET_SEARCH_ALL at most one item would come back. The secrets themselves are not
    // requested, as only the names are needed.
    GList* items = secret_service_search_sync(_service, schema(), attributes, SECRET_SEARCH_ALL,
                                              nullptr, &error);
    g_hash_table_unref(attributes);
    std::vector<std::string> result;
    if (error != nullptr) {
        logError("listing secrets", error);
        return result;
    }
    for (GList* it = items; it != nullptr; it = it->next) {
        GHashTable* found = secret_item_get_attributes(static_cast<SecretItem*>(it->data));
        if (found != nullptr) {
            // The string belongs to the table, so it is copied into the result before the table is
            // released. An item without the attribute is skipped.
            if (auto* key = static_cast<const char*>(g_hash_table_lookup(found, kAttributeKey))) {
                result.emplace_back(key);
            }
            g_hash_table_unref(found);
        }
    }
    g_list_free_full(items, g_object_unref);
    return result;
}

} // namespace tess
