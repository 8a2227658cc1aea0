#include "app/profile/AddUsers.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/profile/ProfileCommands.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIEditBox.h"

AddUsers* AddUsers::create(tess::Size size) { return tess::initAutoreleased(new (std::nothrow) AddUsers(), size); }

bool AddUsers::init(tess::Size size) {
    if (!initFrame(size, kTextAddContactTitle, [this] { addContactInfoCallback(nullptr); })) {
        return false;
    }
    loadView();
    return true;
}

void AddUsers::loadView() {
    const float width = getContentSize().width;
    using profile::pushEditRow;
    using profile::pushLine;
    firstNameCell = pushEditRow(m_listView, width, "account-name-icon.png", kTextFirstName, false);
    pushLine(m_listView, width);
    lastNameCell = pushEditRow(m_listView, width, "account-name-icon.png", kTextLastName, false);
    pushLine(m_listView, width);
    phoneCell = pushEditRow(m_listView, width, profile::kPhoneIcon, kTextPhone, false);
    pushLine(m_listView, width);
    mobileCell = pushEditRow(m_listView, width, profile::kMobileIcon, kTextMobile, false);
    pushLine(m_listView, width);
    emailCell = pushEditRow(m_listView, width, "account-mail-icon.png", kTextAccountEmail, false);
    profile::pushBand(m_listView);
    usernameCell = pushEditRow(m_listView, width, "account-name2-icon.png", kTextUsername, true);
    pushLine(m_listView, width);
    passwordCell = pushEditRow(m_listView, width, "account-password-icon.png", kTextPasswordRow, true);
    if (passwordCell != nullptr) {
        passwordCell->setInputFlag(tess::ui::EditBox::InputFlag::PASSWORD);
    }
    pushLine(m_listView, width);
    authCodeCell = pushEditRow(m_listView, width, "account-auth-code-icon.png", kTextAuthCodeRow, false);
    if (authCodeCell != nullptr) {
        authCodeCell->setEditBoxText(QelUtils::generateAuthCode());
        authCodeCell->setDisable(false);
    }
    pushLine(m_listView, width);
}

void AddUsers::backCallback(tess::Ref*) { profile::openUserList(); }

void AddUsers::addContactInfoCallback(tess::Ref*) {
    auto textOf = [](UIEditInfoCellLayout* cell) { return cell != nullptr ? cell->getEditBoxText() : std::string(); };
    profile::ContactFields fields{textOf(firstNameCell), textOf(lastNameCell), textOf(mobileCell),
                                  textOf(phoneCell),     textOf(usernameCell), textOf(emailCell)};
    const std::string password = textOf(passwordCell);
    if (const int problem = profile::addUserProblem(fields.username, password, fields.email)) {
        profile::showBox(profile::text(problem));
        return;
    }
    const std::string code = textOf(authCodeCell);
    if (code.size() < profile::kAuthCodeMinLength || code.size() > profile::kAuthCodeMaxLength) {
        tess::log("Auth code must be between 6 and 16 characters!");
        return;
    }
    const std::string key = profile::userAuthKey(code, AccountData::getInstance()->getCameraKey());
    if (key.empty()) {
        tess::log("The account has no camera key to hand to the new user: nothing sent");
        return;
    }
    ask(FRAME_CMD_USER_ADD, profile::addUserBody(fields, password, key), toPage(),
        change([this, username = fields.username, code] { findAddedUser(username, code); }));
}

void AddUsers::findAddedUser(const std::string& username, const std::string& code) {
    ask(FRAME_CMD_USER_GET_LIST, profile::kEmptyBody,
        [this, username, code](const netlink::Reply& reply) {
            if (!reply.json["userList"].isArray()) {
                readBackTellsNothing(); // no list to look in
                return;
            }
            const int userId = profile::listedUserId(reply.json, username);
            if (userId < 0) {
                // Not made: the form stays as it was, to be sent again (or
                // the add pressed meanwhile goes).
                if (!sendPressedChange()) {
                    profile::showBox(profile::text(kTextCannotConnect));
                }
                return;
            }
            // The name may be another's, or an earlier add's: the user is
            // the one this form added only when its key is the form's code's.
            readBackUser(
                profile::getInfoBody(userId),
                [code](const profile::UserInfo& info) { return profile::codeFitsKey(code, info.authKey); },
                [userId, code] {
                    tess::log("AddUsers: the user was added though the answer was lost");
                    AccountData::getInstance()->saveUserAuthCode(userId, code);
                    profile::openUserList();
                });
        },
        change([this, username, code] { findAddedUser(username, code); }));
}

void AddUsers::onServerFrameEvent(const netlink::Reply& reply) {
    if (reply.cmd != FRAME_CMD_USER_ADD) {
        return;
    }
    if (!reply.ok()) {
        profile::showBox(reply.message);
        return;
    }
    AccountData::getInstance()->saveUserAuthCode(reply.json["id"].asInt(),
                                                 authCodeCell != nullptr ? authCodeCell->getEditBoxText() : "");
    profile::openUserList();
}
