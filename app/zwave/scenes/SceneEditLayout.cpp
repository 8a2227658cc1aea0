/*
 * Carries a scene's content between the server, the rows and the save. m_operations is the shared
 * state: a stored scene's reply fills it, loadLayout draws the rows from it, row actions reach
 * into it by index, and genParameters writes it out as text. Those indexes hold only until an
 * operation is removed, so a removal is followed by loadLayout. doneCallback checks the form and
 * passes it to save, which leaves the sending and the lost-answer read to RecordEditor;
 * followRecord merges what that read found.
 */
#include "app/zwave/scenes/SceneEditLayout.h"
#include "app/common/ShownText.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/scenes/SceneScreens.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr const char* kScreen = "SceneEditLayout";
constexpr float kPlusSize = 80;
constexpr uint8_t kLineOpacity = 100;
constexpr int kSecurityTag = 1;
constexpr int kDeviceTag = 2;

// Takes nothing from an editor, so it can be kept as the save's last step and run when the success
// box closes, whatever has become of the editor.
void openSceneList() {
    LoadMiddlePart(zwave::pages::sceneEditingList(tess::Director::getInstance()->getVisibleSize()),
                   "SceneList", "SceneList", true);
}

} // namespace

SceneEditLayout* SceneEditLayout::create(tess::Size size, unsigned int sceneId) {
    return tess::initAutoreleased(new (std::nothrow) SceneEditLayout(), size, sceneId);
}

bool SceneEditLayout::init(tess::Size size, unsigned int sceneId) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_sceneId = sceneId;
    m_sceneName.clear();
    m_editMode = 0;
    m_operations.clear();
    m_editMode = sceneId != 0 ? 1 : 0;
    const scenes::Page page = scenes::addEditorPage(
        this, size, kTextSceneAddTitle, kTextSceneEditTitle, sceneId != 0, [](tess::Ref*) { openSceneList(); },
        [this](tess::Ref* sender) { doneCallback(sender); });
    m_topBar = page.bar;
    m_listView = page.list;
    return true;
}

void SceneEditLayout::onEnter() {
    BaseLayout::onEnter();
    m_devicesWatch = ZWaveData::getInstance()->watchDevices([this](const MYJson::Value&) { devicesChanged(); });
    tess::log("%s: shown for scene %u", kScreen, m_sceneId);
    // A stored scene is asked for on every enter, and its reply replaces the name and operations
    // in the form. A new scene has nothing to wait for and is drawn at once from what the form
    // holds.
    if (m_sceneId != 0) {
        // The scene list's own list (asked by a list screen a moment ago)
        // is not this scene's information.
        const std::string payload = scenes::scenePayload(m_sceneId);
        const bool sent = askFor(
            scenes::request(FRAME_CMD_SCENE_LIST, payload),
            [](const netlink::Reply& reply) { return scenes::carries(reply, "sceneInfo"); },
            [this](const netlink::Reply& reply) { sceneInfoReply(reply.json, reply.ok()); }, AskStyle::loading());
        scenes::logAsk(kScreen, FRAME_CMD_SCENE_LIST, payload, sent);
        return;
    }
    loadLayout();
}

void SceneEditLayout::onExit() {
    m_devicesWatch.reset();
    scenes::removePickLists(scenes::kScenePickList);
    BaseLayout::onExit();
}

void SceneEditLayout::backCallback(tess::Ref*) { openSceneList(); }

// Rebuilds the rows when operations were dropped or rows lack their records, and otherwise changes
// only headings. The dropping comes first because it shifts the indexes, and the heading loop
// relies on each row's tag still matching m_operations and m_headings.
void SceneEditLayout::devicesChanged() {
    const ZWaveData* model = ZWaveData::getInstance();
    const auto present = [model](uint32_t deviceId) { return model->getDeviceInfoFromDeviceId(deviceId).id == deviceId; };
    // A pick of a device that has gone would lead to an empty list.
    (void)scenes::closePickListOfChangedDevice(kScreen, scenes::kScenePickList, m_pickDevices);
    const size_t dropped = scenes::dropGoneDevices(m_operations, present);
    if (dropped != 0) {
        // An open list may offer the device that has gone.
        scenes::removePickLists(scenes::kScenePickList);
        tess::log("%s: %zu operations of removed devices dropped", kScreen, dropped);
        loadLayout();
        return;
    }
    if (m_partialRows) {
        loadLayout();
        return;
    }
    if (m_listView == nullptr) {
        return;
    }
    for (tess::ui::Widget* item : m_listView->getItems()) {
        auto* row = dynamic_cast<tess::ui::Layout*>(item);
        const size_t index = static_cast<size_t>(item->getTag());
        if (row == nullptr || item->getName() != "zwave" || index >= m_operations.size() || index >= m_headings.size()) {
            continue;
        }
        const ZWaveData::t_ZWaveDevice device = m_seen.device(*model, m_operations[index].data["deviceId"].asUInt());
        if (device.id != 0 && scenes::followHeading(row, m_headings[index], device.name, "delete")) {
            tess::log("%s: operation %zu now headed %s", kScreen, index, device.name.c_str());
            m_headings[index] = device.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Rows

void SceneEditLayout::loadLayout() {
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    // Set before any row is built: operationRow stores its title only within this size, and a row
    // drawn without its records raises m_partialRows again.
    m_headings.assign(m_operations.size(), std::string());
    m_partialRows = false;
    addItemName();
    for (size_t i = 0; i < m_operations.size(); ++i) {
        t_SceneOperation& operation = m_operations[i];
        if (operation.type == scenes::kSecurityOperation) {
            scenes::normaliseSecurity(operation.data);
            addItemSecurity(static_cast<unsigned int>(i), operation.data);
        } else if (operation.type == scenes::kZWaveOperation) {
            addItemZWave(static_cast<unsigned int>(i), operation);
        } else {
            // The entry gets no row but keeps its index: with the types security, unknown, Z-Wave
            // the rows carry the tags 0 and 2. Row and operation are thus matched by tag, not by
            // place in the list.
            tess::log("error 2938 : SceneOperationType error");
        }
    }
    addItemOperation();
    tess::log("%s: %zu operations shown", kScreen, m_operations.size());
}

void SceneEditLayout::addItemName() {
    scenes::addNameRow(m_listView, kTextSceneName, m_sceneName, kScreen,
                       [this](const std::string& name) { m_sceneName = name; });
}

void SceneEditLayout::addItemOperation() {
    tess::ui::Button* add = tess::ui::Button::create();
    if (add == nullptr) {
        return;
    }
    add->setName("add");
    add->setScale9Enabled(true);
    add->setContentSize(tess::Size(WINSIZE.width, scenes::kRowHeight));
    if (tess::ui::Text* plus = tess::ui::Text::create("+", FONT_Regular, kPlusSize)) {
        plus->setTextColor(AppFontColor4B);
        plus->setPosition(tess::Vec2(WINSIZE.width / 2, scenes::kRowHeight / 2));
        add->addChild(plus);
    }
    if (UITemplateLayout* line =
            UITemplateLayout::CreateLine(tess::Size(WINSIZE.width, 1), AppLineColor, kLineOpacity, UI_MARGIN)) {
        add->addChild(line);
    }
    // The offer is worked out at each tap, so it follows the devices and operations of that moment
    // and not those of the last rebuild.
    add->addClickEventListener([this](tess::Ref*) {
        std::vector<scenes::PickRow> rows;
        std::vector<scenes::OfferedDevice> offered;
        if (!isExsitSecurityConfig()) {
            rows.push_back({scenes::text(kTextSecurity), "Security", kSecurityTag});
        }
        const ZWaveData& model = *ZWaveData::getInstance();
        for (const ZWaveData::t_ZWaveDevice& device : model.deviceList()) {
            if (scenes::offersFreeValue(model, device, m_operations)) {
                // The row's name carries the device id as text (12 becomes "12", and strtoul below
                // turns it back into 12); the tag tells which list the pick opens.
                rows.push_back({device.name, std::to_string(device.id), kDeviceTag});
                offered.push_back({device.id, device.name});
            }
        }
        if (rows.empty()) {
            scenes::showBox(kTextSceneNoDeviceToSelect);
            return;
        }
        // devicesChanged uses this to close the list when a device in it goes or is renamed, so it
        // must describe the list about to open.
        m_pickDevices = std::move(offered);
        scenes::openPickList(scenes::kScenePickList, rows, [this](tess::ui::Widget* picked) {
            if (picked->getTag() == kSecurityTag) {
                popSecurityScene();
            } else if (picked->getTag() == kDeviceTag) {
                popZwaveScene(static_cast<unsigned int>(std::strtoul(picked->getName().c_str(), nullptr, 10)));
            }
        });
    });
    m_listView->pushBackCustomItem(add);
}

void SceneEditLayout::deleteSceneOperation(unsigned int index) {
    if (index >= m_operations.size()) {
        return;
    }
    // Later operations move down by one: after index 1 of 0, 1, 2 goes, the old 2 is 1, while its
    // row still holds 2 in its tag and its delete action. The rebuild gives the rows their new
    // indexes.
    m_operations.erase(m_operations.begin() + index);
    loadLayout();
}

bool SceneEditLayout::isExsitSecurityConfig() const {
    return std::any_of(m_operations.begin(), m_operations.end(),
                       [](const t_SceneOperation& operation) { return operation.type == scenes::kSecurityOperation; });
}

SceneEditLayout::t_SceneOperation* SceneEditLayout::operationAt(unsigned int index, uint32_t type) {
    if (index >= m_operations.size() || m_operations[index].type != type) {
        tess::log("error 2938 : type error\n");
        return nullptr;
    }
    // Points into m_operations, so it is good only until an operation is added or removed or the
    // list is replaced; look it up again after that.
    return &m_operations[index];
}

tess::ui::Layout* SceneEditLayout::operationRow(unsigned int index, const std::string& title, float titleY) {
    const float width = getContentSize().width;
    tess::ui::Layout* row = tess::ui::Layout::create();
    if (row == nullptr) {
        return nullptr;
    }
    row->setContentSize(tess::Size(width, scenes::kOperationRowHeight));
    row->setTag(static_cast<int>(index));
    if (index < m_headings.size()) {
        m_headings[index] = title;
    }
    tess::ui::Text* name = tess::ui::Text::create(shown::bounded(title), FONT_Regular, app_size_large);
    if (name != nullptr) {
        name->setName("heading");
        name->setTextColor(AppFontColor4B);
        name->setAnchorPoint(tess::Vec2(0, 0.5f));
        name->setPosition(tess::Vec2(static_cast<float>(UI_MARGIN), titleY));
        row->addChild(name);
    }
    // Without the delete image the title may run to the right margin. With a row 640 wide, a
    // margin of 20 and an image 60 wide, the limit is 620 without the image and 560 with it, as
    // the image is anchored by its right edge.
    float nameEnd = width - static_cast<float>(UI_MARGIN);
    if (tess::ui::ImageView* remove = tess::ui::ImageView::create("zwave_device_bt_delete.png")) {
        remove->setName("delete");
        remove->setTouchEnabled(true);
        remove->setAnchorPoint(tess::Vec2(1, 0.5f));
        remove->setPosition(tess::Vec2(width - static_cast<float>(UI_MARGIN), titleY));
        remove->addClickEventListener([this, index](tess::Ref*) { deleteSceneOperation(index); });
        row->addChild(remove);
        nameEnd = remove->getBoundingBox().getMinX();
    }
    // The device's name stops short of its delete button.
    scenes::fitNameBefore(name, nameEnd);
    return row;
}

tess::ui::Widget* SceneEditLayout::tapArea(tess::ui::Layout* row, const std::string& label, const std::string& value,
                                           std::function<void(tess::Ref*)> onTap) {
    tess::ui::Button* tap = scenes::addTapArea(row, getContentSize().width, label, value);
    if (tap != nullptr && onTap) {
        tap->addClickEventListener(onTap);
    }
    return tap;
}

void SceneEditLayout::finishRow(tess::ui::Layout* row) { scenes::finishRow(m_listView, row); }

// ---------------------------------------------------------------------------
// Saving

std::string SceneEditLayout::genParameters() const { return scenes::genParameters(m_operations); }

void SceneEditLayout::doneCallback(tess::Ref*) {
    // The result is 0 when the form may be saved, else the text key of the box to show.
    const int refused = scenes::saveCheck(m_sceneName, m_operations);
    if (refused != 0) {
        tess::log("%s: not saved (%d)", kScreen, refused);
        scenes::showBox(refused);
        return;
    }
    if (m_editMode == 0 && m_sceneId == 0) {
        addScene();
    } else if (m_editMode == 1 && m_sceneId != 0) {
        editScene();
    }
}

void SceneEditLayout::addScene() { save(FRAME_CMD_SCENE_ADD, scenes::savePayload(m_sceneName, m_operations, 0)); }

void SceneEditLayout::editScene() {
    save(FRAME_CMD_SCENE_EDIT, scenes::savePayload(m_sceneName, m_operations, m_sceneId));
}

void SceneEditLayout::save(uint8_t cmd, const std::string& payload) {
    // The fields come from the payload, not from the form, so a lost answer is judged by what was
    // sent even if the person has edited on since.
    const MYJson::Value fields = scenes::sentFields(payload, {{"name", "name"}, {"parameters", "parameters"}});
    scenes::RecordSave save{kScreen, cmd, payload, FRAME_CMD_SCENE_LIST, 0, openSceneList};
    // Both reads use the same command: the add's asks with "{}" for the whole list, the edit's
    // with the scene's payload for its one record. An add also leans on setListedBefore: without
    // it every scene with this name and these operations counts as new.
    if (cmd == FRAME_CMD_SCENE_ADD) {
        save.savedKey = kTextSceneAddSuccess;
        (void)saveNew(save, fields, "sceneList");
    } else {
        save.savedKey = kTextSceneEditSuccess;
        (void)saveChanged(save, fields, scenes::scenePayload(m_sceneId), "sceneInfo");
    }
}

// ---------------------------------------------------------------------------
// Replies

void SceneEditLayout::sceneInfoReply(const MYJson::Value& reply, bool ok) {
    if (!ok) {
        scenes::showBox(kTextSomethingWentWrong);
        return;
    }
    const MYJson::Value& info = reply["sceneInfo"];
    m_sceneName = info["name"].asString();
    m_operations = operationsOf(info);
    if (!m_operations.empty()) {
        m_operationsLoaded = true;
    }
    // The starting points for followRecord, taken after both members are set because genParameters
    // writes out m_operations. Comparing text from the same writer keeps the server's own spelling
    // from looking like an edit.
    m_nameField = widgets::RecordField<std::string>(m_sceneName);
    m_operationsField = widgets::RecordField<std::string>(genParameters());
    loadLayout();
}

// Normalising here as well as in loadLayout keeps the text taken in sceneInfoReply equal to what
// genParameters gives once the rows are drawn; otherwise an untouched security operation could
// count as edited.
std::vector<SceneEditLayout::t_SceneOperation> SceneEditLayout::operationsOf(const MYJson::Value& record) {
    std::vector<t_SceneOperation> operations = scenes::readParameters(record["parameters"].asString());
    // As the rows show a security operation (and so as a save sends it).
    for (t_SceneOperation& operation : operations) {
        if (operation.type == scenes::kSecurityOperation) {
            scenes::normaliseSecurity(operation.data);
        }
    }
    return operations;
}

void SceneEditLayout::followRecord(const MYJson::Value& record) {
    // With "Night" last taken from the record and "Sleep" on the server now, an untouched name
    // becomes "Sleep", while one edited to "Evening" stays.
    const std::string name = m_nameField.follow(m_sceneName, record["name"].asString());
    // The operations are followed as one text, so a single edited operation keeps the person's
    // whole list.
    const std::string held = genParameters();
    const std::string operations = m_operationsField.follow(held, scenes::genParameters(operationsOf(record)));
    if (name == m_sceneName && operations == held) {
        return;
    }
    tess::log("%s: follows the scene as the server holds it now", kScreen);
    m_sceneName = name;
    if (operations != held) {
        m_operations = scenes::readParameters(operations);
        // An open list was worked out against the old operations and could offer a value that is
        // now in use.
        scenes::removePickLists(scenes::kScenePickList);
    }
    loadLayout();
}
