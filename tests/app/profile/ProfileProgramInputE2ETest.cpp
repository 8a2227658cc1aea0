// The account's people in the program as a user runs it against the fake
// back end: the administrator opens the user list from the side menu, adds
// a user by typing the form (the program keeps the generated code), opens
// the new user's contact page and saves an e-mail address; a plain user
// opens the own contact page from the menu and changes the password.
#include "app/common/Globals.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using tess::Vec2;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

namespace logged {
constexpr const char* kHomeGrid = marks::kHomeGridTwoRows;
using marks::kMenuIn;
const std::string kUserList = marks::pageLoaded("UserInfoList");
const std::string kAddUser = marks::pageLoaded("AddUsers");
const std::string kContact = marks::pageLoaded("UpdateContactInfo");
const std::string kPassword = marks::pageLoaded("UpdatePassword");
constexpr const char* kHome = marks::kHomePage;
using marks::kMenuOut;
// The replies that fill the pages, taken on the main thread as the busy
// overlay goes (until then it swallows every click).
constexpr const char* kListReply = "---------response___FRAME_CMD_USER_LIST{\"status\":1,\"userList\"";
constexpr const char* kContactFilled = "User name has been Modified...info form Server";
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using marks::kTop;
using marks::kTopBarY;
using marks::kMenuButton;
const Vec2 kRightButton(570, kTopBarY); // "+" of the list, "Done" of the forms
// The eighth menu row: "Accounts" for the administrator, "Contact" for others.
const Vec2 kPeopleRow = marks::kMenuPeopleRow;
// A row of a form, by the heights above it under the title bar (rows 100,
// lines 1, the band 80); clicked in its edit box.
Vec2 formRow(float above) { return Vec2(360, kTop - fTopBarHeight - above - 50); }
const Vec2 kAddUsername = formRow(5 * 100 + 4 + 80);
const Vec2 kAddPassword = formRow(6 * 100 + 5 + 80);
const Vec2 kContactEmail = formRow(4 * 100 + 4);
const Vec2 kContactPassword = formRow(6 * 100 + 5 + 80);
const Vec2 kOldPassword = formRow(0);
const Vec2 kNewPassword = formRow(101);
const Vec2 kConfirmPassword = formRow(202);
// The password page's "Submit", under its three rows and the spacer.
const Vec2 kSubmit(320, kTop - fTopBarHeight - 3 * 101 - 0.38f * kTop - 50);
// The third user cell of the list (two administrators, then Ann, then Eve).
const Vec2 kFourthUser(320, kTop - fTopBarHeight - 3 * 101 - 50);
} // namespace design

constexpr const char* kUsers = R"("users":[
  {"id":42,"first_name":"Bob","last_name":"Boss","role":"admin","username":"bob","is_activated":1},
  {"id":52,"first_name":"Dee","last_name":"Duo","role":"admin","username":"dee","is_activated":1},
  {"id":50,"first_name":"Ann","last_name":"Able","role":"user","username":"ann","is_activated":1}])";

class ProfileProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    void startAs(const std::string& role) {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, "{\"role\":\"" + role + "\"," + kUsers + "}"));
        ASSERT_TRUE(session.startBackend({"--account", script})) << session.backend().output();
        ASSERT_NO_FATAL_FAILURE(session.startProgram(false));
        ASSERT_NO_FATAL_FAILURE(session.signInWithCode(ProgramSession::kBackendAuthCode, logged::kHomeGrid));
    }
    // A form opened by a click from the page of the shot `from`, once the
    // window shows it at rest: the form lays its rows out as it is first
    // drawn, and a click the program takes in the same round of input as
    // the one that opened it (before any frame, on a busy machine) misses
    // the rows, its typing lost.
    void openForm(Vec2 at, const std::string& page, const std::string& from, const std::string& shotName) {
        session.clickAndWait(at, page);
        EXPECT_TRUE(session.showsOtherThan(from, shotName)) << page;
    }
    void typeInto(Vec2 row, const std::string& text) {
        session.click(row);
        session.type(text);
    }
    bool backendGot(int cmd, size_t from) {
        return session.backend().waitFor("application server received " + std::to_string(cmd) + " request", from);
    }
    // A page opened by a click, once the lines it logs as it comes to rest
    // stand after the click: its reply taken, the menu out of the way.
    void clickAndSettle(Vec2 at, const std::string& page, std::initializer_list<const char*> settled) {
        const size_t before = session.program().mark();
        session.clickAndWait(at, page);
        for (const char* line : settled) {
            EXPECT_TRUE(session.program().waitFor(line, before)) << line;
        }
    }

    ProgramSession session{home};
};

TEST_F(ProfileProgramE2ETest, TheAdministratorAddsAUserAndChangesTheirContactData) {
    ASSERT_NO_FATAL_FAILURE(startAs("admin"));
    session.clickAndWait(design::kMenuButton, logged::kMenuIn);
    session.screenshot("profile-program-01-menu");
    size_t backend = session.backend().mark();
    clickAndSettle(design::kPeopleRow, logged::kUserList, {logged::kListReply, logged::kMenuOut});
    EXPECT_TRUE(backendGot(27, backend));
    const std::string userList = session.screenshot("profile-program-02-user-list");

    openForm(design::kRightButton, logged::kAddUser, userList, "profile-program-03-add-user-form");
    typeInto(design::kAddUsername, "eve");
    typeInto(design::kAddPassword, "evepass1");
    session.screenshot("profile-program-03-add-user");
    backend = session.backend().mark();
    clickAndSettle(design::kRightButton, logged::kUserList, {logged::kListReply});
    EXPECT_TRUE(backendGot(20, backend)) << session.backend().output();
    session.screenshot("profile-program-04-user-added");

    clickAndSettle(design::kFourthUser, logged::kContact, {logged::kContactFilled});
    EXPECT_TRUE(backendGot(26, backend));
    typeInto(design::kContactEmail, "eve@example.com");
    session.screenshot("profile-program-05-contact");
    backend = session.backend().mark();
    session.clickAndWait(design::kRightButton, logged::kHome);
    EXPECT_TRUE(backendGot(23, backend)) << session.backend().output();
    EXPECT_EQ(session.program().output().find("evepass1"), std::string::npos) << "no password in the log";
    EXPECT_TRUE(session.program().running());
}

TEST_F(ProfileProgramE2ETest, APlainUserChangesTheOwnPassword) {
    ASSERT_NO_FATAL_FAILURE(startAs("user"));
    session.clickAndWait(design::kMenuButton, logged::kMenuIn);
    clickAndSettle(design::kPeopleRow, logged::kContact, {logged::kContactFilled, logged::kMenuOut});
    const std::string ownContact = session.screenshot("profile-program-11-own-contact");
    openForm(design::kContactPassword, logged::kPassword, ownContact, "profile-program-12-password-form");
    typeInto(design::kOldPassword, ProgramSession::kPassword);
    typeInto(design::kNewPassword, "newpass1");
    typeInto(design::kConfirmPassword, "newpass1");
    session.screenshot("profile-program-12-password");
    const size_t backend = session.backend().mark();
    session.clickAndWait(design::kSubmit, logged::kContact);
    EXPECT_TRUE(backendGot(125, backend)) << session.backend().output();
    EXPECT_TRUE(backendGot(25, backend)) << session.backend().output();
    EXPECT_EQ(session.program().output().find("newpass1"), std::string::npos) << "no password in the log";
    session.screenshot("profile-program-13-password-changed");
}

} // namespace
