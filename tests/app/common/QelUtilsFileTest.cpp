// File helpers of QelUtils in a fresh writable directory.
#include "app/common/QelUtils.h"

#include "engine/platform/FileUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using tess::test::readFile;
using tess::test::writeFile;

class QelUtilsFileTest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        writable = home.file("writable/");
        ASSERT_EQ(mkdir(writable.c_str(), 0700), 0);
        outside = home.file("outside.txt");
        ASSERT_TRUE(writeFile(outside, "keep"));
        tess::FileUtils::getInstance()->setWritablePath(writable);
    }
    void TearDown() override { tess::FileUtils::destroyInstance(); }

    bool isDirectory(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    std::string writable;
    std::string outside;
};

} // namespace

TEST_F(QelUtilsFileTest, WritingATextMakesItsLastFolderLevel) {
    tess::test::LogCapture log;
    QelUtils::writeStringAsFile("abc", "cache/a.txt");
    EXPECT_EQ(readFile(writable + "cache/a.txt"), "abc");
    EXPECT_TRUE(log.contains("Utils:: " + writable + "cache/a.txt"));
    QelUtils::writeStringAsFile("new", "cache/a.txt");
    EXPECT_EQ(readFile(writable + "cache/a.txt"), "new");
}

TEST_F(QelUtilsFileTest, WritingTwoMissingLevelsDeepWritesNothing) {
    QelUtils::writeStringAsFile("abc", "one/two/a.txt");
    EXPECT_FALSE(QelUtils::checkIsFileExsit("one/two/a.txt"));
    EXPECT_FALSE(QelUtils::checkIsFileExsit("one"));
}

TEST_F(QelUtilsFileTest, WritingATextStopsAtItsFirstZeroByte) {
    QelUtils::writeStringAsFile(std::string("ab\0cd", 5), "z.txt");
    EXPECT_EQ(readFile(writable + "z.txt"), "ab");
}

TEST_F(QelUtilsFileTest, NamesLeavingTheWritableFolderAreRefused) {
    tess::test::LogCapture log;
    for (const std::string& name :
         {std::string("../outside.txt"), std::string("a/../../outside.txt"), outside,
          std::string(""), std::string("..")}) {
        QelUtils::writeStringAsFile("overwritten", name);
        EXPECT_FALSE(QelUtils::b_writeFileData(name.c_str(), "overwritten", 11)) << name;
        EXPECT_FALSE(QelUtils::removeFile(name.c_str())) << name;
        EXPECT_FALSE(QelUtils::checkIsFileExsit(name)) << name;
    }
    EXPECT_FALSE(QelUtils::checkIsFileExsit(std::string("x\0y", 3)));
    EXPECT_EQ(readFile(outside), "keep");
    EXPECT_TRUE(log.contains("refused a file name outside the writable directory"));
    // Names that only look odd stay allowed.
    EXPECT_TRUE(QelUtils::b_writeFileData("..hidden", "x", 1));
    EXPECT_TRUE(QelUtils::b_writeFileData("./dot", "x", 1));
    EXPECT_TRUE(QelUtils::checkIsFileExsit("..hidden"));
}

TEST_F(QelUtilsFileTest, ExistenceCountsFoldersAndFiles) {
    ASSERT_EQ(mkdir((writable + "folder").c_str(), 0700), 0);
    EXPECT_TRUE(QelUtils::checkIsFileExsit("folder"));
    EXPECT_TRUE(QelUtils::checkIsFileExsit2(writable + "folder"));
    EXPECT_TRUE(QelUtils::checkIsFileExsit2(outside));
    EXPECT_FALSE(QelUtils::checkIsFileExsit("missing"));
    EXPECT_FALSE(QelUtils::checkIsFileExsit2(home.file("missing")));
    EXPECT_FALSE(QelUtils::checkIsFileExsit2(""));
}

TEST_F(QelUtilsFileTest, FoldersAreMadeOneLevelForTheOwnerAlone) {
    QelUtils::makedir(writable + "private");
    struct stat info {};
    ASSERT_EQ(stat((writable + "private").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    QelUtils::makedir(writable + "private"); // existing: nothing happens
    QelUtils::makedir(writable + "a/b");
    EXPECT_FALSE(isDirectory(writable + "a"));
}

TEST_F(QelUtilsFileTest, RenamingAndRemovingReportTheOutcome) {
    ASSERT_TRUE(writeFile(writable + "from", "x"));
    EXPECT_EQ(QelUtils::renameFile(writable + "from", writable + "to"), 0);
    EXPECT_EQ(QelUtils::renameFile(writable + "from", writable + "to"), -1);
    EXPECT_TRUE(QelUtils::removeFile("to"));
    EXPECT_FALSE(QelUtils::removeFile("to"));
    EXPECT_FALSE(QelUtils::removeFile(nullptr));
    ASSERT_TRUE(writeFile(writable + "full", "x"));
    EXPECT_TRUE(QelUtils::removeFilePath((writable + "full").c_str()));
    EXPECT_FALSE(QelUtils::removeFilePath((writable + "full").c_str()));
    EXPECT_FALSE(QelUtils::removeFilePath(nullptr));
}

TEST_F(QelUtilsFileTest, WholeFilesAreReadAsBytes) {
    const std::string data("a\0b\xff", 4);
    ASSERT_TRUE(writeFile(writable + "bytes.bin", data));
    unsigned long long size = 99;
    unsigned char* buffer = QelUtils::b_readFileData((writable + "bytes.bin").c_str(), "rb", &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), data);
    delete[] buffer;
    EXPECT_EQ(QelUtils::readStringAsFile(writable + "bytes.bin"), "a");
    EXPECT_EQ(QelUtils::readStringAsFile(writable + "missing"), "");
}

TEST_F(QelUtilsFileTest, AnEmptyFileReadsAsAnEmptyBuffer) {
    ASSERT_TRUE(writeFile(writable + "empty", ""));
    tess::test::LogCapture log;
    unsigned long long size = 7;
    unsigned char* buffer = QelUtils::b_readFileData((writable + "empty").c_str(), "rb", &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] buffer;
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(QelUtilsFileTest, UnreadableFilesGiveNullAndALogLine) {
    tess::test::LogCapture log;
    unsigned long long size = 7;
    const std::string missing = writable + "missing.bin";
    EXPECT_EQ(QelUtils::b_readFileData(missing.c_str(), "rb", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(log.contains("read error:Get data from file(" + missing + ") failed!"));
    EXPECT_EQ(QelUtils::b_readFileData(writable.c_str(), "rb", &size), nullptr); // a folder
    EXPECT_EQ(QelUtils::b_readFileData(nullptr, "rb", &size), nullptr);
    EXPECT_EQ(QelUtils::b_readFileData(missing.c_str(), "rb", nullptr), nullptr);
    EXPECT_TRUE(log.contains("Assert failed: Invalid parameters."));
}

TEST_F(QelUtilsFileTest, ByteWritesTakeTheGivenLength) {
    EXPECT_TRUE(QelUtils::b_writeFileData("b.bin", std::string("xy\0z", 4), 4));
    EXPECT_EQ(readFile(writable + "b.bin"), std::string("xy\0z", 4));
    EXPECT_TRUE(QelUtils::b_writeFileData("b.bin", "abc", 0));
    EXPECT_EQ(readFile(writable + "b.bin"), "");
    EXPECT_TRUE(QelUtils::b_writeFileData("b.bin", "abc", 2));
    EXPECT_EQ(readFile(writable + "b.bin"), "ab");
    tess::test::LogCapture log;
    EXPECT_FALSE(QelUtils::b_writeFileData("b.bin", "abc", 4));
    EXPECT_TRUE(log.contains("Assert failed: b_writeFileData: length beyond the data"));
    EXPECT_FALSE(QelUtils::b_writeFileData("nofolder/b.bin", "abc", 3));
}

TEST_F(QelUtilsFileTest, AShortWriteIsAFailure) {
    // A full device takes nothing.
    ASSERT_EQ(symlink("/dev/full", (writable + "full").c_str()), 0);
    EXPECT_FALSE(QelUtils::b_writeFileData("full", std::string(100000, 'x'), 100000));
    tess::test::LogCapture log;
    QelUtils::writeStringAsFile(std::string(100000, 'x'), "full");
    EXPECT_TRUE(log.contains("writeStringAsFile: short write " + writable + "full"));
}
