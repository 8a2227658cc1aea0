// ZWaveDeviceSetConfiguration: the configuration editor of one Z-Wave
// device, titled "Configuration". It looks the device's manufacturer id,
// product type and product id up in the device database beside the
// program (ZWaveDeviceDatabase.h) once per opening, and shows one row per
// parameter that is not read-only, with the device's current value from
// the model (instance 1, command class 112, the parameter's number).
//
// Rows by the parameter's "type" (exact text):
//   "list"                                    a value button opening a pick list of the items;
//   "byte" "short" "int" "decimal" "raw" "string"  an edit cell that sends each typed text;
//   "bool"                                    a value button opening "On" / "Off";
//   "button"                                  a "Button" that sends true on touch down and
//                                             false when the touch ends or is cancelled;
//   anything else                             an edit cell with a "Submit" button.
// Every change goes to the device's hub at once as one set-value request
// (152, class 112, instance 1, the parameter number, the new "value");
// the busy overlay waits for the reply (not for the press button), a
// refused reply (152, or 157 of the new-device form, which it hears) shows
// the offline box, or the reply's "message" when the hub gave a reason. A
// value the hub refused or that could not be sent goes back to the
// device's value. A value set whose answer went with the connection (the
// overlay's kind) is settled by the device as the server holds it once
// signed in again (SettingsScreen::changingStyle), never sent twice. A
// class-112 value of this device (instance 1) that the
// model stores and tells it of while it is on the stage rebuilds every row
// from the model. A label
// wider than the row's text room wraps and makes the row taller.
//
// No product, no readable product file or no parameter at all: the box
// "This configuration cannot be set.", whose close opens the settings form.
// The index itself missing: an empty list, no box. The back button opens
// the settings form, the back key the device's screen.
//
// Main thread only. create gives the screen autoreleased, or null. Widget
// pointers are the node tree's.
#pragma once

#include "app/net/Reply.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"
#include "app/zwave/model/ZWaveDeviceDatabase.h"
#include "app/zwave/model/ZWaveWatchers.h"
#include "engine/ui/UIWidget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess::ui {
class Button;
class ListView;
class Text;
} // namespace tess::ui

class ZWaveDeviceSetConfiguration : public zwave::settings::SettingsScreen {
public:
    using t_Configuration = zwave::ZWaveConfigParameter;
    using t_Matching = zwave::ZWaveConfigItem;

    static constexpr float kRowHeight = 200.0f;
    static constexpr float kFreeEntryExtra = 100.0f;
    static constexpr float kWrapLineHeight = 32.0f;
    static constexpr float kWrapExtra = 168.0f;
    static constexpr float kWrapLabelExtra = 50.0f;
    static constexpr uint8_t kPressedOpacity = 100;
    static constexpr const char* kValueButtonName = "m_ButtonValue";
    static constexpr const char* kValueTextName = "pValue";
    static constexpr const char* kPickListName = "select";
    static constexpr int kPickListZOrder = 10;

    [[nodiscard]] static ZWaveDeviceSetConfiguration* create(tess::Size size, unsigned int deviceId);
    ~ZWaveDeviceSetConfiguration() override = default;

    void onEnter() override;
    void onExit() override;
    void backCallback(tess::Ref* sender) override;
    using BaseLayout::init;
    virtual bool init(tess::Size size, unsigned int deviceId);

    void loadLayout();
    void parsingXML(unsigned int manufacturerId, unsigned int productType, unsigned int productId);
    // Appends one row per writable parameter; never empties the list.
    void updateFrame();
    // The press buttons' touch listener; the sender's tag is the parameter number.
    void touchEvent(tess::Ref* sender, tess::ui::Widget::TouchEventType type);

    // ----- Read by tests -----------------------------------------------------
    tess::ui::ListView* getListView() const { return m_listView; }
    const std::vector<t_Configuration>& getConfigurationList() const { return m_configurationList; }
    unsigned int getDeviceId() const { return m_deviceId; }

protected:
    ZWaveDeviceSetConfiguration() = default;

private:
    // One row per kind (ZWaveDeviceSetConfigurationRows.cpp).
    void addListRow(tess::ui::Layout* row, size_t i, const std::string& current);
    void addTextEntryRow(tess::ui::Layout* row, size_t i, const std::string& current);
    void addOnOffRow(tess::ui::Layout* row, size_t i, const std::string& current);
    void addPressButtonRow(tess::ui::Layout* row, size_t i);
    void addFreeEntryRow(tess::ui::Layout* row, size_t i, const std::string& current, tess::ui::Text* label,
                         tess::ui::Button* help, bool wrapped);
    tess::ui::Button* addValueButton(tess::ui::Layout* row, const std::string& shown, bool listPick, size_t i);
    void openPickList(tess::ui::Button* valueButton, size_t i, bool onOff);
    void pickClosed(tess::Ref* list, tess::ui::Button* valueButton, size_t i, bool onOff);
    void showHelp(size_t i);
    // One set-value request for the parameter; false when nothing went out.
    bool sendValue(int index, const MYJson::Value& value, bool waitForReply);
    // The answer to a value set: the offline box when refused.
    static void refusedSaysOffline(const netlink::Reply& reply);
    // A value set the hub refused, or that never went out: the rows show the
    // device's values again; a refusal says its "message" when it has one
    // (the offline box otherwise).
    void valueNotTaken(const netlink::Reply* refusal);
    // The device as the server holds it (null: not at all) after a value
    // set's answer went with the connection: the rows show the device's
    // values again, with "Oops! Please Try Again." when the value is not the
    // one sent (or the value pressed meanwhile goes).
    void parameterRead(const MYJson::Value& record, int index, const MYJson::Value& value);
    // The rows rebuilt from the model at the next frame (the row that sent
    // may still be running its handler, and the model takes a device's
    // record with the same answer).
    void rebuildRowsSoon();
    void rebuildRows();
    // A value of the device's configuration class rebuilds the rows.
    void valueStored(const MYJson::Value& push);
    // The device's parameter values as the model holds them now, one per
    // parameter of the list.
    std::vector<std::string> heldValues() const;
    // A sign-in or a device list brought the device again: the rows are
    // rebuilt when they no longer show what the model holds (nothing while
    // the model knows no device list, or not this device).
    void followDevice();
    void openSettings();
    static void openSettingsOf(unsigned int deviceId);

    tess::ui::ListView* m_listView = nullptr; // child
    unsigned int m_deviceId = 0;
    std::vector<t_Configuration> m_configurationList;
    std::string m_currentItemLabel;
    tess::ui::Text* m_valueText = nullptr; // of the list or on/off row being built
    zwave::Watch m_valueWatch;             // the model's values, while on the stage
    std::vector<std::string> m_shownValues; // what the rows were built from, by parameter
    static constexpr size_t kNoPick = static_cast<size_t>(-1);
    size_t m_pickIndex = kNoPick; // the parameter of the open pick list
};
