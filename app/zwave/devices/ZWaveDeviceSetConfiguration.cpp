// The configuration editor's frame, its database lookup, the frames it
// follows and its ways out. The rows: ZWaveDeviceSetConfigurationRows.cpp.
#include "app/zwave/devices/ZWaveDeviceSetConfiguration.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "app/zwave/ZWavePages.h"
#include "app/zwave/devices/ZWaveSettingsCommon.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveDeviceDatabase.h"
#include "engine/2d/Scene.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"

#include <new>

using namespace zwave::settings;

ZWaveDeviceSetConfiguration* ZWaveDeviceSetConfiguration::create(tess::Size size, unsigned int deviceId) {
    return tess::initAutoreleased(new (std::nothrow) ZWaveDeviceSetConfiguration(), size, deviceId);
}

bool ZWaveDeviceSetConfiguration::init(tess::Size size, unsigned int deviceId) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_deviceId = deviceId;
    setContentSize(size);
    widgets::PageFrame frame(text(kTextConfiguration), backToCallback());
    frame.list = true;
    m_listView = addPageFrame(frame).list;
    loadLayout();
    subscribe(FRAME_CMD_ZWAVE_CONFIG_SET, FRAME_CMD_RES, [](const netlink::Reply& reply) {
        HideLoading();
        refusedSaysOffline(reply);
    });
    // The model takes these in the same delivery: the rows look at it once
    // it has.
    for (const uint8_t cmd :
         {FRAME_CMD_USER_LOGIN, FRAME_CMD_USER_RELOGIN, FRAME_CMD_SOCIAL_LOGIN, FRAME_CMD_ZWAVE_DEVICES}) {
        subscribe(cmd, FRAME_CMD_RES, [this](const netlink::Reply&) {
            scheduleOnce([this](float) { followDevice(); }, 0.0f, "deviceRecord");
        });
    }
    return true;
}

void ZWaveDeviceSetConfiguration::onEnter() {
    BaseLayout::onEnter();
    m_valueWatch = ZWaveData::getInstance()->watchValues([this](const MYJson::Value& push) { valueStored(push); });
    tess::log("ZWaveDeviceSetConfiguration: device %u shown with %zu parameters", m_deviceId,
              m_configurationList.size());
}

void ZWaveDeviceSetConfiguration::onExit() {
    m_valueWatch.reset();
    BaseLayout::onExit();
}

void ZWaveDeviceSetConfiguration::loadLayout() {
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    tess::log("\n manufacturerId = %u, productType = %u, productId = %u \n", device.manufacturerId,
              device.productType, device.productId);
    parsingXML(device.manufacturerId, device.productType, device.productId);
    updateFrame();
}

void ZWaveDeviceSetConfiguration::parsingXML(unsigned int manufacturerId, unsigned int productType,
                                             unsigned int productId) {
    // The walk of the index and of the product files is not logged: it
    // wrote thousands of lines for every opening of the screen.
    zwave::ZWaveProductLookup lookup = zwave::lookUpProduct(manufacturerId, productType, productId, false);
    if (!lookup.indexRead) {
        return;
    }
    for (const std::string& product : lookup.products) {
        tess::log("ZWaveDeviceSetConfiguration: product file %s", product.c_str());
    }
    for (t_Configuration& parameter : lookup.parameters) {
        m_configurationList.push_back(std::move(parameter));
    }
    if (m_configurationList.empty()) {
        // The box may outlive the screen: it keeps the device id, not the screen.
        const unsigned int deviceId = m_deviceId;
        showMessageBox(text(kTextConfigurationCannotBeSet), "", [deviceId](tess::Ref*) { openSettingsOf(deviceId); });
    }
}

void ZWaveDeviceSetConfiguration::refusedSaysOffline(const netlink::Reply& reply) {
    if (!reply.ok()) {
        showMessageBox(text(kTextControllerMayBeOffline), "", nullptr);
    }
}

void ZWaveDeviceSetConfiguration::valueNotTaken(const netlink::Reply* refusal) {
    if (refusal != nullptr) {
        showMessageBox(refusal->message.empty() ? text(kTextControllerMayBeOffline) : refusal->message, "", nullptr);
    }
    rebuildRowsSoon();
}

void ZWaveDeviceSetConfiguration::parameterRead(const MYJson::Value& record, int index, const MYJson::Value& value) {
    if (holdsParameter(record, index, value)) {
        tess::log("ZWaveDeviceSetConfiguration: parameter %d of device %u was set though the answer was lost", index,
                  m_deviceId);
    } else {
        // Not set: the rows show what the device holds, to be set again (or
        // the value pressed meanwhile goes).
        tellChangeNotMade();
    }
    rebuildRowsSoon();
}

void ZWaveDeviceSetConfiguration::rebuildRowsSoon() {
    scheduleOnce(
        [this](float) {
            rebuildRows();
            tess::log("ZWaveDeviceSetConfiguration: rows of device %u show its values again", m_deviceId);
        },
        0.0f, "deviceValues");
}

void ZWaveDeviceSetConfiguration::rebuildRows() {
    const std::vector<std::string> before = m_shownValues;
    if (m_listView != nullptr) {
        m_listView->removeAllChildrenWithCleanup(true);
    }
    updateFrame();
    // An open pick list ticks the value its row showed when it opened: one
    // whose parameter now holds another goes, with no pick (opened again,
    // it ticks the value the device holds).
    if (m_pickIndex < before.size() && m_pickIndex < m_shownValues.size() &&
        before[m_pickIndex] != m_shownValues[m_pickIndex]) {
        m_pickIndex = kNoPick;
        bool closed = false;
        if (tess::Scene* scene = tess::Director::getInstance()->getRunningScene()) {
            while (tess::Node* list = scene->getChildByName(kPickListName)) {
                list->removeFromParent();
                closed = true;
            }
        }
        if (closed) {
            tess::log("ZWaveDeviceSetConfiguration: the open pick list's parameter changed; closed");
        }
    }
}

void ZWaveDeviceSetConfiguration::valueStored(const MYJson::Value& push) {
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    const MYJson::Value& data = push["data"];
    if (push["type"].asInt() == kPushValueChanged && push["addrId"].asUInt() == device.addrId &&
        data["homeId"].asUInt() == device.homeId && data["nodeId"].asUInt() == device.nodeId &&
        data["instance"].asInt() == 1 && data["classId"].asInt() == zwave::kConfigurationClass) {
        rebuildRows();
        tess::log("ZWaveDeviceSetConfiguration: rows of device %u rebuilt after parameter %s", m_deviceId,
                  readText(data["index"]).c_str());
    }
}

std::vector<std::string> ZWaveDeviceSetConfiguration::heldValues() const {
    const ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId);
    std::vector<std::string> values;
    values.reserve(m_configurationList.size());
    for (const t_Configuration& parameter : m_configurationList) {
        values.push_back(zwave::currentParameterValue(device.parameters, parameter.index));
    }
    return values;
}

void ZWaveDeviceSetConfiguration::followDevice() {
    ZWaveData* model = ZWaveData::getInstance();
    if (!model->hasDeviceList() || model->getDeviceInfoFromDeviceId(m_deviceId).id != m_deviceId) {
        return; // nothing known of the device: the rows keep what they show
    }
    if (heldValues() == m_shownValues) {
        return;
    }
    rebuildRows();
    tess::log("ZWaveDeviceSetConfiguration: rows of device %u show its values as the server holds them now",
              m_deviceId);
}

// Back, by the arrow or the key, to the settings form with its unsaved edits.
void ZWaveDeviceSetConfiguration::backCallback(tess::Ref*) { openSettings(); }

void ZWaveDeviceSetConfiguration::openSettings() { openSettingsOf(m_deviceId); }

void ZWaveDeviceSetConfiguration::openSettingsOf(unsigned int deviceId) {
    LoadMiddlePart(zwave::pages::deviceSettingsResuming(WINSIZE, deviceId), kSettingsPart, kSettingsPart, true);
}
