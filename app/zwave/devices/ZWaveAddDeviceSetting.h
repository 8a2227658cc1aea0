// ZWaveAddDeviceSetting: the "ADD ZWAVE DEVICE" form that follows the
// inclusion of a new device. Rows: the name (starts empty), the hub that
// included it and, for sensors (a generic class 0x07, 0x20, 0x21 or 0xA1),
// the alarm type, starting at "Perimeter sensor". No back button.
//
// "Done" saves the name and the custom configuration in one request to the
// server (153): the stored configuration with, when exactly one
// presentation was chosen, its "icon" and "models", and "sensor_type"
// (the alarm type, or 2). The form also carries the configuration step of
// the device database (parsingXML, loadConfiguration, the 157 request
// before the save) which its layout, as laid out, does not show: with no
// parameters the save counts the configuration as done. "Saved
// successfully!" comes once the save, the configuration and the value
// report are all done; its close opens the device's screen. A save whose
// answer went with the connection is settled by the device as the server
// holds it once signed in again (SettingsScreen::changingStyle), never sent
// twice: done when the record carries the name and the configuration sent,
// else "Oops! Please Try Again." with the form kept. The configuration
// value goes to the hub and is not read back: its answer lost, it shows
// the "Cannot connect" box (at the time-out, the overlay's own) and is not
// counted done. Its requests' answers come to the form alone; the hub's
// pushes and the answers to other screens' failed-node tests (154) and to
// 159 it hears while on the stage.
//
// Main thread only. create gives the form autoreleased, or null.
#pragma once

#include "app/net/Reply.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveDeviceDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess::ui {
class Button;
class ListView;
} // namespace tess::ui
class ItemPopEditBox;
class ItemSelectListStd;

class ZWaveAddDeviceSetting : public zwave::settings::SettingsScreen {
public:
    // One presentation proposed for the new device.
    struct m_tempUI {
        uint32_t icon = 0;
        std::string name;
        std::vector<uint32_t> models;
    };
    using t_Matching = zwave::ZWaveConfigItem;
    using t_Configuration = zwave::ZWaveConfigParameter;

    static constexpr const char* kTitle = "ADD ZWAVE DEVICE";
    static constexpr const char* kConfigurationRowName = "m_Configuration";
    static constexpr const char* kParameterButtonName = "pButton1";
    static constexpr const char* kParameterTextName = "pTitel";
    static constexpr const char* kValueButtonName = "pButton2";
    static constexpr const char* kValueTextName = "pValue";
    static constexpr const char* kHelpAreaName = "help";
    static constexpr const char* kParameterListName = "select";
    static constexpr const char* kValueListName = "selects";

    [[nodiscard]] static ZWaveAddDeviceSetting* create(tess::Size size, unsigned int deviceId, unsigned int addrId,
                                                       unsigned int homeId, std::vector<unsigned int> genericClasses,
                                                       std::vector<m_tempUI> choices);
    ~ZWaveAddDeviceSetting() override = default;

    void onEnter() override;
    using BaseLayout::init;
    virtual bool init(tess::Size size, unsigned int deviceId, unsigned int addrId, unsigned int homeId,
                      std::vector<unsigned int> genericClasses, std::vector<m_tempUI> choices);

    void loadLayout();
    void loadHub(unsigned int addrId, unsigned int homeId);
    void loadAlarmType();
    // Prepare nothing on this form: icon and panels come from the chosen presentation.
    void loadIcon(unsigned int iconId);
    void loadModels(std::vector<unsigned int> models);
    void doneCallback(tess::Ref* sender);
    // Appends the parameters of every matching product of the database.
    void parsingXML(unsigned int manufacturerId, unsigned int productType, unsigned int productId);
    // Looks the device up, chooses the parameter and value first shown and
    // appends the configuration row when there are parameters (this form's
    // layout does not call it; ZWaveAddDeviceSettingConfiguration.cpp).
    void loadConfiguration();

    // ----- Read by tests -----------------------------------------------------
    tess::ui::ListView* getListView() const { return m_listView; }
    ItemPopEditBox* getNameItem() const { return m_nameItem; }
    ItemSelectListStd* getAlarmTypeItem() const { return m_alarmTypeItem; }
    const std::vector<t_Configuration>& getConfigurationList() const { return m_configurationList; }
    const std::string& getReportLabel() const { return m_reportLabel; }
    const std::string& getReportValue() const { return m_reportValue; }
    bool isSensor() const { return m_isSensor; }
    bool isSettingSaved() const { return m_isSettingSaved; }
    bool isConfigSaved() const { return m_isConfigSaved; }
    // The configuration step with a chosen parameter label and value text
    // (what the row shows); false when it stops the save.
    bool sendConfiguration(const std::string& label, const std::string& value);

protected:
    ZWaveAddDeviceSetting() = default;

private:
    // The answers and pushes.
    void hearTheHub();
    void pushed(const MYJson::Value& push);
    void saveReply(const netlink::Reply& reply);
    // The save as the server took it ({"deviceId","name","customConfig"}):
    // the model renamed, and the save counted done.
    void settingsSaved(const MYJson::Value& saved);
    void configurationReply(const netlink::Reply& reply);
    void showSavedWhenDone();
    // The configuration row's pick lists, help and save step.
    void pickParameter(tess::ui::Button* parameterButton, tess::ui::Button* valueButton,
                       const ZWaveData::t_ZWaveDevice& device);
    void parameterPicked(const t_Configuration& parameter, tess::ui::Button* valueButton,
                         const ZWaveData::t_ZWaveDevice& device);
    void pickValue(tess::ui::Button* parameterButton, tess::ui::Button* valueButton);
    void showParameterHelp(tess::ui::Button* parameterButton);
    // The step with the row's two texts; false when it stops the save.
    bool saveConfiguration();

    tess::ui::ListView* m_listView = nullptr; // child
    unsigned int m_deviceId = 0;
    ItemPopEditBox* m_nameItem = nullptr;
    std::vector<m_tempUI> m_tempUIList;
    bool m_isSensor = false;
    unsigned int m_addrId = 0;
    unsigned int m_homeId = 0;
    ItemSelectListStd* m_alarmTypeItem = nullptr;
    std::vector<t_Configuration> m_configurationList;
    std::string m_reportLabel;
    std::string m_reportValue;
    bool m_isReportDone = true;
    bool m_isSettingSaved = false;
    bool m_isConfigSaved = false;
    std::vector<unsigned int> m_genericClassList;
};
