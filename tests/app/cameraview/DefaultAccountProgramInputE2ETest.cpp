// The fake back end's default account as a new user tries it, the way the
// README says: tess-fake-backend started without a script (with
// --talk-file), ./tessaview signed in with the account's security code,
// driven through its own screens with xdotool.
//
// Talk follows the camera's Audio setting: switched off on the camera's
// settings page and saved, the camera view refuses to talk; switched on
// again, the view talks, and the back end's talk file grows with ADTS AAC
// of the tone microphone. The timeline shows the account's recordings of
// the last hours, and a tap on an event's thumbnail plays its recording
// from the back end's own clip store: the picture shown is a picture of
// that clip, decoded apart from the program. The side menu's Events page
// lists the day's events of both cameras, and yesterday's after the arrow.
#include "tests/app/cameraview/LivePicture.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeRecentHistory.h"
#include "tests/support/fakeserver/FakeWire.h"
#include "tests/support/media/MediaReference.h"

#include "app/common/Globals.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

// A namespace of its own: the file is compiled in a batch with others.
namespace defaultaccounttest {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

constexpr uint32_t kFrontDoor = 501;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
using marks::kHomePage;
using marks::kFrontDoorOpened;
using marks::kKeyRecord;
const std::string kSettingsList = marks::settingsListOf(501);
constexpr const char* kSaved = "CameraSettingView: camera 501 saved";
constexpr const char* kEditNotice = "OnFrame(FRAME_CMD_EVENT_BROADCAST,FRAME_CMD_REQ)";
constexpr const char* kNoAudio = "VideoPlayView: message \"Please turn on this camera's audio before 2-way voice!\"";
constexpr const char* kMessageClosed = "VideoPlayView: message closed";
constexpr const char* kTalkSound = ": sound 1";
constexpr const char* kTalkEnd = ": sound 2";
constexpr const char* kThumbnailDecoded = "decoderVideoData width:";
constexpr const char* kHistoryStart = "\"camera_activity\":\"history_start\"";
constexpr const char* kClipFetched = "clip store GET /501_";
constexpr const char* kHistoryAbout = "recent history about ";
using marks::kMenuIn;
const std::string kEventsPage = marks::pageLoaded("EventListScene");
std::string rowsBuilt(int count) { return "DayListFrame: " + std::to_string(count) + " rows built"; }
} // namespace logged

// Points of the program's design space (640 units wide, origin bottom left).
namespace design {
using marks::kTop;
const Vec2 kFrontDoorTile = marks::kFirstTile;
constexpr float kSlot = (640.0f - 60.0f) / 9.0f; // the portrait bar's nine slots
const Vec2 kTalkButton(30 + kSlot * 8.5f, 35);
const Vec2 kSettingsButton(585, kTop - 34); // the camera view's title bar, right
const Vec2 kAudioSwitch(564, kTop - 429);   // the settings list's fourth row
using marks::kDoneButton;
const Vec2 kMessageOk = marks::kOneLineBoxButton;
Vec2 backButton() { return Vec2(52, kTop - 35); }
using marks::kMenuButton;
const Vec2 kEventsRow = marks::kMenuEventsRow;
const Vec2 kPreviousDay(50, kTop - fTopBarHeight - 25);
} // namespace design

// The window's timeline: the play marker at its top edge, each minute
// further back this many window pixels lower; the thumbnails right of it.
constexpr int kTimelineTop = 352;
constexpr double kPixelsPerMinute = 7.43;
constexpr int kThumbnailLeft = 337;
constexpr int kThumbnailWidth = 130;
constexpr int kThumbnailHeight = 82; // centred on its recording's minute
// The picture in window pixels, a 4:3 fit of the clip's 320 by 240.
constexpr int kClipWidth = 320;
constexpr int kClipHeight = 240;

Vec2 fromWindow(double x, double y) {
    const tess::Size window = ProgramSession::windowSize();
    return Vec2(static_cast<float>(x * 640.0 / window.width),
                static_cast<float>((window.height - y) * ProgramSession::designTop() / window.height));
}

// The bright pixels (over half white) of a grey picture of the clip's size.
std::vector<bool> brightMask(const std::string& grey) {
    std::vector<bool> mask(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) {
        mask[i] = static_cast<unsigned char>(grey[i]) > 128;
    }
    return mask;
}

// Of two masks, the bright pixels they share over those either has.
double overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    size_t both = 0;
    size_t either = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 0.0 : static_cast<double>(both) / static_cast<double>(either);
}

// The picture of a capture scaled to the clip's size, in grey.
std::vector<bool> shownPicture(const std::string& shot) {
    const int* p = cameraviewtest::kPicture;
    const tess::test::RunResult grey = tess::test::runProgram(
        {"convert", shot, "-crop",
         std::to_string(p[2]) + "x" + std::to_string(p[3]) + "+" + std::to_string(p[0]) + "+" + std::to_string(p[1]),
         "+repage", "-resize", std::to_string(kClipWidth) + "x" + std::to_string(kClipHeight) + "!", "-colorspace",
         "gray", "-depth", "8", "gray:-"});
    return grey.exitCode == 0 ? brightMask(grey.output) : std::vector<bool>();
}

class DefaultAccountProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        awayFromMidnight();
        ASSERT_TRUE(session.startBackend({"--talk-file", talkFile()})) << backend().output();
        ASSERT_TRUE(backend().waitFor("clip store on http://")) << backend().output();
        const std::vector<std::string> laid = backend().linesWith(logged::kHistoryAbout);
        ASSERT_EQ(laid.size(), 1u) << backend().output();
        history = fakeserver::recentHistory(
            std::atoll(laid[0].c_str() + laid[0].find(logged::kHistoryAbout) + std::strlen(logged::kHistoryAbout)), "");
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }

    // The lists ask for the program's day (UTC here, as the back end's),
    // and in the first four minutes of a day the history's recordings of
    // today's events run on past now: close to midnight the test waits
    // until the new day has room for the newest event four minutes back,
    // so that the day does not change while it runs and the recordings
    // have ended. Later the history's shape holds at any hour.
    static void awayFromMidnight() {
        constexpr int64_t kDay = 86400;
        constexpr int64_t kBefore = 300; // the test takes less
        constexpr int64_t kAfter = 250;  // the newest event four minutes back, and a little
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        const int64_t intoDay = now % kDay;
        if (intoDay > kDay - kBefore || intoDay < kAfter) {
            const int64_t until = now - intoDay + (intoDay < kAfter ? 0 : kDay) + kAfter;
            std::this_thread::sleep_until(std::chrono::system_clock::from_time_t(static_cast<std::time_t>(until)));
        }
    }

    // The times of the default account's events of the kind on the camera,
    // newest first, as the back end laid them out.
    std::vector<int64_t> eventsOf(uint32_t camera, const std::string& kind) const {
        std::vector<int64_t> times;
        for (const Json::Value& event : history.events) {
            if (event["camera_id"].asUInt() == camera && event["type"].asString() == kind) {
                times.push_back(event["unixTimeStamp"].asInt64());
            }
        }
        return times;
    }

    // Opens "Front door" from the home page and waits for its live stream
    // (whose first key record may come before this thread has seen the
    // view open).
    void openFrontDoor() {
        const size_t before = program().mark();
        session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
        ASSERT_TRUE(program().waitFor(logged::kKeyRecord, before)) << program().output();
    }

    // The settings page from the camera view; the Audio switch turned; Done
    // saves the record to the camera, whose change notice comes back, and
    // the home page shows again.
    void turnAudioSwitch(const std::string& shotName, const std::string& hasAudio) {
        size_t before = program().mark();
        const size_t backendBefore = backend().mark();
        session.click(design::kSettingsButton);
        ASSERT_TRUE(program().waitFor(logged::kSettingsList, before)) << program().output();
        session.screenshot(shotName + "-settings");
        session.click(design::kAudioSwitch);
        session.screenshot(shotName + "-switched");
        before = program().mark();
        session.click(design::kDoneButton);
        ASSERT_TRUE(program().waitFor(logged::kSaved, before)) << program().output();
        EXPECT_TRUE(program().waitFor(logged::kEditNotice, before)) << "the camera's change notice";
        ASSERT_TRUE(program().waitFor(logged::kHomePage, before)) << program().output();
        // The page fills its grid of tiles a moment after it is shown, and
        // lays it out again when it takes the change notice (which the main
        // thread may take after the page came): a tile is clicked once the
        // grid is there and the window at rest.
        ASSERT_TRUE(program().waitFor(logged::kHomeGrid, before)) << program().output();
        session.screenshot(shotName + "-home");
        const std::vector<std::string> edits =
            backend().linesWith("received 34 request from 1001 to 2001", backendBefore);
        ASSERT_EQ(edits.size(), 1u) << backend().output().substr(backendBefore);
        EXPECT_NE(edits[0].find("\\\"has_audio\\\":" + hasAudio), std::string::npos) << edits[0];
    }

    // The clip store's host and port, as the back end announced them.
    std::string clipStore() {
        const std::string output = backend().output();
        const std::string mark = "clip store on http://";
        const size_t from = output.find(mark) + mark.size();
        return output.substr(from, output.find(": ", from) - from);
    }
    std::string talkFile() const { return home.file("talk.aac"); }
    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    ProgramSession session{home};
    fakeserver::RecentHistory history; // the back end's, rebuilt from its time
};

TEST_F(DefaultAccountProgramE2ETest, TheCameraSettingsAudioSwitchDecidesWhetherTheCameraViewTalks) {
    // Audio off: the camera view refuses to talk, and nothing reaches the camera.
    ASSERT_NO_FATAL_FAILURE(openFrontDoor());
    ASSERT_NO_FATAL_FAILURE(turnAudioSwitch("default-account-e2e-01-audio-off", "0"));
    ASSERT_NO_FATAL_FAILURE(openFrontDoor());
    size_t before = program().mark();
    size_t backendBefore = backend().mark();
    session.click(design::kTalkButton);
    ASSERT_TRUE(program().waitFor(logged::kNoAudio, before)) << program().output();
    session.capture("default-account-e2e-02-talk-refused"); // the live picture never rests
    session.click(design::kMessageOk);
    ASSERT_TRUE(program().waitFor(logged::kMessageClosed, before)) << program().output();
    EXPECT_EQ(backend().count(logged::kTalkSound, backendBefore), 0u);

    // Audio on again: the view talks, the tone microphone's sound going to
    // the camera until the button is pressed again.
    ASSERT_NO_FATAL_FAILURE(turnAudioSwitch("default-account-e2e-03-audio-on", "1"));
    ASSERT_NO_FATAL_FAILURE(openFrontDoor());
    backendBefore = backend().mark();
    session.click(design::kTalkButton);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(backend().waitFor(logged::kTalkSound, backend().mark())) << backend().output();
    }
    session.capture("default-account-e2e-04-talking");
    session.click(design::kTalkButton);
    ASSERT_TRUE(backend().waitFor(logged::kTalkEnd, backendBefore)) << backend().output();
    for (const std::string& line : backend().linesWith(logged::kTalkSound, backendBefore)) {
        EXPECT_NE(line.find("received 80 request from 1001 to 2001, "), std::string::npos) << line;
    }

    // The talk file holds ADTS frames one after another, which decode to
    // the tone.
    const std::string sound = tess::test::readFile(talkFile());
    size_t frames = 0;
    size_t at = 0;
    while (at + 7 <= sound.size() && static_cast<unsigned char>(sound[at]) == 0xFF &&
           (static_cast<unsigned char>(sound[at + 1]) & 0xF6) == 0xF0) {
        const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(sound[at + i])); };
        const size_t length = ((byte(3) & 0x03) << 11) | (byte(4) << 3) | (byte(5) >> 5);
        ASSERT_GE(length, 7u);
        at += length;
        ++frames;
    }
    EXPECT_EQ(at, sound.size()) << "whole ADTS frames only";
    EXPECT_GE(frames, 20u);
    tess::test::media::AudioDecode decoded;
    ASSERT_TRUE(tess::test::media::decodeAudio(talkFile(), &decoded)) << "AAC a camera can decode";
    EXPECT_GE(decoded.samples.size(), static_cast<size_t>(decoded.sampleRate)) << "a second of sound at least";

    const size_t leaving = program().mark();
    session.click(design::backButton());
    ASSERT_TRUE(program().waitFor(logged::kHomePage, leaving));
    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

TEST_F(DefaultAccountProgramE2ETest, TheTimelinePlaysARecordingAndTheEventsPageListsTodayAndYesterday) {
    ASSERT_NO_FATAL_FAILURE(openFrontDoor());
    // The timeline fills with the recordings, and the events' thumbnails
    // are decoded from their clips.
    ASSERT_TRUE(program().waitFor(logged::kThumbnailDecoded)) << program().output();
    ASSERT_TRUE(backend().waitFor(logged::kClipFetched)) << backend().output();
    session.capture("default-account-e2e-05-timeline");

    // A tap on the thumbnail of one of the events of "Front door" shown
    // (the motion 4 minutes back; the sound 18 minutes back, or early in
    // the day drawn closer) plays its recording (from ten seconds before
    // the event) from the clip store. A thumbnail is its clip's key
    // picture: a black box with the white ball, where a placeholder still
    // waiting for its picture is grey. Events close together share one
    // thumbnail: a tap on it plays one of those beside it.
    std::vector<int64_t> candidates;
    std::vector<int64_t> recorded;
    for (const char* kind : {"motion", "sound"}) {
        const std::vector<int64_t> times = eventsOf(kFrontDoor, kind);
        ASSERT_FALSE(times.empty()) << kind;
        candidates.push_back(times.front());
        recorded.insert(recorded.end(), times.begin(), times.end());
    }
    // The row beside an event's minute, within the timeline.
    const auto rowOf = [](int64_t event) {
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        return std::max(kTimelineTop + 20,
                        kTimelineTop + static_cast<int>((now - (event + 20)) / 60.0 * kPixelsPerMinute));
    };
    int64_t tappedEvent = 0;
    tess::test::WindowPicture shown;
    for (const auto until = std::chrono::steady_clock::now() + 60s;
         tappedEvent == 0 && std::chrono::steady_clock::now() < until;) {
        if (!shown.pixels.empty()) {
            std::this_thread::sleep_for(ProgramSession::kRestLook); // nothing tells when a picture arrives
        }
        ASSERT_TRUE(session.look(&shown));
        for (const int64_t event : candidates) {
            const int row = rowOf(event);
            if (tappedEvent == 0 &&
                ProgramSession::brightest(shown, kThumbnailLeft, row - 20, kThumbnailWidth, 40) > 0.8 &&
                ProgramSession::meanGrey(shown, kThumbnailLeft + 10, row - 20, kThumbnailWidth - 20, 40) < 0.15) {
                tappedEvent = event;
            }
        }
    }
    session.keep(shown, "default-account-e2e-05-thumbnail");
    ASSERT_NE(tappedEvent, 0) << "a thumbnail of an event of the camera";
    const auto thumbnailRow = [&] { return rowOf(tappedEvent); };
    const size_t backendBefore = backend().mark();
    // A busy machine may take long over a tap, and a tap it lost is given
    // again (the timeline has not moved then).
    bool tapped = false;
    for (int tap = 0; tap < 3 && !tapped; ++tap) {
        session.click(fromWindow(kThumbnailLeft + kThumbnailWidth / 2, thumbnailRow()));
        tapped = backend().waitFor(logged::kHistoryStart, backendBefore, 30s);
    }
    ASSERT_TRUE(tapped) << backend().output();
    ASSERT_TRUE(backend().waitFor(logged::kClipFetched, backendBefore)) << backend().output();
    const std::vector<std::string> fetched = backend().linesWith(logged::kClipFetched, backendBefore);
    ASSERT_FALSE(fetched.empty());
    EXPECT_NE(fetched.front().find(": 206"), std::string::npos) << fetched.front();
    const std::string name = fetched.front().substr(fetched.front().find("/501_") + 1,
                                                    fetched.front().find(".fm") + 3 - fetched.front().find("/501_") - 1);
    const std::string played = backend().output().substr(backendBefore);
    const size_t timeAt = played.find("\"time\":", played.find(logged::kHistoryStart));
    ASSERT_NE(timeAt, std::string::npos);
    const int64_t playedFrom = std::atoll(played.c_str() + timeAt + 7) / 1000;
    const int tappedRow = thumbnailRow();
    bool ofAnEventThere = false;
    for (const int64_t event : recorded) {
        ofAnEventThere = ofAnEventThere || (std::abs(rowOf(event) - tappedRow) <= kThumbnailHeight &&
                                            playedFrom >= event - 15 && playedFrom <= event + 110);
    }
    EXPECT_TRUE(ofAnEventThere) << "the recording of an event beside the thumbnail: played from " << playedFrom
                                << ", the tapped row's event at " << tappedEvent;

    // The clip as the store serves it, read apart from the program
    // (clip_reader.py and openssl) and decoded (libavcodec): the picture the
    // view shows is one of its pictures.
    const std::string clip = home.file("played.fm");
    ASSERT_EQ(tess::test::runProgram({"curl", "-s", "-f", "-o", clip, "http://" + clipStore() + "/" + name}).exitCode, 0)
        << clipStore() << " " << name;
    const tess::test::RunResult read = tess::test::runProgram(
        {"/usr/bin/python3", tess::test::sourceRoot() + "/tests/support/clips/clip_reader.py", clip,
         fakeserver::toHex("tessaview-server"), fakeserver::toHex(fakeserver::Account::defaultCameraKey())});
    ASSERT_EQ(read.exitCode, 0);
    Json::Value opened;
    ASSERT_TRUE(Json::Reader().parse(read.output, opened));
    std::vector<std::string> units;
    for (const Json::Value& record : opened["records"]) {
        if (record["flags"].asUInt() != 0x81 && units.size() < 60) { // two loops of the clip
            units.push_back(fakeserver::fromHex(record["payload"].asString()));
        }
    }
    tess::test::media::VideoDecode decoded;
    ASSERT_TRUE(tess::test::media::decodeH264Units(fakeserver::fromHex(opened["videoExtradata"].asString()), units,
                                                   &decoded));
    ASSERT_EQ(decoded.width, kClipWidth);
    ASSERT_EQ(decoded.height, kClipHeight);
    std::vector<std::vector<bool>> pictures;
    for (const std::string& picture : decoded.pictures) {
        pictures.push_back(brightMask(picture.substr(0, kClipWidth * kClipHeight))); // the luma plane
    }
    double best = 0;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (best < 0.6 && std::chrono::steady_clock::now() < until) {
        const std::vector<bool> shown = shownPicture(session.capture("default-account-e2e-06-played"));
        for (const std::vector<bool>& picture : pictures) {
            best = std::max(best, overlap(shown, picture));
        }
    }
    EXPECT_GE(best, 0.6) << "the picture shown is a picture of the clip";

    // The side menu's Events page: today's events of both cameras, then
    // yesterday's after the arrow.
    size_t before = program().mark();
    session.click(design::backButton());
    ASSERT_TRUE(program().waitFor(logged::kHomePage, before));
    session.clickAndWait(design::kMenuButton, logged::kMenuIn);
    before = program().mark();
    session.click(design::kEventsRow);
    ASSERT_TRUE(program().waitFor(logged::kEventsPage, before)) << program().output();
    ASSERT_TRUE(program().waitFor(logged::rowsBuilt(7), before)) << program().output();
    session.screenshot("default-account-e2e-07-events-today");
    before = program().mark();
    session.click(design::kPreviousDay);
    ASSERT_TRUE(program().waitFor(logged::rowsBuilt(7), before)) << program().output();
    session.screenshot("default-account-e2e-08-events-yesterday");

    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

} // namespace defaultaccounttest
