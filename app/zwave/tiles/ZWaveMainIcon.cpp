#include "app/zwave/tiles/ZWaveMainIcon.h"

#include "app/common/Globals.h"
#include "app/i18n/Texts.h"
#include "app/i18n/Language.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/widgets/UIUtils.h"
#include "app/zwave/model/ZWaveScreen.h"
#include "app/zwave/panels/ZWaveDeviceView.h"
#include "engine/base/Log.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

// ---------------------------------------------------------------------------
// The support lists (the list and the factory: ZWaveTileFactory.cpp)

bool ZWaveMainIcon::isSupportIcon(uint32_t, MYJson::Value) {
    return true;
}

std::vector<uint32_t> ZWaveMainIcon::getSupportIconList(uint32_t deviceId) {
    ZWaveData* model = ZWaveData::getInstance();
    const MYJson::Value parameters = model->getDeviceInfoFromDeviceId(deviceId).parameters;
    std::vector<uint32_t> icons;
    for (const ZWaveData::t_ZWaveIcon& icon : model->iconList()) {
        if (isSupportIcon(icon.id, parameters)) {
            icons.push_back(icon.id);
        }
    }
    return icons;
}

bool ZWaveMainIcon::isAdditionalSupportIcon(uint32_t, std::vector<uint32_t>) {
    return true;
}

std::vector<uint32_t> ZWaveMainIcon::getAdditionalSupportIconList(uint32_t deviceId, std::vector<uint32_t> list) {
    ZWaveData* model = ZWaveData::getInstance();
    (void)model->getDeviceInfoFromDeviceId(deviceId);
    std::vector<uint32_t> icons;
    for (const ZWaveData::t_ZWaveIcon& icon : model->iconList()) {
        if (isAdditionalSupportIcon(icon.id, list)) {
            icons.push_back(icon.id);
        }
    }
    return icons;
}

// ---------------------------------------------------------------------------
// The tile

// A tile destroyed without leaving the stage (its scene torn down while it
// ran) stops watching with its token.
size_t ZWaveMainIcon::s_alive = 0;

ZWaveMainIcon::~ZWaveMainIcon() { --s_alive; }

void ZWaveMainIcon::onEnter() {
    tess::ui::Widget::onEnter();
    followPushes();
    addClickEventListener([this](tess::Ref*) {
        tess::log("ZWaveMainIcon: device %u tapped", m_deviceId);
        if (ZWaveDeviceView* view = ZWaveDeviceView::create(WINSIZE, m_deviceId)) {
            LoadMiddlePart(view, ZWaveDeviceView::kTileName, ZWaveDeviceView::kTileName, true);
        }
    });
}

void ZWaveMainIcon::followPushes() {
    if (!m_watch.active()) {
        m_watch = ZWaveData::getInstance()->watchValues([this](const MYJson::Value& push) { onValuePush(push); });
    }
}

void ZWaveMainIcon::onExit() {
    m_watch.reset();
    tess::ui::Widget::onExit();
}

ZWaveData::t_ZWaveDevice ZWaveMainIcon::loadDevice(uint32_t deviceId) {
    ZWaveData::t_ZWaveDevice device = ZWaveData::getInstance()->deviceAsLastKnown(deviceId);
    m_deviceId = device.id;
    m_name = device.name;
    m_addrId = device.addrId;
    m_homeId = device.homeId;
    m_nodeId = static_cast<uint8_t>(device.nodeId & 0xFFu);
    return device;
}

void ZWaveMainIcon::addNameText() {
    const std::string shown = UIUtils::cutStrByLength(m_name, FONT_Regular, kFontSize, kSide);
    if (tess::ui::Text* label = tess::ui::Text::create(shown, FONT_Regular, kFontSize)) {
        label->setTextColor(AppFontBlackColor4B);
        label->setPosition(tess::Vec2(kCentreX, kNameY));
        addChild(label);
    }
}

tess::Node* ZWaveMainIcon::showPicture(const std::string& file) {
    removeChildByName(kValueName, true);
    tess::ui::ImageView* picture = tess::ui::ImageView::create(file);
    if (picture == nullptr) {
        return nullptr;
    }
    picture->setPosition(tess::Vec2(kCentreX, kValueY));
    picture->setName(kValueName);
    addChild(picture);
    return picture;
}

void ZWaveMainIcon::requestValue(const zwave::ValueAddress& address) {
    const std::string payload = zwave::valueRequest(m_deviceId, m_nodeId, address);
    if (!netlink::session().sendFrame(FRAME_CMD_ZWAVE_VALUE_GET, FRAME_CMD_REQ, payload, kCryptoAES, m_addrId)) {
        zwave::liveScreen().showMessage(Language::GetShowStringByKey(kTextCannotConnect));
    }
}

std::optional<MYJson::Value> ZWaveMainIcon::pushedValue(const MYJson::Value& push,
                                                        const zwave::ValueAddress& address) const {
    if (!zwave::pushFor(push, m_addrId, m_homeId, m_nodeId, address)) {
        return std::nullopt;
    }
    return push["data"]["value"];
}

void ZWaveMainIcon::logPush(const char* what, long long value) const {
    tess::log("%s:0x%lld device %u", what, value, m_deviceId);
}

// ---------------------------------------------------------------------------
// The fallback tile

void ZWaveIconUnknow::loadIcon(unsigned int deviceId) {
    (void)loadDevice(deviceId);
    addNameText();
    (void)showPicture("main_icon_unknow.png");
}

void ZWaveIconUnknow::onValuePush(const MYJson::Value&) {}
