// The profile pages in the window, answered by the fake back end's account
// side: the user list, the add-user form, the contact and account pages
// with their authorisation codes, the password page and the devices page.
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/profile/AddUsers.h"
#include "app/profile/DeviceAuthView.h"
#include "app/profile/ProfileCommands.h"
#include "app/profile/UpdateAccountInfo.h"
#include "app/profile/UpdatePassword.h"
#include "app/profile/UserInfoList.h"
#include "app/profile/UserInfomation.h"
#include "app/shell/Main.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "engine/2d/Sprite.h"
#include "engine/base/UserDefault.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIScale9Sprite.h"
#include "tests/app/profile/ProfileTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <functional>

namespace tess::test {
namespace {

// Takes a plain int so that a table of cases can hold a text key beside 0 for "no box" and hand it
// straight over. Looking the wording up by key keeps these expectations in step with the string
// table the application uses.
std::string text(int key) { return Language::GetShowStringByKey(key); }

// The tests share one rhythm: open a page, act on it through its cells or callbacks, let settle()
// or frames() run the window, then compare three things: the page now shown, the frames the seam
// recorded, and the records the fake service holds. page<T>() is asked again after each step that
// can change pages, because a page pointer taken earlier belongs to a page that may have been
// replaced.
class ProfilePagesInputGLTest : public ProfileWindowTest {
protected:
    void openList() {
        LoadMiddlePart(shell::registry().userListPage(WINSIZE), "UserInfoList", "Contacts", true);
        settle();
    }
    // Settles after opening, so the page's own load has been answered before a caller reads a
    // cell. A caller that wants the load to stay unanswered has to open the page itself.
    void openContact(int userId) {
        profile::openContactInfo(userId);
        settle();
    }
    // The add-user form opened from the list, filled and sent: *code is
    // the form's own.
    void addUser(const std::string& username, const std::string& password, std::string* code) {
        // This helper stops right after the press on purpose. The caller settles, so that a
        // replier put in place beforehand decides what becomes of the request. The code comes back
        // through a pointer because the ASSERT macros need a function returning void, and it is
        // read before the send, while the form is certain to be there.
        openList();
        profile::openAddUser();
        frames(2);
        auto* form = page<AddUsers>();
        ASSERT_NE(form, nullptr);
        *code = form->getAuthCodeCell()->getEditBoxText();
        type(form->getUsernameCell(), username);
        type(form->getPasswordCell(), password);
        form->addContactInfoCallback(nullptr);
    }
    // Contact 51's "Delete this contact", and OK to its question.
    void removeContact51() {
        openContact(51);
        auto* contact = page<UpdateContactInfo>();
        ASSERT_NE(contact, nullptr);
        // The delete row has index 17 among an administrator's 19 rows, near the end, so the list
        // is scrolled down and one frame drawn before the click. This helper too leaves the
        // settling to its caller.
        contact->getListView()->jumpToBottom();
        frame();
        clickOn(contact->getListView()->getItems().at(17)); // "Delete this contact"
        ASSERT_TRUE(boxShows(text(kTextSureToDeleteContact)));
        clickOn(dynamic_cast<PopListView*>(sceneChild("PopListView"))->getLeftButton()); // OK
    }
    // Sets the text directly instead of sending key presses. A null row fails the test here with a
    // message, so results of rowNamed() and the page getters can be passed in unchecked.
    static void type(UIEditInfoCellLayout* row, const std::string& value) {
        ASSERT_NE(row, nullptr);
        row->setEditBoxText(value);
    }
    // Rows carry their placeholder's text as their name, which lets a test reach a row that has no
    // getter. The first match wins. The result is null when no row has the name, and also when the
    // item with that name is not an edit row.
    UIEditInfoCellLayout* rowNamed(ui::ListView* list, int placeholder) {
        for (ui::Widget* item : list->getItems()) {
            if (item->getName() == text(placeholder)) {
                return dynamic_cast<UIEditInfoCellLayout*>(item);
            }
        }
        return nullptr;
    }
    // A box can hang in two places. The code boxes are children of their page and are found here,
    // while questions and messages are found on the scene with sceneChild(). Looking in the wrong
    // place gives null although a box is showing.
    PopListView* pageBox(Node* onPage) const { return dynamic_cast<PopListView*>(onPage->getChildByName("PopListView")); }
    // The link's accepted sign-in, its answer gone round the bus and the
    // pages' read-backs and loads answered.
    void signInAgain() {
        // What the read-backs get depends on the replier in place at this moment, so a test sets
        // it before calling. Only the sign-in's answer is pushed here; no sign-in request needs to
        // have been recorded.
        seam.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
        settle();
        settle();
    }
    // Takes the place of whatever replier was set before, which is how a test ends the loss begun
    // by loseTheAnswerOf().
    void answerEverything() {
        seam.replyWith([this](const RecordingSession::Frame& frame) { return answer(frame); });
    }
    // Every request answered but those of cmd, whose answer is to go with
    // the connection about to be left; the server carries them out or not.
    void loseTheAnswerOf(uint8_t cmd, bool carriedOut) {
        // The command and the flag are captured by value because the seam goes on calling this
        // replier long after the function has returned.
        seam.replyWith([this, cmd, carriedOut](const RecordingSession::Frame& frame) -> std::optional<std::string> {
            if (frame.cmd != cmd) {
                return answer(frame);
            }
            // answer() is what changes the fake service's records, so calling it and dropping its
            // text gives a request that was carried out but never heard of. Skipping the call
            // gives one the server never got. To the page the two look alike until it reads back.
            if (carriedOut) {
                (void)answer(frame);
            }
            // No value means that nothing is sent back at all, which differs from an answer
            // reporting a failure.
            return std::nullopt;
        });
    }
};

TEST_F(ProfilePagesInputGLTest, TheListLogsEveryFrameItHearsWithItsSecretsMasked) {
    openList();
    auto* list = page<UserInfoList>();
    ASSERT_NE(list, nullptr);
    // The capture starts once the list has loaded, so the lines examined below come from the
    // pushed frame and not from the page's opening.
    LogCapture log;
    // A push the page does not handle, with a secret in it.
    seam.push(FRAME_CMD_USER_GET_LIST, R"({"token":"s3cret","note":"pushed"})", 2, 1, 7);
    seam.drain();
    // Without this flag the test would pass when no line matched, since the checks inside the loop
    // would simply never run.
    bool logged = false;
    for (const std::string& line : log.lines()) {
        // rfind with start position 0 can match only at the very beginning, so this tests for a
        // prefix without searching the rest of the line. The note must be found in the line as
        // well, which shows that the secret was masked and the frame not just left out of the log.
        if (line.rfind("---------response___FRAME_CMD_USER_LIST", 0) == 0) {
            logged = true;
            EXPECT_NE(line.find("pushed"), std::string::npos) << line;
            EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(logged);
    EXPECT_NE(page<UserInfoList>(), nullptr);
}

// Users 42 and 52 are the administrators and come before 50 and 51, although 50 is the lower
// number than 52. User 51's cell shows an e-mail address in the place where the others show a
// name.
TEST_F(ProfilePagesInputGLTest, TheListShowsAdministratorsFirstAndOpensEachUsersPage) {
    openList();
    auto* list = page<UserInfoList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(seam.count(FRAME_CMD_USER_GET_LIST), 1u);
    std::vector<int> order;
    std::vector<std::string> names;
    for (ui::Widget* item : list->getListView()->getItems()) {
        // The list view holds items that are not user cells, and the cast skips them. Positions in
        // the list therefore differ from positions in order: Ann is the third cell, index 2 of
        // order, but item 4 of the list, with two other items before her.
        if (auto* cell = dynamic_cast<UIEditCellButton*>(item)) {
            order.push_back(cell->getTag());
            names.push_back(textsIn(cell));
        }
    }
    EXPECT_EQ(order, (std::vector<int>{42, 52, 50, 51}));
    EXPECT_EQ(names, (std::vector<std::string>{"Bob Boss", "Dee Duo", "Ann Able", "cy@example.com"}));
    EXPECT_EQ(sceneChild("loading"), nullptr);
    screenshot("profile-user-list");

    list->authCallback(list->getListView()->getItems().at(4)); // Ann's cell
    frames(2);
    auto* contact = page<UpdateContactInfo>();
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->getUserId(), 50);
    contact->backCallback(nullptr);
    settle();
    // Asked for again because going back loads a new list page; the pointer from the start of the
    // test must not be used any more.
    list = page<UserInfoList>();
    ASSERT_NE(list, nullptr) << "an administrator goes back to the list";
    list->authCallback(list->getListView()->getItems().at(0));
    frames(2);
    EXPECT_NE(page<UpdateAccountInfo>(), nullptr) << "the own cell opens the account page";
}

// Goes from refused input to a stored user in one form. The server receives a key made from the
// code, while the code itself stays on this computer, so the test compares the two with
// codeFitsKey() and not for equality.
TEST_F(ProfilePagesInputGLTest, AnAddedUserKeepsTheShownCodeWhichFitsTheServersKey) {
    openList();
    clickOn(page<UserInfoList>()->getTopBar()->getRightButton());
    frames(2);
    auto* form = page<AddUsers>();
    ASSERT_NE(form, nullptr);
    const std::string code = form->getAuthCodeCell()->getEditBoxText();
    EXPECT_EQ(code.size(), 12u);
    // The code has 12 characters, and none of them may be a zero, a one or one of the letters
    // easily taken for those when the code is read out or copied by hand.
    EXPECT_EQ(code.find_first_of("01OoIl"), std::string::npos);

    // The hyphen breaks the username rule. No password has been typed yet, and still the username
    // message is the one expected, so the username is checked first.
    type(form->getUsernameCell(), "new-user");
    form->addContactInfoCallback(nullptr);
    EXPECT_TRUE(boxShows(text(kTextUsernameRule)));
    closeBox();
    type(form->getUsernameCell(), "eve");
    // Twelve letters are long enough but contain no digit. The accepted password further down,
    // "evepass1", is shorter and differs in having one.
    type(form->getPasswordCell(), "sevenletters");
    form->addContactInfoCallback(nullptr);
    EXPECT_TRUE(boxShows(text(kTextPasswordRuleAccount)));
    closeBox();
    // Both refusals must happen in the form itself, before anything is sent. The count of exactly
    // 1 after the third press relies on this.
    EXPECT_EQ(seam.count(FRAME_CMD_USER_ADD), 0u);

    type(form->getFirstNameCell(), "Eve");
    type(form->getPasswordCell(), "evepass1");
    screenshot("profile-add-user");
    form->addContactInfoCallback(nullptr);
    settle();
    ASSERT_EQ(seam.count(FRAME_CMD_USER_ADD), 1u);
    // The fake service gives the new user the next number after 52, the highest in its starting
    // list.
    const Json::Value added = fakeUser(53);
    EXPECT_EQ(added["username"].asString(), "eve");
    EXPECT_EQ(added["password"].asString(), "evepass1");
    EXPECT_TRUE(profile::codeFitsKey(code, added["auth_key"].asString()));
    // The kept code is filed under the new user's number, which exists only once the server has
    // added her. The form therefore has to hold on to the code until the outcome is known.
    EXPECT_EQ(AccountData::getInstance()->getUserAuthCode(53), code);
    EXPECT_NE(page<UserInfoList>(), nullptr) << "back to the list after the add";

    // The kept code shows on the new user's contact page, as it fits.
    openContact(53);
    EXPECT_EQ(page<UpdateContactInfo>()->getAuthCodeText(), code);
    const std::string settings = readFile(UserDefault::getXMLFilePath());
    EXPECT_EQ(settings.find(code), std::string::npos) << "the code lives in the secret store only";
}

TEST_F(ProfilePagesInputGLTest, TheAdministratorsContactPageEditsActivatesRenewsAndDeletes) {
    // AccountData is a single object that outlives each test, so a code kept for user 50 by an
    // earlier one is erased first. With a kept code the page would not show the "already
    // installed" text expected below.
    AccountData::getInstance()->saveUserAuthCode(50, "");
    openContact(50);
    auto* contact = page<UpdateContactInfo>();
    ASSERT_NE(contact, nullptr);
    // An administrator's page has 19 rows against 14 for a plain user. The fixed row index used
    // for the delete click depends on this number, so adding or moving a row means changing it
    // here and in removeContact51().
    EXPECT_EQ(contact->getListView()->getItems().size(), 19u);
    EXPECT_EQ(contact->getEmailCell()->getEditBoxText(), "ann@example.com") << "the contact e-mail";
    EXPECT_EQ(contact->getFirstNameCell()->getEditBoxText(), "Ann");
    EXPECT_TRUE(contact->getActiveSwitch()->getState());
    EXPECT_EQ(contact->getAuthCodeText(), text(kTextAppAlreadyInstalled)) << "Ann has no key on the server";

    // Another screen's late 26 (the sign-in screen's) changes nothing.
    pushReply(FRAME_CMD_USER_GET_INFO, R"({"status":1,"userInfo":{"first_name":"Mallory"}})");
    settle();
    EXPECT_EQ(contact->getFirstNameCell()->getEditBoxText(), "Ann");

    contact->getListView()->jumpToBottom();
    frame();
    clickOn(contact->getActiveSwitch()->getSwitch());
    settle();
    // The payload is compared as a whole string: keys in alphabetical order, no spaces, and a
    // newline at the end. A key that is added or renamed makes this fail even if the server would
    // ignore it.
    EXPECT_EQ(seam.frames(FRAME_CMD_USER_SET_ACTIVATED).back().payload, "{\"isActivated\":false,\"userId\":50}\n");
    EXPECT_EQ(fakeUser(50)["is_activated"].asInt(), 0);

    contact->authorizationCodeButtonCallback(nullptr);
    frame();
    PopListView* box = pageBox(contact);
    ASSERT_NE(box, nullptr);
    screenshot("profile-contact-code-box");
    // The left button is the one that acts in both kinds of box: here it is Reset, in the delete
    // question it is OK.
    clickOn(box->getLeftButton()); // Reset
    settle();
    // The new code exists in full only on this side; the server's record holds the key made from
    // it. That is why the code is read from the local store and then tested against the server's
    // key.
    const std::string renewed = AccountData::getInstance()->getUserAuthCode(50);
    ASSERT_EQ(renewed.size(), 12u);
    EXPECT_TRUE(profile::codeFitsKey(renewed, fakeUser(50)["auth_key"].asString()));
    EXPECT_EQ(contact->getAuthCodeText(), renewed);
    ASSERT_NE(pageBox(contact), nullptr) << "the box opens again with the new code";
    EXPECT_TRUE(nodeShows(pageBox(contact), renewed));
    // The reopened box is taken away by hand so that the steps below go on with the bare page, and
    // so that a later pageBox() cannot find this one.
    pageBox(contact)->removeFromParent();

    type(contact->getEmailCell(), "ann@new.example.com");
    type(contact->getUsernameCell(), "ann_2");
    // checkInfo() does more than its name says: it validates the cells and, when they pass, also
    // sends the save. True means the request has gone out, not that the server has accepted it,
    // hence the settle before the record is read.
    EXPECT_TRUE(contact->checkInfo());
    settle();
    EXPECT_EQ(fakeUser(50)["contact_email"].asString(), "ann@new.example.com");
    EXPECT_NE(page<Main>(), nullptr) << "a save leads home";

    openContact(50);
    // The save went home to the main page, so this is a newly made contact page and the pointer
    // must be fetched again. The code it shows can come only from the local store, as the server
    // holds just the key.
    contact = page<UpdateContactInfo>();
    EXPECT_EQ(contact->getAuthCodeText(), renewed) << "kept after the reopening";
    contact->getListView()->jumpToBottom();
    frame();
    clickOn(contact->getListView()->getItems().at(17)); // "Delete this contact"
    ASSERT_TRUE(boxShows(text(kTextSureToDeleteContact)));
    clickOn(dynamic_cast<PopListView*>(sceneChild("PopListView"))->getLeftButton()); // OK
    settle();
    EXPECT_TRUE(fakeUser(50).isNull());
    EXPECT_NE(page<UserInfoList>(), nullptr);
}

// A kept code is worth showing only while the server's key is the one made from it. Here the key
// is replaced by one made from another code, and opening the page must both show a notice in place
// of the old code and empty the local entry.
TEST_F(ProfilePagesInputGLTest, AKeptCodeThatNoLongerFitsIsErased) {
    const std::string old = "Zz9yXx8wVv7u";
    AccountData::getInstance()->saveUserAuthCode(52, old);
    // This is a copy of the service's list, so the change takes effect only through setUsers().
    // Entry 3 is user 52, whose page is opened next.
    Json::Value users = service.users();
    users[3]["auth_key"] = profile::userAuthKey("AnotherCode2", kProfileCameraKey);
    service.setUsers(users);
    openContact(52);
    EXPECT_EQ(page<UpdateContactInfo>()->getAuthCodeText(), "Authorization code already update");
    EXPECT_EQ(AccountData::getInstance()->getUserAuthCode(52), "");
}

// A plain user's page has 14 rows, five fewer than an administrator's. The getters for the
// activation switch and the code button return null here, so code shared by both kinds of page has
// to check them before use. Back leads to the main page, where an administrator would return to
// the user list.
TEST_F(ProfilePagesInputGLTest, APlainUsersContactPageHasNoAdministratorRows) {
    signInAs("user");
    openContact(kSignedInUser);
    auto* contact = page<UpdateContactInfo>();
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->getListView()->getItems().size(), 14u);
    EXPECT_EQ(contact->getActiveSwitch(), nullptr);
    EXPECT_EQ(contact->getAuthCodeButton(), nullptr);
    EXPECT_EQ(contact->getFirstNameCell()->getEditBoxText(), "Bob");
    screenshot("profile-contact-plain-user");
    contact->backCallback(nullptr);
    frames(2);
    EXPECT_NE(page<Main>(), nullptr);
}

TEST_F(ProfilePagesInputGLTest, TheSecurityCodeShowsAfterThePasswordAndARenewedOneIsKept) {
    AccountData* store = AccountData::getInstance();
    // Starts without a local code, which is what makes the box say below that the code is not
    // saved on this computer.
    store->saveUserAuthCode(kSignedInUser, "");
    profile::openAccountInfo();
    settle();
    auto* own = page<UpdateAccountInfo>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getFirstNameRow()->getEditBoxText(), "Bob");
    screenshot("profile-account-page");
    own->recoveryCodeButtonCallback(nullptr);
    frame();
    // The account page does not open another page for this step; it changes its view state, and
    // the same object goes on being used through the whole exchange.
    EXPECT_EQ(own->getViewState(), UpdateAccountInfo::kPasswordPrompt);
    own->showCodeViewCallback(nullptr);
    EXPECT_EQ(seam.count(FRAME_CMD_USER_VERIFY_PASSWORD), 0u) << "an empty password sends nothing";
    type(own->getPasswordField(), "wrong");
    own->showCodeViewCallback(nullptr);
    settle();
    EXPECT_TRUE(boxShows(text(kTextPasswordInvalid)));
    closeBox();
    type(own->getPasswordField(), "secret");
    own->showCodeViewCallback(nullptr);
    settle();
    PopListView* box = pageBox(own);
    ASSERT_NE(box, nullptr);
    // A correct password is not enough to show the code when no copy is kept here, because the
    // server has only the key. The box then says so and offers to make a new one.
    EXPECT_TRUE(nodeShows(box, text(kTextSecurityCode) + ":" + text(kTextCodeNotSavedLocally)));
    screenshot("profile-security-code");
    clickOn(box->getLeftButton()); // Reset
    settle();
    const std::string code = store->getUserAuthCode(kSignedInUser);
    ASSERT_EQ(code.size(), 12u);
    EXPECT_EQ(own->getViewState(), UpdateAccountInfo::kPasswordPrompt) << "the new code needs the password again";
    EXPECT_TRUE(profile::codeFitsKey(code, service.userAuthKey()));

    // The kept code fits the key, so reopening must not erase it. A check that compared against an
    // out-of-date key would destroy the one copy that exists.
    profile::openAccountInfo(); // a reopening keeps the new and only copy
    settle();
    EXPECT_EQ(store->getUserAuthCode(kSignedInUser), code);
    // Only the store's key is changed; the fake service keeps its own. After this the kept code no
    // longer fits, and the next opening must erase it, as the contact page does for other users.
    store->setUserAuthKey(profile::userAuthKey("AnotherCode2", kProfileCameraKey));
    profile::openAccountInfo(); // the code was replaced elsewhere: erased
    settle();
    EXPECT_EQ(store->getUserAuthCode(kSignedInUser), "");
}

// Compares textures by address. The texture cache returns the same object for a path it has
// already loaded, so equal pointers mean the same picture file, with no need to compare pixels.
TEST_F(ProfilePagesInputGLTest, ThePhoneAndMobileRowsShowTheSamePicturesOnEveryForm) {
    // The picture a row shows: its icon image's texture, the asterisk aside.
    auto pictureOf = [](Node* row) -> Texture2D* {
        for (Node* child : row->getChildren()) {
            auto* image = dynamic_cast<ui::ImageView*>(child);
            auto* frame = image != nullptr ? dynamic_cast<ui::Scale9Sprite*>(image->getVirtualRenderer()) : nullptr;
            // The position tells the two images of a row apart: the asterisk lies at 40 or less,
            // the icon to the right of it. Moving the icon further left would make this return
            // null for the row.
            if (frame != nullptr && frame->getSprite() != nullptr && child->getPositionX() > 40) {
                return frame->getSprite()->getTexture();
            }
        }
        return nullptr;
    };
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* phone = cache->addImage(profile::kPhoneIcon);
    Texture2D* mobile = cache->addImage(profile::kMobileIcon);
    ASSERT_NE(phone, nullptr);
    ASSERT_NE(mobile, nullptr);
    // If both paths gave one texture, the checks below would hold even with the two icons
    // exchanged.
    ASSERT_NE(phone, mobile);
    struct Form {
        const char* name;
        std::function<void()> open;
    };
    const Form forms[] = {
        {"account", [] { profile::openAccountInfo(); }},
        {"contact", [] { profile::openContactInfo(50); }},
        {"new user", [] { profile::openAddUser(); }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        form.open();
        settle();
        // Asks for the base class the three forms share, so one loop body serves them all.
        auto* shown = page<profile::ProfilePage>();
        ASSERT_NE(shown, nullptr);
        ui::ListView* list = shown->getListView();
        ASSERT_NE(list, nullptr);
        Node* phoneRow = list->getChildByName(text(kTextPhone));
        Node* mobileRow = list->getChildByName(text(kTextMobile));
        ASSERT_NE(phoneRow, nullptr);
        ASSERT_NE(mobileRow, nullptr);
        EXPECT_EQ(pictureOf(phoneRow), phone);
        EXPECT_EQ(pictureOf(mobileRow), mobile);
    }
}

TEST_F(ProfilePagesInputGLTest, TheAccountPagesChecksComeBeforeTheSave) {
    profile::openAccountInfo();
    settle();
    auto* own = page<UpdateAccountInfo>();
    ASSERT_NE(own, nullptr);
    // The username is left as it was loaded, so the e-mail address is the only thing wrong in this
    // round.
    type(own->getEmailRow(), "");
    EXPECT_FALSE(own->checkInfo());
    EXPECT_TRUE(boxShows(text(kTextEmailAddressInvalid)));
    closeBox();
    // The e-mail row is still empty from the round before, yet the username message is expected.
    // This fixes the order of the checks: username first, then e-mail. Filling in the e-mail here
    // would make the test blind to that order.
    type(own->getUsernameRow(), "two words");
    EXPECT_FALSE(own->checkInfo());
    EXPECT_TRUE(boxShows(text(kTextUsernameRule)));
    closeBox();
    // An empty username is accepted, unlike one that contains a space, and it is sent as an empty
    // string.
    type(own->getUsernameRow(), "");
    type(own->getEmailRow(), "bob@example.com");
    EXPECT_TRUE(own->checkInfo());
    settle();
    // A save sends the whole form, with unchanged and empty fields included. "Bob" and "Boss" were
    // never typed here; they come from the page's load.
    EXPECT_EQ(seam.frames(FRAME_CMD_USER_SET_INFO).back().payload,
              "{\"email\":\"bob@example.com\",\"firstName\":\"Bob\",\"lastName\":\"Boss\",\"mobile\":\"\","
              "\"phone\":\"\",\"userId\":42,\"username\":\"\"}\n");
    EXPECT_NE(page<UserInfoList>(), nullptr);
}

TEST_F(ProfilePagesInputGLTest, TheOwnPasswordIsCheckedFirstAndTheFormsChecksRunInOrder) {
    // A user number of -1 stands for the signed-in user, and the form turns it into the real
    // number, as getUserId() shows.
    profile::openPassword(-1);
    frames(2);
    auto* form = page<UpdatePassword>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getUserId(), kSignedInUser);
    // Cell 0 is the old password, 1 the new one and 2 its confirmation. The numbers stay the same
    // when the old password is not asked for; cell 0 is then null.
    ASSERT_NE(form->getEditCell(0), nullptr) << "a password is set: the old one is asked for";
    screenshot("profile-password");
    // Each of the first three rows breaks a single rule, so only one message can be right: a wrong
    // old password, a new one without a digit, and a confirmation that ends in 5 and not in 4. The
    // last row breaks none, and its 0 means that no box is expected.
    const struct {
        const char* old;
        const char* fresh;
        const char* confirm;
        int shown;
    } cases[] = {
        {"wrong", "abc1234", "abc1234", kTextOldPasswordInvalid},
        {"secret", "abcdefg", "abcdefg", kTextPasswordRuleAccount},
        {"secret", "abc1234", "abc1235", kTextNewPasswordNotConfirmed},
        {"secret", "secret1", "secret1", 0},
    };
    // A refusal leaves the form open, so the same pointer serves all four rounds, and each round
    // overwrites all three cells. Only the last round may leave the page, which is why it has to
    // stay last in the table.
    for (const auto& item : cases) {
        type(form->getEditCell(0), item.old);
        type(form->getEditCell(1), item.fresh);
        type(form->getEditCell(2), item.confirm);
        form->submitCallback(nullptr);
        settle();
        if (item.shown != 0) {
            EXPECT_TRUE(boxShows(text(item.shown))) << item.fresh;
            closeBox();
        }
    }
    // Four presses but one change sent: the three refusals must not reach the server as password
    // changes.
    EXPECT_EQ(seam.count(FRAME_CMD_USER_SET_PASSWORD), 1u);
    EXPECT_EQ(service.currentPassword(account), "secret1");
    EXPECT_NE(page<UpdateAccountInfo>(), nullptr) << "an administrator's own change leads to the account page";

    profile::openPassword(-1);
    frames(2);
    form = page<UpdatePassword>();
    // The old password is right, the new one meets the rule and the confirmation agrees, so the
    // only thing left to refuse is that the new password equals the old.
    type(form->getEditCell(0), "secret1");
    type(form->getEditCell(1), "secret1");
    type(form->getEditCell(2), "secret1");
    form->submitCallback(nullptr);
    settle();
    EXPECT_TRUE(boxShows(text(kTextNewPasswordSameAsOld)));
}

// For another user there is no old password to ask for: cell 0 is missing and the payload carries
// only the new password and the user number. The page then returns to that user's contact page and
// not to the administrator's own account page.
TEST_F(ProfilePagesInputGLTest, AnAdministratorSetsAnotherUsersPasswordWithoutTheOldOne) {
    profile::openPassword(50);
    frames(2);
    auto* form = page<UpdatePassword>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getEditCell(0), nullptr);
    type(form->getEditCell(1), "annnew12");
    type(form->getEditCell(2), "annnew12");
    form->submitCallback(nullptr);
    settle();
    EXPECT_EQ(seam.frames(FRAME_CMD_USER_SET_PASSWORD).back().payload, "{\"newPassword\":\"annnew12\",\"userId\":50}\n");
    EXPECT_EQ(fakeUser(50)["password"].asString(), "annnew12");
    auto* contact = page<UpdateContactInfo>();
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->getUserId(), 50);
}

TEST_F(ProfilePagesInputGLTest, TheDevicesPageShowsTheLastSignInAndKeepsTheOwnDevice) {
    profile::openDevices(kSignedInUser);
    settle();
    auto* devices = page<UpdateDeviceAuthView>();
    ASSERT_NE(devices, nullptr);
    // A reference to the list view's own items, not a copy, so it follows the list as it changes.
    // After the removal below, index 1 no longer exists.
    auto& items = devices->getListView()->getItems();
    ASSERT_EQ(items.size(), 2u);
    auto* own = dynamic_cast<DeviceAuthItem*>(items.at(0));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getLastIp(), "Last Login IP : 192.168.1.5");
    // The expected text is formatted by a call and not written out, so no fixed rendering of the
    // time stamp has to be kept here.
    EXPECT_EQ(own->getLastTime(), "Last Login Time : " + QelUtils::getTimeStringFromTimeStamp(1700000000, 0, 0));
    screenshot("profile-devices");
    // This computer's row offers no delete button; asked all the same, the
    // page refuses with its message and sends nothing.
    EXPECT_FALSE(own->getDeleteButton()->isVisible());
    EXPECT_TRUE(dynamic_cast<DeviceAuthItem*>(items.at(1))->getDeleteButton()->isVisible());
    // Calls the handler directly, since the hidden button cannot be used for it. The refusal has
    // to sit in the handler too, and not depend on the button being invisible.
    devices->deleteDeviceCallback(own);
    EXPECT_TRUE(boxShows(text(kTextCannotDeleteCurrentDevice)));
    closeBox();
    EXPECT_EQ(seam.count(FRAME_CMD_USER_DEVICE_REMOVE), 0u);

    clickOn(dynamic_cast<DeviceAuthItem*>(items.at(1))->getDeleteButton());
    settle();
    EXPECT_EQ(seam.count(FRAME_CMD_USER_DEVICE_REMOVE), 1u);
    // The rows shown and the list behind them are separate and must shrink together; checking one
    // alone would miss a row left over or an entry left behind.
    ASSERT_EQ(devices->getListView()->getItems().size(), 1u);
    EXPECT_EQ(devices->getDeviceList().size(), 1u);
    devices->backCallback(nullptr);
    frames(2);
    EXPECT_NE(page<UpdateAccountInfo>(), nullptr);
}

TEST_F(ProfilePagesInputGLTest, ADeviceWithoutASignInTimeSaysSoAndTheLastRemovalLeavesNoDevice) {
    profile::openDevices(50);
    settle();
    auto* devices = page<UpdateDeviceAuthView>();
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(devices->getListView()->getItems().size(), 1u);
    auto* only = dynamic_cast<DeviceAuthItem*>(devices->getListView()->getItems().at(0));
    ASSERT_NE(only, nullptr);
    // A device without a recorded sign-in gets a sentence in place of a date.
    EXPECT_EQ(only->getLastTime(), "Last Login Time : No login information");
    clickOn(only->getDeleteButton());
    settle();
    EXPECT_EQ(seam.count(FRAME_CMD_USER_DEVICE_REMOVE), 1u);
    EXPECT_TRUE(devices->getDeviceList().empty());
    // The number of rows is 1 before and after the removal: first the device, then a row named
    // "NoDevice". The row count alone therefore says nothing; the empty device list and the row's
    // name do.
    ASSERT_EQ(devices->getListView()->getItems().size(), 1u);
    EXPECT_EQ(devices->getListView()->getItems().at(0)->getName(), "NoDevice");
    screenshot("profile-devices-none-left");

    // User 51 has no device from the start, and the page must look the same as after a last
    // removal.
    profile::openDevices(51);
    settle();
    devices = page<UpdateDeviceAuthView>();
    ASSERT_EQ(devices->getListView()->getItems().size(), 1u);
    EXPECT_EQ(devices->getListView()->getItems().at(0)->getName(), "NoDevice");
}

TEST_F(ProfilePagesInputGLTest, WithTheLinkDownEveryPageSaysSo) {
    // The link is taken down before the page opens, so its very first request already finds no
    // connection. The page must answer with the box and must not leave the loading overlay up, as
    // no answer will come to take it away.
    seam.setLinked(false);
    openList();
    EXPECT_TRUE(boxShows(text(kTextCannotConnect)));
    EXPECT_EQ(sceneChild("loading"), nullptr);
}

// A change whose answer went with the connection the link left: the
// overlay stays; once signed in again the page reads what the server holds
// and goes on as the answer would have had it, whether the server carried
// the change out or never got it.
TEST_F(ProfilePagesInputGLTest, AChangeWhoseAnswerWentWithTheConnectionIsSettledByWhatTheServerHolds) {
    // Each case is a way of sending a change and a check of where the page ends up. The loop does
    // the part common to all: lose the answer, change the connection, sign in again.
    struct Case {
        const char* name;
        uint8_t lost;    // the command whose answer goes with the connection
        bool carriedOut; // whether the server took the request all the same
        std::function<void()> submit;
        std::function<void()> settled; // what shows once signed in again
    };
    // Filled by the add-user step and read by the check that follows it, so both hold a reference
    // to this one string. It is declared ahead of them and outlives the loop.
    std::string code;
    const auto ownPassword = [this] {
        profile::openPassword(-1);
        frames(2);
        auto* form = page<UpdatePassword>();
        ASSERT_NE(form, nullptr);
        // The current password is read from the service and not written as a constant, because it
        // depends on what has happened to the account before.
        type(form->getEditCell(0), service.currentPassword(account));
        type(form->getEditCell(1), "fresh123");
        type(form->getEditCell(2), "fresh123");
        form->submitCallback(nullptr);
    };
    const auto addEve = [this, &code] {
        openList();
        profile::openAddUser();
        frames(2);
        auto* form = page<AddUsers>();
        ASSERT_NE(form, nullptr);
        code = form->getAuthCodeCell()->getEditBoxText();
        type(form->getUsernameCell(), "eve");
        type(form->getPasswordCell(), "evepass1");
        form->addContactInfoCallback(nullptr);
    };
    // The server never gets the first of each pair, so the second finds
    // the account as it was.
    const Case cases[] = {
        {"own password never got", FRAME_CMD_USER_SET_PASSWORD, false, ownPassword,
         [this] {
             EXPECT_NE(service.currentPassword(account), "fresh123");
             EXPECT_NE(page<UpdatePassword>(), nullptr) << "the form stays";
             EXPECT_TRUE(boxShows(text(kTextCannotConnect)));
         }},
        {"own password changed", FRAME_CMD_USER_SET_PASSWORD, true, ownPassword,
         [this] {
             EXPECT_EQ(service.currentPassword(account), "fresh123");
             // A password cannot be read from the server, so the page finds out whether its change
             // was made by asking the server to verify the new password.
             EXPECT_EQ(seam.frames(FRAME_CMD_USER_VERIFY_PASSWORD).back().payload, "{\"password\":\"fresh123\"}\n");
             EXPECT_NE(page<UpdateAccountInfo>(), nullptr) << "on as on the answer";
             EXPECT_EQ(sceneChild("PopListView"), nullptr) << "no word of failure";
         }},
        {"user never got", FRAME_CMD_USER_ADD, false, addEve,
         [this] {
             EXPECT_TRUE(fakeUser(53).isNull());
             EXPECT_EQ(AccountData::getInstance()->getUserAuthCode(53), "");
             EXPECT_NE(page<AddUsers>(), nullptr) << "the form stays, to be sent again";
             EXPECT_TRUE(boxShows(text(kTextCannotConnect)));
         }},
        {"user added", FRAME_CMD_USER_ADD, true, addEve,
         [this, &code] {
             EXPECT_EQ(fakeUser(53)["username"].asString(), "eve");
             EXPECT_EQ(AccountData::getInstance()->getUserAuthCode(53), code) << "the form's code kept for her";
             EXPECT_NE(page<UserInfoList>(), nullptr) << "on as on the answer";
             EXPECT_EQ(sceneChild("PopListView"), nullptr) << "no word of failure";
             openContact(53);
             ASSERT_NE(page<UpdateContactInfo>(), nullptr);
             EXPECT_EQ(page<UpdateContactInfo>()->getAuthCodeText(), code) << "her page shows the form's code";
         }},
    };
    qel::EventCustonListenerManager& bus = *qel::EventCustonListenerManager::getInstance();
    // Each case uses up two numbers, one for the connection that drops and one for its successor:
    // 101 and 102 for the first case, up to 107 and 108 for the fourth. The other tests here that
    // change connections start from 300, 900, 950, 960 and 980, so their ranges do not meet.
    uint64_t connection = 100;
    AccountData::getInstance()->saveUserAuthCode(53, ""); // an earlier test's added user
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loseTheAnswerOf(c.lost, c.carriedOut);
        bus.enterConnection(++connection);
        c.submit();
        settle();
        // Proves that the request really went out on the first connection. If the form had refused
        // the input, the rest of the case would be checking nothing.
        ASSERT_FALSE(seam.frames(c.lost).empty());
        bus.leaveConnection(connection);
        // A new connection alone settles nothing: until the sign-in is accepted on it the page can
        // ask nothing, so the overlay must still be there and no failure may be announced.
        bus.enterConnection(++connection);
        settle();
        EXPECT_NE(sceneChild("loading"), nullptr) << "the overlay stays while the outcome is unknown";
        EXPECT_EQ(sceneChild("PopListView"), nullptr);
        // The replier is put back before the sign-in is pushed, so the read-back that follows is
        // answered in full.
        seam.replyWith([this](const RecordingSession::Frame& frame) { return answer(frame); });
        seam.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
        settle();
        settle();
        EXPECT_EQ(sceneChild("loading"), nullptr);
        c.settled();
        closeBox();
        // Empties the record of frames, so that the next case's check for a sent request cannot be
        // met by a frame from this one.
        seam.take();
    }
}

// Every page's change whose answer went with the connection, the back end
// having carried it out or not, settled once signed in again, within the
// overlay's 120 s and past them (the clock stepped): the server's record
// and the page agree, the page says the change failed only when the server
// does not hold it (the form kept), and no change is sent again.
TEST_F(ProfilePagesInputGLTest, EveryChangeWhoseAnswerIsLostIsShownAsTheServerHoldsItWithinAndPastTheOverlaysTime) {
    struct Case {
        const char* name;
        uint8_t lost;    // the command whose answer goes with the connection
        bool carriedOut; // whether the server took it all the same
        // This is 1 where the read-back uses a different command from the change, and 2 for
        // another user's password, whose read-back goes out under the same command as the change
        // itself.
        size_t sends;    // of that command, the read-back's included
        std::function<void(const std::string& tag)> change;
        std::function<void(const std::string& tag)> settled; // what shows once signed in again
        bool alsoPastTheOverlay = false; // each page kind once past the 120 s: stepping them costs frames
    };
    AccountData* store = AccountData::getInstance();
    std::string code; // the add-user form's, or the contact's code before a reset
    // The tag differs from run to run, which makes the values differ too: run 1 types "09001" and
    // run 2 "09002". A value left by an earlier run can therefore never pass for the one just
    // sent.
    const auto editContact = [this](const std::string& tag) {
        openContact(50);
        auto* contact = page<UpdateContactInfo>();
        ASSERT_NE(contact, nullptr);
        type(rowNamed(contact->getListView(), kTextPhone), "0900" + tag);
        type(rowNamed(contact->getListView(), kTextMobile), "0700" + tag);
        ASSERT_TRUE(contact->checkInfo());
    };
    const auto editAccount = [this](const std::string& tag) {
        profile::openAccountInfo();
        settle();
        auto* own = page<UpdateAccountInfo>();
        ASSERT_NE(own, nullptr);
        type(rowNamed(own->getListView(), kTextMobile), "0600" + tag);
        ASSERT_TRUE(own->checkInfo());
    };
    const auto addUser = [this, &code](const std::string& username) {
        // The class name is needed: inside this lambda the bare name addUser means the variable
        // being initialised, not the fixture's method.
        ProfilePagesInputGLTest::addUser(username, "evepass1", &code);
    };
    const auto resetContactCode = [this, store, &code](const std::string&) {
        openContact(50);
        auto* contact = page<UpdateContactInfo>();
        ASSERT_NE(contact, nullptr);
        // Notes the code as it was before the reset. The checks need it both ways: a change that
        // was made must leave a different code, one that was never got must leave this one.
        code = store->getUserAuthCode(50);
        contact->authorizationCodeButtonCallback(nullptr);
        frame();
        ASSERT_NE(pageBox(contact), nullptr);
        clickOn(pageBox(contact)->getLeftButton()); // Reset
    };
    // Turns the switch over, whichever way it stands, so the result depends on the state left by
    // the case before.
    const auto switchCy = [this](const std::string&) {
        openContact(51);
        auto* contact = page<UpdateContactInfo>();
        ASSERT_NE(contact, nullptr);
        ASSERT_NE(contact->getActiveSwitch(), nullptr);
        contact->getListView()->jumpToBottom();
        frame();
        clickOn(contact->getActiveSwitch()->getSwitch());
    };
    const auto cySwitchShows = [this](bool wanted) {
        ASSERT_NE(page<UpdateContactInfo>(), nullptr);
        EXPECT_EQ(page<UpdateContactInfo>()->getActiveSwitch()->getState(), wanted);
        EXPECT_EQ(fakeUser(51)["is_activated"].asInt() != 0, wanted) << "as the server holds it";
    };
    const auto removeCy = [this](const std::string&) { removeContact51(); };
    // Insists on two devices and signs out the second. Once that has been carried out this step
    // cannot be run again, so the case where the server never got it has to come first.
    const auto removePhone = [this](const std::string&) {
        profile::openDevices(kSignedInUser);
        settle();
        auto* devices = page<UpdateDeviceAuthView>();
        ASSERT_NE(devices, nullptr);
        ASSERT_EQ(devices->getListView()->getItems().size(), 2u);
        clickOn(dynamic_cast<DeviceAuthItem*>(devices->getListView()->getItems().at(1))->getDeleteButton());
    };
    // Asks the service and not the page, so that the two can be compared. Device 3001 is the one
    // that removePhone signs out.
    const auto phoneListed = [this] {
        for (const Json::Value& device : service.loggedInDevices()) {
            if (device["addr_id"].asInt() == 3001) {
                return true;
            }
        }
        return false;
    };
    // Looks a user up by name because the number given to a new user depends on how many were
    // added before. Without a match it returns a null value, which the checks test with isNull().
    const auto userNamed = [this](const std::string& username) {
        for (const Json::Value& user : service.users()) {
            if (user["username"].asString() == username) {
                return user;
            }
        }
        return Json::Value();
    };
    // Expects the connection message in particular and rules out the general one, so that a page
    // showing any box at all does not pass.
    const auto saysFailed = [this] {
        EXPECT_TRUE(boxShows(text(kTextCannotConnect)));
        EXPECT_FALSE(boxShows(text(kTextOopsTryAgain)));
    };
    const auto saysNothing = [this] { EXPECT_EQ(sceneChild("PopListView"), nullptr) << "no word of failure"; };
    // The order matters, as all runs share one service. User 51 is switched on before the lost
    // attempt to switch her off, and her removal comes last. The five cases marked for the second
    // pass run after she and the second device are gone, so they may use only user 50, the own
    // account and new users.
    const Case cases[] = {
        {"contact's phone and mobile, made", FRAME_CMD_USER_SET_INFO, true, 1, editContact,
         [&](const std::string& tag) {
             EXPECT_EQ(fakeUser(50)["phone"].asString(), "0900" + tag);
             EXPECT_EQ(fakeUser(50)["mobile"].asString(), "0700" + tag);
             EXPECT_NE(page<Main>(), nullptr) << "home, as on the answer";
             saysNothing();
         },
         true},
        {"contact's phone and mobile, never got", FRAME_CMD_USER_SET_INFO, false, 1, editContact,
         [&](const std::string& tag) {
             EXPECT_NE(fakeUser(50)["phone"].asString(), "0900" + tag);
             auto* contact = page<UpdateContactInfo>();
             ASSERT_NE(contact, nullptr) << "the form stays";
             EXPECT_EQ(rowNamed(contact->getListView(), kTextPhone)->getEditBoxText(), "0900" + tag);
             saysFailed();
         }},
        {"account information, made", FRAME_CMD_USER_SET_INFO, true, 1, editAccount,
         [&](const std::string& tag) {
             EXPECT_EQ(fakeUser(kSignedInUser)["mobile"].asString(), "0600" + tag);
             EXPECT_NE(page<UserInfoList>(), nullptr) << "the list, as on the answer";
             saysNothing();
         }},
        {"account information, never got", FRAME_CMD_USER_SET_INFO, false, 1, editAccount,
         [&](const std::string& tag) {
             EXPECT_NE(fakeUser(kSignedInUser)["mobile"].asString(), "0600" + tag);
             auto* own = page<UpdateAccountInfo>();
             ASSERT_NE(own, nullptr) << "the form stays";
             EXPECT_EQ(rowNamed(own->getListView(), kTextMobile)->getEditBoxText(), "0600" + tag);
             saysFailed();
         },
         true},
        {"another user's password, made", FRAME_CMD_USER_SET_PASSWORD, true, 2,
         [this](const std::string& tag) {
             profile::openPassword(50);
             frames(2);
             auto* form = page<UpdatePassword>();
             ASSERT_NE(form, nullptr);
             type(form->getEditCell(1), "annpass" + tag);
             type(form->getEditCell(2), "annpass" + tag);
             form->submitCallback(nullptr);
         },
         [&](const std::string& tag) {
             EXPECT_EQ(fakeUser(50)["password"].asString(), "annpass" + tag);
             EXPECT_NE(page<UpdateContactInfo>(), nullptr) << "her page, as on the answer";
             saysNothing();
         },
         true},
        {"a new user, made", FRAME_CMD_USER_ADD, true, 1, [&](const std::string& tag) { addUser("eve" + tag); },
         [&](const std::string& tag) {
             const Json::Value added = userNamed("eve" + tag);
             ASSERT_FALSE(added.isNull());
             EXPECT_EQ(store->getUserAuthCode(added["id"].asInt()), code) << "the form's code kept for her";
             EXPECT_NE(page<UserInfoList>(), nullptr) << "the list, as on the answer";
             saysNothing();
         },
         true},
        {"a new user, never got", FRAME_CMD_USER_ADD, false, 1, [&](const std::string& tag) { addUser("fay" + tag); },
         [&](const std::string& tag) {
             EXPECT_TRUE(userNamed("fay" + tag).isNull());
             auto* form = page<AddUsers>();
             ASSERT_NE(form, nullptr) << "the form stays, to be sent again";
             EXPECT_EQ(form->getAuthCodeCell()->getEditBoxText(), code);
             saysFailed();
         }},
        {"a name already another's, who has no code", FRAME_CMD_USER_ADD, true, 1,
         [&](const std::string&) { addUser("dee"); },
         [&](const std::string&) {
             // The name belongs to user 52 already, so the read-back does find a user called
             // "dee". Finding the name is thus no proof that this form added her, and storing the
             // form's code under 52 would show a code that does not fit.
             EXPECT_EQ(store->getUserAuthCode(52), "") << "the form's code is not hers";
             EXPECT_NE(page<AddUsers>(), nullptr);
             saysFailed();
         }},
        {"contact's new code, made", FRAME_CMD_USER_SET_AUTH_KEY, true, 1, resetContactCode,
         [&](const std::string&) {
             const std::string kept = store->getUserAuthCode(50);
             EXPECT_NE(kept, code);
             EXPECT_TRUE(profile::codeFitsKey(kept, fakeUser(50)["auth_key"].asString())) << "the new code kept";
             ASSERT_NE(page<UpdateContactInfo>(), nullptr);
             EXPECT_EQ(page<UpdateContactInfo>()->getAuthCodeText(), kept);
             saysNothing();
         }},
        {"contact's new code, never got", FRAME_CMD_USER_SET_AUTH_KEY, false, 1, resetContactCode,
         [&](const std::string&) {
             // The reset makes a new code before the server's answer is known. As the server still
             // holds the key of the old one, the old code must survive, or no valid copy would be
             // left.
             EXPECT_EQ(store->getUserAuthCode(50), code) << "the code the server holds kept";
             ASSERT_NE(page<UpdateContactInfo>(), nullptr);
             EXPECT_EQ(page<UpdateContactInfo>()->getAuthCodeText(), code);
             saysFailed();
         },
         true},
        {"an activation, made", FRAME_CMD_USER_SET_ACTIVATED, true, 1, switchCy,
         [&](const std::string&) {
             cySwitchShows(true); // Cy was inactive
             saysNothing();
         }},
        {"a deactivation, never got", FRAME_CMD_USER_SET_ACTIVATED, false, 1, switchCy,
         [&](const std::string&) {
             // The press meant to switch her off, but the server never got it, so the switch has
             // to go back to on to agree with the record.
             cySwitchShows(true);
             saysFailed();
         }},
        {"a removal, never got", FRAME_CMD_USER_REMOVE, false, 1, removeCy,
         [&](const std::string&) {
             EXPECT_FALSE(fakeUser(51).isNull());
             EXPECT_NE(page<UpdateContactInfo>(), nullptr) << "her page stays";
             saysFailed();
         }},
        {"a device signed out, never got", FRAME_CMD_USER_DEVICE_REMOVE, false, 1, removePhone,
         [&](const std::string&) {
             EXPECT_TRUE(phoneListed());
             ASSERT_NE(page<UpdateDeviceAuthView>(), nullptr);
             EXPECT_EQ(page<UpdateDeviceAuthView>()->getDeviceList().size(), 2u) << "as the server holds them";
             saysFailed();
         }},
        {"a device signed out, made", FRAME_CMD_USER_DEVICE_REMOVE, true, 1, removePhone,
         [&](const std::string&) {
             EXPECT_FALSE(phoneListed());
             ASSERT_NE(page<UpdateDeviceAuthView>(), nullptr);
             EXPECT_EQ(page<UpdateDeviceAuthView>()->getDeviceList().size(), 1u);
             EXPECT_EQ(page<UpdateDeviceAuthView>()->getListView()->getItems().size(), 1u);
             saysNothing();
         }},
        {"a removal, made", FRAME_CMD_USER_REMOVE, true, 1, removeCy,
         [&](const std::string&) {
             EXPECT_TRUE(fakeUser(51).isNull());
             EXPECT_NE(page<UserInfoList>(), nullptr) << "the list, as on the answer";
             saysNothing();
         }},
    };
    qel::EventCustonListenerManager& bus = *qel::EventCustonListenerManager::getInstance();
    uint64_t connection = 300;
    store->saveUserAuthCode(52, "");
    int run = 0;
    for (const bool pastTheOverlay : {false, true}) {
        for (const Case& c : cases) {
            if (pastTheOverlay && !c.alsoPastTheOverlay) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + (pastTheOverlay ? ", past the overlay's time" : ", within it"));
            const std::string tag = std::to_string(++run);
            loseTheAnswerOf(c.lost, c.carriedOut);
            bus.enterConnection(++connection);
            // The recorded frames are not emptied between these runs, so the checks count from
            // here and not from zero.
            const size_t sentBefore = seam.count(c.lost);
            c.change(tag);
            settle();
            ASSERT_EQ(seam.count(c.lost), sentBefore + 1);
            bus.leaveConnection(connection);
            bus.enterConnection(++connection);
            settle();
            EXPECT_NE(sceneChild("loading"), nullptr) << "the overlay stays while the outcome is unknown";
            EXPECT_EQ(sceneChild("PopListView"), nullptr);
            if (pastTheOverlay) {
                // One second more than the overlay's 120. The overlay must go by itself, but a
                // time-out tells nothing about the outcome, so no failure may be shown yet; the
                // read-back after the sign-in still decides.
                idle(121);
                EXPECT_EQ(sceneChild("loading"), nullptr) << "gone at its time-out";
                EXPECT_EQ(sceneChild("PopListView"), nullptr) << "without saying the change failed";
            }
            seam.replyWith([this](const RecordingSession::Frame& frame) { return answer(frame); });
            seam.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
            settle();
            settle();
            EXPECT_EQ(sceneChild("loading"), nullptr);
            c.settled(tag);
            // Compares the total after everything has settled. A page that repeated its change
            // after the sign-in would add one more frame here, even if the server's record looked
            // right.
            EXPECT_EQ(seam.count(c.lost), sentBefore + c.sends) << "nothing sent again";
            closeBox();
        }
    }
}

// A page whose own load went with the connection: the "Cannot connect"
// box at the drop, and once signed in again while the page is shown its
// load is asked again and the page shows what the server holds.
TEST_F(ProfilePagesInputGLTest, APageWhoseLoadWentWithTheConnectionLoadsOnceSignedInAgain) {
    // Loads differ from changes in one way: nothing on the server depends on them. The page can
    // therefore say at once that it cannot connect, and later simply ask again.
    struct Case {
        const char* name;
        uint8_t load;
        std::function<void()> open;
        std::function<void()> shows;
    };
    const auto openUserList = [this] {
        LoadMiddlePart(shell::registry().userListPage(WINSIZE), "UserInfoList", "Contacts", true);
    };
    const Case cases[] = {
        {"the user list", FRAME_CMD_USER_GET_LIST, openUserList,
         [this] {
             ASSERT_NE(page<UserInfoList>(), nullptr);
             EXPECT_EQ(page<UserInfoList>()->getUserDataList().size(), 4u);
             EXPECT_TRUE(nodeShows(page<UserInfoList>()->getListView(), "Ann Able"));
         }},
        {"a contact's page", FRAME_CMD_USER_GET_INFO, [] { profile::openContactInfo(50); },
         [this] {
             ASSERT_NE(page<UpdateContactInfo>(), nullptr);
             EXPECT_EQ(rowNamed(page<UpdateContactInfo>()->getListView(), kTextPhone)->getEditBoxText(), "0800");
         }},
        {"the devices page", FRAME_CMD_USER_DEVICE_LIST, [] { profile::openDevices(kSignedInUser); },
         [this] {
             ASSERT_NE(page<UpdateDeviceAuthView>(), nullptr);
             EXPECT_EQ(page<UpdateDeviceAuthView>()->getDeviceList().size(), 2u);
         }},
    };
    qel::EventCustonListenerManager& bus = *qel::EventCustonListenerManager::getInstance();
    uint64_t connection = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is false because a load has nothing for the server to carry out.
        loseTheAnswerOf(c.load, false);
        bus.enterConnection(++connection);
        c.open();
        settle();
        // Exactly one, counted from an empty record, as each case ends by emptying it. The later
        // count of 2 then means one repeat and no more.
        ASSERT_EQ(seam.count(c.load), 1u);
        bus.leaveConnection(connection);
        bus.enterConnection(++connection);
        settle();
        EXPECT_TRUE(boxShows(text(kTextCannotConnect)));
        closeBox();
        answerEverything();
        signInAgain();
        EXPECT_EQ(seam.count(c.load), 2u) << "asked again";
        EXPECT_EQ(sceneChild("loading"), nullptr);
        EXPECT_EQ(sceneChild("PopListView"), nullptr);
        c.shows();
        // A second sign-in must not load again: the repeat belongs to a load that is still owed,
        // and that was settled the first time.
        signInAgain();
        EXPECT_EQ(seam.count(c.load), 2u) << "once";
        seam.take();
    }
}

// An added user whose answer went with the connection, and after the
// sign-in a read-back (the list) that is never answered, the connection
// kept: the list is asked once for the sign-in, under the page's checking
// sign (no overlay), and the form is the person's again. Done pressed again
// reads the list first, without a refusal, and adds no second user: with
// the list still unanswered the back arrow works; answered, it finds her
// added and goes on as on the answer.
TEST_F(ProfilePagesInputGLTest, AReadBackNeverAnsweredIsAskedOncePerSignInAndTheFormStaysUsable) {
    qel::EventCustonListenerManager& bus = *qel::EventCustonListenerManager::getInstance();
    uint64_t connection = 950;
    for (const bool backArrow : {false, true}) {
        SCOPED_TRACE(backArrow ? "left by the back arrow" : "read back at the next sign-in");
        // Each round needs a name of its own, because the user of the first round is still on the
        // service when the second begins.
        const std::string username = backArrow ? "gil" : "hal";
        openList();
        profile::openAddUser();
        frames(2);
        auto* form = page<AddUsers>();
        ASSERT_NE(form, nullptr);
        type(form->getUsernameCell(), username);
        type(form->getPasswordCell(), "halpass1");
        // Set after the form is open, so the list page before it was still loaded normally.
        loseTheAnswerOf(FRAME_CMD_USER_ADD, true);
        bus.enterConnection(++connection);
        form->addContactInfoCallback(nullptr);
        settle();
        bus.leaveConnection(connection);
        bus.enterConnection(++connection);
        settle();
        // From here the add command would be answered again and the list is what stays silent. A
        // second add sent by mistake would thus be carried out and counted.
        loseTheAnswerOf(FRAME_CMD_USER_GET_LIST, false);
        const size_t listsBefore = seam.count(FRAME_CMD_USER_GET_LIST);
        signInAgain();
        EXPECT_EQ(seam.count(FRAME_CMD_USER_GET_LIST), listsBefore + 1);
        EXPECT_EQ(sceneChild("loading"), nullptr) << "no overlay of its own";
        ASSERT_NE(form->getChildByName("checking"), nullptr) << "the page shows the change is being checked";
        EXPECT_TRUE(form->getChildByName("checking")->isVisible());
        // More than three times the overlay's 120 seconds, on a connection that stays up. A
        // read-back repeated by a timer would show in the count that follows.
        idle(430);
        EXPECT_EQ(seam.count(FRAME_CMD_USER_GET_LIST), listsBefore + 1) << "asked once for the sign-in";
        EXPECT_EQ(sceneChild("loading"), nullptr);
        EXPECT_EQ(sceneChild("PopListView"), nullptr);
        ASSERT_EQ(page<AddUsers>(), form);

        // Only in this round may the list be answered before Done is pressed again. In the other
        // it stays silent, to show that the back arrow works even while the outcome is unknown.
        if (!backArrow) {
            answerEverything();
        }
        clickOn(form->getTopBar()->getRightButton()); // Done again
        EXPECT_FALSE(boxShows(text(kTextCannotConnect))) << "not refused";
        // At least, not exactly: once the list is answered the form goes on to the list page,
        // which asks for the list itself, so the number can rise further and ends at listsBefore +
        // 3 in that round.
        EXPECT_GE(seam.count(FRAME_CMD_USER_GET_LIST), listsBefore + 2) << "the list read first";
        settle();
        EXPECT_EQ(seam.count(FRAME_CMD_USER_ADD), 1u) << "no second add";
        if (backArrow) {
            clickOn(form->getTopBar()->getLeftButton());
            settle();
            EXPECT_NE(page<UserInfoList>(), nullptr) << "the back arrow works";
        } else {
            settle();
            EXPECT_EQ(seam.count(FRAME_CMD_USER_GET_LIST), listsBefore + 3) << "read back, then the list";
            EXPECT_NE(page<UserInfoList>(), nullptr) << "on as on the answer";
            EXPECT_EQ(sceneChild("PopListView"), nullptr);
        }
        answerEverything();
        closeBox();
        seam.take();
    }
}

// A read-back answered with an error, or with a user list that cannot be
// read, says nothing of the change: no word of failure, the page kept, and
// a second add pressed or the next sign-in reads back again and settles it
// as the server holds it, the user added once.
TEST_F(ProfilePagesInputGLTest, AReadBackThatTellsNothingIsAskedAgainAtTheNextSignIn) {
    struct Case {
        const char* name;
        uint8_t lost;    // the command whose answer goes with the connection
        bool carriedOut; // whether the server took it all the same
        // Sent in place of the first user list after the sign-in. The three forms are a refusal, a
        // success without any list, and a success whose list is an object and not an array.
        const char* readBackAnswer;
        std::function<void()> change;
        std::function<bool()> pageKept;
        std::function<void()> settled; // once read back again
    };
    std::string code;
    // Returns a step with the name bound in. The name is copied because the parameter is gone by
    // the time the step runs, while code is held by reference so that userAdded sees what the form
    // showed.
    const auto addUser = [this, &code](const std::string& username) {
        return [this, &code, username] { ProfilePagesInputGLTest::addUser(username, "pass1234", &code); };
    };
    const auto removeCy = [this] { removeContact51(); };
    const auto userAdded = [this, &code] {
        EXPECT_NE(page<UserInfoList>(), nullptr) << "on as on the answer";
        EXPECT_EQ(sceneChild("PopListView"), nullptr) << "no word of failure";
        const std::vector<RecordingSession::Frame> adds = seam.frames(FRAME_CMD_USER_ADD);
        ASSERT_EQ(adds.size(), 1u) << "added once";
        bool kept = false;
        // The new user's number is not known in advance, so a range that starts at 50 is searched.
        // A match needs the number, the kept code and the name from the recorded request to agree;
        // a code filed under the wrong user does not count.
        for (int id = 50; id < 70; ++id) {
            kept = kept || (!fakeUser(id).isNull() && AccountData::getInstance()->getUserAuthCode(id) == code &&
                            fakeUser(id)["username"].asString() ==
                                QelUtils::getJsonFromString(adds[0].payload)["username"].asString());
        }
        EXPECT_TRUE(kept) << "the form's code kept for the added user";
    };
    const Case cases[] = {
        {"an added user, the list refused", FRAME_CMD_USER_ADD, true, R"({"status":0,"message":"busy"})",
         addUser("ivy"), [this] { return page<AddUsers>() != nullptr; }, userAdded},
        {"an added user, a list that cannot be read", FRAME_CMD_USER_ADD, true, R"({"status":1})", addUser("jon"),
         [this] { return page<AddUsers>() != nullptr; }, userAdded},
        {"a removal never got, a list that cannot be read", FRAME_CMD_USER_REMOVE, false,
         R"({"status":1,"userList":{}})", removeCy, [this] { return page<UpdateContactInfo>() != nullptr; },
         [this] {
             EXPECT_FALSE(fakeUser(51).isNull()) << "not removed";
             EXPECT_NE(page<UpdateContactInfo>(), nullptr) << "the page stays";
             EXPECT_TRUE(boxShows(text(kTextCannotConnect)));
         }},
    };
    qel::EventCustonListenerManager& bus = *qel::EventCustonListenerManager::getInstance();
    uint64_t connection = 960; // between the tests around it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seam.take();
        loseTheAnswerOf(c.lost, c.carriedOut);
        bus.enterConnection(++connection);
        c.change();
        settle();
        ASSERT_EQ(seam.count(c.lost), 1u);
        bus.leaveConnection(connection);
        bus.enterConnection(++connection);
        settle();
        bool told = false;
        // Spoils the first list and answers all later ones properly. The replier refers to told
        // and to the current case, which end with this round of the loop, so it has to be replaced
        // before the round is over.
        seam.replyWith([this, &c, &told](const RecordingSession::Frame& frame) -> std::optional<std::string> {
            if (frame.cmd == FRAME_CMD_USER_GET_LIST && !told) {
                told = true;
                return std::string(c.readBackAnswer);
            }
            return answer(frame);
        });
        const size_t listsBefore = seam.count(FRAME_CMD_USER_GET_LIST);
        signInAgain();
        // Without this the case could pass although no read-back had been made and no spoiled
        // answer ever reached the page.
        ASSERT_TRUE(told);
        EXPECT_EQ(sceneChild("PopListView"), nullptr) << "no word of failure";
        EXPECT_EQ(sceneChild("loading"), nullptr);
        EXPECT_TRUE(c.pageKept()) << "the page as it was";
        // The added user can be settled in two ways, by pressing Done again or at the next
        // sign-in, and the press is tried here. The removal has no such press and waits for the
        // sign-in.
        if (c.lost == FRAME_CMD_USER_ADD) {
            clickOn(page<AddUsers>()->getTopBar()->getRightButton()); // Done again
            EXPECT_FALSE(boxShows(text(kTextCannotConnect))) << "read back first, not refused";
            settle();
        }
        EXPECT_EQ(seam.count(c.lost), 1u) << "nothing sent again";
        signInAgain();
        EXPECT_GT(seam.count(FRAME_CMD_USER_GET_LIST), listsBefore + 1) << "read back again";
        c.settled();
        closeBox();
        answerEverything();
        seam.take();
    }
}

// The account page saved as the back end stops: past the overlay's time a
// press on "Security code" opens no password prompt (it would be taken
// away, half typed, when the read-back goes on to the user list); once
// signed in again the save is read back and the page goes on.
TEST_F(ProfilePagesInputGLTest, WhileASaveIsCheckedTheAccountPageOpensNoStep) {
    // While a save is in doubt the page may be replaced at any moment by the read-back, so it must
    // not start a step in which something is typed. The overlay protects it for the first 120
    // seconds only; after that the page itself has to refuse.
    qel::EventCustonListenerManager& bus = *qel::EventCustonListenerManager::getInstance();
    profile::openAccountInfo();
    settle();
    auto* own = page<UpdateAccountInfo>();
    ASSERT_NE(own, nullptr);
    type(rowNamed(own->getListView(), kTextMobile), "0611");
    loseTheAnswerOf(FRAME_CMD_USER_SET_INFO, true);
    bus.enterConnection(980);
    ASSERT_TRUE(own->checkInfo());
    settle();
    bus.leaveConnection(980);
    bus.enterConnection(981);
    // Past the overlay's 120 seconds, so the click below reaches the page and it is the page that
    // refuses.
    idle(122);
    EXPECT_EQ(sceneChild("loading"), nullptr);
    own->getListView()->jumpToBottom();
    frame();
    Node* codeRow = own->getListView()->getChildByName(text(kTextSecurityCode));
    ASSERT_NE(codeRow, nullptr);
    clickOn(codeRow);
    EXPECT_TRUE(boxShows(text(kTextCannotConnect)));
    EXPECT_EQ(own->getViewState(), UpdateAccountInfo::kInfoList) << "no password prompt";
    closeBox();
    answerEverything();
    signInAgain();
    EXPECT_EQ(fakeUser(kSignedInUser)["mobile"].asString(), "0611");
    EXPECT_NE(page<UserInfoList>(), nullptr) << "the list, as on the answer";
    EXPECT_EQ(sceneChild("PopListView"), nullptr);
    // The save was carried out the first time; settling it means reading it back, not sending it
    // again.
    EXPECT_EQ(seam.count(FRAME_CMD_USER_SET_INFO), 1u);
}

// Needs no window and so runs without the fixture. The first read finds the code in the plain
// settings, returns it and moves it; the second returns the same code although the plain entry is
// gone, which shows where it now lives.
TEST(ProfileSecretsTest, AnOldPlainCodeMovesToTheSecretStore) {
    AccountData* store = AccountData::getInstance();
    // Set before anything else, as codes are kept per account and this test has no signed-in
    // account from a fixture.
    store->setAccountId(kAccountId);
    UserDefault::getInstance()->setStringForKey("9-77", "PlainCode234");
    UserDefault::getInstance()->flush();
    EXPECT_EQ(store->getUserAuthCode(77), "PlainCode234");
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("9-77", ""), "");
    EXPECT_EQ(store->getUserAuthCode(77), "PlainCode234");
    // Both stores outlast this test, so the moved code is erased again.
    store->saveUserAuthCode(77, "");
}

} // namespace
} // namespace tess::test
