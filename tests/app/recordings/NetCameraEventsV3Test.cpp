// The recording playlist over clips in this computer's store (served from
// memory, written by the python writer): file-after-file history play with
// one file callback per file, the next file opened 20 s before the end,
// timelapse look-ahead, the list rules, break-point and thumbnail starts
// and the stop and reset states. The request queue and the time-out
// restart run against real peers in NetCameraEventsV3E2ETest.
#include "app/recordings/NetCameraEventsV3.h"

#include "tests/app/recordings/ClipFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

constexpr uint32_t kOwnAddress = 5;
const std::string kStoreHost = std::string("http://") + kDefaultLocalStorageHost + ":5";

VideoRecordData recording(const std::string& path, const std::string& host = kStoreHost) {
    VideoRecordData data;
    data.url = path;
    data.host = host;
    return data;
}

// A clip whose records tell it apart from others: each payload starts
// with the mark.
ClipSpecification markedClip(int seconds, const std::string& mark) {
    ClipSpecification spec = sampleClip(seconds, 2);
    for (auto& second : spec.seconds) {
        for (auto& record : second) {
            record.payload = mark + record.payload;
        }
    }
    return spec;
}

struct Drained {
    std::vector<std::string> packets;
    int last = 0;
};

// Reads until the playlist answers neither a packet nor "wait"; the local
// store answers at once, so a bounded number of polls ends every play.
Drained drain(NetCameraEventsV3* playlist) {
    Drained out;
    std::string packet;
    for (int polls = 0; polls < 100000; ++polls) {
        packet.clear();
        out.last = playlist->getPacket(packet);
        if (out.last == GetPacket_Success) {
            out.packets.push_back(packet);
        } else if (out.last != GetPacket_Waiting && out.last != GetPacket_Starting) {
            break;
        }
    }
    return out;
}

class NetCameraEventsV3Test : public ::testing::Test {
protected:
    void SetUp() override {
        playlist = NetCameraEventsV3::getInstance();
        playlist->setServerKey(kTestServerKey);
        playlist->setCameraKey(kTestCameraKey);
    }
    void TearDown() override {
        playlist->clearAll();
        playlist->setCallback(nullptr);
    }

    void store(const std::string& name, const ClipSpecification& spec) {
        store_.files[name] = writeClip(spec, home.file(name)).bytes;
        ASSERT_FALSE(store_.files[name].empty()) << name;
    }
    NetCameraEventsV3::CameraEvent entry(size_t index) const {
        return *std::next(playlist->entries().begin(), static_cast<long>(index));
    }

    TempHome home;
    MemoryStore store_;
    LogCapture log;
    NetCameraEventsV3* playlist = nullptr;
};

TEST_F(NetCameraEventsV3Test, PlaysTheListFileAfterFileWithOneCallbackPerFile) {
    const ClipSpecification first = markedClip(4, "A");
    ClipSpecification second = markedClip(3, "B");
    second.videoExtradata = std::string("\x01\x4d\x00\x28", 4);
    store("a.fm", first);
    store("b.fm", second);
    struct Call {
        std::string url;
        uint16_t length;
        std::string videoExtradata;
        bool hasFile;
    };
    std::vector<Call> calls;
    playlist->setCallback([&](NetCameraEventsV3::CameraEvent event, t_VideoHeader header, std::string video,
                              std::string) { calls.push_back({event.strUrl, header.length, video, event.file != nullptr}); });
    playlist->updateCacheList({recording("/a.fm"), recording("/b.fm")});

    struct Case {
        int index;
        int offset;
        std::vector<std::string> expected;
    };
    std::vector<std::string> whole = storedRecords(first);
    const std::vector<std::string> rest = storedRecords(second);
    whole.insert(whole.end(), rest.begin(), rest.end());
    const Case cases[] = {{1, 0, whole}, {2, 1, storedRecords(second, 1)}};
    for (const Case& c : cases) {
        calls.clear();
        playlist->restart(kOwnAddress, c.index, c.offset, 0, false);
        EXPECT_TRUE(playlist->IsRunning());
        EXPECT_EQ(1, playlist->getPlayMode());
        const Drained played = drain(playlist);
        EXPECT_EQ(c.expected, played.packets) << c.index;
        EXPECT_EQ(NetCameraEventsV3::GetPacket_EndOfList, played.last);
        std::string packet;
        EXPECT_EQ(NetCameraEventsV3::GetPacket_EndOfList, playlist->getPacket(packet));
        const size_t files = c.index == 1 ? 2 : 1;
        ASSERT_EQ(files, calls.size()) << c.index;
        EXPECT_EQ("/b.fm", calls.back().url);
        EXPECT_EQ(3u, calls.back().length);
        EXPECT_EQ(second.videoExtradata, calls.back().videoExtradata);
        EXPECT_FALSE(calls.back().hasFile); // the callback gets a copy without the source
        if (files == 2) {
            EXPECT_EQ("/a.fm", calls.front().url);
            EXPECT_EQ(first.videoExtradata, calls.front().videoExtradata);
        }
    }
    // The same list again keeps the sources opened for it.
    const NetCameraFileV3* opened = entry(0).file;
    playlist->updateCacheList({recording("/a.fm"), recording("/b.fm")});
    EXPECT_EQ(opened, entry(0).file);
    EXPECT_TRUE(log.contains("NetCameraEventsV3::updateCacheList 1"));
}

TEST_F(NetCameraEventsV3Test, OpensTheNextFileWhenLessThanTwentySecondsRemain) {
    // A file of 60 s at 1000 units per second whose records stand at 0,
    // 40999 and 41000: 41 whole seconds gone leave 19.
    ClipSpecification spec;
    spec.length = 60;
    const uint32_t times[] = {0, 40999, 41000};
    for (uint32_t time : times) {
        ClipRecord record;
        record.flags = 0x02;
        record.time = time;
        record.payload = "frame at " + std::to_string(time);
        spec.seconds.push_back({record});
    }
    store("long.fm", spec);
    store("next.fm", markedClip(2, "N"));
    playlist->updateCacheList({recording("/long.fm"), recording("/next.fm")});
    playlist->restart(kOwnAddress, 1, 0, 0, false);
    ASSERT_NE(nullptr, entry(0).file);
    std::string packet;
    for (uint32_t time : times) {
        int status = GetPacket_Waiting;
        for (int polls = 0; polls < 1000 && status != GetPacket_Success; ++polls) {
            status = playlist->getPacket(packet);
        }
        ASSERT_EQ(GetPacket_Success, status) << time;
        EXPECT_EQ(time >= 41000, entry(1).file != nullptr) << time;
    }
}

TEST_F(NetCameraEventsV3Test, TimelapseKeepsTheCurrentAndTheNextSourceStarted) {
    store("a.fm", markedClip(6, "A"));
    store("b.fm", markedClip(6, "B"));
    store("c.fm", markedClip(6, "C"));
    playlist->updateCacheList({recording("/a.fm"), recording("/b.fm"), recording("/c.fm")});
    playlist->restart(kOwnAddress, 1, 0, 2, false);
    EXPECT_EQ(2, playlist->getPlayMode());
    EXPECT_EQ(2u, playlist->getFastSec());
    std::string packet;
    int status = GetPacket_Waiting;
    for (int polls = 0; polls < 1000 && status != GetPacket_Success; ++polls) {
        status = playlist->getPacket(packet);
    }
    ASSERT_EQ(GetPacket_Success, status);
    EXPECT_NE(nullptr, entry(0).file);
    EXPECT_NE(nullptr, entry(1).file);
    EXPECT_EQ(nullptr, entry(2).file);
    // One key picture per step: seconds 0, 2 and 4 of each file.
    const Drained rest = drain(playlist);
    EXPECT_EQ(NetCameraEventsV3::GetPacket_EndOfList, rest.last);
    EXPECT_EQ(8u, rest.packets.size());
}

TEST_F(NetCameraEventsV3Test, ReplacesAListThatDiffersInCountFirstOrLastPath) {
    store("a.fm", markedClip(2, "A"));
    const std::vector<VideoRecordData> shown = {recording("/a.fm"), recording("/m.fm"), recording("/z.fm")};
    struct Case {
        const char* what;
        std::vector<VideoRecordData> list;
        bool kept;
    };
    const Case cases[] = {
        {"a middle item differs", {recording("/a.fm"), recording("/other.fm"), recording("/z.fm")}, true},
        {"one more", {recording("/a.fm"), recording("/m.fm"), recording("/z.fm"), recording("/z.fm")}, false},
        {"another first", {recording("/b.fm"), recording("/m.fm"), recording("/z.fm")}, false},
        {"another last", {recording("/a.fm"), recording("/m.fm"), recording("/y.fm")}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        playlist->clearAll();
        playlist->updateCacheList(shown);
        playlist->restart(kOwnAddress, 1, 0, 0, false);
        ASSERT_NE(nullptr, entry(0).file) << c.what;
        playlist->updateCacheList(c.list);
        EXPECT_EQ(c.kept ? shown.size() : c.list.size(), playlist->entries().size()) << c.what;
        if (c.kept) {
            EXPECT_EQ("/m.fm", entry(1).strUrl) << c.what;
            EXPECT_NE(nullptr, entry(0).file) << c.what;
            EXPECT_EQ(1, playlist->getCurPlayIndex()) << c.what;
        } else {
            EXPECT_EQ(-1, playlist->getCurPlayIndex()) << c.what;
            EXPECT_EQ(nullptr, playlist->getCurCache()) << c.what;
            for (const auto& event : playlist->entries()) {
                EXPECT_EQ(nullptr, event.file) << c.what;
            }
        }
    }
}

TEST_F(NetCameraEventsV3Test, AnswersEightWhenThereIsNothingToPlay) {
    std::string packet;
    EXPECT_FALSE(playlist->IsRunning());
    EXPECT_EQ(-1, playlist->getCurPlayIndex());
    EXPECT_EQ(2, playlist->getPreloadCount());
    EXPECT_EQ(GetPacket_Finished, playlist->getPacket(packet)); // before any play
    const t_VideoHeader header = playlist->getHeader();
    EXPECT_EQ(std::string(sizeof header, '\0'), std::string(reinterpret_cast<const char*>(&header), sizeof header));
    EXPECT_EQ("", playlist->getVideoExtradata());
    EXPECT_EQ("", playlist->getAudioExtradate());
    EXPECT_EQ("", playlist->getArchive().strUrl);

    playlist->restart(kOwnAddress, 1, 0, 0, false);
    EXPECT_EQ(GetPacket_Finished, playlist->getPacket(packet)); // an empty list

    store("a.fm", markedClip(2, "A"));
    for (int index : {0, 3}) {
        playlist->clearAll();
        playlist->updateCacheList({recording("/a.fm"), recording("/a.fm")});
        playlist->restart(kOwnAddress, index, 0, 0, false);
        EXPECT_EQ(nullptr, playlist->getCurCache()) << index;
        EXPECT_EQ(GetPacket_Finished, playlist->getPacket(packet)) << index;
    }
    // A source that cannot be made (an address that does not parse) is
    // passed over; at the last entry the answer is 8.
    playlist->clearAll();
    playlist->updateCacheList({recording("/a.fm", "no-scheme"), recording("/a.fm", "no-scheme")});
    playlist->restart(kOwnAddress, 1, 0, 0, false);
    EXPECT_EQ(GetPacket_Finished, playlist->getPacket(packet));
    EXPECT_EQ(2, playlist->getCurPlayIndex());
}

// A clip the store cannot give is passed over as before; the end of the
// list tells whether the last file ended so, rather than by being played
// to its end.
TEST_F(NetCameraEventsV3Test, TheEndOfTheListTellsWhetherTheLastClipCouldNotBeFetched) {
    store("a.fm", markedClip(2, "A"));
    struct Case {
        std::vector<std::string> paths;
        size_t packets;
        bool fetchFailed;
    };
    const size_t whole = storedRecords(markedClip(2, "A")).size();
    const Case cases[] = {
        {{"/a.fm"}, whole, false},
        {{"/gone.fm"}, 0, true},
        {{"/a.fm", "/gone.fm"}, whole, true},
        {{"/gone.fm", "/a.fm"}, whole, false},
    };
    for (const Case& c : cases) {
        playlist->clearAll();
        std::vector<VideoRecordData> list;
        for (const std::string& path : c.paths) {
            list.push_back(recording(path));
        }
        playlist->updateCacheList(list);
        playlist->restart(kOwnAddress, 1, 0, 0, false);
        const Drained played = drain(playlist);
        EXPECT_EQ(NetCameraEventsV3::GetPacket_EndOfList, played.last) << c.paths.size();
        EXPECT_EQ(c.packets, played.packets.size()) << c.paths.front();
        EXPECT_EQ(c.fetchFailed, playlist->getFetchFailed()) << c.paths.front() << " " << c.paths.back();
        playlist->restart(kOwnAddress, 1, 0, 0, false);
        EXPECT_FALSE(playlist->getFetchFailed()) << "a new start forgets it";
    }
}

TEST_F(NetCameraEventsV3Test, StopKeepsTheSourcesAndClearAllDropsThem) {
    store("a.fm", markedClip(3, "A"));
    playlist->updateCacheList({recording("/a.fm")});
    playlist->restart(kOwnAddress, 1, 2, 0, false);
    playlist->setSDPlayNoFile(true);
    ASSERT_NE(nullptr, entry(0).file);
    EXPECT_EQ(2, entry(0).offset);
    EXPECT_TRUE(playlist->getStartPlay());
    playlist->stop();
    EXPECT_FALSE(playlist->IsRunning());
    EXPECT_FALSE(playlist->getStartPlay());
    EXPECT_FALSE(playlist->getSDPlayNoFile());
    ASSERT_NE(nullptr, entry(0).file);
    EXPECT_FALSE(entry(0).file->getIsRunning());
    EXPECT_EQ(0, entry(0).offset);
    std::string packet;
    EXPECT_EQ(GetPacket_Finished, playlist->getPacket(packet));
    playlist->stop(); // harmless twice
    playlist->clearAll();
    EXPECT_TRUE(playlist->entries().empty());
    EXPECT_EQ(-1, playlist->getCurPlayIndex());
}

TEST_F(NetCameraEventsV3Test, BreakPointPlayRefusesOffsetsOutsideTheFileAndIndexesOutsideTheList) {
    const std::vector<VideoRecordData> list = {recording("/a.fm"), recording("/b.fm")};
    struct Case {
        int index;
        int offset;
        const char* logged; // nullptr: accepted
        bool started;
    };
    const Case cases[] = {
        {1, -1, "error offset < 0 || offset > 70 strUrl:/a.fm curPlayIndex:1", false},
        {1, 71, "error offset < 0 || offset > 70 strUrl:/a.fm curPlayIndex:1", false},
        {0, 70, "error strUrl:/a.fm curPlayIndex:0", true},
        {3, 0, "error strUrl:/a.fm curPlayIndex:3", true},
        {1, 70, "strUrl:/a.fm curPlayIndex:1", true},
    };
    for (const Case& c : cases) {
        playlist->clearAll();
        log.clear();
        const int modeBefore = playlist->getPlayMode();
        playlist->getVideoData(list, kOwnAddress, kStoreHost, "/a.fm", c.index, c.offset, nullptr, false);
        EXPECT_TRUE(log.contains(c.logged)) << c.index << " " << c.offset;
        EXPECT_EQ(c.started, playlist->IsRunning()) << c.index << " " << c.offset;
        EXPECT_EQ(c.started ? 3 : modeBefore, playlist->getPlayMode()) << c.index << " " << c.offset;
        if (c.started) {
            EXPECT_EQ(0, playlist->getPreloadCount());
            std::string packet;
            EXPECT_EQ(GetPacket_Finished, playlist->getPacket(packet)); // break-point data goes to the callback
        }
    }
    // The same file from the same second again changes nothing.
    const NetCameraFileV3* source = entry(0).file;
    ASSERT_NE(nullptr, source);
    log.clear();
    playlist->getVideoData(list, kOwnAddress, kStoreHost, "/a.fm", 1, 70, nullptr, false);
    EXPECT_EQ(source, entry(0).file);
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(std::string::npos, line.find("strUrl:")) << line;
    }
}

TEST_F(NetCameraEventsV3Test, AMotionThumbnailSourceIsReusedForItsPathAndReplacedForAnother) {
    const ClipSpecification spec = markedClip(4, "T");
    store("a.fm", spec);
    store("b.fm", markedClip(4, "U"));
    std::vector<std::string> thumbnails;
    const auto collect = [&](NetCameraFileV3*, std::string data) { thumbnails.push_back(data); };
    EXPECT_FALSE(playlist->getMotionVideoData(kOwnAddress, kStoreHost, "/a.fm", 0, 71, collect, false));
    EXPECT_FALSE(playlist->getMotionVideoData(kOwnAddress, kStoreHost, "/a.fm", 0, -1, collect, false));
    EXPECT_EQ(nullptr, playlist->motionSource());
    EXPECT_FALSE(playlist->IsRunning());

    ASSERT_TRUE(playlist->getMotionVideoData(kOwnAddress, kStoreHost, "/a.fm", 0, 2, collect, false));
    EXPECT_TRUE(playlist->IsRunning());
    const NetCameraFileV3* first = playlist->motionSource();
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(1u, thumbnails.size());
    EXPECT_EQ(0u, thumbnails[0].find(spec.seconds[2][0].stored()));
    ASSERT_TRUE(playlist->getMotionVideoData(kOwnAddress, kStoreHost, "/a.fm", 0, 2, collect, false));
    EXPECT_EQ(first, playlist->motionSource());
    EXPECT_EQ(2u, thumbnails.size());
    ASSERT_TRUE(playlist->getMotionVideoData(kOwnAddress, kStoreHost, "/b.fm", 0, 1, collect, false));
    EXPECT_EQ("/b.fm", playlist->motionSource()->getPath());
    EXPECT_TRUE(log.contains("m_BreakPointDownload2->getUrl() /a.fm  strUrl /b.fm"));
    EXPECT_EQ(3u, thumbnails.size());
    playlist->clearAll();
    EXPECT_EQ(nullptr, playlist->motionSource());
}

} // namespace
} // namespace tess::test
