// A save killed in its middle: a child process saves once whole, then is
// stopped inside its next save, after the new bytes are in the temporary
// file and before the rename (every rename of the child traps), and is
// killed there with SIGKILL. The next start deletes the temporary copies
// before it reads and reads the last whole save.
#include "engine/base/UserDefault.h"
#include "engine/platform/linux/AtomicFile.h"
#include "engine/platform/linux/SecretStoreFile.h"
#include "engine/platform/linux/UserDirectories.h"
#include "tests/support/HeldFileLock.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tess {
namespace {

constexpr int kKills = 3;
constexpr const char* kFirstUseVariable = "TESS_KILLED_SAVE_FIRST_USE";

int s_renameStoppedPipe = -1;

// In the child: says it is stopped, then waits for its SIGKILL.
void onTrappedRename(int) {
    const char stopped = 1;
    (void)!::write(s_renameStoppedPipe, &stopped, 1);
    for (;;) {
        ::pause();
    }
}

// Every rename of the process, on any of its threads (the settings save on
// a thread of their own), raises SIGSYS instead of running.
bool trapRenames() {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rename, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
}

// Runs `wholeSave`, then `cutSave` in a child process, killed with SIGKILL
// once `cutSave` reaches its rename. False when the child did not stop
// there.
bool killInTheMiddleOfASave(const std::function<void()>& wholeSave, const std::function<void()>& cutSave) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        s_renameStoppedPipe = pipeEnds[1];
        struct sigaction action = {};
        action.sa_handler = onTrappedRename;
        ::sigaction(SIGSYS, &action, nullptr);
        wholeSave();
        if (!trapRenames()) {
            ::_exit(3);
        }
        cutSave();
        ::_exit(4); // the save ended without a rename
    }
    ::close(pipeEnds[1]);
    char stopped = 0;
    ssize_t got;
    do {
        got = ::read(pipeEnds[0], &stopped, 1);
    } while (got < 0 && errno == EINTR);
    ::close(pipeEnds[0]);
    if (child > 0) {
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return child > 0 && got == 1;
}

// Whether a process here may trap its own renames (a container may offer
// no seccomp filters).
bool renamesCanBeTrapped() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(trapRenames() ? 0 : 1);
    }
    int status = -1;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> temporariesOf(const std::string& path) {
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string prefix = path.substr(path.rfind('/') + 1) + ".tmp-";
    std::vector<std::string> found;
    if (DIR* directory = ::opendir(folder.c_str())) {
        while (const struct dirent* entry = ::readdir(directory)) {
            if (std::string(entry->d_name).compare(0, prefix.size(), prefix) == 0) {
                found.push_back(entry->d_name);
            }
        }
        ::closedir(directory);
    }
    return found;
}

class KilledSaveTest : public test::TempHomeTest {
protected:
    // No settings store of this process may be open across the fork.
    void SetUp() override { UserDefault::destroyInstance(); }
    static bool skipWithoutTraps() { return !renamesCanBeTrapped(); }
    void TearDown() override { UserDefault::destroyInstance(); }
};

TEST_F(KilledSaveTest, SettingsKilledBeforeTheRenameReadAsTheLastWholeSaveAndLeaveNoCopy) {
    if (skipWithoutTraps()) {
        GTEST_SKIP() << "no seccomp filters here: a save cannot be stopped before its rename";
    }
    const std::string path = UserDefault::getStorePath();
    for (int kill = 1; kill <= kKills; ++kill) {
        const auto wholeSave = [kill] {
            UserDefault::getInstance()->setIntegerForKey("Counter", kill);
            UserDefault::getInstance()->setStringForKey("Name", "whole-" + std::to_string(kill));
            UserDefault::getInstance()->flush();
        };
        const auto cutSave = [kill] {
            UserDefault::getInstance()->setIntegerForKey("Counter", 100 + kill);
            UserDefault::getInstance()->flush();
        };
        ASSERT_TRUE(killInTheMiddleOfASave(wholeSave, cutSave)) << "kill " << kill;
    }
    ASSERT_FALSE(temporariesOf(path).empty()) << "the last kill left its copy";

    UserDefault* settings = UserDefault::getInstance(); // the start
    EXPECT_EQ(settings->getIntegerForKey("Counter"), kKills);
    EXPECT_EQ(settings->getStringForKey("Name"), "whole-" + std::to_string(kKills));
    EXPECT_EQ(temporariesOf(path), std::vector<std::string>());
}

TEST_F(KilledSaveTest, SecretsKilledBeforeTheRenameReadAsTheLastWholeSaveAndLeaveNoCopy) {
    if (skipWithoutTraps()) {
        GTEST_SKIP() << "no seccomp filters here: a save cannot be stopped before its rename";
    }
    const std::string path = SecretStoreFile::defaultPath();
    for (int kill = 1; kill <= kKills; ++kill) {
        const auto wholeSave = [kill, &path] {
            SecretStoreFile store(path);
            (void)store.set("Token", "token-" + std::to_string(kill));
            (void)store.set("privateKey", "key-" + std::to_string(kill));
        };
        const auto cutSave = [kill, &path] {
            SecretStoreFile store(path);
            (void)store.set("Token", "cut-" + std::to_string(kill));
        };
        ASSERT_TRUE(killInTheMiddleOfASave(wholeSave, cutSave)) << "kill " << kill;
    }
    ASSERT_FALSE(temporariesOf(path).empty()) << "the last kill left its copy";

    SecretStoreFile store(path); // the start
    std::string token;
    std::string key;
    EXPECT_TRUE(store.get("Token", &token));
    EXPECT_TRUE(store.get("privateKey", &key));
    EXPECT_EQ(token, "token-" + std::to_string(kKills));
    EXPECT_EQ(key, "key-" + std::to_string(kKills));
    EXPECT_EQ(temporariesOf(path), std::vector<std::string>());
}

// Only the temporary files of that one file go, and only those no running
// save holds.
TEST_F(KilledSaveTest, OnlyAbandonedTemporariesOfTheFileAreRemoved) {
    const std::string folder = home.file("store/");
    const std::string path = folder + "Settings.plist";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(test::writeFile(path, "kept"));
    const std::vector<std::string> others = {
        "Settings.plist.tmp-abc12", "Settings.plist.tmp-abc1234", "Settings.plist.tmp-abc12.", "Other.plist.tmp-abc123",
        "Settings.plist.bak",       "Settings.plist.tmp-ab-c12"};
    for (const std::string& name : others) {
        ASSERT_TRUE(test::writeFile(folder + name, "other"));
    }
    ASSERT_TRUE(test::writeFile(folder + "Settings.plist.tmp-aB3xY9", "abandoned"));
    ASSERT_TRUE(test::writeFile(folder + "Settings.plist.tmp-LIVE01", "being written"));
    {
        // A save running in another process holds its lock.
        test::HeldFileLock live(folder + "Settings.plist.tmp-LIVE01");
        ASSERT_TRUE(live.held());
        EXPECT_EQ(removeAbandonedTemporaries(path), 1u);
        std::vector<std::string> left = temporariesOf(path);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Settings.plist.tmp-LIVE01", "Settings.plist.tmp-ab-c12",
                                                  "Settings.plist.tmp-abc12", "Settings.plist.tmp-abc12.",
                                                  "Settings.plist.tmp-abc1234"}));
        EXPECT_EQ(test::readFile(path), "kept");
        EXPECT_EQ(test::readFile(folder + "Other.plist.tmp-abc123"), "other");
    }
    EXPECT_EQ(removeAbandonedTemporaries(path), 1u) << "its writer is gone";
}

TEST_F(KilledSaveTest, ACopyOfTheOldSettingsFileIsRemovedAtTheFirstUse) {
    if (std::getenv(kFirstUseVariable) == nullptr) {
        // The old file's path is worked out at the first use in a process.
        const test::RunResult run = test::runProgram(
            {"/proc/self/exe", "--gtest_filter=KilledSaveTest.ACopyOfTheOldSettingsFileIsRemovedAtTheFirstUse"}, "",
            {std::string(kFirstUseVariable) + "=1"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return;
    }
    const std::string legacy = linuxdirs::cacheDirectory() + "UserDefault.xml";
    std::filesystem::create_directories(linuxdirs::cacheDirectory());
    ASSERT_TRUE(test::writeFile(legacy + ".tmp-Q1w2E3", "<userDefaultRoot><a>1</a></userDefaultRoot>"));
    ASSERT_NE(UserDefault::getInstance(), nullptr);
    EXPECT_EQ(UserDefault::getXMLFilePath(), legacy);
    EXPECT_EQ(temporariesOf(legacy), std::vector<std::string>());
}

} // namespace
} // namespace tess
