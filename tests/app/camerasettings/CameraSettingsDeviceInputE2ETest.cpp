// A camera's settings page as a person reaches it in the program: a camera
// tile opens the camera view, whose title bar's settings button opens the
// page; ./tessaview runs against the fake back end, which answers as the
// server and as the cameras' devices (frames to a camera's address id are
// answered from that id). The page's save goes through the device's mode
// to the camera; a firmware older than the camera's is shown, never
// offered; the SD card is switched on, reported, formatted and reported
// again; a name typed on the list is still there after the Wi-Fi page and
// is saved; the camera is removed by 33, or by 113 when it belongs
// to one of the account's hubs; a Google Drive plan whose authorisation
// the server does not hold opens the authorisation page in the browser
// (an xdg-open that reports its argument).
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using settingstest::clickUntil;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
// The home page's grid of two rows of three tiles.
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
constexpr const char* kFrontDoorView = marks::kFrontDoorOpened;
constexpr const char* kHallCameraView = "VideoPlayView::onEnter camera 505 type 1";
const std::string kSettingsPage = marks::pageLoaded("CameraSettingView");
using marks::kHomePage;
std::string settingsList(int camera) { return "CameraSettingView: settings list of camera " + std::to_string(camera); }
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using marks::kTop;
using marks::kDoneButton;
const Vec2 kSettingsButton = marks::kCameraSettingsButton;
// The first row of the home page's tiles: "Front door", then "Hall camera".
const Vec2 kFrontDoorTile = marks::kFirstTile;
const Vec2 kHallCameraTile = marks::kSecondTile;
// The list scrolled to its end: the delete button above a gap of 20, the
// reboot and SD-card rows above it, 100 high each.
const Vec2 kDeleteButton(320, 60);
const Vec2 kSdCardRow(320, 250);
const Vec2 kFirmwareRow(320, 450);
const Vec2 kWifiRow(320, 550);
using marks::kBackButton;
// The list's first row, under the title bar.
const Vec2 kCameraNameRow(320, kTop - 130);
// The plan row once the list is dragged up by 610; the first plan offered.
const Vec2 kPlanRow(320, 170);
const Vec2 kFirstPlan(320, 498);
// The boxes in the page's middle: one button, or two side by side.
using marks::kOneLineBoxButton;
using marks::kTwoLineBoxButton;
const Vec2 kLeftBoxButton = marks::kBoxLeftButton;
const Vec2 kRightBoxButton = marks::kBoxRightButton;
} // namespace design

// Two cameras of the service's own make that list their video sizes (so
// the page offers the device rows), with firmware new enough for the SD
// card: "Front door" on its own, "Hall camera" of the account's hub 601.
// The server offers firmware 002.002.029 for them, older than theirs. One
// storage space on Google Drive, bound to no camera; the service's web
// server is web.example, the account's id 42.
constexpr const char* kAccount = R"({"authCode":"","webDomain":"web.example","accountInfo":{"id":42},
  "firmware":[{"type":"TV1","url":"http://127.0.0.1:9/tv1.bin","md5":"0123abcd","version_number":"002.002.029"}],
  "cameras":[
    {"id":501,"name":"Front door","type":1,"addr_id":2001,"hub_id":0,
     "parameters":"{\"serial_number\":\"TV1-0501\",\"firmware\":\"002.002.030\",\"is_live\":1,\"ntsc_pal\":2,\"cameraVideoSizes\":[\"1280:720\",\"640:360\"],\"video_size\":\"1280:720\"}"},
    {"id":505,"name":"Hall camera","type":1,"addr_id":2005,"hub_id":601,
     "parameters":"{\"serial_number\":\"TV1-0505\",\"firmware\":\"002.002.030\",\"is_live\":1,\"ntsc_pal\":2,\"cameraVideoSizes\":[\"1280:720\"],\"video_size\":\"1280:720\"}"}],
  "storageSpaces":[{"id":8,"camera_id":0,"plan":"norvale_camera_googledrive","type":"General"}],
  "plans":[{"plan_id":"norvale_camera_googledrive","plan_name":"Google Drive","plan_period":720}]})";

class CameraSettingsDeviceE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    void start() {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, kAccount));
        ASSERT_TRUE(session.startBackend({"--account", script})) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signIn(logged::kHomeGrid));
    }
    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    // The camera's tile, then the camera view's settings button; the page
    // asks for the plans (131) and the record (35) and builds its list.
    void openSettings(Vec2 tile, const std::string& viewLine, int camera) {
        const std::string home = session.capture("home-" + std::to_string(camera));
        const size_t asked = backend().mark();
        clickUntil(session, tile, program(), viewLine);
        // The live picture never rests: pictures until the page shows.
        EXPECT_TRUE(session.showsOtherThan(home, "camera-view-" + std::to_string(camera)));
        clickUntil(session, design::kSettingsButton, program(), logged::kSettingsPage);
        ASSERT_TRUE(program().waitFor(logged::settingsList(camera))) << program().output();
        EXPECT_TRUE(backend().waitFor("received 131 request", asked)) << backend().output();
        EXPECT_TRUE(backend().waitFor("received 35 request", asked)) << backend().output();
    }

    // What the back end logs for a device command sent to a camera.
    static std::string deviceCommand(int address, int command) {
        return "88 request from 1001 to " + std::to_string(address) + ", " +
               std::to_string(std::string("{\"command\":" + std::to_string(command) + "}\n").size()) +
               " bytes: {\"command\":" + std::to_string(command) + "}";
    }

    ProgramSession session{home};
};

TEST_F(CameraSettingsDeviceE2ETest, CameraViewsSettingsButtonOpensThePageWhoseSaveGoesToTheDevice) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openSettings(design::kFrontDoorTile, logged::kFrontDoorView, 501));
    session.screenshot("settings-01-list");

    // Done asks the device for its mode (4); a camera in camera mode then
    // gets the record itself (34 to its address id). The PAL/NTSC choice
    // is unchanged, so no reboot is asked: the home page comes at once.
    const size_t before = backend().mark();
    clickUntil(session, design::kDoneButton, program(), "CameraSettingView: saved camera 501");
    EXPECT_TRUE(backend().waitFor("received 4 request", before)) << backend().output();
    EXPECT_TRUE(backend().waitFor("34 request from 1001 to 2001", before)) << backend().output();
    EXPECT_TRUE(program().waitFor("CameraSettingView: camera 501 saved")) << program().output();
    EXPECT_TRUE(program().waitFor(logged::kHomePage)) << program().output();
    EXPECT_EQ(backend().count("received 88 request", before), 0u) << "no reboot";
    session.screenshot("settings-02-home");
}

TEST_F(CameraSettingsDeviceE2ETest, ANameTypedOnTheListIsStillThereAfterTheWifiPageAndIsSaved) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openSettings(design::kFrontDoorTile, logged::kFrontDoorView, 501));
    const std::string list = session.screenshot("kept-01-list");
    session.click(design::kCameraNameRow);
    EXPECT_TRUE(session.showsOtherThan(list, "kept-02-name-page"));
    session.key("ctrl+a");
    session.type("Garden gate\n");
    EXPECT_TRUE(session.showsOtherThan(list, "kept-03-renamed"));

    // The Wi-Fi page from its row at the list's end, then back to the list.
    settingstest::scrollToEnd(session, "kept");
    clickUntil(session, design::kWifiRow, program(), "CameraSettingView: Wi-Fi page");
    session.screenshot("kept-04-wifi-page");
    clickUntil(session, design::kBackButton, program(), logged::settingsList(501));
    session.screenshot("kept-05-list-again");

    const size_t before = backend().mark();
    clickUntil(session, design::kDoneButton, program(), "CameraSettingView: saved camera 501");
    ASSERT_TRUE(backend().waitFor("34 request from 1001 to 2001", before)) << backend().output();
    EXPECT_TRUE(backend().waitFor("\"name\":\"Garden gate\"", before)) << backend().output();
    EXPECT_TRUE(program().waitFor(logged::kHomePage)) << program().output();
}

TEST_F(CameraSettingsDeviceE2ETest, SdCardIsReportedFormattedAndReportedAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openSettings(design::kFrontDoorTile, logged::kFrontDoorView, 501));
    settingstest::scrollToEnd(session, "sd-card");

    // The row switches the card on (4); its answer asks for the details (6).
    const size_t before = backend().mark();
    const size_t shown = program().mark();
    session.click(design::kSdCardRow);
    ASSERT_TRUE(backend().waitFor(deviceCommand(2001, 4), before)) << backend().output();
    ASSERT_TRUE(backend().waitFor(deviceCommand(2001, 6), before)) << backend().output();
    ASSERT_TRUE(program().waitFor("used space, share: 12% .", shown)) << "the report reached the page";
    const std::string report = session.screenshot("sd-card-01-report");

    // "Format" asks first; OK formats (7).
    session.click(design::kOneLineBoxButton);
    const std::string question = session.screenshot("sd-card-02-format-question");
    EXPECT_TRUE(ProgramSession::differ(report, question));
    const size_t formatted = backend().mark();
    session.click(design::kRightBoxButton);
    ASSERT_TRUE(backend().waitFor(deviceCommand(2001, 7), formatted)) << backend().output();
    const std::string finished = session.screenshot("sd-card-03-finished");
    EXPECT_TRUE(ProgramSession::differ(question, finished));

    // Closing "finished" asks for the details again: the card is empty now.
    const size_t again = backend().mark();
    const size_t reported = program().mark();
    session.click(design::kOneLineBoxButton);
    ASSERT_TRUE(backend().waitFor(deviceCommand(2001, 6), again)) << backend().output();
    ASSERT_TRUE(program().waitFor("used space, share:  0% .", reported)) << program().output();
    const std::string empty = session.screenshot("sd-card-04-report-after-format");
    EXPECT_TRUE(ProgramSession::differ(report, empty)) << "the new share shows";
}

TEST_F(CameraSettingsDeviceE2ETest, AnOlderFirmwareOnTheServerIsShownButNeverOffered) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openSettings(design::kFrontDoorTile, logged::kFrontDoorView, 501));
    const std::string end = settingstest::scrollToEnd(session, "firmware");
    const size_t before = backend().mark();
    const size_t shown = program().mark();
    session.click(design::kFirmwareRow);
    ASSERT_TRUE(backend().waitFor("received 8 request", before)) << backend().output();
    ASSERT_TRUE(program().waitFor("\"version_number\":\"002.002.029\"", shown)) << program().output();
    // The versions and "OK" alone: a camera is never taken back to an older one.
    EXPECT_TRUE(session.showsOtherThan(end, "firmware-01-versions"));
    session.click(design::kTwoLineBoxButton);
    EXPECT_TRUE(session.showsAgain(end, "firmware-02-closed"));
    EXPECT_EQ(backend().count("received 88 request", before), 0u) << "no upgrade is sent";
}

TEST_F(CameraSettingsDeviceE2ETest, ACameraOfAHubIsRemovedBy113AndOneOnItsOwnBy33) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        Vec2 tile;
        const char* viewLine;
        int camera;
        const char* request;
        const char* notice;
    };
    const Case cases[] = {
        // The back end logs no payload for a hub's removal: {"hubId":601} and its line end.
        {design::kHallCameraTile, logged::kHallCameraView, 505, "received 113 request from 1001 to 4294967295, 14 bytes",
         "{\"info\":{\"id\":601},\"type\":\"hub remove\"}"},
        {design::kFrontDoorTile, logged::kFrontDoorView, 501,
         "received 33 request from 1001 to 4294967295, 17 bytes: {\"cameraId\":501}",
         "{\"info\":{\"id\":501},\"type\":\"camera remove\"}"},
    };
    std::string homeTiles = session.screenshot("delete-home");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        ASSERT_NO_FATAL_FAILURE(openSettings(c.tile, c.viewLine, c.camera));
        const std::string end = settingstest::scrollToEnd(session, "delete-" + std::to_string(c.camera));
        session.click(design::kDeleteButton);
        EXPECT_TRUE(session.showsOtherThan(end, "delete-" + std::to_string(c.camera) + "-question"));
        const size_t before = backend().mark();
        const size_t home = program().mark();
        session.click(design::kLeftBoxButton);
        ASSERT_TRUE(backend().waitFor(c.request, before)) << backend().output();
        EXPECT_TRUE(program().waitFor("CameraSettingView: camera " + std::to_string(c.camera) + " removed", home));
        EXPECT_TRUE(program().waitFor(logged::kHomePage, home)) << program().output();
        EXPECT_TRUE(backend().waitFor("received 150 request", before)) << backend().output();
        // The server's notice of the removal rebuilds the home page's tiles.
        EXPECT_TRUE(program().waitFor(c.notice, home)) << program().output();
        const std::string tiles = session.screenshot("delete-" + std::to_string(c.camera) + "-home");
        EXPECT_TRUE(ProgramSession::differ(tiles, homeTiles)) << "the tile has gone";
        homeTiles = tiles;
    }
}

TEST_F(CameraSettingsDeviceE2ETest, ADriveSpaceTheServerHoldsNoAuthorisationForOpensTheAuthorisationPage) {
    const settingstest::BrowserStub browser(home);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openSettings(design::kFrontDoorTile, logged::kFrontDoorView, 501));
    // The list dragged up by 610 brings the plan row to 170.
    settingstest::dragAndStop(session, Vec2(320, 100), Vec2(320, 710));
    const std::string list = session.screenshot("drive-01-list");
    session.click(design::kPlanRow);
    EXPECT_TRUE(session.showsOtherThan(list, "drive-02-plans")) << "the plans are offered";

    // The Drive space: bound to the camera at once (133), and its
    // authorisation asked for (136), which the server does not hold.
    const size_t before = backend().mark();
    const size_t opened = program().mark();
    session.click(design::kFirstPlan);
    EXPECT_TRUE(backend().waitFor("received 133 request from 1001 to 4294967295", before)) << backend().output();
    EXPECT_TRUE(backend().waitFor("{\"billingId\":8,\"cameraId\":501}", before)) << backend().output();
    EXPECT_TRUE(backend().waitFor("received 136 request", before)) << backend().output();
    EXPECT_TRUE(program().waitFor(settingstest::BrowserStub::opened("https://web.example/token/google?state=42"),
                                  opened))
        << program().output();
    session.screenshot("drive-03-picked");
}

} // namespace
