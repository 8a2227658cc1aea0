#include "app/profile/UpdatePassword.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/profile/ProfileCommands.h"
#include "app/widgets/UIEditInfoCellLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEditBox.h"
#include "engine/ui/UIListView.h"

namespace {

constexpr int kRowTexts[3] = {kTextOldPassword, kTextNewPassword, kTextConfirmPassword};
constexpr float kSpacer = 0.38f;              // of the page's height
constexpr float kButtonRowHeight = 100;
constexpr float kSubmitWidth = 200;

enum Cell { kOld = 0, kNew = 1, kConfirm = 2 };

} // namespace

UpdatePassword* UpdatePassword::create(tess::Size size, int userId) {
    return tess::initAutoreleased(new (std::nothrow) UpdatePassword(), size, userId);
}

bool UpdatePassword::init(tess::Size size, int userId) {
    if (!initFrame(size, kTextUpdatePasswordTitle, nullptr)) {
        return false;
    }
    m_userId = userId == -1 ? AccountData::getInstance()->getUserId() : userId;
    loadUI();
    return true;
}

void UpdatePassword::loadUI() {
    if (m_listView == nullptr) {
        return;
    }
    AccountData* account = AccountData::getInstance();
    const bool askOld = account->getUserInfo().have_password && m_userId == account->getUserId();
    const float width = getContentSize().width;
    for (int cell = askOld ? kOld : kNew; cell <= kConfirm; ++cell) {
        m_pEditCells[cell] = profile::pushEditRow(m_listView, width, "account-password-icon.png", kRowTexts[cell], false);
        if (m_pEditCells[cell] != nullptr) {
            m_pEditCells[cell]->setInputFlag(tess::ui::EditBox::InputFlag::PASSWORD);
        }
        profile::pushLine(m_listView, width);
    }
    if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(width, kSpacer * getContentSize().height))) {
        m_listView->pushBackCustomItem(spacer);
    }
    tess::ui::Layout* row = UIUtils::createLayout(tess::Size(WINSIZE.width, kButtonRowHeight));
    tess::ui::Button* submit = tess::ui::Button::create(AppButtonBG, AppButtonBG, "");
    if (row != nullptr && submit != nullptr) {
        submit->setName("Submit");
        submit->setScale9Enabled(true);
        submit->setContentSize(tess::Size(kSubmitWidth, BUTTON_HIGHT));
        submit->setPosition(tess::Vec2(WINSIZE.width / 2, kButtonRowHeight / 2));
        submit->setTitleFontSize(app_size_large);
        submit->setTitleText(profile::text(kTextSubmit));
        submit->addClickEventListener([this](tess::Ref* sender) { submitCallback(sender); });
        row->addChild(submit);
        m_listView->pushBackCustomItem(row);
    }
    m_listView->refreshView();
}

void UpdatePassword::submitCallback(tess::Ref*) {
    if (m_pEditCells[kOld] != nullptr) {
        ask(FRAME_CMD_USER_VERIFY_PASSWORD, profile::verifyPasswordBody(m_pEditCells[kOld]->getEditBoxText()),
            toPage());
        return;
    }
    sendNewPassword(false);
}

void UpdatePassword::sendNewPassword(bool quiet) {
    auto textOf = [this](int cell) {
        return m_pEditCells[cell] != nullptr ? m_pEditCells[cell]->getEditBoxText() : std::string();
    };
    const std::string oldPassword = textOf(kOld);
    const std::string newPassword = textOf(kNew);
    if (const int problem = profile::newPasswordProblem(newPassword, textOf(kConfirm), oldPassword)) {
        profile::showBox(profile::text(problem));
        return;
    }
    const bool otherUser = profile::signedInIsAdmin() && m_userId != AccountData::getInstance()->getUserId();
    const std::string body = otherUser ? profile::userPasswordBody(m_userId, newPassword)
                                       : profile::ownPasswordBody(oldPassword, newPassword);
    // Sent from the 125's answer (quiet): the overlay goes up again, but a
    // refusal shows no box.
    AskStyle style =
        AskStyle::changing([this, otherUser, body, newPassword] { recheckNewPassword(otherUser, body, newPassword); });
    style.refusalBox = !quiet;
    ask(FRAME_CMD_USER_SET_PASSWORD, body, toPage(), style);
}

void UpdatePassword::recheckNewPassword(bool otherUser, const std::string& body, const std::string& newPassword) {
    const AskStyle style =
        AskStyle::changing([this, otherUser, body, newPassword] { recheckNewPassword(otherUser, body, newPassword); });
    if (otherUser) {
        // Setting another user's password twice leaves it as once: the
        // answer to this one says how it stands.
        ask(FRAME_CMD_USER_SET_PASSWORD, body, toPage(), style);
        return;
    }
    // The own password is the new one exactly when the change was made.
    ask(FRAME_CMD_USER_VERIFY_PASSWORD, profile::verifyPasswordBody(newPassword),
        [this](const netlink::Reply& reply) {
            if (profile::isVerified(reply)) {
                leave(true);
            } else if (!sendPressedChange()) { // else the change pressed meanwhile goes
                profile::showBox(profile::text(kTextCannotConnect));
            }
        },
        style);
}

void UpdatePassword::leave(bool changed) {
    AccountData* account = AccountData::getInstance();
    if (!profile::signedInIsAdmin()) {
        if (changed) {
            account->setUserHavePassword();
        }
        profile::openContactInfo(account->getContactNbr());
    } else if (m_userId == account->getUserId()) {
        if (changed) {
            account->setUserHavePassword();
        }
        profile::openAccountInfo();
    } else {
        profile::openContactInfo(m_userId);
    }
}

void UpdatePassword::backCallback(tess::Ref*) { leave(false); }

void UpdatePassword::onServerFrameEvent(const netlink::Reply& reply) {
    switch (reply.cmd) {
    case FRAME_CMD_USER_VERIFY_PASSWORD:
        if (profile::isVerified(reply)) {
            sendNewPassword(true);
        } else {
            profile::showBox(profile::text(kTextOldPasswordInvalid));
        }
        break;
    case FRAME_CMD_USER_SET_PASSWORD:
        if (reply.ok()) {
            leave(true);
        } else {
            profile::showBox(reply.message);
        }
        break;
    default:
        break;
    }
}
