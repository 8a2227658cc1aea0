// The alarm clip recorder on uploads made by gst-launch-1.0 (H.264 and AAC
// in MP4, MJPEG in AVI, raw H.264), cut short, and on what it must refuse
// (a playlist and a concat list naming another file, a text, an upload over
// 64 MiB, codec set-up data too long for the clip head). Written clips are
// read by an independent python3 reader over openssl, compared with a
// straight demux of the upload, decoded, and their tags checked against
// mediainfo. Both files are gone once a recording has ended.
#include "app/hub/ftp/AlarmRecorder.h"

#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/recordings/ClipLayout.h"
#include "tests/app/hub/HexText.h"
#include "tests/support/Paths.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"
#include "tests/support/media/ClipPackets.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

extern "C" {
#include <libavutil/macros.h>
}

namespace hub {
namespace {

namespace media = tess::test::media;

// Each upload test copies a source file into the home's cache, runs a RecordCameraFtpFile on it,
// and judges the result by what reaches RecorderLink. A recorded clip arrives as one hand-over, a
// refused upload as one frame in the link's session, and handover() and refusedAsMotion() each
// also check that the other did not happen. The link takes the clip's bytes during the hand-over,
// because both files are gone when record() returns; read() then passes those bytes to the python
// reader with the two keys. A link serves one upload, so tests that loop over files call
// freshLink() before each record(). The last test needs no link: it checks the header and record
// readers on known bytes.
const std::string kServerKey = "0123456789abcdef";
const std::string kCameraKey = "fedcba9876543210";
// In milliseconds: record() puts the same instant into the upload's name as 1700000100 seconds,
// and the expected start times are this value less whole multiples of 1000.
constexpr uint64_t kLoginTime = 1700000100000ull;

using hub::test::hex;
using hub::test::unhex;

// A file that cannot be opened gives an empty string and no error, so callers that need content
// check the size or the parsed result.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Handover {
    std::string path;
    unsigned cameraId = 0;
    uint64_t startTime = 0;
    uint64_t endTime = 0;
    // The clip file's bytes, read while sendFtpFile() runs; path no longer leads to a file once
    // record() has returned.
    std::string clip;
};

// The hand-over and the keys; the recorder's frames are kept by the
// recording session.
class RecorderLink : public AlarmRecorderLink {
public:
    using Frame = tess::test::RecordingSession::Frame;

    // sendFtpFile() runs on the recorder's thread while the test's thread polls handoverCount(),
    // so both sides take this lock.
    std::mutex lock;
    std::vector<Handover> handovers; // guarded by lock
    bool neverAnswer = false;        // set before the recorder starts
    bool gaveUp = false;             // guarded by lock
    tess::test::RecordingSession session; // installed for the link's lifetime

    RecorderLink() {
        session.onFrame([](const Frame& frame) { EXPECT_EQ(frame.crypto, kCryptoNone); });
    }
    void sendFtpFile(const std::string& path, unsigned cameraId, uint64_t startTime, uint64_t endTime,
                     const std::function<bool()>& keepWaiting) override {
        {
            // The lock is held for this block only. Were it kept through the wait below,
            // handoverCount() would block, record() would not get on to destroying the recorder,
            // and that destruction is what ends the wait.
            std::lock_guard<std::mutex> hold(lock);
            handovers.push_back({path, cameraId, startTime, endTime, readFile(path)});
        }
        // A server that never answers: the hand-over waits while the
        // recorder lets it; it gave up when the recorder told it to.
        const bool toldToStop = neverAnswer && tess::test::waitUntil([&] { return !keepWaiting(); },
                                                                     kNeverAnsweredFor, nullptr, kLookAtTheRecorder);
        // Without neverAnswer the wait is skipped altogether and gaveUp stays false.
        std::lock_guard<std::mutex> hold(lock);
        gaveUp = toldToStop;
    }
    // read() gives the same two constants to the reader script, so what the recorder writes with
    // these keys can be read back.
    std::string serverKey() override { return kServerKey; }
    std::string cameraKey() override { return kCameraKey; }
    // Either outcome ends the wait, since record() serves both accepted and refused uploads and
    // does not know which to expect. The condition takes the link's lock through handoverCount(),
    // so the caller must not hold it.
    bool waitForOutcome() {
        return session.waitFor([&] { return session.size() > 0 || handoverCount() > 0; }, std::chrono::seconds(60));
    }
    // Takes the lock itself; std::mutex is not recursive, so calling this with the lock held would
    // hang.
    size_t handoverCount() {
        std::lock_guard<std::mutex> hold(lock);
        return handovers.size();
    }

private:
    // Reached only when the recorder never withdraws its permission to wait. The hand-over is
    // stored before this wait starts, so waitForOutcome() does not have to sit it out.
    static constexpr std::chrono::seconds kNeverAnsweredFor{120};
    static constexpr std::chrono::milliseconds kLookAtTheRecorder{20};
};

// One record of a written clip, as the independent reader gives it.
struct StoredRecord {
    // The tests expect 0x80 for a video packet, 0x82 for a video key frame and 0x81 for sound.
    uint8_t flags;
    // In milliseconds; the long upload's test divides differences by 1000 to get seconds.
    uint32_t time;
    std::string payload;
    // True for a record that opens a second in the clip's index. This is narrower than the key
    // frame flag: such a record must be a key frame, but a key frame need not open a second.
    bool key;
};
// json is the reader's whole output, from which the tests take header, lead, keys and extradata
// directly; records holds its "records" list with the payloads turned back from hex to bytes.
struct StoredClip {
    MYJson::Value json;
    std::vector<StoredRecord> records;
};

class AlarmRecorderE2ETest : public ::testing::Test {
protected:
    tess::test::TempHome home;
    std::shared_ptr<RecorderLink> link = std::make_shared<RecorderLink>();

    // A new link and recording session for the next upload; the old session
    // goes first, so that the new one stays installed.
    void freshLink() {
        // A plain assignment would build the new link before destroying the old one. The reset
        // frees the old link at once because record() has already destroyed the recorder that was
        // given it.
        link.reset();
        link = std::make_shared<RecorderLink>();
    }
    // Records a copy of the file as a camera's finished upload; the
    // recorder is gone (joined) when this returns.
    void record(const std::string& source) {
        // The source's extension is kept, so alarm.avi becomes cache/1001-7-1-1700000100.avi. The
        // 7 and the 1700000100 agree with the camera number and login time passed to the recorder
        // below.
        const std::string upload = home.path() + "/cache/1001-7-1-1700000100" +
                                   std::filesystem::path(source).extension().string();
        std::filesystem::create_directories(home.path() + "/cache");
        // The recorder removes its upload, so it gets a copy; tests still run mediainfo on the
        // source after recording.
        std::filesystem::copy_file(source, upload, std::filesystem::copy_options::overwrite_existing);
        auto recorder = std::make_unique<RecordCameraFtpFile>(upload, 7, kLoginTime, link);
        EXPECT_EQ(recorder->getVideoUrl(), upload);
        EXPECT_EQ(recorder->getCameraId(), 7u);
        recorder->start();
        // A failed ASSERT leaves only this method, not the test. The unique_ptr still destroys the
        // recorder on that way out.
        ASSERT_TRUE(link->waitForOutcome());
        // Destroying the recorder joins its thread. The two checks below must come after this,
        // since the files may still be there while the thread is finishing.
        recorder.reset();
        EXPECT_FALSE(std::filesystem::exists(upload)) << "the upload is removed";
        // The clip is written beside the upload, under the upload's name with "1" added.
        EXPECT_FALSE(std::filesystem::exists(upload + "1")) << "the clip is removed";
    }
    // Demands exactly one frame, compared to the last byte including the newline, and no
    // hand-over. It returns a bool instead of failing by itself so that a test can also expect
    // false, as the padded avcC cases do.
    bool refusedAsMotion() {
        const std::vector<RecorderLink::Frame> frames = link->session.frames();
        std::lock_guard<std::mutex> hold(link->lock);
        return link->handovers.empty() && frames.size() == 1 && frames[0].cmd == FRAME_CMD_EVENT_PRODUCE &&
               frames[0].road == tess::test::RecordingSession::Road::Sent &&
               frames[0].destination == netlink::kServerAddress &&
               frames[0].payload == "{\"cameraId\":7,\"type\":1}\n";
    }
    // Failures here do not stop the test, so a missing hand-over yields an empty Handover instead
    // of indexing an empty vector; its clip is then empty too.
    Handover handover() {
        EXPECT_EQ(link->session.size(), 0u);
        std::lock_guard<std::mutex> hold(link->lock);
        EXPECT_EQ(link->handovers.size(), 1u);
        return link->handovers.empty() ? Handover() : link->handovers[0];
    }
    StoredClip read(const std::string& clip) {
        const std::string path = home.path() + "/read.fm";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the reader starts. The file is overwritten by each call.
        std::ofstream(path, std::ios::binary) << clip;
        const tess::test::RunResult run = tess::test::runProgram(
            {"python3", tess::test::sourceRoot() + "/tests/support/clips/clip_reader.py", path, hex(kServerKey),
             hex(kCameraKey)});
        EXPECT_EQ(run.exitCode, 0);
        StoredClip stored;
        stored.json = QelUtils::getJsonFromString(run.output);
        for (const MYJson::Value& r : stored.json["records"]) {
            stored.records.push_back({static_cast<uint8_t>(r["flags"].asUInt()), r["time"].asUInt(),
                                      unhex(r["payload"].asString()), r["key"].asBool()});
        }
        return stored;
    }
    // The pipeline's last element must be the filesink, because the location argument appended at
    // the end becomes a property of that element.
    std::string gst(const std::vector<std::string>& pipeline, const std::string& name) {
        const std::string path = home.path() + "/" + name;
        std::vector<std::string> argv = {"gst-launch-1.0", "-q"};
        argv.insert(argv.end(), pipeline.begin(), pipeline.end());
        argv.push_back("location=" + path);
        EXPECT_TRUE(tess::test::runTool(argv)) << name;
        return path;
    }
    // mediainfo's CodecID (else Format) of the file's first track of that kind.
    static std::string mediainfoCodec(const std::string& path, const std::string& kind,
                                      const std::string& field = "CodecID") {
        const tess::test::RunResult run = tess::test::runProgram({"mediainfo", "--Output=JSON", path});
        const MYJson::Value info = QelUtils::getJsonFromString(run.output);
        for (const MYJson::Value& track : info["media"]["track"]) {
            if (track["@type"].asString() == kind) {
                // An AVI track has a CodecID, here "MJPG". The raw H.264 upload has none, so the
                // answer falls back to Format, "AVC".
                return track.isMember(field) ? track[field].asString() : track["Format"].asString();
            }
        }
        return "";
    }
    // Takes the lowest byte first: 0x31637661 gives 0x61, 0x76, 0x63, 0x31, which is "avc1".
    static std::string fourcc(uint32_t tag) {
        std::string text;
        for (int i = 0; i < 4; ++i) {
            text += static_cast<char>((tag >> (8 * i)) & 0xFF);
        }
        return text;
    }
};

TEST_F(AlarmRecorderE2ETest, AnMp4UploadBecomesAClipOfItsPacketsWithADTSSound) {
    media::ClipSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.videoFrames = 75; // 3 s at 25 fps
    spec.keyFrameInterval = 25;
    spec.audioBuffers = 47;
    const std::string source = home.path() + "/alarm.mp4";
    ASSERT_TRUE(media::makeClip(spec, source));
    media::ClipPackets reference;
    ASSERT_TRUE(media::demuxClip(source, &reference));

    record(source);
    const Handover out = handover();
    EXPECT_EQ(out.cameraId, 7u);
    EXPECT_EQ(out.endTime, kLoginTime);
    // The last of the 75 frames starts at 74 / 25 = 2.96 s, which counts as 2 whole seconds, so
    // the start lies 2000 ms before the login time.
    EXPECT_EQ(out.startTime, kLoginTime - 2000) << "three seconds of media: two whole seconds recorded";
    // 708 bytes is the size of the clip's head, so a clip that holds records must be longer. The
    // check is fatal because the next line reads the first byte.
    ASSERT_GT(out.clip.size(), 708u);
    // A finished clip starts with 0xF2; a header fresh from video_write_header starts with 0xF1,
    // as the last test shows.
    EXPECT_EQ(static_cast<uint8_t>(out.clip[0]), 0xF2);

    const StoredClip clip = read(out.clip);
    const MYJson::Value& header = clip.json["header"];
    EXPECT_EQ(clip.json["lead"][1].asInt(), 0);
    EXPECT_EQ(clip.json["lead"][2].asInt(), 2);
    EXPECT_EQ(fourcc(header["videoCodecTag"].asUInt()), "avc1");
    EXPECT_EQ(fourcc(header["audioCodecTag"].asUInt()), "mp4a");
    // mediainfo names the upload's tracks by the same tags.
    EXPECT_EQ(mediainfoCodec(source, "Video"), "avc1");
    // mediainfo adds the AAC object type to the tag, as in "mp4a-40-2", so only the first four
    // characters are compared.
    EXPECT_EQ(mediainfoCodec(source, "Audio").substr(0, 4), "mp4a");
    EXPECT_EQ(header["width"].asInt(), 160);
    EXPECT_EQ(header["height"].asInt(), 120);
    EXPECT_EQ(header["audioChannels"].asInt(), 1);
    EXPECT_EQ(header["audioSampleRate"].asInt(), 16000);
    EXPECT_EQ(header["timeScale"].asInt(), 1000);
    EXPECT_EQ(header["length"].asInt(), 2);
    EXPECT_EQ(unhex(clip.json["videoExtradata"].asString()), reference.videoExtradata);
    EXPECT_EQ(unhex(clip.json["audioExtradata"].asString()), reference.audioExtradata);
    for (int second = 0; second < 70; ++second) {
        // With a key frame every 25 frames at 25 fps, frames 0, 25 and 50 open seconds 0, 1 and 2.
        // The other slots of the 70 must stay zero.
        const bool indexed = second <= 2;
        EXPECT_EQ(clip.json["keys"][second].asUInt() != 0, indexed) << second;
    }

    // Every packet of the upload, in order: video as it was, sound framed.
    std::vector<std::string> video;
    std::string sound;
    size_t audioRecords = 0;
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(clip.records.size(), reference.packets.size());
    for (size_t i = 0; i < clip.records.size(); ++i) {
        const StoredRecord& r = clip.records[i];
        const media::ClipPacket& p = reference.packets[i];
        if (p.flags & kVideoPacketAudio) {
            EXPECT_EQ(r.flags, 0x81) << i;
            // An ADTS header without a checksum is 7 bytes and begins with 0xFF. The packet's own
            // bytes must follow it unchanged.
            ASSERT_EQ(r.payload.size(), p.payload.size() + 7) << i;
            EXPECT_EQ(static_cast<uint8_t>(r.payload[0]), 0xFF);
            EXPECT_EQ(r.payload.substr(7), p.payload) << i;
            // The ADTS headers are kept, so the joined payloads form a playable .aac file that can
            // be checked on its own below.
            sound += r.payload;
            ++audioRecords;
        } else {
            EXPECT_EQ(r.flags, (p.flags & kVideoPacketKeyFrame) ? 0x82 : 0x80) << i;
            EXPECT_EQ(r.payload, p.payload) << i;
            if (r.key) {
                EXPECT_EQ(r.flags, 0x82) << "a video record that opens a second is a key frame";
            }
            video.push_back(r.payload);
        }
    }
    EXPECT_GT(audioRecords, 40u);
    media::VideoDecode pictures;
    ASSERT_TRUE(media::decodeH264Units(reference.videoExtradata, video, &pictures));
    EXPECT_EQ(pictures.pictures.size(), 75u);
    EXPECT_EQ(pictures.width, 160);
    const std::string adts = home.path() + "/sound.aac";
    std::ofstream(adts, std::ios::binary) << sound;
    EXPECT_EQ(mediainfoCodec(adts, "Audio", "Format"), "AAC");
    media::AudioDecode decoded;
    ASSERT_TRUE(media::decodeAudio(adts, &decoded));
    EXPECT_EQ(decoded.sampleRate, 16000);
    // An AAC frame carries 1024 samples per channel, so the more than 40 frames of this mono clip
    // must decode to over 40960 samples.
    EXPECT_GT(decoded.samples.size(), 40u * 1024);
}

TEST_F(AlarmRecorderE2ETest, ALongUploadStopsAfterTheKeyFrameOfSecondSixty) {
    media::ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.framesPerSecond = 5;
    // 350 frames at 5 fps last 70 s, ten more than the clip may cover, and a key frame every 5
    // frames opens each second.
    spec.videoFrames = 5 * 70;
    spec.keyFrameInterval = 5;
    spec.audio = false;
    const std::string source = home.path() + "/long.mp4";
    ASSERT_TRUE(media::makeClip(spec, source));
    record(source);
    const Handover out = handover();
    const StoredClip clip = read(out.clip);
    EXPECT_EQ(clip.json["header"]["length"].asInt(), 60);
    EXPECT_EQ(clip.json["header"]["audioCodecTag"].asUInt(), 0u);
    EXPECT_EQ(clip.json["header"]["audioChannels"].asUInt(), 0u);
    EXPECT_EQ(clip.json["header"]["audioSampleRate"].asUInt(), 0u);
    EXPECT_EQ(clip.json["header"]["audioExtradataLength"].asUInt(), 0u);
    ASSERT_GT(clip.records.size(), 2u);
    // Times count from the first packet's time, or from the second's when
    // the first is 0; the key frame 60 s or more later is the last record.
    const uint32_t base = clip.records[0].time != 0 ? clip.records[0].time : clip.records[1].time;
    EXPECT_EQ(clip.records.back().flags, 0x82);
    // The division drops the fraction. If packet times run 0, 200, 400 and so on, base is 200; the
    // key frame at 60000 is only 59800 ms later, so the one at 61000 ends the clip, at 60800 /
    // 1000 = 60.
    EXPECT_EQ((clip.records.back().time - base) / 1000, 60u);
    EXPECT_EQ(out.startTime, kLoginTime - (clip.records.back().time - base) / 1000 * 1000);
    size_t keys = 0;
    for (size_t i = 0; i + 1 < clip.records.size(); ++i) {
        if (clip.records[i].flags == 0x82) {
            ++keys;
            // The first comparison guards the subtraction: when the first record's time is 0 and
            // base is the second's, 0 - base would wrap round to a huge unsigned number.
            EXPECT_TRUE(clip.records[i].time <= base || clip.records[i].time - base < 60000u) << i;
        }
    }
    EXPECT_GE(keys, 60u);
    // Seconds 0 to 60 make 61 filled slots, because the closing key frame is indexed as well.
    for (int second = 0; second <= 60; ++second) {
        EXPECT_NE(clip.json["keys"][second].asUInt(), 0u) << second;
    }
    for (int second = 61; second < 70; ++second) {
        EXPECT_EQ(clip.json["keys"][second].asUInt(), 0u) << second;
    }
}

TEST_F(AlarmRecorderE2ETest, MjpegAviAndRawH264Uploads) {
    const std::string avi = gst({"videotestsrc", "num-buffers=10", "!", "video/x-raw,width=64,height=48,framerate=10/1",
                                 "!", "jpegenc", "!", "avimux", "!", "filesink"},
                                "alarm.avi");
    const std::string h264 = gst({"videotestsrc", "num-buffers=50", "!", "video/x-raw,width=64,height=48,framerate=25/1",
                                  "!", "x264enc", "key-int-max=25", "!", "video/x-h264,stream-format=byte-stream", "!",
                                  "filesink"},
                                 "alarm.h264");
    const struct {
        std::string path;
        std::string tag;
        size_t records;
        std::string mediainfo;
    } cases[] = {{avi, "jpeg", 10, "MJPG"}, {h264, "avc1", 50, "AVC"}}; // MOV tags come first
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        freshLink();
        record(c.path);
        const Handover out = handover();
        const StoredClip clip = read(out.clip);
        EXPECT_EQ(fourcc(clip.json["header"]["videoCodecTag"].asUInt()), c.tag);
        // The two names can differ for one upload: the AVI calls its codec "MJPG", while the
        // clip's header stores "jpeg".
        EXPECT_EQ(mediainfoCodec(c.path, "Video"), c.mediainfo);
        EXPECT_EQ(clip.records.size(), c.records);
        EXPECT_EQ(clip.json["header"]["width"].asInt(), 64);
        ASSERT_FALSE(clip.records.empty());
        EXPECT_EQ(clip.records[0].flags, 0x82);
        EXPECT_TRUE(clip.records[0].key) << "the first key frame opens second 0";
        EXPECT_EQ(clip.json["header"]["timeScale"].asInt(), 1000) << "a conversion of under 5 s keeps 1000";
        if (c.tag == "avc1") {
            std::vector<std::string> units;
            for (const StoredRecord& r : clip.records) {
                units.push_back(r.payload);
            }
            media::VideoDecode pictures;
            ASSERT_TRUE(media::decodeH264Units(unhex(clip.json["videoExtradata"].asString()), units, &pictures));
            EXPECT_EQ(pictures.pictures.size(), 50u);
            const std::string stream = home.path() + "/back.h264";
            std::string joined;
            // The upload was an H.264 byte stream, whose units carry their own start codes, so
            // joining the payloads gives a raw stream that mediainfo recognises.
            for (const std::string& unit : units) {
                joined += unit;
            }
            std::ofstream(stream, std::ios::binary) << joined;
            EXPECT_EQ(mediainfoCodec(stream, "Video", "Format"), "AVC");
        } else {
            EXPECT_EQ(out.startTime, kLoginTime) << "MJPEG read faster than real time indexes second 0 only";
        }
    }
}

TEST_F(AlarmRecorderE2ETest, ACutUploadKeepsWhatCouldBeRead) {
    const std::string avi = gst({"videotestsrc", "num-buffers=20", "!", "video/x-raw,width=64,height=48,framerate=10/1",
                                 "!", "jpegenc", "!", "avimux", "!", "filesink"},
                                "whole.avi");
    std::string bytes = readFile(avi);
    const std::string cut = home.path() + "/cut.avi";
    // An AVI keeps its frames in file order with the index after them, so the first half still
    // holds readable frames. An MP4 cut the same way is refused in the next test.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    record(cut);
    const Handover out = handover();
    const StoredClip clip = read(out.clip);
    EXPECT_GT(clip.records.size(), 3u);
    EXPECT_LT(clip.records.size(), 20u);
}

TEST_F(AlarmRecorderE2ETest, WhatIsNotOneOfOurLocalMediaFilesIsReportedAsMotion) {
    media::ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.videoFrames = 10;
    const std::string mp4 = home.path() + "/named.mp4";
    ASSERT_TRUE(media::makeClip(spec, mp4));
    const std::string whole = readFile(mp4);
    const std::string cutMp4 = home.path() + "/cut.mp4";
    std::ofstream(cutMp4, std::ios::binary) << whole.substr(0, whole.size() / 2); // its index is at the end
    // Both lists name an MP4 that exists and is sound, so their refusal cannot come from a missing
    // or broken target.
    const std::string playlist = home.path() + "/list.m3u8";
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" << mp4 << "\n#EXT-X-ENDLIST\n";
    const std::string concat = home.path() + "/list.ffconcat";
    std::ofstream(concat) << "ffconcat version 1.0\nfile '" << mp4 << "'\n";
    const std::string text = home.path() + "/note.txt";
    std::ofstream(text) << "not a video at all\n";
    const std::string big = home.path() + "/big.h264";
    {
        // The block closes the stream before resize_file() is called; bytes still in its buffer
        // would otherwise be written after the file had been sized.
        std::ofstream out(big, std::ios::binary);
        out << readFile(gst({"videotestsrc", "num-buffers=5", "!", "video/x-raw,width=64,height=48", "!", "x264enc",
                             "!", "video/x-h264,stream-format=byte-stream", "!", "filesink"},
                            "small.h264"));
    }
    // The file grows by zero bytes to one byte over the limit. Its front is still a genuine H.264
    // stream, so the content alone gives no cause for refusal.
    std::filesystem::resize_file(big, RecordCameraFtpFile::kMaxInputBytes + 1);
    for (const std::string& path : {cutMp4, playlist, concat, text, big}) {
        SCOPED_TRACE(path);
        // refusedAsMotion() wants exactly one frame in the session, so the frame of the previous
        // file must not be carried over.
        freshLink();
        record(path);
        EXPECT_TRUE(refusedAsMotion());
    }
    EXPECT_TRUE(std::filesystem::exists(mp4)) << "the file a list names is left alone";
}

// An MP4 whose avcC box is padded past what the 708-byte head can hold.
const char* const kPadAvcC = R"PY(
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
pad = int(sys.argv[3])
# Container boxes on the way, with the bytes before their children.
skip = {b"moov": 0, b"trak": 0, b"mdia": 0, b"minf": 0, b"stbl": 0, b"stsd": 8, b"avc1": 78}
def walk(start, end, path):
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"avcC":
            data[at + size:at + size] = b"\0" * pad
            for box in path + [at]:
                struct.pack_into(">I", data, box, struct.unpack(">I", data[box:box + 4])[0] + pad)
            return True
        if kind in skip and walk(at + 8 + skip[kind], at + size, path + [at]):
            return True
        at += size
    return False
assert walk(0, len(data), [])
open(sys.argv[2], "wb").write(data)
)PY";

TEST_F(AlarmRecorderE2ETest, SetUpDataTooLongForTheHeadIsRefused) {
    media::ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.videoFrames = 10;
    spec.audio = false;
    const std::string mp4 = home.path() + "/plain.mp4";
    ASSERT_TRUE(media::makeClip(spec, mp4));
    const struct {
        int pad;
        bool refused;
    } cases[] = {{0, false}, {150, true}};
    // The unpadded case is the control: it goes through the same rewriting script and must not be
    // refused, which ties the refusal of the other case to the padding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pad);
        const std::string padded = home.path() + "/padded" + std::to_string(c.pad) + ".mp4";
        // A zero exit code also shows that the script found an avcC box, since it asserts that
        // before writing the output.
        ASSERT_EQ(tess::test::runPython(kPadAvcC, {mp4, padded, std::to_string(c.pad)}).exitCode, 0);
        freshLink();
        record(padded);
        EXPECT_EQ(refusedAsMotion(), c.refused);
    }
}

TEST_F(AlarmRecorderE2ETest, DestroyingARecorderEndsItsWaitForTheServerAndJoinsIt) {
    media::ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.videoFrames = 10;
    spec.audio = false;
    const std::string source = home.path() + "/wait.mp4";
    ASSERT_TRUE(media::makeClip(spec, source));
    // Set before record() starts the recorder, because sendFtpFile() reads it without the lock.
    link->neverAnswer = true;
    // record() sees the stored hand-over while sendFtpFile() is still waiting. It then destroys
    // the recorder, keepWaiting() turns false, the wait notices at its next look, and the thread
    // can be joined.
    record(source); // returns once the recorder is destroyed
    std::lock_guard<std::mutex> hold(link->lock);
    EXPECT_TRUE(link->gaveUp);
    ASSERT_EQ(link->handovers.size(), 1u);
}

} // namespace
} // namespace hub

namespace hub {
namespace {

// The readers undo the writers: a header written by video_write_header and
// a header laid out by hand, a record made for the clip and one by hand.
TEST(AlarmRecorderReadersTest, HeadersAndRecordsComeBackInHostOrder) {
    tess::test::TempHome home;
    // This recorder is never started, so no upload has to exist at its path; it is only needed to
    // call video_write_header().
    RecordCameraFtpFile recorder(home.path() + "/upload.mp4", 7, kLoginTime);
    // Starts with all fields zero. The header type and time base are not set here, so the 0xF1 and
    // 1000 expected below must come from the writer.
    t_VideoHeader written{};
    written.video_codec_tag = 0x31637661; // "avc1"
    written.width = 0x0140;
    written.height = 0x00F0;
    written.audio_codec_tag = 0x6134706D;
    written.audio_channels = 1;
    written.audio_sample_rate = 16000;
    // These sizes must match the lengths of "vvv" and "aa" passed to the writer.
    written.video_extra_size = 3;
    written.audio_extra_size = 2;
    const std::string path = home.path() + "/head.bin";
    FILE* file = fopen(path.c_str(), "wb+");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(recorder.video_write_header(written, "vvv", "aa", file), 708);
    // Closing flushes the buffered header to disk before readFile() opens the file again.
    fclose(file);
    const std::string bytes = readFile(path);
    // Fatal, because the memcpy below takes kVideoHeaderSize bytes from this string.
    ASSERT_GE(bytes.size(), kVideoHeaderSize);
    // 0x0140 is 320 and 0x00F0 is 240; in little-endian order the same four bytes would read
    // 4001f000.
    EXPECT_EQ(hex(bytes.substr(8, 4)), "014000f0") << "width and height big-endian in the file";
    t_VideoHeader read;
    std::memcpy(&read, bytes.data(), kVideoHeaderSize);
    RecordCameraFtpFile::video_read_header(read);
    // The unary plus passes a promoted copy: a one-byte field prints as a number, and no reference
    // is bound to a field that may lie unaligned in the header.
    EXPECT_EQ(+read.header_type, 0xF1);
    EXPECT_EQ(+read.video_codec_tag, +written.video_codec_tag);
    EXPECT_EQ(+read.width, 0x0140);
    EXPECT_EQ(+read.height, 0x00F0);
    EXPECT_EQ(+read.audio_codec_tag, +written.audio_codec_tag);
    EXPECT_EQ(+read.audio_channels, 1);
    EXPECT_EQ(+read.audio_sample_rate, 16000u);
    EXPECT_EQ(+read.time_base, 1000);
    EXPECT_EQ(+read.video_extra_size, 3);
    EXPECT_EQ(+read.audio_extra_size, 2);
    EXPECT_EQ(bytes.substr(kVideoHeaderSize, 5), "vvvaa");

    // A finished clip's index, laid out as the file holds it.
    unsigned char wire[kVideoHeaderSize] = {0xF2, 0, 2, 0};
    wire[28] = 0x02; // index count 2, big-endian at 27
    const unsigned char second1[] = {0x00, 0x01, 0x02, 0x03}; // slot 1's offset
    // The offsets begin at byte 29 with 4 bytes a slot, so slot 1 is at 33.
    std::memcpy(wire + 29 + 4, second1, 4);
    const unsigned char size1[] = {0x00, 0x00, 0x10, 0x00};
    // The sizes begin at 309, which is 29 + 70 * 4, straight after the 70 offsets. The bytes 00 00
    // 10 00 are 4096 in big-endian order.
    std::memcpy(wire + 309 + 4, size1, 4);
    t_VideoHeader index;
    std::memcpy(&index, wire, sizeof wire);
    RecordCameraFtpFile::video_read_header(index);
    EXPECT_EQ(+index.length, 2);
    EXPECT_EQ(+index.key_offset[1], 0x00010203u);
    EXPECT_EQ(+index.key_size[1], 4096u);
    // Slot 0 was left zero, so a value here would mean the slots had been read one place off.
    EXPECT_EQ(+index.key_offset[0], 0u);

    struct Case {
        std::string record; // its first 9 bytes as in the file
        uint8_t flags;
        uint32_t time, size;
    };
    // Covers an ordinary record, an empty one and the largest time. Even the empty record has its
    // 9 leading bytes, so the copies below stay within the string.
    const Case cases[] = {
        {cliplayout::buildRecord(0x82, 123456789, std::string(300, 'k')), 0x82, 123456789, 300},
        {cliplayout::buildRecord(0x81, 0, ""), 0x81, 0, 0},
        {unhex("80ffffffff00010000"), 0x80, 0xFFFFFFFFu, 65536},
    };
    for (const Case& c : cases) {
        t_VideoPacket packet;
        packet.type = static_cast<uint8_t>(c.record[0]);
        // The time is in bytes 1 to 4 and the size in bytes 5 to 8, copied in file order;
        // video_read_packet() then turns them round in place. In the last case 00 01 00 00 must
        // become 65536; left as it is, a little-endian host would see 256.
        std::memcpy(&packet.timestamp, c.record.data() + 1, 4);
        std::memcpy(&packet.data_size, c.record.data() + 5, 4);
        RecordCameraFtpFile::video_read_packet(packet);
        EXPECT_EQ(packet.type, c.flags);
        EXPECT_EQ(packet.timestamp, c.time);
        EXPECT_EQ(packet.data_size, c.size);
    }
}

} // namespace
} // namespace hub
