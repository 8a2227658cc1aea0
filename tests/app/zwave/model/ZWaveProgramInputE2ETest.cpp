// The Z-Wave model in the program as a user runs it: ./tessaview signed in
// against the fake back end with the Z-Wave account script
// (tests/support/ProgramSession.h). The sign-in reply fills the model, the
// model asks for both catalogues and the back end answers them; a push of
// an added device, written into the back end's push file, makes the
// program ask for that device.
#include "tests/app/zwave/ZWaveProgramSteps.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using tess::test::ProgramSession;

namespace logged {
using zwaveprogram::logged::kHomeGrid; // the home page with the script's twelve devices
// The program's: the model took the sign-in reply in.
constexpr const char* kSignInIntake = "ZWaveData:FRAME_CMD_USER_LOGIN\n";
constexpr const char* kDeviceAdded = "Device add complete.";
// The back end's.
constexpr const char* kIconsAnswered = "answered 160 status 1: 11 icons";
constexpr const char* kModelsAnswered = "answered 161 status 1: 12 models";
constexpr const char* kPushed = "zwave hub pushes: 6 7003";
constexpr const char* kDeviceAsked = "received 150 request";
constexpr const char* kDeviceAnswered = "answered 150 status 1: device 7003, 1 found";
} // namespace logged

class ZWaveProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }
    ProgramSession session{home};
};

TEST_F(ZWaveProgramE2ETest, SignedInTheModelTakesTheInstallationAndAsksForAnAddedDevice) {
    const std::string pushes = home.file("zwave-pushes");
    ASSERT_TRUE(tess::test::writeFile(pushes, ""));
    ASSERT_TRUE(session.startBackend({"--account", zwaveprogram::accountScript(), "--zwave-requests", pushes}))
        << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    EXPECT_TRUE(session.program().waitFor(logged::kSignInIntake)) << session.program().output();
    ASSERT_TRUE(session.backend().waitFor(logged::kIconsAnswered)) << session.backend().output();
    ASSERT_TRUE(session.backend().waitFor(logged::kModelsAnswered)) << session.backend().output();

    const size_t backendBefore = session.backend().output().size();
    const size_t programBefore = session.program().output().size();
    {
        std::ofstream out(pushes, std::ios::app);
        out << "6 7003\n";
    }
    ASSERT_TRUE(session.backend().waitFor(logged::kPushed, backendBefore)) << session.backend().output();
    EXPECT_TRUE(session.backend().waitFor(logged::kDeviceAsked, backendBefore));
    EXPECT_TRUE(session.backend().waitFor(logged::kDeviceAnswered, backendBefore)) << session.backend().output();
    EXPECT_TRUE(session.program().waitFor(logged::kDeviceAdded, programBefore));
    session.screenshot("home");
}

} // namespace
