/*
 * Checks the Utils helpers: the machine identifier, time zones, opening web addresses, the
 * connection probe, saving clips to the Videos folder and the fixed answers. Where a second source
 * exists the expected value comes from there: python3 for the keyed hash and the zone names, files
 * under /etc for the system's zone. Tests on the UtilsWithHome fixture work in a temporary home
 * and drop the settings store before and after, so settings made by one test do not reach the next
 * through the store object. Results from a copying thread are awaited with a time limit, so a
 * report that never comes fails the test instead of hanging it. The parts that need a second file
 * system are left out when /dev/shm does not offer one.
 */
#include "app/common/Utils.h"
#include "app/common/NvFileSystem.h"
#include "engine/base/UserDefault.h"
#include "tests/support/AlbumElsewhere.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using tess::test::readFile;
using tess::test::writeFile;

// Sets an environment variable for the object's lifetime.
class ScopedEnvironment {
public:
    // A null value removes the variable, which is not the same as setting it to "": the time zone
    // tests expect UTC for an empty TZ but the system's own zone for a missing one.
    ScopedEnvironment(const char* name, const char* value) : _name(name) {
        const char* old = std::getenv(name);
        _hadOld = old != nullptr;
        // The text is copied before the variable is changed, since setenv and unsetenv may
        // invalidate the pointer getenv returned.
        _old = old ? old : "";
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Puts back what the constructor found. A variable that was missing is removed again and not
    // left behind as an empty one.
    ~ScopedEnvironment() {
        if (_hadOld) {
            setenv(_name.c_str(), _old.c_str(), 1);
        } else {
            unsetenv(_name.c_str());
        }
    }

private:
    std::string _name;
    // Tells a variable that was missing from one that was set to "", as _old is empty in both
    // cases.
    bool _hadOld = false;
    std::string _old;
};

// Holds for an empty text too, so the tests check the length of 32 beside it.
bool isUpperHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// The keyed hash as python3's hmac module computes it.
std::string pythonIdentifier(const std::string& machineId) {
    // The id reaches Python as sys.argv[1] and not as part of the program text, so it needs no
    // quoting there. The digest has 64 hex digits, of which the first 32 are kept in upper case,
    // and end='' keeps a newline out of the value compared.
    std::string hex = Nv::getValueBySystemCommand(
        {"python3", "-c",
         "import sys, hmac, hashlib\n"
         "mac = hmac.new(b'Tessaview machine identifier 1', sys.argv[1].encode(), hashlib.sha256)\n"
         "print(mac.hexdigest()[:32].upper(), end='')\n",
         machineId});
    return hex;
}

// A newline at the end adds no empty line: "a\nb\n" gives two entries, and an empty text gives
// none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

class UtilsWithHome : public tess::test::TempHomeTest {
protected:
    // The store is one shared object, so one left by an earlier test would still hold that test's
    // settings. It has to go before the first getInstance here.
    void SetUp() override { tess::UserDefault::destroyInstance(); }
    void TearDown() override { tess::UserDefault::destroyInstance(); }

};

} // namespace

TEST(Utils, MachineIdentifierIsTheKeyedHashOfTheMachineId) {
    std::string id = Utils::getUUID();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(isUpperHex(id)) << id;
    EXPECT_EQ(Utils::getUUID(), id);
    // The file ends in a newline that is not part of the id. It must be stripped, or python3 would
    // hash 33 bytes and get another result.
    std::string machineId = readFile("/etc/machine-id");
    while (!machineId.empty() && (machineId.back() == '\n' || machineId.back() == ' ')) {
        machineId.pop_back();
    }
    // A computer without a proper machine id has no hash to compare with, so there only the form
    // and the repeatability above are checked.
    if (machineId.size() == 32) {
        EXPECT_EQ(id, pythonIdentifier(machineId));
        EXPECT_EQ(id.find(machineId), std::string::npos);
    }
}

TEST_F(UtilsWithHome, IdentifierFromAGivenMachineIdFile) {
    const std::string machineId = "3d1219c7c4c5404aaa1f6d2a48adfda4";
    // The newline is written to the file but left out of what python3 hashes, so the two agree
    // only if the reader strips it.
    ASSERT_TRUE(writeFile(home.file("machine-id"), machineId + "\n"));
    std::string id = Utils::getUUIDFromMachineIdFile(home.file("machine-id"));
    EXPECT_EQ(id, pythonIdentifier(machineId));
    // Only the last digit differs, 5 for 4, which is enough to change the identifier.
    ASSERT_TRUE(writeFile(home.file("other-id"), "3d1219c7c4c5404aaa1f6d2a48adfda5\n"));
    EXPECT_NE(Utils::getUUIDFromMachineIdFile(home.file("other-id")), id);
    // Nothing was kept in the settings for a computer with a machine id.
    EXPECT_EQ(tess::UserDefault::getInstance()->getStringForKey("MachineUUID", ""), "");
}

TEST_F(UtilsWithHome, WithoutAMachineIdARandomIdentifierIsMadeOnceAndKept) {
    // systemd writes this word to the file before a machine id has been set up. Hashed like an id
    // it would give the same identifier to every computer in that state, so it has to count as no
    // id.
    ASSERT_TRUE(writeFile(home.file("uninitialised"), "uninitialized\n"));
    std::string first = Utils::getUUIDFromMachineIdFile(home.file("missing"));
    EXPECT_EQ(first.size(), 32u);
    EXPECT_TRUE(isUpperHex(first)) << first;
    EXPECT_EQ(Utils::getUUIDFromMachineIdFile(home.file("uninitialised")), first);
    // It survives a restart of the settings store.
    tess::UserDefault::destroyInstance();
    // The first identifier was random, so the same one can come back only from what was saved, not
    // from computing it again.
    EXPECT_EQ(Utils::getUUIDFromMachineIdFile(home.file("missing")), first);
    EXPECT_EQ(tess::UserDefault::getInstance()->getStringForKey("MachineUUID", ""), first);
}

TEST_F(UtilsWithHome, AnotherComputerWithoutMachineIdGetsAnotherIdentifier) {
    std::string first = Utils::getUUIDFromMachineIdFile(home.file("missing"));
    tess::UserDefault::destroyInstance();
    {
        // With the store dropped above, the next use makes a new one for this second home, which
        // holds no saved identifier.
        tess::test::TempHome other;
        EXPECT_NE(Utils::getUUIDFromMachineIdFile(other.file("missing")), first);
        // Dropped inside the block, while the second home still exists.
        tess::UserDefault::destroyInstance();
    }
}

TEST(Utils, TimeZoneNameFromTz) {
    struct Case {
        const char* tz;
        const char* name;
    };
    // TZ may begin with a colon and may give a full path below zoneinfo; both are cut down to the
    // bare zone name. An empty TZ means UTC.
    const Case cases[] = {
        {"Europe/Berlin", "Europe/Berlin"},
        {":Asia/Tokyo", "Asia/Tokyo"},
        {"/usr/share/zoneinfo/America/New_York", "America/New_York"},
        {":/usr/share/zoneinfo/Australia/Sydney", "Australia/Sydney"},
        {"", "UTC"},
    };
    for (const Case& c : cases) {
        // Made anew in each pass, so the caller's TZ is back before the next case sets its own.
        ScopedEnvironment tz("TZ", c.tz);
        EXPECT_EQ(Utils::getTimeZone(), c.name) << c.tz;
    }
}

TEST(Utils, TimeZoneNameFromTheSystemWithoutTz) {
    ScopedEnvironment tz("TZ", nullptr);
    std::string expected;
    char target[4096];
    // readlink adds no terminating zero, so the string below is built from the returned length. It
    // returns -1 where /etc/localtime is not a link, and the name is then taken from
    // /etc/timezone.
    ssize_t length = readlink("/etc/localtime", target, sizeof target - 1);
    if (length > 0) {
        std::string link(target, static_cast<size_t>(length));
        // The 9 is the length of "zoneinfo/": a link to /usr/share/zoneinfo/Europe/Berlin leaves
        // "Europe/Berlin".
        expected = link.substr(link.rfind("zoneinfo/") + 9);
    } else {
        expected = readFile("/etc/timezone");
        expected = expected.substr(0, expected.find('\n'));
    }
    EXPECT_EQ(Utils::getTimeZone(), expected.empty() ? "UTC" : expected);
}

// Every name is one python3's zoneinfo knows, and the list holds the zone
// the system is in whatever way TZ names it.
TEST(Utils, ZoneListIsTheTzDatabase) {
    std::vector<std::string> zones = Utils::getTimeZoneList();
    // Stops at an empty or badly cut list, over which the loop below would pass without checking
    // much.
    ASSERT_GT(zones.size(), 300u);
    std::set<std::string> python;
    for (const std::string& name : lines(Nv::getValueBySystemCommand(
             {"python3", "-c",
              "import zoneinfo\nprint('\\n'.join(sorted(zoneinfo.available_timezones())))"}))) {
        python.insert(name);
    }
    // Without this, a python3 that gave no answer would show up as one failure for each zone.
    ASSERT_FALSE(python.empty());
    for (const std::string& zone : zones) {
        EXPECT_EQ(python.count(zone), 1u) << zone;
    }
    std::set<std::string> unique(zones.begin(), zones.end());
    EXPECT_EQ(unique.size(), zones.size());
    // Asia/Calcutta and US/Eastern are older names kept as aliases in the tz database. The list
    // must hold them as well, because getTimeZone returns the name as TZ gives it.
    for (const char* tz : {"Europe/Berlin", "UTC", "Asia/Calcutta", "US/Eastern", "Etc/UTC"}) {
        ScopedEnvironment scoped("TZ", tz);
        EXPECT_NE(std::find(zones.begin(), zones.end(), Utils::getTimeZone()), zones.end()) << tz;
    }
    ScopedEnvironment unset("TZ", nullptr);
    EXPECT_NE(std::find(zones.begin(), zones.end(), Utils::getTimeZone()), zones.end());
}

// The opening itself is tess::Application's (its tests hold the table of
// addresses); Utils forwards to it.
TEST_F(UtilsWithHome, OpenUrlHandsOnlyWebAddressesToTheOpenerAsOneArgument) {
    tess::test::RecordingOpener opener(home);
    tess::test::LogCapture log;
    Utils::openURL("file:///etc/passwd");
    EXPECT_TRUE(log.contains("openURL: not an http or https address; nothing opened"));
    Utils::openURL("https://example.com/a b;$(id)");
    // A shell would replace $(id) and the backticks with the output of a command. The record has
    // to show them unchanged, in one argument.
    const std::string url = "https://example.com/q?x=1&y=$(id)`id`";
    Utils::openURL(url.c_str());
    const std::string record = tess::test::RecordingOpener::record({url});
    // The opener is waited for until its records reach the expected size. Comparing the whole list
    // then also shows that the two refused addresses left no record.
    EXPECT_EQ(opener.waitForRecords(record.size()), std::vector<std::string>{record});
}

TEST_F(UtilsWithHome, SupportPageAndProbeHostAreSettings) {
    using tess::test::RecordingOpener;
    RecordingOpener opener(home);
    const std::string first = RecordingOpener::record({"https://www.tessaview.com/support"});
    Utils::showSupport();
    EXPECT_EQ(opener.waitForRecords(first.size()), std::vector<std::string>{first});
    tess::UserDefault::getInstance()->setStringForKey("SupportURL", "https://help.example.org/");
    const std::string second = RecordingOpener::record({"https://help.example.org/"});
    Utils::showSupport();
    // Sorted records: help.example.org before www.
    EXPECT_EQ(opener.waitForRecords(first.size() + second.size()), (std::vector<std::string>{second, first}));

    tess::UserDefault::getInstance()->setStringForKey("ProbeHost", "localhost");
    EXPECT_TRUE(Utils::hasConnection());
    // Names under .invalid are reserved and do not resolve, so this fails with or without a
    // network.
    tess::UserDefault::getInstance()->setStringForKey("ProbeHost", "no-such-host.invalid");
    EXPECT_FALSE(Utils::hasConnection());
    tess::UserDefault::getInstance()->setStringForKey("ProbeHost", "");
    EXPECT_FALSE(Utils::hasConnection());
}

namespace utilsalbum {
// A clip's bytes: no two neighbours alike, so a shifted copy shows.
std::string clipBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The values step 0, 7, 14 and wrap at 256, so byte 37 is 259 - 256 = 3. The pattern
        // repeats every 256 bytes.
        bytes[i] = static_cast<char>(i * 7);
    }
    return bytes;
}
} // namespace utilsalbum

// Where the Videos folder shares the home's file system the clip is
// renamed into it (the source is gone); on another one it is copied (the
// source stays). Either way a taken name gets " (1)".
TEST_F(UtilsWithHome, SaveToAlbumRenamesOrCopiesIntoTheVideosFolder) {
    struct Case {
        const char* name;
        bool otherFileSystem;
    };
    for (const Case& c : {Case{"same file system", false}, Case{"another file system", true}}) {
        SCOPED_TRACE(c.name);
        // Filled only for the second case, so the first one saves into the home's own Videos
        // folder. It lasts until the end of the pass.
        std::optional<tess::test::AlbumElsewhere> elsewhere;
        if (c.otherFileSystem) {
            elsewhere.emplace();
        }
        if (c.otherFileSystem && !elsewhere->available()) {
            std::printf("no /dev/shm on another file system: the copy is left untried\n");
            continue;
        }
        const std::string videos = c.otherFileSystem ? elsewhere->folder() : home.file("Videos");
        std::string clip = home.file("recording.mp4");
        const std::string bytes = utilsalbum::clipBytes(200000);
        for (const char* saved : {"recording.mp4", "recording (1).mp4"}) {
            // Written again for each save, since a rename has taken the clip away. The second save
            // finds recording.mp4 taken and must choose the numbered name.
            ASSERT_TRUE(writeFile(clip, bytes));
            tess::test::LogCapture log;
            EXPECT_TRUE(Utils::saveToAlbum(clip.c_str()));
            // The log starts with the clip's ending as written, followed by the type found for it.
            EXPECT_EQ(log.lines().at(0), "mp4");
            EXPECT_EQ(log.lines().at(1), "MP4");
            EXPECT_TRUE(log.contains("saveToAlbum: saved as " + videos + "/" + saved));
            // Compared inside EXPECT_TRUE, so a failure does not print 200000 bytes.
            EXPECT_TRUE(readFile(videos + "/" + saved) == bytes);
            struct stat info {};
            // stat succeeds only while the source exists: expected after a copy, not after a
            // rename.
            EXPECT_EQ(stat(clip.c_str(), &info) == 0, c.otherFileSystem);
        }
    }
}

// The background save settles a rename at once; a copy runs on its own
// thread, which reports the whole file's arrival, and a fresh file at the
// source's path meanwhile changes nothing of what is copied.
TEST_F(UtilsWithHome, SaveToAlbumInBackgroundRenamesAtOnceAndCopiesOnAThread) {
    std::string clip = home.file("clip.mp4");
    const std::string bytes = utilsalbum::clipBytes(3 << 20);
    ASSERT_TRUE(writeFile(clip, bytes));
    bool called = false;
    EXPECT_EQ(Utils::saveToAlbumInBackground(clip.c_str(), [&called](bool) { called = true; }),
              Utils::AlbumSave::Saved);
    EXPECT_TRUE(readFile(home.file("Videos/clip.mp4")) == bytes);
    // A rename is settled by the return value alone; the callback is only for copies.
    EXPECT_FALSE(called);

    tess::test::AlbumElsewhere elsewhere;
    if (!elsewhere.available()) {
        GTEST_SKIP() << "no /dev/shm on another file system";
    }
    ASSERT_TRUE(writeFile(clip, bytes));
    using Reports = std::vector<std::pair<bool, std::thread::id>>;
    // The callback runs on the copying thread while this one waits, so the reports go through a
    // guarded value.
    tess::test::Awaited<Reports> settled;
    const Utils::AlbumSave save = Utils::saveToAlbumInBackground(clip.c_str(), [&](bool saved) {
        settled.change([&](Reports& all) { all.emplace_back(saved, std::this_thread::get_id()); });
    });
    ASSERT_EQ(save, Utils::AlbumSave::Copying);
    // The next recording's file at the same path.
    unlink(clip.c_str());
    // As the old name was unlinked first, this makes a new file instead of overwriting the one
    // being copied.
    ASSERT_TRUE(writeFile(clip, "the next recording"));
    ASSERT_TRUE(settled.waitFor([](const Reports& all) { return !all.empty(); }, std::chrono::seconds(60)));
    const Reports reports = settled.get();
    EXPECT_TRUE(reports.at(0).first);
    EXPECT_NE(reports.at(0).second, std::this_thread::get_id());
    EXPECT_TRUE(readFile(elsewhere.file("clip.mp4")) == bytes);
    EXPECT_EQ(readFile(clip), "the next recording");
}

// Saved under the name given, renamed or copied: the clip is gone from
// where it was written once the album holds it whole, and the album's file
// has the mode of a new file there, not the private one of the clip; a
// name with a folder in it is refused.
TEST_F(UtilsWithHome, SaveToAlbumInBackgroundTakesTheGivenNameAndTheClipAway) {
    const std::string clip = home.file("temp-Ab12Cd.mp4");
    const std::string bytes = utilsalbum::clipBytes(1 << 20);
    ASSERT_TRUE(writeFile(clip, bytes));
    ASSERT_EQ(chmod(clip.c_str(), 0600), 0);
    // The mask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // With a mask of 022 this is 0644, with 077 it is 0600.
    const mode_t albumMode = 0644 & ~mask;
    EXPECT_EQ(Utils::saveToAlbumInBackground(clip.c_str(), {}, "temp.mp4"), Utils::AlbumSave::Saved);
    EXPECT_TRUE(readFile(home.file("Videos/temp.mp4")) == bytes);
    struct stat info {};
    EXPECT_NE(stat(clip.c_str(), &info), 0);
    ASSERT_EQ(stat(home.file("Videos/temp.mp4").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, albumMode);

    ASSERT_TRUE(writeFile(clip, bytes));
    // Joined to the folder, this name would put the clip beside Videos and not in it.
    EXPECT_EQ(Utils::saveToAlbumInBackground(clip.c_str(), {}, "../temp.mp4"), Utils::AlbumSave::Failed);
    EXPECT_EQ(stat(clip.c_str(), &info), 0) << "a refused clip stays";

    tess::test::AlbumElsewhere elsewhere;
    if (!elsewhere.available()) {
        GTEST_SKIP() << "no /dev/shm on another file system";
    }
    // The empty optional means no report yet, which a plain bool could not tell from a report of
    // failure.
    tess::test::Awaited<std::optional<bool>> settled;
    ASSERT_EQ(Utils::saveToAlbumInBackground(
                  clip.c_str(),
                  [&](bool saved) { settled.change([&](std::optional<bool>& report) { report = saved; }); },
                  "temp.mp4"),
              Utils::AlbumSave::Copying);
    ASSERT_TRUE(settled.waitFor([](const std::optional<bool>& report) { return report.has_value(); },
                                std::chrono::seconds(60)));
    EXPECT_TRUE(*settled.get());
    EXPECT_TRUE(readFile(elsewhere.file("temp.mp4")) == bytes);
    // Checked right after the report, so the clip must be removed before the callback runs.
    // saveToAlbum, in contrast, leaves the source of a copy in place.
    EXPECT_NE(stat(clip.c_str(), &info), 0) << "the copied clip is gone from where it was written";
    ASSERT_EQ(stat(elsewhere.file("temp.mp4").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, albumMode);
}

// A refused clip is settled at once, with no thread and no report.
TEST_F(UtilsWithHome, SaveToAlbumInBackgroundRefusesAtOnce) {
    bool called = false;
    EXPECT_EQ(Utils::saveToAlbumInBackground(home.file("missing.mp4").c_str(), [&called](bool) { called = true; }),
              Utils::AlbumSave::Failed);
    // A plain file where the folder belongs makes the save fail although the clip itself is there.
    // The clip must then keep its content.
    ASSERT_TRUE(writeFile(home.file("Videos"), "not a folder"));
    ASSERT_TRUE(writeFile(home.file("clip.mp4"), "x"));
    EXPECT_EQ(Utils::saveToAlbumInBackground(home.file("clip.mp4").c_str(), [&called](bool) { called = true; }),
              Utils::AlbumSave::Failed);
    EXPECT_EQ(readFile(home.file("clip.mp4")), "x");
    EXPECT_FALSE(called);
}

TEST_F(UtilsWithHome, SaveToAlbumFollowsTheUserDirsFile) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    // The result is not checked: a folder that already exists will do, and if there is none the
    // write below fails the test.
    mkdir(config, 0700);
    ASSERT_TRUE(writeFile(std::string(config) + "/user-dirs.dirs",
                          "# comment\nXDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n"));
    std::string clip = home.file("clip.MP4");
    ASSERT_TRUE(writeFile(clip, "data"));
    tess::test::LogCapture log;
    EXPECT_TRUE(Utils::saveToAlbum(clip.c_str()));
    EXPECT_EQ(log.lines().at(0), "MP4");
    // The type is matched by case: "mp4" gives "MP4", while "MP4" gives "Other". The clip is saved
    // all the same and keeps its ending.
    EXPECT_EQ(log.lines().at(1), "Other");
    EXPECT_EQ(readFile(home.file("Filme/clip.MP4")), "data");
}

TEST_F(UtilsWithHome, SaveToAlbumReportsWhatFailed) {
    // Announced ahead for the null path at the end of the test, which breaks a stated precondition
    // and must still return false.
    tess::test::LogCapture::expectBrokenPrecondition("Utils::saveToAlbum needs a path");
    tess::test::LogCapture log;
    EXPECT_FALSE(Utils::saveToAlbum(home.file("missing.avi").c_str()));
    EXPECT_EQ(log.lines().at(0), "avi");
    EXPECT_EQ(log.lines().at(1), "Other");
    // The path exists but is a folder, not a clip.
    EXPECT_FALSE(Utils::saveToAlbum(home.path().c_str()));
    // A Videos path that is a file cannot take the clip.
    ASSERT_TRUE(writeFile(home.file("Videos"), "not a folder"));
    ASSERT_TRUE(writeFile(home.file("noext"), "x"));
    EXPECT_FALSE(Utils::saveToAlbum(home.file("noext").c_str()));
    EXPECT_EQ(readFile(home.file("Videos")), "not a folder");
    EXPECT_FALSE(Utils::saveToAlbum(nullptr));
}

TEST(Utils, FixedAnswers) {
    const std::vector<std::string> sizes = {"144", "240", "360", "480", "720"};
    EXPECT_EQ(Utils::getSupportVideoSizes(), sizes);
    EXPECT_EQ(Utils::getBackSupportVideoSizes(), sizes);
    EXPECT_EQ(Utils::getFrontSupportVideoSizes(), sizes);
    for (const char* text : {Utils::getOsVersion(), Utils::getDiviceName(), Utils::getSystemName(),
                             Utils::getRegId(), Utils::getMessageStr()}) {
        // Has to stop the test on null, before the text is compared below.
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "");
    }
    for (const std::string& text :
         {Utils::getDeviceName(), Utils::getDeviceModel(), Utils::getDeviceSystemName(),
          Utils::getDeviceSystemVersion(), Utils::getWifiName()}) {
        EXPECT_EQ(text, "");
    }
    EXPECT_EQ(Utils::getMessageCount(true), 0);
    EXPECT_EQ(Utils::getSystemStatusBarHeigth(), 0.0f);
    EXPECT_EQ(Utils::getScreenLight(), 0.0);
    EXPECT_EQ(Utils::getVersionIOS(), 0.0f);
    EXPECT_FALSE(Utils::IsIphoneX());
    EXPECT_TRUE(Utils::checkAlbumPermission());
    EXPECT_TRUE(Utils::checkCameraPermission());
    EXPECT_TRUE(Utils::checkMicrophonePermission());
    EXPECT_FALSE(Utils::checkSupportLight());
    // Switching the light is accepted without effect: support is still denied after both calls.
    Utils::setLightOn(false);
    Utils::setLightOn(true);
    EXPECT_FALSE(Utils::checkSupportLight());
    EXPECT_EQ(Utils::itoa(-42), "-42");
    EXPECT_EQ(Utils::itoa(0), "0");
    // The largest 32-bit int, so all ten digits have to fit.
    EXPECT_EQ(Utils::itoa(2147483647), "2147483647");
}
