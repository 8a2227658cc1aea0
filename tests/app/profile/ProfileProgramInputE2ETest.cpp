// The account's people in the program as a user runs it against the fake
// back end: the administrator opens the user list from the side menu, adds
// a user by typing the form (the program keeps the generated code), opens
// the new user's contact page and saves an e-mail address; a plain user
// opens the own contact page from the menu and changes the password.
#include "app/common/Globals.h"
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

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
// The link gave the silent connection up and signs in again on a new one.
constexpr const char* kReloginSent = "sendFrame(FRAME_CMD_USER_RELOGIN";
constexpr const char* kSignedInAgain = "OnFrame(FRAME_CMD_USER_RELOGIN,FRAME_CMD_RES)";
std::string askLeft(int cmd) {
    return "The ask of command " + std::to_string(cmd) +
           " ends without its answer: the link left the connection its request went out on";
}
constexpr const char* kMessageBox = "PopListView: message box ";
constexpr const char* kOverlayTimeUp = "LoadingLayer: the overlay ends at its time-out";
constexpr const char* kPressRefused =
    "BaseLayout: the page waits to read whether its change was made; the press is refused";
// What the box rule logs as a box's page leaves the stage.
constexpr const char* kQuestionWentWithItsPage = "\" goes with the page it was opened for";
constexpr const char* kBoxStays = "has left the stage; the box stays";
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
const Vec2 kContactPhone = formRow(2 * 100 + 2);
const Vec2 kContactMobile = formRow(3 * 100 + 3);
const Vec2 kContactEmail = formRow(4 * 100 + 4);
const Vec2 kContactPassword = formRow(6 * 100 + 5 + 80);
const Vec2 kOldPassword = formRow(0);
const Vec2 kNewPassword = formRow(101);
const Vec2 kConfirmPassword = formRow(202);
// The password page's "Submit", under its three rows and the spacer.
const Vec2 kSubmit(320, kTop - fTopBarHeight - 3 * 101 - 0.38f * kTop - 50);
// The third user cell of the list (two administrators, then Ann, then Eve).
const Vec2 kFourthUser(320, kTop - fTopBarHeight - 3 * 101 - 50);
const Vec2 kAnn(320, kTop - fTopBarHeight - 2 * 101 - 50);
const Vec2 kFirstUser(320, kTop - fTopBarHeight - 50); // the signed-in administrator

// The password page of another user: the new and confirm rows only.
const Vec2 kOtherNewPassword = formRow(0);
const Vec2 kOtherConfirmPassword = formRow(101);
const Vec2 kOtherSubmit(320, kTop - fTopBarHeight - 2 * 101 - 0.38f * kTop - 50);
// The administrator's contact page scrolled to its end: the delete row
// (80 high) over the spacer (20) at the bottom.
const Vec2 kDeleteContactAtEnd(320, 20 + 40);
// A message box closes at a tap anywhere: here on the OK of a one-line one.
const Vec2 kBoxTap = marks::kOneLineBoxButton;
} // namespace design

constexpr const char* kUsers = R"("users":[
  {"id":42,"first_name":"Bob","last_name":"Boss","role":"admin","username":"bob","is_activated":1},
  {"id":52,"first_name":"Dee","last_name":"Duo","role":"admin","username":"dee","is_activated":1},
  {"id":50,"first_name":"Ann","last_name":"Able","role":"user","username":"ann","is_activated":1}])";

class ProfileProgramE2ETest : public tess::test::TempHomeTest {
protected:
    void SetUp() override { ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb"; }

    // fileSecrets: the secrets in the file back end, so the test reads what is kept.
    // language: the saved "Language" (2 Japanese, 3 Chinese) as a person who
    // chose it leaves it; 0: none saved (English).
    // changes: the back end's --account-changes file, when not empty.
    void startAs(const std::string& role, bool fileSecrets = false, int language = 0,
                 const std::string& changes = "") {
        const std::string script = home.file("account.json");
        ASSERT_TRUE(tess::test::writeFile(script, "{\"role\":\"" + role + "\"," + kUsers + "}"));
        std::vector<std::string> backend{"--account", script};
        if (!changes.empty()) {
            ASSERT_TRUE(tess::test::writeFile(changes, ""));
            backend.insert(backend.end(), {"--account-changes", changes});
        }
        ASSERT_TRUE(session.startBackend(backend)) << session.backend().output();
        if (language == 0) {
            ASSERT_NO_FATAL_FAILURE(session.startProgram(false, fileSecrets));
        } else {
            std::error_code error;
            std::filesystem::create_directories(session.settingsFolder(), error);
            ASSERT_FALSE(error) << error.message();
            std::string plist = session.settingsPlist(false, fileSecrets);
            plist.insert(plist.rfind("</dict>"),
                         "\t<key>Language</key>\n\t<integer>" + std::to_string(language) + "</integer>\n");
            ASSERT_TRUE(tess::test::writeFile(session.settingsPath(), plist));
            ASSERT_NO_FATAL_FAILURE(session.launch("tessaview.log"));
            ASSERT_TRUE(session.program().waitFor(ProgramSession::kSignInPage)) << session.program().output();
        }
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

    // The request sent by the click goes out while the back end is stopped
    // (SIGSTOP); it is let go on (SIGCONT) once the program's link has
    // given the silent connection up and signs in again on a new one. True
    // when the ask of cmd ended as the link left, before the back end went on.
    bool sentWhileTheBackEndStalls(Vec2 at, int cmd) {
        const size_t stopped = session.program().mark();
        const size_t received = session.backend().mark();
        EXPECT_EQ(::kill(session.backend().pid(), SIGSTOP), 0);
        session.click(at);
        const bool relogin = session.program().waitFor(logged::kReloginSent, stopped, 60s);
        // The link thread signs in again a second after it left; the ask
        // ends on the main thread as it next drains the link's news, which
        // on a busy machine may come after that: waited for, still before
        // the back end goes on, so no answer can have ended it.
        const bool ended = session.program().waitFor(logged::askLeft(cmd), stopped, 30s);
        EXPECT_EQ(::kill(session.backend().pid(), SIGCONT), 0);
        EXPECT_TRUE(relogin) << "the link gave the silent connection up: " << session.program().output();
        EXPECT_TRUE(backendGot(cmd, received)) << "the request reached the back end: " << session.backend().output();
        return ended;
    }

    ProgramSession session{home};
};

// The administrator sets Ann's password while the server is silent for
// longer than the link waits: the answer would come on the connection the
// link has left. The wait ends with it, and once signed in again the page
// sets the password once more (the same password either way) and goes on
// as its answer says: to Ann's contact page, without a word of failure.
TEST_F(ProfileProgramE2ETest, ANewPasswordWhoseAnswerWentWithTheConnectionIsSettledOnceSignedInAgain) {
    ASSERT_NO_FATAL_FAILURE(startAs("admin"));
    session.clickAndWait(design::kMenuButton, logged::kMenuIn);
    clickAndSettle(design::kPeopleRow, logged::kUserList, {logged::kListReply, logged::kMenuOut});
    const std::string userList = session.screenshot("profile-stall-01-user-list");
    clickAndSettle(design::kAnn, logged::kContact, {logged::kContactFilled});
    const std::string contact = session.screenshot("profile-stall-02-ann");
    openForm(design::kContactPassword, logged::kPassword, contact, "profile-stall-03-password-form");
    typeInto(design::kOtherNewPassword, "annpass22");
    typeInto(design::kOtherConfirmPassword, "annpass22");
    const size_t submitted = session.program().mark();
    const size_t received = session.backend().mark();
    EXPECT_TRUE(sentWhileTheBackEndStalls(design::kOtherSubmit, 25)) << "the wait ended as the link left";
    ASSERT_TRUE(session.program().waitFor(logged::kSignedInAgain, submitted, 60s)) << session.program().output();
    EXPECT_TRUE(session.program().waitFor(logged::kContact, submitted, 30s)) << "Ann's page, as on the answer";
    EXPECT_TRUE(session.program().waitFor(logged::kContactFilled, submitted, 30s));
    EXPECT_EQ(session.program().output().find(logged::kMessageBox, submitted), std::string::npos)
        << "no box: the change was made";
    EXPECT_GE(session.backend().count("application server received 25 request", received), 1u);
    EXPECT_EQ(session.program().output().find("annpass22"), std::string::npos) << "no password in the log";
    session.screenshot("profile-stall-04-settled");
}

// The administrator adds Eve while the server is silent for longer than
// the link waits: the server adds her, but the answer is lost with the
// connection. Once signed in again the page finds her in the user list
// under the form's code, keeps that code for her (the secret store) and
// opens the list, as on the answer.
TEST_F(ProfileProgramE2ETest, AUserAddedWhoseAnswerWentWithTheConnectionIsFoundWithItsCodeOnceSignedInAgain) {
    ASSERT_NO_FATAL_FAILURE(startAs("admin", true));
    session.clickAndWait(design::kMenuButton, logged::kMenuIn);
    clickAndSettle(design::kPeopleRow, logged::kUserList, {logged::kListReply, logged::kMenuOut});
    const std::string userList = session.screenshot("profile-stall-11-user-list");
    openForm(design::kRightButton, logged::kAddUser, userList, "profile-stall-12-add-user-form");
    typeInto(design::kAddUsername, "eve");
    typeInto(design::kAddPassword, "evepass1");
    const size_t submitted = session.program().mark();
    EXPECT_TRUE(sentWhileTheBackEndStalls(design::kRightButton, 20)) << "the wait ended as the link left";
    ASSERT_TRUE(session.program().waitFor(logged::kSignedInAgain, submitted, 60s)) << session.program().output();
    EXPECT_TRUE(session.program().waitFor("AddUsers: the user was added though the answer was lost", submitted, 30s))
        << session.program().output();
    EXPECT_TRUE(session.program().waitFor(logged::kUserList, submitted, 30s)) << "the list, as on the answer";
    EXPECT_TRUE(session.program().waitFor(logged::kListReply, session.program().output().find(logged::kUserList,
                                                                                               submitted)));
    EXPECT_EQ(session.program().output().find(logged::kMessageBox, submitted), std::string::npos)
        << "no box: the user was added";
    const std::string added = session.screenshot("profile-stall-13-user-list-with-eve");
    // Eve (id 53, after 52) has the form's code kept for her in the secret store.
    const std::string secrets = tess::test::readFile(home.file(".config/Tessaview/secrets/Secrets.plist"));
    const std::regex kept("<key>[0-9]+-53</key>\\s*<data>");
    EXPECT_TRUE(std::regex_search(secrets, kept)) << "the code kept for the new user";
    EXPECT_EQ(session.program().output().find("evepass1"), std::string::npos) << "no password in the log";
}

// The administrator opens the user list while the server is silent for
// longer than the link waits: the list's request (27) goes with the
// connection and the page says it cannot connect. Once the link has signed
// in again the page asks for its list again and shows the users, without
// being opened again.
TEST_F(ProfileProgramE2ETest, AUserListAskedWhileTheBackEndStallsIsListedOnceSignedInAgain) {
    ASSERT_NO_FATAL_FAILURE(startAs("admin"));
    session.clickAndWait(design::kMenuButton, logged::kMenuIn);
    const size_t opened = session.program().mark();
    const size_t received = session.backend().mark();
    EXPECT_TRUE(sentWhileTheBackEndStalls(design::kPeopleRow, 27)) << "the list's ask ended as the link left";
    EXPECT_TRUE(session.program().waitFor(logged::kMessageBox, opened)) << "the page says it cannot connect";
    ASSERT_TRUE(session.program().waitFor(logged::kSignedInAgain, opened, 60s)) << session.program().output();
    const size_t signedIn = session.program().output().find(logged::kSignedInAgain, opened);
    EXPECT_TRUE(session.program().waitFor(logged::kListReply, signedIn, 30s)) << "listed once signed in again";
    EXPECT_GE(session.backend().count("application server received 27 request", received), 2u)
        << session.backend().output();
    session.screenshot("profile-stall-31-user-list-listed");
}

// The administrator saves Ann's phone and mobile while the server is silent
// for longer than the link waits: the server stores them, but the answer
// is lost with the connection. Once signed in again the page reads Ann's
// record, finds the edit stored and goes home as on the answer, without a
// word of failure and without saving again.
TEST_F(ProfileProgramE2ETest, AContactEditWhoseAnswerWentWithTheConnectionIsFoundStoredOnceSignedInAgain) {
    ASSERT_NO_FATAL_FAILURE(startAs("admin"));
    session.clickAndWait(design::kMenuButton, logged::kMenuIn);
    clickAndSettle(design::kPeopleRow, logged::kUserList, {logged::kListReply, logged::kMenuOut});
    session.screenshot("profile-stall-21-user-list");
    clickAndSettle(design::kAnn, logged::kContact, {logged::kContactFilled});
    session.screenshot("profile-stall-22-ann");
    typeInto(design::kContactPhone, "0800123");
    typeInto(design::kContactMobile, "0700456");
    session.screenshot("profile-stall-23-ann-edited");
    const size_t submitted = session.program().mark();
    const size_t received = session.backend().mark();
    EXPECT_TRUE(sentWhileTheBackEndStalls(design::kRightButton, 23)) << "the wait ended as the link left";
    ASSERT_TRUE(session.program().waitFor(logged::kSignedInAgain, submitted, 60s)) << session.program().output();
    EXPECT_TRUE(session.program().waitFor("ProfilePage: the server holds the change whose answer was lost", submitted,
                                          30s))
        << session.program().output();
    EXPECT_TRUE(session.program().waitFor(logged::kHome, submitted, 30s)) << "home, as on the answer";
    EXPECT_EQ(session.program().output().find(logged::kMessageBox, submitted), std::string::npos)
        << "no box: the edit was stored";
    EXPECT_EQ(session.backend().count("application server received 23 request", received), 1u) << "saved once";
    session.screenshot("profile-stall-24-home");
}

// In Japanese, the administrator saves Ann's phone while the server is
// silent for longer than the link waits: the server stores it, but the
// answer is lost with the connection. Once the busy overlay's time is up
// the page looks idle while it waits to learn whether the edit was made:
// "この連絡先を削除" is refused with "Cannot connect" before any question
// opens. Signed in again, the page finds the edit stored and goes home,
// with no box over the home page, which takes the next press.
TEST_F(ProfileProgramE2ETest, ADeleteWhileALostContactEditIsCheckedIsRefusedAndHomeTakesItsPlace) {
    ASSERT_NO_FATAL_FAILURE(startAs("admin", false, 2));
    session.clickAndWait(design::kMenuButton, logged::kMenuIn);
    clickAndSettle(design::kPeopleRow, logged::kUserList, {logged::kListReply, logged::kMenuOut});
    clickAndSettle(design::kAnn, logged::kContact, {logged::kContactFilled});
    typeInto(design::kContactPhone, "0800123");
    session.screenshot("profile-second-01-ann-edited");
    (void)settingstest::scrollToEnd(session, "profile-second-02-end");

    const size_t stopped = session.program().mark();
    const size_t received = session.backend().mark();
    ASSERT_EQ(::kill(session.backend().pid(), SIGSTOP), 0);
    session.click(design::kRightButton);
    const bool left = session.program().waitFor(logged::askLeft(23), stopped, 60s);
    // The overlay's own time, from the click.
    const bool idle = left && session.program().waitFor(logged::kOverlayTimeUp, stopped, 150s);
    size_t pressed = session.program().mark();
    if (idle) {
        session.capture("profile-second-03-checking");
        session.click(design::kDeleteContactAtEnd);
    }
    const bool refused = idle && session.program().waitFor(logged::kPressRefused, pressed);
    const bool told = refused && session.program().waitFor(
                                     marks::messageBox("サーバーに接続できません。しばらくしてからもう一度お試しください！"),
                                     pressed);
    if (told) {
        session.capture("profile-second-04-refused");
        pressed = session.program().mark();
        session.click(design::kBoxTap);
    }
    ASSERT_EQ(::kill(session.backend().pid(), SIGCONT), 0);
    ASSERT_TRUE(left) << "the link gave the silent connection up: " << session.program().output().substr(stopped);
    ASSERT_TRUE(idle) << "the overlay went at its time-out";
    EXPECT_TRUE(refused) << session.program().output().substr(pressed);
    EXPECT_TRUE(told) << "the press is told it cannot go";

    ASSERT_TRUE(session.program().waitFor(logged::kSignedInAgain, stopped, 60s))
        << session.program().output().substr(stopped);
    EXPECT_TRUE(session.program().waitFor("ProfilePage: the server holds the change whose answer was lost", stopped,
                                          30s))
        << session.program().output().substr(stopped);
    ASSERT_TRUE(session.program().waitFor(logged::kHome, stopped, 30s)) << "home, as on the answer";
    const size_t home = session.program().mark();
    session.screenshot("profile-second-05-home");
    EXPECT_EQ(session.program().count(logged::kQuestionWentWithItsPage, stopped), 0u) << "no question was left to go";
    EXPECT_EQ(session.program().count(logged::kBoxStays, stopped), 0u) << "the box was closed before";
    EXPECT_EQ(session.backend().count("application server received 23 request", received), 1u) << "saved once";
    EXPECT_EQ(session.backend().count("application server received 21 request", received), 0u) << "not deleted";

    // Where a question's OK would stand there is the home page, and the
    // menu button slides the menu in.
    session.click(marks::kBoxLeftButton);
    session.clickAndWait(design::kMenuButton, logged::kMenuIn);
    EXPECT_EQ(session.program().count(logged::kPressRefused, home), 0u);
    EXPECT_EQ(session.program().stop(), 0) << "the program ends as asked";
    EXPECT_EQ(session.program().output().find("runtime error"), std::string::npos);
    EXPECT_EQ(session.program().output().find("Sanitizer"), std::string::npos);
}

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

// The administrator's own last name changed on another device of the
// account while the account page is open here, with a phone number typed
// (the back end's --account-changes, which then drops the connections):
// the sign-in that follows brings the user's record, the last name row
// shows it, and Done sends the typed phone over it, not the name the page
// was opened with.
TEST_F(ProfileProgramE2ETest, ANameChangedElsewhereShowsOnTheOpenAccountPageAndDoneSendsItWithTheTypedPhone) {
    const std::string changes = home.file("account-changes");
    ASSERT_NO_FATAL_FAILURE(startAs("admin", false, 0, changes));
    session.clickAndWait(design::kMenuButton, logged::kMenuIn);
    clickAndSettle(design::kPeopleRow, logged::kUserList, {logged::kListReply, logged::kMenuOut});
    clickAndSettle(design::kFirstUser, marks::pageLoaded("UpdateAccountInfo"), {logged::kContactFilled});
    typeInto(design::kContactPhone, "0800123");
    session.screenshot("profile-follow-01-phone-typed");

    std::string users = kUsers;
    users.replace(users.find("\"Boss\""), 6, "\"Stone\"");
    const size_t programFrom = session.program().mark();
    const size_t backendFrom = session.backend().mark();
    {
        std::ofstream out(changes, std::ios::app);
        out << "{" << std::regex_replace(users, std::regex("\n"), "") << "}\n";
    }
    ASSERT_TRUE(session.backend().waitFor("account changed, connections dropped", backendFrom))
        << session.backend().output();
    ASSERT_TRUE(session.program().waitFor("UpdateAccountInfo: the user's record as a sign-in brought it", programFrom,
                                          60s))
        << session.program().output();
    session.screenshot("profile-follow-02-renamed-elsewhere");

    const size_t saveFrom = session.program().mark();
    session.clickAndWait(design::kRightButton, logged::kUserList);
    const std::string output = session.program().output();
    const size_t sent = output.find("sendFrame(FRAME_CMD_USER_SET_INFO", saveFrom);
    ASSERT_NE(sent, std::string::npos) << output;
    const std::string line = output.substr(sent, output.find('\n', sent) - sent);
    EXPECT_NE(line.find("\"lastName\":\"Stone\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"phone\":\"0800123\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"firstName\":\"Bob\""), std::string::npos) << line;
    session.screenshot("profile-follow-03-saved");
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

// A double click on "Done" of the form that adds a user, the back end
// answering at once: the user is added once, and the second click reaches
// neither the list's "+" where "Done" stood nor anything else that came up.
TEST_F(ProfileProgramE2ETest, ADoubleClickOnDoneAddsTheUserOnceAndOpensNoSecondForm) {
    ASSERT_NO_FATAL_FAILURE(startAs("admin"));
    session.clickAndWait(design::kMenuButton, logged::kMenuIn);
    clickAndSettle(design::kPeopleRow, logged::kUserList, {logged::kListReply, logged::kMenuOut});
    std::string userList = session.screenshot("profile-program-40-user-list");
    struct Round {
        std::chrono::milliseconds apart;
        const char* username;
    } rounds[] = {{ProgramSession::kDoubleClickApart, "eve"}, {300ms, "fay"}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.apart.count());
        openForm(design::kRightButton, logged::kAddUser, userList, "profile-program-41-add-user-form");
        typeInto(design::kAddUsername, round.username);
        typeInto(design::kAddPassword, std::string(round.username) + "pass1");
        const size_t program = session.program().mark();
        const size_t backend = session.backend().mark();
        session.doubleClick(design::kRightButton, round.apart);
        EXPECT_TRUE(session.program().waitFor(logged::kUserList, program)) << session.program().output();
        EXPECT_TRUE(session.program().waitFor(logged::kListReply, program));
        // At rest, the window has long taken both clicks.
        userList = session.screenshot("profile-program-42-user-added-" + std::to_string(round.apart.count()));
        EXPECT_EQ(session.backend().count("application server received 20 request", backend), 1u)
            << session.backend().output();
        EXPECT_EQ(session.program().count(logged::kAddUser, program), 0u) << "no second form";
        EXPECT_EQ(session.program().output().find(logged::kMessageBox, program), std::string::npos)
            << session.program().output().substr(program);
    }
    EXPECT_TRUE(session.program().running());
}

} // namespace
