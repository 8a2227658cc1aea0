// A device's settings form whose icon pick list is open when the hub tells
// that the device was removed, in the program as a user meets it:
// ./tessaview signed in against the fake back end with the Z-Wave account
// script, the hub's push sent through the back end's control file. The box
// that tells of the removal takes the user home, and the pick list goes
// with the form it was opened for: the home page under it takes the next
// press. Screenshots go to test-artifacts/.
#include "tests/app/zwave/ZWaveProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

// Named, not anonymous: the test files of a program are built together.
namespace settings_pick_list_test {

using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
using zwaveprogram::logged::kHomeGrid;
constexpr const char* kSensorView = "ZWaveDeviceView: device 7010 rebuilt";
constexpr const char* kSensorSettings = "ZWaveDeviceSettings: device 7010 shown";
constexpr const char* kIconList = "ItemSelectListStd: pick list of";
constexpr const char* kRemoved = "remove2:";
// The box that tells of it (text 427, the device's name, text 428).
constexpr const char* kRemovedBox = "PopListView: message box \"The zwave Device(";
constexpr const char* kListWent = "PopListView: \"UIEditCellButton::showCallback\" goes with the page it was opened for";
constexpr const char* kFailedView = "ZWaveDeviceView: device 7011 rebuilt";
} // namespace logged

namespace design {
const tess::Vec2 kSensorTile = zwaveprogram::design::homeTile(5);
const tess::Vec2 kFailedTile = zwaveprogram::design::homeTile(4);
constexpr tess::Vec2 kSettingsButton{585, marks::kTopBarY};
// The settings form's third row: the icon.
constexpr tess::Vec2 kIconRow{320, 524};
} // namespace design

class ZWaveSettingsPickListProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        ASSERT_TRUE(tess::test::writeFile(pushes, ""));
        ASSERT_TRUE(session.startBackend({"--account", zwaveprogram::accountScript(), "--zwave-requests", pushes}))
            << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    // A push of the hub, as the back end's control file takes it.
    void hubPushes(const std::string& line) {
        std::ofstream out(pushes, std::ios::app);
        out << line << "\n";
    }
    std::string pushes = home.file("zwave-pushes");
    ProgramSession session{home};
};

TEST_F(ZWaveSettingsPickListProgramE2ETest, TheIconPickListGoesWithItsFormWhenTheHubRemovesTheDevice) {
    session.clickAndWait(design::kSensorTile, logged::kSensorView);
    session.clickAndWait(design::kSettingsButton, logged::kSensorSettings);
    session.clickAndWait(design::kIconRow, logged::kIconList);
    session.screenshot("pick-list-01-icons");

    const size_t pushed = session.program().mark();
    hubPushes("5 7010");
    ASSERT_TRUE(session.program().waitFor(logged::kRemoved, pushed)) << session.program().output();
    ASSERT_TRUE(session.program().waitFor(logged::kRemovedBox, pushed)) << session.program().output();
    session.screenshot("pick-list-02-removed-box");

    // The box's OK (Escape closes it the same way) goes home.
    const size_t closed = session.program().mark();
    session.key("Escape");
    ASSERT_TRUE(session.program().waitFor(zwaveprogram::logged::kAnyGrid, closed)) << session.program().output();
    EXPECT_TRUE(session.program().waitFor(logged::kListWent, closed)) << session.program().output();
    session.screenshot("pick-list-03-home");

    // Nothing is left over the home page: a tile opens its device.
    session.clickAndWait(design::kFailedTile, logged::kFailedView);
    EXPECT_TRUE(session.program().running());
}

} // namespace settings_pick_list_test
