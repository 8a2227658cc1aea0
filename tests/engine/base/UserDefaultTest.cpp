/*
 * Exercises the settings store through its public calls and through what it leaves on disk: a
 * property list, and an older XML file whose entries move into the store. The fixture destroys the
 * single shared instance and removes both files around each ordinary test, so tests start from
 * nothing. Inside a test, destroyInstance followed by getInstance stands for a restart, and the
 * pointer held in `store` has to be fetched again afterwards. One test goes further and runs this
 * same program as child processes, steered by two environment variables. The later tests write the
 * older file by hand, then check both the answer of a getter and what is left of that file.
 */
#include "engine/base/UserDefault.h"

#include "engine/platform/FileUtils.h"
#include "tests/support/RunProgram.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OddFiles.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tess {
namespace {

using test::LogCapture;
using test::readFile;
using test::writeFile;

// A child run of this program: the phase to play and the folder standing
// for the user's config folder (the test main gives every run its own home).
constexpr const char* kPhaseVariable = "TESS_USERDEFAULT_PHASE";
// Its mere presence also marks a child run: SetUp and TearDown then leave the store file alone,
// since the "read" child needs what the "write" child saved.
constexpr const char* kConfigVariable = "TESS_USERDEFAULT_CONFIG";

// True for anything stat can reach, a folder or a FIFO included, and false on every stat failure,
// not only for a missing file.
bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The size is passed along, so NUL bytes inside the string count as content.
Data dataOf(const std::string& bytes) {
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), int64_t(bytes.size()));
    return data;
}

// Null data and empty data both give "", so a test that must tell them apart asks isNull itself.
std::string bytesOf(const Data& data) {
    return data.isNull() ? "" : std::string(reinterpret_cast<char*>(data.getBytes()), size_t(data.getSize()));
}

class UserDefaultTest : public ::testing::Test {
protected:
    // The old instance goes first, so that values left from an earlier test cannot reach the fresh
    // files. The config folder has to be set before getInstance, because the location of the store
    // follows from it.
    void SetUp() override {
        UserDefault::destroyInstance();
        const char* config = std::getenv(kConfigVariable);
        if (config != nullptr) {
            // A child run: the folder is the parent's, already fresh.
            ::setenv("XDG_CONFIG_HOME", config, 1);
        } else {
            std::remove(UserDefault::getStorePath().c_str());
        }
        store = UserDefault::getInstance();
        legacyPath = UserDefault::getXMLFilePath();
        std::remove(legacyPath.c_str());
        // The cut keeps the slash: "/a/b/file.xml" gives "/a/b/". Tests can then put a file at
        // legacyPath without making its folder.
        FileUtils::getInstance()->createDirectory(legacyPath.substr(0, legacyPath.rfind('/') + 1));
    }
    // Destroying the instance can save pending values, so it comes before the removals; the other
    // way round the store file could reappear for the next test.
    void TearDown() override {
        UserDefault::destroyInstance();
        std::remove(legacyPath.c_str());
        if (std::getenv(kConfigVariable) == nullptr) {
            std::remove(UserDefault::getStorePath().c_str());
        }
    }

    // The entries go in as they stand, so a caller escapes its own text, as in "a&amp;b". A failed
    // ASSERT_TRUE leaves only this helper; the calling test runs on.
    void writeLegacy(const std::string& entries) {
        ASSERT_TRUE(writeFile(legacyPath, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>" +
                                              entries + "</userDefaultRoot>\n"));
    }

    // An unset variable matches no phase, which is how the parent run passes both child branches
    // and reaches the part that starts the children.
    static bool childPhase(const char* phase) {
        const char* value = std::getenv(kPhaseVariable);
        return value != nullptr && std::string(value) == phase;
    }

    // /proc/self/exe is the running test program, and the filter picks the one test that calls
    // this, so the child enters the same body and takes the branch of its phase. If that test is
    // renamed the filter must change too, or the children match no test and write nothing.
    test::RunResult runChild(const std::string& phase, const std::string& configFolder) {
        return test::runProgram({"/proc/self/exe",
                                 "--gtest_filter=UserDefaultTest.EveryTypeSurvivesIntoTheNextProcess"},
                                "",
                                {std::string(kPhaseVariable) + "=" + phase,
                                 std::string(kConfigVariable) + "=" + configFolder});
    }

    // Owned by UserDefault, not by the fixture. It is stale after destroyInstance until
    // getInstance is called again.
    UserDefault* store = nullptr;
    std::string legacyPath;
};

// --- Persistence -----------------------------------------------------------

TEST_F(UserDefaultTest, EveryTypeSurvivesIntoTheNextProcess) {
    // The length is given because the literal starts with a NUL, which would otherwise end it at
    // once: 3 escaped bytes and the 7 of " binary" make 10.
    const std::string bytes("\x00\x01\xff binary", 10);
    if (childPhase("write")) {
        // No flush: the end of the process must save them.
        store->setBoolForKey("b", true);
        store->setIntegerForKey("i", -123456);
        store->setFloatForKey("f", 0.1f);
        store->setDoubleForKey("d", 1.0 / 3.0);
        store->setStringForKey("s", "grüße \"quoted\" <tag> & more");
        store->setDataForKey("data", dataOf(bytes));
        // The return leads into TearDown, which destroys the instance but, in a child, leaves the
        // store file for the next phase.
        return;
    }
    if (childPhase("read")) {
        EXPECT_TRUE(store->getBoolForKey("b"));
        EXPECT_EQ(store->getIntegerForKey("i"), -123456);
        // Compared exactly, not within a tolerance: neither 0.1f nor 1.0 / 3.0 has a short exact
        // decimal form, so the saved text must carry enough digits to give back the same value.
        EXPECT_EQ(store->getFloatForKey("f"), 0.1f);
        EXPECT_EQ(store->getDoubleForKey("d"), 1.0 / 3.0);
        EXPECT_EQ(store->getStringForKey("s"), "grüße \"quoted\" <tag> & more");
        EXPECT_EQ(bytesOf(store->getDataForKey("data")), bytes);
        return;
    }
    // From here on it is the parent. The two children share this folder and nothing else, so a
    // value seen by the second can only have come through the file.
    test::TempHome home;
    std::string config = home.file("config");
    ASSERT_EQ(runChild("write", config).exitCode, 0);
    std::string file = config + "/Tessaview/UserDefaults.plist";
    ASSERT_TRUE(fileExists(file));
    ASSERT_EQ(runChild("read", config).exitCode, 0);
    // The file is an XML property list another program reads with the types.
    auto parsed = test::runPython(
        "import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\n"
        "print(d['b'] is True, d['i'], type(d['f']).__name__, d['s'], d['data'][:2])\n",
        {file});
    // `is True` fails for a plain integer 1, so it proves that the flag was saved as a boolean;
    // the type name does the same for the float.
    EXPECT_EQ(parsed.output, "True -123456 float grüße \"quoted\" <tag> & more b'\\x00\\x01'\n");
}

TEST_F(UserDefaultTest, TheFileIsReadableByItsOwnerAlone) {
    store->setIntegerForKey("x", 1);
    store->flush();
    struct stat info;
    ASSERT_EQ(::stat(UserDefault::getStorePath().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries. 0600 means read and write for
    // the owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultTest, ASetReachesTheFileWithoutAFlush) {
    store->setStringForKey("unflushed", "on disk soon");
    std::string path = UserDefault::getStorePath();
    bool found = false;
    // Polls at most 500 times with 10 ms between, about 5 seconds, because the save happens some
    // time after the set returns. It stops as soon as the text shows up.
    for (int i = 0; i < 500 && !found; ++i) {
        found = readFile(path).find("on disk soon") != std::string::npos;
        if (!found) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(UserDefaultTest, DestroyAndRecreateSeesTheValuesWritten) {
    EXPECT_EQ(store->getIntegerForKey("n"), 0);
    // Answers 7 although the line before got 0 for the same key: a default is handed back, not
    // stored.
    EXPECT_EQ(store->getIntegerForKey("n", 7), 7);
    store->setIntegerForKey("n", 5);
    EXPECT_EQ(store->getIntegerForKey("n"), 5);
    EXPECT_EQ(store->getIntegerForKey("n", 7), 5);
    UserDefault::destroyInstance();
    store = UserDefault::getInstance();
    // The default 7 differs from the stored 5, so a lost value could not pass for a saved one.
    EXPECT_EQ(store->getIntegerForKey("n", 7), 5);
    EXPECT_EQ(UserDefault::sharedUserDefault(), store);
}

TEST_F(UserDefaultTest, DefaultsOfTheOneArgumentGetters) {
    EXPECT_FALSE(store->getBoolForKey("none"));
    EXPECT_EQ(store->getIntegerForKey("none"), 0);
    EXPECT_EQ(store->getFloatForKey("none"), 0.0f);
    EXPECT_EQ(store->getDoubleForKey("none"), 0.0);
    EXPECT_EQ(store->getStringForKey("none"), "");
    EXPECT_TRUE(store->getDataForKey("none").isNull());
    EXPECT_EQ(bytesOf(store->getDataForKey("none", dataOf("dflt"))), "dflt");
    EXPECT_EQ(store->getStringForKey("none", "dflt"), "dflt");
}

TEST_F(UserDefaultTest, AWriteReplacesAValueOfAnyKind) {
    store->setStringForKey("k", "text");
    store->setIntegerForKey("k", 9);
    EXPECT_EQ(store->getIntegerForKey("k"), 9);
    store->setDataForKey("k", dataOf("raw"));
    EXPECT_EQ(bytesOf(store->getDataForKey("k")), "raw");
    // Raw data has no integer form, so the default 4 answers. Getting 9 would mean that the
    // replaced integer was still around.
    EXPECT_EQ(store->getIntegerForKey("k", 4), 4);
}

TEST_F(UserDefaultTest, ValuesOfAnotherKindAreConverted) {
    store->setIntegerForKey("i", 5);
    EXPECT_EQ(store->getStringForKey("i"), "5");
    EXPECT_TRUE(store->getBoolForKey("i"));
    EXPECT_EQ(store->getDoubleForKey("i"), 5.0);
    store->setDoubleForKey("d", -2.75);
    // The fraction is cut toward zero: -2.75 gives -2, where rounding down would give -3.
    EXPECT_EQ(store->getIntegerForKey("d"), -2);
    EXPECT_EQ(store->getStringForKey("d"), "-2.75");
    store->setStringForKey("s", "42abc");
    // The leading number counts and the rest is ignored, so "42abc" reads as 42.
    EXPECT_EQ(store->getIntegerForKey("s"), 42);
    EXPECT_EQ(store->getFloatForKey("s"), 42.0f);
    store->setStringForKey("yes", "YES");
    EXPECT_TRUE(store->getBoolForKey("yes"));
    store->setStringForKey("no", "no");
    // The default is true, so a false answer must come from the stored "no".
    EXPECT_FALSE(store->getBoolForKey("no", true));
    store->setBoolForKey("t", true);
    EXPECT_EQ(store->getIntegerForKey("t"), 1);
    store->setDataForKey("raw", dataOf("x"));
    // Data and text do not convert into each other in either direction: here the default answers,
    // and below a stored string gives null data.
    EXPECT_EQ(store->getStringForKey("raw", "dflt"), "dflt");
    store->setStringForKey("str", "x");
    EXPECT_TRUE(store->getDataForKey("str").isNull());
}

TEST_F(UserDefaultTest, StringIsStoredUpToItsFirstNul) {
    // Five bytes with the NUL in third place; the explicit length gets "cd" into the call, and
    // only "ab" comes back.
    store->setStringForKey("nul", std::string("ab\0cd", 5));
    EXPECT_EQ(store->getStringForKey("nul"), "ab");
}

TEST_F(UserDefaultTest, DeleteRemovesTheKeyAndRefusesANullKey) {
    store->setIntegerForKey("gone", 3);
    store->deleteValueForKey("gone");
    EXPECT_EQ(store->getIntegerForKey("gone", -1), -1);
    // Reopening shows that the removal reached the file too, and not just the values in memory.
    UserDefault::destroyInstance();
    store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("gone", -1), -1);
    LogCapture log;
    store->deleteValueForKey(nullptr);
    // Comparing the whole list means exactly one line was logged. The capture starts after the
    // valid delete, so it covers the null key alone.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"the key is invalid"});
}

// The copies of damaged settings files kept beside the store.
std::vector<std::string> keptCopies() {
    const std::string path = UserDefault::getStorePath();
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list. The names come in whatever order readdir
    // yields, so callers rely on the count, or on the first entry when there is just one.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (std::string(entry->d_name).find("UserDefaults.plist.damaged-") == 0) {
                names.push_back(folder + entry->d_name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated. Unsigned
// overflow wraps by definition, and the byte is taken from bits 16 to 23 because the low bits of
// such a generator repeat quickly.
std::string randomBytes(size_t count) {
    std::string bytes(count, '\0');
    unsigned state = 12345u;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

TEST_F(UserDefaultTest, ADamagedSettingsFileIsKeptAsideWithTheEntriesBeforeTheDamage) {
    constexpr int kEntries = 60;
    // The keys run from key100 to key159, all of one width, so sorting them as text and adding
    // them in turn give the same order. Counting the kept entries from n = 0 upward depends on
    // that.
    auto keyOf = [](int n) { return "key" + std::to_string(100 + n); };
    for (int n = 0; n < kEntries; ++n) {
        store->setStringForKey(keyOf(n).c_str(), "value of setting " + std::to_string(n));
    }
    UserDefault::destroyInstance();
    const std::string whole = readFile(UserDefault::getStorePath());
    // Makes sure that a cut at 1000 bytes falls before the middle of the file, with entries lost
    // behind it.
    ASSERT_GT(whole.size(), 2000u);

    struct Case {
        const char* name;
        std::string bytes;
        bool someKept; // entries before the damage come back
    };
    std::string middle = whole;
    // Four bytes replace four, so the length stays the same and only the content breaks: a run of
    // "<" is not well-formed XML.
    middle.replace(whole.size() / 2, 4, "<<<<");
    const Case cases[] = {
        {"truncated to 1000 bytes", whole.substr(0, 1000), true},
        {"a damaged middle", middle, true},
        {"4 KB of random bytes", randomBytes(4096), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& old : keptCopies()) {
            std::remove(old.c_str());
        }
        // No instance is alive here: one was destroyed before the loop and each pass ends by
        // destroying its own. The next getInstance therefore has to read these bytes.
        ASSERT_TRUE(writeFile(UserDefault::getStorePath(), c.bytes));
        LogCapture log;
        store = UserDefault::getInstance();
        int kept = 0;
        while (kept < kEntries && store->getStringForKey(keyOf(kept).c_str()) ==
                                      "value of setting " + std::to_string(kept)) {
            ++kept;
        }
        // The kept entries must be an unbroken run from the start. If 20 came back, numbers 20 to
        // 59 must all answer "none".
        for (int n = kept; n < kEntries; ++n) {
            EXPECT_EQ(store->getStringForKey(keyOf(n).c_str(), "none"), "none") << n;
        }
        EXPECT_EQ(kept > 0, c.someKept) << kept;
        if (c.someKept) {
            EXPECT_LT(kept, kEntries);
        }
        // The damaged file waits aside, as it was, before any save.
        const auto copies = keptCopies();
        // Stops the test here unless there is exactly one copy, since copies[0] is used below.
        // Older copies were removed at the top of the pass.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readFile(copies[0]), c.bytes);
        struct stat info;
        ASSERT_EQ(::stat(copies[0].c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // The logged number has to agree with the count made through the getters, and a second
        // line of any kind would fail the comparison.
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   "UserDefault: " + UserDefault::getStorePath() + " is damaged; " +
                                   std::to_string(kept) +
                                   " settings read before the damage, the file was kept as " +
                                   copies[0]});
        store->setIntegerForKey("after", 7);
        UserDefault::destroyInstance();
        // The next run reads what was saved, the kept entries included.
        store = UserDefault::getInstance();
        EXPECT_EQ(store->getIntegerForKey("after"), 7);
        if (kept > 0) {
            EXPECT_EQ(store->getStringForKey(keyOf(kept - 1).c_str()),
                      "value of setting " + std::to_string(kept - 1));
        }
        // Still one copy after reopening: the newly saved file was read without being taken for
        // damaged.
        EXPECT_EQ(keptCopies().size(), 1u);
        UserDefault::destroyInstance();
    }
    for (const auto& old : keptCopies()) {
        std::remove(old.c_str());
    }
}

// What stands where the settings file belongs and cannot be read is no
// damaged file: it stays as it is, nothing is saved over it in that run,
// one line says so, and once it reads again the settings are all there.
TEST_F(UserDefaultTest, ASettingsFileThatCannotBeReadStaysAsItIsAndNothingIsSavedOverIt) {
    store->setStringForKey("Mode", "3");
    store->setBoolForKey("isShowTutorial", true);
    UserDefault::destroyInstance();
    const std::string path = UserDefault::getStorePath();
    const std::string whole = readFile(path);
    ASSERT_FALSE(whole.empty());
    // In the same folder, so a plain rename moves the file there and back. The name lacks the
    // prefix that keptCopies looks for, so it is not counted as a damaged copy.
    const std::string aside = path + ".whole";
    struct Case {
        const char* name;
        // Each put is undone by the mend of the same case. Both capture the test's locals by
        // reference, so they are usable only inside this test.
        std::function<void()> put;  // in place of the settings file
        std::function<void()> mend; // the settings file back
        const char* reason;
    };
    const Case cases[] = {
        {"a file of mode 000", [&] { ::chmod(path.c_str(), 0); }, [&] { ::chmod(path.c_str(), 0600); },
         "Permission denied"},
        {"a folder",
         [&] {
             ::rename(path.c_str(), aside.c_str());
             ::mkdir(path.c_str(), 0700);
             ASSERT_TRUE(writeFile(path + "/inside", "kept"));
         },
         [&] {
             // Looks at the content before removing it, to show that the folder was not touched;
             // rmdir then needs it empty.
             EXPECT_EQ(readFile(path + "/inside"), "kept");
             std::remove((path + "/inside").c_str());
             ::rmdir(path.c_str());
             ::rename(aside.c_str(), path.c_str());
         },
         "not a regular file"},
        {"a FIFO",
         [&] {
             ::rename(path.c_str(), aside.c_str());
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         [&] {
             std::remove(path.c_str());
             ::rename(aside.c_str(), path.c_str());
         },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.put();
        {
            // Mode 000 does not stop a process with root's rights, so the permission case needs
            // them out of the way. The scope closes before mend puts the file back.
            test::WithoutPermissionOverride asUser;
            LogCapture log;
            std::string mode;
            // Opening a FIFO for reading normally blocks until a writer comes, so the first open
            // and read run under a helper that reports whether they ended.
            EXPECT_TRUE(test::endsWithoutWaitingOn(path, [&] {
                store = UserDefault::getInstance();
                mode = store->getStringForKey("Mode", "none");
            })) << "the reader waited on the FIFO";
            EXPECT_EQ(mode, "none");
            EXPECT_FALSE(store->getBoolForKey("isShowTutorial"));
            // A set, a flush and the destruction are three occasions to save. The file is compared
            // byte for byte with `whole` after mend, and a single log line must cover them all.
            store->setStringForKey("Mode", "1");
            store->flush();
            UserDefault::destroyInstance();
            EXPECT_EQ(log.lines(), std::vector<std::string>{"UserDefault: " + path + " cannot be read (" +
                                                            c.reason + "); it is left as it is and no "
                                                            "settings are saved until the program starts "
                                                            "again"});
        }
        // Being unreadable is not damage, so no copy is set aside.
        EXPECT_TRUE(keptCopies().empty());
        c.mend();
        EXPECT_EQ(readFile(path), whole);
        store = UserDefault::getInstance();
        EXPECT_EQ(store->getStringForKey("Mode"), "3");
        EXPECT_TRUE(store->getBoolForKey("isShowTutorial"));
        UserDefault::destroyInstance();
    }
    for (const auto& old : keptCopies()) {
        std::remove(old.c_str());
    }
    store = UserDefault::getInstance();
}

TEST_F(UserDefaultTest, EntriesSavedFromADamagedFileReachANewFileWithoutAnotherChange) {
    store->setIntegerForKey("first", 1);
    store->setIntegerForKey("second", 2);
    UserDefault::destroyInstance();
    const std::string whole = readFile(UserDefault::getStorePath());
    // Only the last 20 bytes are lost, which leaves the entry for "first" complete ahead of the
    // cut.
    ASSERT_TRUE(writeFile(UserDefault::getStorePath(), whole.substr(0, whole.size() - 20)));
    store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("first"), 1);
    // Nothing was set since the damaged file was opened, so what the reopened store answers does
    // not lean on a later change having triggered a save.
    UserDefault::destroyInstance();
    store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("first"), 1);
    for (const auto& old : keptCopies()) {
        std::remove(old.c_str());
    }
}

TEST_F(UserDefaultTest, ReadersOnOtherThreadsWhileTheMainThreadWrites) {
    // Set before any reader starts, so an empty answer in a reader is an error and not just an
    // early read.
    store->setStringForKey("shared", "value-0");
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                std::string value = UserDefault::getInstance()->getStringForKey("shared");
                // A prefix test: rfind with position 0 matches at the very start or not at all. A
                // torn or missing value counts as bad, while any complete "value-N" will do, as
                // the writer keeps moving.
                if (value.rfind("value-", 0) != 0) {
                    ++badReads;
                }
                UserDefault::getInstance()->getIntegerForKey("counter");
            }
        });
    }
    for (int i = 1; i <= 2000; ++i) {
        store->setStringForKey("shared", "value-" + std::to_string(i));
        store->setIntegerForKey("counter", i);
    }
    // The readers loop until this is set, so it must come before the joins. The joins in turn must
    // come before destroyInstance, as the readers use the shared instance.
    stop = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(badReads, 0);
    store->flush();
    UserDefault::destroyInstance();
    store = UserDefault::getInstance();
    EXPECT_EQ(store->getStringForKey("shared"), "value-2000");
    EXPECT_EQ(store->getIntegerForKey("counter"), 2000);
}

// --- The old settings file -------------------------------------------------

TEST_F(UserDefaultTest, AnOldEntryMovesOnItsFirstReadAndTheEmptiedFileGoes) {
    // Written after SetUp opened the store, so the old file has to be looked at when a key is
    // read, not only at opening.
    writeLegacy("<flag>true</flag>");
    EXPECT_TRUE(UserDefault::isXMLFileExist());
    EXPECT_TRUE(store->getBoolForKey("flag"));
    // The first read takes the entry out but leaves the emptied file; it is gone after the next
    // read.
    EXPECT_TRUE(fileExists(legacyPath));
    EXPECT_EQ(readFile(legacyPath).find("flag"), std::string::npos);
    // Now from the store: the old file no longer holds it.
    EXPECT_TRUE(store->getBoolForKey("flag"));
    EXPECT_FALSE(fileExists(legacyPath));
    UserDefault::destroyInstance();
    store = UserDefault::getInstance();
    EXPECT_TRUE(store->getBoolForKey("flag"));
}

TEST_F(UserDefaultTest, OldTextsConvertByTheGettersRule) {
    struct Case {
        const char* text;
        const char* getter;
        std::string expected;
    };
    // An old bool is true only for the exact text "true", so "TRUE", "1" and "yes" give 0, unlike
    // a "YES" string in the store itself. Numbers take their leading part: "12abc" gives 12, and
    // "abc" gives 0 instead of the default 99.
    const Case cases[] = {
        {"TRUE", "bool", "0"}, {"1", "bool", "0"}, {"yes", "bool", "0"}, {"true", "bool", "1"},
        {"12abc", "int", "12"}, {"abc", "int", "0"}, {" -7", "int", "-7"},
        {"3.75", "int", "3"}, {"2.5x", "double", "2.5"}, {"0.1", "float", "0.1"},
        {" padded ", "string", " padded "}, {"a&amp;b", "string", "a&b"},
    };
    for (const auto& c : cases) {
        // The second entry keeps the old file from becoming empty and being removed, and shows
        // that moving one key leaves its neighbour alone.
        writeLegacy(std::string("<key>") + c.text + "</key><other>x</other>");
        std::string got;
        std::string again;
        std::string getter = c.getter;
        if (getter == "bool") {
            got = std::to_string(store->getBoolForKey("key", true));
            again = std::to_string(store->getBoolForKey("key", true));
        } else if (getter == "int") {
            got = std::to_string(store->getIntegerForKey("key", 99));
            again = std::to_string(store->getIntegerForKey("key", 99));
        } else if (getter == "double") {
            got = std::to_string(store->getDoubleForKey("key", 99));
            again = std::to_string(store->getDoubleForKey("key", 99));
            // to_string writes six decimals, so 2.5 becomes "2.500000" and the first three
            // characters are compared.
            got = got.substr(0, 3);
            again = again.substr(0, 3);
        } else if (getter == "float") {
            float value = store->getFloatForKey("key", 99);
            // The float is checked as a number, since its text would be "0.100000"; the strings
            // are then filled in to satisfy the shared checks below.
            EXPECT_EQ(value, 0.1f);
            got = again = "0.1";
        } else {
            got = store->getStringForKey("key", "dflt");
            again = store->getStringForKey("key", "dflt");
        }
        EXPECT_EQ(got, c.expected) << c.text;
        // The converted value was stored with the getter's kind.
        EXPECT_EQ(again, c.expected) << c.text;
        EXPECT_EQ(readFile(legacyPath).find("<key>"), std::string::npos) << c.text;
        EXPECT_NE(readFile(legacyPath).find("<other>x</other>"), std::string::npos);
        // Without this the next case would be answered by the value just stored, and its old text
        // would not be read.
        store->deleteValueForKey("key");
    }
}

TEST_F(UserDefaultTest, AnEmptyOldEntryIsDroppedAndTheDefaultAnswers) {
    writeLegacy("<empty></empty><kept>1</kept>");
    // An empty entry counts as no value, so the default answers; the entry is still removed, and
    // its neighbour stays.
    EXPECT_EQ(store->getStringForKey("empty", "dflt"), "dflt");
    std::string left = readFile(legacyPath);
    EXPECT_EQ(left.find("empty"), std::string::npos);
    EXPECT_NE(left.find("<kept>1</kept>"), std::string::npos);
}

TEST_F(UserDefaultTest, AWriteDropsTheOldEntryAndWins) {
    writeLegacy("<mode>1</mode><kept>2</kept>");
    // The set itself removes the old entry, before any read, so the old 1 cannot come back over
    // the new 3.
    store->setIntegerForKey("mode", 3);
    EXPECT_EQ(readFile(legacyPath).find("mode"), std::string::npos);
    EXPECT_EQ(store->getIntegerForKey("mode"), 3);
}

TEST_F(UserDefaultTest, OldDataEntriesDecodeOrStayWhenTheyCannot) {
    writeLegacy("<blob>AAH/YWJj</blob><broken>QUJ</broken>");
    // The literal is split because a hex escape takes in every hex digit after it, and "abc" would
    // be swallowed by \xff.
    EXPECT_EQ(bytesOf(store->getDataForKey("blob")), std::string("\x00\x01\xff" "abc", 6));
    EXPECT_EQ(bytesOf(store->getDataForKey("broken", dataOf("dflt"))), "dflt");
    // An entry that cannot be decoded gives the default and stays in the old file, so its text is
    // not lost.
    EXPECT_NE(readFile(legacyPath).find("<broken>QUJ</broken>"), std::string::npos);
    EXPECT_EQ(bytesOf(store->getDataForKey("blob")), std::string("\x00\x01\xff" "abc", 6));
}

TEST_F(UserDefaultTest, UnreadableOrBrokenOldFilesAreLeftAlone) {
    ASSERT_TRUE(writeFile(legacyPath, ""));
    {
        LogCapture log;
        // An empty file and one that is not XML get different messages, but both give the default
        // and both stay in place.
        EXPECT_EQ(store->getIntegerForKey("k", 4), 4);
        EXPECT_TRUE(log.contains("can not read xml file"));
        EXPECT_TRUE(fileExists(legacyPath));
    }
    ASSERT_TRUE(writeFile(legacyPath, "<<< not xml"));
    {
        LogCapture log;
        EXPECT_EQ(store->getIntegerForKey("k", 4), 4);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"read root node error"});
        EXPECT_EQ(readFile(legacyPath), "<<< not xml");
    }
}

TEST_F(UserDefaultTest, AnOldFileThatIsAFifoIsNotWaitedOn) {
    // SetUp removed any file at this path, which matters because mkfifo fails when the name is
    // taken.
    ASSERT_EQ(::mkfifo(legacyPath.c_str(), 0600), 0);
    int value = 0;
    EXPECT_TRUE(test::endsWithoutWaitingOn(legacyPath, [&] { value = store->getIntegerForKey("k", 4); }));
    EXPECT_EQ(value, 4);
    struct stat info;
    // lstat does not follow links, so this checks the very entry at that path.
    ASSERT_EQ(::lstat(legacyPath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it is";
}

TEST_F(UserDefaultTest, TheOldFileIsNeverCreated) {
    EXPECT_FALSE(UserDefault::createXMLFile());
    store->setIntegerForKey("a", 1);
    store->getIntegerForKey("a");
    store->flush();
    // A set, a read and a flush have all happened by now, and none of them may bring the old file
    // into being.
    EXPECT_FALSE(fileExists(legacyPath));
    EXPECT_FALSE(UserDefault::isXMLFileExist());
}

} // namespace
} // namespace tess
