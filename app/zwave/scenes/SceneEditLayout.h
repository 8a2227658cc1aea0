// SceneEditLayout: one scene composed: a name and an ordered list of
// operations (security levels, Z-Wave device values) that the server
// carries out together when the scene runs. Opened from the scene list's
// editing mode for a new scene (id 0: "SCENE ADD", saved with 101) or an
// existing one (its id: "SCENE EDIT", its record asked with 98 and saved
// with 103). Rows: the name, one per operation, and the "+" row, which
// offers "Security" (while the scene has no security operation) and each
// Z-Wave device that still has a value to offer. "Done" checks the name,
// then that there is an operation, and sends the whole scene (RecordEditor:
// a save whose answer went with the connection is settled by what the
// server holds once signed in again: the new scene by its name and
// operations among the scenes the list showed before, the edited one by
// its own record).
//
// The security half (the level pick list and row) is SceneEditSecurity.cpp,
// the Z-Wave half (free values, the value pick list, the list, slider and
// item rows) SceneEditZWave.cpp. Every change of the operation list
// rebuilds every row; an edit inside a row writes its operation at once.
// Every Z-Wave operation has a row, since every one is saved: one whose
// device or model the Z-Wave model cannot give now (a sign-in without the
// device list, the model catalogue read again) is drawn from what the
// editor saw of them, under the device's last known name, until a whole
// list says the device is gone. A rename of a device heads its rows with
// the new name without building them again, so what is being edited stays.
//
// Its 98 ask takes only an answer with "sceneInfo" (or a refusal), so the
// scene list's own list answers pass it by. The pick lists it puts on the
// running scene ("SceneList") go when it leaves the stage, so no pick
// reaches an editor that is gone.
//
// Main thread only.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/Reply.h"
#include "app/widgets/RecordField.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/scenes/RecordEditor.h"
#include "app/zwave/scenes/SceneRules.h"
#include "app/zwave/scenes/SceneScreens.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess::ui {
class ListView;
class Layout;
class Text;
} // namespace tess::ui

class SceneEditLayout : public scenes::RecordEditor {
public:
    using t_SceneOperation = scenes::SceneOperation;

    [[nodiscard]] static SceneEditLayout* create(tess::Size size, unsigned int sceneId);

    void onEnter() override;
    void onExit() override;
    void backCallback(tess::Ref* sender) override;
    using BaseLayout::init;
    virtual bool init(tess::Size size, unsigned int sceneId);
    virtual void loadLayout();

    void addItemName();
    void addItemOperation();
    void addItemSecurity(unsigned int index, MYJson::Value data);
    void addItemZWave(unsigned int index, t_SceneOperation operation);
    void addItemZWaveList(unsigned int index, t_SceneOperation operation, ZWaveData::t_ZWaveDevice device,
                          ZWaveData::t_ZWaveSceneConfig config);
    void addItemZWaveSlider(unsigned int index, t_SceneOperation operation, ZWaveData::t_ZWaveDevice device,
                            ZWaveData::t_ZWaveSceneConfig config);
    void addItemZWaveValueList(unsigned int index, t_SceneOperation operation, ZWaveData::t_ZWaveDevice device,
                               ZWaveData::t_ZWaveSceneConfig config);
    void deleteSceneOperation(unsigned int index);
    bool isExsitSecurityConfig() const;
    bool isExsitZWaveConfig(unsigned int deviceId, ZWaveData::t_ZWaveSceneConfig config) const;
    std::vector<ZWaveData::t_ZWaveSceneConfig> getZWaveDeviceSceneConfig(unsigned int deviceId) const;
    int getVlaueIndexinList(int valueType, MYJson::Value stored, MYJson::Value valueList) const;
    void popSecurityScene();
    void popZwaveScene(unsigned int deviceId);
    std::string genParameters() const;
    void addScene();
    void editScene();
    // "Done": the checks, then the save.
    void doneCallback(tess::Ref* sender);

    // ----- Read by tests -----------------------------------------------------
    unsigned int getSceneId() const { return m_sceneId; }
    int getEditMode() const { return m_editMode; }
    const std::string& getSceneName() const { return m_sceneName; }
    void setSceneName(const std::string& name) { m_sceneName = name; }
    const std::vector<t_SceneOperation>& getOperations() const { return m_operations; }
    tess::ui::ListView* getListView() const { return m_listView; }

protected:
    SceneEditLayout() = default;

private:
    // The level pick list; the close callback gets the picked row.
    void popLevels(std::function<void(tess::ui::Widget* picked)> picked);
    // The operation at the index when it is of that type, else null
    // (after the log line "error 2938 : type error").
    t_SceneOperation* operationAt(unsigned int index, uint32_t type);
    // The head shared by the operation rows: the row, its title and the
    // delete image; the tap area when asked for.
    tess::ui::Layout* operationRow(unsigned int index, const std::string& title, float titleY);
    // The row of an operation with no editor of its own: its heading, the
    // value's name and stored value, and the delete image.
    void plainOperationRow(unsigned int index, const std::string& heading, const std::string& valueName,
                           const MYJson::Value& value);
    tess::ui::Widget* tapArea(tess::ui::Layout* row, const std::string& label, const std::string& value,
                              std::function<void(tess::Ref*)> onTap);
    void finishRow(tess::ui::Layout* row);
    // The save request (101 or 103), its answer's box, and the read of the
    // scene list (an add) or of the scene (an edit) when the answer is lost.
    void save(uint8_t cmd, const std::string& payload);
    void sceneInfoReply(const MYJson::Value& reply, bool ok);
    // The stored scene as the server holds it now (read after a lost
    // save): the name and the operations the person left take it.
    void followRecord(const MYJson::Value& record) override;
    // A record's operations as the editor keeps and shows them.
    static std::vector<t_SceneOperation> operationsOf(const MYJson::Value& record);
    // The account's devices changed: the operations of a removed device go;
    // the rows of the others are headed with their devices' names as they
    // are now, and rows drawn without their records are drawn whole.
    void devicesChanged();

    tess::ui::ListView* m_listView = nullptr; // child
    unsigned int m_sceneId = 0;
    std::string m_sceneName;
    int m_editMode = 0;
    std::vector<t_SceneOperation> m_operations;
    bool m_operationsLoaded = false;
    zwave::Watch m_devicesWatch;
    // The devices the open pick list offers, or whose values it offers:
    // when one of them leaves the account, or is renamed in a list of
    // devices, the list goes.
    std::vector<scenes::OfferedDevice> m_pickDevices;
    // What the rows were last drawn from, for the operations kept while the
    // model cannot give their records; the name heading each operation's
    // row (by index); whether a row was drawn without its records.
    scenes::SeenRecords m_seen;
    // The stored scene's name and operations (as their array text) as the
    // form last took them from its record.
    widgets::RecordField<std::string> m_nameField;
    widgets::RecordField<std::string> m_operationsField;
    std::vector<std::string> m_headings;
    bool m_partialRows = false;
};
