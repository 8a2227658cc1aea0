/*
 * Edits the signed-in user's own record and shows or replaces that user's security code. One list
 * serves two views, the contact rows and a password prompt; building either removes the other's
 * rows, so the row pointers are cleared with them. The record comes from the server's answer and,
 * by a comparison in each update, from the account store; both go through takeRecord into the
 * member texts and the visible rows. Done checks the rows and sends them. The code is reached
 * through the prompt and a confirmed password, and a new code enters the store only once the
 * server is known to hold its key.
 */
#include "app/profile/UpdateAccountInfo.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/LogMask.h"
#include "app/profile/ProfileCommands.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIEditBox.h"
#include "engine/ui/UIListView.h"

#include <tuple>

namespace {

constexpr float kRowHeight = 100;
// A spacer of this share stands above the password row: a page 1000 high gets one of 330.
constexpr float kPromptTop = 0.33f; // of the page's height
constexpr float kPromptGap = 20;

} // namespace

UpdateAccountInfo* UpdateAccountInfo::create(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) UpdateAccountInfo(), size);
}

bool UpdateAccountInfo::init(tess::Size size) {
    // Has to come first, since it sets the list and the bar that loadLayout fills.
    if (!initFrame(size, kTextEditAccountTitle, [this] { (void)checkInfo(); })) {
        return false;
    }
    AccountData* account = AccountData::getInstance();
    const int userId = account->getUserId();
    const std::string kept = account->getUserAuthCode(userId);
    if (kept.empty()) {
        codeText = profile::text(kTextCodeNotSavedLocally);
    } else if (profile::codeFitsKey(kept, account->getUserAuthKey())) {
        codeText = kept;
    } else {
        // With the kept code emptied, the next opening takes the first branch, unless a new code
        // has been kept by then.
        account->saveUserAuthCode(userId, ""); // replaced elsewhere: the server's key is another code's
        codeText = profile::text(kTextSecurityCodeUpdated);
    }
    loadLayout();
    return true;
}

void UpdateAccountInfo::onEnter() {
    ProfilePage::onEnter();
    // Taken before updates start, or the first update would compare with an empty or earlier
    // snapshot and report a sign-in that did not happen.
    m_signedInRecord = signedInRecord();
    scheduleUpdate();
    // On the first entry the rows are still empty, as init makes them without texts; this answer
    // fills them through takeRecord.
    ask(FRAME_CMD_USER_GET_INFO, profile::kEmptyBody, toPage(), AskStyle::loading());
}

void UpdateAccountInfo::onExit() {
    // No comparison runs off the stage. The next onEnter takes a new snapshot and asks the server
    // again.
    unscheduleUpdate();
    ProfilePage::onExit();
}

profile::ContactRecord UpdateAccountInfo::signedInRecord() {
    const strUser_Data_REQ user = AccountData::getInstance()->getUserInfo();
    return {user.first_name, user.last_name, user.phone, user.mobile, user.email, user.username};
}

void UpdateAccountInfo::update(float /*dt*/) {
    // A sign-in brings the signed-in user's record again: the rows left
    // as they were show it, and what Done sends is the person's own
    // change over it.
    const profile::ContactRecord now = signedInRecord();
    // The tuples hold references, so the records are compared field by field without copying. Both
    // outlive the comparison.
    const auto texts = [](const profile::ContactRecord& record) {
        return std::tie(record.firstName, record.lastName, record.phone, record.mobile, record.email,
                        record.username);
    };
    // The store is compared with its own last state and not with the member texts. A server answer
    // that differs from the store is therefore not undone by the next update.
    if (texts(now) == texts(m_signedInRecord)) {
        return;
    }
    // Moves the snapshot on so that one sign-in is taken once and not again at each following
    // update.
    m_signedInRecord = now;
    takeRecord(now);
    tess::log("UpdateAccountInfo: the user's record as a sign-in brought it");
}

void UpdateAccountInfo::takeRecord(const profile::ContactRecord& record) {
    firstName = record.firstName;
    lastName = record.lastName;
    phone = record.phone;
    mobile = record.mobile;
    email = record.email;
    username = record.username;
    // The password prompt has no contact rows. The member texts still take the record there, and
    // fillRows shows them when the list returns.
    if (viewState == kInfoList) {
        (void)contactRows.follow(record);
    }
}

void UpdateAccountInfo::loadLayout() {
    viewState = kInfoList;
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    // Pointed to an item just removed; showCodeViewCallback tests it for null.
    passwordField = nullptr;
    if (m_topBar != nullptr) {
        // Brings back the Done button that the password prompt hides.
        m_topBar->setRightButtonVisiable(true);
        m_topBar->setTitle(profile::text(kTextEditAccountTitle));
    }
    const float width = getContentSize().width;
    using profile::pushEditRow;
    using profile::pushLine;
    firstNameRow = pushEditRow(m_listView, width, "account-name-icon.png", kTextFirstName, false);
    pushLine(m_listView, width);
    lastNameRow = pushEditRow(m_listView, width, "account-name-icon.png", kTextLastName, false);
    pushLine(m_listView, width);
    phoneRow = pushEditRow(m_listView, width, profile::kPhoneIcon, kTextPhone, false);
    pushLine(m_listView, width);
    mobileRow = pushEditRow(m_listView, width, profile::kMobileIcon, kTextMobile, false);
    profile::pushBand(m_listView);
    emailRow = pushEditRow(m_listView, width, "account-mail-icon.png", kTextAccountEmail, true);
    pushLine(m_listView, width);
    usernameRow = pushEditRow(m_listView, width, "account-name2-icon.png", kTextUsername, false);
    pushLine(m_listView, width);
    // Has to follow the making of all six rows. It hands over the new pointers with their empty
    // texts as the starting point, so that the next record can fill them.
    contactRows.take(rows());
    passwordButton = profile::pushButtonRow(m_listView, width, "account-password-icon.png", kTextPasswordRow,
                                            [this](tess::Ref* sender) { passwordButtonCallback(sender); });
    devicesButton = profile::pushButtonRow(m_listView, width, "account-password-icon.png", kTextAssociatedDevices,
                                           [this](tess::Ref* sender) { associatedButtonCallback(sender); });
    codeButton = profile::pushButtonRow(m_listView, width, "account-auth-code-icon.png", kTextSecurityCode,
                                        [this](tess::Ref* sender) { recoveryCodeButtonCallback(sender); });
    m_listView->refreshView();
}

std::array<UIEditInfoCellLayout*, profile::ContactRows::kRows> UpdateAccountInfo::rows() const {
    // The order must be that of ContactRows::Row, which pairs each row with a text of the record
    // by index alone.
    return {firstNameRow, lastNameRow, phoneRow, mobileRow, emailRow, usernameRow};
}

// Sets each row whatever it holds, so it belongs right after loadLayout, while the rows are new.
// Rows a person may have typed in go through follow instead.
void UpdateAccountInfo::fillRows() { contactRows.show(rows(), {firstName, lastName, phone, mobile, email, username}); }

profile::ContactFields UpdateAccountInfo::rowFields() const {
    auto textOf = [](UIEditInfoCellLayout* row) { return row != nullptr ? row->getEditBoxText() : std::string(); };
    // ContactFields is filled by position, with mobile before phone and username before email,
    // unlike the rows. All six are strings, so the compiler would not notice a swap.
    return profile::ContactFields{textOf(firstNameRow), textOf(lastNameRow), textOf(mobileRow),
                                  textOf(phoneRow),     textOf(usernameRow), textOf(emailRow)};
}

void UpdateAccountInfo::backCallback(tess::Ref*) {
    // From the prompt, back returns to the contact rows and stays on the page; from the rows it
    // leaves for the user list.
    if (viewState == kInfoList) {
        profile::openUserList();
    } else if (viewState == kPasswordPrompt) {
        loadLayout();
        fillRows();
    }
}

void UpdateAccountInfo::passwordButtonCallback(tess::Ref*) { profile::openPassword(-1); }

void UpdateAccountInfo::associatedButtonCallback(tess::Ref*) {
    profile::openDevices(AccountData::getInstance()->getUserId());
}

void UpdateAccountInfo::recoveryCodeButtonCallback(tess::Ref*) { loadPasswordView(); }

bool UpdateAccountInfo::checkInfo() {
    const profile::ContactFields fields = rowFields();
    // Zero means the form passes. Any other value is the number of the text to show, and nothing
    // is sent.
    if (const int problem = profile::accountProblem(fields.username, fields.email)) {
        profile::showBox(profile::text(problem));
        return false;
    }
    saveAccountInfoCallback(nullptr);
    return true;
}

void UpdateAccountInfo::saveAccountInfoCallback(tess::Ref*) {
    const profile::ContactFields fields = rowFields();
    ask(FRAME_CMD_USER_SET_INFO, profile::setInfoBody(AccountData::getInstance()->getUserId(), fields), toPage(),
        change([this, fields] {
            readBackUser(
                profile::kEmptyBody,
                [fields](const profile::UserInfo& info) { return profile::holdsContact(info, fields); },
                [] { profile::openUserList(); });
        }));
}

void UpdateAccountInfo::addAccountInfoCallback(tess::Ref*) {
    ask(FRAME_CMD_USER_ADD, profile::addUserBody(rowFields()), toPage());
}

void UpdateAccountInfo::loadPasswordView() {
    viewState = kPasswordPrompt;
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    // The rows went with the list's items, and these pointers must not outlive them. rowFields
    // reads a null row as "".
    firstNameRow = lastNameRow = phoneRow = mobileRow = emailRow = usernameRow = nullptr;
    contactRows.forget();
    passwordButton = devicesButton = codeButton = nullptr;
    if (m_topBar != nullptr) {
        // Done works on the contact rows, and without them it would find six empty texts.
        m_topBar->setRightButtonVisiable(false);
    }
    const float width = getContentSize().width;
    if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(width, kPromptTop * getContentSize().height))) {
        m_listView->pushBackCustomItem(spacer);
    }
    passwordField = UIEditInfoCellLayout::create5(tess::Size(width, kRowHeight),
                                                  profile::text(kTextPleaseInputPassword), "", "login_input_box.png");
    if (passwordField != nullptr) {
        passwordField->setName("Password");
        passwordField->setInputFlag(tess::ui::EditBox::InputFlag::PASSWORD);
        m_listView->pushBackCustomItem(passwordField);
    }
    if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(width, kPromptGap))) {
        m_listView->pushBackCustomItem(spacer);
    }
    if (BottomButton* bar = BottomButton::create(tess::Size(width, BUTTON_MARGIN), "", profile::text(kTextNext),
                                                 nullptr, [this](tess::Ref* sender) { showCodeViewCallback(sender); })) {
        bar->setName("Next");
        m_listView->pushBackCustomItem(bar);
    }
    m_listView->refreshView();
}

void UpdateAccountInfo::showCodeViewCallback(tess::Ref*) {
    // An empty password sends nothing and shows nothing; the prompt simply stays.
    if (passwordField == nullptr || passwordField->getEditBoxText().empty()) {
        return;
    }
    ask(FRAME_CMD_USER_VERIFY_PASSWORD, profile::verifyPasswordBody(passwordField->getEditBoxText()), toPage());
}

void UpdateAccountInfo::loadRecoveryCodeView() {
    // The contact rows are rebuilt first, so the box stands over them and closing it leaves the
    // normal page. loadLayout makes the rows empty, hence fillRows after it.
    loadLayout();
    fillRows();
    profile::showCodeBox(this, kTextSecurityCode, codeText, [this] { resetCode(); });
}

void UpdateAccountInfo::resetCode() {
    const std::string code = QelUtils::generateAuthCode();
    const std::string key = profile::userAuthKey(code, AccountData::getInstance()->getCameraKey());
    // userAuthKey gives "" when the camera key is not 16 bytes. Leaving here, before any member is
    // changed, keeps the shown code as it was.
    if (key.empty()) {
        tess::log("The account has no camera key to protect a new code with: nothing sent");
        return;
    }
    // The members serve the ordinary answer in onServerFrameEvent. The read-back carries its own
    // copies, because another reset may replace the members before it runs.
    pendingCode = code;
    pendingKey = key;
    // codeText changes before the server has answered, so the earlier text is kept for the
    // read-back to restore if the server does not hold the new key.
    const std::string shownBefore = codeText;
    codeText = pendingCode;
    ask(FRAME_CMD_USER_SET_AUTH_KEY, profile::setAuthKeyBody(AccountData::getInstance()->getUserId(), pendingKey),
        toPage(), change([this, code, key, shownBefore] {
            readBackUser(
                profile::kEmptyBody,
                [code](const profile::UserInfo& info) { return profile::codeFitsKey(code, info.authKey); },
                [this, code, key] { keepNewCode(code, key); }, [this, shownBefore] { codeText = shownBefore; });
        }));
}

// Both ways to a confirmed code end here: the ordinary answer and the read-back after a lost one.
void UpdateAccountInfo::keepNewCode(const std::string& code, const std::string& key) {
    AccountData* account = AccountData::getInstance();
    account->saveUserAuthCode(account->getUserId(), code);
    // The server now holds this code's key: so does the store, or the
    // next opening would take the only copy of the code for a stale one.
    account->setUserAuthKey(key);
    // Leads back to the password prompt; once the password is confirmed again, the box shows the
    // new code from codeText.
    recoveryCodeButtonCallback(nullptr);
}

void UpdateAccountInfo::onServerFrameEvent(const netlink::Reply& reply) {
    switch (reply.cmd) {
    case FRAME_CMD_USER_GET_INFO:
        if (!reply.ok()) {
            profile::showBox(reply.message);
            break;
        }
        {
            const profile::UserInfo info = profile::readUserInfo(reply.json);
            takeRecord({info.firstName, info.lastName, info.phone, info.mobile, info.email, info.username});
        }
        tess::log("User name has been Modified...info form Server%s%s", firstName.c_str(), lastName.c_str());
        break;
    case FRAME_CMD_USER_SET_INFO:
        // After a refusal the page stays open with the rows as typed, ready for another Done.
        if (!reply.ok()) {
            profile::showBox(reply.message);
            break;
        }
        tess::log("----------response--FRAME_CMD_SET_USER_INFO%s", maskSecretsForLog(reply.payload).c_str());
        profile::openUserList();
        break;
    case FRAME_CMD_USER_VERIFY_PASSWORD:
        // Needs status 1 as well as a true "isVerified", so a refused or unreadable reply takes
        // the other branch too.
        if (profile::isVerified(reply)) {
            loadRecoveryCodeView();
        } else {
            profile::showBox(profile::text(kTextPasswordInvalid));
        }
        break;
    case FRAME_CMD_USER_SET_AUTH_KEY: // the new code
        if (!reply.ok()) {
            // Replaces the new code put there by resetCode, so the box does not go on showing a
            // code the server refused.
            codeText = reply.message;
            profile::showBox(reply.message);
            break;
        }
        keepNewCode(pendingCode, pendingKey);
        break;
    default: // the 20 no control sends
        break;
    }
}
