// The hub's recording store on a temporary writable folder: clip rotation
// and the per-second index, the sealed head read back by the clip reader
// and by openssl, the upload report as python3 writes the same object,
// the quota walk, ranged reads and the names they refuse, key changes and
// the Google Drive hand-over.
#include "app/hub/store/RecordingStore.h"

#include "app/common/NvFileSystem.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/recordings/ClipLayout.h"
#include "app/recordings/NetCameraFileV3.h"
#include "app/recordings/RecordingHooks.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Both keys are 16 characters long. The server key opens a clip's head and the camera key opens
// the units stored after it, so a test that reads a clip back needs both.
const std::string kServerKey = "0123456789abcdef";
const std::string kCameraKey = "fedcba9876543210";

// A file that cannot be opened gives an empty string rather than an error, so callers notice a
// missing clip through their size or head checks.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The names come in whatever order the listing has. Tests that care about order sort them or read
// the camera number out of the name.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const Nv::NvFile& file : Nv::listDir(folder, 0, true).files) {
        names.push_back(file.name);
    }
    return names;
}

// The two sizes must match the extradata string handed to createCacheFile along with this header,
// video bytes first and audio bytes after them.
t_VideoHeader streamHeader(uint16_t videoExtra, uint16_t audioExtra) {
    t_VideoHeader header{};
    header.header_type = 0xF1;
    header.version = 2;
    // Both codec tags hold their four characters with the first in the lowest byte: 61 76 63 31 in
    // little-endian memory reads "avc1".
    header.video_codec_tag = 0x31637661; // "avc1"
    header.width = 1920;
    header.height = 1080;
    header.audio_codec_tag = 0x6134706d; // "mp4a"
    header.audio_channels = 1;
    header.audio_sample_rate = 16000;
    header.time_base = 1000;
    header.video_extra_size = videoExtra;
    header.audio_extra_size = audioExtra;
    return header;
}

// Each test gets a fresh folder, a session that collects the frames the store sends, and a store
// with both keys set. The store is declared last and therefore destroyed first, while the folder,
// the session and the vector its frames go into still exist.
class RecordingStoreTest : public ::testing::Test {
protected:
    tess::test::TempHome home;
    tess::test::RecordingSession session;
    std::vector<tess::test::RecordingSession::Frame> sent;
    std::unique_ptr<hub::LocalStorage> store;

    void SetUp() override {
        // The store reports on the test's thread.
        session.onFrame([this](const tess::test::RecordingSession::Frame& frame) {
            EXPECT_EQ(frame.type, FRAME_CMD_REQ);
            EXPECT_EQ(frame.destination, netlink::kServerAddress);
            sent.push_back(frame);
        });
        // The folder has to be made by hand here, since an ofstream creates a file but not the
        // folder around it.
        Nv::makeDir(home.file("cache"));
        // The leftover must be on disk before the store is built, because its removal is what the
        // construction test looks for. The temporary stream closes at the end of the statement, so
        // the file is complete by then.
        std::ofstream(home.file("cache/1_1.fm")) << "left by an earlier run";
        store = makeStore();
        ASSERT_TRUE(store->setKey(kServerKey, kCameraKey));
    }
    std::unique_ptr<hub::LocalStorage> makeStore() {
        return std::make_unique<hub::LocalStorage>(home.path() + "/");
    }
    // Encryption rounds a unit up to whole 16-byte blocks and adds none to one that already fits:
    // 16 bytes stay 16, 30 become 32 and 40 become 48. The offsets and file sizes expected below
    // are counted in these rounded sizes.
    std::string unit(char fill, size_t n) { return cliplayout::encryptUnit(kCameraKey, std::string(n, fill)); }
};

TEST_F(RecordingStoreTest, ConstructionEmptiesTheCacheFolderAndMakesTheThree) {
    EXPECT_TRUE(namesIn(home.file("cache")).empty());
    for (const char* folder : {"cache", "storage", "googeldrivestorage"}) {
        struct stat info {};
        ASSERT_EQ(stat(home.file(folder).c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
    }
}

// Key frames at stream times after the first one, what the store answers
// and which slot they fill; the 60,000 ms one closes the clip and opens the
// next.
TEST_F(RecordingStoreTest, KeyFramesFillOneSlotPerSecondAndRotateAtSixty) {
    // The first key frame is deliberately not at stream time 0, so that slots must be counted from
    // it: a frame at 6000 ms belongs to second 1, not to second 6.
    const uint32_t t0 = 5000;
    ASSERT_TRUE(store->createCacheFile(7, streamHeader(4, 2), "VVVVAA"));
    EXPECT_TRUE(store->appendCacheFile(7, false, 0, unit('n', 20))) << "before the first key frame: taken, not written";
    struct Step {
        uint32_t after;
        bool accepted;
    };
    const std::vector<Step> steps = {
        {0, true},     {999, true},   // second 0: replaced
        {1000, true},  {1500, false}, // second 1 once
        {5000, true},  {4000, false}, // not after the last indexed second
        {59999, true},                // slot 59
    };
    // A 40-byte non-key unit follows every step, also the refused ones, and it is accepted each
    // time. A refused key frame therefore adds nothing to the clip, while the 48 bytes after it
    // still do.
    for (const Step& step : steps) {
        EXPECT_EQ(store->appendCacheFile(7, true, t0 + step.after, unit('k', 30)), step.accepted) << step.after;
        EXPECT_TRUE(store->appendCacheFile(7, false, 0, unit('n', 40)));
    }
    // The difference to the first key frame cannot go below zero in uint32_t: 4999 - 5000 would
    // wrap to 4294967295, so an older time has to be told apart before any slot is worked out.
    EXPECT_FALSE(store->appendCacheFile(7, true, t0 - 1, unit('k', 30))) << "older than the clip's first key frame";
    // Until the clip is closed its data stays in the cache folder.
    EXPECT_TRUE(namesIn(home.file("storage")).empty());

    // This one call closes the old clip, moves it to storage and writes the key frame into the
    // next clip, hence the true result and the new file in the cache folder.
    ASSERT_TRUE(store->appendCacheFile(7, true, t0 + 60000, unit('k', 30)));
    const std::vector<std::string> stored = namesIn(home.file("storage"));
    ASSERT_EQ(stored.size(), 1u);
    // A match of rfind at position 0 means the name starts with the camera number and an
    // underscore.
    EXPECT_EQ(stored[0].rfind("7_", 0), 0u);
    ASSERT_EQ(namesIn(home.file("cache")).size(), 1u) << "the next clip is open";

    const std::string clip = fileBytes(home.file("storage/" + stored[0]));
    cliplayout::ClipHead head;
    ASSERT_EQ(cliplayout::readClipHead(clip.substr(0, cliplayout::kHeadSize), kServerKey, head),
              cliplayout::HeadResult::Ok);
    // The stream header went in with type 0xF1; the stored clip carries 0xF2 instead.
    EXPECT_EQ(static_cast<int>(head.header.header_type), 0xF2);
    // The length is 59, the slot of the last key frame at 59,999 ms, although the report further
    // down spans the full 60,000 ms up to the key frame that closed the clip.
    EXPECT_EQ(static_cast<int>(head.header.length), 59);
    EXPECT_EQ(head.videoExtradata, "VVVV");
    EXPECT_EQ(head.audioExtradata, "AA");
    // Units of 32 (key), 48 (non-key); the first non-key piece was dropped.
    // Second 0 was replaced at 999 ms, after one key and one non-key unit.
    EXPECT_EQ(cliplayout::secondOffset(head.header, 0), 80u);
    EXPECT_EQ(cliplayout::keySize(head.header, 0), 32u);
    // Second 0 was written twice, as 32 + 48 bytes each time, so second 1 starts at 160. The index
    // points at the later copy at 80, and the first copy stays in the data unused.
    EXPECT_EQ(cliplayout::secondOffset(head.header, 1), 160u);
    // Second 1 holds its key unit, its non-key unit and the 48 bytes sent after the refused frame
    // at 1500 ms: 160 + 32 + 48 + 48 = 288.
    EXPECT_EQ(cliplayout::secondOffset(head.header, 5), 240u + 48u);
    // Second 5 also takes in the non-key unit sent after the refused frame at 4000 ms: 288 + 32 +
    // 48 + 48 = 416.
    EXPECT_EQ(cliplayout::secondOffset(head.header, 59), 368u + 48u);
    // Seconds without an accepted key frame must read as empty, and so must slots 60 and 69, which
    // lie past the last second a clip can reach before it is closed.
    for (size_t s : {2u, 3u, 4u, 6u, 58u, 60u, 69u}) {
        EXPECT_FALSE(cliplayout::secondHasData(head.header, s)) << s;
    }
    // The 416 bytes before second 59 are followed by its key unit of 32 and its non-key unit of
    // 48. The key frame at 60,000 ms is in the next clip and adds nothing here.
    EXPECT_EQ(clip.size(), cliplayout::kHeadSize + 416u + 80u);
    // The unit is 32 bytes on disk for 30 bytes of content, so the comparison is limited to the
    // first 30.
    const std::string second59 = cliplayout::decryptUnit(kCameraKey, clip.data() + cliplayout::kHeadSize + 416, 32);
    EXPECT_EQ(second59.substr(0, 30), std::string(30, 'k'));

    // The head deciphers with openssl to the header the reader gave.
    const std::string keyHex = QelUtils::aToHexString(kServerKey);
    // The sealed part begins behind the plain lead and is passed at its exact length. With -nopad
    // openssl neither checks nor strips padding, so the whole block comes back for comparison.
    const tess::test::RunResult plain = tess::test::runProgram(
        {"openssl", "enc", "-d", "-aes-128-cbc", "-nopad", "-K", keyHex, "-iv", std::string(32, '0')},
        clip.substr(cliplayout::kPlainLeadSize, cliplayout::kSealedHeadSize));
    ASSERT_EQ(plain.exitCode, 0);
    const std::string wire = cliplayout::headerToWire(head.header);
    // The first four bytes of the header are outside the sealed part, so the deciphered text
    // starts at byte 4 of the wire form.
    EXPECT_EQ(plain.output.substr(0, kVideoHeaderSize - 4), wire.substr(4));
    // The extradata follows the header without a gap, four video bytes and then two audio bytes.
    EXPECT_EQ(plain.output.substr(kVideoHeaderSize - 4, 6), "VVVVAA");

    // The report: compact JSON, sorted keys, as python3 writes it.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 87);
    EXPECT_EQ(sent[0].crypto, 0xFE);
    const MYJson::Value report = QelUtils::getJsonFromString(sent[0].payload);
    // The absolute times are not known to the test, so only their distance is checked.
    EXPECT_EQ(report["endTime"].asUInt64() - report["startTime"].asUInt64(), 60000u);
    // The start time is taken from the report itself. What this compares is therefore the file
    // name, the 60,000 ms span and the exact text: key order, separators and numbers without
    // quotes.
    const tess::test::RunResult expected = tess::test::runPython(
        "import json,sys; print(json.dumps({'cameraId': 7, 'fileName': sys.argv[1], 'startTime': int(sys.argv[2]),"
        " 'endTime': int(sys.argv[2]) + 60000}, sort_keys=True, separators=(',', ':')))",
        {stored[0], std::to_string(report["startTime"].asUInt64())});
    ASSERT_EQ(expected.exitCode, 0);
    EXPECT_EQ(sent[0].payload, expected.output);
}

TEST_F(RecordingStoreTest, RefusesSecondClipsAndBadKeysAndDropsClipsOnANewKey) {
    // Keys of 5 and 17 characters are refused in either position; the test further down shows 16,
    // 24 and 32 being taken.
    EXPECT_FALSE(store->setKey("short", kCameraKey));
    EXPECT_FALSE(store->setKey(kServerKey, std::string(17, 'x')));
    ASSERT_TRUE(store->createCacheFile(1, streamHeader(0, 0), ""));
    EXPECT_TRUE(store->isExistCache(1)) << "refused keys changed nothing";
    // A camera has one open clip at a time. A second one is refused until the first is saved,
    // cleared or dropped.
    EXPECT_FALSE(store->createCacheFile(1, streamHeader(0, 0), ""));
    ASSERT_TRUE(store->createCacheFile(2, streamHeader(0, 0), ""));
    ASSERT_TRUE(store->appendCacheFile(1, true, 100, unit('k', 16)));
    // Camera 2 has received no frame yet, so its file exists from createCacheFile on.
    ASSERT_EQ(namesIn(home.file("cache")).size(), 2u);

    // A valid key change drops every open clip together with its file, also that of camera 2
    // without frames. Appending then fails until createCacheFile is called again. The two new keys
    // differ in length, so they need not match each other.
    ASSERT_TRUE(store->setKey(std::string(32, 's'), std::string(24, 'c')));
    EXPECT_TRUE(namesIn(home.file("cache")).empty());
    EXPECT_FALSE(store->appendCacheFile(1, true, 200, unit('k', 16)));
    EXPECT_FALSE(store->appendCacheFile(2, false, 0, unit('n', 16)));
    EXPECT_TRUE(store->createCacheFile(1, streamHeader(0, 0), ""));

    // The result tells whether there was a clip to drop, which is why the second call gives false.
    EXPECT_TRUE(store->clearCache(1));
    EXPECT_FALSE(store->clearCache(1));
    EXPECT_TRUE(namesIn(home.file("cache")).empty());
    // Neither a key change nor clearCache announces a clip.
    EXPECT_TRUE(sent.empty());

    // A second store on the same folder empties its cache while being built. That disturbs nothing
    // here, because the folder was just found empty.
    hub::LocalStorage keyless(home.path() + "/");
    EXPECT_FALSE(keyless.createCacheFile(1, streamHeader(0, 0), ""));
}

// Extradata past what the head holds is cut so that the head's lengths
// still match what it carries; a short clip is kept but not announced.
TEST_F(RecordingStoreTest, OversizedExtradataIsCutAndShortClipsStayUnannounced) {
    struct Case {
        uint16_t video, audio;
        size_t keptVideo, keptAudio;
    };
    // The head has room for 119 bytes of extradata and the video part is served first. With 100
    // and 31 the audio is cut to the remaining 19; with 200 and 10 the video fills all 119 and no
    // audio is kept.
    const std::vector<Case> cases = {{119, 0, 119, 0}, {100, 19, 100, 19}, {100, 31, 100, 19}, {200, 10, 119, 0}};
    // The number is raised before use, so the four cases run as cameras 11 to 14, and subtracting
    // 11 from a stored name's number finds its case again.
    uint32_t camera = 10;
    for (const Case& c : cases) {
        ++camera;
        ASSERT_TRUE(store->createCacheFile(camera, streamHeader(c.video, c.audio),
                                           std::string(c.video, 'v') + std::string(c.audio, 'a')));
        ASSERT_TRUE(store->appendCacheFile(camera, true, 1000, unit('k', 16)));
        ASSERT_TRUE(store->appendCacheFile(camera, true, 3000, unit('k', 16)));
        // The false result means that no report went out, not that the clip was lost: the 2 s clip
        // is found in the storage folder below.
        EXPECT_FALSE(store->saveCacheToLocalStorage(camera, true)) << "under 10 s: kept, not announced";
        EXPECT_FALSE(store->isExistCache(camera));
    }
    EXPECT_TRUE(sent.empty());
    const std::vector<std::string> stored = namesIn(home.file("storage"));
    ASSERT_EQ(stored.size(), cases.size());
    for (const std::string& name : stored) {
        const size_t index = std::stoul(name.substr(0, name.find('_'))) - 11;
        const std::string clip = fileBytes(home.file("storage/" + name));
        cliplayout::ClipHead head;
        ASSERT_EQ(cliplayout::readClipHead(clip.substr(0, cliplayout::kHeadSize), kServerKey, head),
                  cliplayout::HeadResult::Ok)
            << name;
        EXPECT_EQ(head.videoExtradata, std::string(cases[index].keptVideo, 'v'));
        EXPECT_EQ(head.audioExtradata, std::string(cases[index].keptAudio, 'a'));
        // Two 16-byte key units follow a head whose size stays the same however much extradata was
        // kept or cut.
        EXPECT_EQ(clip.size(), cliplayout::kHeadSize + 32);
    }
}

TEST_F(RecordingStoreTest, QuotaDeletesTheOldestFilesBeyondIt) {
    const std::string folder = home.file("storage/");
    // Thirteen files of 10 MiB make 130 MiB. Their modification times are set one second apart,
    // since files created in a quick loop could otherwise carry times too close to rank by age.
    for (int i = 0; i < 13; ++i) {
        const std::string path = folder + "9_" + std::to_string(1000 + i) + ".fm";
        std::ofstream(path).close();
        // Extending the empty file gives it its size without the test having to write 10 MiB.
        ASSERT_EQ(truncate(path.c_str(), 10 * 1048576), 0);
        const utimbuf times{static_cast<time_t>(1000000 + i), static_cast<time_t>(1000000 + i)};
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }
    // A quota of 0 means no limit, not an empty store: all thirteen files survive the walk.
    store->setStorageSpace(0);
    store->deleteExpiredFile();
    EXPECT_EQ(namesIn(folder).size(), 13u);
    // The ten newest files add up to exactly 100 MiB and stay, so reaching the quota is allowed.
    // 9_1000 to 9_1002 are the ones that go.
    store->setStorageSpace(100);
    store->deleteExpiredFile();
    std::vector<std::string> left = namesIn(folder);
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left.size(), 10u);
    EXPECT_EQ(left.front(), "9_1003.fm");
}

TEST_F(RecordingStoreTest, RangedReadsOfStoredClips) {
    std::string bytes(500, '\0');
    // Steps of 7 repeat only after 256 bytes, because 7 is odd. A read from a wrong offset
    // therefore shows in the data unless it is off by exactly 256.
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    std::ofstream(home.file("storage/3_100.fm"), std::ios::binary) << bytes;
    // This file really exists one folder above the storage, so the refusal of ../outside.fm has to
    // come from the name and not from a missing file.
    std::ofstream(home.file("outside.fm")) << "not in the store";
    // The last field is where the expected bytes start in the file's content; it has no effect
    // where nothing is read.
    struct Case {
        std::string name;
        int64_t offset, size;
        bool exists;
        int64_t readSize, fileSize;
        size_t from;
    };
    // A size of 0 reads to the end, so offset 450 gives 50 bytes, and a size past the end is cut,
    // so 708 gives 500. An offset equal to the file size is an existing clip with nothing to read,
    // while a negative one counts as no clip. The name with a NUL is built with its length of 10,
    // as it would otherwise end at the NUL and name the real clip.
    const std::vector<Case> cases = {
        {"3_100.fm", 0, 708, true, 500, 500, 0},   {"3_100.fm", 100, 50, true, 50, 500, 100},
        {"3_100.fm", 450, 0, true, 50, 500, 450},  {"3_100.fm", 500, 10, true, 0, 500, 0},
        {"", 0, 0, false, 0, 0, 0},                {"../outside.fm", 0, 0, false, 0, 0, 0},
        {"..", 0, 0, false, 0, 0, 0},              {"/etc/passwd", 0, 0, false, 0, 0, 0},
        {"..\\outside.fm", 0, 0, false, 0, 0, 0},  {std::string("3_100.fm\0x", 10), 0, 0, false, 0, 0, 0},
        {"missing.fm", 0, 0, false, 0, 0, 0},      {"3_100.fm", -1, 10, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The calls go through the interface that the clip reader uses.
        LocalStorageReader& reader = *store;
        const LocalStorageRead read = reader.getStorage(c.name, c.offset, c.size);
        EXPECT_EQ(read.exists, c.exists) << c.name << " " << c.offset;
        EXPECT_EQ(read.readLength, c.readSize) << c.name << " " << c.offset;
        EXPECT_EQ(read.fileSize, c.fileSize) << c.name << " " << c.offset;
        EXPECT_EQ(read.data, bytes.substr(c.from, static_cast<size_t>(c.readSize))) << c.name;
        // The same range handed over to be read later gives the same answer.
        const LocalStorageRange range = reader.getStorageRange(c.name, c.offset, c.size);
        EXPECT_EQ(range.exists, c.exists) << c.name << " " << c.offset;
        EXPECT_EQ(range.fileSize, c.fileSize) << c.name << " " << c.offset;
        // This must stop the test on a mismatch, since the size decides how large the buffer below
        // is.
        ASSERT_EQ(range.size, static_cast<size_t>(c.readSize)) << c.name << " " << c.offset;
        // An empty range carries no read function at all, so callers have to test it before
        // calling.
        EXPECT_EQ(static_cast<bool>(range.readInto), c.readSize > 0) << c.name << " " << c.offset;
        if (range.readInto) {
            std::string into(range.size, '\0');
            EXPECT_EQ(range.size, range.readInto(&into[0])) << c.name << " " << c.offset;
            EXPECT_EQ(into, read.data) << c.name << " " << c.offset;
        }
    }
}

// A handed-out range is read from the clip it was handed out of: removing
// the file or putting another in its place does not change what it reads,
// and the new file's ranges read the new bytes.
TEST_F(RecordingStoreTest, AHandedOutRangeReadsTheClipItCameFrom) {
    const std::string path = home.file("storage/3_100.fm");
    std::ofstream(path, std::ios::binary) << std::string(300, 'a');
    const LocalStorageRange first = store->getStorageRange("3_100.fm", 0, 100);
    // Size 0 from offset 200 of 300 bytes is the last 100 bytes.
    const LocalStorageRange second = store->getStorageRange("3_100.fm", 200, 0);
    ASSERT_TRUE(first.readInto && second.readInto);
    // The removal has to come before the new write. Opening the same path for output would cut the
    // very file that the two ranges were handed out of, as the next test does on purpose.
    ASSERT_TRUE(Nv::removeFile(path));
    std::ofstream(path, std::ios::binary) << std::string(150, 'b');
    // The range is cut when it is handed out: 100 bytes asked from offset 100 of 150 leave 50.
    const LocalStorageRange replaced = store->getStorageRange("3_100.fm", 100, 100);
    ASSERT_TRUE(replaced.readInto);
    EXPECT_EQ(150, replaced.fileSize);
    struct Case {
        const LocalStorageRange* range;
        std::string bytes;
    };
    for (const Case& c : {Case{&first, std::string(100, 'a')}, Case{&second, std::string(100, 'a')},
                          Case{&replaced, std::string(50, 'b')}}) {
        std::string into(c.range->size, '\0');
        EXPECT_EQ(c.bytes.size(), c.range->readInto(&into[0]));
        EXPECT_EQ(c.bytes, into);
    }
}

// A range whose clip gave no byte when it was read (cut short after the
// range was handed out) says so on standard output, the line as it
// stands: no date in front, no line end.
TEST_F(RecordingStoreTest, ARangeThatReadsNothingSaysSoOnStandardOutput) {
    const std::string path = home.file("storage/3_100.fm");
    std::ofstream(path, std::ios::binary) << std::string(300, 'a');
    const LocalStorageRange range = store->getStorageRange("3_100.fm", 100, 100);
    ASSERT_TRUE(range.readInto);
    // Resizing works on the file in place, so the range still reads the same file and finds it
    // empty.
    std::filesystem::resize_file(path, 0);
    std::string into(range.size, '\0');
    // Starting from 1 makes sure that the 0 checked below was really returned by the read.
    size_t got = 1;
    const std::string printed = tess::test::captureStdout([&] { got = range.readInto(&into[0]); });
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(printed, "Get data from file " + path + " failed");
}

// The ranged reader plays a stored clip through the store's handed-out
// ranges record for record as through copies of the same ranges, and goes
// on to the end when the file is removed during the play.
TEST_F(RecordingStoreTest, TheClipReaderPlaysAStoredClipThroughItsRanges) {
    t_VideoHeader header{};
    header.time_base = 1000;
    header.length = 12;
    std::string data;
    std::vector<std::string> expected;
    // Each of the twelve seconds gets one key record and five others, 40 ms apart. The sizes
    // change with the second, so that a wrong offset or size cannot go unnoticed.
    for (uint32_t s = 0; s < header.length; ++s) {
        const std::string key = cliplayout::buildRecord(0x82, s * 1000, std::string(3000 + 37 * s, char('k' + s)));
        std::string others;
        for (uint32_t f = 1; f < 6; ++f) {
            others += cliplayout::buildRecord(0x80, s * 1000 + f * 40, std::string(200 * f + s, char('a' + f)));
        }
        // The offset counts from the end of the head, not from the start of the file, and must be
        // taken before this second's units are added.
        header.key_offset[s] = static_cast<uint32_t>(data.size());
        const std::string keyUnit = cliplayout::encryptUnit(kCameraKey, key);
        // The index holds the size of the encrypted unit, which may be larger than the record
        // inside it.
        header.key_size[s] = static_cast<uint32_t>(keyUnit.size());
        // The five other records are sealed together as one unit, so the reader has to decrypt it
        // and cut it up again.
        data += keyUnit + cliplayout::encryptUnit(kCameraKey, others);
        expected.push_back(key);
        std::vector<std::string> cut;
        // Playback must give the key record first and then the others one by one, as they are cut
        // from the joined text.
        cliplayout::cutRecords(others, cut);
        expected.insert(expected.end(), cut.begin(), cut.end());
    }
    const std::string path = home.file("storage/clip.fm");
    const std::string file = cliplayout::encodeClipHead(header, "video", "audio", kServerKey) + data;

    // The store as a store that only copies its ranges out.
    class CopyingStore : public LocalStorageReader {
    public:
        explicit CopyingStore(LocalStorageReader& store) : m_store(store) {}
        LocalStorageRead getStorage(const std::string& name, int64_t offset, int64_t length) override {
            return m_store.getStorage(name, offset, length);
        }

    private:
        LocalStorageReader& m_store;
    };
    CopyingStore copying(*store);
    struct Case {
        const char* what;
        LocalStorageReader* reader;
        bool removeDuringPlay;
    };
    for (const Case& c : {Case{"copies", &copying, false}, Case{"ranges", store.get(), false},
                          Case{"ranges, file removed", store.get(), true}}) {
        // The file is written anew for every case, because the last one removes it while playing.
        std::ofstream(path, std::ios::binary) << file;
        std::vector<std::string> packets;
        {
            // The destructor takes the reader out of the global registration even when an ASSERT
            // leaves the test early. It is declared before the pool, so the pool ends first, while
            // the reader is still registered.
            struct Registered {
                explicit Registered(LocalStorageReader* reader) { setLocalStorageReader(reader); }
                ~Registered() { setLocalStorageReader(nullptr); }
            } registered(c.reader);
            tess::AutoreleasePool pool;
            NetCameraFileV3* source = NetCameraFileV3::createFile(
                std::string("http://") + kDefaultLocalStorageHost + ":5", "/clip.fm", 5, kServerKey, kCameraKey, 0, 0,
                false);
            ASSERT_NE(nullptr, source) << c.what;
            source->start(0, 0, nullptr);
            // The source is complete as soon as start returns, so the test needs no waiting.
            EXPECT_EQ(NetCameraFileV3::CameraFile_Complete, source->getStatus()) << c.what;
            if (c.removeDuringPlay) {
                // The file goes after the start and before the first packet, so every packet of
                // this case is fetched after the removal.
                ASSERT_TRUE(Nv::removeFile(path));
            }
            std::string packet;
            GetPacketStatus status;
            while ((status = source->getPacket(packet)) == GetPacket_Success) {
                packets.push_back(packet);
            }
            EXPECT_EQ(GetPacket_Finished, status) << c.what;
        }
        // Equal counts are required before the loop, which uses one index for both lists.
        ASSERT_EQ(expected.size(), packets.size()) << c.what;
        for (size_t i = 0; i < packets.size(); ++i) {
            // Comparing inside ASSERT_TRUE keeps records of several thousand bytes out of the
            // failure text; the sizes are printed instead.
            ASSERT_TRUE(expected[i] == packets[i]) << c.what << ", record " << i << ": " << packets[i].size()
                                                   << " bytes, " << expected[i].size() << " expected";
        }
    }
}

// A Drive queue that just notes the clips pushed to it. The store owns the queue, so the notes go
// to a vector outside it, which must outlive the store.
class RecordingQueue : public hub::DriveQueue {
public:
    std::vector<hub::UpLoadStorage>* queued;
    explicit RecordingQueue(std::vector<hub::UpLoadStorage>* queued) : queued(queued) {}
    void start(const std::string&) override {}
    void stop() override {}
    void setEnabled(bool) override {}
    void pushUpLoadStorage(const hub::UpLoadStorage& clip) override { queued->push_back(clip); }
    void deleteUpLoadStorage(const std::string&) override {}
    void setGoogleToken(const std::string&) override {}
    void setGoogleRefreshToken(const std::string&) override {}
    void setCurFolderID(const std::string&) override {}
    std::string curFolderName() override { return "videoData"; }
};

TEST_F(RecordingStoreTest, DriveModeStagesLongClipsAndDeletesShortOnes) {
    store->setGoogleDriveMode(true);
    EXPECT_FALSE(store->getIsGoogleDrive()) << "no Drive queue registered";

    std::vector<hub::UpLoadStorage> queued;
    // The order of these declarations matters: the Drive store ends first, then the saved
    // registration, and last the vector whose address both the queue and the registered function
    // hold.
    tess::test::ScopedRegistration<hub::HubRegistry> saved(hub::registry());
    hub::registry().makeDriveQueue = [&queued] { return std::make_unique<RecordingQueue>(&queued); };
    // The new store is built after the registration, and the switch to Drive mode now holds where
    // the fixture's store refused it.
    std::unique_ptr<hub::LocalStorage> drive = makeStore();
    ASSERT_TRUE(drive->setKey(kServerKey, kCameraKey));
    drive->setGoogleDriveMode(true);
    ASSERT_TRUE(drive->getIsGoogleDrive());

    ASSERT_TRUE(drive->createCacheFile(4, streamHeader(0, 0), ""));
    ASSERT_TRUE(drive->appendCacheFile(4, true, 1, unit('k', 16)));
    ASSERT_TRUE(drive->appendCacheFile(4, true, 5001, unit('k', 16)));
    // A clip of 5 s is neither staged nor queued in Drive mode, unlike in local mode, where a
    // short clip is still kept.
    EXPECT_FALSE(drive->saveCacheToLocalStorage(4, false));
    EXPECT_TRUE(namesIn(home.file("googeldrivestorage")).empty());
    EXPECT_TRUE(queued.empty());
    // With false as the second argument the camera still has a clip after the save, so it must be
    // cleared before createCacheFile can succeed again.
    EXPECT_TRUE(drive->clearCache(4));

    ASSERT_TRUE(drive->createCacheFile(4, streamHeader(0, 0), ""));
    ASSERT_TRUE(drive->appendCacheFile(4, true, 1, unit('k', 16)));
    // The frame 60,000 ms after the first closes the clip by itself; no call to save is needed to
    // stage and queue it.
    ASSERT_TRUE(drive->appendCacheFile(4, true, 60001, unit('k', 16)));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].cameraId, 4u);
    EXPECT_EQ(queued[0].folderName, "videoData");
    EXPECT_EQ(queued[0].endTime - queued[0].startTime, 60000u);
    EXPECT_EQ(queued[0].filePath, home.path() + "/googeldrivestorage/" + queued[0].fileName);
    EXPECT_TRUE(Nv::checkIsFileExsit(queued[0].filePath));
    EXPECT_TRUE(namesIn(home.file("storage")).empty());
    EXPECT_TRUE(sent.empty()) << "Drive clips are reported by the queue after their upload";
}

} // namespace

namespace {

// The folder name follows the engine clock in the local time zone.
TEST_F(RecordingStoreTest, CurFolderNameIsTheLocalDateAndHour) {
    const char* saved = getenv("TZ");
    // The value is copied at once, because the setenv calls below may invalidate the pointer from
    // getenv. Afterwards the pointer serves just to tell an unset variable from an empty one.
    const std::string savedZone = saved ? saved : "";
    struct Case {
        const char* zone;
        int64_t unixSeconds;
        const char* name;
    };
    // The hour follows the date without a separator. The last case shows the date moving with the
    // zone: midnight UTC on 1 January 2017 is still 19:00 on 31 December in New York.
    const Case cases[] = {
        {"UTC", 1457188200, "2016-03-0514"},        // 14:30 UTC
        {"Asia/Tokyo", 1457188200, "2016-03-0523"}, // 23:30 there
        {"UTC", 1483228799, "2016-12-3123"},        // the last second of a year
        {"America/New_York", 1483228800, "2016-12-3119"},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        tess::Clock::setManual(c.unixSeconds * 1000000, 5000000000);
        // The check does not stop the test, so the clock and the time zone are put back even after
        // a mismatch.
        EXPECT_EQ(store->getCurFolderName(), c.name) << c.zone << " " << c.unixSeconds;
    }
    // The manual clock and TZ belong to the whole process and would otherwise reach the tests that
    // run afterwards.
    tess::Clock::useSystem();
    if (saved) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
}

} // namespace
