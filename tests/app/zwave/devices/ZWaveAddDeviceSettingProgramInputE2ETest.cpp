// The new-device form in the program as a user runs it, reached from
// inclusion: ./tessaview signed in against the fake back end with the
// Z-Wave account script, whose hub includes a binary sensor (the script's
// "inclusion" class). The form offers the alarm type; the one picked is
// saved with the name and the chosen kind (153). The form without an alarm
// type, for a switch, is the controllers' program test's.
#include "tests/app/zwave/ZWaveProgramSteps.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <json/json.h>
#include <sstream>

// Named, not anonymous: the test files of a program are built together.
namespace add_setting_program_test {

using tess::Vec2;
using tess::test::ProgramSession;

namespace logged {
using namespace zwaveprogram::logged; // the home page's grid, the save at the hub
// The program's.
constexpr const char* kChoice = "ZWaveAddDevice: 3 kinds to choose from for device 7101";
constexpr const char* kNewDeviceForm = "ZWaveAddDeviceSetting: new device 7101 shown (sensor)";
constexpr const char* kSaved = "ZWaveAddDeviceSetting: save of device 7101 accepted";
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using namespace zwaveprogram::design; // the title bar, the menu's row, list rows
// The alarm types' pick list: its second entry, "Interior sensor".
const Vec2 kInteriorSensor(320, 462);
} // namespace design

class ZWaveAddDeviceSettingProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    void step(Vec2 at, const std::string& line) { zwaveprogram::step(session, at, line); }
    // The checked-in Z-Wave script with the class its hub includes.
    std::string scriptIncluding(int genericClass) {
        std::ifstream in(zwaveprogram::accountScript());
        Json::Value script;
        in >> script;
        script["zwave"]["inclusion"]["generic"] = genericClass;
        const std::string path = home.file("zwave-sensor-inclusion.json");
        std::ofstream out(path);
        out << script;
        return path;
    }

    ProgramSession session{home};
};

TEST_F(ZWaveAddDeviceSettingProgramE2ETest, AnIncludedSensorIsSavedWithTheAlarmTypePicked) {
    ASSERT_TRUE(session.startBackend({"--account", scriptIncluding(0x20)})) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    ASSERT_NO_FATAL_FAILURE(zwaveprogram::openController(session));
    // "Add Device": the hub includes the sensor; its class offers three kinds.
    ASSERT_NO_FATAL_FAILURE(step(design::listRow(0), logged::kChoice));
    session.screenshot("sensor-kinds");
    ASSERT_NO_FATAL_FAILURE(step(design::listRow(1), logged::kNewDeviceForm)); // "Contact Sensor"
    const std::string form = session.screenshot("sensor-form");
    session.click(design::listRow(0));
    EXPECT_TRUE(session.showsOtherThan(form, "sensor-name-page")) << "the input page is up";
    session.type("Back door\n");
    tess::test::WindowPicture page;
    EXPECT_TRUE(session.pictureAtRest(&page));
    const std::string named = session.screenshot("sensor-named");
    session.click(design::listRow(2));
    EXPECT_TRUE(session.showsOtherThan(named, "sensor-alarm-types")) << "the alarm types are up";
    session.click(design::kInteriorSensor);
    EXPECT_TRUE(session.pictureAtRest(&page)) << "the pick list has closed";
    session.screenshot("sensor-interior");

    const size_t backendFrom = session.backend().output().size();
    ASSERT_NO_FATAL_FAILURE(step(design::kDoneButton, logged::kSaved));
    ASSERT_TRUE(session.backend().waitFor(logged::kSavedAtHub, backendFrom)) << session.backend().output();
    const std::string saved = session.backend().output().substr(backendFrom);
    EXPECT_NE(saved.find("Back door"), std::string::npos) << saved;
    // Interior sensor, and the contact sensor kind's icon and panels.
    EXPECT_NE(saved.find("\\\"sensor_type\\\":1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\\\"icon\\\":7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\\\"models\\\":[7,100]"), std::string::npos) << saved;
    session.screenshot("sensor-saved");
}

} // namespace add_setting_program_test
