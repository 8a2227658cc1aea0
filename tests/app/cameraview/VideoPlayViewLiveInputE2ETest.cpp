// The camera view's live controls as a person uses them: ./tessaview
// against the fake back end (tess-fake-backend) on loopback, signed in with
// the account's security code, driven through its window with xdotool.
// "Front door" is a pan-tilt model with sound: a drag across its live
// picture turns it (40), a double click zooms the picture and a drag moves
// it, the talk button sends the tone microphone's sound (80) until pressed
// again, the record button records to the Videos folder (mediainfo reads
// the clip), and leaving while talking ends the talk. The live picture never
// rests, so its steps are captures; the still ones are screenshots.
#include "tests/app/cameraview/FrontDoorLiveView.h"
#include "tests/app/cameraview/LivePicture.h"
#include "tests/app/cameraview/SavedClips.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
using marks::kHomePage;
using frontdoor::kKeyRecord;
constexpr const char* kFrontDoorOpened = frontdoor::kOpened;
constexpr const char* kPanRight = "m_eDirection == RIGHT_Dt";
constexpr const char* kZoomChanged = "VideoPlayView: the picture is ";
constexpr const char* kZoomedIn = "VideoPlayView: the picture is zoomed in";
constexpr const char* kOwnSize = "VideoPlayView: the picture is at its own size";
constexpr const char* kPanTilt = "received 40 request";
constexpr const char* kTalkSound = ": sound 1";
constexpr const char* kTalkEnd = ": sound 2";
using frontdoor::kRecordQuestion;
using frontdoor::kRecording;
constexpr const char* kRecordStopped = "stop RECORD 001";
constexpr const char* kSavedMessage = "VideoPlayView: message \"The played video has been saved to your device's album.\"";
constexpr const char* kMessageClosed = "VideoPlayView: message closed";
constexpr const char* kNotSavedMessage = "VideoPlayView: message \"Oops! Something went wrong. Try again!\"";
} // namespace logged

using frontdoor::kAccount;

// Points of the program's design space (640 units wide, origin bottom left).
namespace design {
const Vec2 kFrontDoorTile = frontdoor::kTile;
using frontdoor::kConfirmOk;
using frontdoor::kMessageOk;
using frontdoor::kRecordButton;
using frontdoor::kTalkButton;
Vec2 backButton() { return marks::kCameraViewBackButton; }
// The middle of the live picture.
Vec2 pictureCentre() { return Vec2(320, ProgramSession::designTop() - 249); }
} // namespace design

// The 440 Hz tone's pitch in decoded sound: zero crossings per second / 2.
double pitchOf(const tess::test::media::AudioDecode& sound) {
    size_t crossings = 0;
    for (size_t i = 1; i < sound.samples.size(); ++i) {
        crossings += (sound.samples[i - 1] < 0) != (sound.samples[i] < 0) ? 1 : 0;
    }
    const double seconds = static_cast<double>(sound.samples.size()) / (sound.sampleRate * sound.channels);
    return seconds > 0 ? crossings / seconds / 2 : 0;
}

using cameraviewtest::filesIn;
using cameraviewtest::mediainfo;

class VideoPlayViewLiveE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, kAccount));
        ASSERT_TRUE(session.startBackend({"--account", script, "--talk-file", talkFile()})) << backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }
    std::string talkFile() const { return home.file("talk.aac"); }

    // A double click given again until the ball's width shows it took (a
    // busy machine may draw the two clicks' frames too far apart for one
    // double tap).
    template <class Wanted>
    // Double clicks until the page says it took one the way wanted and the
    // picture shows it. A busy machine can split a double click into two
    // single taps (nothing is said), and a picture captured before the
    // page took the clicks shows the old state: neither may pass.
    bool doubleClickUntil(Vec2 at, const std::string& name, bool zoomIn, Wanted wanted) {
        for (int i = 0; i < 4; ++i) {
            const size_t before = program().mark();
            session.doubleClick(at);
            if (!program().waitFor(logged::kZoomChanged, before, 5s)) {
                continue;
            }
            if (program().count(zoomIn ? logged::kZoomedIn : logged::kOwnSize, before) == 0) {
                continue; // the other way: the next double click turns it back
            }
            if (cameraviewtest::ballMovesAt(session, name, wanted, 8s)) {
                return true;
            }
        }
        return false;
    }

    // One recording: the question, "OK", the stop, the message the stop
    // gives, closed.
    void recordAndStop(const std::string& name, const char* message) {
        const size_t before = program().mark();
        session.click(design::kRecordButton);
        ASSERT_TRUE(program().waitFor(logged::kRecordQuestion, before)) << program().output();
        session.capture(name + "-question");
        session.click(design::kConfirmOk);
        ASSERT_TRUE(program().waitFor(logged::kRecording, before)) << program().output();
        // Long enough for a clip with a picture in it: key records keep coming.
        const size_t recording = program().mark();
        ASSERT_TRUE(program().waitFor(logged::kKeyRecord, recording));
        ASSERT_TRUE(program().waitFor(logged::kKeyRecord, program().mark()));
        session.capture(name + "-recording");
        session.click(design::kRecordButton);
        ASSERT_TRUE(program().waitFor(logged::kRecordStopped, recording)) << program().output();
        ASSERT_TRUE(program().waitFor(message, recording)) << program().output();
        session.capture(name + "-stopped");
        const size_t shown = program().mark();
        session.click(design::kMessageOk);
        ASSERT_TRUE(program().waitFor(logged::kMessageClosed, shown)) << program().output();
    }

    ProgramSession session{home};
};

TEST_F(VideoPlayViewLiveE2ETest, SwipeZoomTalkRecordAndLeaveWhileTalking) {
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(program().waitFor(logged::kKeyRecord)) << "the stream reaches the page";
    ASSERT_TRUE(cameraviewtest::livePictureMoves(session, "live-view-e2e-01-live"))
        << "the live picture shows the ball at its own size";

    // A drag to the right across the unzoomed picture turns the camera right (4).
    const size_t beforeSwipe = backend().mark();
    const Vec2 centre = design::pictureCentre();
    session.drag(centre - Vec2(100, 0), centre + Vec2(100, 0));
    EXPECT_TRUE(program().waitFor(logged::kPanRight)) << program().output();
    ASSERT_TRUE(backend().waitFor(logged::kPanTilt, beforeSwipe)) << backend().output();
    EXPECT_TRUE(backend().waitFor("\"direction\":4", beforeSwipe)) << backend().output();
    EXPECT_EQ(backend().count(logged::kPanTilt, beforeSwipe), 1u) << "one step per swipe";
    session.capture("live-view-e2e-02-swiped");

    // A double click zooms to twice the size; a drag of the zoomed picture
    // turns nothing; a second double click goes back.
    const auto zoomed = [](int width) { return width >= 65; };
    const auto unzoomed = [](int width) { return width >= 20 && width <= 60; };
    ASSERT_TRUE(doubleClickUntil(centre, "live-view-e2e-03-zoomed", true, zoomed)) << "the picture is zoomed";
    const size_t beforeDrag = backend().mark();
    session.drag(centre, centre + Vec2(120, 60));
    session.capture("live-view-e2e-04-zoomed-dragged");
    EXPECT_TRUE(doubleClickUntil(centre, "live-view-e2e-05-unzoomed", false, unzoomed)) << "back to the unzoomed picture";
    EXPECT_EQ(backend().count(logged::kPanTilt, beforeDrag), 0u) << "a zoomed drag turns no camera";

    // Talk: the tone microphone's sound goes to the camera until the button
    // is pressed again, then one end frame.
    const size_t beforeTalk = backend().mark();
    session.click(design::kTalkButton);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(backend().waitFor(logged::kTalkSound, backend().mark())) << backend().output();
    }
    session.capture("live-view-e2e-06-talking");
    session.click(design::kTalkButton);
    ASSERT_TRUE(backend().waitFor(logged::kTalkEnd, beforeTalk)) << backend().output();
    EXPECT_EQ(backend().count(logged::kTalkEnd, beforeTalk), 1u);
    EXPECT_GE(backend().count(logged::kTalkSound, beforeTalk), 20u);
    // Each block goes on its own, marked 1, to the camera's address id.
    for (const std::string& line : backend().linesWith(logged::kTalkSound, beforeTalk)) {
        EXPECT_NE(line.find(" to 2001, "), std::string::npos) << line;
        EXPECT_NE(line.find("received 80 request"), std::string::npos) << line;
    }
    tess::test::media::AudioDecode sound;
    ASSERT_TRUE(tess::test::media::decodeAudio(talkFile(), &sound)) << "the camera got AAC it can decode";
    EXPECT_EQ(sound.channels, 1);
    EXPECT_GE(sound.samples.size(), static_cast<size_t>(sound.sampleRate)) << "at least a second of sound";
    EXPECT_NEAR(pitchOf(sound), 440.0, 20.0) << "the tone microphone's 440 Hz";

    // Record to file: with no Videos folder to write to, the stop says it
    // went wrong; with one, it says saved and the clip is a playable MP4.
    const std::string videos = home.file("Videos");
    ASSERT_TRUE(tess::test::writeFile(videos, "not a folder"));
    ASSERT_NO_FATAL_FAILURE(recordAndStop("live-view-e2e-07-record-unsaved", logged::kNotSavedMessage));
    ASSERT_EQ(std::remove(videos.c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(recordAndStop("live-view-e2e-08-record-saved", logged::kSavedMessage));
    const std::vector<std::string> clips = filesIn(videos);
    ASSERT_EQ(clips.size(), 1u) << "one clip in " << videos;
    EXPECT_EQ(mediainfo("General;%Format%", clips[0]), "MPEG-4");
    EXPECT_EQ(mediainfo("Video;%Format%", clips[0]), "AVC");
    EXPECT_EQ(mediainfo("Video;%Width%", clips[0]), "320");
    EXPECT_FALSE(mediainfo("General;%Duration%", clips[0]).empty());

    // Leaving while talking ends the talk: one end frame, then no sound.
    const size_t beforeLeaveTalk = backend().mark();
    session.click(design::kTalkButton);
    ASSERT_TRUE(backend().waitFor(logged::kTalkSound, beforeLeaveTalk)) << backend().output();
    const size_t beforeLeave = program().mark();
    session.click(design::backButton());
    ASSERT_TRUE(program().waitFor(logged::kHomePage, beforeLeave));
    ASSERT_TRUE(backend().waitFor(logged::kTalkEnd, beforeLeaveTalk)) << backend().output();
    session.screenshot("live-view-e2e-09-left");
    ASSERT_TRUE(backend().waitFor("\"camera_activity\":\"live_end\"", beforeLeaveTalk));
    // A running microphone sends a packet every 128 ms.
    EXPECT_FALSE(backend().waitFor(logged::kTalkSound, backend().mark(), 1000ms)) << "the microphone stopped";
    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

// The computer's microphone through ALSA: the default device of the test's
// home is a file device that records two seconds of an 880 Hz tone (then
// silence), so the camera must get that tone, not the 440 Hz one of the
// tone microphone used where no device opens.
class VideoPlayViewAlsaTalkE2ETest : public VideoPlayViewLiveE2ETest {
protected:
    void SetUp() override {
        constexpr int kRate = 8000; // the talk capture's rate
        std::string samples;
        for (int i = 0; i < 2 * kRate; ++i) {
            const auto value = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 880.0 * i / kRate));
            samples.append(reinterpret_cast<const char*>(&value), sizeof value);
        }
        ASSERT_TRUE(tess::test::writeFile(home.file("microphone.raw"), samples));
        const std::string config = "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" +
                                   home.file("speaker.raw") + "\"\n  infile \"" + home.file("microphone.raw") +
                                   "\"\n  format \"raw\"\n}\n";
        ASSERT_TRUE(tess::test::writeFile(home.file(".asoundrc"), config));
        VideoPlayViewLiveE2ETest::SetUp();
    }
};

TEST_F(VideoPlayViewAlsaTalkE2ETest, TalkSendsTheCapturedSoundToTheCamera) {
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(program().waitFor(logged::kKeyRecord)) << "the stream reaches the page";
    ASSERT_TRUE(cameraviewtest::livePictureMoves(session, "alsa-talk-e2e-01-live"));
    const size_t beforeTalk = backend().mark();
    session.click(design::kTalkButton);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(backend().waitFor(logged::kTalkSound, backend().mark())) << backend().output();
    }
    session.capture("alsa-talk-e2e-02-talking");
    session.click(design::kTalkButton);
    ASSERT_TRUE(backend().waitFor(logged::kTalkEnd, beforeTalk)) << backend().output();
    for (const std::string& line : backend().linesWith(logged::kTalkSound, beforeTalk)) {
        EXPECT_NE(line.find(" to 2001, "), std::string::npos) << line;
    }
    tess::test::media::AudioDecode sound;
    ASSERT_TRUE(tess::test::media::decodeAudio(talkFile(), &sound)) << "the camera got AAC it can decode";
    ASSERT_GE(sound.samples.size(), static_cast<size_t>(sound.sampleRate)) << "a second of sound at least";
    // The first second is the recorded tone (the encoder's first frame may
    // lead with a little silence).
    tess::test::media::AudioDecode first = sound;
    first.samples.assign(sound.samples.begin() + sound.sampleRate / 8,
                         sound.samples.begin() + sound.sampleRate / 8 + sound.sampleRate);
    EXPECT_NEAR(pitchOf(first), 880.0, 30.0) << "the captured 880 Hz, not the tone microphone's 440 Hz";
    EXPECT_EQ(program().output().find("recording the tone microphone"), std::string::npos);
    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
}

} // namespace
