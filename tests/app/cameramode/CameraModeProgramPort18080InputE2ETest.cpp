// Camera mode as a user runs it: ./tessaview signs in as a viewer against
// the fake back end (tess-fake-backend), is restarted with the saved mode
// set to camera mode, signs in again by itself and opens the camera-mode
// page on the synthetic camera (no camera device here), with the tone
// microphone and the paced null speaker (no ALSA device opens). A viewer of the same account (a
// bare client of the back end) then edits this computer's camera, edits
// another camera through its address and talks back; the live switch is
// clicked; and the window is minimised (Xvfb has no window manager: the
// test sets the window's WM_STATE to iconic as one would, which the
// window's iconify callback answers), while the encoder's rates keep being
// measured and edits keep being answered. Every step waits for the line
// the program or the back end logs; screenshots go to test-artifacts/.
// In camera mode the program serves its camera on TCP 18080 of every
// address, so each test runs in a network namespace of its own. The display going away
// (the program's own Xvfb killed) ends camera mode as the program's end
// does.
#include "app/net/FrameCommands.h"
#include "tests/support/Paths.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowState.h"
#include "tests/support/fakeserver/FakeWireClient.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kPageShown = marks::kCameraModePage;
constexpr const char* kEditApplied = "CameraMain: camera edit applied, live 1";
constexpr const char* kEditRefused = "CameraMain: camera edit for 999 refused, not this camera";
constexpr const char* kSwitchedOff = "CameraMain: live switched off";
constexpr const char* kBackground = marks::kDeviceModeInBackground;
using marks::kForeground;
constexpr const char* kRates = marks::kCameraModeRates;
} // namespace logged

// The camera of the back end's default account in camera mode: 700 + user 42.
constexpr uint32_t kOwnCameraId = 742;
constexpr uint32_t kViewerAddress = 5005;

// Points of the program's design space (640 wide, origin bottom left): the
// middle of the page, and the live switch at the left of the bottom bar.
const Vec2 kPageMiddle(320, 420);
const Vec2 kLiveSwitch(85, 40);

// ADTS AAC-LC frames, 8 kHz mono, of a 440 Hz tone: what a viewer talks.
std::vector<std::string> talkFrames(const std::string& path) {
    const tess::test::RunResult made = tess::test::runProgram(
        {"gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=16", "samplesperbuffer=1024", "freq=440", "!",
         "audio/x-raw,rate=8000,channels=1", "!", "avenc_aac", "!", "aacparse", "!",
         "audio/mpeg,stream-format=adts", "!", "filesink", "location=" + path});
    std::vector<std::string> frames;
    if (made.exitCode != 0) {
        return frames;
    }
    const std::string stream = tess::test::readFile(path);
    size_t at = 0;
    while (at + 7 <= stream.size() && static_cast<uint8_t>(stream[at]) == 0xFF) {
        const size_t length = ((static_cast<uint8_t>(stream[at + 3]) & 0x3u) << 11) |
                              (static_cast<uint8_t>(stream[at + 4]) << 3) | (static_cast<uint8_t>(stream[at + 5]) >> 5);
        if (length < 7 || at + length > stream.size()) {
            break;
        }
        frames.push_back(stream.substr(at, length));
        at += length;
    }
    return frames;
}

// A viewer's edit of a camera, as the settings page sends it.
std::string cameraEdit(uint32_t id, const std::string& name) {
    Json::Value edit(Json::objectValue);
    edit["cameraId"] = id;
    edit["camera_handler_id"] = 0;
    edit["name"] = name;
    edit["username"] = "norvaleunit";
    edit["password"] = "kept-by-the-viewer";
    edit["parameters"] = R"({"is_live":1,"has_audio":1,"use_back_camera":1,"alarm_mode":3,"video_bandwidth":0,"video_level":1})";
    edit["addr_id"] = 0;
    return fakeserver::compactJson(edit);
}

// An Xvfb of the test's own, for a program whose display the test takes
// away.
class OwnDisplay {
public:
    bool start() { return tess::test::startDisplayServer(server, tess::test::artifactPath("own-display.log"), name); }
    // Killed at once, as a display server that crashes goes.
    void kill() { ::kill(server.pid(), SIGKILL); }
    const std::string& display() const { return name; }

private:
    tess::test::ProgramRunner server;
    std::string name;
};

class CameraModeProgramE2ETest : public tess::test::TempHomeTest {
protected:
    // Clicks until the program writes the line after a click. The page
    // is laid out again when an edit restarts the camera, and a click that
    // lands meanwhile is lost: one lost click would shift every later step.
    bool clickUntil(Vec2 at, const std::string& line) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const size_t before = session.program().mark();
            session.click(at);
            if (session.program().waitFor(line, before, std::chrono::seconds(10))) {
                return true;
            }
        }
        return false;
    }

    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        testDisplay = getenv("DISPLAY");
    }
    void TearDown() override {
        viewer.close();
        setenv("DISPLAY", testDisplay.c_str(), 1);
    }
    // Signed in once as a viewer, then started again in camera mode.
    void startInCameraMode(const std::string& logName) {
        ASSERT_TRUE(session.startBackend()) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
        ASSERT_NO_FATAL_FAILURE(session.relaunchInMode(2, logName));
        ASSERT_TRUE(session.program().waitFor(logged::kPageShown)) << "camera mode opens after the sign-in";
    }

    // The address id the program's last sign-in came from, as the back end logged it.
    uint32_t programAddress() {
        const std::string log = session.backend().output();
        const std::regex signIn("received 1[78] request from ([0-9]+) to");
        uint32_t found = 0;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), signIn); it != std::sregex_iterator(); ++it) {
            found = static_cast<uint32_t>(std::stoul((*it)[1]));
        }
        return found;
    }
    void sendToCamera(uint8_t cmd, const std::string& payload) {
        fakeserver::WireFrame frame;
        frame.crypto = kCryptoNone;
        frame.dst = cameraAddress;
        frame.cmd = cmd;
        frame.type = FRAME_CMD_REQ;
        frame.payload = payload;
        ASSERT_TRUE(viewer.send(frame));
    }
    // The camera's answer to an edit, forwarded by the server from its address.
    void expectEditAnswered(const std::string& why) {
        fakeserver::WireFrame answer;
        ASSERT_TRUE(viewer.nextOf(FRAME_CMD_CAMERA_EDIT, answer, 60s)) << why;
        EXPECT_EQ(answer.type, FRAME_CMD_RES) << why;
        EXPECT_EQ(answer.src, cameraAddress) << why;
        EXPECT_EQ(fakeserver::parseJson(answer.payload)["status"].asInt(), 1) << why;
    }

    ProgramSession session{home};
    fakeserver::FakeWireClient viewer{std::string(16, '\x5a')};
    uint32_t cameraAddress = 0;
    std::string testDisplay;
};

TEST_F(CameraModeProgramE2ETest, TheComputerRunsAsTheAccountsCameraMinimisedOrNot) {
    const std::vector<std::string> talk = talkFrames(home.file("talk.aac"));
    ASSERT_GE(talk.size(), 8u) << "gst-launch-1.0 made the talk-back sound";
    ASSERT_NO_FATAL_FAILURE(startInCameraMode("tessaview-camera.log"));
    ASSERT_TRUE(session.backend().waitFor("received 34 request")) << "the own camera completed and sent";
    ASSERT_TRUE(session.program().waitFor(logged::kRates)) << "frames are encoded and measured";
    const std::string preview = session.capture("camera-mode-01-preview");
    bool moves = false;
    for (const auto until = std::chrono::steady_clock::now() + 60s; !moves && std::chrono::steady_clock::now() < until;) {
        moves = ProgramSession::differ(preview, session.capture("camera-mode-02-preview-moves"));
    }
    EXPECT_TRUE(moves) << "the live picture moves";

    cameraAddress = programAddress();
    ASSERT_NE(cameraAddress, 0u);
    ASSERT_TRUE(viewer.connectTo(session.applicationPort()));
    ASSERT_TRUE(viewer.signIn(kViewerAddress, ProgramSession::kEmail, ProgramSession::kPassword, 1));

    // An edit of another camera through this one's address: refused, no answer;
    // then one of this camera: applied, forwarded to the server and answered.
    ASSERT_NO_FATAL_FAILURE(sendToCamera(FRAME_CMD_CAMERA_EDIT, cameraEdit(999, "Not mine")));
    ASSERT_NO_FATAL_FAILURE(sendToCamera(FRAME_CMD_CAMERA_EDIT, cameraEdit(kOwnCameraId, "Desk camera")));
    ASSERT_TRUE(session.program().waitFor(logged::kEditApplied));
    EXPECT_TRUE(session.program().waitFor(logged::kEditRefused, 1s)) << "logged before the one applied";
    ASSERT_NO_FATAL_FAILURE(expectEditAnswered("the own camera's edit"));
    EXPECT_TRUE(session.backend().waitFor("\"name\":\"Desk camera\"")) << "forwarded to the server";
    EXPECT_EQ(session.backend().output().find("kept-by-the-viewer"), std::string::npos) << "no password in a log";
    EXPECT_EQ(session.program().output().find("kept-by-the-viewer"), std::string::npos) << "no password in a log";

    // Talk-back: the viewer's sound is decoded for the speaker.
    const size_t beforeTalk = session.program().output().size();
    for (const std::string& frame : talk) {
        ASSERT_NO_FATAL_FAILURE(sendToCamera(FRAME_CMD_PLAYER_SOUND, std::string("\x01", 1) + frame));
    }
    ASSERT_NO_FATAL_FAILURE(sendToCamera(FRAME_CMD_PLAYER_SOUND, std::string("\x02", 1)));
    ASSERT_TRUE(session.program().waitFor("AudioController: playing received sound, peak ", beforeTalk));
    const std::string output = session.program().output();
    std::smatch peak;
    const std::string tail = output.substr(beforeTalk);
    ASSERT_TRUE(std::regex_search(tail, peak, std::regex("playing received sound, peak ([0-9]+)")));
    EXPECT_GT(std::stoi(peak[1]), 100) << "the tone (the decoder's first buffer fades in), not silence";

    // The live switch: the bars come back with a click on the page, then off.
    EXPECT_TRUE(clickUntil(kPageMiddle, marks::kCameraModeBars));
    session.capture("camera-mode-03-bars");
    EXPECT_TRUE(clickUntil(kLiveSwitch, logged::kSwitchedOff));
    EXPECT_TRUE(session.backend().waitFor("received 39 request")) << "the live notice for the devices";
    session.capture("camera-mode-04-stopped");
    EXPECT_TRUE(clickUntil(kLiveSwitch, "CameraMain: live switched on"));
    session.capture("camera-mode-05-live-again");

    // Minimised: the rates are still measured and edits still answered.
    ASSERT_TRUE(tess::test::setWindowState(session.window(), 3 /* IconicState */));
    ASSERT_TRUE(session.program().waitFor(logged::kBackground));
    const size_t mark = session.program().output().size();
    ASSERT_TRUE(session.program().waitFor(logged::kRates, mark)) << "encoding goes on minimised";
    ASSERT_NO_FATAL_FAILURE(sendToCamera(FRAME_CMD_CAMERA_EDIT, cameraEdit(kOwnCameraId, "Minimised")));
    ASSERT_TRUE(session.program().waitFor(logged::kEditApplied, mark));
    ASSERT_NO_FATAL_FAILURE(expectEditAnswered("an edit while minimised"));
    EXPECT_EQ(session.program().output().find("Disconnect", mark), std::string::npos);
    ASSERT_TRUE(tess::test::setWindowState(session.window(), 1 /* NormalState */));
    ASSERT_TRUE(session.program().waitFor(logged::kForeground, mark));
    const std::string restored = session.capture("camera-mode-06-restored");
    bool live = false;
    for (const auto until = std::chrono::steady_clock::now() + 60s; !live && std::chrono::steady_clock::now() < until;) {
        live = ProgramSession::differ(restored, session.capture("camera-mode-07-live-after-restore"));
    }
    EXPECT_TRUE(live) << "the preview moves again";
    EXPECT_TRUE(session.program().running());
}

// The program's display server killed while camera mode captures and
// encodes: the program ends the camera's threads, the hub service and the
// link as its normal end does, then exits with status 1, with nothing for
// the address sanitizer to report.
TEST_F(CameraModeProgramE2ETest, LosingTheDisplayEndsCameraModeBeforeTheProcess) {
    OwnDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb reports its display";
    setenv("DISPLAY", display.display().c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(startInCameraMode("tessaview-camera.log"));
    ASSERT_TRUE(session.program().waitFor(logged::kRates)) << "frames are encoded and measured";
    const size_t mark = session.program().mark();
    display.kill();
    ASSERT_TRUE(session.program().waitFor("AppDelegate: the display is gone", mark)) << session.program().output();
    ASSERT_TRUE(session.program().waitForEnd()) << "the program ends by itself";
    EXPECT_EQ(1, session.program().stop());
    const std::string output = session.program().output();
    const size_t lost = output.find("the display connection is lost", mark);
    ASSERT_NE(lost, std::string::npos);
    EXPECT_NE(output.find("join Audio end", lost), std::string::npos) << "the camera's threads were joined";
    EXPECT_EQ(output.find("Sanitizer", mark), std::string::npos) << output.substr(mark);
    EXPECT_EQ(output.find("runtime error", mark), std::string::npos) << output.substr(mark);
}

} // namespace
