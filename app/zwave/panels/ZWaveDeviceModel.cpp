/*
 * Carries what the control panels share: the ids that address one device, the set and get
 * commands, and the wait that follows a set. A derived panel calls initPanel, then loadDevice,
 * which must come before a send because the payload and destination are built from the copied ids.
 * While the panel is on stage, each stored value push passes ownPush, then endWaitIfPushed, then
 * the panel's onValuePush, and a reply to the set command clears the wait and reaches onSetReply.
 * Boxes and the busy overlay go through screen(), one static choice shared by the panels.
 */
#include "app/zwave/panels/ZWaveDeviceModel.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Texts.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/zwave/model/ZWaveScreen.h"
#include "app/zwave/panels/ZWaveDeviceModelRules.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"

namespace {

constexpr float kPanelShare = 0.9f; // of the window's width

// Not owned: whoever sets it keeps the object alive until setScreen is called again.
zwave::ZWaveScreen* g_screen = nullptr; // null: the live one

} // namespace

// ---------------------------------------------------------------------------
// The support lists (the factory: ZWavePanelFactory.cpp)

bool ZWaveDeviceModel::isSupportModel(unsigned int, MYJson::Value) {
    return true;
}

std::vector<unsigned int> ZWaveDeviceModel::getSupportModelList(unsigned int deviceId) {
    ZWaveData* model = ZWaveData::getInstance();
    const MYJson::Value parameters = model->getDeviceInfoFromDeviceId(deviceId).parameters;
    std::vector<unsigned int> ids;
    for (const ZWaveData::t_ZWaveModel& entry : model->modelList()) {
        if (isSupportModel(entry.id, parameters)) {
            ids.push_back(entry.id);
        }
    }
    return ids;
}

bool ZWaveDeviceModel::isAdditionalSupportModel(unsigned int modelId, std::vector<unsigned int>) {
    (void)ZWaveData::getInstance()->getModelInfoFromModelId(modelId);
    return true;
}

std::vector<unsigned int> ZWaveDeviceModel::getAdditionalSupportModelList(unsigned int deviceId,
                                                                          std::vector<unsigned int> genericClasses) {
    ZWaveData* model = ZWaveData::getInstance();
    (void)model->getDeviceInfoFromDeviceId(deviceId);
    // The loop walks its own copy, since isAdditionalSupportModel goes back to the model on every
    // pass.
    const std::vector<ZWaveData::t_ZWaveModel> catalogue = model->modelList();
    std::vector<unsigned int> ids;
    for (const ZWaveData::t_ZWaveModel& entry : catalogue) {
        if (isAdditionalSupportModel(entry.id, genericClasses)) {
            ids.push_back(entry.id);
        }
    }
    return ids;
}

zwave::ZWaveScreen& ZWaveDeviceModel::screen() {
    return g_screen != nullptr ? *g_screen : zwave::liveScreen();
}

void ZWaveDeviceModel::setScreen(zwave::ZWaveScreen* screen) {
    g_screen = screen;
}

// ---------------------------------------------------------------------------
// The panel

// A panel destroyed without leaving the stage (its scene torn down while it
// ran) stops watching and hearing with its tokens.
ZWaveDeviceModel::~ZWaveDeviceModel() = default;

void ZWaveDeviceModel::onEnter() {
    tess::ui::Layout::onEnter();
    // The callbacks hold a bare this, which stays valid because the tokens are members, reset in
    // onExit or destroyed with the panel.
    m_watch = ZWaveData::getInstance()->watchValues([this](const MYJson::Value& push) {
        if (ownPush(push)) {
            // The wait is settled before the panel sees the push. If onValuePush sent a new set,
            // this same push could not be taken as its outcome.
            endWaitIfPushed(push);
            onValuePush(push);
        }
    });
    m_setReplies = netlink::session().bus().subscribe(FRAME_CMD_ZWAVE_VALUE_SET, FRAME_CMD_RES,
                                                      [this](const netlink::Reply& reply) {
                                                          // Cleared before onSetReply runs, so that a set sent
                                                          // from an override would keep its own new wait.
                                                          m_awaitedSet.reset();
                                                          onSetReply(reply);
                                                      });
}

void ZWaveDeviceModel::onExit() {
    m_awaitedSet.reset();
    m_watch.reset();
    m_setReplies.reset();
    tess::ui::Layout::onExit();
}

void ZWaveDeviceModel::onSetReply(const netlink::Reply& reply) {
    takeSetReply(reply);
}

bool ZWaveDeviceModel::initPanel(float height) {
    if (!tess::ui::Layout::init()) {
        return false;
    }
    // The size is set only after Layout's init succeeds; with a window 1000 wide the panel is 900
    // wide.
    setContentSize(tess::Size(kPanelShare * WIN_WIDTH, height));
    return true;
}

// Copies the ids from the record found, not from the argument, so a later command names the device
// as the model holds it. The whole record is returned so that the caller can read its stored
// parameters without a second lookup.
ZWaveData::t_ZWaveDevice ZWaveDeviceModel::loadDevice(unsigned int deviceId) {
    ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(deviceId);
    m_deviceId = device.id;
    m_addrId = device.addrId;
    m_homeId = device.homeId;
    // Keeps the low 8 bits of the node id: 0x105 would become 0x05.
    m_nodeId = static_cast<uint8_t>(device.nodeId & 0xFFu);
    return device;
}

// Sends first and shows the overlay only once the frame has gone, so a refused send leaves no
// overlay of its own and no new wait. True means sent, not that the device has changed.
bool ZWaveDeviceModel::sendSetValue(const zwave::ValueAddress& address, const MYJson::Value& value, bool toServer) {
    const std::string payload = zwave::setValueRequest(m_deviceId, m_nodeId, address, value);
    const uint32_t destination = toServer ? netlink::kServerAddress : m_addrId;
    tess::log("ZWaveDeviceModel: device %u sets %d/%d/%d to %s", m_deviceId, address.instance, address.classId,
              address.index, QelUtils::getFastString(value).c_str());
    if (!netlink::session().sendFrame(FRAME_CMD_ZWAVE_VALUE_SET, FRAME_CMD_REQ, payload, kCryptoAES, destination)) {
        showTag(kTextCannotConnect);
        return false;
    }
    // Busy until the reply to 152 or the push of the value set takes it
    // down; neither in time: "Oops! Please Try Again."
    screen().showLoading();
    // One wait at a time: a second set replaces the first. After setting 40 and then 70, a push of
    // 40 no longer ends the wait, while a push of 70 does.
    m_awaitedSet = AwaitedSet{address, value};
    return true;
}

// Expects a push that ownPush has accepted. The wait ends only when both address and value match:
// with 40 awaited, a push of 12 at that address leaves the overlay up, though the panel still
// redraws from it.
void ZWaveDeviceModel::endWaitIfPushed(const MYJson::Value& push) {
    if (!m_awaitedSet) {
        return;
    }
    const std::optional<MYJson::Value> pushed = valueAt(push, m_awaitedSet->address);
    if (!pushed) {
        return;
    }
    if (!QelUtils::sameJsonValue(*pushed, m_awaitedSet->value)) {
        return;
    }
    // Once cleared, a repeated push of the same value returns at the first test and does not touch
    // the overlay again.
    m_awaitedSet.reset();
    tess::log("ZWaveDeviceModel: device %u holds the value set; the wait ends", m_deviceId);
    screen().hideLoading();
}

// Unlike a set, this shows no overlay and records no wait, so the panel stays usable while the
// answer is on its way.
void ZWaveDeviceModel::requestValue(const zwave::ValueAddress& address) {
    const std::string payload = zwave::valueRequest(m_deviceId, m_nodeId, address);
    if (!netlink::session().sendFrame(FRAME_CMD_ZWAVE_VALUE_GET, FRAME_CMD_REQ, payload, kCryptoAES, m_addrId)) {
        showTag(kTextCannotConnect);
    }
}

bool ZWaveDeviceModel::ownPush(const MYJson::Value& push) const {
    // The order matters: push must be known to be an object before "data" is looked up in it, and
    // both before the hub and node are compared.
    return push.isObject() && push["data"].isObject() && zwave::pushFromHub(push, m_addrId) &&
           zwave::pushFromNode(push, m_homeId, m_nodeId);
}

// Empty means that the push is for another address, which lets a panel try several addresses in
// turn on one push.
std::optional<MYJson::Value> ZWaveDeviceModel::valueAt(const MYJson::Value& push, const zwave::ValueAddress& address) {
    if (!zwave::pushAt(push, address)) {
        return std::nullopt;
    }
    return push["data"]["value"];
}

void ZWaveDeviceModel::takeSetReply(const netlink::Reply& reply, bool replyMessage) {
    // Hidden before the status is looked at, so a refusal also frees the screen and its box is not
    // shown under a busy overlay.
    screen().hideLoading();
    if (!reply.ok()) {
        if (replyMessage) {
            screen().showMessage(reply.message.empty() ? "Error" : reply.message);
        } else {
            showTag(kTextControllerMayBeOffline);
        }
    }
}

void ZWaveDeviceModel::logRedraw(const char* what, const std::string& value) const {
    // The panel's name comes in as what: "ZWaveModelLockAll" and "locked" for device 7 give
    // "ZWaveModelLockAll: device 7 shows locked".
    tess::log("%s: device %u shows %s", what, m_deviceId, value.c_str());
}

void ZWaveDeviceModel::showTag(int tag) {
    screen().showMessage(Language::GetShowStringByKey(tag));
}

// The button comes back without a parent, so the caller must add it as a child. Null when the
// button could not be created, which callers test before they attach a listener.
tess::ui::Button* ZWaveDeviceModel::titledButton(const char* picture, const char* title, tess::Vec2 at) {
    tess::ui::Button* button = tess::ui::Button::create(picture, "", "");
    if (button != nullptr) {
        button->setTitleText(title);
        button->setTitleFontName(FONT_Regular);
        button->setTitleFontSize(app_size_large);
        button->setPosition(at);
    }
    return button;
}
