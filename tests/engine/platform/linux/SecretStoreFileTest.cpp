#include "engine/platform/linux/SecretStoreFile.h"

#include "tests/support/RunProgram.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OddFiles.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace tess {
namespace {

mode_t modeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

class SecretStoreFileTest : public test::TempHomeTest {
protected:
    std::string folder() const { return home.file("cfg/secrets/"); }
    std::string path() const { return folder() + "Secrets.plist"; }
};

TEST_F(SecretStoreFileTest, DefaultPathIsUnderTheConfigFolder) {
    EXPECT_EQ(SecretStoreFile::defaultPath(), home.file(".config/Tessaview/secrets/Secrets.plist"));
}

TEST_F(SecretStoreFileTest, SecretsRoundTripAndPersist) {
    const std::string binary("\x00\xff-----BEGIN PRIVATE KEY-----\n", 31);
    {
        SecretStoreFile store(path());
        std::string value;
        EXPECT_FALSE(store.get("Token", &value));
        EXPECT_TRUE(store.set("Token", "t0k3n"));
        EXPECT_TRUE(store.set("privateKey", binary));
        EXPECT_TRUE(store.set("Token", "newer"));
        EXPECT_TRUE(store.get("Token", &value));
        EXPECT_EQ(value, "newer");
    }
    SecretStoreFile again(path());
    std::string value;
    ASSERT_TRUE(again.get("privateKey", &value));
    EXPECT_EQ(value, binary);
    EXPECT_EQ(again.keys(), (std::vector<std::string>{"Token", "privateKey"}));
    EXPECT_TRUE(again.remove("Token"));
    EXPECT_TRUE(again.remove("Token"));
    EXPECT_FALSE(SecretStoreFile(path()).get("Token", &value));
}

TEST_F(SecretStoreFileTest, FileIsOwnerOnlyInAnOwnerOnlyFolder) {
    SecretStoreFile store(path());
    ASSERT_TRUE(store.set("k", "v"));
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_EQ(modeOf(home.file("cfg/secrets")), 0700u);
    // Looser permissions found later are tightened again.
    ::chmod(home.file("cfg/secrets").c_str(), 0755);
    ::chmod(path().c_str(), 0644);
    SecretStoreFile reopened(path());
    std::string value;
    EXPECT_TRUE(reopened.get("k", &value));
    EXPECT_EQ(modeOf(path()), 0600u);
    ASSERT_TRUE(reopened.set("k2", "v2"));
    EXPECT_EQ(modeOf(home.file("cfg/secrets")), 0700u);
}

TEST_F(SecretStoreFileTest, TheFileIsAPropertyListOfDataBlocks) {
    SecretStoreFile store(path());
    ASSERT_TRUE(store.set("Token", "abc"));
    auto result = test::runPython("import plistlib,sys\nprint(plistlib.load(open(sys.argv[1],'rb')))\n",
                                  {path()});
    EXPECT_EQ(result.output, "{'Token': b'abc'}\n");
}

TEST_F(SecretStoreFileTest, AFailedWriteKeepsTheOldValueAndNeverLogsTheSecret) {
    SecretStoreFile store(path());
    ASSERT_TRUE(store.set("Token", "first-secret"));
    // A file where the folder belongs: no write can succeed, not even root's.
    ASSERT_EQ(::rename(home.file("cfg/secrets").c_str(), home.file("cfg/moved").c_str()), 0);
    ASSERT_TRUE(test::writeFile(home.file("cfg/secrets"), "in the way"));
    test::LogCapture log;
    EXPECT_FALSE(store.set("Token", "second-secret"));
    std::string value;
    EXPECT_TRUE(store.get("Token", &value));
    EXPECT_EQ(value, "first-secret");
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("secret-"), std::string::npos) << line;
    }
}

// The damaged copies kept beside the store.
std::vector<std::string> keptCopies(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (std::string(entry->d_name).find(".damaged-") != std::string::npos) {
                names.push_back(folder + entry->d_name);
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SecretStoreFileTest, ADamagedFileIsKeptAsideAndNeverWrittenOver) {
    ASSERT_TRUE(SecretStoreFile(path()).set("privateKey", "the only copy of the key"));
    const std::string whole = test::readFile(path());
    const std::string half = whole.substr(0, whole.size() / 2);
    ASSERT_TRUE(test::writeFile(path(), half));
    test::LogCapture log;
    {
        SecretStoreFile store(path());
        std::string value;
        EXPECT_FALSE(store.get("privateKey", &value));
        EXPECT_TRUE(store.set("privateKey", "a new key"));
    }
    const auto kept = keptCopies(folder());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].find("Secrets.plist.damaged-"), std::string::npos);
    EXPECT_EQ(test::readFile(kept[0]), half);
    EXPECT_EQ(modeOf(kept[0]), 0600u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"SecretStore: " + path() +
                                                    " is damaged and was not read; it was kept as " +
                                                    kept[0]});
    std::string value;
    EXPECT_TRUE(SecretStoreFile(path()).get("privateKey", &value));
    EXPECT_EQ(value, "a new key");

    // A second damage keeps a second copy; the first stays as it was.
    ASSERT_TRUE(test::writeFile(path(), "<plist><dict>"));
    SecretStoreFile again(path());
    EXPECT_FALSE(again.get("privateKey", &value));
    const auto both = keptCopies(folder());
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(test::readFile(kept[0]), half);
}

TEST_F(SecretStoreFileTest, AStoreThatCannotBeReadIsLeftAloneAndRefusesChanges) {
    // A folder where the file belongs opens but does not read.
    ::mkdir(home.file("cfg").c_str(), 0700);
    ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(path().c_str(), 0700), 0);
    ASSERT_TRUE(test::writeFile(path() + "/inside", "kept"));
    SecretStoreFile store(path());
    std::string value;
    EXPECT_FALSE(store.get("k", &value));
    EXPECT_FALSE(store.set("k", "v"));
    EXPECT_EQ(test::readFile(path() + "/inside"), "kept");
    EXPECT_TRUE(keptCopies(folder()).empty());
}

// A FIFO in place of the file is not waited on, and a file its reader may
// not open is not replaced; either way nothing is written, and once the
// file reads again its secrets are there.
TEST_F(SecretStoreFileTest, AFifoOrAFileThatMayNotBeOpenedIsLeftAloneAndRefusesChanges) {
    {
        SecretStoreFile first(path());
        ASSERT_TRUE(first.set("privateKey", "the key"));
    }
    const std::string whole = test::readFile(path());
    const std::string aside = path() + ".whole";
    ::rename(path().c_str(), aside.c_str());
    ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
    {
        LogCapture log;
        SecretStoreFile store(path());
        std::string value;
        bool found = true;
        EXPECT_TRUE(test::endsWithoutWaitingOn(path(), [&] { found = store.get("privateKey", &value); }));
        EXPECT_FALSE(found);
        EXPECT_FALSE(store.set("k", "v"));
        EXPECT_TRUE(log.contains("SecretStore: " + path() + " cannot be read (not a regular file)"));
    }
    std::remove(path().c_str());
    ::rename(aside.c_str(), path().c_str());
    ::chmod(path().c_str(), 0);
    {
        test::WithoutPermissionOverride asUser;
        SecretStoreFile store(path());
        std::string value;
        EXPECT_FALSE(store.get("privateKey", &value));
        EXPECT_FALSE(store.set("k", "v"));
    }
    ::chmod(path().c_str(), 0600);
    EXPECT_EQ(test::readFile(path()), whole);
    EXPECT_TRUE(keptCopies(folder()).empty());
    SecretStoreFile mended(path());
    std::string value;
    EXPECT_TRUE(mended.get("privateKey", &value));
    EXPECT_EQ(value, "the key");
}

} // namespace
} // namespace tess
