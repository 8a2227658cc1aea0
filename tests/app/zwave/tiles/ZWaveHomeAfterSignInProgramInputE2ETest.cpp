// The home page after a silent sign-in that brought other lists, in the
// program as a user runs it against the fake back end with the Z-Wave
// account script (tests/support/ProgramSession.h): the account is changed
// elsewhere while the program is away (the back end's --account-changes,
// which then drops the connections), and the sign-in that follows is all
// the program hears of it. The grid follows at once: the devices a reset
// controller left out go, the ones a new device list brings come, a
// device's open settings form goes as for a removed device, and one whose
// device was renamed shows the new name and saves it.
#include "tests/app/zwave/ZWaveProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeBackend.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <sstream>

// Named, not anonymous: the test files of a program are built together.
namespace home_after_sign_in_program_test {

using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
using zwaveprogram::logged::kHomeGrid; // three cameras, twelve devices, the hub, chat and tutorial
// The three cameras, the hub, chat and tutorial: two rows.
constexpr const char* kGridWithoutDevices = "111(620.000000,390.000000)";
constexpr const char* kSensorView = "ZWaveDeviceView: device 7010 rebuilt";
constexpr const char* kSensorSettings = "ZWaveDeviceSettings: device 7010 shown";
constexpr const char* kIconList = "ItemSelectListStd: pick list of";
constexpr const char* kSensorGone = "ZWaveSettings: device 7010 is no longer the account's; its form goes";
constexpr const char* kListWent = "ZWaveSettings: the open pick list goes with the removed device";
constexpr const char* kRemovedBox = "PopListView: message box \"The zwave Device(";
constexpr const char* kFormFollows = "ZWaveDeviceSettings: device 7010 shows its record as the server holds it now";
constexpr const char* kSensorSaved = "ZWaveDeviceSettings: save of device 7010 accepted";
// The Z-Wave model has taken a sign-in (the home page hears of it after).
constexpr const char* kSignInTaken = "ZWaveData:FRAME_CMD_USER_LOGIN";
// A tile's value request (151) as the link sends it.
constexpr const char* kValueAsked = ",FRAME_CMD_REQ):{\"classId\":";
// The back end's.
constexpr const char* kChanged = "account changed, connections dropped";
using zwaveprogram::logged::kSavedAtHub;
} // namespace logged

namespace design {
const tess::Vec2 kSensorTile = zwaveprogram::design::homeTile(5);
constexpr tess::Vec2 kSettingsButton{585, marks::kTopBarY};
constexpr tess::Vec2 kIconRow{320, 524}; // the form's icon row
} // namespace design

std::string oneLine(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

class ZWaveHomeAfterSignInProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb";
        ASSERT_TRUE(tess::test::writeFile(changes, ""));
        std::ifstream in(zwaveprogram::accountScript());
        std::stringstream text;
        text << in.rdbuf();
        std::istringstream parsed(text.str());
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), parsed, &script, nullptr));
        ASSERT_TRUE(session.startBackend({"--account", zwaveprogram::accountScript(), "--account-changes", changes}))
            << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    // The account changed elsewhere: the back end takes the change, drops
    // the program's connection, and the program signs in again; true once
    // the line the sign-in leads to is logged.
    [[nodiscard]] bool changedElsewhere(const Json::Value& change, const std::string& line) {
        const size_t from = session.program().mark();
        const size_t backendFrom = session.backend().mark();
        {
            std::ofstream out(changes, std::ios::app);
            out << oneLine(change) << "\n";
        }
        return session.backend().waitFor(logged::kChanged, backendFrom) && session.program().waitFor(line, from);
    }
    // The Z-Wave installation with these devices.
    Json::Value withDevices(const Json::Value& devices) const {
        Json::Value change(Json::objectValue);
        change["zwave"] = script["zwave"];
        change["zwave"]["devices"] = devices;
        return change;
    }

    std::string changes = home.file("account-changes");
    Json::Value script;
    ProgramSession session{home};
};

// A camera renamed and the controller reset while the program was away:
// the home page shows the sign-in's lists without being entered again, and
// a device list that comes back with the next sign-in brings its tiles.
TEST_F(ZWaveHomeAfterSignInProgramE2ETest, TheHomeGridFollowsTheListsOfEachSignIn) {
    Json::Value change = withDevices(Json::Value(Json::arrayValue));
    change["cameras"] = fakeserver::Account::defaultCameras();
    change["cameras"][0]["name"] = "Back door";
    ASSERT_TRUE(changedElsewhere(change, logged::kGridWithoutDevices)) << session.program().output();
    session.screenshot("renamed-no-devices");

    ASSERT_TRUE(changedElsewhere(withDevices(script["zwave"]["devices"]), logged::kHomeGrid))
        << session.program().output();
    session.screenshot("devices-back");
    EXPECT_TRUE(session.program().running());
}

// A relogin that brings the lists the program has leaves the grid as it is,
// and no tile asks its hub for its value again; one that renames a camera
// and a device builds the grid once.
TEST_F(ZWaveHomeAfterSignInProgramE2ETest, ARelogInRebuildsTheGridOnlyForAChange) {
    // What one grid asks the hub: the lock, the contact and the motion sensor read their values.
    constexpr size_t kAsksOfOneGrid = 3;
    const size_t from = session.program().mark();
    ASSERT_TRUE(changedElsewhere(Json::Value(Json::objectValue), logged::kSignInTaken))
        << session.program().output();

    Json::Value renamed = withDevices(script["zwave"]["devices"]);
    renamed["zwave"]["devices"][0u]["name"] = "Stair switch";
    renamed["cameras"] = fakeserver::Account::defaultCameras();
    renamed["cameras"][0u]["name"] = "Back door";
    const size_t renamedFrom = session.program().mark();
    ASSERT_TRUE(changedElsewhere(renamed, logged::kSignInTaken)) << session.program().output();
    ASSERT_TRUE(session.program().waitFor(logged::kHomeGrid, renamedFrom)) << session.program().output();
    session.screenshot("renamed");
    // One more relogin with the same lists: what the rename caused is all told by then.
    ASSERT_TRUE(changedElsewhere(Json::Value(Json::objectValue), logged::kSignInTaken))
        << session.program().output();

    EXPECT_EQ(session.program().count(zwaveprogram::logged::kAnyGrid, from), 1u) << session.program().output();
    EXPECT_EQ(session.program().count(logged::kValueAsked, from), kAsksOfOneGrid) << session.program().output();
    EXPECT_TRUE(session.program().running());
}

// A device's settings form with its icon list open: the sign-in without the
// device takes the list and the form away with the removal box, whose
// close goes home to a grid without the device tiles.
TEST_F(ZWaveHomeAfterSignInProgramE2ETest, ADevicesOpenFormGoesWithTheSignInThatDropsIt) {
    session.clickAndWait(design::kSensorTile, logged::kSensorView);
    session.clickAndWait(design::kSettingsButton, logged::kSensorSettings);
    session.clickAndWait(design::kIconRow, logged::kIconList);
    const size_t from = session.program().mark();
    ASSERT_TRUE(changedElsewhere(withDevices(Json::Value(Json::arrayValue)), logged::kSensorGone))
        << session.program().output();
    EXPECT_TRUE(session.program().waitFor(logged::kListWent, from)) << session.program().output();
    EXPECT_TRUE(session.program().waitFor(logged::kRemovedBox, from)) << session.program().output();
    session.screenshot("form-gone-box");

    const size_t closed = session.program().mark();
    session.key("Escape");
    ASSERT_TRUE(session.program().waitFor(logged::kGridWithoutDevices, closed)) << session.program().output();
    session.screenshot("home-without-devices");
    EXPECT_TRUE(session.program().running());
}

// The sensor renamed on another device of the account while its settings
// form is open here: the sign-in that follows shows the new name on the
// form, and Done with the name left as it is sends that name, not the one
// the form was opened with.
TEST_F(ZWaveHomeAfterSignInProgramE2ETest, ADevicesOpenFormShowsTheNameASignInBringsAndDoneSendsIt) {
    session.clickAndWait(design::kSensorTile, logged::kSensorView);
    session.clickAndWait(design::kSettingsButton, logged::kSensorSettings);
    const std::string opened = session.screenshot("form-before-rename");
    Json::Value devices = script["zwave"]["devices"];
    std::string before;
    for (Json::Value& device : devices) {
        if (device["id"].asUInt() == 7010) {
            before = device["name"].asString();
            device["name"] = "Cellar sensor";
        }
    }
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(changedElsewhere(withDevices(devices), logged::kFormFollows)) << session.program().output();
    EXPECT_TRUE(session.showsOtherThan(opened, "form-renamed-elsewhere")) << "the name row shows the new name";

    const size_t backendFrom = session.backend().mark();
    session.clickAndWait(marks::kDoneButton, logged::kSensorSaved);
    ASSERT_TRUE(session.backend().waitFor(logged::kSavedAtHub, backendFrom)) << session.backend().output();
    const std::vector<std::string> saves = session.backend().linesWith(logged::kSavedAtHub, backendFrom);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].find("\"name\":\"Cellar sensor\""), std::string::npos) << saves[0];
    EXPECT_EQ(saves[0].find("\"name\":\"" + before + "\""), std::string::npos) << "no stale name: " << saves[0];
    session.screenshot("form-saved");
    EXPECT_TRUE(session.program().running());
}

} // namespace home_after_sign_in_program_test
