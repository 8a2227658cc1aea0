#include "app/profile/DeviceAuthView.h"

#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/LogMask.h"
#include "app/profile/RowCallback.h"
#include "app/widgets/SwitchButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIListView.h"

namespace {

constexpr float kRowHeight = 100;
constexpr float kDetailFontSize = 18;
constexpr unsigned char kLineOpacity = 100;
constexpr const char* kUnknown = "Unknow";
constexpr const char* kNoLogin = "No login information";

} // namespace

// ----- A device row -----------------------------------------------------------------

DeviceAuthItem* DeviceAuthItem::create(tess::Size size, const std::string& name, const std::string& lastTime,
                                       const std::string& lastIp, bool status) {
    return tess::initAutoreleased(new (std::nothrow) DeviceAuthItem(), size, name, lastTime, lastIp, status);
}

bool DeviceAuthItem::init(tess::Size size, const std::string& name, const std::string& lastTime,
                          const std::string& lastIp, bool state) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    setClickCallback = nullptr;
    deleteClickCallback = nullptr;
    status = state;
    setContentSize(size);
    loadLayout();
    setDeviceName(name);
    setLastTime(lastTime);
    setLastIp(lastIp);
    return true;
}

void DeviceAuthItem::loadLayout() {
    const float width = getContentSize().width;
    const float height = getContentSize().height;
    auto line = [&](float size, float y) {
        tess::ui::Text* label = tess::ui::Text::create("", FONT_Regular, size);
        if (label != nullptr) {
            label->setTextColor(AppFontColor4B);
            label->setAnchorPoint(tess::Vec2(0, 0.5f));
            label->setPosition(tess::Vec2(UI_MARGIN, y));
            addChild(label);
        }
        return label;
    };
    nameText = line(app_size_small, 0.7f * height);
    lastTimeText = line(kDetailFontSize, 0.45f * height);
    lastIpText = line(kDetailFontSize, 0.2f * height);
    deleteButton = tess::ui::Button::create("Tools-delete.png", "", "");
    if (deleteButton != nullptr) {
        deleteButton->setName("Delete");
        deleteButton->setAnchorPoint(tess::Vec2(1, 0.5f));
        deleteButton->setPosition(tess::Vec2(width - UI_MARGIN, height / 2));
        deleteButton->addClickEventListener([this](tess::Ref* sender) { deletebuttonCallback(sender); });
        addChild(deleteButton);
    }
    const float lineWidth = WINSIZE.width > WINSIZE.height ? width / 2 : width;
    if (UITemplateLayout* bottom =
            UITemplateLayout::CreateLine(tess::Size(lineWidth, 1), AppLineColor, kLineOpacity, UI_MARGIN)) {
        bottom->setPosition(tess::Vec2(0, 0));
        addChild(bottom);
    }
}

float DeviceAuthItem::lineRoom() const {
    // Each line stops short of the delete button.
    float end = getContentSize().width - static_cast<float>(UI_MARGIN);
    if (deleteButton != nullptr) {
        end = deleteButton->getBoundingBox().getMinX() - static_cast<float>(UI_MARGIN) / 2;
    }
    return end - static_cast<float>(UI_MARGIN);
}

void DeviceAuthItem::setDeviceName(const std::string& name) {
    UIUtils::showFitted(nameText, name.empty() ? std::string(kUnknown) : name, lineRoom());
}

void DeviceAuthItem::setLastTime(const std::string& time) {
    UIUtils::showFitted(lastTimeText, std::string("Last Login Time : ") + (time.empty() ? kNoLogin : time),
                        lineRoom());
}

void DeviceAuthItem::setLastIp(const std::string& address) {
    UIUtils::showFitted(lastIpText, std::string("Last Login IP : ") + (address.empty() ? kNoLogin : address),
                        lineRoom());
}

void DeviceAuthItem::deletebuttonCallback(tess::Ref*) {
    profile::runRowCallback(this, deleteClickCallback);
}

void DeviceAuthItem::setbuttonCallback(tess::Ref*) {
    profile::runRowCallback(this, setClickCallback);
}

void DeviceAuthItem::setStatus(bool state) {
    if (statusSwitch != nullptr) {
        statusSwitch->setState(state);
    }
}

// ----- The page -------------------------------------------------------------------------

UpdateDeviceAuthView* UpdateDeviceAuthView::create(tess::Size size, int userId) {
    return tess::initAutoreleased(new (std::nothrow) UpdateDeviceAuthView(), size, userId);
}

bool UpdateDeviceAuthView::init(tess::Size size, int user) {
    if (!initFrame(size, kTextAssociatedDevicesTitle, nullptr)) {
        return false;
    }
    userId = user;
    havePendingItem = false;
    return true;
}

void UpdateDeviceAuthView::onEnter() {
    ProfilePage::onEnter();
    ask(FRAME_CMD_USER_DEVICE_LIST, profile::deviceListBody(AccountData::getInstance()->getAccountId(), userId),
        toPage(), AskStyle::loading());
}

void UpdateDeviceAuthView::backCallback(tess::Ref*) {
    AccountData* account = AccountData::getInstance();
    if (!profile::signedInIsAdmin()) {
        profile::openContactInfo(account->getUserId());
    } else if (userId == account->getUserId()) {
        profile::openAccountInfo();
    } else {
        profile::openContactInfo(userId);
    }
}

void UpdateDeviceAuthView::showDevices(const std::vector<DeviceAuthInfo>& devices) {
    if (m_listView == nullptr) {
        return;
    }
    deviceList = devices;
    fillRows();
}

void UpdateDeviceAuthView::fillRows() {
    m_rows.fill(
        m_listView, deviceList.size(), [](size_t) { return kRowHeight; },
        [this](size_t index) { return makeDeviceRow(index); });
    if (deviceList.empty()) {
        showNoDeviceRow();
    }
    m_listView->refreshView();
}

tess::ui::Widget* UpdateDeviceAuthView::makeDeviceRow(size_t index) {
    if (index >= deviceList.size()) {
        return nullptr;
    }
    const DeviceAuthInfo& device = deviceList[index];
    DeviceAuthItem* row = DeviceAuthItem::create(tess::Size(getContentSize().width, kRowHeight), device.name,
                                                 device.lastLogin, device.lastIp, device.isActivated);
    if (row == nullptr) {
        return nullptr;
    }
    row->setTag(device.addrId);
    // This computer's own sign-in cannot be removed from here: its row
    // offers no delete button.
    if (static_cast<uint32_t>(device.addrId) == SRCADDRID.load() && row->getDeleteButton() != nullptr) {
        row->getDeleteButton()->setVisible(false);
        row->getDeleteButton()->setEnabled(false);
    }
    row->adddeleteClickCallback([this](tess::Ref* sender) { deleteDeviceCallback(sender); });
    row->addsetClickCallback([this](tess::Ref* sender) { switchDeviceActiveCallback(sender); });
    return row;
}

void UpdateDeviceAuthView::showNoDeviceRow() {
    if (UITemplateLayout* none = UITemplateLayout::create()) {
        none->loadCenterLayout(tess::Size(getContentSize().width, kRowHeight), profile::text(kTextNoDevice), 0);
        none->setCenterLabelSize(static_cast<int>(app_size_large));
        none->setName("NoDevice");
        m_listView->pushBackCustomItem(none);
    }
}

void UpdateDeviceAuthView::deleteDeviceCallback(tess::Ref* sender) {
    auto* row = dynamic_cast<tess::Node*>(sender);
    if (row == nullptr) {
        return;
    }
    if (static_cast<uint32_t>(row->getTag()) == SRCADDRID.load()) {
        profile::showBox(profile::text(kTextCannotDeleteCurrentDevice));
        return;
    }
    pendingAddrId = row->getTag();
    const int addrId = row->getTag();
    ask(FRAME_CMD_USER_DEVICE_REMOVE, profile::deviceRemoveBody(AccountData::getInstance()->getAccountId(), userId, addrId),
        toPage(), change([this, addrId] {
            readBackDevices([addrId](const DeviceAuthInfo& device) { return device.addrId != addrId; });
        }));
}

void UpdateDeviceAuthView::readBackDevices(std::function<bool(const DeviceAuthInfo&)> holds) {
    ask(FRAME_CMD_USER_DEVICE_LIST, profile::deviceListBody(AccountData::getInstance()->getAccountId(), userId),
        [this, holds](const netlink::Reply& reply) {
            if (!reply.json["data"].isArray()) {
                readBackTellsNothing(); // no list to look in
                return;
            }
            const std::vector<DeviceAuthInfo> devices = profile::readDeviceList(reply.json);
            showDevices(devices); // the rows as the server holds them
            for (const DeviceAuthInfo& device : devices) {
                if (!holds(device)) {
                    tellChangeNotMade(); // or the change pressed meanwhile goes
                    return;
                }
            }
            tess::log("UpdateDeviceAuthView: the server holds the change whose answer was lost");
        },
        change([this, holds] { readBackDevices(holds); }));
}

void UpdateDeviceAuthView::switchDeviceActiveCallback(tess::Ref* sender) {
    auto* row = dynamic_cast<DeviceAuthItem*>(sender);
    if (row == nullptr) {
        return;
    }
    if (static_cast<uint32_t>(row->getTag()) == SRCADDRID.load()) {
        row->setStatus(!row->getStatus());
        profile::showBox(profile::text(kTextCannotEditCurrentDevice));
        return;
    }
    pendingItemTag = row->getTag();
    havePendingItem = true;
    pendingAddrId = row->getTag();
    const int addrId = row->getTag();
    const bool wanted = row->getStatus();
    setKeptActivation(addrId, wanted); // a row made again shows the switch as left
    ask(FRAME_CMD_USER_DEVICE_SET_ACTIVATED,
        profile::deviceSetActivatedBody(AccountData::getInstance()->getAccountId(), userId, addrId, wanted), toPage(),
        change([this, addrId, wanted] {
            readBackDevices([addrId, wanted](const DeviceAuthInfo& device) {
                return device.addrId != addrId || device.isActivated == wanted;
            });
        }));
}

void UpdateDeviceAuthView::removeDeviceData(int addrId) {
    for (auto it = deviceList.begin(); it != deviceList.end(); ++it) {
        if (it->addrId == addrId) {
            deviceList.erase(it);
            // The rows on view made again without it (the list keeps its
            // place); the last device gone, the list says so rather than
            // going blank.
            if (m_listView != nullptr) {
                fillRows();
            }
            return;
        }
    }
}

void UpdateDeviceAuthView::flipPendingRowBack() {
    if (!havePendingItem || m_listView == nullptr) {
        return;
    }
    for (const DeviceAuthInfo& device : deviceList) {
        if (device.addrId == pendingItemTag) {
            setKeptActivation(pendingItemTag, !device.isActivated);
            break;
        }
    }
    for (tess::ui::Widget* item : m_listView->getItems()) {
        auto* row = dynamic_cast<DeviceAuthItem*>(item);
        if (row != nullptr && row->getTag() == pendingItemTag) {
            row->setStatus(!row->getStatus());
            return;
        }
    }
}

void UpdateDeviceAuthView::setKeptActivation(int addrId, bool activated) {
    for (DeviceAuthInfo& device : deviceList) {
        if (device.addrId == addrId) {
            device.isActivated = activated;
            return;
        }
    }
}

void UpdateDeviceAuthView::onServerFrameEvent(const netlink::Reply& reply) {
    const uint8_t cmd = reply.cmd;
    tess::log("%s", maskSecretsForLog(reply.payload).c_str());
    if (cmd == FRAME_CMD_USER_DEVICE_LIST) {
        if (profile::hasDeviceList(reply)) {
            showDevices(profile::readDeviceList(reply.json));
        }
    } else if (cmd == FRAME_CMD_USER_DEVICE_REMOVE) {
        if (reply.ok()) {
            removeDeviceData(pendingAddrId);
        } else {
            profile::showBox(reply.message);
        }
    } else if (cmd == FRAME_CMD_USER_DEVICE_SET_ACTIVATED && !reply.ok()) {
        profile::showBox(reply.message);
        flipPendingRowBack();
    }
}
