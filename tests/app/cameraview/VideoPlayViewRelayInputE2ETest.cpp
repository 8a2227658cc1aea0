// The camera view's relay road end to end: ./tessaview against the fake
// back end on loopback, signed in with the account's security code, opens
// "Front door" (type 1, no address of its own answering), asks the relay
// for the stream (83), and the back end sends its clip on the video
// connection encrypted under the camera key, as a camera's relay does.
// What the page does with it, read from the program's log: the stream
// header comes first and starts the player; the first picture the player
// takes is a key frame; the records come whole and in order (no gap, no
// resynchronisation, no dropped header); the picture moves. Leaving stops
// the stream at the relay.
#include "tests/app/cameraview/LivePicture.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using tess::Vec2;
using tess::test::ProgramSession;

namespace logged {
constexpr const char* kHomeGrid = "111(620.000000,390.000000)";
constexpr const char* kHomePage = "BaseSceneControl: Main page loaded";
constexpr const char* kFrontDoorOpened = "VideoPlayView::onEnter camera 501 type 1";
constexpr const char* kRelayStart = "\"cameraId\":501,\"command\":1";
constexpr const char* kRelayStop = "\"cameraId\":501,\"command\":3";
// The video connection posts the stream header (a video-data frame) to the page.
constexpr const char* kHeader = "LinuxNetConnect::OnFrame(FRAME_CMD_UNKNOW(0x54)";
constexpr const char* kPlayerStart = "VideoPlayView::startVideo1";
constexpr const char* kKeyRecord = "VideoKeyPacket PACKET_TYPE_KEY";
// The player's key-frame gate: one line per picture it waits past, then
// the first key frame.
constexpr const char* kWaitingForKey = "!bFirstKey";
constexpr const char* kFirstKey = "bFirstKey = true";
// What a broken or reordered stream leaves.
constexpr const char* kSequenceGap = "----sequenceId:";
constexpr const char* kIntakeDropped = "StreamIntake:";
constexpr const char* kHeaderDropped = "does not hold what it states";
} // namespace logged

namespace design {
const Vec2 kFrontDoorTile(114, 700);
Vec2 backButton() { return Vec2(52, ProgramSession::designTop() - 35); }
} // namespace design

class VideoPlayViewRelayE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }
    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    ProgramSession session{home};
};

TEST_F(VideoPlayViewRelayE2ETest, RelayedStreamStartsWithItsHeaderThenAKeyFrameInOrder) {
    ASSERT_TRUE(session.startBackend()) << backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));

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
    EXPECT_TRUE(program().running());
    (void)program().stop();
    EXPECT_EQ(program().output().find("Sanitizer"), std::string::npos);
    EXPECT_EQ(program().output().find("runtime error"), std::string::npos);
}

} // namespace
