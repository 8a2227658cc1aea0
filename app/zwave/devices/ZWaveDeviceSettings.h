// ZWaveDeviceSettings: the "SETTINGS" form of a Z-Wave device that is
// already installed. Rows, top to bottom: the name (editable), the hub the
// device belongs to (shown only), the tile icon offered for the device's
// generic class (each brings its panels; a stored icon none of them has
// adds "Other Device", icon 99, panel 99), "Configuration" (opens the
// configuration editor), the alarm type (sensors only: generic class 0x07,
// 0x20, 0x21 or 0xA1) and "Remove device if failed".
//
// "Done" saves the name and the custom configuration in one request to the
// server (153): the stored configuration with "icon", "models" and
// "sensor_type" (the alarm type, or 2 for other devices) replaced, every
// other key as it was, sent as JSON text. The models are the chosen
// icon's, less the battery panel for a device that reports no battery. A successful reply renames and
// re-presents every device of that id in the model and shows "Saved
// successfully!", whose close opens the device's screen; another status
// shows the offline box. A save whose answer went with the connection is
// settled by the device as the server holds it once signed in again
// (SettingsScreen::changingStyle): saved when the record carries the name
// and the configuration sent.
//
// Removal asks the device's hub whether the node has failed (154); the
// hub's progress (push 144 kind 3, command 6) says it works (box 522) or
// has failed, which sends the removal (155); the removal's progress
// (command 5) may fail (box 429), and the push of a removed device (kind
// 5) drops it from the model and shows the removal box, whose close opens
// the home page; a sign-in or device list that no longer holds the device
// does the same while the form is shown. A stored alarm type of 4 or more
// shows and saves "Alarm sensor". The back button and the back key open
// the device's screen.
//
// Its requests' answers come to the form alone; the hub's pushes and the
// answers to the configuration editor's and the controller's requests (157,
// 159, 162) it hears while on the stage.
//
// Main thread only. create gives the form autoreleased, or null. Widget
// pointers are the node tree's.
//
// The rows follow the device's record while the form is open: a sign-in
// or a device list that renames the device (or gives it another icon or
// alarm type) shows the new value in each row the user has not changed,
// and "Done" takes the record as the model holds it at the press, so it
// sends the user's own changes and, for the rest, what the server holds
// (never a name the record no longer has).
//
// Opening "Configuration" leaves the form, but not the user's edits: the
// name, icon and alarm type the user changed go with it, and the form
// that the configuration editor returns to (createResuming) shows them
// again over the record as it is then, so "Done" there saves what the user
// typed. Any other way in starts from the model.
#pragma once

#include "app/net/Reply.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"

#include "app/widgets/RecordField.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tess::ui {
class ListView;
} // namespace tess::ui
class ItemPopEditBox;
class ItemSelectListStd;

class ZWaveDeviceSettings : public zwave::settings::SettingsScreen {
public:
    // One presentation a device can take.
    struct m_genericUI {
        uint32_t icon = 0;
        std::string name;
        std::vector<uint32_t> models;
    };

    // What the user had changed on the form and not yet saved: the fields
    // left as the record had them are not kept (the record gives them).
    struct Draft {
        unsigned int deviceId = 0;
        std::optional<std::string> name;
        std::optional<uint32_t> icon; // the chosen presentation's icon
        std::optional<int> alarmType;
    };

    static constexpr const char* kConfigurationRowName = "m_Configuration";
    static constexpr uint32_t kOtherDeviceIcon = 99;

    [[nodiscard]] static ZWaveDeviceSettings* create(tess::Size size, unsigned int deviceId);
    // The form of a device with the unsaved edits it had when its
    // configuration editor was opened (none: as create).
    [[nodiscard]] static ZWaveDeviceSettings* createResuming(tess::Size size, unsigned int deviceId);
    ~ZWaveDeviceSettings() override = default;

    void onEnter() override;
    void backCallback(tess::Ref* sender) override;
    using BaseLayout::init;
    virtual bool init(tess::Size size, unsigned int deviceId);

    void doneCallback(tess::Ref* sender);
    void loadLayout();
    void loadHub(unsigned int controllerId);
    void loadIcon(unsigned int iconId);
    void loadConfiguration();
    void loadAlarmType();
    void loadRemove();
    // The removal row's tap: asks the hub whether the node has failed.
    void removeCallback(tess::Ref* sender);
    // The product file of the device in the database, kept in
    // m_configFilePath (nothing calls it: the editor reads the parameters).
    void parsingXML(unsigned int manufacturerId, unsigned int productType, unsigned int productId);

    // ----- Read by tests -----------------------------------------------------
    tess::ui::ListView* getListView() const { return m_listView; }
    ItemPopEditBox* getNameItem() const { return m_nameItem; }
    ItemSelectListStd* getIconItem() const { return m_iconItem; }
    ItemSelectListStd* getAlarmTypeItem() const { return m_alarmTypeItem; }
    const std::vector<m_genericUI>& getGenericUIList() const { return m_genericUIList; }
    const std::string& getConfigFilePath() const { return m_configFilePath; }
    bool isSettingSaved() const { return m_isSettingSaved; }
    bool isSensor() const { return m_isSensor; }

protected:
    ZWaveDeviceSettings() = default;

private:
    // The answers and pushes (ZWaveDeviceSettingsReplies.cpp).
    void hearTheHub();
    void saveReply(const netlink::Reply& reply);
    // The save as the server took it ({"deviceId","name","customConfig"}):
    // the model renamed, "Saved successfully!".
    void settingsSaved(const MYJson::Value& saved);
    void failedNodeTestReply(const netlink::Reply& reply);
    void pushed(const MYJson::Value& push);
    void showSaved();
    void openConfiguration();
    void resume(const Draft& draft);
    // The device's record as the model holds it now, in the fields the
    // person has not changed (a sign-in may have renamed the device).
    void deviceRecordChanged() override;
    // The icon row's position for a stored icon, as loadIcon selects it:
    // its last presentation with that icon, else "Other Device" (added to
    // the row when it is not there yet).
    int iconPosition(uint32_t iconId);

    tess::ui::ListView* m_listView = nullptr; // child
    unsigned int m_deviceId = 0;
    ItemPopEditBox* m_nameItem = nullptr;
    ItemSelectListStd* m_iconItem = nullptr;
    std::vector<m_genericUI> m_genericUIList;
    std::string m_configFilePath;
    bool m_isSettingSaved = false;
    bool m_isSensor = false;
    ItemSelectListStd* m_alarmTypeItem = nullptr;
    // The record's values as the rows last showed them.
    widgets::RecordField<std::string> m_nameField;
    widgets::RecordField<int> m_iconField;      // a position of the icon row
    widgets::RecordField<int> m_alarmTypeField; // a position of the alarm type row
};
