// The camera view's relay road end to end: ./tessaview against the fake
// back end on loopback, signed in with the account's security code, opens
// "Front door" (type 1, no address of its own answering), asks the relay
// for the stream (83), and the back end sends its clip on the video
// connection encrypted under the camera key, as a camera's relay does.
// What the page does with it, read from the program's log: the stream
// header comes first and starts the player; the first picture the player
// takes is a key frame; the records come whole and in order (no gap, no
// resynchronisation, no dropped header); the picture moves. Leaving stops
// the stream at the relay. A relay whose pictures are random bytes, and
// one whose records the account's camera key does not open, end with the
// notice of a stream that cannot be played. A back end stopped for longer
// than the link's time-out: once it goes on, the page asks for the stream
// again and plays. A relay that refuses every keep-alive: the page asks
// again, and after three refusals says the camera cannot be reached; one
// that never answers a start ends the same way after three starts. A
// relay that refuses every request, or answers with bytes that are not
// JSON: after three starts the notice stays on the picture and the relay
// is asked nothing more, until a click on the picture tries again. A
// recording of the relayed stream whose program is killed keeps what was
// recorded.
#include "tests/app/cameraview/LivePicture.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
using marks::kHomePage;
using marks::kFrontDoorOpened;
constexpr const char* kRelayStart = "\"cameraId\":501,\"command\":1";
constexpr const char* kRelayStop = "\"cameraId\":501,\"command\":3";
// The video connection posts the stream header (a video-data frame) to the page.
constexpr const char* kHeader = "LinuxNetConnect::OnFrame(FRAME_CMD_UNKNOW(0x54)";
constexpr const char* kPlayerStart = "VideoPlayView::startVideo1";
using marks::kKeyRecord;
// The player's key-frame gate: one line per picture it waits past, then
// the first key frame.
constexpr const char* kWaitingForKey = "!bFirstKey";
constexpr const char* kFirstKey = "bFirstKey = true";
// What a broken or reordered stream leaves.
constexpr const char* kSequenceGap = "----sequenceId:";
constexpr const char* kIntakeDropped = "StreamIntake:";
constexpr const char* kHeaderDropped = "does not hold what it states";
// A stream that brings no picture ends as a failed one does.
constexpr const char* kNoPicture = "VideoPlayer: the stream brings no picture that decodes";
constexpr const char* kStreamFailed = "VideoPlayer: camera 501: the stream failed";
constexpr const char* kFailedMessage = "VideoPlayView: status \"Oops! Something went wrong. Try again!\"";
constexpr const char* kTimedOut = "VideoPlayView: status \"Camera Connect Timeout\"";
constexpr const char* kLinkTimedOut = "sendFrame(FRAME_CMD_USER_RELOGIN"; // the link timed out and signs in again
constexpr const char* kKeepAlive = "\"cameraId\":501,\"command\":2";
constexpr const char* kAskedAgain = "asking again";
constexpr const char* kGaveUp = "VideoPlayView: the relay refused the stream (command 2, code 143): giving up";
constexpr const char* kNoHeaderGaveUp = "VideoPlayView: no stream header 10 s after the relay start: giving up";
constexpr const char* kNoSignInGaveUp =
    "VideoPlayView: the video connection not signed in 10 s after the relay start: giving up";
constexpr const char* kRelayStartTried = "VideoPlayView::playByService";
constexpr const char* kUnreadableRecords = "VideoPlayer: the camera's records bring no packet";
constexpr const char* kTriedAgain = "VideoPlayView: the failed stream's picture was clicked: trying again";
constexpr const char* kTriedAgainAfterTimeout =
    "VideoPlayView: the unreachable camera's picture was clicked: trying again";
constexpr const char* kStatusCleared = "VideoPlayView: status cleared";
constexpr const char* kWaitingForPicture = "VideoPlayView: no live picture for 3 s: waiting for it";
constexpr const char* kPictureAgain = "VideoPlayView: the live picture comes again";
constexpr const char* kRecordingEnded = "VideoPlayView: the recording ended with its stream";
// Why the recording stopped, then that it was saved.
constexpr const char* kSavedMessage = "VideoPlayView: message \"Recording stopped: the picture was lost.\n"
                                      "The played video has been saved to your device's album.\"";
} // namespace logged

namespace design {
const Vec2 kFrontDoorTile = marks::kFirstTile;
constexpr float kSlot = (640.0f - 60.0f) / 9.0f; // the portrait bar's nine slots
const Vec2 kRecordButton(30 + kSlot * 6.5f, 35);
const Vec2 kConfirmOk = marks::kBoxLeftButton;
Vec2 backButton() { return marks::kCameraViewBackButton; }
// The middle of the live picture, where the play icon stands.
Vec2 pictureCentre() { return Vec2(320, ProgramSession::designTop() - 249); }
// The play time at the top right of the timeline, in window pixels (x, y,
// width, height from the top left).
constexpr int kPlayTimeBox[4] = {355, 356, 165, 18};
// Where the page's notice stands on the picture, in window pixels.
constexpr int kNoticeBox[4] = {148, 194, 50, 22}; // left of the play icon
} // namespace design

// How long a page that gave up is watched for requests it should not send:
// past its relay timers (10 s), the longest wait before it would ask again.
constexpr auto kQuietWatch = std::chrono::seconds(12);

class VideoPlayViewRelayE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }
    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    // The back end (with these options), the program, signed in with the
    // account's security code.
    void startSignedIn(const std::vector<std::string>& backendOptions = {}) {
        ASSERT_TRUE(session.startBackend(backendOptions)) << backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    // The program still runs; it ends without a sanitizer's report.
    void expectCleanEnd() {
        EXPECT_TRUE(program().running());
        (void)program().stop();
        EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
        EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
    }
    // A relay whose pictures do not decode, with the back end's --live-noise.
    void expectFailedStreamsMessage(const char* noise, const std::string& name);
    // A relay that refuses every stream request, with the back end's --refuse-streams.
    struct RelayCamera {
        Vec2 tile;
        uint32_t id;
    };
    static constexpr RelayCamera kFrontDoor{marks::kFirstTile, 501};
    static constexpr RelayCamera kGarage{marks::kSecondTile, 502}; // after its own address failed
    void expectRefusingRelayToEndQuiet(const char* refusal, const RelayCamera& camera, bool watchQuiet,
                                       const std::string& name);
    // A relay start left unanswered by the back end's switch `withheld`.
    void expectUnansweredStartsToEnd(const char* withheld, const char* gaveUp, size_t startsAtRelay,
                                     const std::string& name);

    ProgramSession session{home};
};

TEST_F(VideoPlayViewRelayE2ETest, RelayedStreamStartsWithItsHeaderThenAKeyFrameInOrder) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());

    const size_t opened = program().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(backend().waitFor(logged::kRelayStart)) << backend().output();
    ASSERT_TRUE(program().waitFor(logged::kPlayerStart, opened)) << program().output();
    ASSERT_TRUE(program().waitFor(logged::kFirstKey, opened)) << program().output();
    EXPECT_TRUE(cameraviewtest::livePictureMoves(session, "relay-e2e-01-live")) << "the relayed picture shows and moves";
    // Several key records in: later ones keep their place as well.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(program().waitFor(logged::kKeyRecord, program().mark())) << program().output();
    }

    const std::string log = program().output();
    const size_t header = log.find(logged::kHeader);
    const size_t playerStart = log.find(logged::kPlayerStart);
    const size_t firstKeyTaken = log.find(logged::kFirstKey);
    ASSERT_NE(header, std::string::npos);
    EXPECT_LT(header, playerStart) << "the header starts the player";
    EXPECT_LT(playerStart, firstKeyTaken) << "no picture before the player started";
    EXPECT_NE(log.find(logged::kKeyRecord, playerStart), std::string::npos) << "key records reach the running player";
    // The player's first picture is a key frame: it waited past none.
    size_t waits = 0;
    for (size_t at = log.find(logged::kWaitingForKey); at != std::string::npos && at < firstKeyTaken;
         at = log.find(logged::kWaitingForKey, at + 1)) {
        ++waits;
    }
    EXPECT_EQ(waits, 1u) << "the first picture taken was a key frame";
    EXPECT_EQ(log.find(logged::kSequenceGap), std::string::npos) << "the relay's records come in order";
    EXPECT_EQ(log.find(logged::kIntakeDropped), std::string::npos) << "the chain never broke";
    EXPECT_EQ(log.find(logged::kHeaderDropped), std::string::npos);
    EXPECT_EQ(program().count(logged::kHeader, opened), 1u) << "one header per stream";

    // Leaving stops the relay's stream.
    const size_t beforeLeave = backend().mark();
    const size_t programBeforeLeave = program().mark();
    session.click(design::backButton());
    EXPECT_TRUE(backend().waitFor(logged::kRelayStop, beforeLeave)) << backend().output();
    EXPECT_TRUE(program().waitFor(logged::kHomePage, programBeforeLeave));
    session.screenshot("relay-e2e-02-left");
    expectCleanEnd();
}

// The relay's records keep coming, their pictures undecodable: within 15 s
// of the player's start the page shows the message of a failed stream,
// once, and stops the relay's stream; the program goes on. Noise 1: random
// bytes; noise 2: slices whose headers read and whose data are random, from
// which the decoder makes damaged pictures (concealed, never whole), which
// kept the picture watch satisfied.
void VideoPlayViewRelayE2ETest::expectFailedStreamsMessage(const char* noise, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({"--live-noise", noise}));

    const size_t opened = program().mark();
    const size_t relayAsked = backend().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(backend().waitFor(logged::kRelayStart, relayAsked)) << backend().output();
    ASSERT_TRUE(program().waitFor(logged::kPlayerStart, opened)) << program().output();
    const size_t started = program().mark();
    ASSERT_TRUE(program().waitFor(logged::kFailedMessage, started, std::chrono::seconds(15))) << program().output();
    EXPECT_TRUE(program().waitFor(logged::kNoPicture, started, std::chrono::seconds(1)));
    EXPECT_TRUE(program().waitFor(logged::kStreamFailed, started, std::chrono::seconds(1)));
    EXPECT_TRUE(backend().waitFor(logged::kRelayStop, relayAsked)) << "the relay's stream is stopped";
    session.screenshot(name + "-01-message");

    // Leaving the page: the report came once, and no new player started.
    const size_t beforeLeave = program().mark();
    session.click(design::backButton());
    EXPECT_TRUE(program().waitFor(logged::kHomePage, beforeLeave));
    EXPECT_EQ(program().count(logged::kStreamFailed, opened), 1u);
    EXPECT_EQ(program().count(logged::kFailedMessage, opened), 1u);
    EXPECT_EQ(program().count(logged::kPlayerStart, opened), 1u);
    expectCleanEnd();
}

TEST_F(VideoPlayViewRelayE2ETest, ARelayOfRandomBytesEndsWithTheFailedStreamsMessage) {
    expectFailedStreamsMessage("1", "relay-noise");
}

TEST_F(VideoPlayViewRelayE2ETest, ARelayOfDamagedSlicesEndsWithTheFailedStreamsMessage) {
    expectFailedStreamsMessage("2", "relay-damage");
}

// Under the failed stream's "Oops! Something went wrong. Try again!" a
// click on the picture tries again: the relay is asked for the stream anew
// and a new player starts (whose random bytes fail the same way).
TEST_F(VideoPlayViewRelayE2ETest, AClickOnTheFailedStreamsPictureTriesAgain) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({"--live-noise", "1"}));
    const size_t opened = program().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(program().waitFor(logged::kFailedMessage, opened, std::chrono::seconds(30))) << program().output();
    session.screenshot("relay-noise-02-oops");
    ASSERT_EQ(program().count(logged::kPlayerStart, opened), 1u);

    const size_t clicked = program().mark();
    const size_t relayAsked = backend().mark();
    session.click(design::pictureCentre());
    EXPECT_TRUE(program().waitFor(logged::kTriedAgain, clicked)) << program().output();
    session.screenshot("relay-noise-03-trying-again");
    EXPECT_TRUE(backend().waitFor(logged::kRelayStart, relayAsked)) << "the stream is asked for anew";
    EXPECT_TRUE(program().waitFor(logged::kPlayerStart, clicked, std::chrono::seconds(15))) << program().output();
    EXPECT_TRUE(program().waitFor(logged::kFailedMessage, clicked, std::chrono::seconds(30)));
    expectCleanEnd();
}

// Front door plays; the back end is stopped (SIGSTOP) until the program's
// link times out, then goes on (SIGCONT): the link signs in again, the
// relay no longer holds the stream, and the page asks for it again and
// plays, without a notice.
TEST_F(VideoPlayViewRelayE2ETest, AfterTheBackEndWasStoppedTheRelayedStreamIsAskedForAgainAndPlays) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    const size_t opened = program().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(program().waitFor(logged::kFirstKey, opened)) << program().output();
    ASSERT_TRUE(backend().waitFor(logged::kKeepAlive)) << "the stream is kept alive";

    const size_t stopped = program().mark();
    ASSERT_EQ(::kill(backend().pid(), SIGSTOP), 0);
    const bool linkTimedOut = program().waitFor(logged::kLinkTimedOut, stopped, std::chrono::seconds(60));
    ASSERT_EQ(::kill(backend().pid(), SIGCONT), 0);
    ASSERT_TRUE(linkTimedOut) << program().output();
    const auto continued = std::chrono::steady_clock::now();
    const size_t goneOn = program().mark();
    ASSERT_TRUE(program().waitFor(logged::kPlayerStart, goneOn, std::chrono::seconds(60))) << program().output();
    ASSERT_TRUE(program().waitFor(logged::kFirstKey, goneOn, std::chrono::seconds(30))) << program().output();
    std::printf("stopped back end: playing again %.1f s after it went on\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - continued).count());
    EXPECT_GT(program().count(logged::kAskedAgain, stopped), 0u) << program().output();
    EXPECT_TRUE(cameraviewtest::livePictureMoves(session, "relay-e2e-03-after-stop")) << "the picture moves again";
    EXPECT_EQ(program().count(logged::kTimedOut, opened), 0u);
    EXPECT_EQ(program().count(logged::kFailedMessage, opened), 0u);
    expectCleanEnd();
}

// The window's pixels in a rectangle (window pixels, origin top left).
std::vector<tess::test::Rgba> region(const tess::test::WindowPicture& picture, int x, int y, int width, int height) {
    std::vector<tess::test::Rgba> pixels;
    for (int row = y; row < y + height; ++row) {
        const int bottomUp = picture.height - 1 - row;
        for (int column = x; column < x + width; ++column) {
            pixels.push_back(picture.pixels[static_cast<size_t>(bottomUp * picture.width + column)]);
        }
    }
    return pixels;
}

// Front door plays and records; the back end stops (SIGSTOP) for 40 s, as
// in an outage. A few seconds without a picture and the page shows its
// busy indicator over the frozen picture, and keeps it while the stream is
// asked for again; the play time at the top of the timeline stays at the
// last picture instead of running on. The stream's end ends the recording,
// and the page says it stopped because the picture was lost, and that it
// was saved. Once the back end goes on, the picture comes again and the
// indicator goes.
TEST_F(VideoPlayViewRelayE2ETest, DuringAnOutageThePageWaitsVisiblyAndSaysTheRecordingEnded) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    const size_t opened = program().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(program().waitFor(logged::kFirstKey, opened)) << program().output();
    ASSERT_TRUE(backend().waitFor(logged::kKeepAlive)) << "the stream is kept alive";

    const size_t asked = program().mark();
    session.click(design::kRecordButton);
    ASSERT_TRUE(program().waitFor("VideoPlayView: asks", asked)) << program().output();
    session.click(design::kConfirmOk);
    ASSERT_TRUE(program().waitFor("start RECORD 001", asked)) << program().output();
    ASSERT_TRUE(program().waitFor("video_st@", program().mark())) << "the recorder writes the stream";

    const size_t stopped = program().mark();
    ASSERT_EQ(::kill(backend().pid(), SIGSTOP), 0);
    const auto stoppedAt = std::chrono::steady_clock::now();
    const bool waits = program().waitFor(logged::kWaitingForPicture, stopped, std::chrono::seconds(15));
    tess::test::WindowPicture first;
    const bool looked = waits && session.look(&first);
    if (looked) {
        session.keep(first, "outage-01-waiting");
    }
    // The stream's end ends the recording, which the page announces.
    const bool ended = program().waitFor(logged::kRecordingEnded, stopped, std::chrono::seconds(30));
    const bool said = ended && program().waitFor(logged::kSavedMessage, stopped, std::chrono::seconds(10));
    tess::test::WindowPicture later;
    const bool lookedLater = said && session.look(&later);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count();
    // The back end goes on once the program's link has timed out.
    const bool linkTimedOut = program().waitFor(logged::kLinkTimedOut, stopped, std::chrono::seconds(60));
    ASSERT_EQ(::kill(backend().pid(), SIGCONT), 0);
    ASSERT_TRUE(linkTimedOut) << program().output();
    ASSERT_TRUE(waits) << "no sign while no picture came: " << program().output();
    ASSERT_TRUE(looked);
    EXPECT_TRUE(ended) << program().output();
    EXPECT_TRUE(said) << "the recording's end is said";
    ASSERT_TRUE(lookedLater);
    session.keep(later, "outage-02-recording-saved");
    EXPECT_GT(waited, 2.0) << "the looks are seconds apart";
    EXPECT_TRUE(region(first, design::kPlayTimeBox[0], design::kPlayTimeBox[1], design::kPlayTimeBox[2],
                       design::kPlayTimeBox[3]) == region(later, design::kPlayTimeBox[0], design::kPlayTimeBox[1],
                                                          design::kPlayTimeBox[2], design::kPlayTimeBox[3]))
        << "the play time stood still while no picture came";

    const size_t closed = program().mark();
    session.click(marks::kOneLineBoxButton);
    EXPECT_TRUE(program().waitFor("VideoPlayView: message closed", closed));
    const size_t goneOn = program().mark();
    ASSERT_TRUE(program().waitFor(logged::kPictureAgain, goneOn, std::chrono::seconds(90))) << program().output();
    EXPECT_TRUE(cameraviewtest::livePictureMoves(session, "outage-03-after")) << "the picture moves again";
    // The record button is idle again: a click asks to record anew.
    const size_t again = program().mark();
    session.click(design::kRecordButton);
    EXPECT_TRUE(program().waitFor("VideoPlayView: asks", again));
    EXPECT_EQ(program().count("stop RECORD 001", again), 0u);
    expectCleanEnd();
}

// Every keep-alive is refused (code 143) while starts are served: each
// refusal asks for the stream again, the third in a row gives up with
// "Camera Connect Timeout", and nothing is asked after that.
TEST_F(VideoPlayViewRelayE2ETest, ARelayThatRefusesEveryKeepAliveEndsWithCameraConnectTimeout) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({"--refuse-keepalive", "1"}));
    const size_t opened = program().mark();
    const size_t relayAsked = backend().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    const auto openedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(program().waitFor(logged::kTimedOut, opened, std::chrono::seconds(60))) << program().output();
    std::printf("refused keep-alives: the notice %.1f s after the camera was opened\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - openedAt).count());
    EXPECT_TRUE(program().waitFor(logged::kGaveUp, opened, std::chrono::seconds(1))) << program().output();
    EXPECT_EQ(program().count(logged::kAskedAgain, opened), 2u) << program().output();
    EXPECT_EQ(backend().count(logged::kRelayStart, relayAsked), 3u) << backend().output();
    session.screenshot("relay-e2e-04-refused-keepalives");
    // Given up: no new start, no keep-alive.
    const size_t after = backend().mark();
    const size_t programAfter = program().mark();
    session.click(design::backButton());
    EXPECT_TRUE(program().waitFor(logged::kHomePage, programAfter));
    EXPECT_EQ(backend().count(logged::kRelayStart, after), 0u);
    expectCleanEnd();
}

// A relay that refuses every stream request, start, keep-alive and stop
// alike (`refusal`: code 143, or bytes that are not JSON): the third
// refusal in a row says "Camera Connect Timeout", and the notice stays on
// the picture while the page asks the relay nothing more, watched past the
// longest of the page's relay timers when `watchQuiet`. A click on the
// picture tries again: three starts, and the notice again.
void VideoPlayViewRelayE2ETest::expectRefusingRelayToEndQuiet(const char* refusal, const RelayCamera& camera,
                                                              bool watchQuiet, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({"--refuse-streams", refusal}));
    const std::string start = "\"cameraId\":" + std::to_string(camera.id) + ",\"command\":1";
    const size_t opened = program().mark();
    const size_t relayAsked = backend().mark();
    session.clickAndWait(camera.tile, "VideoPlayView::onEnter camera " + std::to_string(camera.id));
    ASSERT_TRUE(program().waitFor(logged::kTimedOut, opened, std::chrono::seconds(30))) << program().output();
    const size_t noticed = backend().mark();
    const size_t programNoticed = program().mark();
    EXPECT_EQ(backend().count(start, relayAsked), 3u) << backend().output();
    tess::test::WindowPicture shown;
    ASSERT_TRUE(session.pictureAtRest(&shown)) << "the page comes to rest on its notice";
    session.keep(shown, name + "-01-notice");
    EXPECT_GT(tess::test::ProgramSession::brightest(shown, design::kNoticeBox[0], design::kNoticeBox[1],
                                                    design::kNoticeBox[2], design::kNoticeBox[3]),
              0.9)
        << "the notice stands on the picture";
    if (watchQuiet) {
        // Not one request to the relay for this camera, the notice kept.
        const std::string anyRequest = "\"cameraId\":" + std::to_string(camera.id) + ",\"command\"";
        EXPECT_FALSE(backend().waitFor(anyRequest, noticed, kQuietWatch)) << backend().output().substr(noticed);
        EXPECT_EQ(program().count(logged::kStatusCleared, programNoticed), 0u) << program().output();
        EXPECT_EQ(program().count(logged::kRelayStartTried, programNoticed), 0u);
    }

    const size_t clicked = program().mark();
    const size_t relayAskedAgain = backend().mark();
    session.click(design::pictureCentre());
    ASSERT_TRUE(program().waitFor(logged::kTriedAgainAfterTimeout, clicked)) << program().output();
    ASSERT_TRUE(program().waitFor(logged::kTimedOut, clicked, std::chrono::seconds(30))) << program().output();
    EXPECT_EQ(backend().count(start, relayAskedAgain), 3u) << backend().output();
    session.screenshot(name + "-02-notice-again");
    expectCleanEnd();
}

TEST_F(VideoPlayViewRelayE2ETest, ARelayThatRefusesEveryRequestSaysCameraConnectTimeoutAndIsAskedNoMore) {
    expectRefusingRelayToEndQuiet("143", kFrontDoor, true, "relay-refusing");
}

TEST_F(VideoPlayViewRelayE2ETest, ARelayThatAnswersNoJsonSaysCameraConnectTimeoutUntilThePictureIsClicked) {
    expectRefusingRelayToEndQuiet("text", kGarage, false, "relay-not-json");
}

// A relay start that is never answered (a server whose answers come too
// late): the stream start itself, or the video connection's sign-in before
// it. Each start left so for 10 s asks again, and the third in a row ends
// as a refusing relay's starts end, with "Camera Connect Timeout"; nothing
// is asked after that.
void VideoPlayViewRelayE2ETest::expectUnansweredStartsToEnd(const char* withheld, const char* gaveUp,
                                                            size_t startsAtRelay, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn({withheld, "1"}));
    const size_t opened = program().mark();
    const size_t relayAsked = backend().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    const auto openedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(program().waitFor(logged::kTimedOut, opened, std::chrono::seconds(90))) << program().output();
    std::printf("%s: the notice %.1f s after the camera was opened\n", withheld,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - openedAt).count());
    EXPECT_TRUE(program().waitFor(gaveUp, opened, std::chrono::seconds(1))) << program().output();
    EXPECT_EQ(program().count(logged::kAskedAgain, opened), 2u) << program().output();
    EXPECT_EQ(program().count(logged::kRelayStartTried, opened), 3u) << program().output();
    EXPECT_EQ(backend().count(logged::kRelayStart, relayAsked), startsAtRelay) << backend().output();
    EXPECT_EQ(program().count(logged::kPlayerStart, opened), 0u);
    session.screenshot(name);
    // Given up: no new start.
    const size_t after = program().mark();
    session.click(design::backButton());
    EXPECT_TRUE(program().waitFor(logged::kHomePage, after));
    EXPECT_EQ(program().count(logged::kRelayStartTried, after), 0u);
    expectCleanEnd();
}

TEST_F(VideoPlayViewRelayE2ETest, AStreamStartNeverAnsweredEndsWithCameraConnectTimeout) {
    expectUnansweredStartsToEnd("--withhold-stream-start", logged::kNoHeaderGaveUp, 3,
                                "relay-e2e-05-unanswered-starts");
}

TEST_F(VideoPlayViewRelayE2ETest, AVideoSignInNeverAnsweredEndsWithCameraConnectTimeout) {
    expectUnansweredStartsToEnd("--withhold-video-sign-in", logged::kNoSignInGaveUp, 0,
                                "relay-e2e-06-unanswered-sign-ins");
}

// The account of tests/support/fakeserver/accounts/storage.json keeps no
// camera key, so the program makes one of its own, under which the relay's
// records do not decrypt: the page says the stream cannot be played, not
// "Connecting..." with a spinner for ever, nor a time-out.
TEST_F(VideoPlayViewRelayE2ETest, ARelayWhoseRecordsTheCameraKeyDoesNotOpenSaysItCannotBePlayed) {
    const std::string script = tess::test::sourceRoot() + "/tests/support/fakeserver/accounts/storage.json";
    ASSERT_TRUE(session.startBackend({"--account", script})) << backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signIn(logged::kHomeGrid));
    const size_t opened = program().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(program().waitFor(logged::kPlayerStart, opened)) << program().output();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(program().waitFor(logged::kFailedMessage, opened, std::chrono::seconds(40))) << program().output();
    std::printf("undecryptable relay: the notice %.1f s after the player started\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    EXPECT_TRUE(program().waitFor(logged::kUnreadableRecords, opened, std::chrono::seconds(1)));
    EXPECT_EQ(program().count(logged::kTimedOut, opened), 0u);
    session.screenshot("relay-e2e-05-undecryptable");
    expectCleanEnd();
}

// The seconds of the relayed stream the recorder has written: its lines
// "video_st@[1/N][pts:P(seconds),...".
double recordedSeconds(const std::string& log, size_t from) {
    static const std::regex written("video_st@\\[[0-9]+/[0-9]+\\]\\[pts:-?[0-9]+\\(([0-9.]+)\\)");
    double seconds = 0;
    const std::string tail = log.substr(std::min(from, log.size()));
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), written); it != std::sregex_iterator(); ++it) {
        seconds = std::max(seconds, std::atof((*it)[1].str().c_str()));
    }
    return seconds;
}

// Recording the relayed stream, the program is killed once 6 s are
// written: the recording's own file in the writable folder holds about
// 6 s of video that mediainfo reads; nothing reached the album.
TEST_F(VideoPlayViewRelayE2ETest, ARecordingWhoseProgramIsKilledKeepsWhatWasRecorded) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    const size_t opened = program().mark();
    session.clickAndWait(design::kFrontDoorTile, logged::kFrontDoorOpened);
    ASSERT_TRUE(program().waitFor(logged::kFirstKey, opened)) << program().output();

    const size_t asked = program().mark();
    session.click(design::kRecordButton);
    ASSERT_TRUE(program().waitFor("VideoPlayView: asks", asked)) << program().output();
    session.click(design::kConfirmOk);
    ASSERT_TRUE(program().waitFor("start RECORD 001", asked)) << program().output();
    const size_t recording = program().mark();
    for (size_t seen = recording; recordedSeconds(program().output(), recording) < 6.0;) {
        ASSERT_TRUE(program().waitFor("video_st@", seen)) << "the recorder writes the stream";
        seen = program().mark();
    }
    ::kill(program().pid(), SIGKILL);
    (void)program().stop();

    const std::string log = program().output();
    std::smatch writable;
    ASSERT_TRUE(std::regex_search(log, writable, std::regex("WRITABLEPATH ([^\\n]+)\\n")))
        << "the program logs its writable folder";
    const std::string folder = writable[1].str();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("temp-", 0) == 0 && entry.path().extension() == ".mp4") {
            files.push_back(entry.path().string());
        }
    }
    ASSERT_EQ(files.size(), 1u) << "the recording's own file";
    const tess::test::RunResult general =
        tess::test::runProgram({"mediainfo", "--Inform=General;%Format%", files[0]});
    EXPECT_EQ(general.output, "MPEG-4\n");
    const tess::test::RunResult video = tess::test::runProgram({"mediainfo", "--Inform=Video;%Format% %Duration%", files[0]});
    std::istringstream read(video.output);
    std::string format;
    double milliseconds = 0;
    read >> format >> milliseconds;
    EXPECT_EQ(format, "AVC") << video.output;
    EXPECT_GE(milliseconds, 5000) << "about 6 s of video: " << video.output;
    EXPECT_LE(milliseconds, 7000) << video.output;
    EXPECT_FALSE(std::filesystem::exists(home.file("Videos"))) << "nothing reached the album";
}

} // namespace
