// The edit-hub page as a user of the viewer app reaches it in the program:
// ./tessaview against the fake back end on loopback, driven through its
// window (tests/support/ProgramSession.h). The home page's hub tile opens
// the page; the siren switched off and Save send the settings plain to the
// hub's own address, where the back end's scripted hub takes them and
// answers, and the home page comes back; Delete on the hub, which no
// camera of the account is on, removes it at the server, whose notice
// takes its tile off the home page.
#include "app/common/Globals.h"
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
// The home page's grid of six tiles in two rows of three: the account's
// cameras "Front door", "Garage" and "Porch" and its hub "Hall hub", then
// chat and tutorial.
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
const std::string kEditHubPage = marks::pageLoaded("EditHubView");
using marks::kHomePage;
// The back end's own lines: the scripted hub took the settings; the hub
// left the account.
constexpr const char* kSirenOff = "hub 601 settings: name Hall hub, parameters {\"siren\":0}";
constexpr const char* kSettingsToHub = "received 114 request from ";
constexpr const char* kHubAddress = " to 3001, ";
constexpr const char* kDeleteAtServer = "received 113 request";
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using marks::kTop;
// The hub tile: the left of the home grid's second row.
using marks::kHubTile;
// The page's rows (a hub without cameras): the siren switch at the right
// of the second row, the bottom bar's Delete and Save under "No Camera".
const Vec2 kSirenSwitch(564, kTop - 229);
const Vec2 kDeleteButton(311, kTop - 540);
const Vec2 kSaveButton(508, kTop - 540);
} // namespace design

class EditHubViewProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }
    ProgramSession session{home};
};

TEST_F(EditHubViewProgramE2ETest, SirenSavedAtTheHubThenTheHubDeleted) {
    // An account whose server keeps no key: the program makes its own.
    const std::string script = home.file("account.json");
    ASSERT_TRUE(tess::test::writeFile(script, "{\"authCode\":\"\"}"));
    ASSERT_TRUE(session.startBackend({"--account", script})) << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signIn(logged::kHomeGrid));
    session.screenshot("home");

    session.clickAndWait(design::kHubTile, logged::kEditHubPage);
    const std::string page = session.screenshot("edit-hub");
    session.click(design::kSirenSwitch);
    EXPECT_TRUE(session.showsOtherThan(page, "edit-hub-siren-off")) << "the switch turned off";

    size_t before = session.backend().mark();
    session.clickAndWait(design::kSaveButton, logged::kHomePage);
    ASSERT_TRUE(session.backend().waitFor(logged::kSirenOff, before)) << session.backend().output();
    const std::string backend = session.backend().output();
    const size_t sent = backend.find(logged::kSettingsToHub, backend.rfind("received 114", std::string::npos));
    ASSERT_NE(sent, std::string::npos);
    EXPECT_NE(backend.find(logged::kHubAddress, sent), std::string::npos) << "to the hub's own address";
    session.screenshot("saved-home");

    session.clickAndWait(design::kHubTile, logged::kEditHubPage);
    session.screenshot("edit-hub-again");
    before = session.backend().mark();
    const size_t programBefore = session.program().mark();
    session.clickAndWait(design::kDeleteButton, logged::kHomePage);
    EXPECT_TRUE(session.backend().waitFor(logged::kDeleteAtServer, before)) << session.backend().output();
    // The server's notice takes the hub out of the account and rebuilds
    // the home page without its tile.
    EXPECT_TRUE(session.program().waitFor("\"hub remove\"", programBefore)) << session.program().output();
    EXPECT_TRUE(session.program().waitFor(logged::kHomePage, programBefore));
    session.screenshot("deleted-home");
}

} // namespace
