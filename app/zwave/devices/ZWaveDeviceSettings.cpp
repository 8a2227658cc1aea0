// The installed device's settings form: its frame, rows and save. The
// server's answers: ZWaveDeviceSettingsReplies.cpp.
#include "app/zwave/devices/ZWaveDeviceSettings.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/devices/ZWaveDeviceSetConfiguration.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveDeviceDatabase.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <new>
#include <optional>

using namespace zwave::settings;

namespace {
// The edits of the form whose configuration editor is open (main thread).
std::optional<ZWaveDeviceSettings::Draft> g_draft;
} // namespace

ZWaveDeviceSettings* ZWaveDeviceSettings::create(tess::Size size, unsigned int deviceId) {
    g_draft.reset();
    return tess::initAutoreleased(new (std::nothrow) ZWaveDeviceSettings(), size, deviceId);
}

ZWaveDeviceSettings* ZWaveDeviceSettings::createResuming(tess::Size size, unsigned int deviceId) {
    const std::optional<Draft> draft = g_draft;
    ZWaveDeviceSettings* form = create(size, deviceId);
    if (form != nullptr && draft && draft->deviceId == deviceId) {
        form->resume(*draft);
    }
    return form;
}

tess::Node* zwave::pages::deviceSettingsResuming(const tess::Size& size, uint32_t deviceId) {
    return ZWaveDeviceSettings::createResuming(size, deviceId);
}

void ZWaveDeviceSettings::resume(const Draft& draft) {
    if (m_nameItem != nullptr && draft.name) {
        m_nameItem->setString(*draft.name);
    }
    if (m_iconItem != nullptr && draft.icon) {
        m_iconItem->setSelect(iconPosition(*draft.icon));
    }
    if (m_alarmTypeItem != nullptr && draft.alarmType) {
        m_alarmTypeItem->setSelect(*draft.alarmType);
    }
    tess::log("ZWaveDeviceSettings: device %u shows its unsaved edits again", m_deviceId);
}

void ZWaveDeviceSettings::openConfiguration() {
    deviceRecordChanged(); // what the user changed is told from the record as it is now
    Draft draft;
    draft.deviceId = m_deviceId;
    if (m_nameItem != nullptr && m_nameField.edited(m_nameItem->getString())) {
        draft.name = m_nameItem->getString();
    }
    const int icon = m_iconItem != nullptr ? m_iconItem->getState() : -1;
    if (m_iconField.edited(icon) && icon >= 0 && static_cast<size_t>(icon) < m_genericUIList.size()) {
        draft.icon = m_genericUIList[static_cast<size_t>(icon)].icon;
    }
    if (m_alarmTypeItem != nullptr && m_alarmTypeField.edited(m_alarmTypeItem->getState())) {
        draft.alarmType = m_alarmTypeItem->getState();
    }
    const unsigned int deviceId = m_deviceId;
    // The editor's page replaces this form; the draft waits for its return.
    LoadMiddlePart(ZWaveDeviceSetConfiguration::create(WINSIZE, deviceId), kConfigurationPart, kConfigurationPart,
                   true);
    g_draft = draft;
}

bool ZWaveDeviceSettings::init(tess::Size size, unsigned int deviceId) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_deviceId = deviceId;
    m_nameItem = nullptr;
    setContentSize(size);
    widgets::PageFrame frame(text(kTextSettingsTitle), backToCallback());
    frame.right = widgets::barTextButton(text(kTextDone), 80, [this](tess::Ref* sender) { doneCallback(sender); });
    if (frame.right != nullptr) {
        frame.right->setAnchorPoint(tess::Vec2(0, 0.5f));
    }
    frame.list = true;
    m_listView = addPageFrame(frame).list;
    loadLayout();
    hearTheHub();
    followDevice(m_deviceId);
    return true;
}

void ZWaveDeviceSettings::onEnter() {
    BaseLayout::onEnter();
    tess::log("ZWaveDeviceSettings: device %u shown", m_deviceId);
}

void ZWaveDeviceSettings::backCallback(tess::Ref*) { openDeviceView(m_deviceId, kDeviceViewPart); }

void ZWaveDeviceSettings::loadLayout() {
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    m_nameItem = ItemPopEditBox::createItem(text(kTextName), device.name, "");
    m_nameField = widgets::RecordField<std::string>(device.name);
    if (m_nameItem != nullptr) {
        m_listView->pushBackCustomItem(m_nameItem);
    }
    loadHub(device.controllerId);
    loadIcon(device.icon);
    loadConfiguration();
    loadAlarmType();
    loadRemove();
}

void ZWaveDeviceSettings::loadHub(unsigned int controllerId) {
    const ZWaveData::t_ZWaveController controller =
        ZWaveData::getInstance()->getControllerInfoFromControllerId(controllerId);
    UIEditCellButton* cell = UIEditCellButton::create3(tess::Size(getContentSize().width, kRowHeight),
                                                       text(kTextHub), controller.hubName, nullptr, true);
    if (cell == nullptr) {
        return;
    }
    cell->setPosition(tess::Vec2(0, 0));
    cell->setDisable(false);
    m_listView->pushBackCustomItem(cell);
}

void ZWaveDeviceSettings::loadIcon(unsigned int iconId) {
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    const MYJson::Value suggestions =
        QelUtils::getJsonFromString(getConfigUI(device.parameters["generic"].asUInt()));
    m_genericUIList.clear();
    for (const MYJson::Value& suggestion : suggestions) {
        m_genericUI entry;
        entry.icon = suggestion["icon"].asUInt();
        entry.name = suggestion["name"].asString();
        for (const MYJson::Value& model : suggestion["models"]) {
            entry.models.push_back(model.asUInt());
        }
        m_genericUIList.push_back(entry);
    }
    m_iconItem = nullptr;
    const int selected = iconPosition(iconId);
    std::vector<std::string> names;
    for (const m_genericUI& entry : m_genericUIList) {
        names.push_back(entry.name);
    }
    m_iconItem = ItemSelectListStd::createItem(text(kTextIcon), nullptr, names, selected, true);
    m_iconField = widgets::RecordField<int>(selected);
    if (m_iconItem != nullptr) {
        m_listView->pushBackCustomItem(m_iconItem);
    }
}

int ZWaveDeviceSettings::iconPosition(uint32_t iconId) {
    for (size_t i = m_genericUIList.size(); i > 0; --i) {
        if (m_genericUIList[i - 1].icon == iconId) {
            return static_cast<int>(i - 1);
        }
    }
    for (size_t i = m_genericUIList.size(); i > 0; --i) {
        if (m_genericUIList[i - 1].icon == kOtherDeviceIcon) {
            return static_cast<int>(i - 1);
        }
    }
    m_genericUIList.push_back(m_genericUI{kOtherDeviceIcon, "Other Device", {kOtherDeviceIcon}});
    if (m_iconItem != nullptr) {
        std::vector<std::string> names;
        for (const m_genericUI& entry : m_genericUIList) {
            names.push_back(entry.name);
        }
        m_iconItem->setList(names);
    }
    return static_cast<int>(m_genericUIList.size() - 1);
}

void ZWaveDeviceSettings::deviceRecordChanged() {
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    if (device.id != m_deviceId) {
        return; // gone: the follow of the device list takes the form away
    }
    const bool name = widgets::followCell(m_nameField, m_nameItem, device.name);
    const bool icon = m_iconItem != nullptr && widgets::followCell(m_iconField, m_iconItem, iconPosition(device.icon));
    const bool alarmType =
        widgets::followCell(m_alarmTypeField, m_alarmTypeItem, alarmTypePosition(device.sensorType));
    if (name || icon || alarmType) {
        tess::log("ZWaveDeviceSettings: device %u shows its record as the server holds it now", m_deviceId);
    }
}

void ZWaveDeviceSettings::loadConfiguration() {
    const float width = getContentSize().width;
    const float margin = static_cast<float>(UI_MARGIN);
    const float middle = kRowHeight / 2;
    tess::ui::Layout* row = tess::ui::Layout::create();
    tess::ui::Text* title = tess::ui::Text::create(text(kTextConfiguration), FONT_Regular, app_size_large);
    tess::ui::ImageView* arrow = tess::ui::ImageView::create("video-setting-arrow-icon.png");
    tess::ui::Text* set = tess::ui::Text::create("set", FONT_Regular, app_size_large);
    tess::ui::Button* button = tess::ui::Button::create();
    if (row == nullptr || title == nullptr || arrow == nullptr || set == nullptr || button == nullptr) {
        return;
    }
    row->setContentSize(tess::Size(width, kRowHeight));
    row->setName(kConfigurationRowName);
    title->setTextColor(AppFontColor4B);
    title->setAnchorPoint(tess::Vec2(0, 0.5f));
    title->setPosition(tess::Vec2(margin, middle));
    row->addChild(title);
    arrow->setAnchorPoint(tess::Vec2(1, 0.5f));
    arrow->setPosition(tess::Vec2(width - margin, middle));
    row->addChild(arrow);
    set->setTextColor(tess::Color4B::GRAY);
    set->setAnchorPoint(tess::Vec2(1, 0.5f));
    set->setPosition(tess::Vec2(width - 2.5f * margin, middle));
    row->addChild(set);
    button->setScale9Enabled(true);
    button->setContentSize(row->getContentSize());
    button->setPosition(tess::Vec2(width * 0.5f, middle));
    button->setZoomScale(0);
    button->addClickEventListener([this](tess::Ref*) { openConfiguration(); });
    row->addChild(button);
    if (UITemplateLayout* line =
            UITemplateLayout::CreateLine(tess::Size(width, 1), AppLineColor, kLineOpacity, UI_MARGIN)) {
        row->addChild(line);
    }
    m_listView->pushBackCustomItem(row);
}

void ZWaveDeviceSettings::loadAlarmType() {
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    m_isSensor = isSensorClass(device.parameters["generic"].asUInt());
    // Only a sensor's form keeps the row: one never added to the list
    // would be gone with the frame that made it.
    m_alarmTypeItem = nullptr;
    if (!m_isSensor) {
        return;
    }
    m_alarmTypeItem = ItemSelectListStd::createItem(kAlarmTypeTitle, nullptr,
                                                    std::vector<std::string>(kAlarmTypes.begin(), kAlarmTypes.end()),
                                                    alarmTypePosition(device.sensorType), true);
    m_alarmTypeField = widgets::RecordField<int>(alarmTypePosition(device.sensorType));
    if (m_alarmTypeItem != nullptr) {
        m_listView->pushBackCustomItem(m_alarmTypeItem);
    }
}

void ZWaveDeviceSettings::loadRemove() {
    UIEditCellButton* cell = UIEditCellButton::create3(tess::Size(getContentSize().width, kRowHeight),
                                                       text(kTextRemoveDeviceIfFailed), "", nullptr, true);
    if (cell == nullptr) {
        return;
    }
    cell->setPosition(tess::Vec2(0, 0));
    cell->addButtonCallback([this](tess::Ref* sender) { removeCallback(sender); });
    m_listView->pushBackCustomItem(cell);
}

void ZWaveDeviceSettings::removeCallback(tess::Ref*) {
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    AskStyle style;
    style.hideOnAnswer = false; // the hub's progress decides
    (void)askNode(FRAME_CMD_ZWAVE_NODE_FAILED_TEST, device,
                  [this](const netlink::Reply& reply) { failedNodeTestReply(reply); }, style);
}

void ZWaveDeviceSettings::doneCallback(tess::Ref*) {
    // A change of the record the model did not tell (another icon only)
    // is taken now: the rows the user left send what the server holds.
    deviceRecordChanged();
    const std::string name = m_nameItem != nullptr ? m_nameItem->getString() : std::string();
    if (name.empty()) {
        showMessageBox(text(kTextNameEmpty), "", nullptr);
        return;
    }
    const int choice = m_iconItem != nullptr ? m_iconItem->getState() : 0;
    if (choice < 0 || static_cast<size_t>(choice) >= m_genericUIList.size()) {
        tess::log("Assert failed: %s", "the icon row's choice lies outside its list");
        return;
    }
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    MYJson::Value config = device.customConfig;
    tess::log("%s", QelUtils::getFastString(config).c_str());
    const m_genericUI& chosen = m_genericUIList[static_cast<size_t>(choice)];
    config["icon"] = chosen.icon;
    if (config["models"].size() > 0) {
        config["models"] = MYJson::Value(MYJson::arrayValue);
    }
    for (uint32_t model : panelModelsFor(chosen.models, device.parameters)) {
        config["models"].append(model);
    }
    config["sensor_type"] = m_isSensor && m_alarmTypeItem != nullptr ? m_alarmTypeItem->getState() : kNotASensorType;
    MYJson::Value request(MYJson::objectValue);
    request["deviceId"] = m_deviceId;
    request["name"] = name;
    request["customConfig"] = QelUtils::getFastString(config);
    const AskStyle style =
        savingSettingsStyle(m_deviceId, name, config, [this](const MYJson::Value& saved) { settingsSaved(saved); });
    (void)askServer(FRAME_CMD_ZWAVE_DEVICE_SAVE, request, [this](const netlink::Reply& reply) { saveReply(reply); },
                    style);
}

void ZWaveDeviceSettings::parsingXML(unsigned int manufacturerId, unsigned int productType, unsigned int productId) {
    std::string index;
    if (tess::FileUtils* files = tess::FileUtils::getInstance()) {
        index = files->getStringFromFile(zwave::kDatabaseIndex);
    }
    const zwave::ZWaveIndexMatches matches =
        zwave::findProducts(index, manufacturerId, productType, productId, false);
    for (const std::string& product : matches.products) {
        m_configFilePath = product;
        tess::log("\n       tempXML = %s", product.c_str());
        if (tess::FileUtils::getInstance()->getDataFromFile(product).isNull()) {
            return;
        }
    }
}

void ZWaveDeviceSettings::showSaved() {
    // The box may outlive the form: it keeps the device id, not the form.
    const unsigned int deviceId = m_deviceId;
    showMessageBox(kSavedMessage, "", [deviceId](tess::Ref*) { openDeviceView(deviceId, kDeviceViewPart); });
}
