// The LAN camera relay client against a real RTSP camera on loopback
// (tests/support/rtsp/rtsp_camera.py: GStreamer's RTSP server, H.264 and
// AAC, Basic authentication with a password holding "@", ":" and "/"),
// its frames caught by a recording link that reports the video
// connection up.
#include "app/hub/stream/RelayClient.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/net/FrameCommands.h"
#include "app/hub/store/RecordingStore.h"
#include "app/video/StreamAddress.h"
#include "tests/app/hub/ClipReadBack.h"
#include "tests/app/hub/RtspCameraTest.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/FolderGrowth.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/macros.h>
}

namespace {

using namespace std::chrono_literals;

using hub::test::kKey;
using hub::test::kPassword;
using hub::test::kUser;
constexpr uint32_t kViewer = 0x51;
constexpr uint32_t kCamera = 9;

// What reached the viewer: the video blocks and the stop signals.
struct Relayed {
    std::vector<std::string> blocks;
    std::vector<std::string> signals;
};

// The recording session, its relay frames sorted as they come; the peer
// sends are refused.
class WaitingLink {
public:
    using Frame = tess::test::RecordingSession::Frame;
    WaitingLink() {
        session.answerWith([](const Frame& frame) { return frame.road == tess::test::RecordingSession::Road::Sent; });
        session.onFrame([this](const Frame& frame) {
            if (frame.road != tess::test::RecordingSession::Road::Sent || frame.cmd == FRAME_CMD_UPLOAD_RECORD) {
                return; // a peer send, or the recording store's report of a kept clip
            }
            EXPECT_EQ(frame.destination, kViewer);
            relayed.change([&](Relayed& r) {
                (frame.cmd == FRAME_CMD_VIDEO_DATA ? r.blocks : r.signals).push_back(frame.payload);
            });
        });
    }

    template <typename Done>
    bool waitUntil(Done done, std::chrono::seconds deadline = 60s) {
        return relayed.waitFor(done, deadline);
    }
    std::vector<std::string> blocks() const { return relayed.read([](const Relayed& r) { return r.blocks; }); }
    std::vector<std::string> signals() const { return relayed.read([](const Relayed& r) { return r.signals; }); }

    tess::test::Awaited<Relayed> relayed;
    tess::test::RecordingSession session; // last: installed while the above exist
};

class RelayClientE2ETest : public hub::test::RtspCameraTest {
protected:
    bool startCamera(const std::string& password = kPassword) { return startRtspCamera(password); }
    std::string url(const std::string& password = kPassword) const {
        return "rtsp://" + percentEncodeUserInfo(kUser) + ":" + percentEncodeUserInfo(password) + "@127.0.0.1:" +
               std::to_string(port) + "/live";
    }

    WaitingLink link;
};

TEST_F(RelayClientE2ETest, CameraStreamReachesTheViewerAsHeaderKeyRecordsAndContinuationBlocks) {
    ASSERT_TRUE(startCamera());
    tess::test::LogCapture log;
    EncryptVideoClient client(url(), kViewer, kCamera, false);
    client.init();
    client.setService(true);
    client.start();
    // The header, two key records and data between them.
    ASSERT_TRUE(link.waitUntil([](const Relayed& r) {
        int keys = 0;
        for (const std::string& b : r.blocks) {
            keys += !b.empty() && b[0] == PACKET_TYPE_KEY;
        }
        return keys >= 2;
    })) << camera.output();
    client.stop2();
    const std::vector<std::string> blocks = link.blocks();
    ASSERT_GE(blocks.size(), 3u);
    const std::string& header = blocks[0];
    ASSERT_EQ(header[0], PACKET_TYPE_HEADER);
    ASSERT_GE(header.size(), 5u + 708u);
    t_VideoHeader head;
    std::memcpy(&head, header.data() + 5, sizeof(head));
    EXPECT_EQ(ntohl(head.video_codec_tag), static_cast<uint32_t>(MKTAG('a', 'v', 'c', '1')));
    EXPECT_EQ(ntohl(head.audio_codec_tag), static_cast<uint32_t>(MKTAG('m', 'p', '4', 'a')));
    EXPECT_EQ(ntohs(head.width), 320);
    EXPECT_EQ(ntohs(head.height), 240);
    EXPECT_EQ(head.audio_channels, 1);
    EXPECT_EQ(ntohl(head.audio_sample_rate), 16000u);
    EXPECT_EQ(ntohs(head.time_base), 1000);

    // Every key record opens on its own and starts with a key-frame record;
    // the continuation blocks after it hold video and ADTS-framed sound records.
    bool sawAudio = false;
    std::string chain;
    unsigned char iv[16] = {};
    for (size_t i = 1; i < blocks.size(); ++i) {
        const std::string& b = blocks[i];
        ASSERT_GE(b.size(), 5u);
        EXPECT_EQ(b.substr(1, 4), std::string("\x00\x00\x00\x09", 4));
        if (b[0] == PACKET_TYPE_KEY) {
            std::memset(iv, 0, sizeof(iv));
            const std::string plain = DecodeCBCAES(kKey, b.substr(9), iv);
            ASSERT_GE(plain.size(), 9u);
            EXPECT_EQ(static_cast<uint8_t>(plain[0]), 0x82);
            EXPECT_EQ(plain.substr(1, 4), b.substr(5, 4)); // the record time beside the camera id
            std::memset(iv, 0, sizeof(iv));
            chain.clear();
        } else if (b[0] == PACKET_TYPE_DATA) {
            chain = DecodeCBCAES(kKey, b.substr(5), iv);
            for (size_t at = 0; at + 1 < chain.size(); ++at) {
                if (static_cast<uint8_t>(chain[at]) == 0xFF && (static_cast<uint8_t>(chain[at + 1]) & 0xF6) == 0xF0) {
                    sawAudio = true;
                }
            }
        }
    }
    EXPECT_TRUE(sawAudio);
    EXPECT_EQ(link.signals().size(), 1u); // the stop signal of stop2
    // The camera's password reaches neither the log nor the viewer.
    expectNoPassword(log.lines());
}

TEST_F(RelayClientE2ETest, WrongPasswordOrNoCameraEndsTheClientWithOneStopSignal) {
    ASSERT_TRUE(startCamera());
    for (const std::string& address : {url("wrong"), std::string("rtsp://127.0.0.1:") +
                                                         std::to_string(tess::test::freePort()) + "/live"}) {
        SCOPED_TRACE(streamUrlForLog(address));
        WaitingLink refused;
        EncryptVideoClient client(address, kViewer, kCamera, false);
        client.init();
        client.setService(true);
        client.start();
        // Two failed opens, then the thread asks to be stopped and ends.
        ASSERT_TRUE(tess::test::waitUntil([&] { return client.getIsDel(); }, 60s));
        client.update(0.1f);
        EXPECT_FALSE(client.IsRuning());
        EXPECT_TRUE(refused.blocks().empty());
        const std::vector<std::string> signals = refused.signals();
        ASSERT_EQ(signals.size(), 1u);
        EXPECT_EQ(signals[0], "{\"cameraId\":9,\"signal\":1}\n");
    }
}

// A save-locally client writes the camera's stream into the recording
// store's clip without any viewer, acknowledgement or video connection; the
// end of the connection keeps the clip, whose records decrypt and whose
// pictures decode.
TEST_F(RelayClientE2ETest, SaveLocallyStoresAClipThatDecryptsAndDecodes) {
    ASSERT_TRUE(startCamera());
    tess::test::TempHome home;
    const std::string serverKey = "0123456789abcdef";
    hub::LocalStorage store(home.path() + "/");
    ASSERT_TRUE(store.setKey(serverKey, kKey));
    WaitingLink unused;
    EncryptVideoClient client(url(), kViewer, kCamera, true);
    client.setClipStore(&store);
    client.init();
    client.start();
    // The clip grows in the cache folder; a few seconds hold several key units.
    uintmax_t size = 0;
    (void)tess::test::waitForFolderBytes(store.cachePath(), 60000, 60s, &size);
    ASSERT_GE(size, 60000u) << camera.output();
    client.update(30.0f); // no acknowledgements are needed
    EXPECT_TRUE(client.IsRuning());
    client.stop2();
    EXPECT_TRUE(unused.blocks().empty());
    EXPECT_TRUE(unused.signals().empty()); // a save-locally client sends no stop signal
    EXPECT_FALSE(store.isExistCache(kCamera));

    std::vector<std::string> stored;
    for (const auto& entry : std::filesystem::directory_iterator(store.storagePath())) {
        stored.push_back(entry.path().string());
    }
    ASSERT_EQ(stored.size(), 1u);
    std::ifstream in(stored[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    hub::test::ClipRead clip;
    ASSERT_TRUE(hub::test::readClipBack(bytes, serverKey, kKey, &clip)) << clip.why;
    EXPECT_EQ(+clip.head.header.width, 320);
    EXPECT_EQ(+clip.head.header.video_codec_tag, static_cast<uint32_t>(MKTAG('a', 'v', 'c', '1')));
    EXPECT_GE(clip.keyUnits, 2u);
    EXPECT_GT(hub::test::adtsRecords(clip.records), 10u);
    tess::test::media::VideoDecode decoded;
    const std::vector<std::string> units = hub::test::videoUnits(clip.records);
    ASSERT_TRUE(tess::test::media::decodeH264Units(clip.head.videoExtradata, units, &decoded));
    EXPECT_GE(decoded.pictures.size(), units.size() - 2);
    EXPECT_EQ(decoded.width, 320);
}

// The header's codec tags are the Codec IDs mediainfo reads from an MP4 of
// the same codecs (H.264 by x264enc, AAC by avenc_aac, made by gst-launch-1.0).
TEST_F(RelayClientE2ETest, HeaderTagsAreMediainfosCodecIdsOfAnMp4OfTheSameCodecs) {
    ASSERT_TRUE(startCamera());
    EncryptVideoClient client(url(), kViewer, kCamera, false);
    client.init();
    client.setService(true);
    client.start();
    ASSERT_TRUE(link.waitUntil([](const Relayed& r) { return !r.blocks.empty(); })) << camera.output();
    client.stop2();
    t_VideoHeader head;
    const std::string header = link.blocks()[0];
    ASSERT_EQ(header[0], PACKET_TYPE_HEADER);
    ASSERT_GE(header.size(), 5u + sizeof(head));
    std::memcpy(&head, header.data() + 5, sizeof(head));
    auto fourcc = [](uint32_t wireTag) {
        const uint32_t tag = ntohl(wireTag);
        return std::string{static_cast<char>(tag & 0xFF), static_cast<char>((tag >> 8) & 0xFF),
                           static_cast<char>((tag >> 16) & 0xFF), static_cast<char>(tag >> 24)};
    };
    tess::test::TempHome home;
    tess::test::media::ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    const std::string mp4 = home.file("same-codecs.mp4");
    ASSERT_TRUE(tess::test::media::makeClip(spec, mp4));
    const tess::test::RunResult video = tess::test::runProgram({"mediainfo", "--Inform=Video;%CodecID%", mp4}, "");
    const tess::test::RunResult audio = tess::test::runProgram({"mediainfo", "--Inform=Audio;%CodecID%", mp4}, "");
    EXPECT_EQ(video.output.substr(0, 4), fourcc(head.video_codec_tag)) << video.output;
    EXPECT_EQ(audio.output.substr(0, 4), fourcc(head.audio_codec_tag)) << audio.output; // "mp4a-40-2"
    EXPECT_EQ(fourcc(head.video_codec_tag), "avc1");
    EXPECT_EQ(fourcc(head.audio_codec_tag), "mp4a");
}

} // namespace
