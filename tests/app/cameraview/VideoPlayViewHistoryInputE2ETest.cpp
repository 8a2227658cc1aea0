// The camera view's history as a person uses it: ./tessaview against the
// fake back end (tess-fake-backend), whose recording list (82) and event
// lists (66) answer from the account script, with the recordings' clips
// served by nginx on loopback, where the test store setting
// "fake_s3_bucket" points the bucket "s3bkt". "Front door" recorded five
// minutes in a row 35 minutes ago and two minutes 20 minutes ago, the first
// of them with a motion event, and was offline from 12 to 8 minutes ago.
// The person opens the camera and sees those minutes on the timeline with
// the motion thumbnail; taps the thumbnail (the motion recording plays);
// drags back to the top (live again); drags the recorded minutes to the
// marker and holds (the picture under it shows), lets go (the recording
// plays); plays the time-lapse and back; records the played video to the
// Videos folder (mediainfo reads it) and leaves. A second test opens the
// camera's event list from the title bar, goes to the day before and plays
// an event's recording from its row. Every step waits for the line it leads to or for what the
// window shows; screenshots and captures are test artifacts.
#include "tests/app/cameraview/LivePicture.h"
#include "tests/app/cameraview/SavedClips.h"
#include "tests/app/cameraview/RecordedHistory.h"
#include "tests/support/DesignSpace.h"
#include "tests/support/NginxServer.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include "app/common/Globals.h"
#include "app/recordings/NetCameraFileV3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

constexpr uint32_t kFrontDoor = 501;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
using marks::kFrontDoorOpened;
constexpr const char* kWindowAsked = "\"tag\":\"updateRecording\"";
constexpr const char* kMarksAsked = "\"tag\":\"CurVideoData\"";
constexpr const char* kOfflineAsked = "\"tag\":\"OfflineEvents\"";
constexpr const char* kThumbnailDecoded = "decoderVideoData width:";
constexpr const char* kScrubStart = "VideoPlayView::setStartTouchMoveCallback";
constexpr const char* kBreakPointFetch = "NetCameraFileV3::createFile->start offset";
constexpr const char* kTouchEnded = "VideoPlayView::setTouchEndedCallback";
constexpr const char* kHistoryStart = "\"camera_activity\":\"history_start\"";
constexpr const char* kTimelapseStart = "\"camera_activity\":\"timelapse_start\"";
constexpr const char* kRecordQuestion =
    "VideoPlayView: asks \"Start to save the playing video to your device's album.\"";
constexpr const char* kRecording = "RECORD 001";
constexpr const char* kRecordStopped = "stop RECORD 001";
// A key frame read from the recording being played.
constexpr const char* kKeyFrameRead = "@@@ (isKey = true";
constexpr const char* kTimelapsePicker = "VideoPlayView: asks for the time-lapse step";
constexpr const char* kSavedMessage =
    "VideoPlayView: message \"The played video has been saved to your device's album.\"";
constexpr const char* kMessageClosed = "VideoPlayView: message closed";
} // namespace logged

// Points of the program's design space (640 units wide, origin bottom left).
namespace design {
const Vec2 kFrontDoorTile = marks::kFirstTile;
constexpr float kSlot = (640.0f - 60.0f) / 9.0f; // the portrait bar's nine slots
const Vec2 kTimelapseButton(30 + kSlot * 3.5f, 35);
const Vec2 kRecordButton(30 + kSlot * 6.5f, 35);
const Vec2 kConfirmOk = marks::kBoxLeftButton;
const Vec2 kMessageOk = marks::kOneLineBoxButton;
Vec2 backButton() { return marks::kCameraViewBackButton; }
} // namespace design

// The window's timeline: the time at its top edge (the play marker) is the
// view's play time, and each minute further back lies this many window
// pixels lower.
constexpr int kTimelineTop = 352;
constexpr int kTimelineBottom = 642;
constexpr double kPixelsPerMinute = 7.43;
// The picture, and the motion thumbnail beside the first motion minute.
constexpr int kPicture[4] = {65, 57, 393, 295};
constexpr int kThumbnailLeft = 337;
constexpr int kThumbnailWidth = 130;
constexpr int kThumbnailHeight = 72;

// A window pixel in the program's design space.
Vec2 fromWindow(double x, double y) {
    const tess::Size window = ProgramSession::windowSize();
    return Vec2(static_cast<float>(x * 640.0 / window.width),
                static_cast<float>((window.height - y) * ProgramSession::designTop() / window.height));
}

// The mean colour saturation (0 to 1) of a rectangle of a screenshot: the
// recorded colour bars are saturated, the live ball and the page are not.
double saturation(const std::string& shot, int x, int y, int width, int height) {
    const tess::test::RunResult result = tess::test::runProgram(
        {"convert", shot, "-crop",
         std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y),
         "+repage", "-colorspace", "HSL", "-channel", "G", "-separate", "-format", "%[fx:mean]", "info:"});
    return result.exitCode == 0 ? std::atof(result.output.c_str()) : -1.0;
}
double pictureSaturation(const std::string& shot) {
    return saturation(shot, kPicture[0], kPicture[1], kPicture[2], kPicture[3]);
}

// The mean HSL saturation (0 to 1) of a rectangle of a look at the window,
// as ImageMagick's HSL colour space gives it; -1 for a rectangle not wholly
// inside.
double saturation(const tess::test::WindowPicture& look, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > look.width || y + height > look.height ||
        look.pixels.size() != static_cast<size_t>(look.width) * static_cast<size_t>(look.height)) {
        return -1.0;
    }
    double sum = 0.0;
    for (int row = y; row < y + height; ++row) {
        const tess::test::Rgba* line = &look.pixels[static_cast<size_t>(look.height - 1 - row) * look.width];
        for (int column = x; column < x + width; ++column) {
            const tess::test::Rgba& pixel = line[column];
            const int high = std::max({pixel.r, pixel.g, pixel.b});
            const int low = std::min({pixel.r, pixel.g, pixel.b});
            const double lightness = (high + low) / 510.0;
            const double chroma = (high - low) / 255.0;
            if (chroma > 0.0) {
                sum += chroma / (lightness <= 0.5 ? 2.0 * lightness : 2.0 - 2.0 * lightness);
            }
        }
    }
    return sum / (static_cast<double>(width) * height);
}

// The row of the picture a tenth of the way down, in a look: the recorded
// colour bars slide sideways through it, so each new frame of them changes
// it, and a busy sign (drawn at the picture's middle) never reaches it.
std::vector<tess::test::Rgba> barsRow(const tess::test::WindowPicture& look) {
    const int row = kPicture[1] + kPicture[3] / 10;
    const auto line = look.pixels.begin() + static_cast<std::ptrdiff_t>(look.height - 1 - row) * look.width;
    return std::vector<tess::test::Rgba>(line + kPicture[0], line + kPicture[0] + kPicture[2]);
}

// The played recording's next frame: looks at the window (in memory, as
// often as cameraviewtest::looksUntil does) until two looks in a row show
// the recorded colour bars with their row changed between them (true). The
// wait ends at that frame, however busy the machine; it gives up (false)
// only when the window's picture would have come to rest
// (ProgramSession::kRestDeadline).
bool recordedPictureMoves(ProgramSession& session, const std::string& name) {
    std::vector<tess::test::Rgba> last;
    return cameraviewtest::looksUntil(
        session, name,
        [&last](const tess::test::WindowPicture& look) {
            if (saturation(look, kPicture[0], kPicture[1], kPicture[2], kPicture[3]) < 0.5) {
                last.clear();
                return false;
            }
            std::vector<tess::test::Rgba> row = barsRow(look);
            const bool moved = !last.empty() && row != last;
            last = std::move(row);
            return moved;
        },
        ProgramSession::kRestDeadline);
}

// The width of the grey minute line in a three-pixel strip of the timeline
// at window row y.
int lineWidthAt(const std::string& shot, int y) {
    const std::string box = ProgramSession::brightBox(shot, 100, y - 1, 200, 3, 0.45);
    int width = 0;
    int height = 0;
    return std::sscanf(box.c_str(), "%dx%d", &width, &height) == 2 ? width : 0;
}

// The "time" (Unix ms) of the first activity report of the kind in the
// back end's output; 0 when there is none.
int64_t activityTime(const std::string& output, const std::string& activity) {
    const size_t at = output.find("\"camera_activity\":\"" + activity + "\"");
    const size_t time = at == std::string::npos ? std::string::npos : output.find("\"time\":", at);
    return time == std::string::npos ? 0 : std::atoll(output.c_str() + time + 7);
}

using cameraviewtest::filesIn;
using cameraviewtest::mediainfo;

class VideoPlayViewHistoryE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        const std::string bucket = nginx.root() + "/s3bkt";
        std::filesystem::create_directories(bucket);
        std::string error;
        ASSERT_TRUE(historytest::writeStoredClip(home.file(""), bucket + "/clip.fm", &error)) << error;
        ASSERT_TRUE(nginx.start("access_log " + nginx.folder() + "/access.log;")) << nginx.lastError();
    }

    // The account: "Front door" with the recordings and events given.
    static std::string accountScript(const Json::Value& recordings, const Json::Value& events) {
        Json::Value script;
        Json::Value camera;
        camera["id"] = kFrontDoor;
        camera["name"] = "Front door";
        camera["type"] = 1;
        camera["addr_id"] = 2001;
        camera["hub_id"] = 0;
        camera["parameters"] = "{\"serial_number\":\"E23-0501\",\"firmware\":\"1.0.0\",\"is_live\":1,"
                               "\"has_audio\":1,\"cameraVideoSizes\":[\"1280:720\"]}";
        script["cameras"].append(camera);
        script["serverKey"] = historytest::hexOf(historytest::kServerKey);
        script["recordings"] = recordings;
        script["events"] = events;
        return Json::FastWriter().write(script);
    }
    // The timeline's history around `now` (Unix s): five minutes recorded
    // 35 minutes back, two 20 back with the motion event, the camera offline
    // from 12 to 8 minutes back.
    std::string historyAroundNow(int64_t now) {
        minute = now - now % 60;
        Json::Value recordings(Json::arrayValue);
        for (int i = 0; i < 5; ++i) {
            recordings.append(storedRecording(continuousStart() + 60 * i));
        }
        recordings.append(storedRecording(motionStart()));
        recordings.append(storedRecording(motionStart() + 60));
        Json::Value events(Json::arrayValue);
        const int64_t expiry = (now + 30 * 86400) * 1000;
        events.append(historytest::event(1, kFrontDoor, motionStart() + 10, "Front door motion", "motion", expiry));
        events.append(historytest::event(2, kFrontDoor, offlineStart(), "camera offline", "offline", 0));
        events.append(historytest::event(3, kFrontDoor, offlineStart() + 4 * 60, "camera online", "online", 0));
        return accountScript(recordings, events);
    }
    // A recording of the camera whose file (a name of its own, as every
    // recording has) is the stored clip.
    Json::Value storedRecording(int64_t start) {
        const std::string name = "clip-" + std::to_string(start) + ".fm";
        std::error_code error;
        std::filesystem::create_hard_link(nginx.root() + "/s3bkt/clip.fm", nginx.root() + "/s3bkt/" + name, error);
        EXPECT_FALSE(error) << error.message();
        return historytest::recording(kFrontDoor, start, name);
    }
    int64_t continuousStart() const { return minute - 35 * 60; }
    int64_t motionStart() const { return minute - 20 * 60; }
    int64_t offlineStart() const { return minute - 12 * 60; }

    // Signed in to the account of the script with the settings pointing the
    // test store at nginx.
    void startSignedIn(const std::string& accountText) {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, accountText));
        ASSERT_TRUE(session.startBackend({"--account", script})) << backend().output();
        std::filesystem::create_directories(session.settingsFolder());
        std::string plist = session.settingsPlist(false, false);
        const std::string storeSetting =
            "\t<key>fake_s3_bucket</key>\n\t<string>" + nginx.url("/s3bkt") + "</string>\n";
        plist.insert(plist.rfind("</dict>"), storeSetting);
        ASSERT_TRUE(tess::test::writeFile(session.settingsPath(), plist));
        ASSERT_NO_FATAL_FAILURE(session.launch("tessaview.log"));
        ASSERT_TRUE(program().waitFor(ProgramSession::kSignInPage)) << program().output();
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }

    std::string accessLog() const { return tess::test::readFile(nginx.folder() + "/access.log"); }

    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    tess::test::NginxServer nginx;
    ProgramSession session{home};
    int64_t minute = 0;
};

TEST_F(VideoPlayViewHistoryE2ETest, TimelineTapScrubTimelapseAndRecordFromHistory) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn(historyAroundNow(static_cast<int64_t>(std::time(nullptr)))));
    const size_t beforeOpen = backend().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(backend().waitFor(logged::kOfflineAsked, beforeOpen)) << backend().output();
    ASSERT_TRUE(backend().waitFor(logged::kWindowAsked, beforeOpen)) << backend().output();
    // The newest window's recordings came: their marks are asked for.
    ASSERT_TRUE(backend().waitFor(logged::kMarksAsked, beforeOpen)) << backend().output();
    ASSERT_TRUE(cameraviewtest::livePictureMoves(session, "history-e2e-01-live")) << "live while the timeline fills";

    // The timeline: five recorded minutes 35 minutes back, the motion minute
    // 20 back with its thumbnail (decoded from the clip's key frame at the
    // event), the camera offline from 12 to 8 minutes back.
    ASSERT_TRUE(program().waitFor(logged::kThumbnailDecoded)) << program().output();
    std::string shot;
    int64_t shotTime = 0;
    const auto rowOf = [&](int64_t t) {
        return kTimelineTop + static_cast<int>((shotTime - t) / 60.0 * kPixelsPerMinute);
    };
    // The narrowest line of three rows: at most one of them meets the
    // longer line of a five-minute mark.
    const auto narrowest = [&](std::initializer_list<int64_t> times) {
        int width = 1000;
        for (int64_t t : times) {
            width = std::min(width, lineWidthAt(shot, rowOf(t)));
        }
        return width;
    };
    bool thumbnail = false;
    for (int look = 0; look < 100 && !thumbnail; ++look) {
        shotTime = static_cast<int64_t>(std::time(nullptr));
        shot = session.capture("history-e2e-02-timeline");
        const int row = rowOf(motionStart() + 30);
        thumbnail = saturation(shot, kThumbnailLeft, row - kThumbnailHeight / 2, kThumbnailWidth, kThumbnailHeight) > 0.5;
    }
    ASSERT_TRUE(thumbnail) << "the motion thumbnail shows the recorded colours";
    const int recorded = narrowest({continuousStart() + 90, continuousStart() + 150, continuousStart() + 270});
    EXPECT_GE(recorded, 30) << "recorded minutes";
    EXPECT_LE(recorded, 60);
    EXPECT_GT(lineWidthAt(shot, rowOf(motionStart() + 30)), 90) << "the motion minute";
    EXPECT_LT(narrowest({minute - 210, minute - 330, minute - 390}), 15) << "minutes without recordings";
    // Offline minutes are drawn black, over the axis too.
    for (int64_t t : {offlineStart() + 90, offlineStart() + 120, offlineStart() + 150}) {
        EXPECT_LT(ProgramSession::brightest(shot, 111, rowOf(t) - 1, 5, 3), 0.2) << minute - t;
    }
    EXPECT_GT(ProgramSession::brightest(shot, 111, rowOf(minute - 330) - 1, 5, 3), 0.4) << "the axis elsewhere";

    // A tap on the thumbnail plays the motion recording from its start (the
    // event lies ten seconds in), with its colour bars sliding.
    size_t backendBefore = backend().mark();
    session.click(fromWindow(kThumbnailLeft + kThumbnailWidth / 2, rowOf(motionStart() + 30)));
    ASSERT_TRUE(backend().waitFor(logged::kHistoryStart, backendBefore)) << backend().output();
    const int64_t fromTap = activityTime(backend().output().substr(backendBefore), "history_start") / 1000;
    EXPECT_GE(fromTap, motionStart());
    EXPECT_LE(fromTap, motionStart() + 10);
    bool played = false;
    for (int look = 0; look < 100 && !played; ++look) {
        played = pictureSaturation(session.capture("history-e2e-03-tapped")) > 0.5;
    }
    EXPECT_TRUE(played) << "the recording's picture";
    EXPECT_TRUE(recordedPictureMoves(session, "history-e2e-03-tapped"))
        << "the played recording moves";

    // Dragged down to the newest end: live again.
    backendBefore = backend().mark();
    size_t before = program().mark();
    session.drag(fromWindow(300, kTimelineTop + 30), fromWindow(300, kTimelineBottom - 10));
    ASSERT_TRUE(program().waitFor(logged::kTouchEnded, before));
    EXPECT_TRUE(backend().waitFor("\"camera_activity\":\"history_end\"", backendBefore)) << backend().output();
    EXPECT_TRUE(cameraviewtest::livePictureMoves(session, "history-e2e-04-live-again"));

    // Dragged up until the recorded minutes reach the marker, and held: the
    // picture under the marker is the recording's (the colour bars), not
    // the live ball.
    const int64_t target = continuousStart() + 150;
    const double pixelsBack = (static_cast<int64_t>(std::time(nullptr)) - target) / 60.0 * kPixelsPerMinute;
    ASSERT_LT(kTimelineTop + 20 + pixelsBack, kTimelineBottom - 5) << "the drag starts on the timeline";
    before = program().mark();
    session.pressAndMove(fromWindow(300, kTimelineTop + 20 + pixelsBack), fromWindow(300, kTimelineTop + 20));
    EXPECT_TRUE(program().waitFor(logged::kScrubStart, before));
    EXPECT_TRUE(program().waitFor(logged::kBreakPointFetch, before)) << program().output();
    bool breakPoint = false;
    for (int look = 0; look < 100 && !breakPoint; ++look) {
        breakPoint = pictureSaturation(session.capture("history-e2e-05-break-point")) > 0.5;
    }
    EXPECT_TRUE(breakPoint) << "the break-point picture shows the recording";
    // Let go: the recording under the marker plays.
    before = program().mark();
    backendBefore = backend().mark();
    session.release();
    ASSERT_TRUE(program().waitFor(logged::kTouchEnded, before));
    ASSERT_TRUE(backend().waitFor(logged::kHistoryStart, backendBefore)) << backend().output();
    const int64_t fromDrag = activityTime(backend().output().substr(backendBefore), "history_start") / 1000;
    EXPECT_GE(fromDrag, continuousStart());
    EXPECT_LE(fromDrag, continuousStart() + 5 * 60);
    EXPECT_TRUE(recordedPictureMoves(session, "history-e2e-06-history-play"))
        << "the played recording moves";

    // The time-lapse control asks for the step; "10 seconds" plays the
    // key frames ten seconds apart, from the recording at the slider.
    before = program().mark();
    session.click(design::kTimelapseButton);
    ASSERT_TRUE(program().waitFor(logged::kTimelapsePicker, before)) << program().output();
    session.capture("history-e2e-07-picker");
    backendBefore = backend().mark();
    session.click(fromWindow(378, 380));
    ASSERT_TRUE(backend().waitFor(logged::kTimelapseStart, backendBefore)) << backend().output();
    const int64_t fromLapse = activityTime(backend().output().substr(backendBefore), "timelapse_start") / 1000;
    EXPECT_GE(fromLapse, continuousStart());
    EXPECT_LE(fromLapse, continuousStart() + 5 * 60);
    EXPECT_TRUE(recordedPictureMoves(session, "history-e2e-08-timelapse"))
        << "the time-lapse pictures change";
    EXPECT_GT(pictureSaturation(session.capture("history-e2e-08-timelapse")), 0.5);

    // The control again: back to plain history play.
    backendBefore = backend().mark();
    session.click(design::kTimelapseButton);
    ASSERT_TRUE(backend().waitFor("\"camera_activity\":\"timelapse_end\"", backendBefore)) << backend().output();
    ASSERT_TRUE(backend().waitFor(logged::kHistoryStart, backendBefore)) << backend().output();
    ASSERT_TRUE(recordedPictureMoves(session, "history-e2e-09-history-again"));

    // Record to file from the portrait bar while history plays: the clip
    // reaches the Videos folder and mediainfo reads it.
    before = program().mark();
    session.click(design::kRecordButton);
    ASSERT_TRUE(program().waitFor(logged::kRecordQuestion, before)) << program().output();
    session.capture("history-e2e-10-record-question");
    session.click(design::kConfirmOk);
    ASSERT_TRUE(program().waitFor(logged::kRecording, before)) << program().output();
    const size_t recording = program().mark();
    // Long enough for a clip with a picture in it: the recording's key
    // frames keep coming from the clip store after the start (in bursts,
    // so a moving picture alone can still come from before it).
    ASSERT_TRUE(program().waitFor(logged::kKeyFrameRead, recording)) << program().output();
    ASSERT_TRUE(recordedPictureMoves(session, "history-e2e-11-recording"));
    ASSERT_TRUE(recordedPictureMoves(session, "history-e2e-11-recording"));
    session.click(design::kRecordButton);
    ASSERT_TRUE(program().waitFor(logged::kRecordStopped, recording)) << program().output();
    ASSERT_TRUE(program().waitFor(logged::kSavedMessage, recording)) << program().output();
    session.capture("history-e2e-12-saved");
    const size_t shown = program().mark();
    session.click(design::kMessageOk);
    ASSERT_TRUE(program().waitFor(logged::kMessageClosed, shown)) << program().output();
    const std::vector<std::string> clips = filesIn(home.file("Videos"));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(mediainfo("General;%Format%", clips[0]), "MPEG-4");
    EXPECT_EQ(mediainfo("Video;%Format%", clips[0]), "AVC");
    EXPECT_EQ(mediainfo("Video;%Width%", clips[0]), std::to_string(historytest::kWidth));
    EXPECT_EQ(mediainfo("Audio;%Format%", clips[0]), "AAC");
    EXPECT_GT(std::atoi(mediainfo("General;%Duration%", clips[0]).c_str()), 0);

    // Every recording came from nginx by ranges.
    EXPECT_NE(accessLog().find("/s3bkt/clip-"), std::string::npos);
    EXPECT_NE(accessLog().find("\" 206 "), std::string::npos) << accessLog();

    const size_t beforeLeave = program().mark();
    session.click(design::backButton());
    ASSERT_TRUE(program().waitFor(marks::kHomePage, beforeLeave));
    session.screenshot("history-e2e-13-left");
    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

// The clip store gone while the timeline shows: the recording let go at
// the marker cannot be fetched. The view says so once and stays on that
// time of the timeline; it does not step forward to live.
TEST_F(VideoPlayViewHistoryE2ETest, ARecordingWhoseClipStoreIsDownSaysSoAndStaysOnTheTimeline) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn(historyAroundNow(static_cast<int64_t>(std::time(nullptr)))));
    const size_t beforeOpen = backend().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(backend().waitFor(logged::kMarksAsked, beforeOpen)) << backend().output();
    ASSERT_TRUE(cameraviewtest::livePictureMoves(session, "clip-store-down-01-live"));
    nginx.stop();

    const int64_t target = continuousStart() + 150;
    const double pixelsBack = (static_cast<int64_t>(std::time(nullptr)) - target) / 60.0 * kPixelsPerMinute;
    ASSERT_LT(kTimelineTop + 20 + pixelsBack, kTimelineBottom - 5) << "the drag starts on the timeline";
    size_t before = program().mark();
    const size_t backendBefore = backend().mark();
    session.pressAndMove(fromWindow(300, kTimelineTop + 20 + pixelsBack), fromWindow(300, kTimelineTop + 20));
    ASSERT_TRUE(program().waitFor(logged::kScrubStart, before));
    session.release();
    ASSERT_TRUE(program().waitFor(logged::kTouchEnded, before));
    ASSERT_TRUE(backend().waitFor(logged::kHistoryStart, backendBefore)) << backend().output();

    const std::string cannotFetch = "VideoPlayView: message \"The recording cannot be fetched. Please try again later.\"";
    ASSERT_TRUE(program().waitFor(cannotFetch, before)) << program().output();
    session.screenshot("clip-store-down-02-message");
    const size_t shown = program().mark();
    session.click(design::kMessageOk);
    ASSERT_TRUE(program().waitFor(logged::kMessageClosed, shown)) << program().output();
    EXPECT_EQ(program().count(cannotFetch, before), 1u) << "said once";
    EXPECT_EQ(backend().count("history_end", backendBefore), 0u) << backend().output();
    EXPECT_EQ(backend().count("live_start", backendBefore), 0u) << "no step forward to live";
    session.capture("clip-store-down-03-after");

    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}


// The account's hub keeps two of the camera's recordings in its own store
// (the recordings' bucket names the local-storage host and the hub's
// address id), served through the back end by a storing hub written apart
// from our code (tests/support/clips/storage_hub.py) as the hubs in the
// field answer. Their file names make the JSON texts of the replies 47
// bytes long (the first one's header, behind a length byte that reads as
// '/'), 91 (the second one's header, '[') and 123 (most of its data
// pieces, '{'), with ciphertext holding a '/' behind them. Each recording
// let go at the marker plays whole: its header is taken, every piece the
// hub sent reaches the source, and its colour bars show until the
// playlist goes on past its end, played at its own pace: by the time the
// hub's last piece has been taken, the play position has gone through the
// seconds the hub sent.
TEST_F(VideoPlayViewHistoryE2ETest, RecordingsFromTheHubsStorePlayWholeWhateverTheLengthsOfTheirReplies) {
    constexpr uint32_t kHallHub = 3001; // the account's hub
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    minute = now - now % 60;
    struct Kept {
        std::string name;
        int64_t start;
        std::vector<std::string> lengthBytes; // that must come, each with a '/' in its data
    };
    // A reply's JSON text is 41 bytes and the name for a header, about 70
    // and the name for a data piece.
    const std::vector<Kept> kept = {{"a01.fm", minute - 20 * 60, {"47:"}},
                                    {std::string(47, 'b') + ".fm", minute - 10 * 60, {"91:", "123:"}}};
    const std::string folder = home.file("hub-store");
    std::filesystem::create_directories(folder);
    Json::Value recordings(Json::arrayValue);
    for (const Kept& clip : kept) {
        std::error_code error;
        std::filesystem::copy_file(nginx.root() + "/s3bkt/clip.fm", folder + "/" + clip.name, error);
        ASSERT_FALSE(error) << error.message();
        Json::Value item = historytest::recording(kFrontDoor, clip.start, clip.name);
        item["storage_type"] = "localStrage"; // as the service names a hub's store
        item["bucket"] = std::string(kDefaultLocalStorageHost) + ":" + std::to_string(kHallHub);
        recordings.append(item);
    }
    ASSERT_NO_FATAL_FAILURE(startSignedIn(accountScript(recordings, Json::Value(Json::arrayValue))));
    tess::test::ProgramRunner hub;
    ASSERT_TRUE(hub.start({"/usr/bin/python3", tess::test::sourceRoot() + "/tests/support/clips/storage_hub.py",
                           "--port", std::to_string(session.applicationPort()), "--address",
                           std::to_string(kHallHub), "--folder", folder, "--server-key",
                           historytest::hexOf(historytest::kServerKey)},
                          tess::test::artifactPath("storage-hub.log")));
    ASSERT_TRUE(hub.waitFor("signed in as " + std::to_string(kHallHub))) << hub.output();

    const size_t beforeOpen = backend().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(backend().waitFor(logged::kMarksAsked, beforeOpen)) << backend().output();
    ASSERT_TRUE(cameraviewtest::livePictureMoves(session, "hub-store-01-live"));
    int shot = 2;
    size_t lastReleased = 0;
    for (const Kept& clip : kept) {
        // Dragged until the recording's last quarter reaches the marker, and
        // let go: the recording plays from there.
        const int64_t target = clip.start + 45;
        const double pixelsBack = (static_cast<int64_t>(std::time(nullptr)) - target) / 60.0 * kPixelsPerMinute;
        ASSERT_LT(kTimelineTop + 20 + pixelsBack, kTimelineBottom - 5) << "the drag starts on the timeline";
        const size_t before = program().mark();
        const size_t backendBefore = backend().mark();
        session.pressAndMove(fromWindow(300, kTimelineTop + 20 + pixelsBack), fromWindow(300, kTimelineTop + 20));
        ASSERT_TRUE(program().waitFor(logged::kScrubStart, before));
        const size_t hubBefore = hub.mark();
        const size_t released = program().mark();
        lastReleased = released;
        session.release();
        ASSERT_TRUE(program().waitFor(logged::kTouchEnded, before));
        ASSERT_TRUE(backend().waitFor(logged::kHistoryStart, backendBefore)) << backend().output();
        // The played fetch (start code 0) is sent whole by the hub...
        const std::regex sent("start " + clip.name + R"( \d+ 0\n(?:.*\n)*?length bytes )" + clip.name +
                              R"( ([^\n]*)\nsent )" + clip.name + R"( in (\d+) pieces)");
        std::smatch found;
        std::string played;
        ASSERT_TRUE(tess::test::waitUntil(
            [&] {
                played = hub.output().substr(hubBefore);
                return std::regex_search(played, found, sent);
            },
            std::chrono::seconds(60)))
            << hub.output();
        const std::string tallies = " " + found[1].str();
        const int pieces = std::atoi(found[2].str().c_str());
        std::smatch startLine;
        ASSERT_TRUE(std::regex_search(played, startLine, std::regex("start " + clip.name + R"( (\d+) 0\n)")));
        const int fromSecond = std::atoi(startLine[1].str().c_str());
        ASSERT_GT(pieces, 100) << played;
        for (const std::string& length : clip.lengthBytes) {
            const size_t at = tallies.find(" " + length);
            ASSERT_NE(at, std::string::npos) << "a reply of " << length << " bytes\n" << tallies;
            EXPECT_GT(std::atoi(tallies.c_str() + tallies.find('/', at) + 1), 0)
                << "its data holds a '/'\n" << tallies;
        }
        // ...and taken whole: the header, every piece by its number, and the
        // recording's pictures shown until the playlist goes on past its end.
        ASSERT_TRUE(program().waitFor("video_extradata[", released)) << "the header is taken";
        bool shown = false;
        for (int look = 0; look < 100 && !shown; ++look) {
            shown = pictureSaturation(session.capture("hub-store-0" + std::to_string(shot) + "-" +
                                                      clip.name.substr(0, 1))) > 0.5;
        }
        ++shot;
        EXPECT_TRUE(shown) << "the recording's picture";
        const std::regex playedToItsEnd(R"(NetCameraEventsV3::nextFile\(\)\n[^\n]*NetCameraFileOtherClient::stop :)" +
                                        clip.name + " ");
        std::smatch end;
        std::string since;
        ASSERT_TRUE(tess::test::waitUntil(
            [&] {
                since = program().output().substr(released);
                return std::regex_search(since, end, playedToItsEnd);
            },
            std::chrono::seconds(60)))
            << "played to its end";
        // The slider follows the pictures shown, one step a played second.
        const std::string beforeEnd = since.substr(0, static_cast<size_t>(end.position(0)));
        const std::regex position(R"(m_pVideoProgress->getPercent\(\) (\d+))");
        std::vector<int> positions;
        for (auto it = std::sregex_iterator(beforeEnd.begin(), beforeEnd.end(), position);
             it != std::sregex_iterator(); ++it) {
            positions.push_back(std::atoi((*it)[1].str().c_str()));
        }
        const int secondsSent = historytest::kClipSeconds - fromSecond;
        ASSERT_FALSE(positions.empty()) << "the play position moves";
        EXPECT_GE(positions.back() - positions.front(), secondsSent - 3)
            << secondsSent << " seconds sent from second " << fromSecond << ", the position went from "
            << positions.front() << " to " << positions.back();
        const std::string taken = program().output().substr(released);
        std::set<int> numbers;
        const std::string pieceLine = "ACKPACK_STATUS iCurNUMber:";
        for (size_t at = taken.find(pieceLine); at != std::string::npos; at = taken.find(pieceLine, at + 1)) {
            numbers.insert(std::atoi(taken.c_str() + at + pieceLine.size()));
        }
        for (int number = 1; number <= pieces; ++number) {
            ASSERT_EQ(numbers.count(number), 1u) << "piece " << number << " of " << pieces;
        }
        EXPECT_EQ(program().count("not taken", released), 0u);
        if (&clip != &kept.back()) {
            // Down to the newest end again, for the next drag to start from
            // live: the playlist has gone on to the next recording.
            const size_t beforeLive = backend().mark();
            session.drag(fromWindow(300, kTimelineTop + 30), fromWindow(300, kTimelineBottom - 10));
            ASSERT_TRUE(backend().waitFor("\"camera_activity\":\"history_end\"", beforeLive)) << backend().output();
        }
    }
    // Past the newest recording the view goes live: the relay's stream,
    // which the drags stopped even while its start waited for the header,
    // begins with its header again.
    EXPECT_TRUE(program().waitFor("the live picture comes again", lastReleased, std::chrono::seconds(15)));
    EXPECT_EQ(program().count("no stream header", lastReleased), 0u);
    EXPECT_EQ(hub.output().find("framing"), std::string::npos) << hub.output();
    hub.stop();
    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

} // namespace

namespace {

const std::string kCameraEventsPage = marks::pageLoaded("VideoEventListScene");
const std::string kCameraViewPage = marks::pageLoaded("VideoPlayView");
constexpr const char* kDayListAsked = "\"date\":\"";

std::string rowsBuilt(int count) {
    return "DayListFrame: " + std::to_string(count) + " rows built";
}

// The UTC date of a Unix time as the day lists ask for it ("2026-12-14").
std::string utcDate(int64_t t) {
    const std::time_t time = static_cast<std::time_t>(t);
    std::tm day{};
    char text[16] = {};
    return gmtime_r(&time, &day) != nullptr && std::strftime(text, sizeof text, "%Y-%m-%d", &day) > 0
               ? std::string(text)
               : std::string();
}

// The start of the UTC day the list will open on (the program's zone here
// is UTC, as the back end's day is): close to midnight the test waits for
// the new day, so the day cannot change between the account's script and
// the list.
int64_t listDayStart() {
    constexpr int64_t kDay = 86400;
    constexpr int64_t kMargin = 120; // signing in and opening the list take less
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (now % kDay > kDay - kMargin) {
        std::this_thread::sleep_until(std::chrono::system_clock::from_time_t(now - now % kDay + kDay + 1));
        now = static_cast<int64_t>(std::time(nullptr));
    }
    return now - now % kDay;
}

// The camera's event list from the camera view's title bar: the day's
// events of the camera (66 in the day lists' form, answered from the
// account script), and the motion event's row opening the camera view on
// its recording one second before the event, playing from nginx. The
// events lie about the start of the UTC day, so both days are met at any
// hour: the motion at 23:40:10 the day before (its two minutes recorded),
// the camera offline at its last second, online again at the first second
// of today. The event lies ten seconds into its recording, so the second
// played lies inside it; from 13:40 on the event is more than 14 hours
// back, where the view lays its windows about the time played rather than
// the present, and the window asked first must still hold that recording.
TEST_F(VideoPlayViewHistoryE2ETest, TheCameraEventListOpensTheRecordingOfAnEvent) {
    const int64_t today = listDayStart();
    const int64_t motion = today - 20 * 60 + 10;
    Json::Value recordings(Json::arrayValue);
    recordings.append(storedRecording(motion - 10));
    recordings.append(storedRecording(motion - 10 + 60));
    Json::Value events(Json::arrayValue);
    const int64_t expiry = (static_cast<int64_t>(std::time(nullptr)) + 30 * 86400) * 1000;
    events.append(historytest::event(1, kFrontDoor, motion, "Front door motion", "motion", expiry));
    events.append(historytest::event(2, kFrontDoor, today - 1, "camera offline", "offline", 0));
    events.append(historytest::event(3, kFrontDoor, today, "camera online", "online", 0));
    ASSERT_NO_FATAL_FAILURE(startSignedIn(accountScript(recordings, events)));
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(cameraviewtest::livePictureMoves(session, "camera-events-e2e-01-live"));

    // Today's list: the camera's query for today, and the one row of it,
    // the online event at midnight.
    size_t before = program().mark();
    size_t backendBefore = backend().mark();
    session.click(fromWindow(441, 28)); // the bell of the title bar
    ASSERT_TRUE(program().waitFor(kCameraEventsPage, before)) << program().output();
    const std::string todayAsked = kDayListAsked + utcDate(today) + "\"";
    ASSERT_TRUE(backend().waitFor(todayAsked, backendBefore)) << backend().output();
    EXPECT_TRUE(backend().waitFor("\"cameraId\":501", backendBefore));
    // The rows are built as the page takes the reply and lifts its busy
    // overlay, which until then swallows a click.
    ASSERT_TRUE(program().waitFor(rowsBuilt(1), before)) << program().output();
    EXPECT_TRUE(backend().waitFor("live_end", backendBefore)) << "the live view ended";
    session.screenshot("camera-events-e2e-02-today");

    // The day before: its query, and the motion and offline rows.
    before = program().mark();
    backendBefore = backend().mark();
    session.click(Vec2(50, ProgramSession::designTop() - fTopBarHeight - 25)); // the previous day
    const std::string yesterdayAsked = kDayListAsked + utcDate(today - 86400) + "\"";
    ASSERT_TRUE(backend().waitFor(yesterdayAsked, backendBefore)) << backend().output();
    ASSERT_TRUE(program().waitFor(rowsBuilt(2), before)) << program().output();
    session.screenshot("camera-events-e2e-03-yesterday");

    // The motion event's row: the camera view plays its recording from a
    // second before the event.
    before = program().mark();
    backendBefore = backend().mark();
    const float top = ProgramSession::designTop();
    session.click(Vec2(320, top - fTopBarHeight - 50 - 65));
    ASSERT_TRUE(program().waitFor(kCameraViewPage, before)) << program().output();
    ASSERT_TRUE(program().waitFor(logged::kFrontDoorOpened, before));
    ASSERT_TRUE(backend().waitFor(logged::kWindowAsked, backendBefore)) << backend().output();
    ASSERT_TRUE(backend().waitFor(logged::kHistoryStart, backendBefore)) << backend().output();
    const int64_t played = activityTime(backend().output().substr(backendBefore), "history_start") / 1000;
    EXPECT_EQ(played, motion - 1) << "a second before the event";
    EXPECT_TRUE(recordedPictureMoves(session, "camera-events-e2e-04-recording"));
    EXPECT_EQ(backend().count("\"command\":1", backendBefore), 0u) << "no live stream asked for";

    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

} // namespace
