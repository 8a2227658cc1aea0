// The camera information editor as a user reaches it in the program:
// ./tessaview against the fake back end on loopback, driven through its
// window (tests/support/ProgramSession.h). An account without cameras
// shows the home page's "Add Camera" tile, which opens the editor for a
// new camera; its three opening requests reach the back end and their
// replies build the form; Done stops at the missing name, a typed name
// shows in its row, and Back leads home again.
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
// The home page's grid of one row: "Add Camera", chat and tutorial.
constexpr const char* kHomeGrid = marks::kHomeGridOneRow;
const std::string kEditorPage = marks::pageLoaded("UpdateCameraInfo");
constexpr const char* kNewCameraForm = "UpdateCameraInfo: the form of camera 0 is built";
using marks::kHomePage;
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using marks::kTop;
using marks::kTopBarY;
using marks::kBackButton;
using marks::kDoneButton;
// The first tile of the home grid, the first row of the editor's form.
const Vec2 kFirstTile(114, kTop - 162);
const Vec2 kCameraNameRow(320, kTop - 130);
// Outside the message box, which a touch there closes: the title.
const Vec2 kOutsideBox(320, kTopBarY);
} // namespace design

constexpr const char* kAccount = R"({"authCode":"","cameras":[],"hubs":[],
  "mobileCameras":[{"id":5,"addr_id":501,"name":"Laptop","parameters":"{\"ftpUrl\":\"10.1.1.1:2121\"}"}],
  "storageSpaces":[{"id":8,"camera_id":0,"plan":"basic","type":"General"}]})";

class UpdateCameraInfoProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }
    ProgramSession session{home};
};

TEST_F(UpdateCameraInfoProgramE2ETest, AddTileOpensTheEditorForANewCamera) {
    const std::string script = home.file("account.json");
    ASSERT_TRUE(tess::test::writeFile(script, kAccount));
    ASSERT_TRUE(session.startBackend({"--account", script})) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signIn(logged::kHomeGrid));
    session.screenshot("home-add-tile");

    size_t before = session.backend().mark();
    session.clickAndWait(design::kFirstTile, logged::kEditorPage);
    ASSERT_TRUE(session.program().waitFor(logged::kNewCameraForm)) << session.program().output();
    EXPECT_TRUE(session.backend().waitFor("received 131 request", before));
    EXPECT_TRUE(session.backend().waitFor("received 35 request", before));
    EXPECT_TRUE(session.backend().waitFor("{\"cameraId\":0}", before)) << "the record of camera 0 is asked for";
    EXPECT_TRUE(session.backend().waitFor("received 116 request", before));
    // The service has no record of camera 0: its refusal is shown over
    // the empty form, and a touch outside closes it.
    session.screenshot("new-camera-form");
    tess::test::WindowPicture page;
    session.click(design::kOutsideBox);
    EXPECT_TRUE(session.pictureAtRest(&page));

    // Done on the empty form asks for the name and sends nothing.
    const std::string form = session.screenshot("new-camera-form-empty");
    session.click(design::kDoneButton);
    EXPECT_TRUE(session.showsOtherThan(form, "new-camera-missing-name")) << "a box comes up";
    EXPECT_EQ(session.backend().output().find("received 34 request"), std::string::npos) << "nothing is sent";
    session.click(design::kOutsideBox);
    EXPECT_TRUE(session.showsAgain(form, "new-camera-box-closed"));

    // A name typed on the input page shows in its row.
    session.click(design::kCameraNameRow);
    // The input page's caret blinks: the page never rests, so it is only
    // seen to differ from the form.
    EXPECT_TRUE(session.showsOtherThan(form, "new-camera-name-page")) << "the input page is up";
    session.type("Garden\n");
    // At rest again only once the blinking page has closed.
    EXPECT_TRUE(session.pictureAtRest(&page)) << "the input page has closed";
    const std::string named = session.screenshot("new-camera-named");
    EXPECT_TRUE(ProgramSession::differ(form, named)) << "the name row shows the name";

    session.click(design::kOutsideBox);
    EXPECT_TRUE(session.pictureAtRest(&page));
    session.clickAndWait(design::kBackButton, logged::kHomePage);
    session.screenshot("back-home");
}

} // namespace
