/*
 * Exercises FileUtilsLinux on real files in a temporary home: name resolution with its cache,
 * search paths and lookup dictionary, reading, writing, zip members, directories and the writable
 * path. The fixture replaces the shared instance before each test and points its resource folder
 * at a new res/ directory, where relative names are looked up. Tests lay out files with put, call
 * the instance, and compare returned paths, cache and captured log lines. A LogCapture must exist
 * before the call whose lines it is to hold. The switch for miss messages is shared by instances,
 * so TearDown turns it on.
 */
#include "engine/platform/FileUtils.h"

#include "engine/platform/linux/FileUtilsLinux.h"
#include "tests/support/RunProgram.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OddFiles.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tess {
namespace {

using test::LogCapture;
using test::readFile;
using test::writeFile;

const char kNotFound[] = "tess: fullPathForFilename: No file found at %s. Possible missing file.";

// Builds the line a miss is expected to log for the name as the caller gave it. The buffer cuts
// the line at 511 characters, so names in tests must be short.
std::string notFoundLine(const std::string& name) {
    char line[512];
    std::snprintf(line, sizeof line, kNotFound, name.c_str());
    return line;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops whatever an earlier test left: cached paths, search paths and lookup entries go
        // with the old instance.
        FileUtils::destroyInstance();
        // The cast is not checked at run time; it relies on getInstance making a FileUtilsLinux on
        // this platform.
        utils = static_cast<FileUtilsLinux*>(FileUtils::getInstance());
        ASSERT_NE(utils, nullptr);
        resources = home.file("res/");
        ASSERT_EQ(::mkdir(resources.c_str(), 0755), 0);
        utils->setBundle(resources);
    }
    void TearDown() override {
        // Has to come before destroyInstance, after which utils points to a destroyed object.
        utils->setPopupNotify(true);
        FileUtils::destroyInstance();
    }

    // Makes the file (and its folders) with the given bytes.
    std::string put(const std::string& path, const std::string& bytes = "x") {
        // Starts at 1 to skip the root slash: for /t/res/a.png it makes /t and then /t/res. A
        // folder that already exists makes mkdir fail harmlessly, and a real failure shows when
        // the file is written.
        for (size_t slash = path.find('/', 1); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            ::mkdir(path.substr(0, slash).c_str(), 0755);
        }
        EXPECT_TRUE(writeFile(path, bytes)) << path;
        return path;
    }

    // As a member it exists before SetUp and outlasts TearDown, so the folder is there for the
    // whole test.
    test::TempHome home;
    FileUtilsLinux* utils = nullptr;
    std::string resources;
};

// --- The instance ------------------------------------------------------

TEST_F(FileUtilsTest, StartsWithOneEmptySearchPathAndResolution) {
    // The one empty entry stands for the resource folder itself, which is why relative names work
    // before a search path is set.
    EXPECT_EQ(utils->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(utils->getSearchResolutionsOrder(), std::vector<std::string>{""});
    EXPECT_TRUE(utils->getFullPathCache().empty());
    EXPECT_EQ(FileUtils::getInstance(), utils);
}

TEST_F(FileUtilsTest, ResourceFolderDefaultsToResourcesBesideTheProgram) {
    // A new object that never saw setBundle, unlike the fixture's, so it still has its default
    // folder.
    FileUtilsLinux fresh;
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string path(exe, static_cast<size_t>(n));
    EXPECT_EQ(fresh.getBundle(), path.substr(0, path.rfind('/') + 1) + "resources/");
}

// --- Resolution --------------------------------------------------------

TEST_F(FileUtilsTest, EmptyNameGivesEmptyWithoutLogOrCache) {
    LogCapture log;
    EXPECT_EQ(utils->fullPathForFilename(""), "");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(utils->getFullPathCache().empty());
}

TEST_F(FileUtilsTest, AbsoluteNameIsReturnedUncheckedAndUncached) {
    LogCapture log;
    // An absolute name skips the search, so a returned path does not prove that the file exists.
    EXPECT_EQ(utils->fullPathForFilename("/tmp/none.png"), "/tmp/none.png");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(utils->getFullPathCache().empty());
}

TEST_F(FileUtilsTest, RelativeNamesAreFoundInTheResourceFolderUnderTheirDirectoryPart) {
    put(resources + "fonts/arial.ttf");
    put(resources + "warning.pcm");
    put(resources + "zwave_device/config/manufacturer_specific.xml");
    EXPECT_EQ(utils->fullPathForFilename("fonts/arial.ttf"), resources + "fonts/arial.ttf");
    EXPECT_EQ(utils->fullPathForFilename("warning.pcm"), resources + "warning.pcm");
    EXPECT_EQ(utils->fullPathForFilename("zwave_device/config/manufacturer_specific.xml"),
              resources + "zwave_device/config/manufacturer_specific.xml");
    EXPECT_EQ(utils->getFullPathCache().at("warning.pcm"), resources + "warning.pcm");
}

TEST_F(FileUtilsTest, TheWorkingDirectoryIsNeverSearchedForResources) {
    char previous[PATH_MAX];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    put(home.file("cwd/only-here.txt"));
    ASSERT_EQ(::chdir(home.file("cwd").c_str()), 0);
    LogCapture log;
    std::string found = utils->fullPathForFilename("only-here.txt");
    // The working directory belongs to the whole process, so it is put back before the results are
    // judged.
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(found, "");
    EXPECT_TRUE(log.contains(notFoundLine("only-here.txt")));
}

TEST_F(FileUtilsTest, AMissNotCachedAndLoggedOnEveryRequest) {
    LogCapture log;
    EXPECT_EQ(utils->fullPathForFilename("img/missing.png"), "");
    EXPECT_EQ(utils->fullPathForFilename("img/missing.png"), "");
    // Two requests, two lines: a miss is searched again each time, so a file added later is found
    // without a purge.
    std::vector<std::string> expected(2, notFoundLine("img/missing.png"));
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(utils->getFullPathCache().empty());
}

TEST_F(FileUtilsTest, PopupNotifyOffSilencesMissesForEveryInstance) {
    EXPECT_TRUE(utils->isPopupNotify());
    FileUtilsLinux other;
    other.setPopupNotify(false);
    EXPECT_FALSE(utils->isPopupNotify());
    LogCapture log;
    EXPECT_EQ(utils->fullPathForFilename("missing.png"), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileUtilsTest, CachedPathIsReturnedAfterTheFileIsDeletedUntilPurged) {
    std::string path = put(resources + "a.png");
    ASSERT_EQ(utils->fullPathForFilename("a.png"), path);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // A cache hit does not look at the disk, so the deleted file's path still comes back until
    // purgeCachedEntries.
    EXPECT_EQ(utils->fullPathForFilename("a.png"), path);
    utils->purgeCachedEntries();
    LogCapture log;
    EXPECT_EQ(utils->fullPathForFilename("a.png"), "");
    EXPECT_TRUE(log.contains(notFoundLine("a.png")));
}

TEST_F(FileUtilsTest, EarlierSearchPathWinsAndAddedPathsLeaveTheCache) {
    std::string a = home.file("a/");
    std::string b = home.file("b/");
    std::string c = home.file("c/");
    put(a + "same.png");
    put(b + "same.png");
    put(b + "other.png");
    put(c + "other.png");
    put(c + "same.png");
    utils->setSearchPaths({a, b});
    EXPECT_EQ(utils->fullPathForFilename("same.png"), a + "same.png");
    // The new path goes to the front, but same.png was resolved before and is answered from the
    // cache with a's file. other.png was not, so its search starts in c and passes over b.
    utils->addSearchPath(home.file("c"), true);
    EXPECT_EQ(utils->getSearchPaths().front(), c);
    EXPECT_EQ(utils->fullPathForFilename("same.png"), a + "same.png");
    EXPECT_EQ(utils->fullPathForFilename("other.png"), c + "other.png");
}

TEST_F(FileUtilsTest, SettingSearchPathsCompletesThemAndKeepsTheDefaultRoot) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    // Each entry gets a trailing slash unless it is empty or has one, duplicates stay, and an
    // empty entry is appended when the list has none. So {"res"} becomes {"res/", ""}, while {"",
    // "res"} keeps its order and gains nothing at the end.
    const Case cases[] = {
        {{"res"}, {"res/", ""}},
        {{"", "res"}, {"", "res/"}},
        {{}, {""}},
        {{"/data"}, {"/data/", ""}},
        {{"a/", "a/"}, {"a/", "a/", ""}},
    };
    for (const auto& c : cases) {
        utils->setSearchPaths(c.given);
        EXPECT_EQ(utils->getSearchPaths(), c.expected);
    }
}

TEST_F(FileUtilsTest, SettingResolutionOrdersCompletesThemAndTriesThePlainDirectoryLast) {
    utils->setSearchResolutionsOrder({"hd", "sd/"});
    EXPECT_EQ(utils->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", "sd/", ""}));
    utils->setSearchResolutionsOrder({"", "hd"});
    EXPECT_EQ(utils->getSearchResolutionsOrder(), (std::vector<std::string>{"", "hd/"}));
    utils->addSearchResolutionsOrder("ld", true);
    EXPECT_EQ(utils->getSearchResolutionsOrder().front(), "ld/");
}

TEST_F(FileUtilsTest, ResolutionDirectoryGoesAfterTheNamesDirectoryPart) {
    std::string root = home.file("res2/");
    put(root + "ui/hd/icon.png");
    put(root + "ui/icon.png");
    utils->setSearchPaths({root});
    utils->setSearchResolutionsOrder({"hd"});
    // The name is split into directory and file part, and the resolution is put between them: ui/
    // + hd/ + icon.png.
    EXPECT_EQ(utils->fullPathForFilename("ui/icon.png"), root + "ui/hd/icon.png");
    // Setting the order must also drop the cached result, or the same name would still give the hd
    // file.
    utils->setSearchResolutionsOrder({"", "hd"});
    EXPECT_EQ(utils->fullPathForFilename("ui/icon.png"), root + "ui/icon.png");
}

TEST_F(FileUtilsTest, RelativeSearchPathLooksInTheResourceFolderThenAbsolutePathDirectly) {
    put(resources + "img/x.png");
    put(home.file("data/img/x.png"));
    utils->setSearchPaths({"/nowhere"});
    EXPECT_EQ(utils->getSearchPaths(), (std::vector<std::string>{"/nowhere/", ""}));
    EXPECT_EQ(utils->fullPathForFilename("img/x.png"), resources + "img/x.png");
    // As this finds another file under an already resolved name, setSearchPaths has to clear the
    // cache too.
    utils->setSearchPaths({home.file("data")});
    EXPECT_EQ(utils->fullPathForFilename("img/x.png"), home.file("data/img/x.png"));
}

TEST_F(FileUtilsTest, LookupDictionaryMapsOnceAndCachesUnderTheRequestedName) {
    put(resources + "new.png");
    ValueMap lookup;
    lookup["old.png"] = Value("new.png");
    // Mapped one step only: chain.png becomes old.png, which is not mapped again to new.png, and
    // no file old.png exists.
    lookup["chain.png"] = Value("old.png");
    lookup["list.png"] = Value(ValueVector{Value(1)});
    utils->setFilenameLookupDictionary(lookup);
    EXPECT_EQ(utils->fullPathForFilename("old.png"), resources + "new.png");
    EXPECT_EQ(utils->getFullPathCache().at("old.png"), resources + "new.png");
    LogCapture log;
    EXPECT_EQ(utils->fullPathForFilename("chain.png"), "");
    EXPECT_TRUE(log.contains(notFoundLine("chain.png")));
    // A list is no name: the entry is ignored.
    put(resources + "list.png");
    EXPECT_EQ(utils->fullPathForFilename("list.png"), resources + "list.png");
}

TEST_F(FileUtilsTest, MissingMappedFileLogsTheRequestedName) {
    ValueMap lookup;
    lookup["old.png"] = Value("new.png");
    utils->setFilenameLookupDictionary(lookup);
    LogCapture log;
    EXPECT_EQ(utils->fullPathForFilename("old.png"), "");
    // The message carries the requested old.png, not the mapped new.png, so a caller can recognise
    // its own name.
    EXPECT_EQ(log.lines(), std::vector<std::string>{notFoundLine("old.png")});
}

// Writes a lookup file with python's plistlib.
void writeLookupFile(const std::string& path, const std::string& versionLiteral) {
    // versionLiteral is pasted in as Python source, so '1' in quotes writes text and a bare 2
    // writes an integer. The ASSERT leaves only this helper; the calling test runs on.
    auto result = test::runPython(
        "import plistlib,sys\n"
        "d={'metadata':{'version':" + versionLiteral + "},'filenames':{'old.png':'new.png'}}\n"
        "open(sys.argv[1],'wb').write(plistlib.dumps(d))\n",
        {path});
    ASSERT_EQ(result.exitCode, 0);
}

TEST_F(FileUtilsTest, LookupFileOfVersionOneIsInstalledEvenWhenTheVersionIsText) {
    put(resources + "new.png");
    writeLookupFile(resources + "lookup.plist", "'1'");
    utils->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(utils->fullPathForFilename("old.png"), resources + "new.png");
}

TEST_F(FileUtilsTest, LookupFileOfAnotherVersionIsRefusedWithItsVersion) {
    put(resources + "new.png");
    writeLookupFile(resources + "lookup.plist", "2");
    LogCapture log;
    utils->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_TRUE(log.contains(
        "tess: ERROR: Invalid filenameLookup dictionary version: 2. Filename: lookup.plist"));
    LogCapture quiet;
    // new.png is there, so an empty result shows that the refused file's mapping was not
    // installed.
    EXPECT_EQ(utils->fullPathForFilename("old.png"), "");
}

TEST_F(FileUtilsTest, LookupFileWithoutDictionariesLeavesTheLookupAlone) {
    put(resources + "a.png");
    ValueMap lookup;
    lookup["x.png"] = Value("a.png");
    utils->setFilenameLookupDictionary(lookup);
    // Both keys exist but with the wrong types, a list and a text, where dictionaries are
    // expected.
    auto result = test::runPython(
        "import plistlib,sys\n"
        "open(sys.argv[1],'wb').write(plistlib.dumps({'metadata':[1],'filenames':'no'}))\n",
        {resources + "bad.plist"});
    ASSERT_EQ(result.exitCode, 0);
    utils->loadFilenameLookupDictionaryFromFile("bad.plist");
    EXPECT_EQ(utils->fullPathForFilename("x.png"), resources + "a.png");
}

TEST_F(FileUtilsTest, RelativeFileKeepsItsDirectoryPart) {
    // Text joining, as none of these files exists: the second argument up to and including its
    // last slash, then the first argument. An absolute first argument gets no special treatment,
    // so "d/" and "/abs.png" give "d//abs.png".
    EXPECT_EQ(utils->fullPathFromRelativeFile("b.png", "sheets/a.plist"), "sheets/b.png");
    EXPECT_EQ(utils->fullPathFromRelativeFile("b.png", "a.plist"), "b.png");
    EXPECT_EQ(utils->fullPathFromRelativeFile("/abs.png", "d/a.plist"), "d//abs.png");
}

TEST_F(FileUtilsTest, OnlyALeadingSlashMakesAPathAbsolute) {
    EXPECT_FALSE(utils->isAbsolutePath(""));
    EXPECT_FALSE(utils->isAbsolutePath("C:/x"));
    EXPECT_FALSE(utils->isAbsolutePath("\\x"));
    EXPECT_FALSE(utils->isAbsolutePath("x/y"));
    EXPECT_TRUE(utils->isAbsolutePath("/x"));
}

TEST_F(FileUtilsTest, FileExtensionIsLowerCasedFromTheLastDot) {
    // The last dot of the whole path counts, even one in a folder name, so "dir.old/readme" gives
    // ".old/readme". A path without a dot gives an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"Image.PNG", ".png"},  {"archive.tar.gz", ".gz"}, {"dir.old/readme", ".old/readme"},
        {"readme", ""},         {"name.", "."},            {".hidden", ".hidden"},
        {"/a/B.JpG", ".jpg"},
    };
    for (const auto& [path, extension] : cases) {
        EXPECT_EQ(utils->getFileExtension(path), extension) << path;
    }
}

// --- Reading and writing -----------------------------------------------

TEST_F(FileUtilsTest, EmptyFileReadsAsNullWithTheLogLine) {
    std::string path = put(home.file("empty.bin"), "");
    LogCapture log;
    EXPECT_TRUE(utils->getDataFromFile(path).isNull());
    EXPECT_EQ(utils->getStringFromFile(path), "");
    // One line from each call. An empty file is reported like a failed read, so callers cannot
    // tell the two apart by the result.
    std::vector<std::string> expected(2, "Get data from file " + path + " failed");
    EXPECT_EQ(log.lines(), expected);
}

// Only regular files are read: a FIFO nobody writes is not waited on and
// a folder gives nothing, with the reader's line.
TEST_F(FileUtilsTest, WhatIsNoRegularFileReadsAsNullWithoutWaiting) {
    const std::string fifo = home.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = home.file("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {fifo, folder}) {
        SCOPED_TRACE(path);
        LogCapture log;
        bool nothing = false;
        ssize_t size = -1;
        EXPECT_TRUE(test::endsWithoutWaitingOn(fifo, [&] {
            nothing = utils->getDataFromFile(path).isNull() && utils->getStringFromFile(path).empty();
            unsigned char* bytes = utils->getFileData(path, "rb", &size);
            nothing = nothing && bytes == nullptr;
            std::free(bytes);
        }));
        EXPECT_TRUE(nothing);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"Get data from file " + path + " failed",
                                                         "Get data from file " + path + " failed",
                                                         "Get data from file(" + path + ") failed!"}));
    }
}

TEST_F(FileUtilsTest, EmptyNameReadsAsNullSilently) {
    LogCapture log;
    // These two accept an empty name quietly, whereas getFileData treats it as a broken
    // precondition and logs an assertion line.
    EXPECT_TRUE(utils->getDataFromFile("").isNull());
    EXPECT_EQ(utils->getStringFromFile(""), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileUtilsTest, UnresolvedNameLogsBothLinesWithTheCallersName) {
    LogCapture log;
    EXPECT_TRUE(utils->getDataFromFile("nope.bin").isNull());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{notFoundLine("nope.bin"),
                                                     "Get data from file nope.bin failed"}));
}

TEST_F(FileUtilsTest, BytesReadWholeAndTextStopsAtTheFirstNul) {
    // The length 7 is given because the text holds a zero byte, at which a plain literal would end
    // after 2.
    const std::string bytes("ab\0cd\r\n", 7);
    put(resources + "mixed.bin", bytes);
    Data data = utils->getDataFromFile("mixed.bin");
    ASSERT_EQ(data.getSize(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), 7), bytes);
    // The string version stops at the zero byte, so binary content has to be read with
    // getDataFromFile. Line ends are left as they are.
    EXPECT_EQ(utils->getStringFromFile("mixed.bin"), "ab");
    put(resources + "text.txt", "line\r\nnext");
    EXPECT_EQ(utils->getStringFromFile("text.txt"), "line\r\nnext");
}

TEST_F(FileUtilsTest, GetFileDataHandsBackTheBytesOrLogsItsOwnLine) {
    LogCapture::expectBrokenPrecondition("Invalid parameters.");
    put(resources + "f.bin", "12345");
    ssize_t size = -1;
    unsigned char* bytes = utils->getFileData("f.bin", "rb", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "12345");
    // The buffer belongs to the caller and is released with free, not delete.
    std::free(bytes);
    LogCapture log;
    // An absolute name passes resolution unchecked, so only the reader logs a line, and size goes
    // from 5 to 0.
    EXPECT_EQ(utils->getFileData("/no/such.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Get data from file(/no/such.bin) failed!"});
    log.clear();
    EXPECT_EQ(utils->getFileData("", "rb", &size), nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Assert failed: Invalid parameters."});
}

TEST_F(FileUtilsTest, WritesReplaceTheFileWithExactlyTheBytes) {
    std::string path = home.file("out.txt");
    EXPECT_TRUE(utils->writeStringToFile("abc", path));
    EXPECT_EQ(readFile(path), "abc");
    // Shorter than before, so leftover bytes such as "zbc" would show that the file was not
    // truncated.
    EXPECT_TRUE(utils->writeStringToFile("z", path));
    EXPECT_EQ(readFile(path), "z");
    Data data;
    const unsigned char raw[] = {0, 1, 2};
    data.copy(raw, 3);
    EXPECT_TRUE(utils->writeDataToFile(data, path));
    EXPECT_EQ(readFile(path), std::string("\0\1\2", 3));
}

TEST_F(FileUtilsTest, WriteFailuresReportFalse) {
    LogCapture::expectBrokenPrecondition("Invalid parameters.");
    LogCapture log;
    // The parent folder is not created by a write, and this failure is told by the result alone,
    // without a log line.
    EXPECT_FALSE(utils->writeStringToFile("abc", home.file("missing/out.txt")));
    EXPECT_TRUE(log.lines().empty());
    // A device that accepts no byte: the short write or the close must fail.
    EXPECT_FALSE(utils->writeStringToFile(std::string(8192, 'x'), "/dev/full"));
    // An empty text is refused as a broken precondition and gives the one line in the log, so this
    // call cannot make an empty file.
    EXPECT_FALSE(utils->writeStringToFile("", home.file("e.txt")));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Assert failed: Invalid parameters."});
}

TEST_F(FileUtilsTest, FileSizeOfFoundMissingAndUnresolvedNames) {
    put(resources + "five.bin", "12345");
    EXPECT_EQ(utils->getFileSize("five.bin"), 5);
    EXPECT_EQ(utils->getFileSize(resources + "five.bin"), 5);
    // An absolute path without a file gives -1, but a name that does not resolve gives 0, so 0
    // alone does not prove an existing file.
    EXPECT_EQ(utils->getFileSize("/no/such/file"), -1);
    LogCapture log;
    EXPECT_EQ(utils->getFileSize("unknown.bin"), 0);
}

// --- Zip members ---------------------------------------------------------

// Makes an archive with python's zipfile: members "Stored.txt" (stored),
// "dir/deflated.txt" (deflated) and "empty.txt" (empty).
std::string makeArchive(const std::string& path) {
    auto result = test::runPython(
        "import zipfile,sys\n"
        "z=zipfile.ZipFile(sys.argv[1],'w')\n"
        "z.writestr(zipfile.ZipInfo('Stored.txt'),b'stored bytes')\n"
        "z.writestr('dir/deflated.txt',b'deflate me '*100,compress_type=zipfile.ZIP_DEFLATED)\n"
        "z.writestr('empty.txt',b'')\n"
        "z.close()\n",
        {path});
    EXPECT_EQ(result.exitCode, 0);
    return path;
}

TEST_F(FileUtilsTest, ZipMembersReadByExactName) {
    std::string zip = makeArchive(home.file("a.zip"));
    ssize_t size = -1;
    unsigned char* bytes = utils->getFileDataFromZip(zip, "Stored.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size_t(size)), "stored bytes");
    std::free(bytes);
    bytes = utils->getFileDataFromZip(zip, "dir/deflated.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 1100);
    std::free(bytes);
    // Differs from the member's name only in the case of the S, which is enough for a miss; size
    // is then set to 0.
    EXPECT_EQ(utils->getFileDataFromZip(zip, "stored.txt", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(utils->getFileDataFromZip("", "Stored.txt", &size), nullptr);
    EXPECT_EQ(utils->getFileDataFromZip(home.file("none.zip"), "Stored.txt", &size), nullptr);
}

TEST_F(FileUtilsTest, EmptyZipMemberIsReadWithoutTheSizeError) {
    std::string zip = makeArchive(home.file("a.zip"));
    LogCapture log;
    ssize_t size = -1;
    unsigned char* bytes = utils->getFileDataFromZip(zip, "empty.txt", &size);
    // A non-null buffer with size 0 tells an empty member from a missing one, and still has to be
    // freed.
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(log.lines().empty());
    std::free(bytes);
}

TEST_F(FileUtilsTest, DamagedZipMemberIsRefused) {
    std::string zip = makeArchive(home.file("a.zip"));
    std::string bytes = readFile(zip);
    // The stored member's data follows its 30-byte local header and name.
    size_t at = bytes.find("stored bytes");
    ASSERT_NE(at, std::string::npos);
    // The data changes but its length does not, so the member no longer matches the CRC-32 kept in
    // the archive.
    bytes[at] = 'S';
    ASSERT_TRUE(writeFile(zip, bytes));
    LogCapture log;
    ssize_t size = -1;
    EXPECT_EQ(utils->getFileDataFromZip(zip, "Stored.txt", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"the file size is wrong"});
}

// --- Directories ---------------------------------------------------------

TEST_F(FileUtilsTest, ExistenceOfFilesAndDirectories) {
    std::string file = put(home.file("d/f.txt"));
    EXPECT_TRUE(utils->isFileExist(file));
    // isFileExist accepts a folder too; isDirectoryExist is the stricter one and refuses a file.
    EXPECT_TRUE(utils->isFileExist(home.file("d")));
    EXPECT_FALSE(utils->isFileExist(home.file("d/none")));
    EXPECT_FALSE(utils->isDirectoryExist(file));
    EXPECT_TRUE(utils->isDirectoryExist(home.file("d")));
    put(resources + "icons/a.png");
    EXPECT_TRUE(utils->isFileExist("icons/a.png"));
    LogCapture log;
    EXPECT_FALSE(utils->isFileExist("icons/b.png"));
    EXPECT_TRUE(log.contains(notFoundLine("icons/b.png")));
}

TEST_F(FileUtilsTest, RelativeDirectoryFoundThroughASearchPathIsCachedForFilesToo) {
    std::string root = home.file("root/");
    ASSERT_TRUE(utils->createDirectory(root + "sub"));
    utils->setSearchPaths({root});
    // The question about a relative folder stores its path, and fullPathForFilename then answers
    // from that cache, so a name may resolve to a folder.
    EXPECT_TRUE(utils->isDirectoryExist("sub"));
    EXPECT_EQ(utils->getFullPathCache().at("sub"), root + "sub");
    EXPECT_EQ(utils->fullPathForFilename("sub"), root + "sub");
}

TEST_F(FileUtilsTest, CreateDirectoryMakesEveryMissingLevel) {
    std::string path = home.file("x/y/z");
    EXPECT_TRUE(utils->createDirectory(path));
    EXPECT_TRUE(utils->isDirectoryExist(path));
    EXPECT_TRUE(utils->createDirectory(path));
    EXPECT_TRUE(utils->createDirectory(home.file("x/y/w/")));
}

TEST_F(FileUtilsTest, CreateDirectoryIsFalseWhereAFileStandsInTheWay) {
    put(home.file("p/file"));
    EXPECT_FALSE(utils->createDirectory(home.file("p/file/below")));
    // Also in the last level: a file is no directory.
    EXPECT_FALSE(utils->createDirectory(home.file("p/file")));
}

TEST_F(FileUtilsTest, CreateDirectoryOfASingleNameUsesTheWorkingDirectory) {
    char previous[PATH_MAX];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // Created relative to the working directory, not the resource folder, unlike names that are
    // resolved for reading.
    ASSERT_EQ(::chdir(home.path().c_str()), 0);
    bool created = utils->createDirectory("single");
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_TRUE(created);
    EXPECT_TRUE(utils->isDirectoryExist(home.file("single")));
}

TEST_F(FileUtilsTest, PrivateDirectoryIsOwnerOnly) {
    std::string path = home.file("keys/Key");
    ASSERT_TRUE(utils->createPrivateDirectory(path));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: all for the owner, none for
    // group and others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(FileUtilsTest, RemoveDirectoryNeedsTheTrailingSlash) {
    put(home.file("tree/f"));
    LogCapture log;
    EXPECT_FALSE(utils->removeDirectory(home.file("tree")));
    // The text has to match the logged message letter by letter, spelling included.
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "Fail to remove directory, path must termniate with '/': " +
                               home.file("tree")});
    EXPECT_TRUE(utils->isFileExist(home.file("tree/f")));
}

TEST_F(FileUtilsTest, RemoveDirectoryRemovesTheTreeButNotLinkTargets) {
    std::string target = put(home.file("keep/target.txt"), "kept");
    put(home.file("tree/a/b/f.txt"));
    put(home.file("tree/g.txt"));
    // A link to a folder outside the tree: following it during removal would delete
    // keep/target.txt, so only the link itself may go.
    ASSERT_EQ(::symlink(home.file("keep").c_str(), home.file("tree/a/link").c_str()), 0);
    EXPECT_TRUE(utils->removeDirectory(home.file("tree/")));
    EXPECT_FALSE(utils->isFileExist(home.file("tree")));
    EXPECT_EQ(readFile(target), "kept");
}

TEST_F(FileUtilsTest, RemoveDirectoryOfAMissingPathIsFalseAndSilent) {
    LogCapture log;
    EXPECT_FALSE(utils->removeDirectory(home.file("none/")));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileUtilsTest, RemoveAndRenameFiles) {
    std::string dir = home.file("r/");
    put(dir + "one", "1");
    EXPECT_TRUE(utils->renameFile(dir, "one", "two"));
    EXPECT_EQ(readFile(dir + "two"), "1");
    EXPECT_TRUE(utils->removeFile(dir + "two"));
    EXPECT_FALSE(utils->removeFile(dir + "two"));
    LogCapture log;
    EXPECT_FALSE(utils->renameFile(dir + "none", dir + "other"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Fail to rename file " + dir + "none to " +
                                                    dir + "other !Error code is -1"});
}

TEST_F(FileUtilsTest, ThreeArgumentRenameJoinsTheTextsDirectly) {
    put(home.file("rdir/a"), "inside");
    put(home.file("rdira"), "beside");
    // "rdir" and "a" join to "rdira", so the file beside the folder is renamed and the one inside
    // stays. To reach a file inside, callers pass the folder with its trailing slash, as the test
    // above does.
    EXPECT_TRUE(utils->renameFile(home.file("rdir"), "a", "b"));
    EXPECT_EQ(readFile(home.file("rdirb")), "beside");
    EXPECT_EQ(readFile(home.file("rdir/a")), "inside");
}

// --- The writable path ---------------------------------------------------

TEST_F(FileUtilsTest, WritablePathIsTheDataFolderWithOneTrailingSlash) {
    std::string expected = home.file(".local/share/Tessaview/");
    EXPECT_EQ(utils->getWritablePath(), expected);
    EXPECT_EQ(utils->getWritablePath(), expected);
    EXPECT_TRUE(utils->isDirectoryExist(expected));
    // A path set by hand is returned as given and replaces the derived one.
    utils->setWritablePath("/elsewhere/");
    EXPECT_EQ(utils->getWritablePath(), "/elsewhere/");
}

TEST_F(FileUtilsTest, WritablePathFollowsXdgDataHome) {
    ::setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
    // The environment is not read just once: the same instance follows the next change too.
    EXPECT_EQ(utils->getWritablePath(), home.file("data/Tessaview/"));
    // A relative value is ignored.
    ::setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(utils->getWritablePath(), home.file(".local/share/Tessaview/"));
}

} // namespace
} // namespace tess
