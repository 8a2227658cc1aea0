#include "app/profile/UserInfoList.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/LogMask.h"
#include "app/net/Session.h"
#include "app/profile/UserAuthItem.h"
#include "app/profile/UserNameListItem.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"

namespace {

constexpr float kCellHeight = 100;
constexpr float kRequestRowHeight = 80;
constexpr unsigned char kLineOpacity = 100;

} // namespace

UserInfoList* UserInfoList::create(tess::Size size) {
    return tess::initAutoreleased(new (std::nothrow) UserInfoList(), size);
}

bool UserInfoList::init(tess::Size size) {
    if (!initFrame(size, kTextUserListTitle, nullptr)) {
        return false;
    }
    viewSize = size;
    currentApple.userId = -1;
    userDataList.clear();
    loadView();
    return true;
}

void UserInfoList::loadView() {
    if (m_topBar != nullptr) {
        m_topBar->addRightButtion(
            widgets::barImageButton("schedule-add-icon.png", [](tess::Ref*) { profile::openAddUser(); }, "Add"),
            tess::Size(0, 0));
    }
    updateView();
}

UserInfoList::~UserInfoList() = default;

void UserInfoList::onEnter() {
    ProfilePage::onEnter();
    // Before the ask: a frame is logged before the page acts on it.
    m_hearing = netlink::session().bus().listen(this);
    ask(FRAME_CMD_USER_GET_LIST, profile::kEmptyBody, toPage(), AskStyle::loading());
}

void UserInfoList::onExit() {
    m_hearing.reset();
    ProfilePage::onExit();
}

void UserInfoList::backCallback(tess::Ref*) { GotoMainView(); }

void UserInfoList::updateView() {
    if (m_listView == nullptr) {
        return;
    }
    m_rows.fill(
        m_listView, userDataList.size() * 2, [](size_t index) { return index % 2 == 0 ? kCellHeight : 1.0f; },
        [this](size_t index) { return makeRow(index); });
    m_listView->refreshView();
}

tess::ui::Widget* UserInfoList::makeRow(size_t index) {
    if (index / 2 >= userDataList.size()) {
        return nullptr;
    }
    const UserData& user = userDataList[index / 2];
    const float width = viewSize.width;
    if (index % 2 == 1) {
        return UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity, UI_MARGIN);
    }
    UIEditCellButton* cell = UIEditCellButton::create6(tess::Size(width, kCellHeight), "account-name2-icon.png",
                                                       profile::displayName(user), "", nullptr);
    if (cell == nullptr) {
        return nullptr;
    }
    cell->addButtonCallback([this](tess::Ref* sender) { authCallback(sender); });
    cell->setTag(user.userId);
    return cell;
}

void UserInfoList::authCallback(tess::Ref* sender) {
    auto* cell = dynamic_cast<tess::Node*>(sender);
    if (cell == nullptr) {
        return;
    }
    if (cell->getTag() == AccountData::getInstance()->getContactNbr()) {
        profile::openAccountInfo();
    } else {
        profile::openContactInfo(cell->getTag());
    }
}

void UserInfoList::deleteUserCallback(tess::Ref* sender) {
    auto* node = dynamic_cast<tess::Node*>(sender);
    if (node != nullptr) {
        ask(FRAME_CMD_USER_REMOVE, profile::removeUserBody(node->getTag()), toPage());
    }
}

void UserInfoList::switchUserActiveCallback(tess::Ref* sender) {
    auto* row = dynamic_cast<UserNameListItem*>(sender);
    if (row != nullptr) {
        ask(FRAME_CMD_USER_SET_ACTIVATED, profile::setActivatedBody(row->getTag(), row->getStatus()), toPage());
    }
}

void UserInfoList::agreeCallback(tess::Ref* sender) { answerRequest(sender, true); }

void UserInfoList::ignoreCallback(tess::Ref* sender) { answerRequest(sender, false); }

void UserInfoList::answerRequest(tess::Ref* sender, bool agree) {
    auto* row = dynamic_cast<tess::Node*>(sender);
    if (row == nullptr) {
        return;
    }
    const AppleData pending = getUserDataBy(row->getTag());
    if (pending.userId == -1) {
        return; // no request of that user: nothing to answer
    }
    std::string body;
    if (agree) {
        const std::string cameraKey = AccountData::getInstance()->getCameraKey();
        tess::log("cameraKey:Size%lu,md5_cameraKey:Size%lu", static_cast<unsigned long>(cameraKey.size() * 2),
                  static_cast<unsigned long>(32));
        const std::string key = profile::approvalKey(pending.publicKey, cameraKey);
        if (key.empty()) {
            tess::log("The device's public key cannot carry the camera key: nothing sent");
            return;
        }
        body = profile::approveDeviceBody(row->getTag(), pending.addrId, key);
    } else {
        body = profile::ignoreDeviceBody(row->getTag(), pending.addrId);
    }
    currentApple = pending;
    ask(FRAME_CMD_USER_DEVICE_AUTH, body, toPage());
}

UserInfoList::AppleData UserInfoList::getUserDataBy(int userId) const {
    for (const AppleData& pending : appleDataList) {
        if (pending.userId == userId) {
            return pending;
        }
    }
    AppleData none;
    none.userId = -1;
    return none;
}

void UserInfoList::removeAppleData(int userId, int addrId) {
    for (auto it = appleDataList.begin(); it != appleDataList.end(); ++it) {
        if (it->userId == userId && it->addrId == addrId) {
            appleDataList.erase(it);
            return;
        }
    }
}

UserNameListItem* UserInfoList::getUserItem(int userId) const {
    if (m_listView == nullptr) {
        return nullptr;
    }
    for (tess::ui::Widget* item : m_listView->getItems()) {
        auto* row = dynamic_cast<UserNameListItem*>(item);
        if (row != nullptr && row->getTag() == userId) {
            return row;
        }
    }
    return nullptr;
}

void UserInfoList::rebuildRequestRows(const AppleData& answered) {
    removeAppleData(answered.userId, answered.addrId);
    UserNameListItem* row = getUserItem(answered.userId);
    if (row == nullptr) {
        return;
    }
    currentApple.userId = -1;
    row->hideMessage();
    for (const AppleData& pending : appleDataList) {
        if (pending.userId != row->getTag()) {
            continue;
        }
        AuthItem* item = AuthItem::create(tess::Size(viewSize.width, kRequestRowHeight), row->getString());
        if (item == nullptr) {
            continue;
        }
        item->addsetClickCallback([this](tess::Ref* sender) { agreeCallback(sender); });
        item->adddeleteClickCallback([this](tess::Ref* sender) { ignoreCallback(sender); });
        item->setTag(row->getTag());
        row->pushAuthItem(item);
    }
    row->showMessage();
    m_listView->refreshView();
}

void UserInfoList::onServerFrameEvent(EventCustonServerFrame* frame) {
    if (frame != nullptr) {
        tess::log("---------response___FRAME_CMD_USER_LIST%s\n\n", maskSecretsForLog(frame->getPayload()).c_str());
    }
}

void UserInfoList::onServerFrameEvent(const netlink::Reply& reply) {
    // Every answer takes the overlay down, that of a quiet 27 too.
    HideLoading();
    switch (reply.cmd) {
    case FRAME_CMD_USER_GET_LIST:
        if (reply.ok()) {
            AccountData* account = AccountData::getInstance();
            const profile::UserList list = profile::readUserList(reply.json, account->getContactNbr());
            if (list.haveAdmin) {
                account->setUserAuthKey(list.adminAuthKey);
            }
            userDataList = list.users;
            updateView();
        }
        break;
    case FRAME_CMD_USER_REMOVE:
        if (reply.ok()) {
            askQuietly(FRAME_CMD_USER_GET_LIST, profile::kEmptyBody, toPage());
        }
        break;
    case FRAME_CMD_USER_SET_ACTIVATED:
        if (!reply.ok()) {
            askQuietly(FRAME_CMD_USER_GET_LIST, profile::kEmptyBody, toPage());
        }
        break;
    case FRAME_CMD_USER_DEVICE_AUTH: // the answer to a device request
        if (!reply.ok()) {
            profile::showBox(reply.message);
        } else if (currentApple.userId != -1) {
            rebuildRequestRows(currentApple);
        }
        break;
    }
}
