// The fake back end's live stream and camera commands, heard from the
// client's side: the link signs in, its video connection logs in, and a
// camera view registered with the link asks for a camera's live video
// (command 83). What the view is handed (key records and stream runs, cut
// off by the video connection) is decrypted here with the openssl program
// under the account's camera key, as the view's intake would: a key record
// alone from the zero vector, the runs after it as one chain, the records
// cut where bit 7 marks them; the pictures then go through libavcodec.
#include "tests/app/net/SignInFixture.h"

#include "tests/app/net/StreamTestSupport.h"
#include "tests/support/media/MediaReference.h"
#include "tests/support/fakeserver/FakeLiveStream.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>

namespace {

using nettest::countReceived;

constexpr uint32_t kFrontDoor = 501; // type 1, switched on, address 2001
constexpr uint32_t kFrontDoorAddress = 2001;
const std::string kCameraKey = "0123456789abcdef";

using nettest::RecordingView;
using nettest::be16;
using nettest::be32;

struct Record {
    uint8_t flags = 0;
    uint32_t time = 0;
    std::string payload;
};

// The records in a run of plain text, cut as the intake cuts them; what is
// left (zero fill, a record not yet whole) stays behind.
std::vector<Record> cut(std::string plain) {
    std::vector<Record> records;
    while (plain.size() >= 10 && (static_cast<unsigned char>(plain[0]) & 0x80) != 0) {
        const uint32_t size = be32(plain, 5);
        if (plain.size() < 9 + size) {
            break;
        }
        records.push_back({static_cast<uint8_t>(plain[0]), be32(plain, 1), plain.substr(9, size)});
        plain.erase(0, 9 + size);
    }
    return records;
}

// What the view was handed, decrypted: each key record alone, and the runs
// between two key records as the one chain they are.
std::vector<Record> decryptAll(const std::vector<tess::test::ViewPacket>& taken) {
    std::vector<Record> records;
    std::string chain;
    bool started = false;
    auto endChain = [&] {
        if (started) {
            for (Record& record : cut(nettest::opensslDecrypt(kCameraKey, chain))) {
                records.push_back(std::move(record));
            }
        }
        chain.clear();
    };
    for (const auto& [data, isKey] : taken) {
        if (isKey) {
            endChain();
            const std::vector<Record> key = cut(nettest::opensslDecrypt(kCameraKey, data));
            EXPECT_EQ(key.size(), 1u) << "a key record holds one record";
            records.insert(records.end(), key.begin(), key.end());
            started = true;
        } else {
            chain += data; // a run before the first key record cannot be read
        }
    }
    endChain();
    return records;
}

class FakeBackendLiveE2E : public nettest::SignInFixture {
protected:
    void SetUp() override {
        nettest::SignInFixture::SetUp();
        fakeserver::Account scripted = application.currentAccount();
        scripted.cameraKey = kCameraKey;
        application.setAccount(scripted);
        application.setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(line);
        });
    }

    bool videoLoggedIn() { return pumpUntil([&] { return link->VideoConnectIsLoginSuccess(); }, 15); }

    void send(uint8_t cmd, const std::string& payload, int crypto = 254, uint32_t destination = 0xFFFFFFFF) {
        ASSERT_TRUE(link->sendFrame(cmd, 0, payload, crypto, destination));
    }
    // The next reply of that command after `from` frames on the bus.
    MYJson::Value replyTo(uint8_t cmd, size_t from) {
        MYJson::Value reply;
        EXPECT_TRUE(pumpUntil([&] {
            for (size_t i = from; i < recorder.frames.size(); ++i) {
                if (recorder.frames[i].getCmd() == cmd && recorder.frames[i].getType() == 1) {
                    reply = QelUtils::getJsonFromString(recorder.frames[i].getPayload());
                    return true;
                }
            }
            return false;
        })) << "a reply to command " << int(cmd);
        return reply;
    }
    MYJson::Value ask(uint8_t cmd, const std::string& payload, int crypto = 254, uint32_t destination = 0xFFFFFFFF) {
        const size_t from = recorder.frames.size();
        send(cmd, payload, crypto, destination);
        return replyTo(cmd, from);
    }
    std::vector<std::string> logged() {
        std::lock_guard<std::mutex> lock(logMutex);
        return logLines;
    }

    std::mutex logMutex;
    std::vector<std::string> logLines;
};

TEST_F(FakeBackendLiveE2E, ALiveRequestStreamsTheClipEncryptedUnderTheCameraKey) {
    std::string error;
    const auto clip = fakeserver::LiveClip::make(home.file(""), 2, &error);
    ASSERT_NE(clip, nullptr) << error;
    application.setLiveClip(clip);
    signIn();
    ASSERT_TRUE(videoLoggedIn());
    RecordingView view(static_cast<int>(kFrontDoor));
    link->setVideoPlayView(&view);

    const size_t from = recorder.frames.size();
    send(FRAME_CMD_PLAY_REQUEST, "{\"cameraId\":501,\"command\":1}");
    const MYJson::Value started = replyTo(FRAME_CMD_PLAY_REQUEST, from);
    EXPECT_EQ(started["status"].asInt(), 1);
    EXPECT_EQ(started["command"].asInt(), 1);
    // Past the first second: the next key record arrives, so the first
    // chain is whole.
    ASSERT_TRUE(pumpUntil([&] { return view.keyRecords() >= 2; }, 15));
    link->setVideoPlayView(nullptr);
    const auto taken = view.taken();
    ASSERT_FALSE(taken.empty());
    EXPECT_TRUE(taken.front().isKey) << "the stream starts with a key record";

    // The header travels in the clear on the bus: the 589-byte header with
    // the codec tags, the size and the time scale, then the parameter sets
    // and the sound's configuration, filled to 708 bytes.
    std::string header;
    for (const auto& frame : recorder.frames) {
        if (frame.getCmd() == FRAME_CMD_VIDEO_DATA && !frame.getPayload().empty() && frame.getPayload()[0] == 1) {
            header = frame.getPayload();
            EXPECT_EQ(frame.getSrc(), kFrontDoorAddress);
        }
    }
    ASSERT_GE(header.size(), 5u + 708u);
    EXPECT_EQ(be32(header, 1), kFrontDoor);
    const std::string block = header.substr(5);
    uint32_t videoTag = 0;
    uint32_t audioTag = 0;
    std::memcpy(&videoTag, block.data() + 4, 4); // big-endian on the wire
    std::memcpy(&audioTag, block.data() + 12, 4);
    EXPECT_EQ(av_codec_get_id(std::vector<const AVCodecTag*>{avformat_get_mov_video_tags(), nullptr}.data(),
                              __builtin_bswap32(videoTag)),
              AV_CODEC_ID_H264);
    EXPECT_EQ(av_codec_get_id(std::vector<const AVCodecTag*>{avformat_get_mov_audio_tags(), nullptr}.data(),
                              __builtin_bswap32(audioTag)),
              AV_CODEC_ID_AAC);
    EXPECT_EQ(be16(block, 8), 320);
    EXPECT_EQ(be16(block, 10), 240);
    EXPECT_EQ(static_cast<int>(block[16]), 1);
    EXPECT_EQ(be32(block, 17), 16000u);
    EXPECT_EQ(be16(block, 21), 1000);
    const uint16_t videoSetup = be16(block, 23);
    const uint16_t audioSetup = be16(block, 25);
    ASSERT_GE(block.size(), 589u + videoSetup + audioSetup);
    EXPECT_EQ(block.substr(589, videoSetup), clip->videoSetup());
    EXPECT_EQ(block.substr(589 + videoSetup, audioSetup), clip->audioSetup());

    // The records come out as the clip holds them, in order: a key frame
    // first, pictures and sound interleaved.
    const std::vector<Record> records = decryptAll(taken);
    ASSERT_GE(records.size(), 20u);
    ASSERT_LE(records.size(), clip->records().size()) << "within the clip's first pass";
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].flags, clip->records()[i].flags) << i;
        EXPECT_EQ(records[i].time, clip->records()[i].time) << i;
        EXPECT_EQ(records[i].payload, clip->records()[i].payload) << i;
    }
    EXPECT_EQ(records.front().flags, 0x82);
    std::vector<std::string> units;
    size_t sounds = 0;
    for (const Record& record : records) {
        if ((record.flags & 0x01) == 0) {
            units.push_back(record.payload);
        } else {
            ++sounds;
            EXPECT_EQ(static_cast<unsigned char>(record.payload[0]), 0xFF) << "an ADTS frame";
        }
    }
    EXPECT_GT(sounds, 0u);
    tess::test::media::VideoDecode pictures;
    ASSERT_TRUE(tess::test::media::decodeH264Units(clip->videoSetup(), units, &pictures));
    EXPECT_EQ(pictures.pictures.size(), units.size()) << "every access unit is a picture";
    EXPECT_EQ(pictures.width, 320);
    EXPECT_EQ(pictures.height, 240);

    EXPECT_GE(application.liveRecordsSent(), records.size());
    // The stop ends the stream.
    EXPECT_EQ(application.liveStreams(), 1u);
    EXPECT_EQ(ask(FRAME_CMD_PLAY_REQUEST, "{\"cameraId\":501,\"command\":3}")["status"].asInt(), 1);
    EXPECT_EQ(application.liveStreams(), 0u);
    bool loggedStart = false;
    for (const std::string& line : logged()) {
        loggedStart = loggedStart || line == "received 83 request from 1001 to 4294967295, 28 bytes: "
                                             "{\"cameraId\":501,\"command\":1}";
    }
    EXPECT_TRUE(loggedStart);
}

// A stream nobody keeps alive, and one whose camera is switched off, end
// with the stream signal on the primary link.
TEST_F(FakeBackendLiveE2E, AStreamEndsWithTheSignalWhenNotKeptOrItsCameraIsSwitchedOff) {
    std::string error;
    // A clip of its own would cost a second: four pictures of the test's own.
    const std::string au = std::string("\0\0\0\1\x09\xf0", 6);
    const std::string parameterSets = std::string("\0\0\0\1\x67\x42\0\0\0\1\x68\xce", 12);
    const std::string idr = std::string("\0\0\0\1\x65\x88", 6);
    const auto clip = fakeserver::LiveClip::fromStreams(au + parameterSets + idr + au + idr, "", 2, 16, 16);
    ASSERT_NE(clip, nullptr);
    application.setLiveClip(clip);
    application.setStreamTimeout(std::chrono::milliseconds(300));
    signIn();
    ASSERT_TRUE(videoLoggedIn());

    auto signals = [&] {
        size_t count = 0;
        for (const auto& frame : recorder.frames) {
            if (frame.getCmd() == FRAME_CMD_PLAY_REQUEST && frame.getType() == 0) {
                const MYJson::Value signal = QelUtils::getJsonFromString(frame.getPayload());
                EXPECT_EQ(signal["signal"].asInt(), 1);
                EXPECT_EQ(signal["cameraId"].asUInt(), kFrontDoor);
                ++count;
            }
        }
        return count;
    };
    EXPECT_EQ(ask(FRAME_CMD_PLAY_REQUEST, "{\"cameraId\":501,\"command\":1}")["status"].asInt(), 1);
    ASSERT_TRUE(pumpUntil([&] { return signals() == 1; })) << "no keep-alive within the time-out";
    EXPECT_EQ(application.liveStreams(), 0u);

    application.setStreamTimeout(std::chrono::seconds(60));
    EXPECT_EQ(ask(FRAME_CMD_PLAY_REQUEST, "{\"cameraId\":501,\"command\":1}")["status"].asInt(), 1);
    EXPECT_EQ(ask(FRAME_CMD_PLAY_REQUEST, "{\"cameraId\":501,\"command\":2}")["status"].asInt(), 1);
    // The switch-off as the camera view sends it: the record as listed,
    // "is_live" 0 in its parameters text, "cameraId" added, plain, to the camera.
    const MYJson::Value edited = ask(FRAME_CMD_CAMERA_EDIT,
                                     "{\"id\":501,\"cameraId\":501,\"name\":\"Front door\",\"type\":1,\"addr_id\":2001,"
                                     "\"parameters\":\"{\\\"firmware\\\":\\\"1.0.0\\\",\\\"is_live\\\":0,"
                                     "\\\"serial_number\\\":\\\"TV1-0501\\\"}\"}",
                                     253, kFrontDoorAddress);
    EXPECT_EQ(edited["status"].asInt(), 1);
    EXPECT_TRUE(pumpUntil([&] { return signals() == 2; })) << "the switch-off ends the stream";
    EXPECT_EQ(application.liveStreams(), 0u);
    const MYJson::Value refused = ask(FRAME_CMD_PLAY_REQUEST, "{\"cameraId\":501,\"command\":1}");
    EXPECT_EQ(refused["status"].asInt(), 0) << "a switched-off camera has no stream";
    EXPECT_EQ(refused["code"].asUInt(), 144u);
    const std::string parameters = application.currentAccount().cameras[0]["parameters"].asString();
    EXPECT_NE(parameters.find("\"is_live\":0"), std::string::npos) << parameters;
}

// Each of the camera view's other commands, answered as the camera and the
// service answer them.
TEST_F(FakeBackendLiveE2E, TheCameraCommandsAreAnsweredFromTheAccount) {
    const std::string script = R"({"recordings":[
        {"camera_id":501,"start_time":1000000,"end_time":1060000,"filename":"a.mp4","bucket":"b"},
        {"camera_id":501,"start_time":3000000,"end_time":3060000,"filename":"c.mp4","bucket":"b"},
        {"camera_id":502,"start_time":2000000,"end_time":2060000,"filename":"x.mp4","bucket":"b"},
        {"camera_id":501,"start_time":2000000,"end_time":2060000,"filename":"b.mp4","bucket":"b"}],
      "events":[
        {"id":1,"camera_id":501,"unixTimeStamp":300,"name":"camera offline"},
        {"id":2,"camera_id":501,"unixTimeStamp":400,"name":"camera online"},
        {"id":3,"camera_id":501,"unixTimeStamp":450,"name":"motion"},
        {"id":4,"camera_id":501,"unixTimeStamp":500,"name":"camera offline"},
        {"id":5,"camera_id":502,"unixTimeStamp":350,"name":"camera offline"}]})";
    ASSERT_TRUE(application.loadAccount(script));
    signIn();

    struct Case {
        uint8_t cmd;
        std::string payload;
        int crypto;
        uint32_t destination;
        int status;
    };
    const std::vector<Case> cases = {
        {FRAME_CMD_CAMERA_PAN_TILT, "{\"cameraId\":501,\"direction\":1}", 253, kFrontDoorAddress, 1},
        {FRAME_CMD_CAMERA_PAN_TILT, "{\"cameraId\":501,\"direction\":5}", 253, kFrontDoorAddress, 0},
        {FRAME_CMD_CAMERA_PAN_TILT, "{\"cameraId\":999,\"direction\":4}", 253, kFrontDoorAddress, 0},
        {FRAME_CMD_PLAYER_SOUND, std::string("\x01\xff\xf1\x60\x40", 5), 253, kFrontDoorAddress, 1},
        {FRAME_CMD_PLAYER_SOUND, std::string("\x02", 1), 253, kFrontDoorAddress, 1},
        {FRAME_CMD_PLAYER_SOUND, std::string("\x01", 1), 253, kFrontDoorAddress, 0},
        {FRAME_CMD_CAMERA_COMMAND, "{\"command\":2}", 253, kFrontDoorAddress, 1},
        {FRAME_CMD_CAMERA_COMMAND, "{\"command\":7}", 253, kFrontDoorAddress, 1},
        {FRAME_CMD_CAMERA_COMMAND, "{\"command\":9}", 253, kFrontDoorAddress, 0},
        {FRAME_CMD_CAMERA_COMMAND, "{\"command\":2}", 253, 2999, 0},
        {FRAME_CMD_PLAY_REQUEST, "{\"cameraId\":999,\"command\":1}", 254, 0xFFFFFFFF, 0},
        {FRAME_CMD_CAMERA_EDIT, "{\"cameraId\":999,\"parameters\":\"{}\"}", 253, kFrontDoorAddress, 0},
        {FRAME_CMD_CAMERA_EDIT, "{\"cameraId\":503,\"password\":\"admin\",\"parameters\":\"{}\"}", 253, 2003, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(c.cmd, c.payload, c.crypto, c.destination)["status"].asInt(), c.status)
            << int(c.cmd) << " " << c.payload;
    }
    const MYJson::Value card = ask(FRAME_CMD_CAMERA_COMMAND, "{\"command\":10}", 253, kFrontDoorAddress);
    EXPECT_EQ(card["status"].asInt(), 1);
    EXPECT_EQ(card["command"].asInt(), 10);
    EXPECT_FALSE(card["exist"].asBool()) << "the camera keeps nothing on a card";

    // Recordings of camera 501 within the span, oldest first, two at most.
    const MYJson::Value list = ask(FRAME_CMD_ARCHIVE,
                                   "{\"end\":3000000,\"start\":1000000,\"Limit\":2,\"cameraId\":501,"
                                   "\"ScanIndexForward\":true,\"tag\":\"updateRecording\"}");
    EXPECT_EQ(list["status"].asInt(), 1);
    EXPECT_EQ(list["tag"].asString(), "updateRecording");
    EXPECT_EQ(list["cameraId"].asUInt(), kFrontDoor);
    EXPECT_EQ(list["start"].asInt64(), 1000000) << "the window's start comes back";
    EXPECT_EQ(list["end"].asInt64(), 3000000) << "and its end";
    ASSERT_EQ(list["data"]["Items"].size(), 2u);
    EXPECT_EQ(list["data"]["Items"][0]["filename"].asString(), "a.mp4");
    EXPECT_EQ(list["data"]["Items"][1]["filename"].asString(), "b.mp4");
    const MYJson::Value newest = ask(FRAME_CMD_ARCHIVE,
                                     "{\"end\":9000000,\"start\":0,\"Limit\":1,\"cameraId\":501,"
                                     "\"ScanIndexForward\":false,\"tag\":\"x\"}");
    ASSERT_EQ(newest["data"]["Items"].size(), 1u);
    EXPECT_EQ(newest["data"]["Items"][0]["filename"].asString(), "c.mp4");

    // Offline events newest first ("dir" false), of the kinds asked for.
    const MYJson::Value events = ask(FRAME_CMD_EVENT_GET_LIST,
                                     "{\"cameraId\":501,\"dir\":false,\"from\":0,\"to\":1000,"
                                     "\"type\":[\"camera offline\",\"camera online\"],\"tag\":\"OfflineEvents\","
                                     "\"Limit\":120}");
    EXPECT_EQ(events["status"].asInt(), 1);
    EXPECT_EQ(events["tag"].asString(), "OfflineEvents");
    EXPECT_EQ(events["from"].asInt(), 0);
    EXPECT_EQ(events["to"].asInt(), 1000);
    EXPECT_EQ(events["Limit"].asInt(), 120);
    std::vector<int> ids;
    for (const auto& event : events["eventList"]) {
        ids.push_back(event["id"].asInt());
    }
    EXPECT_EQ(ids, (std::vector<int>{4, 2, 1}));
    const MYJson::Value motion = ask(FRAME_CMD_EVENT_GET_LIST,
                                     "{\"cameraId\":501,\"dir\":true,\"from\":400,\"to\":500,"
                                     "\"type\":[\"motion\",\"sound\"],\"tag\":\"CurVideoData\"}");
    ASSERT_EQ(motion["eventList"].size(), 1u);
    EXPECT_EQ(motion["eventList"][0]["id"].asInt(), 3);

    // The day lists' form: one UTC day of the account's events in its
    // order, a page at a time after the last id, or one camera's; the date
    // comes back with them.
    auto idsOf = [](const MYJson::Value& reply) {
        std::vector<int> found;
        for (const auto& event : reply["eventList"]) {
            found.push_back(event["id"].asInt());
        }
        return found;
    };
    const MYJson::Value day =
        ask(FRAME_CMD_EVENT_GET_LIST, "{\"date\":\"1970-01-01\",\"dir\":false,\"limit\":3}");
    EXPECT_EQ(day["date"].asString(), "1970-01-01");
    EXPECT_EQ(idsOf(day), (std::vector<int>{1, 2, 3}));
    const MYJson::Value page = ask(FRAME_CMD_EVENT_GET_LIST,
                                   "{\"compare\":true,\"date\":\"1970-01-01\",\"dir\":false,\"eventId\":3,\"limit\":60}");
    EXPECT_EQ(idsOf(page), (std::vector<int>{4, 5}));
    const MYJson::Value camera = ask(FRAME_CMD_EVENT_GET_LIST,
                                     "{\"cameraId\":502,\"date\":\"1970-01-01\",\"dir\":false,\"limit\":60}");
    EXPECT_EQ(idsOf(camera), (std::vector<int>{5}));
    EXPECT_TRUE(idsOf(ask(FRAME_CMD_EVENT_GET_LIST, "{\"date\":\"1970-01-02\",\"limit\":60}")).empty());

    // One line per command, the camera commands with what they carried.
    const std::vector<std::string> lines = logged();
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line == text; });
    };
    EXPECT_TRUE(has("received 40 request from 1001 to 2001, 30 bytes: {\"cameraId\":501,\"direction\":1}"));
    EXPECT_TRUE(has("received 80 request from 1001 to 2001, 1 bytes: sound 2"));
    EXPECT_EQ(countReceived(application, FRAME_CMD_PLAYER_SOUND), 3u);
    EXPECT_TRUE(has("received 34 request from 1001 to 2003, 53 bytes: "
                    "{\"cameraId\":503,\"parameters\":\"{}\",\"password\":\"***\"}"));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << "a password in the log: " << line;
        EXPECT_EQ(line.find("admin"), std::string::npos) << "a camera's password in the log: " << line;
    }
}

} // namespace
