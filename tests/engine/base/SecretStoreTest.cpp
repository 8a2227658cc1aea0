// The choice of back end and the moves between them. The keyring is played
// by a store in memory; the real keyring has its own test.
#include "engine/base/SecretStore.h"

#include "engine/base/UserDefault.h"
#include "engine/platform/linux/SecretStoreFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace tess {
namespace {

// Keeps its items in a map owned by the caller, so they outlive the store object as a real
// keyring's contents would.
class MemoryKeyring : public SecretStore {
public:
    explicit MemoryKeyring(std::map<std::string, std::string>* items) : _items(items) {}
    // On a missing key `*value` is left untouched; only the result tells.
    bool get(const std::string& key, std::string* value) override {
        auto it = _items->find(key);
        if (it == _items->end()) {
            return false;
        }
        *value = it->second;
        return true;
    }
    bool set(const std::string& key, const std::string& value) override {
        (*_items)[key] = value;
        return true;
    }
    // Removing a missing key also counts as success.
    bool remove(const std::string& key) override {
        _items->erase(key);
        return true;
    }
    std::vector<std::string> keys() override {
        std::vector<std::string> result;
        for (const auto& item : *_items) {
            result.push_back(item.first);
        }
        return result;
    }
    const char* backendName() const override { return kBackendKeyring; }

private:
    // Not owned; the map must outlive the store.
    std::map<std::string, std::string>* _items;
};

class SecretStoreTest : public test::TempHomeTest {
protected:
    // Drops instances left by earlier tests, so that settings and store are opened afresh for this
    // test.
    void SetUp() override {
        UserDefault::destroyInstance();
        SecretStore::destroyInstance();
    }
    void TearDown() override {
        SecretStore::destroyInstance();
        UserDefault::destroyInstance();
    }

    // Each call makes a new store over the same map, as file() does over the same path. Calling
    // choose() again with new ones thus acts like another start of the program.
    std::unique_ptr<SecretStore> keyring() { return std::make_unique<MemoryKeyring>(&keyringItems); }
    std::unique_ptr<SecretStore> file() {
        return std::make_unique<SecretStoreFile>(home.file("secrets/Secrets.plist"));
    }
    std::string recorded() {
        return UserDefault::getInstance()->getStringForKey(SecretStore::kBackendSettingKey);
    }

    std::map<std::string, std::string> keyringItems;
};

TEST_F(SecretStoreTest, FirstRunWithAKeyringChoosesItAndRecordsIt) {
    auto store = SecretStore::choose(keyring(), file());
    EXPECT_STREQ(store->backendName(), "libsecret");
    EXPECT_EQ(recorded(), "libsecret");
    ASSERT_TRUE(store->set("Token", "t"));
    EXPECT_EQ(keyringItems.at("Token"), "t");
}

TEST_F(SecretStoreTest, FirstRunWithoutAKeyringStaysWithTheFileLater) {
    // A null first argument means that no keyring can be reached.
    auto store = SecretStore::choose(nullptr, file());
    EXPECT_STREQ(store->backendName(), "file");
    EXPECT_EQ(recorded(), "file");
    ASSERT_TRUE(store->set("Token", "t"));
    store.reset();
    // A keyring is on offer now, but the recorded "file" wins, so the token stays readable and
    // nothing reaches the keyring.
    store = SecretStore::choose(keyring(), file());
    EXPECT_STREQ(store->backendName(), "file");
    std::string value;
    EXPECT_TRUE(store->get("Token", &value));
    EXPECT_TRUE(keyringItems.empty());
}

TEST_F(SecretStoreTest, SecretsKeptInTheFileWhileTheKeyringIsAwayMoveBackToIt) {
    // The returned store is dropped at once; what counts is that "libsecret" is now recorded.
    SecretStore::choose(keyring(), file());
    test::LogCapture log;
    auto away = SecretStore::choose(nullptr, file());
    EXPECT_STREQ(away->backendName(), "file");
    EXPECT_TRUE(log.contains("SecretStore: the keyring is not reachable; secrets are kept in the "
                             "file store until it is"));
    ASSERT_TRUE(away->set("Token", "while-away"));
    away.reset();
    // The fallback leaves the record alone. That is how the next choose() knows to return to the
    // keyring and bring the secrets along.
    EXPECT_EQ(recorded(), "libsecret");
    auto back = SecretStore::choose(keyring(), file());
    EXPECT_STREQ(back->backendName(), "libsecret");
    EXPECT_EQ(keyringItems.at("Token"), "while-away");
    // A newly opened file store is empty, so the token was moved and not just copied.
    EXPECT_TRUE(file()->keys().empty());
}

TEST_F(SecretStoreTest, PlainSettingsValuesMoveIntoTheStoreAndLeaveTheSettings) {
    UserDefault::getInstance()->setStringForKey("Token", "plain-token");
    auto store = SecretStore::choose(nullptr, file());
    EXPECT_TRUE(store->moveFromSettings("Token"));
    std::string value;
    EXPECT_TRUE(store->get("Token", &value));
    EXPECT_EQ(value, "plain-token");
    // The default "gone" comes back only when the key is absent from the settings.
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("Token", "gone"), "gone");
    // The setting is gone by now, but the store holds the key, which still counts as success.
    // "privateKey" is in neither place and gives false.
    EXPECT_TRUE(store->moveFromSettings("Token"));
    EXPECT_FALSE(store->moveFromSettings("privateKey"));
}

// Hides the session bus for the object's lifetime.
class NoSessionBus {
public:
    // Both variables matter, since a bus can also be found as a socket in the runtime folder when
    // its address is not set.
    explicit NoSessionBus(const std::string& emptyRuntimeFolder) {
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(name);
            // An unset variable is saved as nullopt, so the destructor can unset it again instead
            // of leaving it empty. The text is copied because later changes to the environment may
            // invalidate getenv's pointer.
            _saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("XDG_RUNTIME_DIR", emptyRuntimeFolder.c_str(), 1);
    }
    ~NoSessionBus() {
        for (const auto& [name, value] : _saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

TEST_F(SecretStoreTest, TheInstanceUsesTheFileWhereNoBusIsFound) {
    // Must come before getInstance(), which picks the back end, and stays in force until the test
    // body ends.
    NoSessionBus noBus(home.file("run"));
    SecretStore* store = SecretStore::getInstance();
    ASSERT_NE(store, nullptr);
    EXPECT_STREQ(store->backendName(), "file");
    ASSERT_TRUE(store->set("k", "v"));
    // A second store opened on the default path sees the key, so set() has written it to disk.
    EXPECT_EQ(SecretStoreFile(SecretStoreFile::defaultPath()).keys(), std::vector<std::string>{"k"});
}

} // namespace
} // namespace tess
