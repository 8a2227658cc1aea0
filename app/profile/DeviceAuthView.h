// UpdateDeviceAuthView: the devices signed in as one user of the account,
// each row with the device's name, last sign-in time and address and a
// delete button. It asks for the list (121) on entering and signs a device
// out (122) from its row's delete button, never this computer's own device
// (its address id on the server link). Back opens the page the signed-in
// user's role and the page's user select.
//
// DeviceAuthItem: one device row. Its activation path (123) is carried but
// no control of the row reaches it.
//
// Main thread only. create gives an autoreleased page or row, or null.
#pragma once

#include "app/profile/ProfileCommands.h"
#include "app/profile/ProfilePage.h"
#include "app/widgets/RowsOnView.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"

#include <functional>
#include <string>
#include <vector>

class SwitchButton;

class DeviceAuthItem : public tess::ui::Layout {
public:
    using Callback = std::function<void(tess::Ref*)>;

    [[nodiscard]] static DeviceAuthItem* create(tess::Size size, const std::string& name,
                                                const std::string& lastTime, const std::string& lastIp, bool status);

    ~DeviceAuthItem() override = default;
    virtual bool init(tess::Size size, const std::string& name, const std::string& lastTime,
                      const std::string& lastIp, bool status);
    void loadLayout();

    void setDeviceName(const std::string& name);
    void setLastTime(const std::string& time);
    void setLastIp(const std::string& address);
    void adddeleteClickCallback(const Callback& callback) { deleteClickCallback = callback; }
    void addsetClickCallback(const Callback& callback) { setClickCallback = callback; }
    void deletebuttonCallback(tess::Ref* sender);
    void setbuttonCallback(tess::Ref* sender);
    // Sets the switch, when the row has one (the layout makes none).
    void setStatus(bool state);
    bool getStatus() const { return status; }

    std::string getDeviceName() const { return nameText != nullptr ? nameText->getString() : ""; }
    std::string getLastTime() const { return lastTimeText != nullptr ? lastTimeText->getString() : ""; }
    std::string getLastIp() const { return lastIpText != nullptr ? lastIpText->getString() : ""; }
    tess::ui::Button* getDeleteButton() const { return deleteButton; }

protected:
    DeviceAuthItem() = default;

private:
    // The width a line of the row has, from its margin to the delete button.
    [[nodiscard]] float lineRoom() const;

    tess::ui::Text* nameText = nullptr; // children of the row
    tess::ui::Text* lastTimeText = nullptr;
    tess::ui::Text* lastIpText = nullptr;
    SwitchButton* statusSwitch = nullptr;
    tess::ui::Button* deleteButton = nullptr;
    Callback setClickCallback;
    Callback deleteClickCallback;
    bool status = false;
};

class UpdateDeviceAuthView : public profile::ProfilePage {
public:
    using DeviceAuthInfo = profile::DeviceAuthInfo;

    [[nodiscard]] static UpdateDeviceAuthView* create(tess::Size size, int userId);

    ~UpdateDeviceAuthView() override = default;
    virtual bool init(tess::Size size, int userId);
    void onEnter() override;
    void backCallback(tess::Ref* sender) override;
    void onServerFrameEvent(const netlink::Reply& reply) override;

    // A row's delete button (the row is the sender): 122, or text 518 for
    // this computer's own device.
    void deleteDeviceCallback(tess::Ref* sender);
    // A row's activation control, had it one: 123, or text 355 for this
    // computer's own device.
    void switchDeviceActiveCallback(tess::Ref* sender);
    // Removes the first record with the address id and the first row tagged
    // with it; the last one gone, the list shows its "No Device" row.
    void removeDeviceData(int addrId);

    const std::vector<DeviceAuthInfo>& getDeviceList() const { return deviceList; }
    int getUserId() const { return userId; }

protected:
    UpdateDeviceAuthView() = default;

private:
    // The rows of the devices, built while on view (the server decides how
    // many devices a user has).
    void showDevices(const std::vector<DeviceAuthInfo>& devices);
    void fillRows();
    tess::ui::Widget* makeDeviceRow(size_t index);
    // The one "No Device" row of an empty list.
    void showNoDeviceRow();
    void flipPendingRowBack();
    // The activation a device's row is made with from now on.
    void setKeptActivation(int addrId, bool activated);
    // A removal or an activation whose answer was lost: the devices as the
    // server holds them (121) replace the rows, and the box says the change
    // failed when a device does not hold it.
    void readBackDevices(std::function<bool(const DeviceAuthInfo&)> holds);

    int userId = 0;
    int pendingAddrId = 0;
    // The row of the last activation request, found again by its tag (the
    // row may have gone with a list reload).
    int pendingItemTag = 0;
    bool havePendingItem = false;
    std::vector<DeviceAuthInfo> deviceList;
    widgets::RowsOnView m_rows;
};
