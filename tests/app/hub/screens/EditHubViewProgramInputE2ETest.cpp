// The edit-hub page as a user of the viewer app reaches it in the program:
// ./tessaview against the fake back end on loopback, driven through its
// window (tests/support/ProgramSession.h). The home page's hub tile opens
// the page; the siren switched off and Save send the settings plain to the
// hub's own address, where the back end's scripted hub takes them and
// answers, and the home page comes back; Delete on the hub, which no
// camera of the account is on, removes it at the server, whose notice
// takes its tile off the home page. A rename made elsewhere while the page
// is open reaches it with the sign-in that follows, and Save keeps it.
#include "app/common/Globals.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeBackend.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>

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
constexpr const char* kChanged = "account changed, connections dropped";
constexpr const char* kRenamedSirenOff = "hub 601 settings: name Stair hub, parameters {\"siren\":0}";
// The program's: the page took the record the sign-in brought.
constexpr const char* kRowsFollow = "EditHubView: hub 601 as the account lists it now; its rows show it";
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

// The hub renamed on another device of the account while its page is open
// here (the back end's --account-changes, which then drops the
// connections): the sign-in that follows shows the new name on the page,
// and Save with only the siren switched sends that name, not the one the
// page was opened with.
TEST_F(EditHubViewProgramE2ETest, ARenameMadeElsewhereIsShownAndSavedWithTheSirenSwitched) {
    const std::string script = home.file("account.json");
    const std::string changes = home.file("account-changes");
    ASSERT_TRUE(tess::test::writeFile(script, "{\"authCode\":\"\"}"));
    ASSERT_TRUE(tess::test::writeFile(changes, ""));
    ASSERT_TRUE(session.startBackend({"--account", script, "--account-changes", changes}))
        << session.backend().output();
    ASSERT_NO_FATAL_FAILURE(session.startProgram());
    ASSERT_NO_FATAL_FAILURE(session.signIn(logged::kHomeGrid));

    session.clickAndWait(design::kHubTile, logged::kEditHubPage);
    const std::string page = session.screenshot("edit-hub");
    session.click(design::kSirenSwitch);
    EXPECT_TRUE(session.showsOtherThan(page, "edit-hub-siren-off")) << "the switch turned off";

    Json::Value hubs = fakeserver::Account::defaultHubs();
    hubs[0]["name"] = "Stair hub";
    Json::Value change(Json::objectValue);
    change["hubs"] = hubs;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    const size_t programFrom = session.program().mark();
    const size_t backendFrom = session.backend().mark();
    {
        std::ofstream out(changes, std::ios::app);
        out << Json::writeString(writer, change) << "\n";
    }
    ASSERT_TRUE(session.backend().waitFor(logged::kChanged, backendFrom)) << session.backend().output();
    ASSERT_TRUE(session.program().waitFor(logged::kRowsFollow, programFrom)) << session.program().output();
    session.screenshot("edit-hub-renamed-elsewhere");

    const size_t saveFrom = session.backend().mark();
    session.clickAndWait(design::kSaveButton, logged::kHomePage);
    ASSERT_TRUE(session.backend().waitFor(logged::kRenamedSirenOff, saveFrom)) << session.backend().output();
    EXPECT_EQ(session.backend().count("hub 601 settings: name Hall hub", saveFrom), 0u) << "no stale name";
    session.screenshot("edit-hub-saved-home");
}

} // namespace
