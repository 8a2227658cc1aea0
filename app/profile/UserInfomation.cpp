#include "app/profile/UserInfomation.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/LogMask.h"
#include "app/profile/ProfileCommands.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Scene.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"

namespace {

constexpr const char* kCodeReplaced = "Authorization code already update";
constexpr float kSpacerHeight = 20;

} // namespace

UpdateContactInfo* UpdateContactInfo::create(tess::Size size, int userId) {
    return tess::initAutoreleased(new (std::nothrow) UpdateContactInfo(), size, userId);
}

bool UpdateContactInfo::init(tess::Size size, int userId) {
    if (!initFrame(size, kTextEditContactTitle, [this] { (void)checkInfo(); })) {
        return false;
    }
    m_userId = userId;
    loadLayout();
    return true;
}

void UpdateContactInfo::loadLayout() {
    if (m_listView == nullptr) {
        return;
    }
    const float width = getContentSize().width;
    using profile::pushEditRow;
    using profile::pushLine;
    m_pFirstNameCell = pushEditRow(m_listView, width, "account-name-icon.png", kTextFirstName, false);
    pushLine(m_listView, width);
    m_pLastNameCell = pushEditRow(m_listView, width, "account-name-icon.png", kTextLastName, false);
    pushLine(m_listView, width);
    m_pPhoneCell = pushEditRow(m_listView, width, profile::kPhoneIcon, kTextPhone, false);
    pushLine(m_listView, width);
    m_pMobileCell = pushEditRow(m_listView, width, profile::kMobileIcon, kTextMobile, false);
    pushLine(m_listView, width);
    m_pEmailCell = pushEditRow(m_listView, width, "account-mail-icon.png", kTextAccountEmail, false);
    profile::pushBand(m_listView);
    m_pUsernameCell = pushEditRow(m_listView, width, "account-name2-icon.png", kTextUsername, true);
    pushLine(m_listView, width);
    m_contactRows.take({m_pFirstNameCell, m_pLastNameCell, m_pPhoneCell, m_pMobileCell, m_pEmailCell, m_pUsernameCell});
    m_pPasswordButton = profile::pushButtonRow(m_listView, width, "account-password-icon.png", kTextPasswordRow,
                                               [this](tess::Ref* sender) { passwordButtonCallback(sender); });
    m_pAssociatedButton = profile::pushButtonRow(m_listView, width, "account-password-icon.png", kTextAssociatedDevices,
                                                 [this](tess::Ref* sender) { associatedButtonCallback(sender); });
    if (profile::signedInIsAdmin()) {
        m_pAuthCodeButton =
            profile::pushButtonRow(m_listView, width, "account-password-icon.png", kTextAuthorizationCode,
                                   [this](tess::Ref* sender) { authorizationCodeButtonCallback(sender); });
        m_pActiveSwitch = ItemSwitchButtonStd::createItem(
            profile::text(kTextActive), [this](tess::Ref* sender) { switchUserActiveCallback(sender); }, false, "YES",
            "NO", "ListView/SwitchButton_BG.png", "ListView/SwitchButton_Btn.png");
        if (m_pActiveSwitch != nullptr) {
            m_pActiveSwitch->setName("Active");
            m_listView->pushBackCustomItem(m_pActiveSwitch);
        }
        pushLine(m_listView, width);
        if (tess::ui::Button* remove = tess::ui::Button::create()) {
            remove->setName("DeleteContact");
            remove->setScale9Enabled(true);
            remove->setAnchorPoint(tess::Vec2(0, 0.5f));
            remove->setContentSize(tess::Size(m_listView->getContentSize().width, BUTTON_HIGHT));
            remove->setTitleFontSize(app_size_large);
            remove->setTitleFontName(FONT_Regular);
            remove->setTitleColor(AppFontColor);
            remove->setTitleText(profile::text(kTextDeleteContact));
            remove->addClickEventListener([this](tess::Ref*) { deleteContact(); });
            m_listView->pushBackCustomItem(remove);
        }
        if (tess::ui::Layout* spacer =
                UIUtils::createLayout(tess::Size(m_listView->getContentSize().width, kSpacerHeight))) {
            m_listView->pushBackCustomItem(spacer);
        }
    }
    m_listView->refreshView();
}

void UpdateContactInfo::onEnter() {
    ProfilePage::onEnter();
    ask(FRAME_CMD_USER_GET_INFO, profile::getInfoBody(m_userId), toPage(), AskStyle::loading());
}

void UpdateContactInfo::backCallback(tess::Ref*) {
    if (profile::signedInIsAdmin()) {
        profile::openUserList();
    } else {
        GotoMainView();
    }
}

void UpdateContactInfo::deleteContact() {
    if (tess::Scene* scene = tess::Director::getInstance()->getRunningScene()) {
        scene->removeChildByName("PopListView", true);
    }
    showOKCancelBox(profile::text(kTextSureToDeleteContact), "", nullptr,
                    [this](tess::Ref*, PopListView::ButtonType) {
                        ask(FRAME_CMD_USER_REMOVE, profile::removeUserBody(m_userId), toPage(),
                            change([this] { readBackRemoval(); }));
                    },
                    nullptr);
}

void UpdateContactInfo::readBackRemoval() {
    ask(FRAME_CMD_USER_GET_LIST, profile::kEmptyBody,
        [this](const netlink::Reply& reply) {
            if (!reply.json["userList"].isArray()) {
                readBackTellsNothing(); // no list to look in: not "removed"
                return;
            }
            bool listed = false;
            for (const profile::UserData& user : profile::readUserList(reply.json).users) {
                listed = listed || user.userId == m_userId;
            }
            if (listed) {
                tellChangeNotMade(); // or the removal pressed meanwhile goes
                return;
            }
            tess::log("UpdateContactInfo: the user was removed though the answer was lost");
            profile::openUserList();
        },
        change([this] { readBackRemoval(); }));
}

bool UpdateContactInfo::checkInfo() {
    const std::string username = m_pUsernameCell != nullptr ? m_pUsernameCell->getEditBoxText() : "";
    const std::string email = m_pEmailCell != nullptr ? m_pEmailCell->getEditBoxText() : "";
    if (const int problem = profile::contactProblem(username, email)) {
        profile::showBox(profile::text(problem));
        return false;
    }
    saveAccountInfoCallback(nullptr);
    return true;
}

void UpdateContactInfo::saveAccountInfoCallback(tess::Ref*) {
    auto textOf = [](UIEditInfoCellLayout* row) { return row != nullptr ? row->getEditBoxText() : std::string(); };
    const profile::ContactFields fields{textOf(m_pFirstNameCell), textOf(m_pLastNameCell), textOf(m_pMobileCell),
                                        textOf(m_pPhoneCell),     textOf(m_pUsernameCell), textOf(m_pEmailCell)};
    ask(FRAME_CMD_USER_SET_INFO, profile::setInfoBody(m_userId, fields), toPage(), change([this, fields] {
            readBackUser(
                profile::getInfoBody(m_userId),
                [fields](const profile::UserInfo& info) { return profile::holdsContact(info, fields); },
                [] { GotoMainView(); });
        }));
}

void UpdateContactInfo::passwordButtonCallback(tess::Ref*) { profile::openPassword(m_userId); }

void UpdateContactInfo::associatedButtonCallback(tess::Ref*) { profile::openDevices(m_userId); }

void UpdateContactInfo::authorizationCodeButtonCallback(tess::Ref*) {
    profile::showCodeBox(this, kTextAuthorizationCode, m_authCode, [this] { resetCode(); });
}

void UpdateContactInfo::resetCode() {
    const std::string code = QelUtils::generateAuthCode();
    const std::string key = profile::userAuthKey(code, AccountData::getInstance()->getCameraKey());
    if (key.empty()) {
        tess::log("The account has no camera key to protect a new code with: nothing sent");
        return;
    }
    m_pendingCode = code;
    const std::string shownBefore = m_authCode;
    m_authCode = code;
    ask(FRAME_CMD_USER_SET_AUTH_KEY, profile::setAuthKeyBody(m_userId, key), toPage(),
        change([this, code, shownBefore] {
            readBackUser(
                profile::getInfoBody(m_userId),
                [code](const profile::UserInfo& info) { return profile::codeFitsKey(code, info.authKey); },
                [this, code] {
                    AccountData::getInstance()->saveUserAuthCode(m_userId, code);
                    authorizationCodeButtonCallback(nullptr);
                },
                [this, shownBefore] { m_authCode = shownBefore; });
        }));
}

void UpdateContactInfo::switchUserActiveCallback(tess::Ref* sender) {
    auto* row = dynamic_cast<ItemSwitchButtonStd*>(sender);
    if (row == nullptr) {
        return;
    }
    const bool wanted = row->getState();
    ask(FRAME_CMD_USER_SET_ACTIVATED, profile::setActivatedBody(m_userId, wanted), toPage(), change([this, wanted] {
            readBackUser(
                profile::getInfoBody(m_userId),
                [wanted](const profile::UserInfo& info) { return info.isActivated == wanted; }, [] {},
                [this, wanted] {
                    if (m_pActiveSwitch != nullptr) {
                        m_pActiveSwitch->setSelStatus(!wanted); // as the server holds it
                    }
                });
        }));
}

void UpdateContactInfo::checkKeptCode(const std::string& serverKey) {
    AccountData* account = AccountData::getInstance();
    if (serverKey.empty()) {
        account->saveUserAuthCode(m_userId, "");
        if (m_pAuthCodeButton != nullptr) {
            m_authCode = profile::text(kTextAppAlreadyInstalled);
        }
        return;
    }
    const std::string kept = account->getUserAuthCode(m_userId);
    if (kept.empty()) {
        m_authCode = profile::text(kTextCodeNotSavedLocally);
    } else if (profile::codeFitsKey(kept, serverKey)) {
        m_authCode = kept;
    } else {
        m_authCode = kCodeReplaced;
        account->saveUserAuthCode(m_userId, "");
    }
}

void UpdateContactInfo::fill(const netlink::Reply& reply) {
    const profile::UserInfo info = profile::readUserInfo(reply.json);
    m_firstName = info.firstName;
    m_lastName = info.lastName;
    m_phone = info.phone;
    m_mobile = info.mobile;
    m_contactEmail = info.contactEmail;
    m_username = info.username;
    (void)m_contactRows.follow({m_firstName, m_lastName, m_phone, m_mobile, m_contactEmail, m_username});
    checkKeptCode(info.authKey);
    if (m_pActiveSwitch != nullptr) {
        m_pActiveSwitch->setSelStatus(info.isActivated);
    }
    tess::log("User name has been Modified...info form Server%s%s", m_firstName.c_str(), m_lastName.c_str());
}

void UpdateContactInfo::onServerFrameEvent(const netlink::Reply& reply) {
    switch (reply.cmd) {
    case FRAME_CMD_USER_GET_INFO:
        if (reply.ok()) {
            fill(reply);
        } else {
            profile::showBox(reply.message);
        }
        break;
    case FRAME_CMD_USER_SET_INFO:
        if (reply.ok()) {
            tess::log("----------response--FRAME_CMD_SET_USER_INFO%s", maskSecretsForLog(reply.payload).c_str());
            GotoMainView();
        } else {
            profile::showBox(reply.message);
        }
        break;
    case FRAME_CMD_USER_REMOVE:
        if (reply.ok()) {
            profile::openUserList();
        }
        break;
    case FRAME_CMD_USER_SET_ACTIVATED:
        if (!reply.ok()) {
            profile::showBox(reply.message);
            if (m_pActiveSwitch != nullptr) {
                m_pActiveSwitch->setSelStatus(!m_pActiveSwitch->getState());
            }
        }
        break;
    case FRAME_CMD_USER_SET_AUTH_KEY: // the new code
        if (reply.ok()) {
            AccountData::getInstance()->saveUserAuthCode(m_userId, m_pendingCode);
            authorizationCodeButtonCallback(nullptr);
        } else {
            m_authCode = reply.message;
            profile::showBox(reply.message);
        }
        break;
    }
}
