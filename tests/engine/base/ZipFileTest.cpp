// Zip archives made by python's zipfile, read from a path and from memory.
#include "engine/base/ZipUtils.h"

#include "tests/support/RunProgram.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace tess {
namespace {

// Entries, in this order: a/x.png, a/y.png, b/z.png (deflated), a/x.png.bak,
// d/ (a directory), empty.txt, Readme.txt and README.txt.
const char kMakeArchive[] =
    "import zipfile,sys\n"
    "z=zipfile.ZipFile(sys.argv[1],'w')\n"
    "z.writestr('a/x.png',b'x'*10)\n"
    "z.writestr('a/y.png',b'y'*20)\n"
    "z.writestr('b/z.png',b'zz'*500,compress_type=zipfile.ZIP_DEFLATED)\n"
    "z.writestr('a/x.png.bak',b'bak')\n"
    "z.writestr(zipfile.ZipInfo('d/'),b'')\n"
    "z.writestr('empty.txt',b'')\n"
    "z.writestr('Readme.txt',b'lower')\n"
    "z.writestr('README.txt',b'upper')\n"
    "z.close()\n";

class ZipFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = home.file("t.zip");
        ASSERT_EQ(test::runPython(kMakeArchive, {path}).exitCode, 0);
        bytes = test::readFile(path);
        ASSERT_FALSE(bytes.empty());
    }

    std::string read(ZipFile& zip, const std::string& name, ssize_t* size) {
        unsigned char* data = zip.getFileData(name, size);
        std::string result = data ? std::string(reinterpret_cast<char*>(data), size_t(*size)) : "";
        std::free(data);
        return result;
    }

    test::TempHome home;
    std::string path;
    std::string bytes;
};

TEST_F(ZipFileTest, FilterKeepsEntriesByCaseSensitivePrefix) {
    ZipFile zip(path, "a/");
    EXPECT_TRUE(zip.fileExists("a/x.png"));
    EXPECT_TRUE(zip.fileExists("a/y.png"));
    EXPECT_TRUE(zip.fileExists("a/x.png.bak"));
    EXPECT_FALSE(zip.fileExists("b/z.png"));
    ssize_t size = -1;
    EXPECT_EQ(zip.getFileData("b/z.png", &size), nullptr);
    EXPECT_EQ(size, 0);
    ASSERT_TRUE(zip.setFilter("a/x.png"));
    EXPECT_TRUE(zip.fileExists("a/x.png"));
    EXPECT_TRUE(zip.fileExists("a/x.png.bak"));
    EXPECT_FALSE(zip.fileExists("a/y.png"));
    ASSERT_TRUE(zip.setFilter("A/"));
    EXPECT_FALSE(zip.fileExists("a/x.png"));
}

TEST_F(ZipFileTest, EmptyFilterKeepsEveryEntryAndDirectories) {
    ZipFile zip(path);
    for (const char* name : {"a/x.png", "a/y.png", "b/z.png", "a/x.png.bak", "d/", "empty.txt",
                             "Readme.txt", "README.txt"}) {
        EXPECT_TRUE(zip.fileExists(name)) << name;
    }
    EXPECT_FALSE(zip.fileExists("readme.txt"));
}

TEST_F(ZipFileTest, StoredAndDeflatedEntriesReadWhole) {
    ZipFile zip(path);
    ssize_t size = 0;
    EXPECT_EQ(read(zip, "a/y.png", &size), std::string(20, 'y'));
    EXPECT_EQ(size, 20);
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        expected += "zz";
    }
    EXPECT_EQ(read(zip, "b/z.png", &size), expected);
    EXPECT_EQ(read(zip, "Readme.txt", &size), "lower");
    EXPECT_EQ(read(zip, "README.txt", &size), "upper");
    // A null size pointer is allowed.
    unsigned char* data = zip.getFileData("a/x.png", nullptr);
    EXPECT_NE(data, nullptr);
    std::free(data);
}

TEST_F(ZipFileTest, EmptyEntryReadsAsSizeZeroWithoutError) {
    ZipFile zip(path);
    test::LogCapture log;
    ssize_t size = -1;
    unsigned char* data = zip.getFileData("empty.txt", &size);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(log.lines().empty());
    std::free(data);
}

TEST_F(ZipFileTest, WalkingNamesCoversTheWholeArchiveWhateverTheFilter) {
    ZipFile zip(path, "nothing/");
    EXPECT_EQ(zip.getFirstFilename(), "a/x.png");
    std::vector<std::string> names;
    for (std::string name = zip.getFirstFilename(); !name.empty(); name = zip.getNextFilename()) {
        names.push_back(name);
    }
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(names.back(), "README.txt");
    EXPECT_EQ(zip.getNextFilename(), "");
    EXPECT_EQ(zip.getNextFilename(), "");
}

TEST_F(ZipFileTest, MemoryArchiveReadsLikeAFile) {
    std::unique_ptr<ZipFile> zip(ZipFile::createWithBuffer(bytes.data(), bytes.size()));
    ASSERT_NE(zip, nullptr);
    EXPECT_TRUE(zip->fileExists("b/z.png"));
    ssize_t size = 0;
    EXPECT_EQ(read(*zip, "a/x.png", &size), std::string(10, 'x'));
}

TEST_F(ZipFileTest, NoArchiveMeansClosed) {
    ZipFile closed;
    EXPECT_FALSE(closed.setFilter(""));
    EXPECT_FALSE(closed.fileExists("a/x.png"));
    EXPECT_EQ(closed.getFirstFilename(), "");
    EXPECT_EQ(closed.getNextFilename(), "");
    ssize_t size = -1;
    EXPECT_EQ(closed.getFileData("a/x.png", &size), nullptr);
    EXPECT_EQ(size, 0);
    ZipFile missing(home.file("none.zip"));
    EXPECT_FALSE(missing.fileExists("a/x.png"));
    ZipFile other;
    EXPECT_FALSE(other.initWithBuffer(bytes.data(), 0));
    EXPECT_FALSE(other.initWithBuffer(nullptr, 10));
    const char garbage[] = "this is not a zip archive at all";
    EXPECT_EQ(ZipFile::createWithBuffer(garbage, sizeof garbage), nullptr);
}

TEST_F(ZipFileTest, TruncatedArchivesAreRefused) {
    // Every cut loses the end record of the central directory.
    for (size_t keep : {size_t(10), bytes.size() / 2, bytes.size() - 30}) {
        std::unique_ptr<ZipFile> zip(ZipFile::createWithBuffer(bytes.data(), keep));
        EXPECT_EQ(zip, nullptr) << keep;
    }
}

TEST_F(ZipFileTest, DamagedEntryIsRefusedWithTheSizeLine) {
    std::string damaged = bytes;
    size_t at = damaged.find(std::string(20, 'y'));
    ASSERT_NE(at, std::string::npos);
    damaged[at + 3] = 'Y';
    std::unique_ptr<ZipFile> zip(ZipFile::createWithBuffer(damaged.data(), damaged.size()));
    ASSERT_NE(zip, nullptr);
    test::LogCapture log;
    ssize_t size = -1;
    EXPECT_EQ(zip->getFileData("a/y.png", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"the file size is wrong"});
    // The other entries still read.
    EXPECT_EQ(read(*zip, "a/x.png", &size), std::string(10, 'x'));
}

TEST_F(ZipFileTest, DamagedDeflateStreamIsRefused) {
    std::string damaged = bytes;
    // The deflated entry's data follows its local header: flip a byte in it.
    size_t header = damaged.find("b/z.png");
    ASSERT_NE(header, std::string::npos);
    damaged[header + 7 + 2] ^= 0x55;
    std::unique_ptr<ZipFile> zip(ZipFile::createWithBuffer(damaged.data(), damaged.size()));
    ASSERT_NE(zip, nullptr);
    test::LogCapture log;
    ssize_t size = -1;
    EXPECT_EQ(zip->getFileData("b/z.png", &size), nullptr);
    EXPECT_EQ(size, 0);
}

} // namespace
} // namespace tess
