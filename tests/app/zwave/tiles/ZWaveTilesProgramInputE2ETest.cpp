// The Z-Wave tiles in the program as a user runs it: ./tessaview signed in
// against the fake back end with the Z-Wave account script
// (tests/support/ProgramSession.h). The home page shows a tile per device
// after the three cameras; the lock, contact and motion tiles ask the hub
// for a fresh reading; a value the hub pushes (a line appended to the back
// end's push file) redraws its tile, and a lock event makes the lock ask
// again; a tap on a tile names its device.
#include "tests/app/zwave/ZWaveProgramSteps.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

// Named, not anonymous: the test files of a program are built together.
namespace tiles_program_test {

using tess::test::ProgramSession;

namespace logged {
// The program's: the home page's grid with the script's twelve devices.
using zwaveprogram::logged::kHomeGrid;
constexpr const char* kContactOpened = "ZWaveIconContactSensorAll::updateValue::1 device 7007";
constexpr const char* kLockEvent = "onLockEvent:0x2 device 7005";
constexpr const char* kContactTapped = "ZWaveMainIcon: device 7007 tapped";
// The back end's: the value requests (65 bytes of compact JSON each), the
// only frames to the hub's address.
constexpr const char* kValueRequest = " to 3001, 65 bytes";
constexpr const char* kContactPushed = "zwave hub pushes: 2 7007 1 48 0 true";
} // namespace logged

size_t countOf(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) {
        ++count;
    }
    return count;
}

class ZWaveTilesProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }
    void hubPushes(const std::string& line) {
        std::ofstream out(pushes, std::ios::app);
        out << line << "\n";
    }
    ProgramSession session{home};
    std::string pushes = home.file("zwave-pushes");
};

TEST_F(ZWaveTilesProgramE2ETest, TheHomePageShowsTheDevicesAndTheHubsPushesRedrawThem) {
    ASSERT_TRUE(tess::test::writeFile(pushes, ""));
    ASSERT_TRUE(session.startBackend({"--account", zwaveprogram::accountScript(), "--zwave-requests", pushes}))
        << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    // Each layout of the home page: the motion, contact and lock tiles ask.
    ASSERT_TRUE(session.backend().waitFor(logged::kValueRequest)) << session.backend().output();
    const std::string before = session.screenshot("home");
    EXPECT_EQ(countOf(session.backend().output(), logged::kValueRequest) % 3, 0u) << session.backend().output();

    const size_t programBefore = session.program().output().size();
    hubPushes("2 7007 1 48 0 true");
    ASSERT_TRUE(session.backend().waitFor(logged::kContactPushed)) << session.backend().output();
    ASSERT_TRUE(session.program().waitFor(logged::kContactOpened, programBefore)) << session.program().output();
    EXPECT_TRUE(session.showsOtherThan(before, "home-contact-open")) << "the contact tile shows the open door";

    const size_t backendBefore = session.backend().output().size();
    const size_t asked = countOf(session.backend().output(), logged::kValueRequest);
    hubPushes("2 7005 1 113 9 2");
    ASSERT_TRUE(session.program().waitFor(logged::kLockEvent, programBefore)) << session.program().output();
    ASSERT_TRUE(session.backend().waitFor(logged::kValueRequest, backendBefore)) << session.backend().output();
    EXPECT_GE(countOf(session.backend().output(), logged::kValueRequest), asked + 1) << "a request for the event";

    // The contact tile: third column, third row.
    session.clickAndWait(zwaveprogram::design::homeTile(8), logged::kContactTapped);
}

} // namespace tiles_program_test
