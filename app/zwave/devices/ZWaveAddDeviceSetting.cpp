/*
 * Shows the settings form of a newly added device, with name, hub and, for a sensor, an alarm
 * type, and saves it. init stores the ids, builds the rows and subscribes to the hub's frames;
 * doneCallback checks the name, sends any configuration and asks the server to save. The closing
 * message waits for three flags, m_isReportDone, m_isSettingSaved and m_isConfigSaved, which
 * replies and pushes may set in any order.
 */
#include "app/zwave/devices/ZWaveAddDeviceSetting.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"
#include "app/zwave/devices/ZWaveSettingsReplies.h"
#include "app/zwave/model/ZWaveData.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"

#include <new>

using namespace zwave::settings;

ZWaveAddDeviceSetting* ZWaveAddDeviceSetting::create(tess::Size size, unsigned int deviceId, unsigned int addrId,
                                                     unsigned int homeId, std::vector<unsigned int> genericClasses,
                                                     std::vector<m_tempUI> choices) {
    return tess::initAutoreleased(new (std::nothrow) ZWaveAddDeviceSetting(), size, deviceId, addrId, homeId, genericClasses, choices);
}

bool ZWaveAddDeviceSetting::init(tess::Size size, unsigned int deviceId, unsigned int addrId, unsigned int homeId,
                                 std::vector<unsigned int> genericClasses, std::vector<m_tempUI> choices) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_genericClassList.clear();
    for (unsigned int genericClass : genericClasses) {
        m_genericClassList.push_back(genericClass);
        // One sensor class among several is enough. The flag decides whether the alarm type row is
        // shown and which sensor_type is saved.
        m_isSensor = m_isSensor || isSensorClass(genericClass);
    }
    m_tempUIList = choices;
    m_deviceId = deviceId;
    m_nameItem = nullptr;
    // Set before the rows are built, because loadHub takes its row width from the content size.
    setContentSize(size);
    widgets::PageFrame frame(kTitle);
    frame.right = widgets::barTextButton(text(kTextDone), 80, [this](tess::Ref* sender) { doneCallback(sender); });
    if (frame.right != nullptr) {
        frame.right->setAnchorPoint(tess::Vec2(0, 0.5f));
    }
    frame.list = true;
    m_listView = addPageFrame(frame).list;
    m_addrId = addrId;
    m_homeId = homeId;
    // Reads the list, the sensor flag and the device, address and home ids, so all of them have to
    // be set above.
    loadLayout();
    hearTheHub();
    followDevice(m_deviceId);
    return true;
}

void ZWaveAddDeviceSetting::onEnter() {
    BaseLayout::onEnter();
    tess::log("ZWaveAddDeviceSetting: new device %u shown (%s)", m_deviceId, m_isSensor ? "sensor" : "no sensor");
}

void ZWaveAddDeviceSetting::loadLayout() {
    // Without a list there is nowhere to put rows; returning here also spares the load methods
    // below, which use the list unchecked.
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    // The field starts empty and not with the name the model holds, so doneCallback refuses until
    // the user has typed one.
    m_nameItem = ItemPopEditBox::createItem(text(kTextName), "", "");
    if (m_nameItem != nullptr) {
        m_listView->pushBackCustomItem(m_nameItem);
    }
    loadHub(m_addrId, m_homeId);
    loadIcon(device.icon);
    loadModels(std::vector<unsigned int>(device.models.begin(), device.models.end()));
    loadAlarmType();
}

void ZWaveAddDeviceSetting::loadHub(unsigned int addrId, unsigned int homeId) {
    const ZWaveData::t_ZWaveController controller =
        ZWaveData::getInstance()->getControllerInfoFromHomeIdAndAddId(homeId, addrId);
    // The row only shows which hub the device belongs to: it gets no callback, as the hub was
    // settled before this form opened.
    UIEditCellButton* cell = UIEditCellButton::create3(tess::Size(getContentSize().width, kRowHeight),
                                                       text(kTextHub), controller.hubName, nullptr, true);
    if (cell == nullptr) {
        return;
    }
    cell->setPosition(tess::Vec2(0, 0));
    cell->setDisable(false);
    m_listView->pushBackCustomItem(cell);
}

void ZWaveAddDeviceSetting::loadIcon(unsigned int) {}

void ZWaveAddDeviceSetting::loadModels(std::vector<unsigned int>) {}

void ZWaveAddDeviceSetting::loadAlarmType() {
    m_alarmTypeItem = ItemSelectListStd::createItem(kAlarmTypeTitle, nullptr,
                                                    std::vector<std::string>(kAlarmTypes.begin(), kAlarmTypes.end()),
                                                    kNotASensorType, true);
    // The selector is created for every device, but only a sensor gets it as a row. Index 0
    // replaces the kNotASensorType it was created with, so a sensor starts on the first alarm
    // type.
    if (m_alarmTypeItem != nullptr && m_isSensor) {
        m_alarmTypeItem->setSelect(0);
        m_listView->pushBackCustomItem(m_alarmTypeItem);
    }
}

void ZWaveAddDeviceSetting::doneCallback(tess::Ref*) {
    // A name row that could not be created counts as an empty name, and nothing is saved.
    const std::string name = m_nameItem != nullptr ? m_nameItem->getString() : std::string();
    if (name.empty()) {
        showMessageBox(text(kTextNameEmpty), "", nullptr);
        return;
    }
    // With no parameters to set, neither a configuration reply nor a value report is awaited. Both
    // flags are therefore set here, and the save alone brings the closing message.
    if (m_configurationList.empty()) {
        m_isReportDone = true;
        m_isConfigSaved = true;
    } else if (!saveConfiguration()) {
        // When saveConfiguration returns false the server is not asked to save either, and the
        // user stays on the form.
        return;
    }
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    // Starts from the configuration the device already has, so keys this form does not touch go
    // back unchanged.
    MYJson::Value config = device.customConfig;
    // Only a single settled kind is written. With none or several, icon and models stay as the
    // device has them.
    if (m_tempUIList.size() == 1) {
        config["icon"] = m_tempUIList.front().icon;
        // Old models are cleared so that the kind's replace them: [1, 2] with a kind of 3 and 7
        // becomes [3, 7], not [1, 2, 3, 7].
        if (config["models"].size() > 0) {
            config["models"] = MYJson::Value(MYJson::arrayValue);
        }
        for (uint32_t model : m_tempUIList.front().models) {
            config["models"].append(model);
        }
    }
    // m_isSensor is tested before the selector is read, since for other devices the selector was
    // never put in the list.
    config["sensor_type"] = m_isSensor && m_alarmTypeItem != nullptr ? m_alarmTypeItem->getState() : kNotASensorType;
    MYJson::Value request(MYJson::objectValue);
    request["deviceId"] = m_deviceId;
    request["name"] = name;
    // The configuration travels as text inside the request, the same form in which the save reply
    // carries it back.
    request["customConfig"] = QelUtils::getFastString(config);
    // settingsSaved can be reached in two ways, through this callback and through saveReply below.
    const AskStyle style =
        savingSettingsStyle(m_deviceId, name, config, [this](const MYJson::Value& saved) { settingsSaved(saved); });
    (void)askServer(FRAME_CMD_ZWAVE_DEVICE_SAVE, request, [this](const netlink::Reply& reply) { saveReply(reply); },
                    style);
}

void ZWaveAddDeviceSetting::parsingXML(unsigned int manufacturerId, unsigned int productType,
                                       unsigned int productId) {
    zwave::ZWaveProductLookup lookup = zwave::lookUpProduct(manufacturerId, productType, productId, false);
    // Adds to the list without clearing it. As soon as it holds a parameter, doneCallback goes
    // through saveConfiguration before it saves.
    for (t_Configuration& parameter : lookup.parameters) {
        m_configurationList.push_back(std::move(parameter));
    }
}

bool ZWaveAddDeviceSetting::sendConfiguration(const std::string& label, const std::string& value) {
    // The word "select" counts as nothing chosen, just like an empty text; the same holds for the
    // value below.
    if (label.empty() || label == "select") {
        showMessageBox(text(kTextLabelTitleEmpty), "", nullptr);
        return false;
    }
    if (value.empty() || value == "select") {
        showMessageBox(text(kTextLabelValueEmpty), "", nullptr);
        return false;
    }
    // The device is looked up at each send, so the node id is the one the model holds at that
    // moment.
    auto send = [this](const t_Configuration& parameter, const std::string& sent) {
        const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
        MYJson::Value request(MYJson::objectValue);
        request["nodeId"] = device.nodeId;
        request["param"] = parameter.index;
        request["value"] = sent;
        request["size"] = parameter.size;
        (void)askHub(FRAME_CMD_ZWAVE_CONFIG_SET, request, device,
                     [this](const netlink::Reply& reply) { configurationReply(reply); });
    };
    for (const t_Configuration& parameter : m_configurationList) {
        if (parameter.label != label) {
            continue;
        }
        // A parameter without items goes out only when the given value equals the one it holds.
        // One with items is matched by the item's label, and the value behind it is sent: choosing
        // "On" for an item with label "On" and value "1" sends "1".
        if (parameter.items.empty()) {
            if (parameter.value == value) {
                send(parameter, parameter.value);
            }
            continue;
        }
        for (const t_Matching& item : parameter.items) {
            if (item.label == value) {
                send(parameter, item.value);
            }
        }
    }
    // True means that label and value were both filled in, not that a parameter matched or that
    // the hub accepted it; the hub's answer comes to configurationReply.
    return true;
}

void ZWaveAddDeviceSetting::showSavedWhenDone() {
    // Any of the three may come last, so each handler calls this after setting its flag, and the
    // calls before the last one do nothing.
    if (m_isReportDone && m_isSettingSaved && m_isConfigSaved) {
        // The box may outlive the form: it keeps the device id, not the form.
        const unsigned int deviceId = m_deviceId;
        showMessageBox(kSavedMessage, "",
                       [deviceId](tess::Ref*) { openDeviceView(deviceId, kDeviceViewFromNewDevicePart); });
    }
}

void ZWaveAddDeviceSetting::hearTheHub() {
    subscribe(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, [this](const netlink::Reply& reply) {
        HideLoading();
        pushed(reply.json);
    });
    // This handler and the next capture nothing: they only report to the user or the log and leave
    // the form's flags alone.
    subscribe(FRAME_CMD_ZWAVE_NODE_FAILED_TEST, FRAME_CMD_RES, [](const netlink::Reply& reply) {
        HideLoading();
        reportNodeRequest(reply);
    });
    subscribe(FRAME_CMD_ZWAVE_UNSENT_REPLY, FRAME_CMD_RES, [](const netlink::Reply& reply) {
        tess::log("fffffff:%s\n", QelUtils::getFastString(reply.json).c_str());
        if (!reply.ok()) {
            showMessageBox(text(kTextControllerMayBeOffline), "", nullptr);
        }
    });
}

void ZWaveAddDeviceSetting::pushed(const MYJson::Value& push) {
    const int kind = push["type"].asInt();
    if (kind == kPushProgress) {
        const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
        if (followProgress(push, device, false)) {
            // The overlay waits for the removal's answer.
            (void)askNode(FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE, device, reportNodeRequest);
        }
    } else if (kind == kPushDeviceRemoved) {
        devicePushedAsRemoved(push);
    } else if (kind == kPushValueChanged) {
        logValueReport(push);
        m_reportLabel = readText(push["data"]["label"]);
        m_reportValue = readText(push["data"]["value"]);
        // When there were parameters to set, doneCallback leaves this flag to the value report
        // handled here.
        m_isReportDone = true;
        showSavedWhenDone();
    }
}

void ZWaveAddDeviceSetting::saveReply(const netlink::Reply& reply) {
    tess::log("ZWaveAddDeviceSetting: save of device %u %s", m_deviceId, reply.ok() ? "accepted" : "refused");
    if (reply.ok()) {
        // The reply's content is passed on, not the form's fields, so the model is updated from
        // what the server answered.
        settingsSaved(reply.json);
    } else {
        showMessageBox(text(kTextControllerMayBeOffline), "", nullptr);
    }
}

void ZWaveAddDeviceSetting::settingsSaved(const MYJson::Value& saved) {
    // The device is applied before the closing message can appear, because that message's button
    // opens the device's view.
    applySavedDevice(saved);
    m_isSettingSaved = true;
    showSavedWhenDone();
}

void ZWaveAddDeviceSetting::configurationReply(const netlink::Reply& reply) {
    // A refused setting leaves m_isConfigSaved as it was, so it does not help to bring up the
    // closing message.
    if (!reply.ok()) {
        showMessageBox(text(kTextControllerMayBeOffline), "", nullptr);
    } else {
        m_isConfigSaved = true;
        showSavedWhenDone();
    }
}
