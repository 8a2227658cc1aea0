// Recordings a kill cut short: found in the writable folder by their file
// name, saved into the album under the time they were last written (by a
// rename, or a copy where the album lies on another file system), the
// empty ones deleted, one held by a running program left alone; the one
// report comes once every save has ended.
#include "app/common/KeptRecordings.h"

#include "tests/support/AlbumElsewhere.h"
#include "tests/support/HeldFileLock.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tess::test::readFile;
using tess::test::writeFile;

constexpr std::time_t kLastWritten = 1'798'442'236; // a kill on 2026-12-28

// A recording's bytes: no two neighbours alike, so a shifted copy shows.
std::string keptBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 13 + 1);
    }
    return bytes;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void setLastWritten(const std::string& path, std::time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The reports of one saveToAlbum, waited for as they come.
struct Settled {
    tess::test::Awaited<std::vector<size_t>> reports;

    std::function<void(size_t)> callback() {
        return [this](size_t saved) { reports.change([&](std::vector<size_t>& all) { all.push_back(saved); }); };
    }
    std::vector<size_t> waitForOne() {
        (void)reports.waitFor([](const std::vector<size_t>& all) { return !all.empty(); }, std::chrono::seconds(60));
        return reports.get();
    }
};

class KeptRecordingsTest : public tess::test::TempHomeTest {
protected:
    std::string folder() const { return home.file("data/"); }
    void SetUp() override { ::mkdir(folder().c_str(), 0700); }
};

TEST(KeptRecordingsNames, TheAlbumNameIsTheLocalTimeOfTheLastWrite) {
    std::tm local {};
    ASSERT_NE(::localtime_r(&kLastWritten, &local), nullptr);
    char expected[64];
    std::snprintf(expected, sizeof expected, "temp %04d-%02d-%02d %02d-%02d-%02d.mp4", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    EXPECT_EQ(keptrecordings::albumName(kLastWritten), expected);
}

TEST_F(KeptRecordingsTest, OnlyFilesNamedAsARecordingAreKept) {
    for (const char* name : {"temp-aB3xY9.mp4", "temp-000000.mp4"}) {
        ASSERT_TRUE(writeFile(folder() + name, "x"));
    }
    for (const char* name : {"temp-aB3xY.mp4", "temp-aB3xY90.mp4", "temp-aB3-Y9.mp4", "temp-aB3xY9.mp4.part",
                             "Temp-aB3xY9.mp4", "temp.mp4", "other-aB3xY9.mp4"}) {
        ASSERT_TRUE(writeFile(folder() + name, "x"));
    }
    ASSERT_EQ(::symlink((folder() + "temp-aB3xY9.mp4").c_str(), (folder() + "temp-Link00.mp4").c_str()), 0);
    ASSERT_EQ(::mkdir((folder() + "temp-Dir000.mp4").c_str(), 0700), 0);
    EXPECT_EQ(keptrecordings::findKept(folder()),
              (std::vector<std::string>{folder() + "temp-000000.mp4", folder() + "temp-aB3xY9.mp4"}));
}

TEST_F(KeptRecordingsTest, EachKeptRecordingGoesToTheAlbumUnderItsDateAndIsReportedOnce) {
    const std::string first = folder() + "temp-Kil1ed.mp4";
    const std::string second = folder() + "temp-Kil2ed.mp4";
    const std::string empty = folder() + "temp-Empty0.mp4";
    const std::string bytes = keptBytes(300000);
    ASSERT_TRUE(writeFile(first, bytes));
    ASSERT_TRUE(writeFile(second, bytes.substr(7)));
    ASSERT_TRUE(writeFile(empty, ""));
    setLastWritten(first, kLastWritten);
    setLastWritten(second, kLastWritten); // the same second: the album numbers the second one

    Settled settled;
    EXPECT_EQ(keptrecordings::saveToAlbum(folder(), settled.callback()), 2u);
    EXPECT_EQ(settled.waitForOne(), std::vector<size_t>{2});
    const std::string name = keptrecordings::albumName(kLastWritten);
    const std::string numbered = name.substr(0, name.size() - 4) + " (1).mp4";
    EXPECT_TRUE(readFile(home.file("Videos/" + name)) == bytes);
    EXPECT_TRUE(readFile(home.file("Videos/" + numbered)) == bytes.substr(7));
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
    EXPECT_FALSE(exists(empty)) << "an empty recording holds nothing to keep";

    // The next start finds nothing and reports nothing.
    Settled again;
    EXPECT_EQ(keptrecordings::saveToAlbum(folder(), again.callback()), 0u);
    EXPECT_TRUE(again.reports.get().empty());
}

TEST_F(KeptRecordingsTest, ACopyIntoAnAlbumOnAnotherFileSystemIsReportedWhenItEnds) {
    tess::test::AlbumElsewhere elsewhere;
    if (!elsewhere.available()) {
        GTEST_SKIP() << "no /dev/shm on another file system";
    }
    const std::string kept = folder() + "temp-Copy01.mp4";
    const std::string bytes = keptBytes(4 << 20);
    ASSERT_TRUE(writeFile(kept, bytes));
    setLastWritten(kept, kLastWritten);
    Settled settled;
    EXPECT_EQ(keptrecordings::saveToAlbum(folder(), settled.callback()), 1u);
    EXPECT_EQ(settled.waitForOne(), std::vector<size_t>{1});
    EXPECT_TRUE(readFile(elsewhere.folder() + "/" + keptrecordings::albumName(kLastWritten)) == bytes);
    EXPECT_FALSE(exists(kept));
}

TEST_F(KeptRecordingsTest, ARecordingARunningProgramWritesIsLeftAlone) {
    const std::string live = folder() + "temp-Live01.mp4";
    ASSERT_TRUE(writeFile(live, "being recorded"));
    {
        tess::test::HeldFileLock writer(live);
        ASSERT_TRUE(writer.held());
        Settled settled;
        EXPECT_EQ(keptrecordings::saveToAlbum(folder(), settled.callback()), 0u);
        EXPECT_EQ(readFile(live), "being recorded");
    }
    EXPECT_EQ(keptrecordings::findKept(folder()), std::vector<std::string>{live}) << "its writer is gone";
}

} // namespace
