// The live player on a camera's own address: GStreamer's RTSP server on
// loopback (python3-gi) serves a clip made by the media helper; the player
// opens it, plays picture and sound, draws its pictures as python's matrix
// gives them from the helper's raw bytes, records it to an MP4 that
// mediainfo reads, and tells the camera view once when the stream ends or
// cannot be opened; a stop while the address is still opening ends at once.
#include "tests/app/video/VideoPlayerGLFixture.h"

#include "app/net/LinuxNetMgr.h"
#include "app/video/LiveStream.h"
#include "engine/base/Clock.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RtspCamera.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace tess::test {
namespace {

// Serves argv[1] (an MP4 with H.264 and AAC) at rtsp://127.0.0.1:<port>/live,
// once per client, in real time, on a port the system picks; prints
// "listening on <port>" when it accepts.
const char* const kRtspServerScript = R"(
import sys, gi
gi.require_version('Gst', '1.0')
gi.require_version('GstRtspServer', '1.0')
from gi.repository import Gst, GstRtspServer, GLib
Gst.init(None)
clip = sys.argv[1]
server = GstRtspServer.RTSPServer()
server.set_address('127.0.0.1')
server.set_service('0')
factory = GstRtspServer.RTSPMediaFactory()
factory.set_launch('( filesrc location=%s ! qtdemux name=d '
                   'd.video_0 ! queue ! h264parse ! rtph264pay name=pay0 pt=96 config-interval=1 '
                   'd.audio_0 ! queue ! aacparse ! rtpmp4gpay name=pay1 pt=97 )' % clip)
factory.set_shared(False)
server.get_mount_points().add_factory('/live', factory)
if server.attach(None) == 0:
    sys.exit('could not listen')
print('listening on %d' % server.get_bound_port(), flush=True)
GLib.MainLoop().run()
)";

// Accepts one connection on a port the system picks and never answers: an
// address whose open hangs. Prints "listening on <port>", then "accepted".
const char* const kSilentServerScript = R"(
import socket, time
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(1)
print('listening on %d' % s.getsockname()[1], flush=True)
c, _ = s.accept()
print('accepted', flush=True)
while True:
    time.sleep(60)
)";

std::string logText(const LogCapture& log) {
    std::string text;
    for (const std::string& line : log.lines()) {
        text += line + "\n";
    }
    return text;
}

class VideoPlayerRtspE2ETest : public VideoPlayerWindowTest {
protected:
    void TearDown() override {
        if (player != nullptr) {
            player->stopVideo();
        }
        VideoPlayerWindowTest::TearDown();
        (void)server.stop();
        // The address asks the server link for this computer's address: its
        // threads end before the program's statics go.
        LinuxNetMgr::getInstance()->stopThreads();
    }

    // A camera record whose own address is rtsp://127.0.0.1:port/live.
    static strTag_Camera_Info cameraAt(uint16_t port) {
        strTag_Camera_Info camera;
        camera.id = 31;
        camera.addrId = 7;
        camera.ipAddress = "127.0.0.1";
        camera.rtspPort = port;
        // Seen from anywhere: the camera's own network and the public
        // address are both loopback.
        camera.parameters =
            R"({"videoAddress":"/live","cameraIP":"127.0.0.1","cameraPort":)" + std::to_string(port) + "}";
        return camera;
    }

    // Starts the server script with its arguments; the port it reports it
    // listens on, 0 when it did not come up.
    [[nodiscard]] uint16_t startServer(const char* script, const std::vector<std::string>& args = {}) {
        const std::string scriptPath = home.file("server.py");
        if (!writeFile(scriptPath, script)) {
            return 0;
        }
        std::vector<std::string> argv = {"/usr/bin/python3", scriptPath};
        argv.insert(argv.end(), args.begin(), args.end());
        return server.start(argv, home.file("server.log")) ? server.waitForPort("listening on ") : 0;
    }

    // The player of the camera at `port`, in the scene, pixel for pixel.
    void addCameraPlayer(uint16_t port, int w, int h) {
        player = VideoPlayer::layer(cameraAt(port));
        ASSERT_NE(player, nullptr);
        player->setVideoPlayView(&view);
        player->setLiveFeed(&view);
        player->setContentSize(Size(float(w), float(h)));
        player->setPosition(Vec2(float(w - w / 2), float(h - h / 2)));
        player->setMiniScreen(true);
        player->setIsRecordVideo(); // no thumbnail here
        scene->addChild(player);
        player->setLandscape(true);
        frame();
    }

    ProgramRunner server;
    ReportingView view;
};

TEST_F(VideoPlayerRtspE2ETest, ACameraStreamPlaysRecordsAndEndsWithOneReport) {
    media::ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.videoFrames = 150; // 6 s
    spec.audioBuffers = 94;
    const std::string clip = home.file("camera.mp4");
    // A key frame every second, as cameras send them: the live gate drops a
    // backlog up to the next one, and a recording starts at one.
    std::vector<std::string> pipeline = media::pipelineFor(spec, clip);
    const auto encoder = std::find(pipeline.begin(), pipeline.end(), "x264enc");
    ASSERT_NE(encoder, pipeline.end());
    pipeline.insert(encoder + 1, "key-int-max=25");
    ASSERT_TRUE(runTool(pipeline));
    media::VideoDecode decode;
    ASSERT_TRUE(media::decodeVideo(clip, &decode));
    const uint16_t port = startServer(kRtspServerScript, {clip});
    ASSERT_NE(port, 0) << server.output();
    LogCapture log;
    view.sound = true;
    ASSERT_NO_FATAL_FAILURE(addCameraPlayer(port, 320, 240));
    player->startVideo(true);

    // The first picture; then a recording of what follows.
    ASSERT_TRUE(framesUntil([&] { return player->getIsShowPicture(); })) << logText(log);
    EXPECT_EQ(logText(log).find("Audio not found"), std::string::npos);
    EXPECT_NE(logText(log).find("open RTSP URL rtsp://127.0.0.1:" + std::to_string(port) + "/live"), std::string::npos);
    EXPECT_TRUE(player->startRecording());
    EXPECT_TRUE(player->getIsRecording());
    // Two seconds of the stream's packets: past at least one key frame.
    ASSERT_TRUE(framesUntil([&] { return player->getRecordingPacketCount() >= 80; }));
    EXPECT_TRUE(windowShowsOneOf("rtsp-320x240", decode, "i420", 3, 0.0));
    const RecordingResult recording = player->stopRecording();
    EXPECT_GT(recording.packets, 10);
    EXPECT_TRUE(recording.finished);
    EXPECT_TRUE(recording.saved);
    const std::string file = home.file("Videos/temp.mp4"); // renamed into the album
    expectH264AndAac(file, "320x240");
    media::VideoDecode recorded;
    EXPECT_TRUE(media::decodeVideo(file, &recorded)); // it begins at a key frame: every picture decodes
    EXPECT_GE(recorded.pictures.size(), 10u);

    // The clip runs out: the run ends and the view hears of it once.
    ASSERT_TRUE(framesUntil([&] { return view.failures > 0; }, std::chrono::seconds(60))) << logText(log);
    EXPECT_FALSE(player->IsRunning());
    EXPECT_TRUE(player->isStopped());
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(view.failures, 1);
    // A new start after an ended run starts a new one.
    player->startVideo(true);
    EXPECT_TRUE(player->IsRunning());
    // Its thread logs: it ends before the test's log capture does.
    player->stopVideo();
    EXPECT_FALSE(player->IsRunning());
}

TEST_F(VideoPlayerRtspE2ETest, ARefusedAddressEndsTheRunWithOneReport) {
    const uint16_t port = freePort(); // nothing listens there
    ASSERT_NO_FATAL_FAILURE(addCameraPlayer(port, 64, 48));
    LogCapture log;
    player->startVideo(true);
    ASSERT_TRUE(framesUntil([&] { return view.failures > 0; }));
    EXPECT_NE(logText(log).find("Failed to open URL rtsp://127.0.0.1:" + std::to_string(port) + "/live"),
              std::string::npos);
    EXPECT_FALSE(player->IsRunning());
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(view.failures, 1);
    ASSERT_EQ(view.endings.size(), 1u);
    EXPECT_EQ(int(view.endings[0]), int(video::StreamEnd::Unreachable));
    EXPECT_FALSE(player->getIsShowPicture());
}

// A camera that stalls mid-stream with its connection open (the test
// camera sends 30 pictures, then nothing, and still answers): the run ends
// once no packet has come for 10 s of the engine's clock, stepped here, not
// after FFmpeg's time-out of every failed read, nor 10 s later for the
// picture FFmpeg still held when the watch cut its read short; the view
// hears that the stream stopped coming.
TEST_F(VideoPlayerRtspE2ETest, ACameraThatStallsWithItsConnectionOpenEndsTheRunAsSilent) {
    const uint16_t port = startRtspCamera(server,
                                          {"--user", "cam", "--password", "secret", "--path", "/live",
                                           "--key-interval", "10", "--stall-after", "30", "--no-audio"},
                                          home.file("camera.log"));
    ASSERT_NE(port, 0) << server.output();
    strTag_Camera_Info camera = cameraAt(port);
    camera.username = "cam";
    camera.password = "secret";
    player = VideoPlayer::layer(camera);
    ASSERT_NE(player, nullptr);
    player->setVideoPlayView(&view);
    player->setLiveFeed(&view);
    player->setContentSize(Size(320, 240));
    player->setPosition(Vec2(160, 120));
    player->setIsRecordVideo();
    scene->addChild(player);
    LogCapture log;
    player->startVideo(true);
    ASSERT_TRUE(framesUntil([&] { return player->getIsShowPicture(); })) << logText(log) << server.output();
    ASSERT_TRUE(server.waitFor("stalled")) << server.output();
    // From the last packet read, not from now: on a busy machine the run
    // may have read it a good while before the camera said it stalled. A
    // packet still on its way is stamped with the stopped clock's time.
    Clock::setManual(Clock::wallMicros(), Clock::monotonicMicros());
    Clock::advance(std::max<int64_t>(0, player->lastPacketMicros() + kNoPacketDeadlineMicros - 100000 - Clock::monotonicMicros()));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(view.failures, 0) << "not before 10 s";
    Clock::advance(player->lastPacketMicros() + kNoPacketDeadlineMicros + 100000 - Clock::monotonicMicros());
    // Before the mend the run went on for minutes: 50 reads of 5 s each.
    const bool ended = framesUntil([&] { return view.failures > 0; }, std::chrono::seconds(40));
    Clock::useSystem();
    ASSERT_TRUE(ended) << logText(log);
    ASSERT_EQ(view.endings.size(), 1u);
    EXPECT_EQ(int(view.endings[0]), int(video::StreamEnd::Silent));
    EXPECT_NE(logText(log).find("VideoPlayer: no packet for 10 s"), std::string::npos) << logText(log);
    EXPECT_FALSE(player->IsRunning());
    EXPECT_TRUE(server.running()) << "the camera kept its connection";
}

TEST_F(VideoPlayerRtspE2ETest, AStopWhileTheAddressOpensEndsAtOnceWithoutAReport) {
    const uint16_t port = startServer(kSilentServerScript);
    ASSERT_NE(port, 0) << server.output();
    ASSERT_NO_FATAL_FAILURE(addCameraPlayer(port, 64, 48));
    player->startVideo(true);
    ASSERT_TRUE(server.waitFor("accepted"));
    const auto before = std::chrono::steady_clock::now();
    player->stopVideo();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_FALSE(player->IsRunning());
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(view.failures, 0);
}

TEST_F(VideoPlayerRtspE2ETest, APlayerDestroyedWhileItOpensJoinsItsThread) {
    const uint16_t port = startServer(kSilentServerScript);
    ASSERT_NE(port, 0) << server.output();
    {
        // Never in a scene, so nothing stops it before its destructor.
        RefPtr<VideoPlayer> playing(VideoPlayer::layer(cameraAt(port)));
        ASSERT_TRUE(playing);
        playing->setVideoPlayView(&view);
        playing->setLiveFeed(&view);
        playing->startVideo(true);
        ASSERT_TRUE(server.waitFor("accepted"));
    }
    PoolManager::getInstance()->getCurrentPool()->clear(); // the last reference: the destructor runs
    EXPECT_EQ(_pVideoPlayer.load(), nullptr);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(view.failures, 0);
}

} // namespace
} // namespace tess::test
