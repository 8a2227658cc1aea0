// The LAN camera cloud recorder against a real RTSP camera on loopback
// (tests/support/rtsp/rtsp_camera.py): its address rebuilt from the camera
// record, the stream recorded into the camera's cloud cache as a motion
// clip that is handed to the uploader (a capturing one, and s3rver over
// HTTPS), the clip read back, decrypted and decoded; its activity reports
// when the camera refuses the password and when the camera goes away.
#include "app/hub/stream/CloudRecorder.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/hub/upload/B2Upload.h"
#include "app/net/FrameCommands.h"
#include "tests/app/hub/ClipReadBack.h"
#include "tests/app/hub/RecorderEnvironment.h"
#include "tests/app/hub/RtspCameraTest.h"
#include "tests/app/hub/UploadPeer.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/macros.h>
}

namespace {

using namespace std::chrono_literals;

using hub::test::kKey;
using hub::test::kPassword;
using hub::test::kUser;
constexpr uint32_t kCamera = 21;

// Catches the activity reports among the frames of the recording session.
class ReportLink {
public:
    ReportLink() {
        session.onFrame([this](const tess::test::RecordingSession::Frame& frame) {
            if (frame.road != tess::test::RecordingSession::Road::Sent || frame.cmd != FRAME_CMD_NEWS_ANSWER) {
                return; // a relay's frames, in the storm below
            }
            EXPECT_EQ(frame.type, 0);
            EXPECT_EQ(frame.crypto, 0xFE);
            EXPECT_EQ(frame.destination, 0xFFFFFFFFu);
            reports.change([&](std::vector<std::string>& all) {
                all.push_back(QelUtils::getJsonFromString(frame.payload)[0]["camera_activity"].asString());
                EXPECT_EQ(frame.payload, cameraActivityReport(kCamera, all.back().c_str()));
            });
        });
    }

    bool waitFor(size_t n, std::chrono::seconds deadline = 90s) {
        return reports.waitFor([&](const std::vector<std::string>& all) { return all.size() >= n; }, deadline);
    }
    std::vector<std::string> all() { return reports.get(); }

    tess::test::Awaited<std::vector<std::string>> reports;
    tess::test::RecordingSession session; // last: installed while the above exist
};

strTag_Camera_Info cameraRecord(uint16_t port, const std::string& password, const std::string& videoAddress) {
    strTag_Camera_Info camera;
    camera.id = kCamera;
    camera.username = kUser;
    camera.password = password;
    camera.ipAddress = "127.0.0.1";
    camera.rtspPort = port;
    camera.parameters = "{\"cameraHubId\":4,\"videoAddress\":\"" + videoAddress + "\"}";
    return camera;
}

class CloudRecorderE2ETest : public hub::test::RtspCameraTest {
protected:
    bool startCamera(const std::string& password = kPassword) {
        // A key frame every 12 pictures: a group starts about every 1.5 s.
        return startRtspCamera(password, {"--key-interval", "12"});
    }

    // Records the camera (its address from its record) as a motion clip
    // and returns the clip the cache hands over.
    void recordOneClip(std::unique_ptr<EncryptVideoB2Client>& recorder, ReportLink& link) {
        recorder = std::make_unique<EncryptVideoB2Client>(
            "rtsp://127.0.0.1:1/none", 0, kCamera, env,
            [this](uint32_t id) { return id == kCamera ? cameraRecord(port, kPassword, "live") : strTag_Camera_Info(); });
        recorder->init();
        recorder->start();
        recorder->setMotionStatus(1); // a detection event: the pre-record and the event go out as a clip
        ASSERT_TRUE(link.waitFor(1)) << camera.output();
        EXPECT_EQ(link.all()[0], "record_start");
    }

    std::shared_ptr<hub::test::RecorderEnvironment> env = std::make_shared<hub::test::RecorderEnvironment>();
    tess::test::ScopedRegistration<hub::HubRegistry> saved{hub::registry()};
};

void expectClipDecodes(const std::string& bytes) {
    hub::test::ClipRead clip;
    ASSERT_TRUE(hub::test::readClipBack(bytes, hub::test::RecorderEnvironment::kServerKey, kKey, &clip)) << clip.why;
    EXPECT_EQ(+clip.head.header.video_codec_tag, static_cast<uint32_t>(MKTAG('a', 'v', 'c', '1')));
    EXPECT_EQ(+clip.head.header.audio_codec_tag, static_cast<uint32_t>(MKTAG('m', 'p', '4', 'a')));
    EXPECT_EQ(+clip.head.header.width, 320);
    EXPECT_EQ(+clip.head.header.audio_sample_rate, 16000u);
    EXPECT_GE(clip.keyUnits, 3u);
    EXPECT_GT(hub::test::adtsRecords(clip.records), 10u);
    const std::vector<std::string> units = hub::test::videoUnits(clip.records);
    tess::test::media::VideoDecode decoded;
    ASSERT_TRUE(tess::test::media::decodeH264Units(clip.head.videoExtradata, units, &decoded));
    EXPECT_EQ(decoded.width, 320);
    EXPECT_EQ(decoded.height, 240);
    EXPECT_GE(decoded.pictures.size() + 2, units.size());
}

} // namespace

TEST(HubCameraStreamUrl, BuildsTheAddressFromTheRecordAndRefusesWhatCouldChangeTheHost) {
    struct Case {
        std::string ip;
        int port;
        std::string user, password, videoAddress, expected;
    };
    const Case cases[] = {
        {"192.0.2.7", 554, "admin", "p@ss:/word", "live", "rtsp://admin:p%40ss%3A%2Fword@192.0.2.7:554/live"},
        {"192.0.2.7", 554, "admin", "x", "/live/ch1", "rtsp://admin:x@192.0.2.7:554/live/ch1"},
        {"192.0.2.7", 8554, "", "", "", "rtsp://:@192.0.2.7:8554/"},
        {"2001:db8::5", 554, "a", "b", "s", "rtsp://a:b@[2001:db8::5]:554/s"},
        {"[2001:db8::5]", 554, "a", "b", "s", "rtsp://a:b@[2001:db8::5]:554/s"},
        {"evil.example/x@192.0.2.7", 554, "a", "b", "s", ""},
        {"camera.local", 554, "a", "b", "s", ""},
        {"192.0.2.7", 0, "a", "b", "s", ""},
        {"192.0.2.7", 65536, "a", "b", "s", ""},
        {"192.0.2.7", 65535, "a", "b", "s", "rtsp://a:b@192.0.2.7:65535/s"},
    };
    for (const Case& c : cases) {
        strTag_Camera_Info camera;
        camera.ipAddress = c.ip;
        camera.rtspPort = c.port;
        camera.username = c.user;
        camera.password = c.password;
        camera.parameters = "{\"videoAddress\":\"" + c.videoAddress + "\"}";
        EXPECT_EQ(hubCameraStreamUrl(camera), c.expected) << c.ip << " " << c.port;
    }
}

TEST(CameraActivityReport, IsAOneLineArrayOfOneObject) {
    EXPECT_EQ(cameraActivityReport(7, "record_start"),
              "[{\"camera_activity\":\"record_start\",\"camera_id\":7,\"info\":\"{}\"}]\n");
}

TEST_F(CloudRecorderE2ETest, RecordsAMotionClipThatDecryptsAndDecodesAndReportsTheCameraGone) {
    ASSERT_TRUE(startCamera());
    tess::test::LogCapture log;
    hub::test::CapturingUploader uploader;
    hub::registry().cloudUploader = &uploader;
    ReportLink link;
    std::unique_ptr<EncryptVideoB2Client> recorder;
    recordOneClip(recorder, link);
    EXPECT_EQ(recorder->getVideoUrl(),
              "rtsp://cam:p%40ss%3A%2Fword@127.0.0.1:" + std::to_string(port) + "/live");
    ASSERT_TRUE(uploader.waitForClip(90s)) << camera.output();
    {
        const std::vector<hub::test::CapturingUploader::Clip> clips = uploader.clips.get();
        EXPECT_EQ(clips[0].key.rfind("7d/tessuser/21_", 0), 0u) << clips[0].key;
        expectClipDecodes(clips[0].bytes);
    }
    EXPECT_TRUE(recorder->getIsRecording());

    // The camera goes away mid-stream: the ended connection and four failed
    // attempts after it are reported once as "record_stop".
    camera.stop();
    ASSERT_TRUE(link.waitFor(2, 120s));
    EXPECT_EQ(link.all(), (std::vector<std::string>{"record_start", "record_stop"}));
    recorder.reset();
    EXPECT_EQ(link.all().size(), 2u);
    expectNoPassword(log.lines());
}

TEST_F(CloudRecorderE2ETest, AWrongPasswordIsReportedOnceAsRecordStopAtTheFifthAttempt) {
    ASSERT_TRUE(startCamera());
    ReportLink link;
    const auto started = std::chrono::steady_clock::now();
    EncryptVideoB2Client recorder(
        "rtsp://127.0.0.1:1/none", 0, kCamera, env,
        [this](uint32_t) { return cameraRecord(port, "wrong", "/live"); });
    recorder.init();
    recorder.start();
    ASSERT_TRUE(link.waitFor(1));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 8s); // four waits of 2 s between five attempts
    EXPECT_EQ(link.all(), std::vector<std::string>{"record_stop"});
    EXPECT_GE(recorder.getConnectFailedNum(), 5u);
    // A sixth attempt adds no report.
    EXPECT_TRUE(tess::test::waitUntil([&] { return recorder.getConnectFailedNum() >= 6; }, 30s))
        << recorder.getConnectFailedNum();
    EXPECT_EQ(link.all().size(), 1u);
    // Deleting a recorder that waits between attempts returns at once.
    const auto stopping = std::chrono::steady_clock::now();
    recorder.stop2();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 6s);
}

TEST_F(CloudRecorderE2ETest, ARecordedClipIsStoredInS3rverAndReadsBack) {
    if (hub::test::UploadPeer::s3rverPath().empty()) {
        GTEST_SKIP() << "s3rver is not installed in the build folder (./setup installs it)";
    }
    ASSERT_TRUE(startCamera());
    tess::test::TempHome home;
    const std::string bucket = env->keys.bucket;
    hub::test::UploadPeer certificates;
    ASSERT_TRUE(certificates.start(home.path(), bucket));
    tess::test::ProgramRunner server;
    const uint16_t s3Port = certificates.startS3rver(server, bucket);
    ASSERT_NE(s3Port, 0) << server.output();

    class S3rverUploader : public hub::CloudUploader {
    public:
        hub::UploadEndpoints endpoints;
        std::unique_ptr<hub::CloudUploadSession> openSession(hub::RunningCheck running) override {
            return std::make_unique<hub::ProviderUploadSession>(std::move(running), endpoints);
        }
    } uploader;
    uploader.endpoints.caBundle = certificates.caFile();
    uploader.endpoints.s3RegionHost = "s3.localhost:" + std::to_string(s3Port);
    hub::registry().cloudUploader = &uploader;

    ReportLink link;
    std::unique_ptr<EncryptVideoB2Client> recorder;
    recordOneClip(recorder, link);
    // The cache reports the stored clip (command 87) with its object key.
    std::string objectKey;
    ASSERT_TRUE(link.session.waitFor(
        [&] {
            for (const auto& frame : link.session.frames(FRAME_CMD_UPLOAD_RECORD)) {
                const MYJson::Value report = QelUtils::getJsonFromString(frame.payload);
                if (report.isObject() && report.isMember("fileName")) {
                    objectKey = report["fileName"].asString();
                    return true;
                }
            }
            return false;
        },
        120s))
        << server.output();
    recorder.reset();
    ASSERT_EQ(objectKey.rfind("7d/tessuser/21_", 0), 0u) << objectKey;
    const std::string readBack = home.path() + "/read.fm";
    ASSERT_TRUE(tess::test::runTool({"curl", "-sSf", "--cacert", certificates.caFile(), "-o", readBack,
                                     "https://" + bucket + ".s3.localhost:" + std::to_string(s3Port) + "/" +
                                         objectKey}));
    std::ifstream in(readBack, std::ios::binary);
    expectClipDecodes(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    server.stop();
}

// Relay clients and cloud recorders of one camera started and deleted in
// quick succession while the stream runs: every thread ends with its
// client (AddressSanitizer watches what they touch).
TEST_F(CloudRecorderE2ETest, StartAndStopStormsWhileTheCameraStreams) {
    ASSERT_TRUE(startCamera());
    hub::test::CapturingUploader uploader;
    hub::registry().cloudUploader = &uploader;
    ReportLink reports;
    const std::string url = hubCameraStreamUrl(cameraRecord(port, kPassword, "/live"));
    for (int round = 0; round < 6; ++round) {
        auto relay = std::make_unique<EncryptVideoClient>(url, 0x51, kCamera, false);
        relay->init();
        relay->setService(true);
        relay->setP2P(round % 2 == 1);
        relay->start();
        auto recorder = std::make_unique<EncryptVideoB2Client>(
            url, 0, kCamera, env, [this](uint32_t) { return cameraRecord(port, kPassword, "/live"); });
        recorder->init();
        recorder->start();
        recorder->setMotionStatus(1);
        // Every other round ends once the recorder streams (it has said
        // "record_start"), the rest while its threads are still starting.
        if (round % 2 == 0) {
            EXPECT_TRUE(reports.waitFor(reports.all().size() + 1, 30s)) << "round " << round;
        }
        if (round % 2 == 0) {
            relay->stop(); // lets go of the thread; deleting the client waits for it
            relay.reset();
            recorder.reset();
        } else {
            recorder->stop2();
            recorder->start();
            relay->setService(false); // the only path: stops at once
            recorder.reset();
            relay.reset();
        }
    }
}
