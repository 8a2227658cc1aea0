/*
 * Keeps one trigger as plain members, draws the form from them and sends them to the server. The
 * id given to init decides the mode, onEnter asks for the data, and the reply fills the members
 * before loadLayout draws the rows. Row callbacks write back into the same members, so the rows
 * can be thrown away and rebuilt without losing input. doneCallback checks the members and save
 * builds the request from them. Between onEnter and onExit a watch on the Z-Wave model keeps the
 * condition row and the open pick list in step with the devices.
 */
#include "app/zwave/triggers/TriggerEditLayout.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/scenes/SceneScreens.h"
#include "app/zwave/triggers/TriggerRules.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIListView.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr const char* kScreen = "TriggerEditLayout";
constexpr uint8_t kLineOpacity = 100;

// Uses no editor state, so the title bar's button, backCallback and the RecordSave built in save
// can share it without holding a pointer to this screen.
void openTriggerList() {
    LoadMiddlePart(zwave::pages::triggerList(tess::Director::getInstance()->getVisibleSize()), "TriggerList",
                   "TriggerList", true);
}

} // namespace

TriggerEditLayout* TriggerEditLayout::create(tess::Size size, unsigned int triggerId) {
    return tess::initAutoreleased(new (std::nothrow) TriggerEditLayout(), size, triggerId);
}

bool TriggerEditLayout::init(tess::Size size, unsigned int triggerId) {
    if (!BaseLayout::init()) {
        return false;
    }
    // The members are reset before the page is built, so the form starts from a known state:
    // activated, no scene and a condition that is not a JSON object, which addItemCondition draws
    // as an empty cell.
    m_triggerId = triggerId;
    m_sceneId = 0;
    m_isActivated = true;
    m_triggerName.clear();
    m_condition = MYJson::Value();
    // The mode follows from the id: 0 gives mode 0 (add), 42 gives mode 1 (edit). doneCallback
    // checks that the two still agree before it saves.
    m_editMode = triggerId != 0 ? 1 : 0;
    m_sceneList.clear();
    const scenes::Page page = scenes::addEditorPage(
        this, size, kTextTriggerAddTitle, kTextTriggerEditTitle, triggerId != 0, [](tess::Ref*) { openTriggerList(); },
        [this](tess::Ref* sender) { doneCallback(sender); });
    m_topBar = page.bar;
    m_listView = page.list;
    return true;
}

void TriggerEditLayout::onEnter() {
    BaseLayout::onEnter();
    // The callback uses this, so the watch is held only while the screen is on the stage; onExit
    // drops it.
    m_devicesWatch = ZWaveData::getInstance()->watchDevices([this](const MYJson::Value&) { devicesChanged(); });
    tess::log("%s: shown for trigger %u", kScreen, m_triggerId);
    // The trigger list's own list is not this trigger's information, and a
    // scene's information (the scene editor's) is not the scene list.
    if (m_triggerId != 0) {
        // One ask is enough for an edit: the reply with the trigger's information is also read for
        // the scene list in infoReply.
        askRecord(FRAME_CMD_TRIGGER_LIST, triggers::triggerPayload(m_triggerId), "triggerInfo",
                  [this](const netlink::Reply& reply) { infoReply(reply.json); });
    } else {
        // A new trigger has no record to load, so only the scenes are needed. The rows are first
        // drawn when they arrive.
        askRecord(FRAME_CMD_SCENE_LIST, "{}", "sceneList", [this](const netlink::Reply& reply) {
            readScenes(reply.json);
            loadLayout();
        });
    }
}

void TriggerEditLayout::askRecord(uint8_t cmd, const std::string& payload, const char* member,
                                  const std::function<void(const netlink::Reply&)>& onAccepted) {
    // The first lambda decides whether a reply belongs to this ask, the second acts on it only
    // when it was accepted. Both run after this function has returned: onAccepted is therefore
    // captured by copy, and member as a bare pointer, so callers must pass text that outlives the
    // ask, such as a string literal.
    const bool sent = BaseLayout::askFor(
        scenes::request(cmd, payload), [member](const netlink::Reply& reply) { return scenes::carries(reply, member); },
        [onAccepted](const netlink::Reply& reply) {
            if (scenes::accepted(reply)) {
                onAccepted(reply);
            }
        },
        AskStyle::loading());
    scenes::logAsk(kScreen, cmd, payload, sent);
}

void TriggerEditLayout::onExit() {
    // The pick lists hang on the running scene and their callbacks use this, so leaving one up
    // would let a press reach an editor that is gone. They and the watch are dropped before the
    // base class leaves.
    m_devicesWatch.reset();
    scenes::removePickLists(scenes::kTriggerPickList);
    BaseLayout::onExit();
}

void TriggerEditLayout::devicesChanged() {
    // A pick of a device that has gone would open an empty list.
    (void)scenes::closePickListOfChangedDevice(kScreen, scenes::kTriggerPickList, m_pickDevices);
    // The condition was drawn as a plain cell because a record was missing. The new device list
    // may supply it, and that can change the kind of row, so a new heading would not be enough.
    if (m_partialRows) {
        loadLayout();
        return;
    }
    // A new trigger with no condition picked stops here, as there is no device id to look up.
    if (m_listView == nullptr || !m_condition.isObject()) {
        return;
    }
    const ZWaveData::t_ZWaveDevice device =
        m_seen.device(*ZWaveData::getInstance(), triggers::member(m_condition, "deviceId").asUInt());
    // The condition row is found by its name, not its position. The heading is changed in place,
    // which leaves the row's other controls as they are. m_heading moves on only when
    // followHeading reports a change, so the next rename is compared with the name on show.
    for (tess::ui::Widget* item : m_listView->getItems()) {
        auto* row = dynamic_cast<tess::ui::Layout*>(item);
        if (row != nullptr && item->getName() == "condition" && device.id != 0 &&
            scenes::followHeading(row, m_heading, device.name, "settings")) {
            tess::log("%s: the condition now headed %s", kScreen, device.name.c_str());
            m_heading = device.name;
        }
    }
}

void TriggerEditLayout::backCallback(tess::Ref*) { openTriggerList(); }

// ---------------------------------------------------------------------------
// Rows

void TriggerEditLayout::loadLayout() {
    if (m_listView == nullptr) {
        return;
    }
    // Everything is rebuilt from the members, and the order of the calls below is the order on the
    // screen. Callers must have set the members first.
    m_listView->removeAllItems();
    addItemName();
    addItemIsActivated();
    addItemCondition();
    addItemScene();
}

void TriggerEditLayout::addItemName() {
    scenes::addNameRow(m_listView, kTextTriggerName, m_triggerName, kScreen,
                       [this](const std::string& name) { m_triggerName = name; });
}

void TriggerEditLayout::addItemIsActivated() {
    ItemSwitchButtonStd* row = ItemSwitchButtonStd::createItem(
        scenes::text(kTextActivated),
        [this](tess::Ref* sender) {
            if (auto* item = dynamic_cast<ItemSwitchButtonStd*>(sender)) {
                m_isActivated = item->getState();
                tess::log("%s: activated %d", kScreen, m_isActivated ? 1 : 0);
            }
        },
        m_isActivated, "YES", "NO", "ListView/SwitchButton_BG.png", "ListView/SwitchButton_Btn.png");
    if (row == nullptr) {
        return;
    }
    row->setName("activated");
    // The line is decoration only: if it cannot be made, the row is still added without it.
    if (UITemplateLayout* line = UITemplateLayout::CreateLine(tess::Size(getContentSize().width, 1), AppLineColor,
                                                              kLineOpacity, UI_MARGIN)) {
        row->addChild(line);
    }
    m_listView->pushBackCustomItem(row);
}

void TriggerEditLayout::addItemCondition() {
    // Both describe the row about to be drawn, so they are cleared first. A flag left from an
    // earlier draw would make devicesChanged rebuild the whole form at each device change.
    m_partialRows = false;
    m_heading.clear();
    // A condition whose records cannot be had is still saved, so its cell
    // says which device it tests (the last name seen).
    const auto plainCell = [this](const std::string& shown) {
        UIEditCellButton* cell = UIEditCellButton::create3(tess::Size(getContentSize().width, scenes::kRowHeight),
                                                           scenes::text(kTextCondition), shown, nullptr, true);
        if (cell != nullptr) {
            cell->setName("condition");
            cell->addButtonCallback([this](tess::Ref* sender) { conditionCallback(sender); });
            m_listView->pushBackCustomItem(cell);
        }
    };
    // The empty cell still opens the device list when pressed. m_partialRows stays false because
    // no record is being waited for.
    if (!m_condition.isObject()) {
        plainCell("");
        return;
    }
    tess::log("TriggerInfo ==> : ## %s ## \n", QelUtils::getFastString(m_condition).c_str());
    const ZWaveData* model = ZWaveData::getInstance();
    const uint32_t modelId = triggers::member(m_condition, "modelId").asUInt();
    const uint32_t deviceId = triggers::member(m_condition, "deviceId").asUInt();
    // The picked descriptor is used only while it matches the condition's model. With 12 picked
    // and modelId 12 in the condition it is taken; with modelId 15, or nothing picked (0), the
    // descriptor is looked up from the model's record and the condition.
    const ZWaveData::t_ZWaveTriggerConfig config =
        m_pickedConfig.modelId != 0 && m_pickedConfig.modelId == modelId
            ? m_pickedConfig
            : triggers::conditionConfigOf(m_seen.modelRecord(*model, modelId), m_condition);
    tess::log("config.config ==> : ## %s ## \n", QelUtils::getFastString(config.trigger).c_str());
    const ZWaveData::t_ZWaveDevice device = m_seen.device(*model, deviceId);
    // A row needs both records. If only the model is missing, the cell shows the device's present
    // name; if the device is missing, it shows the last heading seen for that id. The flag set
    // below makes the next device change try again.
    if (config.modelId == 0 || device.id == 0) {
        plainCell(device.id != 0 ? device.name : m_seen.heading(deviceId));
        m_partialRows = true;
        tess::log(config.modelId == 0 ? "error 2938 : modleId error\n" : "error 2938 : deviceId error\n");
        return;
    }
    // The descriptor decides the kind of row, not the condition, so it has to be settled before
    // this point.
    switch (triggers::member(config.trigger, "generateValueType").asInt()) {
    case triggers::kFixedRow:
        addItemZWaveFixed(device, config);
        return;
    case triggers::kListRow:
        addItemZWaveList(device, config);
        return;
    case triggers::kSliderRow:
        addItemZWaveSlider(device, config);
        return;
    case triggers::kValueListRow:
        addItemZWaveValueList(device, config);
        return;
    case triggers::kEditBoxRow:
        addItemZWaveEditBox(device, config);
        return;
    case triggers::kTemperatureRow:
        addItemZWaveTemperature(device, config);
        return;
    default:
        tess::log("error 2938 : GenerateValueType error\n");
        return;
    }
}

void TriggerEditLayout::addItemScene() {
    std::vector<PopItemData> entries;
    std::string shown;
    // The name is looked up by id while the choices are collected. With scenes 3 "Night" and 7
    // "Away", m_sceneId 7 shows "Away"; 0 or the id of a scene no longer in the list leaves the
    // cell blank.
    for (const SceneListLayout::t_SceneListInfo& scene : m_sceneList) {
        entries.push_back({std::to_string(scene.id), scene.name});
        if (scene.id == m_sceneId) {
            shown = scene.name;
        }
    }
    UIEditCellButton* cell = UIEditCellButton::create3(
        tess::Size(getContentSize().width, scenes::kRowHeight), scenes::text(kTextTriggerScene), "",
        [this](tess::Ref* sender) {
            auto* picked = dynamic_cast<UIEditCellButton*>(sender);
            if (picked == nullptr) {
                return;
            }
            const PopItemData entry = picked->getPopItemData();
            // An entry with this key leaves the chosen scene and the text as they were.
            if (entry.key == "-1") {
                return;
            }
            // The keys were written with std::to_string above, so "7" reads back as scene 7.
            m_sceneId = static_cast<unsigned int>(std::atoi(entry.key.c_str()));
            if (m_sceneId != 0) {
                picked->setTextValue(entry.text);
            }
            tess::log("%s: scene %u chosen", kScreen, m_sceneId);
        },
        true);
    if (cell == nullptr) {
        return;
    }
    cell->setName("scene");
    cell->setPopItemData(entries);
    cell->setTextValue(shown);
    m_listView->pushBackCustomItem(cell);
}

void TriggerEditLayout::conditionCallback(tess::Ref*) {
    std::vector<scenes::PickRow> rows;
    std::vector<scenes::OfferedDevice> offered;
    const ZWaveData& model = *ZWaveData::getInstance();
    // rows and offered are filled together, so the devices remembered are exactly those shown. A
    // device without a value to offer is left out, as picking it would lead to an empty second
    // list.
    for (const ZWaveData::t_ZWaveDevice& device : model.deviceList()) {
        if (triggers::offersValue(model, device)) {
            rows.push_back({device.name, std::to_string(device.id), 0});
            offered.push_back({device.id, device.name});
        }
    }
    if (rows.empty()) {
        scenes::showBox(kTextTriggerNoDeviceToSelect);
        return;
    }
    // Remembered before the list opens, so that devicesChanged can compare what is on show with
    // the model. It is left alone when there was nothing to offer.
    m_pickDevices = std::move(offered);
    // The picked widget's name carries the device id as text: the row of device 14 is named "14"
    // and leads to popZwaveTrigger(14).
    scenes::openPickList(scenes::kTriggerPickList, rows, [this](tess::ui::Widget* picked) {
        popZwaveTrigger(static_cast<unsigned int>(std::atoi(picked->getName().c_str())));
    });
}

// ---------------------------------------------------------------------------
// Saving

void TriggerEditLayout::doneCallback(tess::Ref*) {
    // The scene may have been chosen from a list that has since been replaced, so its id is looked
    // for in the present one. The result goes to saveCheck along with the id.
    const bool listed = std::any_of(m_sceneList.begin(), m_sceneList.end(),
                                    [this](const SceneListLayout::t_SceneListInfo& scene) { return scene.id == m_sceneId; });
    // Returns 0 when the trigger can be saved, otherwise the key of the text that tells the user
    // what is wrong.
    const int refused = triggers::saveCheck(m_triggerName, m_condition, m_sceneId, listed);
    if (refused != 0) {
        tess::log("%s: not saved (%d)", kScreen, refused);
        scenes::showBox(refused);
        return;
    }
    if (m_editMode == 0 && m_triggerId == 0) {
        addTrigger();
    } else if (m_editMode == 1 && m_triggerId != 0) {
        editTrigger();
    } else {
        tess::log("error 2938 : triggerId error\n");
    }
}

void TriggerEditLayout::addTrigger() {
    // The last argument is the trigger id; 0 stands for a trigger the server has not numbered yet.
    save(FRAME_CMD_TRIGGER_ADD, triggers::savePayload(m_triggerName, m_isActivated, m_sceneId, m_condition, 0));
}

void TriggerEditLayout::editTrigger() {
    save(FRAME_CMD_TRIGGER_EDIT,
         triggers::savePayload(m_triggerName, m_isActivated, m_sceneId, m_condition, m_triggerId));
}

void TriggerEditLayout::save(uint8_t cmd, const std::string& payload) {
    // Under the server's key names; a list's records need not carry the
    // activation.
    MYJson::Value fields = scenes::sentFields(
        payload, {{"name", "name"}, {"parameters", "parameters"}, {"sceneId", "scene_id"}});
    scenes::RecordSave save{kScreen, cmd, payload, FRAME_CMD_TRIGGER_LIST, 0, openTriggerList};
    if (cmd == FRAME_CMD_TRIGGER_ADD) {
        save.savedKey = kTextTriggerAddSuccess;
        (void)saveNew(save, fields, "triggerList");
    } else {
        // The single trigger's record does carry the activation, as infoReply reads it, so an edit
        // can be compared on it too. It is written as 1 or 0, the form the record is read in.
        fields["is_activated"] = m_isActivated ? 1 : 0;
        save.savedKey = kTextTriggerEditSuccess;
        (void)saveChanged(save, fields, triggers::triggerPayload(m_triggerId), "triggerInfo");
    }
}

// ---------------------------------------------------------------------------
// Replies

void TriggerEditLayout::readScenes(const MYJson::Value& reply) {
    // Cleared first, so a later reply replaces the scenes and does not add to them. If the reply's
    // member is not an array, the loop does not run and the list ends empty.
    m_sceneList.clear();
    const MYJson::Value& list = reply["sceneList"];
    for (MYJson::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        SceneListLayout::t_SceneListInfo scene;
        scene.name = list[i]["name"].asString();
        scene.id = list[i]["id"].asUInt();
        m_sceneList.push_back(scene);
    }
    tess::log("%s: %zu scenes to pick", kScreen, m_sceneList.size());
}

void TriggerEditLayout::infoReply(const MYJson::Value& reply) {
    // The scenes must be read before loadLayout runs, because the scene row finds its name in
    // them.
    readScenes(reply);
    const MYJson::Value& info = reply["triggerInfo"];
    m_triggerName = info["name"].asString();
    m_sceneId = info["scene_id"].asUInt();
    m_isActivated = info["is_activated"].asUInt() != 0;
    // The condition travels as JSON text inside the JSON record, so it is parsed a second time
    // here.
    m_condition = QelUtils::getJsonFromWire(info["parameters"].asString());
    m_conditionLoaded = true;
    // An earlier pick belongs to the condition just replaced. Kept, it would still win in
    // addItemCondition if both had the same model.
    m_pickedConfig = ZWaveData::t_ZWaveTriggerConfig();
    m_nameField = widgets::RecordField<std::string>(m_triggerName);
    m_activatedField = widgets::RecordField<bool>(m_isActivated);
    m_sceneField = widgets::RecordField<unsigned int>(m_sceneId);
    // The text is written from the parsed condition, not taken from the wire. followRecord does
    // the same, so a mere difference in spacing does not count as a change.
    m_conditionField = widgets::RecordField<std::string>(QelUtils::getFastString(m_condition));
    loadLayout();
}

void TriggerEditLayout::followRecord(const MYJson::Value& record) {
    // Each follow call gets what the form holds and what the server holds and returns the value to
    // show. All four results are worked out before a member is changed, since the test below needs
    // the old values.
    const std::string name = m_nameField.follow(m_triggerName, record["name"].asString());
    const bool activated = m_activatedField.follow(m_isActivated, record["is_activated"].asUInt() != 0);
    const unsigned int sceneId = m_sceneField.follow(m_sceneId, record["scene_id"].asUInt());
    const std::string held = QelUtils::getFastString(m_condition);
    const std::string condition = m_conditionField.follow(
        held, QelUtils::getFastString(QelUtils::getJsonFromWire(record["parameters"].asString())));
    // With nothing changed the rows stay as they are, and no open pick list is disturbed.
    if (name == m_triggerName && activated == m_isActivated && sceneId == m_sceneId && condition == held) {
        return;
    }
    tess::log("%s: follows the trigger as the server holds it now", kScreen);
    m_triggerName = name;
    m_isActivated = activated;
    m_sceneId = sceneId;
    // Only a changed condition drops the picked descriptor and the open pick lists, as they belong
    // to the old one. A new name or scene alone leaves them in place.
    if (condition != held) {
        m_condition = QelUtils::getJsonFromWire(condition);
        m_conditionLoaded = true;
        m_pickedConfig = ZWaveData::t_ZWaveTriggerConfig();
        scenes::removePickLists(scenes::kTriggerPickList);
    }
    loadLayout();
}

void TriggerEditLayout::finishRow(tess::ui::Layout* row) { scenes::finishRow(m_listView, row); }
