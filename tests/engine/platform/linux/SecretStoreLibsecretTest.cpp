// Needs a session bus with an unlocked keyring; skipped without one. By hand:
//   HOME=$(mktemp -d) dbus-run-session -- bash -c 'echo -n test | gnome-keyring-daemon --unlock \
//     --components=secrets; build/tests/tess_engine_tests --gtest_filter="SecretStoreLibsecret*"'
#include "engine/platform/linux/SecretStoreLibsecret.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tess {
namespace {

class SecretStoreLibsecretTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = SecretStoreLibsecret::createIfReachable();
        if (!store) {
            GTEST_SKIP() << "no session bus with an unlocked keyring";
        }
        // Keys of this run only, so a developer's own items stay untouched.
        prefix = "tess-test-" + std::to_string(::getpid()) + "-";
    }
    void TearDown() override {
        if (store) {
            for (const char* name : {"a", "b"}) {
                store->remove(prefix + name);
            }
        }
    }

    std::unique_ptr<SecretStoreLibsecret> store;
    std::string prefix;
};

TEST_F(SecretStoreLibsecretTest, SecretsRoundTripThroughTheKeyring) {
    const std::string binary("\x00\x01\xfe key", 7);
    std::string value;
    EXPECT_FALSE(store->get(prefix + "a", &value));
    ASSERT_TRUE(store->set(prefix + "a", "first"));
    ASSERT_TRUE(store->set(prefix + "a", "second"));
    ASSERT_TRUE(store->set(prefix + "b", binary));
    ASSERT_TRUE(store->get(prefix + "a", &value));
    EXPECT_EQ(value, "second");
    ASSERT_TRUE(store->get(prefix + "b", &value));
    EXPECT_EQ(value, binary);
    auto keys = store->keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), prefix + "a"), 1);
    EXPECT_TRUE(store->remove(prefix + "a"));
    EXPECT_TRUE(store->remove(prefix + "a"));
    EXPECT_FALSE(store->get(prefix + "a", &value));
    EXPECT_STREQ(store->backendName(), "libsecret");
}

TEST_F(SecretStoreLibsecretTest, AnotherConnectionSeesTheSameItems) {
    ASSERT_TRUE(store->set(prefix + "a", "shared"));
    auto other = SecretStoreLibsecret::createIfReachable();
    ASSERT_NE(other, nullptr);
    std::string value;
    ASSERT_TRUE(other->get(prefix + "a", &value));
    EXPECT_EQ(value, "shared");
}

TEST_F(SecretStoreLibsecretTest, EachSettingsFolderHasSecretsOfItsOwn) {
    // Two programs with other settings folders (another user profile, two
    // tests at once) share the keyring but never each other's secrets.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/tess-profile-one", 1);
    ASSERT_TRUE(store->set(prefix + "a", "one"));
    ::setenv("XDG_CONFIG_HOME", "/tmp/tess-profile-two", 1);
    std::string value;
    EXPECT_FALSE(store->get(prefix + "a", &value));
    auto keys = store->keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), prefix + "a"), 0);
    ASSERT_TRUE(store->set(prefix + "a", "two"));
    ASSERT_TRUE(store->remove(prefix + "a"));
    ::setenv("XDG_CONFIG_HOME", "/tmp/tess-profile-one", 1);
    ASSERT_TRUE(store->get(prefix + "a", &value));
    EXPECT_EQ(value, "one");
    EXPECT_TRUE(store->remove(prefix + "a"));
    if (old) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

} // namespace
} // namespace tess
