/*
 * Shows one device as a page: a bar with back, events and settings above a list that holds the
 * device's panels. Entering the page and a new sign-in both ask for the device; the answer reaches
 * deviceReply through a subscription made in init, and updateValue rebuilds the panels from the
 * shared ZWaveData model. An answer without the device removes it from the model and leads back to
 * the main view. A successful save is applied to the model, and a new view is loaded in place of
 * this one.
 */
#include "app/zwave/panels/ZWaveDeviceView.h"

#include "app/zwave/ZWavePages.h"
#include "app/zwave/devices/ZWaveDeviceSettings.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/TopBar.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveScreen.h"
#include "app/zwave/panels/ZWaveDeviceEventListScene.h"
#include "app/zwave/panels/ZWaveDeviceModel.h"
#include "app/zwave/panels/ZWaveDeviceModelRules.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"

#include <new>

namespace {


void showTag(int tag) {
    ZWaveDeviceModel::screen().showMessage(Language::GetShowStringByKey(tag));
}

} // namespace

ZWaveDeviceView* ZWaveDeviceView::create(tess::Size size, unsigned int deviceId) {
    return tess::initAutoreleased(new (std::nothrow) ZWaveDeviceView(), size, deviceId);
}

tess::Node* zwave::pages::deviceView(const tess::Size& size, uint32_t deviceId) {
    return ZWaveDeviceView::create(size, deviceId);
}

ZWaveDeviceView::~ZWaveDeviceView() = default;

// The subscriptions are made here, before onEnter sends the first request, so its answer finds a
// handler.
bool ZWaveDeviceView::init(tess::Size size, unsigned int deviceId) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_deviceId = deviceId;
    setContentSize(size);

    widgets::PageFrame frame("", [](tess::Ref*) { GotoMainView(); });
    if (tess::ui::Layout* group = tess::ui::Layout::create()) {
        group->setContentSize(tess::Size(120, 50));
        if (tess::ui::Button* settings = tess::ui::Button::create("zwave_device_bt_settings1.png", "", "")) {
            settings->setPosition(tess::Vec2(95, 25));
            settings->addClickEventListener([this](tess::Ref*) { openSettings(); });
            group->addChild(settings);
        }
        if (tess::ui::Button* events = tess::ui::Button::create("zwave_device/zwave_device_bt_evnet.png", "", "")) {
            events->setPosition(tess::Vec2(25, 25));
            events->addClickEventListener([this](tess::Ref*) { openEvents(); });
            group->addChild(events);
        }
        frame.right = group;
    }
    frame.list = true;
    m_listView = addPageFrame(frame).list;
    if (m_listView != nullptr) {
        m_listView->setGravity(tess::ui::ListView::Gravity::CENTER_HORIZONTAL);
    }
    subscribe(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, [this](const netlink::Reply& reply) { deviceReply(reply); });
    subscribe(FRAME_CMD_ZWAVE_DEVICE_SAVE, FRAME_CMD_RES, [this](const netlink::Reply& reply) { savedReply(reply); });
    // The link came back (the silent sign-in after a drop): what the hub did
    // meanwhile is asked for again, so the panels show the device as it is.
    subscribe(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, [this](const netlink::Reply& reply) {
        if (reply.ok()) {
            tess::log("ZWaveDeviceView: signed in again; device %u asked for anew", m_deviceId);
            askForDevice();
        }
    });
    return true;
}

void ZWaveDeviceView::askForDevice() {
    MYJson::Value request(MYJson::objectValue);
    // For device 7 the payload is {"deviceId":7}; deviceReply compares the deviceId in the answer
    // with the same number.
    request["deviceId"] = static_cast<MYJson::UInt>(m_deviceId);
    askServer(FRAME_CMD_ZWAVE_DEVICES, QelUtils::getFastString(request));
}

void ZWaveDeviceView::onEnter() {
    BaseLayout::onEnter();
    askForDevice();

    ZWaveData* model = ZWaveData::getInstance();
    const ZWaveData::t_ZWaveDevice device = model->getDeviceInfoFromDeviceId(m_deviceId);
    // The controllers are asked for only while the model has no name for the hub of the stored
    // device.
    if (model->getControllerInfoFromControllerId(device.controllerId).hubName.empty()) {
        askServer(FRAME_CMD_ZWAVE_CONTROLLERS, "{}");
    }
}

void ZWaveDeviceView::askServer(uint8_t cmd, const std::string& payload) {
    netlink::Request request;
    request.cmd = cmd;
    request.payload = payload;
    request.road = netlink::Request::Road::Send;
    // The overlay goes with the answer; what the answer says is the
    // subscriptions' (150) and the data model's (149) to act on.
    (void)ask(request, [](const netlink::Reply&) {});
}

void ZWaveDeviceView::backCallback(tess::Ref* /*sender*/) {
    GotoMainView();
}

void ZWaveDeviceView::openEvents() {
    if (tess::Node* events = ZWaveDeviceEventListScene::createLayout(WINSIZE, m_deviceId)) {
        LoadMiddlePart(events, "ZWaveDeviceEventListScene", "ZWaveDeviceEventListScene", true);
    }
}

void ZWaveDeviceView::openSettings() {
    tess::log("ZWaveDeviceView: settings of device %u asked for", m_deviceId);
    LoadMiddlePart(ZWaveDeviceSettings::create(WINSIZE, m_deviceId), "ZWaveDeviceSettings", "ZWaveDeviceSettings", true);
}

// Builds the panels anew at each call instead of changing those on screen. State that a panel
// holds on its own goes with it; ZWaveModelThermostat, for one, sends a waiting set-point in its
// onExit.
void ZWaveDeviceView::updateValue() {
    if (m_listView == nullptr) {
        return;
    }
    m_listView->removeAllItems();
    // The old container went with the items, so the pointer is cleared before an early return
    // below could leave it dangling.
    m_container = nullptr;
    const std::vector<ZWaveDeviceModel*> panels = ZWaveDeviceModel::getZWaveDeviceModelVector(m_deviceId);
    tess::log("ZWaveDeviceView: device %u rebuilt with %zu panels", m_deviceId, panels.size());
    if (panels.empty()) {
        return;
    }
    // heights, stack.y and panels share one index, so their order must not change between here and
    // the loop that places the panels.
    std::vector<float> heights;
    for (const ZWaveDeviceModel* panel : panels) {
        heights.push_back(panel->getContentSize().height);
    }
    const zwave::PanelStack stack = zwave::stackPanels(heights, m_listView->getContentSize().height);
    tess::ui::Layout* container = tess::ui::Layout::create();
    if (container == nullptr) {
        return;
    }
    container->setBackGroundImage(kBackground);
    container->setBackGroundImageScale9Enabled(true);
    container->setContentSize(tess::Size(0.9f * WIN_WIDTH, stack.total));
    for (size_t i = 0; i < panels.size(); ++i) {
        panels[i]->setPosition(tess::Vec2(0, stack.y[i]));
        container->addChild(panels[i]);
    }
    // Pushed before the container, the spacer is the first item and stands above the panels.
    // Without it the container is the only item.
    if (stack.spacer > 0) {
        if (tess::ui::Layout* spacer = tess::ui::Layout::create()) {
            spacer->setContentSize(tess::Size(0.9f * WIN_WIDTH, stack.spacer));
            m_listView->pushBackCustomItem(spacer);
        }
    }
    m_listView->pushBackCustomItem(container);
    m_container = container;
}

// The screen base holds the view for the call: a reply may replace it in the pane.
void ZWaveDeviceView::deviceReply(const netlink::Reply& answer) {
    const MYJson::Value& reply = answer.json;
    if (!answer.ok()) {
        showTag(kTextControllerMayBeOffline);
        return;
    }
    // isMember is tested first because a missing deviceId would read as 0.
    if (!reply.isMember("deviceId") || reply["deviceId"].asUInt() != m_deviceId) {
        return; // about another device, or the whole list
    }
    const MYJson::Value& list = reply["deviceList"];
    ZWaveData* model = ZWaveData::getInstance();
    // For device 7 the list must hold exactly one record, with the id 7. An empty list, several
    // records or another id go on to the removal below.
    if (list.isArray() && list.size() == 1 && list[0]["id"].asUInt() == m_deviceId) {
        const MYJson::Value record = list[0];
        // parameters is a JSON text inside the record and has to be parsed before the flag can be
        // read. The record is written to the model here only if isAddingNode is true; updateValue
        // runs either way and shows what the model holds.
        if (QelUtils::getJsonFromWire(record["parameters"].asString())["isAddingNode"].asBool()) {
            model->updateDevice(m_deviceId, record);
        }
        updateValue();
        return;
    }
    // The server no longer has the device.
    (void)model->deleteDevice(m_deviceId);
    tess::log("ZWaveDeviceView: device %u is gone", m_deviceId);
    // The callback holds no this, so it does not depend on the view still being there when it
    // runs.
    ZWaveDeviceModel::screen().showMessage(Language::GetShowStringByKey(kTextDeviceHasBeenRemoved), [] { GotoMainView(); });
}

void ZWaveDeviceView::savedReply(const netlink::Reply& answer) {
    const MYJson::Value& reply = answer.json;
    // Comes before the test of the answer, so the overlay goes after a failed save too.
    ZWaveDeviceModel::screen().hideLoading();
    if (!answer.ok()) {
        showTag(kTextControllerMayBeOffline);
        return;
    }
    const uint32_t deviceId = reply["deviceId"].asUInt();
    const std::string name = reply["name"].asString();
    // customConfig is a JSON text too: {"icon":3,"models":[1,6]} gives icon 3 and the models 1 and
    // 6.
    const MYJson::Value config = QelUtils::getJsonFromWire(reply["customConfig"].asString());
    std::vector<uint32_t> models;
    const MYJson::Value& list = config["models"];
    // With the array test in the loop condition, a missing models entry gives an empty vector, and
    // the settings are still applied.
    for (MYJson::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        models.push_back(list[i].asUInt());
    }
    (void)ZWaveData::getInstance()->applyDeviceSettings(deviceId, name, config["icon"].asUInt(), models);
    tess::log("ZWaveDeviceView: device %u saved, view of %u again", deviceId, m_deviceId);
    // The settings went to the device named in the reply, while the new view is for the one shown
    // here; the two can differ. If create fails, the present view stays.
    if (ZWaveDeviceView* view = create(WINSIZE, m_deviceId)) {
        LoadMiddlePart(view, kReopenName, kReopenName, true);
    }
}
