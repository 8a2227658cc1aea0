// The ranged reader on clips in this computer's store (served from memory):
// whole plays, the chunk plan, timelapse steps, counted retries, refused
// heads, thumbnails and the break-point fetch through the kept-alive queue.
#include "app/recordings/NetCameraFileService.h"

#include "app/recordings/ClipLayout.h"
#include "engine/base/AutoreleasePool.h"
#include "tests/app/recordings/ClipFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tess::test {
namespace {

// Equals the port in kStoreHost. The factory compares the two: equal numbers give a
// NetCameraFileService, while port 5 asked for by address 1 gives the source for another hub's
// store. Change one and the other must follow.
constexpr uint32_t kOwnAddress = 5;
const std::string kStoreHost = std::string("http://") + kDefaultLocalStorageHost + ":5";

// The retain() happens while the local pool is still alive, so the source outlives the pool and
// the caller owes exactly one release(). Null comes back when the factory makes nothing.
NetCameraFileService* makeSource(int offset = 0, int code = 0) {
    AutoreleasePool pool;
    NetCameraFileV3* made =
        NetCameraFileV3::createFile(kStoreHost, "/clip.fm", kOwnAddress, kTestServerKey, kTestCameraKey, offset, code, false);
    if (made) {
        made->retain();
    }
    // The cast is unchecked. It holds because host and address always carry the same number here,
    // for which the factory makes this class.
    return static_cast<NetCameraFileService*>(made);
}

// Any status but success ends the loop, a mere wait included, so a short list alone does not prove
// the end of the clip. Tests that care compare *last with GetPacket_Finished.
std::vector<std::string> drain(NetCameraFileService* source, GetPacketStatus* last) {
    std::vector<std::string> records;
    std::string packet;
    GetPacketStatus status;
    while ((status = source->getPacket(packet)) == GetPacket_Success) {
        records.push_back(packet);
    }
    *last = status;
    return records;
}

// Counts reads that begin exactly at offset, whatever their length. A retry begins at the same
// place, so it adds one to the count.
size_t readsAt(const MemoryStore& store, int64_t offset) {
    size_t n = 0;
    for (const auto& read : store.reads) {
        n += read.first == offset ? 1 : 0;
    }
    return n;
}

// A head of our own writer with the given tables, and data bytes of zeros
// up to the file's size: enough to plan, nothing to play.
std::string plannedClip(const std::vector<std::pair<uint32_t, uint32_t>>& seconds, uint16_t length, size_t dataBytes) {
    // Value initialisation zeroes both tables, so a second the caller does not give has offset 0
    // and key size 0, which the planner takes as having no key part.
    t_VideoHeader header{};
    header.time_base = 1000;
    header.length = length;
    // The loop has no bound of its own: the caller keeps the list within the header's tables. The
    // longest list used here has 70 entries.
    for (size_t s = 0; s < seconds.size(); ++s) {
        header.key_offset[s] = seconds[s].first;
        header.key_size[s] = seconds[s].second;
    }
    // Table offsets count from the end of the head, so data offset 100 lies at file position 808
    // behind a head of 708 bytes. The head is enciphered with the key makeSource passes, or the
    // source would refuse it.
    return cliplayout::encodeClipHead(header, "v", "a", kTestServerKey) + std::string(dataBytes, '\0');
}

class NetCameraFileServiceTest : public ::testing::Test {
protected:
    MemoryStore store;
    LogCapture log;
};

TEST_F(NetCameraFileServiceTest, PlaysAStoredClipRecordByRecordFromTheStartSecond) {
    TempHome home;
    const ClipSpecification spec = sampleClip(12);
    // The store knows the clip without the leading slash of the "/clip.fm" in the address.
    store.files["clip.fm"] = writeClip(spec, home.file("clip.fm")).bytes;
    for (int from : {0, 2}) {
        NetCameraFileService* raw = makeSource();
        ASSERT_NE(nullptr, raw);
        raw->start(from, 0, nullptr);
        // Complete right after start() means that everything was fetched within that call, which
        // is why drain can run without waiting for data.
        EXPECT_EQ(NetCameraFileV3::CameraFile_Complete, raw->getStatus());
        EXPECT_EQ(from, raw->getCurrentSec());
        EXPECT_EQ(spec.videoExtradata, raw->getVideoExtradata());
        EXPECT_EQ(spec.audioExtradata, raw->getAudioExtradate());
        // A one-second first chunk, then five-second ones.
        ASSERT_GE(raw->chunks().size(), 2u);
        // From second 2 the first chunk ends at 3 and the next at 8.
        EXPECT_EQ(uint64_t(from + 1), raw->chunks()[0].endSec);
        EXPECT_EQ(uint64_t(from + 6), raw->chunks()[1].endSec);
        GetPacketStatus last = 0;
        EXPECT_EQ(storedRecords(spec, static_cast<size_t>(from)), drain(raw, &last)) << from;
        EXPECT_EQ(GetPacket_Finished, last);
        raw->release();
    }
}

TEST_F(NetCameraFileServiceTest, EveryCutRecordIsLoggedWhenTheRecordLinesAreAskedFor) {
    TempHome home;
    const ClipSpecification spec = sampleClip(4);
    store.files["clip.fm"] = writeClip(spec, home.file("clip.fm")).bytes;
    const std::vector<std::string> expected = storedRecords(spec, 0);
    ASSERT_FALSE(expected.empty());
    auto recordLines = [&] {
        size_t n = 0;
        for (const std::string& line : log.lines()) {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test that does not search the rest.
            n += line.rfind("### (type=", 0) == 0 ? 1 : 0;
        }
        return n;
    };
    for (bool asked : {false, true}) {
        if (asked) {
            ::setenv("TESS_LOG_CLIP_RECORDS", "1", 1);
        }
        if (asked) {
            log.clear();
        }
        // The source is made after the variable is set and released before it is unset, so the
        // setting covers its whole life. The round that does not ask comes first and must log no
        // record line.
        NetCameraFileService* raw = makeSource();
        ASSERT_NE(nullptr, raw);
        raw->start(0, 0, nullptr);
        GetPacketStatus last = 0;
        EXPECT_EQ(expected, drain(raw, &last));
        raw->release();
        ::unsetenv("TESS_LOG_CLIP_RECORDS");
        EXPECT_EQ(asked ? expected.size() : 0u, recordLines()) << "asked " << asked;
    }
    // The first record's own fields: flags, time and payload size as stored.
    const std::string& first = expected.front();
    // Reads four bytes, highest first: 00 00 01 2C gives 300. Each goes through uint8_t because
    // char may be signed, and a byte from 0x80 up would otherwise spread ones over the higher
    // bits.
    auto be32 = [&](size_t at) {
        return static_cast<int>((uint32_t(uint8_t(first[at])) << 24) | (uint32_t(uint8_t(first[at + 1])) << 16) |
                                (uint32_t(uint8_t(first[at + 2])) << 8) | uint32_t(uint8_t(first[at + 3])));
    };
    // A stored record begins with one byte of flags, four of time and four of payload size, hence
    // the offsets 0, 1 and 5. The expected text stops at the "/" and is matched as a prefix, so
    // what follows is left open.
    const std::string line = "### (type=" + std::to_string(uint8_t(first[0])) + ",timestamp=" +
                             std::to_string(be32(1)) + ",data_size=" + std::to_string(be32(5)) + ")[" +
                             std::to_string(first.size()) + "/";
    const std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; }))
        << line;
}

TEST_F(NetCameraFileServiceTest, RecordsOfAFewBytesAtAUnitsEndAreReadAsTheWriterWroteThem) {
    // A unit's last record with a payload of 0 to 8 bytes: every one is the
    // writer's and must come out, also when the unit ends right behind it.
    TempHome home;
    for (size_t payload = 0; payload <= 8; ++payload) {
        ClipSpecification spec = sampleClip(3);
        for (auto& second : spec.seconds) {
            ClipRecord tail;
            tail.flags = 0x01;
            // Later than the record before it, so times keep rising within the second.
            tail.time = second.back().time + 20;
            tail.payload = std::string(payload, 'z');
            second.push_back(tail);
        }
        // A key frame of a few bytes alone in its unit, too.
        spec.seconds[1].front().payload = std::string(payload, 'k');
        // Each payload size replaces the file under the same name, and a new source is made for it
        // so that no head or plan of the previous size is reused.
        store.files["clip.fm"] = writeClip(spec, home.file("clip.fm")).bytes;
        NetCameraFileService* raw = makeSource();
        ASSERT_NE(nullptr, raw);
        raw->start(0, 0, nullptr);
        GetPacketStatus last = 0;
        EXPECT_EQ(storedRecords(spec), drain(raw, &last)) << payload << " payload bytes";
        EXPECT_EQ(GetPacket_Finished, last);
        raw->release();
    }
}

TEST_F(NetCameraFileServiceTest, PlansTheWorkedChunksAndRunsTheLastToTheFileEnd) {
    // Seconds start out without data. Second 1 stays that way, second 2 lies at offset 100, and
    // each later second s at 100 * s - 100, so second 69 begins at 6800, well inside the 8000 data
    // bytes.
    std::vector<std::pair<uint32_t, uint32_t>> seconds(70, {0, 0});
    seconds[0] = {0, 50};
    seconds[2] = {100, 50};
    for (uint32_t s = 3; s < 70; ++s) {
        seconds[s] = {100 * s - 100, 50};
    }
    seconds[3] = {200, 50};
    store.files["clip.fm"] = plannedClip(seconds, 70, 8000);
    const uint64_t fileSize = store.files["clip.fm"].size();
    NetCameraFileService* source = makeSource();
    source->start(2, 0, nullptr);
    const auto& chunks = source->chunks();
    ASSERT_FALSE(chunks.empty());
    // Second 2 begins at 708 + 100 = 808 and second 3 at 708 + 200 = 908. The chunk takes the
    // whole second, not just its key part of 50 bytes, and the end in the tag is exclusive.
    EXPECT_EQ("808-908", chunks[0].strTag);
    EXPECT_EQ(808u, chunks[0].startPos);
    EXPECT_EQ(100u, chunks[0].size);
    EXPECT_EQ(3u, chunks[0].endSec);
    EXPECT_EQ(1u, readsAt(store, 808));
    // From second 3 the window is five seconds: the first second from 8 on
    // whose data begins beyond second 3's key part.
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_EQ(3u, chunks[1].startSec);
    EXPECT_EQ(8u, chunks[1].endSec);
    // Second 3's key part ends at 200 + 50 = 250 and second 8 begins at 700, beyond it, so the
    // window closes at second 8 without searching further.
    EXPECT_EQ(708u + 700u, chunks[1].endPos);
    EXPECT_EQ(70u, chunks.back().endSec);
    // No table entry follows the last second, so its end comes from the size of the file: 708 +
    // 8000 = 8708.
    EXPECT_EQ(fileSize, chunks.back().endPos);
    // Every table walk stops at slot 69, though the length is 70.
    for (const auto& chunk : chunks) {
        EXPECT_LT(chunk.startSec, 70u);
    }
    EXPECT_EQ(NetCameraFileV3::CameraFile_Complete, source->getStatus());
    source->release();
}

TEST_F(NetCameraFileServiceTest, TimelapseStepsOverSecondsWithoutKeyParts) {
    std::vector<std::pair<uint32_t, uint32_t>> seconds(30, {0, 0});
    for (uint32_t s = 0; s < 30; ++s) {
        seconds[s] = {s * 100, 32};
    }
    seconds[5] = {500, 0}; // no key part
    // The length is 29 though 30 slots are filled, so second 28 is the last that may be planned.
    store.files["clip.fm"] = plannedClip(seconds, 29, 3000);
    struct Case {
        int from;
        int step;
        std::vector<uint32_t> planned;
    };
    // Stepping goes on from the second actually taken. From 1 by 4 the plan reaches 5, which has
    // no key part, moves to 6 and then counts 10, 14 and so on to 26; the next, 30, is past the
    // length. A step of 90 leaves the clip at once, so one chunk remains.
    const Case cases[] = {
        {1, 4, {1, 6, 10, 14, 18, 22, 26}},
        {40, 10, {28}}, // beyond the length: from length - 1
        {0, 90, {0}},
    };
    for (const Case& c : cases) {
        NetCameraFileService* source = makeSource();
        source->start(c.from, c.step, nullptr);
        std::vector<uint32_t> planned;
        for (const auto& chunk : source->chunks()) {
            EXPECT_TRUE(chunk.isKey);
            // Only the key part is fetched, 32 of the 100 bytes each second spans.
            EXPECT_EQ(32u, chunk.size);
            planned.push_back(chunk.startSec);
        }
        EXPECT_EQ(c.planned, planned) << c.from << " step " << c.step;
        source->release();
    }
}

TEST_F(NetCameraFileServiceTest, RetriesAChunkTwiceThenPassesOverItAndFetchesOn) {
    TempHome home;
    const ClipSpecification spec = sampleClip(8);
    const WrittenClip clip = writeClip(spec, home.file("clip.fm"));
    store.files["clip.fm"] = clip.bytes;
    // The file position where the second chunk begins. The failures are planted there and the
    // reads counted there, so the head and the other chunks stay untouched.
    const int64_t second1 = static_cast<int64_t>(cliplayout::kHeadSize + clip.offsets[1]);
    struct Case {
        int failures;
        size_t reads;
        bool secondOnePlays;
    };
    // A chunk gets three reads in all. Two failures leave the third to succeed; three use them up,
    // and nine planned failures still cause only three reads, which shows the limit.
    for (const Case& c : {Case{2, 3, true}, Case{3, 3, false}, Case{9, 3, false}}) {
        store.reads.clear();
        // Assigning the whole map drops failures left over from the case before, such as those
        // beyond the third read.
        store.failReads = {{second1, c.failures}};
        NetCameraFileService* source = makeSource();
        source->start(0, 0, nullptr);
        EXPECT_EQ(c.reads, readsAt(store, second1)) << c.failures;
        // A chunk that was given up does not stop the source: it still reaches the end and reports
        // completion.
        EXPECT_EQ(NetCameraFileV3::CameraFile_Complete, source->getStatus()) << c.failures;
        GetPacketStatus last = 0;
        const std::vector<std::string> records = drain(source, &last);
        std::vector<std::string> expected = storedRecords(spec);
        // With eight seconds the chunks are 0 to 1, 1 to 6 and 6 to 8, so losing the middle one
        // leaves second 0 and seconds 6 and 7.
        if (!c.secondOnePlays) {
            // Chunk 2 is second 1 to 6: its records are passed over.
            expected = storedRecords(ClipSpecification{{spec.seconds[0]}});
            const auto after = storedRecords(spec, 6);
            expected.insert(expected.end(), after.begin(), after.end());
        }
        EXPECT_EQ(expected, records) << c.failures;
        EXPECT_EQ(GetPacket_Finished, last);
        source->release();
    }
}

// The store holds no file, so each read of the head fails. The head gets four reads, one more than
// a chunk, and without it there is nothing to plan.
TEST_F(NetCameraFileServiceTest, AsksForAMissingHeadFourTimesThenStops) {
    NetCameraFileService* source = makeSource();
    source->start(0, 0, nullptr);
    EXPECT_EQ(4u, store.reads.size());
    EXPECT_EQ(NetCameraFileV3::CameraFile_Stopped, source->getStatus());
    std::string packet;
    EXPECT_EQ(GetPacket_Stopped, source->getPacket(packet));
    source->release();
}

TEST_F(NetCameraFileServiceTest, AHeadThatCannotServeFailsTheSourceAtOnce) {
    TempHome home;
    struct Case {
        const char* what;
        ClipSpecification spec;
    };
    ClipSpecification tooLong = sampleClip(2);
    // One more than the 70 seconds that the planning test shows to be accepted.
    tooLong.length = 71;
    ClipSpecification noTimeBase = sampleClip(2);
    noTimeBase.timeBase = 0;
    ClipSpecification foreignKey = sampleClip(2);
    // Also 16 bytes long, so the head is refused for what the key holds and not for its length.
    foreignKey.serverKey = "another 16 bytes";
    for (const Case& c : {Case{"length 71", tooLong}, Case{"time base 0", noTimeBase}, Case{"another key", foreignKey}}) {
        store.reads.clear();
        store.files["clip.fm"] = writeClip(c.spec, home.file("clip.fm")).bytes;
        NetCameraFileService* source = makeSource();
        source->start(0, 0, nullptr);
        // The head did arrive, and reading it again would give the same bytes, so there is no
        // retry as there is for a missing one.
        EXPECT_EQ(1u, store.reads.size()) << c.what;
        EXPECT_EQ(NetCameraFileV3::CameraFile_Stopped, source->getStatus()) << c.what;
        source->release();
    }
}

TEST_F(NetCameraFileServiceTest, AThumbnailGoesToTheCallbackAndIsKeptForTheNextStart) {
    TempHome home;
    const ClipSpecification spec = sampleClip(4);
    store.files["clip.fm"] = writeClip(spec, home.file("clip.fm")).bytes;
    NetCameraFileService* source = makeSource(2, 90);
    std::vector<std::string> delivered;
    auto callback = [&](NetCameraFileV3*, std::string record) { delivered.push_back(record); };
    source->start(2, 90, callback);
    ASSERT_EQ(1u, delivered.size());
    // The callback gets the key record of second 2 in its stored form, the same form getPacket
    // hands out.
    EXPECT_EQ(spec.seconds[2][0].stored(), delivered[0]);
    EXPECT_FALSE(source->getIsRunning());
    const size_t reads = store.reads.size();
    // Second 0 is asked for, yet the kept record of second 2 comes back and the store is not read.
    // The kept thumbnail is not tied to the second, so another one needs another source.
    source->start(0, 90, callback);
    ASSERT_EQ(2u, delivered.size());
    EXPECT_EQ(delivered[0], delivered[1]);
    EXPECT_EQ(reads, store.reads.size());
    source->release();
}

TEST_F(NetCameraFileServiceTest, StopThenStartPlansAgainWithoutTheHead) {
    TempHome home;
    const ClipSpecification spec = sampleClip(6);
    store.files["clip.fm"] = writeClip(spec, home.file("clip.fm")).bytes;
    NetCameraFileService* source = makeSource();
    source->start(0, 0, nullptr);
    source->stop();
    // stop() drops the plan but keeps the decoded head, which the next start() relies on.
    EXPECT_TRUE(source->chunks().empty());
    store.reads.clear();
    source->start(3, 0, nullptr);
    // The head lies at position 0, so a read there would mean it was fetched again.
    EXPECT_EQ(0u, readsAt(store, 0));
    GetPacketStatus last = 0;
    EXPECT_EQ(storedRecords(spec, 3), drain(source, &last));
    source->release();
}

TEST_F(NetCameraFileServiceTest, OneSourceReadsRangesOfFallingSizeAndReadsAgainAfterARestart) {
    // Large seconds first, then small ones: every range after the first
    // two is deciphered over the leftovers of a larger one, and the second
    // play over those of the first.
    TempHome home;
    ClipSpecification spec = sampleClip(14, 5);
    for (size_t s = 0; s < 6; ++s) {
        for (ClipRecord& record : spec.seconds[s]) {
            // The padding grows from 1500 bytes in second 0 to 2555 in second 5. Its byte value
            // differs by second, so leftovers of one range showing up in another would change the
            // compared records.
            record.payload += std::string(1500 + 211 * s, static_cast<char>(0x80 | s));
        }
    }
    store.files["clip.fm"] = writeClip(spec, home.file("clip.fm")).bytes;
    NetCameraFileService* source = makeSource();
    ASSERT_NE(nullptr, source);
    for (int from : {0, 4}) {
        source->start(from, 0, nullptr);
        GetPacketStatus last = 0;
        EXPECT_EQ(storedRecords(spec, static_cast<size_t>(from)), drain(source, &last)) << from;
        EXPECT_EQ(GetPacket_Finished, last);
        // Stopped but not released: the second round must run on the same object, with whatever
        // buffers the first left behind.
        source->stop();
    }
    source->release();
}

// A queue that keeps what it is given and answers when told.
class RecordingQueue : public KeptAliveQueue {
public:
    // Installs itself for the whole process and takes itself out in the destructor, so one must be
    // alive at a time and it must outlive the sources that use it.
    RecordingQueue() { setKeptAliveQueue(this); }
    ~RecordingQueue() override { setKeptAliveQueue(nullptr); }
    // Nothing is sent. The same index in the four lists belongs to one request, and the test
    // answers by calling the stored callback itself.
    uint64_t pushRequest(const std::string& host, const KeptAliveRequest& request, const void* owner,
                         std::function<void(const KeptAliveResponse&)> callback) override {
        hosts.push_back(host);
        requests.push_back(request);
        owners.push_back(owner);
        callbacks.push_back(std::move(callback));
        // Ids begin at 1, and lastId stays the id of the newest request.
        return ++lastId;
    }
    // Only notes the owner; stored callbacks stay in place.
    void withdrawRequests(const void* owner) override { withdrawn.push_back(owner); }
    std::vector<std::string> hosts;
    std::vector<KeptAliveRequest> requests;
    std::vector<const void*> owners;
    std::vector<std::function<void(const KeptAliveResponse&)>> callbacks;
    std::vector<const void*> withdrawn;
    uint64_t lastId = 0;
};

TEST_F(NetCameraFileServiceTest, BreakPointPlayAsksTheQueueForOneKeyPartAndDecryptsIt) {
    TempHome home;
    ClipSpecification spec = sampleClip(5);
    // An emptied second has no key part, which forces the source on to second 2.
    spec.seconds[1].clear();
    const WrittenClip clip = writeClip(spec, home.file("clip.fm"));
    store.files["clip.fm"] = clip.bytes;
    RecordingQueue queue;
    NetCameraFileService* source = makeSource(1, 80);
    std::vector<std::string> delivered;
    source->start(1, 80, [&](NetCameraFileV3*, std::string data) { delivered.push_back(data); });
    ASSERT_EQ(1u, queue.requests.size()); // second 1 has none: second 2's
    const uint32_t start = static_cast<uint32_t>(cliplayout::kHeadSize + clip.offsets[2]);
    EXPECT_EQ(start, queue.requests[0].rangeStart);
    // The end of the requested range is inclusive, as in an HTTP Range header, hence the - 1.
    // Planned chunks use an exclusive end instead.
    EXPECT_EQ(start + clip.keys[2] - 1, queue.requests[0].rangeEnd);
    EXPECT_EQ("/clip.fm", queue.requests[0].strPath);
    EXPECT_EQ(kStoreHost, queue.hosts[0]);
    KeptAliveResponse answer;
    answer.requestId = queue.lastId;
    // 206 is the HTTP status for partial content, the normal answer to a ranged request.
    answer.code = 206;
    answer.strTag = queue.requests[0].strTag;
    // These are the bytes as they lie in the file, still enciphered, so a match below also shows
    // that the source deciphered them.
    answer.strBody = clip.bytes.substr(start, clip.keys[2]);
    queue.callbacks[0](answer);
    ASSERT_EQ(1u, delivered.size());
    // Only the beginning is compared; bytes behind the record are allowed.
    EXPECT_EQ(0u, delivered[0].find(spec.seconds[2][0].stored()));
    // Unlike a thumbnail, which ends the run once delivered, this play goes on.
    EXPECT_TRUE(source->getIsRunning());
    // Taken before the release, since the source may be gone afterwards. Only the pointer's value
    // is compared.
    const void* owner = queue.owners[0];
    source->release();
    EXPECT_NE(queue.withdrawn.end(), std::find(queue.withdrawn.begin(), queue.withdrawn.end(), owner));
}

TEST_F(NetCameraFileServiceTest, StoreNamesThatWouldLeaveTheFolderAreNotRead) {
    for (const char* path : {"/..", "/."}) {
        // Nothing is retained here, so the pool keeps the source alive until the end of the round
        // and no release() is owed.
        AutoreleasePool pool;
        NetCameraFileV3* source =
            NetCameraFileV3::createFile(kStoreHost, path, kOwnAddress, kTestServerKey, kTestCameraKey, 0, 0, false);
        ASSERT_NE(nullptr, source);
        store.reads.clear();
        source->start(0, 0, nullptr);
        // No read at all, where a file that is merely missing costs four: the name is turned down
        // before the store is asked.
        EXPECT_TRUE(store.reads.empty()) << path;
        EXPECT_EQ(NetCameraFileV3::CameraFile_Stopped, source->getStatus());
    }
}

} // namespace
} // namespace tess::test
