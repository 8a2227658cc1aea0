// The device settings form and the configuration editor in the program as a
// user runs them: ./tessaview signed in against the fake back end with the
// Z-Wave account script (tests/support/ProgramSession.h). From a device's
// tile through its screen to its settings: the device is renamed and saved
// (153; the tile follows), a configuration parameter of the shipped
// database is changed in the editor and the hub's report comes back into
// its row, a failed device is removed through its hub and a working one is
// refused. A hub's push that removes the device while the form's icon pick
// list is open takes the user home without the list.
#include "tests/app/zwave/ZWaveProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

// Named, not anonymous: the test files of a program are built together.
namespace settings_program_test {

using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
// The program's.
using zwaveprogram::logged::kHomeGrid;
constexpr const char* kSensorView = "ZWaveDeviceView: device 7010 rebuilt";
constexpr const char* kSensorSettings = "ZWaveDeviceSettings: device 7010 shown";
constexpr const char* kSensorResumed = "ZWaveDeviceSettings: device 7010 shows its unsaved edits again";
constexpr const char* kSensorSaved = "ZWaveDeviceSettings: save of device 7010 accepted";
constexpr const char* kSensorEditor = "ZWaveDeviceSetConfiguration: device 7010 shown with";
constexpr const char* kPickSent = "ZWaveDeviceSetConfiguration: parameter 2 of device 7010 set to \"Enable\"";
constexpr const char* kRowsRebuilt = "ZWaveDeviceSetConfiguration: rows of device 7010 rebuilt after parameter 2";
constexpr const char* kTypedSent = "ZWaveDeviceSetConfiguration: parameter 3 of device 7010 set to \"300\"";
constexpr const char* kInputPageEscaped = "BaseLayout: Escape closes the input page";
constexpr const char* kTypedRefused =
    "ZWaveDeviceSetConfiguration: parameter 3 refused a value outside what it takes";
const std::string kRangeBox = marks::messageBox("Please enter a whole number from 10 to 3600.");
constexpr const char* kTypedRebuilt = "ZWaveDeviceSetConfiguration: rows of device 7010 rebuilt after parameter 3";
constexpr const char* kFailedView = "ZWaveDeviceView: device 7011 rebuilt";
constexpr const char* kFailedSettings = "ZWaveDeviceSettings: device 7011 shown";
constexpr const char* kRemoved = "remove2:";
constexpr const char* kIconList = "ItemSelectListStd: pick list of";
// The box that tells of a pushed removal (text 427, the device's name, text 428).
constexpr const char* kRemovedBox = "PopListView: message box \"The zwave Device(";
constexpr const char* kListWent = "ZWaveSettings: the open pick list goes with the removed device";
constexpr const char* kWorkingView = "ZWaveDeviceView: device 7012 rebuilt";
constexpr const char* kWorkingSettings = "ZWaveDeviceSettings: device 7012 shown";
constexpr const char* kWorking = "commandStata:9";
constexpr const char* kSwitchView = "ZWaveDeviceView: device 7001 rebuilt";
constexpr const char* kSwitchSettings = "ZWaveDeviceSettings: device 7001 shown";
constexpr const char* kSwitchResumed = "ZWaveDeviceSettings: device 7001 shows its unsaved edits again";
constexpr const char* kSwitchSaved = "ZWaveDeviceSettings: save of device 7001 accepted";
constexpr const char* kSwitchEditor = "ZWaveDeviceSetConfiguration: device 7001 shown with";
// The back end's.
using zwaveprogram::logged::kSavedAtHub;
constexpr const char* kNameSaved = "\"name\":\"Cellar sensor\"";
constexpr const char* kSwitchNameSaved = "\"name\":\"Hall lamp\"";
constexpr const char* kModelsSaved = "\\\"models\\\":[98]";
constexpr const char* kBatteryAdded = "\\\"models\\\":[98,100]";
constexpr const char* kParameterAnswered = "zwave hub 3001 answered 152 status 1";
constexpr const char* kRemovalAnswered = "zwave hub 3001 answered 155 status 1";
} // namespace logged

// Design units from the bottom left.
namespace design {
using marks::kBackButton;
using marks::kDoneButton;
// The home page: the tiles of the multisensor (7010), the failed coffee
// maker (7011) and the battery sensor (7012), second row.
const tess::Vec2 kSensorTile = zwaveprogram::design::homeTile(5);
const tess::Vec2 kFailedTile = zwaveprogram::design::homeTile(4);
const tess::Vec2 kWorkingTile = zwaveprogram::design::homeTile(3);
// The hall switch (7001), once the grid is scrolled to its end.
const tess::Vec2 kSwitchTile = zwaveprogram::design::homeTileAtEnd(14);
// The middle of the title bar: nothing there takes a tap.
constexpr tess::Vec2 kTitle{320, marks::kTopBarY};
// A device's screen: the settings button.
constexpr tess::Vec2 kSettingsButton{585, marks::kTopBarY};
// The settings form: its rows.
constexpr tess::Vec2 kNameRow{320, 724};
constexpr tess::Vec2 kIconRow{320, 524};
constexpr tess::Vec2 kConfigurationRow{320, 424};
constexpr tess::Vec2 kRemoveRow{320, 223};          // a sensor's form: under the alarm type
constexpr tess::Vec2 kRemoveRowNoAlarmType{320, 323}; // any other device's
// The one-button box.
constexpr tess::Vec2 kBoxButton = marks::kOneLineBoxButton;
// The editor: the first row's value ("Wake up 10 minutes on Power On").
constexpr tess::Vec2 kFirstValue{320, 623};
// Its pick list's second entry, "Enable".
constexpr tess::Vec2 kSecondPick{320, 462};
// The second row's edit cell ("On time", a number typed on the input page).
constexpr tess::Vec2 kSecondValue{320, 423};
} // namespace design

class ZWaveDeviceSettingsProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        ASSERT_TRUE(tess::test::writeFile(pushes, ""));
        ASSERT_TRUE(session.startBackend({"--account", zwaveprogram::accountScript(), "--zwave-requests", pushes}))
            << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    // From the home page through a device's screen to its settings.
    void openSettings(tess::Vec2 tile, const char* view, const char* settings) {
        session.clickAndWait(tile, view);
        session.clickAndWait(design::kSettingsButton, settings);
    }
    // A push of the hub, as the back end's control file takes it.
    void hubPushes(const std::string& line) {
        std::ofstream out(pushes, std::ios::app);
        out << line << "\n";
    }
    std::string pushes = home.file("zwave-pushes");
    ProgramSession session{home};
    tess::test::WindowPicture page;
};

// The box that tells of the removal takes the user home, and the pick list
// goes with the form it was opened for: the home page under it takes the
// next press.
TEST_F(ZWaveDeviceSettingsProgramE2ETest, TheIconPickListGoesWithItsFormWhenTheHubRemovesTheDevice) {
    openSettings(design::kSensorTile, logged::kSensorView, logged::kSensorSettings);
    session.clickAndWait(design::kIconRow, logged::kIconList);
    session.screenshot("pick-list-icons");

    const size_t pushed = session.program().mark();
    hubPushes("5 7010");
    ASSERT_TRUE(session.program().waitFor(logged::kRemoved, pushed)) << session.program().output();
    ASSERT_TRUE(session.program().waitFor(logged::kRemovedBox, pushed)) << session.program().output();
    // The box takes the list's place: no row of it shows round the box.
    EXPECT_TRUE(session.program().waitFor(logged::kListWent, pushed)) << session.program().output();
    session.screenshot("pick-list-removed-box");

    // The box's OK (Escape closes it the same way) goes home.
    const size_t closed = session.program().mark();
    session.key("Escape");
    ASSERT_TRUE(session.program().waitFor(zwaveprogram::logged::kAnyGrid, closed)) << session.program().output();
    session.screenshot("pick-list-home");

    // Nothing is left over the home page: a tile opens its device.
    session.clickAndWait(design::kFailedTile, logged::kFailedView);
    EXPECT_TRUE(session.program().running());
}

TEST_F(ZWaveDeviceSettingsProgramE2ETest, ADeviceIsRenamedAndItsTileFollows) {
    const std::string homeBefore = session.screenshot("home");
    openSettings(design::kSensorTile, logged::kSensorView, logged::kSensorSettings);
    const std::string form = session.screenshot("sensor-settings");
    session.click(design::kNameRow);
    EXPECT_TRUE(session.showsOtherThan(form, "name-page")) << "the input page is up";
    session.key("ctrl+a");
    session.type("Cellar sensor\n");
    EXPECT_TRUE(session.pictureAtRest(&page)) << "the input page has closed";
    session.screenshot("renamed");
    // A look at the configuration and back keeps the new name on the form.
    session.clickAndWait(design::kConfigurationRow, logged::kSensorEditor);
    size_t back = session.program().mark();
    session.click(design::kBackButton);
    ASSERT_TRUE(session.program().waitFor(logged::kSensorResumed, back)) << session.program().output();
    EXPECT_TRUE(session.pictureAtRest(&page));
    session.screenshot("renamed-after-configuration");
    session.clickAndWait(design::kDoneButton, logged::kSensorSaved);
    ASSERT_TRUE(session.backend().waitFor(logged::kSavedAtHub)) << session.backend().output();
    EXPECT_NE(session.backend().output().find(logged::kNameSaved), std::string::npos) << session.backend().output();
    // The sensor reports no battery: its panels stay the one it had.
    EXPECT_NE(session.backend().output().find(logged::kModelsSaved), std::string::npos) << session.backend().output();
    EXPECT_EQ(session.backend().output().find(logged::kBatteryAdded), std::string::npos) << session.backend().output();
    session.screenshot("saved");
    // The box's OK opens the device's screen; its back button the home page.
    const size_t before = session.program().output().size();
    session.click(design::kBoxButton);
    ASSERT_TRUE(session.program().waitFor(logged::kSensorView, before)) << session.program().output();
    session.clickAndWait(design::kBackButton, logged::kHomeGrid);
    EXPECT_TRUE(session.showsOtherThan(homeBefore, "home-renamed")) << "the tile shows the new name";
}

TEST_F(ZWaveDeviceSettingsProgramE2ETest, AParameterChangedInTheEditorComesBackFromTheHub) {
    openSettings(design::kSensorTile, logged::kSensorView, logged::kSensorSettings);
    session.clickAndWait(design::kConfigurationRow, logged::kSensorEditor);
    const std::string editor = session.screenshot("sensor-configuration");
    session.click(design::kFirstValue);
    EXPECT_TRUE(session.showsOtherThan(editor, "sensor-pick-list")) << "the pick list is up";
    const size_t before = session.program().output().size();
    session.click(design::kSecondPick);
    ASSERT_TRUE(session.program().waitFor(logged::kPickSent, before)) << session.program().output();
    ASSERT_TRUE(session.backend().waitFor(logged::kParameterAnswered)) << session.backend().output();
    // The hub's value push rebuilds the rows, the first now at "Enable".
    ASSERT_TRUE(session.program().waitFor(logged::kRowsRebuilt, before)) << session.program().output();
    EXPECT_TRUE(session.pictureAtRest(&page));
    const std::string enabled = session.screenshot("sensor-configuration-enabled");
    EXPECT_TRUE(ProgramSession::differ(editor, enabled));

    // What the parameter cannot take (a short of 10 to 3600), an emptied
    // cell too, is refused with a message, and nothing goes to the hub.
    for (const char* wrong : {"abc\n", "99999999\n", "\n"}) {
        session.click(design::kSecondValue);
        EXPECT_TRUE(session.showsOtherThan(enabled, "sensor-on-time-page")) << "the input page is up";
        const size_t refused = session.program().mark();
        session.key("ctrl+a");
        session.key("BackSpace");
        session.type(wrong);
        ASSERT_TRUE(session.program().waitFor(logged::kTypedRefused, refused)) << session.program().output();
        ASSERT_TRUE(session.program().waitFor(logged::kRangeBox, refused)) << session.program().output();
        session.screenshot("sensor-on-time-refused");
        session.click(design::kBoxButton);
        EXPECT_TRUE(session.pictureAtRest(&page));
    }
    EXPECT_EQ(session.backend().output().find("\"value\":\"abc\""), std::string::npos);
    EXPECT_EQ(session.backend().output().find("99999999"), std::string::npos);

    // A number typed into a text entry row goes out as typed, and comes back.
    session.click(design::kSecondValue);
    EXPECT_TRUE(session.showsOtherThan(enabled, "sensor-on-time-page")) << "the input page is up";
    const size_t typed = session.program().output().size();
    session.key("ctrl+a");
    session.type("300\n");
    ASSERT_TRUE(session.program().waitFor(logged::kTypedSent, typed)) << session.program().output();
    ASSERT_TRUE(session.program().waitFor(logged::kTypedRebuilt, typed)) << session.program().output();
    EXPECT_TRUE(session.pictureAtRest(&page));
    EXPECT_TRUE(session.showsOtherThan(enabled, "sensor-configuration-on-time"));
}

// A device without an alarm type row (the hall switch): its Configuration
// opens, and Escape and the back arrow each lead back to its form with the
// name typed before; Done saves that name.
TEST_F(ZWaveDeviceSettingsProgramE2ETest, ASwitchsConfigurationOpensAndEscapeOrTheArrowKeepTheRename) {
    for (int drag = 0; drag < 2; ++drag) {
        session.dragUp(tess::Vec2(320, 120), tess::Vec2(320, 700));
    }
    EXPECT_TRUE(session.pictureAtRest(&page));
    openSettings(design::kSwitchTile, logged::kSwitchView, logged::kSwitchSettings);
    const std::string form = session.screenshot("switch-settings");
    session.click(design::kNameRow);
    EXPECT_TRUE(session.showsOtherThan(form, "switch-name-page")) << "the input page is up";
    session.key("ctrl+a");
    session.type("Hall lamp\n");
    EXPECT_TRUE(session.pictureAtRest(&page)) << "the input page has closed";
    const std::string renamed = session.screenshot("switch-renamed");
    for (const char* leave : {"Escape", "arrow"}) {
        SCOPED_TRACE(leave);
        session.clickAndWait(design::kConfigurationRow, logged::kSwitchEditor);
        EXPECT_TRUE(session.pictureAtRest(&page));
        session.screenshot(std::string("switch-configuration-") + leave);
        const size_t back = session.program().mark();
        if (std::string(leave) == "Escape") {
            session.key("Escape");
        } else {
            session.click(design::kBackButton);
        }
        ASSERT_TRUE(session.program().waitFor(logged::kSwitchResumed, back)) << session.program().output();
        EXPECT_TRUE(session.pictureAtRest(&page));
        EXPECT_TRUE(session.showsAgain(renamed, std::string("switch-back-by-") + leave)) << "the form with the rename";
    }
    session.clickAndWait(design::kDoneButton, logged::kSwitchSaved);
    ASSERT_TRUE(session.backend().waitFor(logged::kSavedAtHub)) << session.backend().output();
    EXPECT_NE(session.backend().output().find(logged::kSwitchNameSaved), std::string::npos)
        << session.backend().output();
}

// Escape over an open choice list of the editor closes the list alone: a
// tap after it reaches the editor, and the next Escape the settings form.
TEST_F(ZWaveDeviceSettingsProgramE2ETest, EscapeOverAChoiceListClosesItAndTheEditorStays) {
    openSettings(design::kSensorTile, logged::kSensorView, logged::kSensorSettings);
    session.clickAndWait(design::kConfigurationRow, logged::kSensorEditor);
    EXPECT_TRUE(session.pictureAtRest(&page));
    const std::string editor = session.screenshot("sensor-configuration");
    session.click(design::kFirstValue);
    EXPECT_TRUE(session.showsOtherThan(editor, "sensor-pick-list")) << "the pick list is up";
    session.key("Escape");
    EXPECT_TRUE(session.pictureAtRest(&page));
    EXPECT_TRUE(session.showsAgain(editor, "sensor-pick-list-escaped")) << "the list is gone, the editor stays";
    session.click(design::kTitle);
    const size_t back = session.program().mark();
    session.key("Escape");
    ASSERT_TRUE(session.program().waitFor(logged::kSensorResumed, back)) << session.program().output();
    EXPECT_TRUE(session.pictureAtRest(&page));
    EXPECT_EQ(session.backend().output().find("answered 152"), std::string::npos) << "nothing was picked";
}

// The input page of a number, left with its field still being typed in:
// Escape goes the arrow's way. A value the parameter cannot take is refused
// with its box, one it takes goes to the hub; either way the page closes
// and the editor under it stays.
TEST_F(ZWaveDeviceSettingsProgramE2ETest, TheInputPageLeftByEscapeChecksTheTypedValueAsByItsArrow) {
    openSettings(design::kSensorTile, logged::kSensorView, logged::kSensorSettings);
    session.clickAndWait(design::kConfigurationRow, logged::kSensorEditor);
    EXPECT_TRUE(session.pictureAtRest(&page));
    const std::string editor = session.screenshot("sensor-configuration");
    struct Case {
        const char* leave;
        const char* typed;
        bool refused;
    };
    const Case cases[] = {
        {"arrow", "99999999", true},
        {"Escape", "99999999", true},
        {"Escape", "600", false},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.leave) + "-" + c.typed;
        SCOPED_TRACE(name);
        session.click(design::kSecondValue);
        EXPECT_TRUE(session.showsOtherThan(editor, "sensor-on-time-page-" + name)) << "the input page is up";
        const size_t from = session.program().mark();
        session.key("ctrl+a");
        session.key("BackSpace");
        session.type(c.typed);
        if (std::string(c.leave) == "Escape") {
            session.key("Escape");
            ASSERT_TRUE(session.program().waitFor(logged::kInputPageEscaped, from)) << session.program().output();
        } else {
            session.click(design::kBackButton);
        }
        if (c.refused) {
            ASSERT_TRUE(session.program().waitFor(logged::kTypedRefused, from)) << session.program().output();
            ASSERT_TRUE(session.program().waitFor(logged::kRangeBox, from)) << session.program().output();
            EXPECT_TRUE(session.pictureAtRest(&page));
            session.screenshot("sensor-on-time-refused-by-" + name);
            session.click(design::kBoxButton);
        } else {
            const std::string sent =
                std::string("ZWaveDeviceSetConfiguration: parameter 3 of device 7010 set to \"") + c.typed + "\"";
            ASSERT_TRUE(session.program().waitFor(sent, from)) << session.program().output();
            ASSERT_TRUE(session.program().waitFor(logged::kTypedRebuilt, from)) << session.program().output();
        }
        EXPECT_TRUE(session.pictureAtRest(&page));
        session.screenshot("sensor-configuration-after-" + name);
        EXPECT_EQ(session.program().output().find(logged::kSensorView, from), std::string::npos)
            << "the editor stays";
        EXPECT_EQ(session.program().output().find(logged::kSensorResumed, from), std::string::npos)
            << "the editor stays";
    }
    EXPECT_EQ(session.backend().output().find("99999999"), std::string::npos);
}

TEST_F(ZWaveDeviceSettingsProgramE2ETest, AFailedDeviceIsRemovedThroughItsHub) {
    openSettings(design::kFailedTile, logged::kFailedView, logged::kFailedSettings);
    session.clickAndWait(design::kRemoveRowNoAlarmType, logged::kRemoved);
    ASSERT_TRUE(session.backend().waitFor(logged::kRemovalAnswered)) << session.backend().output();
    session.screenshot("failed-removed");
    session.clickAndWait(design::kBoxButton, logged::kHomeGrid);
}

TEST_F(ZWaveDeviceSettingsProgramE2ETest, AWorkingDeviceIsNotRemoved) {
    openSettings(design::kWorkingTile, logged::kWorkingView, logged::kWorkingSettings);
    session.clickAndWait(design::kRemoveRow, logged::kWorking);
    session.screenshot("working-refused");
    EXPECT_EQ(session.backend().output().find("answered 155"), std::string::npos) << "no removal is asked";
}

} // namespace settings_program_test
