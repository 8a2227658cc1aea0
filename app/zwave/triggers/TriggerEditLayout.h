// TriggerEditLayout: one trigger created (id 0: "TRIGGER ADD", saved with
// 105) or changed ("TRIGGER EDIT", its record asked with 106 and saved
// with 107). Four rows: the name, the activation switch, the condition and
// the scene to run. The condition is picked in two steps, a device then
// one of its trigger values, and shown by the value's row kind: fixed (0),
// a list of named tests (1), a threshold slider (2) or whole-number steps
// (5), the last two with the compare block (TriggerEditConditions.cpp).
// "Done" checks, in order, the name, the condition (it must hold a value
// test), that a scene is chosen and that the server still lists it, then
// saves (RecordEditor: a save whose answer went with the connection is
// settled by what the server holds once signed in again: the new trigger
// by its name, scene and condition among the triggers the list showed
// before, the edited one by its own record).
//
// The rows are built from the descriptor the user picked; a condition
// read from the server is shown by the descriptor at its first test's
// address (else the model's first). While the Z-Wave model cannot give the
// condition's device or model (a sign-in without the device list, the
// model catalogue read again) the row is drawn from what the editor saw of
// them, under the device's last known name; a rename heads the row with
// the new name without building it again. Reading the condition never adds
// members to it, so what is sent is what the rows wrote or the server
// gave.
//
// Its 106 ask takes only an answer with "triggerInfo", its 98 ask only one
// with "sceneList" (or a refusal): the trigger list's own late list cannot
// empty the offered scenes. The pick lists it puts on the running scene
// ("TriggerList") go when it leaves the stage, and the device list and a
// device's value list go when a device they offer leaves the account; the
// device list goes too when a device it shows is renamed (a sign-in that
// brought the name given elsewhere), so no row shows a name gone.
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/Reply.h"
#include "app/widgets/RecordField.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/scenes/RecordEditor.h"
#include "app/zwave/scenes/SceneListLayout.h"
#include "app/zwave/scenes/SceneScreens.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess::ui {
class ListView;
class Layout;
} // namespace tess::ui

class TriggerEditLayout : public scenes::RecordEditor {
public:
    [[nodiscard]] static TriggerEditLayout* create(tess::Size size, unsigned int triggerId);

    void onEnter() override;
    void onExit() override;
    void backCallback(tess::Ref* sender) override;
    using BaseLayout::init;
    virtual bool init(tess::Size size, unsigned int triggerId);
    virtual void loadLayout();

    void addItemName();
    void addItemIsActivated();
    void addItemCondition();
    void addItemScene();
    void conditionCallback(tess::Ref* sender);
    void popZwaveTrigger(unsigned int deviceId);
    std::vector<ZWaveData::t_ZWaveTriggerConfig> getZWaveDeviceTriggerConfig(unsigned int deviceId) const;
    void addItemZWaveFixed(ZWaveData::t_ZWaveDevice device, ZWaveData::t_ZWaveTriggerConfig config);
    void addItemZWaveList(ZWaveData::t_ZWaveDevice device, ZWaveData::t_ZWaveTriggerConfig config);
    void addItemZWaveSlider(ZWaveData::t_ZWaveDevice device, ZWaveData::t_ZWaveTriggerConfig config);
    void addItemZWaveValueList(ZWaveData::t_ZWaveDevice device, ZWaveData::t_ZWaveTriggerConfig config);
    void addItemZWaveEditBox(ZWaveData::t_ZWaveDevice device, ZWaveData::t_ZWaveTriggerConfig config);
    void addItemZWaveTemperature(ZWaveData::t_ZWaveDevice device, ZWaveData::t_ZWaveTriggerConfig config);
    tess::ui::Layout* addItemChooseWay(ZWaveData::t_ZWaveTriggerConfig config);
    void addTrigger();
    void editTrigger();
    // "Done": the checks, then the save.
    void doneCallback(tess::Ref* sender);

    // ----- Read by tests -----------------------------------------------------
    unsigned int getTriggerId() const { return m_triggerId; }
    const MYJson::Value& getCondition() const { return m_condition; }
    const std::string& getTriggerName() const { return m_triggerName; }
    void setTriggerName(const std::string& name) { m_triggerName = name; }
    unsigned int getSceneId() const { return m_sceneId; }
    bool getIsActivated() const { return m_isActivated; }
    const std::vector<SceneListLayout::t_SceneListInfo>& getSceneList() const { return m_sceneList; }
    tess::ui::ListView* getListView() const { return m_listView; }

protected:
    TriggerEditLayout() = default;

private:
    // The head of a condition row: the row of that height, the device name
    // and the settings image at the head's height.
    tess::ui::Layout* conditionRow(const ZWaveData::t_ZWaveDevice& device, float height, float headY);
    void finishRow(tess::ui::Layout* row);
    // An ask of the record or the scenes (the answer that carries
    // `member`); a refusal shows the "failed" box, an acceptance goes on.
    void askRecord(uint8_t cmd, const std::string& payload, const char* member,
                   const std::function<void(const netlink::Reply&)>& onAccepted);
    // The save request (105 or 107), its answer's box, and the read of the
    // trigger list (an add) or of the trigger (an edit) when the answer is lost.
    void save(uint8_t cmd, const std::string& payload);
    // The model's device list changed: a pick list offering a device that
    // has left, or showing one by a name it no longer has, goes; the
    // condition row is headed with its device's name as it is now, or
    // drawn whole when it was drawn without its records.
    void devicesChanged();
    void readScenes(const MYJson::Value& reply);
    void infoReply(const MYJson::Value& reply);
    // The stored trigger as the server holds it now (read after a lost
    // save): the name, activation, scene and condition the person left
    // take it.
    void followRecord(const MYJson::Value& record) override;

    tess::ui::ListView* m_listView = nullptr; // child
    unsigned int m_triggerId = 0;
    unsigned int m_sceneId = 0;
    bool m_isActivated = true;
    std::string m_triggerName;
    MYJson::Value m_condition;
    int m_editMode = 0;
    std::vector<SceneListLayout::t_SceneListInfo> m_sceneList;
    bool m_conditionLoaded = false;
    // The value the user picked for the condition (model id 0: none; a
    // condition from the server is shown by its own address).
    ZWaveData::t_ZWaveTriggerConfig m_pickedConfig;
    zwave::Watch m_devicesWatch;
    // The devices the open pick list offers, or whose values it offers.
    std::vector<scenes::OfferedDevice> m_pickDevices;
    // What the condition row was last drawn from, for a condition kept
    // while the model cannot give its device or model; the name heading the
    // row; whether it was drawn without its records.
    scenes::SeenRecords m_seen;
    // The stored trigger's fields as the form last took them from its
    // record (the condition as its JSON text).
    widgets::RecordField<std::string> m_nameField;
    widgets::RecordField<bool> m_activatedField;
    widgets::RecordField<unsigned int> m_sceneField;
    widgets::RecordField<std::string> m_conditionField;
    std::string m_heading;
    bool m_partialRows = false;
};
