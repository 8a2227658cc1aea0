#include "app/common/NvFileSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using tess::test::readFile;
using tess::test::writeFile;

void setModificationTime(const std::string& path, time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::vector<std::string> names(const Nv::NvDir& listing) {
    std::vector<std::string> result;
    for (const Nv::NvFile& file : listing.files) {
        result.push_back(file.name);
    }
    return result;
}

// The order in which the folder itself gives its regular files.
std::vector<std::string> folderOrder(const std::string& path, const std::vector<std::string>& only) {
    std::vector<std::string> result;
    DIR* folder = opendir(path.c_str());
    while (const dirent* entry = readdir(folder)) {
        for (const std::string& name : only) {
            if (name == entry->d_name) {
                result.push_back(name);
            }
        }
    }
    closedir(folder);
    return result;
}

} // namespace

class NvFileSystem : public tess::test::TempHomeTest {
protected:
    std::string folder() { return home.file("clips"); }
    void makeFolderWith(const std::vector<std::pair<std::string, std::string>>& files) {
        Nv::makeDir(folder());
        for (const auto& [name, content] : files) {
            ASSERT_TRUE(writeFile(folder() + "/" + name, content));
        }
    }
};

TEST_F(NvFileSystem, MakeDirCreatesAnOwnerOnlyFolderWithoutParents) {
    Nv::makeDir(folder());
    struct stat info {};
    ASSERT_EQ(stat(folder().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    Nv::makeDir(folder()); // exists: nothing happens
    Nv::makeDir(home.file("a/b/c"));
    EXPECT_FALSE(Nv::checkIsFileExsit(home.file("a")));
}

TEST_F(NvFileSystem, ExistenceRenameAndRemove) {
    makeFolderWith({{"one", "1"}, {"two", "22"}});
    EXPECT_TRUE(Nv::checkIsFileExsit(folder()));
    EXPECT_TRUE(Nv::checkIsFileExsit(folder() + "/one"));
    EXPECT_FALSE(Nv::checkIsFileExsit(folder() + "/three"));

    EXPECT_EQ(Nv::renameFile(folder() + "/one", folder() + "/two"), 0);
    EXPECT_EQ(readFile(folder() + "/two"), "1");
    EXPECT_FALSE(Nv::checkIsFileExsit(folder() + "/one"));
    EXPECT_EQ(Nv::renameFile(folder() + "/one", folder() + "/four"), -1);

    EXPECT_TRUE(Nv::removeFile(folder() + "/two"));
    EXPECT_FALSE(Nv::removeFile(folder() + "/two"));
    EXPECT_TRUE(Nv::removeFile(folder())); // now empty
    EXPECT_FALSE(Nv::checkIsFileExsit(folder()));
}

TEST_F(NvFileSystem, PathsThatClimbOutOrHoldNulAreRefused) {
    makeFolderWith({{"inside", "x"}});
    ASSERT_TRUE(writeFile(home.file("outside"), "keep"));
    const std::string climbing = folder() + "/../outside";
    EXPECT_FALSE(Nv::checkIsFileExsit(climbing));
    EXPECT_FALSE(Nv::removeFile(climbing));
    EXPECT_FALSE(Nv::writeStringToFile("changed", climbing, false));
    EXPECT_FALSE(Nv::replaceFileString("changed", climbing, 0));
    EXPECT_EQ(Nv::renameFile(folder() + "/inside", climbing), -1);
    EXPECT_EQ(Nv::renameFile(climbing, folder() + "/taken"), -1);
    EXPECT_EQ(Nv::readStringFromFile(climbing, 0, 0, nullptr), "");
    EXPECT_FALSE(Nv::listDir(folder() + "/..", 0, true).exists);
    EXPECT_EQ(readFile(home.file("outside")), "keep");

    // "inside\0.txt" must not act on "inside".
    std::string withNul = folder() + "/inside";
    withNul.push_back('\0');
    withNul += ".txt";
    EXPECT_FALSE(Nv::removeFile(withNul));
    EXPECT_TRUE(Nv::checkIsFileExsit(folder() + "/inside"));
    // Names that merely contain points are fine.
    EXPECT_TRUE(Nv::writeStringToFile("ok", folder() + "/..hidden..", false));
    EXPECT_TRUE(Nv::checkIsFileExsit(folder() + "/..hidden.."));
}

TEST_F(NvFileSystem, WriteReplacesTheWholeContentAndRefusesEmptyOnes) {
    std::string path = home.file("note.txt");
    ASSERT_TRUE(writeFile(path, "a much longer old content"));
    EXPECT_FALSE(Nv::writeStringToFile("", path, false));
    EXPECT_EQ(readFile(path), "a much longer old content");
    EXPECT_FALSE(Nv::writeStringToFile("x", "", false));

    EXPECT_TRUE(Nv::writeStringToFile("new", path, false));
    EXPECT_EQ(readFile(path), "new");
    EXPECT_TRUE(Nv::writeStringToFile(std::string("a\0b", 3), path, true));
    EXPECT_EQ(readFile(path), std::string("a\0b", 3));
    EXPECT_FALSE(Nv::writeStringToFile("x", home.file("missing/folder/file"), false));
}

// /dev/full accepts the open and fails every write: the failure must show.
TEST_F(NvFileSystem, AWriteThatDoesNotCompleteReportsFailure) {
    ASSERT_EQ(access("/dev/full", W_OK), 0);
    EXPECT_FALSE(Nv::writeStringToFile(std::string(70000, 'x'), "/dev/full", false));
    EXPECT_FALSE(Nv::replaceFileString(std::string(70000, 'x'), "/dev/full", 0));
}

TEST_F(NvFileSystem, ReplaceNeverCreatesAFileAndCutsTheOldContent) {
    std::string path = home.file("state");
    EXPECT_FALSE(Nv::replaceFileString("content", path, 0));
    EXPECT_FALSE(Nv::checkIsFileExsit(path));
    ASSERT_TRUE(writeFile(path, "0123456789"));
    EXPECT_FALSE(Nv::replaceFileString("", path, 0));
    EXPECT_TRUE(Nv::replaceFileString("ab", path, 5));
    EXPECT_EQ(readFile(path), "ab");
}

TEST_F(NvFileSystem, ReadByRange) {
    std::string path = home.file("twelve");
    ASSERT_TRUE(writeFile(path, "0123456789AB"));
    struct Case {
        long offset;
        long size;
        std::string expected;
    };
    const Case cases[] = {
        {0, 0, "0123456789AB"}, {10, 4, "AB"}, {2, 3, "234"}, {12, 0, ""},
        {13, 0, ""},            {0, -1, ""},  {-1, 2, ""},   {11, 0, "B"},
    };
    for (const Case& c : cases) {
        long fileSize = -7;
        EXPECT_EQ(Nv::readStringFromFile(path, c.offset, c.size, &fileSize), c.expected)
            << c.offset << "," << c.size;
        EXPECT_EQ(fileSize, 12);
    }
    EXPECT_EQ(Nv::readStringFromFile(path, 3, 2, nullptr), "34");
}

TEST_F(NvFileSystem, ReadKeepsZeroBytesAndLeavesTheSizeAloneWhenTheFileIsMissing) {
    std::string bytes("\0\1\0\xff\0", 5);
    std::string path = home.file("binary");
    ASSERT_TRUE(writeFile(path, bytes));
    long fileSize = 0;
    EXPECT_EQ(Nv::readStringFromFile(path, 0, 0, &fileSize), bytes);
    EXPECT_EQ(fileSize, 5);

    fileSize = -7;
    EXPECT_EQ(Nv::readStringFromFile(home.file("nothing"), 0, 0, &fileSize), "");
    EXPECT_EQ(Nv::readStringFromFile("", 0, 0, &fileSize), "");
    EXPECT_EQ(fileSize, -7);
}

// A folder opens for reading, and on some file systems reports a huge
// length when sought to its end.
TEST_F(NvFileSystem, ReadingAFolderOrDeviceGivesNothing) {
    Nv::makeDir(folder());
    long fileSize = -7;
    EXPECT_EQ(Nv::readStringFromFile(folder(), 0, 0, &fileSize), "");
    EXPECT_EQ(Nv::readStringFromFile(folder(), 0, 1, &fileSize), "");
    EXPECT_EQ(Nv::readStringFromFile("/dev/zero", 0, 16, &fileSize), "");
    EXPECT_EQ(fileSize, -7);
    EXPECT_EQ(Nv::readStringFromFile("/tmp", 0, 0, &fileSize), "");
}

TEST_F(NvFileSystem, CommandOutputKeepsEveryLineEnd) {
    EXPECT_EQ(Nv::getValueBySystemCommand({"printf", "one\\ntwo\\n"}), "one\ntwo\n");
    // The arguments reach the program as they are: no shell reads them.
    EXPECT_EQ(Nv::getValueBySystemCommand({"echo", "$HOME;", "`id`", "|", "*"}),
              "$HOME; `id` | *\n");
    EXPECT_EQ(Nv::getValueBySystemCommand({"sh", "-c", "echo out; echo err >&2"}), "out\n");
    // Output larger than a pipe's buffer, zero bytes included, from a file
    // of the test's own (a device such as /dev/zero may be closed to users).
    const std::string zeros(100000, '\0');
    Nv::makeDir(folder());
    ASSERT_TRUE(writeFile(folder() + "/zeros", zeros));
    EXPECT_EQ(Nv::getValueBySystemCommand({"cat", folder() + "/zeros"}), zeros);
    EXPECT_EQ(Nv::getValueBySystemCommand({"no-such-program-anywhere"}), "");
}

TEST_F(NvFileSystem, CommandWithoutProgramIsAnAssert) {
    tess::test::LogCapture log;
    EXPECT_EQ(Nv::getValueBySystemCommand({}), "");
    EXPECT_TRUE(log.contains("Assert failed: getValueBySystemCommand needs a program name"));
}

TEST_F(NvFileSystem, ListingHasTheRegularFilesOnlyWithTheSlashAdded) {
    makeFolderWith({{"a.mp4", "12345"}, {".hidden", "12"}});
    Nv::makeDir(folder() + "/sub");
    ASSERT_TRUE(writeFile(folder() + "/sub/deep", "0123456789"));
    ASSERT_EQ(symlink("a.mp4", (folder() + "/link").c_str()), 0);
    ASSERT_EQ(mkfifo((folder() + "/pipe").c_str(), 0600), 0);

    Nv::NvDir plain = Nv::listDir(folder(), 0, true);
    Nv::NvDir slashed = Nv::listDir(folder() + "/", 0, true);
    for (const Nv::NvDir* listing : {&plain, &slashed}) {
        EXPECT_EQ(listing->path, folder() + "/");
        EXPECT_TRUE(listing->exists);
        EXPECT_EQ(listing->totalSize, 7);
        EXPECT_EQ(listing->orderBy, 0);
        EXPECT_TRUE(listing->ascending);
        EXPECT_EQ(folderOrder(folder(), {"a.mp4", ".hidden"}), names(*listing));
    }
    for (const Nv::NvFile& file : plain.files) {
        EXPECT_EQ(file.fullPath, folder() + "/" + file.name);
        EXPECT_EQ(file.info.st_size, file.name == "a.mp4" ? 5 : 2);
    }
}

TEST_F(NvFileSystem, ListingOfMissingOrUnreadablePaths) {
    Nv::NvDir missing = Nv::listDir(home.file("none"), 1, true);
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(missing.files.empty());
    EXPECT_EQ(missing.totalSize, 0);
    EXPECT_EQ(missing.path, home.file("none") + "/");

    ASSERT_TRUE(writeFile(home.file("plainfile"), "x"));
    Nv::NvDir notFolder = Nv::listDir(home.file("plainfile"), 0, true);
    EXPECT_TRUE(notFolder.files.empty());

    Nv::NvDir empty = Nv::listDir("", 0, true);
    EXPECT_FALSE(empty.exists);
    EXPECT_TRUE(empty.files.empty());
}

TEST_F(NvFileSystem, ListingByTimeKeepsTheFolderOrderWithinOneSecond) {
    makeFolderWith({{"old", "1"}, {"new", "1"}, {"s1", "1"}, {"s2", "1"}, {"s3", "1"}});
    setModificationTime(folder() + "/old", 1000);
    setModificationTime(folder() + "/new", 3000);
    for (const char* name : {"s1", "s2", "s3"}) {
        setModificationTime(folder() + "/" + name, 2000);
    }
    std::vector<std::string> same = folderOrder(folder(), {"s1", "s2", "s3"});

    std::vector<std::string> oldestFirst = {"old"};
    oldestFirst.insert(oldestFirst.end(), same.begin(), same.end());
    oldestFirst.push_back("new");
    EXPECT_EQ(names(Nv::listDir(folder(), 1, true)), oldestFirst);

    std::vector<std::string> newestFirst = {"new"};
    newestFirst.insert(newestFirst.end(), same.begin(), same.end());
    newestFirst.push_back("old");
    EXPECT_EQ(names(Nv::listDir(folder(), 1, false)), newestFirst);
}

TEST_F(NvFileSystem, ListingBySizeOrUnknownOrder) {
    makeFolderWith({{"mid", "12345"}, {"big", "1234567890"}, {"small", "1"}});
    EXPECT_EQ(names(Nv::listDir(folder(), 2, false)),
              (std::vector<std::string>{"big", "mid", "small"}));
    EXPECT_EQ(names(Nv::listDir(folder(), 2, true)),
              (std::vector<std::string>{"small", "mid", "big"}));
    std::vector<std::string> order = folderOrder(folder(), {"mid", "big", "small"});
    EXPECT_EQ(names(Nv::listDir(folder(), 5, false)), order);
    EXPECT_EQ(names(Nv::listDir(folder(), 0, false)), order);
    EXPECT_EQ(Nv::listDir(folder(), 2, true).totalSize, 16);
}
