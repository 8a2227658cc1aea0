// Cameras the camera view does not reach over the relay, as a person meets
// them: ./tessaview against the fake back end on loopback, signed in with
// the account's security code, driven through its window with xdotool.
// "Porch" (type 0) plays from its own RTSP address, an IP camera on
// loopback (tests/support/rtsp/rtsp_camera.py: GStreamer's RTSP server
// behind Basic authentication, its password full of URL characters); once
// that camera is gone, opening "Porch" again ends in "Camera Connect
// Timeout", and so does a camera that stalls mid-stream with its
// connection open, about 10 s after its last picture. "Attic" carries this computer's own address id, the mark of a
// camera that is offline: its switch says so.
#include "tests/app/cameraview/LivePicture.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RtspCamera.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
using marks::kHomePage;
constexpr const char* kPorchOpened = "VideoPlayView::onEnter camera 503 type 0";
constexpr const char* kAtticOpened = "VideoPlayView::onEnter camera 504 type 1";
constexpr const char* kOwnAddress = "VideoPlayView::startVideo2";
constexpr const char* kTimedOut = "VideoPlayView: status \"Camera Connect Timeout\"";
constexpr const char* kNoPacket = "VideoPlayer: no packet for 10 s";
constexpr const char* kOffline = "VideoPlayView: message \"The camera is offline currently.\"";
} // namespace logged

constexpr const char* kCameraUser = "admin";
constexpr const char* kCameraPassword = "p@ss:/word";

// "Porch" at the IP camera's port; "Attic" switched on, at the address id
// the back end gives this computer (the account's 1001).
std::string accountScript(uint16_t rtspPort) {
    return std::string(R"({"cameras":[
    {"id":503,"name":"Porch","type":0,"addr_id":2003,"hub_id":0,"ip_address":"127.0.0.1","rtsp_port":)") +
           std::to_string(rtspPort) + R"(,"username":")" + kCameraUser + R"(","password":")" + kCameraPassword +
           R"(","parameters":"{\"videoAddress\":\"/porch\"}"},
    {"id":504,"name":"Attic","type":1,"addr_id":1001,"hub_id":0,
     "parameters":"{\"serial_number\":\"TV1-0504\",\"firmware\":\"1.0.0\",\"is_live\":1}"}]})";
}

namespace design {
const Vec2 kPorchTile = marks::kFirstTile;
const Vec2 kAtticTile = marks::kSecondTile;
constexpr float kSlot = (640.0f - 60.0f) / 9.0f;
const Vec2 kCameraSwitch(30 + kSlot * 7.5f, 35);
Vec2 backButton() { return marks::kCameraViewBackButton; }
} // namespace design

class VideoPlayViewOwnAddressE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }
    // The IP camera (with these options of its own too), the back end, the
    // program, signed in.
    void startAll(const std::vector<std::string>& cameraOptions = {}) {
        std::vector<std::string> options = {"--user", kCameraUser, "--password", kCameraPassword,
                                            "--path", "/porch", "--no-audio"};
        options.insert(options.end(), cameraOptions.begin(), cameraOptions.end());
        rtspPort = tess::test::startRtspCamera(ipCamera, options, tess::test::testArtifactPath("rtsp-camera.log"));
        ASSERT_NE(rtspPort, 0) << ipCamera.output();
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, accountScript(rtspPort)));
        ASSERT_TRUE(session.startBackend({"--account", script})) << backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    void TearDown() override { (void)ipCamera.stop(); }

    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    void goBack() {
        const size_t before = program().mark();
        session.click(design::backButton());
        ASSERT_TRUE(program().waitFor(logged::kHomePage, before)) << program().output();
    }

    uint16_t rtspPort = 0;
    tess::test::ProgramRunner ipCamera;
    ProgramSession session{home};
};

TEST_F(VideoPlayViewOwnAddressE2ETest, PorchPlaysFromItsAddressThenTimesOutAndAnOfflineCameraSaysSo) {
    ASSERT_NO_FATAL_FAILURE(startAll());
    // Porch plays from its own address, never through the relay.
    const size_t beforePorch = backend().mark();
    session.clickAndWait(design::kPorchTile, logged::kPorchOpened);
    ASSERT_TRUE(program().waitFor(logged::kOwnAddress)) << program().output();
    EXPECT_TRUE(cameraviewtest::livePictureMoves(session, "own-address-e2e-01-porch-live")) << ipCamera.output();
    EXPECT_EQ(backend().count("\"command\":1", beforePorch), 0u) << "no relay start for a type-0 camera";
    EXPECT_EQ(program().output().find(kCameraPassword), std::string::npos) << "the password is never logged";
    ASSERT_NO_FATAL_FAILURE(goBack());

    // The camera is gone: the page says the connection timed out.
    (void)ipCamera.stop();
    ASSERT_FALSE(ipCamera.running());
    const size_t beforeAgain = program().mark();
    ASSERT_TRUE(cameraviewtest::clickUntil(program(), logged::kPorchOpened,
                                           [&] { session.click(design::kPorchTile); }));
    ASSERT_TRUE(program().waitFor(logged::kTimedOut, beforeAgain)) << program().output();
    session.screenshot("own-address-e2e-02-porch-timed-out");
    ASSERT_NO_FATAL_FAILURE(goBack());

    // Attic is offline: its switch says so and sends nothing to it.
    ASSERT_TRUE(cameraviewtest::clickUntil(program(), logged::kAtticOpened,
                                           [&] { session.click(design::kAtticTile); }));
    // A capture, not a picture at rest: the relay's live picture may start
    // to move before the page would count as at rest.
    session.capture("own-address-e2e-03-attic");
    const size_t beforeSwitch = backend().mark();
    const size_t programBeforeSwitch = program().mark();
    session.click(design::kCameraSwitch);
    ASSERT_TRUE(program().waitFor(logged::kOffline, programBeforeSwitch)) << program().output();
    // The box comes over the relayed live picture, which may move: looked
    // for as the window is, the white of its button row left of "OK".
    EXPECT_TRUE(cameraviewtest::looksUntil(session, "own-address-e2e-04-attic-offline", [](const auto& shown) {
        return ProgramSession::meanGrey(shown, 60, 400, 140, 40) > 0.95;
    }));
    EXPECT_EQ(backend().count("received 34 request", beforeSwitch), 0u) << "no camera edit for an offline camera";
    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

// Porch's camera sends three seconds of pictures, then nothing, its
// connection still open: the page says the connection timed out once no
// packet has come from the socket for 10 s (before, only after FFmpeg's 5 s
// time-out of 50 failed reads: over four minutes of a frozen picture; then
// 15 s, counted from the picture FFmpeg held until its time-out).
TEST_F(VideoPlayViewOwnAddressE2ETest, APorchThatStallsMidStreamTimesOutAfterTenSeconds) {
    ASSERT_NO_FATAL_FAILURE(startAll({"--stall-after", "75", "--key-interval", "25"}));
    const size_t opened = program().mark();
    session.clickAndWait(design::kPorchTile, logged::kPorchOpened);
    ASSERT_TRUE(program().waitFor(logged::kOwnAddress, opened)) << program().output();
    ASSERT_TRUE(ipCamera.waitFor("stalled")) << ipCamera.output();
    const auto stalled = std::chrono::steady_clock::now();
    session.screenshot("own-address-e2e-05-porch-stalled");
    ASSERT_TRUE(program().waitFor(logged::kTimedOut, opened, std::chrono::seconds(40))) << program().output();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stalled).count();
    std::printf("stalled camera: the notice %.1f s after the camera stalled\n", seconds);
    // Counted from the last packet read from the socket, not from the last
    // picture FFmpeg handed on once its own 5 s socket time-out had passed
    // (that came at 15 s).
    EXPECT_LT(seconds, 13.0);
    EXPECT_TRUE(program().waitFor(logged::kNoPacket, opened, std::chrono::seconds(1))) << program().output();
    session.screenshot("own-address-e2e-06-porch-stall-timed-out");
    EXPECT_TRUE(ipCamera.running()) << "the camera kept its connection";
    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

} // namespace
