// The camera information editor for a camera reached without a hub (type
// 0), as a person opens it in the program: its home tile opens the camera
// view, whose title bar's settings button opens the editor. ./tessaview
// runs against the fake back end, which keeps the camera's record, refuses
// names over 32 bytes and binds storage spaces. A refused save shows the
// server's message and the form stays; a saved one leads home, where the
// tile shows the new name, also when Done is clicked the moment Return
// has ended the typing (the input page is still closing). A plan pick binds the space at once (133). Page
// 2 shows the FTP values the camera must be given, the password masked
// until revealed, and a link that opens the camera's own page in the
// browser (an xdg-open that reports its argument). The delete button asks
// first and removes the camera (33).
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

using settingstest::clickUntil;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
// The home page's grid of one row: the camera, chat and tutorial.
constexpr const char* kHomeGrid = marks::kHomeGridOneRow;
constexpr const char* kCameraView = "VideoPlayView::onEnter camera 107 type 0";
const std::string kEditorPage = marks::pageLoaded("UpdateCameraInfo");
constexpr const char* kForm = "UpdateCameraInfo: the form of camera 107 is built";
constexpr const char* kAlarmPage = "UpdateCameraInfo: the alarm-trigger page of camera 107";
using marks::kHomePage;
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using marks::kTop;
using marks::kTopBarY;
using marks::kBackButton;
using marks::kDoneButton;
const Vec2 kSettingsButton = marks::kCameraSettingsButton;
const Vec2 kCameraTile(114, kTop - 162);
// The form's first row, the camera's name.
const Vec2 kCameraNameRow(320, kTop - 130);
// Outside the message box, which a touch there closes: the title.
const Vec2 kOutsideBox(320, kTopBarY);
// The confirm box's left button ("OK").
const Vec2 kConfirmOk = marks::kBoxLeftButton;
// The plan row of the form's first screen; the first plan offered.
const Vec2 kPlanRow(320, 240);
const Vec2 kFirstPlan(320, 500);
// The form at its end: the delete button; dragged back down by 200 from
// there, the FTP settings row.
const Vec2 kDeleteButton(320, 65);
const Vec2 kFtpRow(320, 653);
// Page 2: the password's reveal control and the admin link.
const Vec2 kShowPassword(518, 255);
const Vec2 kAdminLink(242, 180);
} // namespace design

// A camera of another make on the local network (type 0): its RTSP port on
// loopback answers nothing, its own page is at 127.0.0.40 (this computer,
// at 127.0.0.1, shares its /24). Two storage spaces bound to no camera,
// recording on motion and continuously.
// The account's FTP server and record (id 52, its FTP password) come with
// the sign-in.
constexpr const char* kAccount = R"({"authCode":"","hubs":[],
  "ftpServer":"ftp.example.com","ftpPort":2121,"accountInfo":{"id":52,"ftp_password":"ftp-Secret-9"},
  "cameras":[
    {"id":107,"name":"Porch","type":0,"addr_id":2003,"hub_id":0,"ip_address":"127.0.0.1","rtsp_port":1,
     "username":"admin","password":"admin",
     "parameters":"{\"cameraIP\":\"127.0.0.40\",\"cameraPort\":1,\"video_protocol\":\"rtsp\",\"videoAddress\":\"/porch\"}"}],
  "storageSpaces":[{"id":8,"camera_id":0,"plan":"p4h_motion","type":"General"},
                   {"id":9,"camera_id":0,"plan":"p24_const","type":"General"}],
  "plans":[{"plan_id":"p4h_motion","plan_name":"4 hours storage space","plan_period":4},
           {"plan_id":"p24_const","plan_name":"24 hours storage space","plan_period":24}]})";

class UpdateCameraInfoEditE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    tess::test::ProgramRunner& program() { return session.program(); }
    tess::test::ProgramRunner& backend() { return session.backend(); }

    // Signs in, opens the camera view from the tile and the editor from its
    // settings button; the three opening requests build the form.
    void openEditor() {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, kAccount));
        changes = home.file("account-changes");
        ASSERT_TRUE(tess::test::writeFile(changes, ""));
        ASSERT_TRUE(session.startBackend({"--account", script, "--account-changes", changes})) << backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram());
        ASSERT_NO_FATAL_FAILURE(session.signIn(logged::kHomeGrid));
        const std::string home = session.screenshot("home");
        const size_t asked = backend().mark();
        clickUntil(session, design::kCameraTile, program(), logged::kCameraView);
        EXPECT_TRUE(session.showsOtherThan(home, "camera-view"));
        clickUntil(session, design::kSettingsButton, program(), logged::kEditorPage);
        ASSERT_TRUE(program().waitFor(logged::kForm)) << program().output();
        EXPECT_TRUE(backend().waitFor("received 131 request", asked)) << backend().output();
        EXPECT_TRUE(backend().waitFor("received 35 request", asked)) << backend().output();
        EXPECT_TRUE(backend().waitFor("{\"cameraId\":107}", asked)) << "the record of camera 107 is asked for";
        EXPECT_TRUE(backend().waitFor("received 116 request", asked)) << backend().output();
    }

    // The name row's input page: its text replaced by the name and Return
    // pressed; at rest once the input page has closed.
    void typeName(const std::string& name) {
        tess::test::WindowPicture picture;
        const std::string form = session.screenshot("before-name");
        session.click(design::kCameraNameRow);
        EXPECT_TRUE(session.showsOtherThan(form, "name-page")) << "the input page is up";
        session.key("ctrl+a"); // the name typed replaces the row's
        session.type(name + "\n");
        EXPECT_TRUE(session.pictureAtRest(&picture)) << "the input page has closed";
    }

    ProgramSession session{home};
    std::string changes; // the back end's account changes
};

TEST_F(UpdateCameraInfoEditE2ETest, ARefusedSaveShowsTheServersMessageAndASavedOneLeadsHome) {
    ASSERT_NO_FATAL_FAILURE(openEditor());
    session.screenshot("edit-01-form");

    // A name the server refuses (over 32 bytes): its message, and the form stays.
    ASSERT_NO_FATAL_FAILURE(typeName("The porch by the garden gate, far too long"));
    const std::string named = session.screenshot("edit-02-long-name");
    size_t before = backend().mark();
    session.click(design::kDoneButton);
    ASSERT_TRUE(backend().waitFor("received 34 request", before)) << backend().output();
    EXPECT_TRUE(program().waitFor("The camera name is too long")) << program().output();
    EXPECT_TRUE(session.showsOtherThan(named, "edit-03-refused")) << "the server's message shows";
    session.click(design::kOutsideBox);
    EXPECT_TRUE(session.showsAgain(named, "edit-04-box-closed")) << "the form stays";

    // A name it takes: the record is saved and the home page shows it.
    ASSERT_NO_FATAL_FAILURE(typeName("Garden gate"));
    before = backend().mark();
    const size_t home = program().mark();
    session.click(design::kDoneButton);
    ASSERT_TRUE(backend().waitFor("received 34 request", before)) << backend().output();
    EXPECT_TRUE(backend().waitFor("\"name\":\"Garden gate\"", before)) << backend().output();
    EXPECT_TRUE(program().waitFor(logged::kHomePage, home)) << program().output();
    session.screenshot("edit-05-home");
}

TEST_F(UpdateCameraInfoEditE2ETest, DoneClickedRightAfterReturnSavesTheTypedName) {
    ASSERT_NO_FATAL_FAILURE(openEditor());
    const std::string form = session.screenshot("quick-01-form");
    session.click(design::kCameraNameRow);
    EXPECT_TRUE(session.showsOtherThan(form, "quick-02-name-page"));
    session.key("ctrl+a");
    // Done follows Return at once, while the input page is still closing.
    const size_t before = backend().mark();
    const size_t home = program().mark();
    session.type("Garden gate\n");
    session.click(design::kDoneButton);
    ASSERT_TRUE(backend().waitFor("received 34 request", before)) << "the first click saves";
    EXPECT_TRUE(backend().waitFor("\"name\":\"Garden gate\"", before)) << backend().output();
    EXPECT_TRUE(program().waitFor(logged::kHomePage, home)) << program().output();
    session.screenshot("quick-03-home");
}

TEST_F(UpdateCameraInfoEditE2ETest, APlanPickBindsItAndPageTwoShowsTheFtpValuesAndOpensTheCamerasPage) {
    const settingstest::BrowserStub browser(home);
    ASSERT_NO_FATAL_FAILURE(openEditor());
    const std::string form = session.screenshot("plan-01-form");

    // The motion plan (space 8) is bound to the camera at once.
    session.click(design::kPlanRow);
    EXPECT_TRUE(session.showsOtherThan(form, "plan-02-plans")) << "the plans are offered";
    const size_t bound = backend().mark();
    session.click(design::kFirstPlan);
    EXPECT_TRUE(backend().waitFor("received 133 request from 1001 to 4294967295", bound)) << backend().output();
    EXPECT_TRUE(backend().waitFor("{\"billingId\":8,\"cameraId\":107}", bound)) << backend().output();
    const std::string picked = session.screenshot("plan-03-picked");
    EXPECT_TRUE(ProgramSession::differ(form, picked)) << "the plan and its recording type show";

    // Page 2 from the FTP settings row, near the form's end.
    settingstest::scrollToEnd(session, "ftp");
    settingstest::dragAndStop(session, Vec2(320, 400), Vec2(320, 200));
    const size_t paged = program().mark();
    session.click(design::kFtpRow);
    ASSERT_TRUE(program().waitFor(logged::kAlarmPage, paged)) << program().output();
    const std::string masked = session.screenshot("ftp-01-page-two");
    session.click(design::kShowPassword);
    const std::string revealed = session.screenshot("ftp-02-revealed");
    EXPECT_TRUE(ProgramSession::differ(masked, revealed)) << "the password shows on request";
    session.click(design::kShowPassword);
    EXPECT_TRUE(session.showsAgain(masked, "ftp-03-masked-again"));
    EXPECT_EQ(program().output().find("ftp-Secret-9"), std::string::npos) << "the FTP password is never logged";

    // The admin link opens the camera's own page in the browser.
    const size_t opened = program().mark();
    session.click(design::kAdminLink);
    EXPECT_TRUE(program().waitFor(settingstest::BrowserStub::opened("http://127.0.0.40"), opened))
        << program().output();

    // Back: page 1 again, then the camera view the editor came from.
    session.click(design::kBackButton);
    EXPECT_TRUE(session.showsOtherThan(masked, "ftp-04-page-one"));
    const size_t left = program().mark();
    session.click(design::kBackButton);
    EXPECT_TRUE(program().waitFor(logged::kCameraView, left)) << program().output();
}

TEST_F(UpdateCameraInfoEditE2ETest, DeleteAsksFirstAndRemovesTheCamera) {
    ASSERT_NO_FATAL_FAILURE(openEditor());
    const std::string end = settingstest::scrollToEnd(session, "delete");
    session.click(design::kDeleteButton);
    EXPECT_TRUE(session.showsOtherThan(end, "delete-01-question"));
    const size_t before = backend().mark();
    const size_t home = program().mark();
    session.click(design::kConfirmOk);
    ASSERT_TRUE(backend().waitFor("received 33 request from 1001 to 4294967295, 17 bytes: {\"cameraId\":107}", before))
        << backend().output();
    EXPECT_TRUE(program().waitFor(logged::kHomePage, home)) << program().output();
    // The server's notice takes the tile away: the account has no camera
    // left, and the home page offers to add one.
    EXPECT_TRUE(program().waitFor("{\"info\":{\"id\":107},\"type\":\"camera remove\"}", home)) << program().output();
    session.screenshot("delete-02-home");
}

// "Porch" renamed "Carport" and its video address changed on another
// device while the editor is open here with the name typed "Garden gate"
// (the back end's account changes, which then drop the connections): the
// sign-in that follows shows the new address on the form, the typed name
// stays, and Done sends both, never the address the editor opened with.
TEST_F(UpdateCameraInfoEditE2ETest, AChangeMadeElsewhereIsShownAndSavedWithTheTypedName) {
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(typeName("Garden gate"));
    const std::string account = kAccount;
    std::string cameras = account.substr(account.find("\"cameras\""));
    cameras = cameras.substr(0, cameras.find("\"storageSpaces\""));
    const auto replace = [&cameras](const std::string& from, const std::string& to) {
        cameras.replace(cameras.find(from), from.size(), to);
    };
    replace("\"name\":\"Porch\"", "\"name\":\"Carport\"");
    replace("\\\"videoAddress\\\":\\\"/porch\\\"", "\\\"videoAddress\\\":\\\"/carport\\\"");
    while (!cameras.empty() && (cameras.back() == ',' || cameras.back() == ' ' || cameras.back() == '\n')) {
        cameras.pop_back();
    }
    std::string fragment = "{" + cameras + "}";
    fragment.erase(std::remove(fragment.begin(), fragment.end(), '\n'), fragment.end());
    const size_t changed = program().mark();
    const size_t dropped = backend().mark();
    {
        std::ofstream out(changes, std::ios::app);
        out << fragment << "\n";
    }
    ASSERT_TRUE(backend().waitFor("account changed, connections dropped", dropped)) << backend().output();
    ASSERT_TRUE(program().waitFor("UpdateCameraInfo: camera 107 as the account lists it now", changed))
        << program().output().substr(changed);
    session.screenshot("edit-renamed-elsewhere");

    const size_t before = backend().mark();
    const size_t home = program().mark();
    session.click(design::kDoneButton);
    ASSERT_TRUE(backend().waitFor("received 34 request", before)) << backend().output();
    EXPECT_TRUE(backend().waitFor("\"name\":\"Garden gate\"", before)) << backend().output();
    EXPECT_TRUE(backend().waitFor("\\\"videoAddress\\\":\\\"/carport\\\"", before)) << backend().output();
    EXPECT_EQ(backend().count("/porch", before), 0u) << "no stale address";
    EXPECT_TRUE(program().waitFor(logged::kHomePage, home)) << program().output();
}

} // namespace
