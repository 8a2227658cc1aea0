/*
 * Runs the panels that show a single on/off value, plus a battery line that shares their layout
 * constants. One class does the on/off work, and each panel differs only in the constant look its
 * constructor passes in. A stored value (loadModel) or a pushed one (onValuePush) is narrowed by
 * read into m_value, from which updateValue and draw set the picture and buttons. A tap runs the
 * other way, through tapped and setValue to sendSetValue, and leaves m_value alone until a push
 * brings the new state. Call init before loadModel, because init ends by drawing the off state
 * whatever m_value holds.
 */
#include "app/zwave/panels/ZWaveDeviceModelOnOff.h"

#include "app/common/Globals.h"
#include "app/zwave/panels/ZWaveDeviceModelRules.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

namespace {

// Also the x of the battery panel's title; kButtonInset likewise places its level text, so moving
// either shifts both kinds of panel.
constexpr float kPictureX = 150;
constexpr float kPictureY = 100;
constexpr float kButtonInset = 150; // from the panel's right edge
constexpr float kUpperY = 150;
constexpr float kLowerY = 50;

// The order is instance, class, index. Three looks share this address, so the switch, garage door
// and light read and set the same kind of value and differ in appearance and destination only.
constexpr zwave::ValueAddress kSwitchValue{1, zwave::kClassSwitchBinary, 0};
constexpr zwave::ValueAddress kBasicPanelValue{1, zwave::kClassBasic, 0};
constexpr zwave::ValueAddress kLockValue{1, zwave::kClassDoorLock, 0};

// Fills the four fields each look must name and leaves the rest at the struct's defaults: "ON"
// above "OFF", upper means true, boolean values, not sent to the server. The look keeps the bare
// pointers, so pass string literals.
ZWaveOnOffLook look(zwave::ValueAddress address, const char* name, const char* off, const char* on) {
    ZWaveOnOffLook l;
    l.address = address;
    l.name = name;
    l.offPicture = off;
    l.onPicture = on;
    return l;
}

const ZWaveOnOffLook kSwitchLook = [] {
    ZWaveOnOffLook l = look(kSwitchValue, "ZWaveModelSwitch", "zwave_device/zwave_device_switch_close.png",
                            "zwave_device/zwave_device_switch_open.png");
    l.toServer = true;
    return l;
}();

const ZWaveOnOffLook kGarageDoorLook = [] {
    ZWaveOnOffLook l = look(kSwitchValue, "ZWaveModelGarageDoor", "zwave_device/zwave_device_garage_door_close.png",
                            "zwave_device/zwave_device_garage_door_open.png");
    l.upperTitle = "Open";
    l.lowerTitle = "Close";
    l.toServer = true;
    return l;
}();

const ZWaveOnOffLook kLightLook = [] {
    // With a null on picture, draw never swaps the texture; the tint alone tells on from off.
    ZWaveOnOffLook l = look(kSwitchValue, "ZWaveModelLight", "zwave_device/zwave_device_light.png", nullptr);
    l.tint = true;
    return l;
}();

const ZWaveOnOffLook kBasicLook = [] {
    ZWaveOnOffLook l = look(kBasicPanelValue, "ZWaveModelBasic", "zwave_device/zwave_device_unknow.png", nullptr);
    // Makes read keep the whole byte, so 1 to 255 all count as on, and makes setValue send 255 or
    // 0.
    l.byteValue = true;
    return l;
}();

const ZWaveOnOffLook kTamperLook = [] {
    // Copies the basic look, so kBasicLook has to stay defined above this one: constants in a file
    // are initialised in the order they appear.
    ZWaveOnOffLook l = kBasicLook;
    l.name = "ZWaveModelTamper";
    return l;
}();

const ZWaveOnOffLook kLockLook = [] {
    ZWaveOnOffLook l = look(kLockValue, "ZWaveModelLock", "zwave_device/zwave_device_unlock.png",
                            "zwave_device/zwave_device_lock.png");
    l.upperTitle = "Unlock";
    l.lowerTitle = "Lock";
    // The value is true when locked but "Unlock" sits on top, so the upper button stands for
    // false. Both draw and tapped rely on this flag.
    l.upperMeansOn = false;
    l.onlyOnChange = true;
    return l;
}();

} // namespace

// ---------------------------------------------------------------------------
// The on/off family

bool ZWaveOnOffModel::init() {
    if (!initPanel(kHeight)) {
        return false;
    }
    const float width = getContentSize().width;
    // A widget that can't be created is left out and init still succeeds, which is why later uses
    // check for null.
    m_picture = tess::ui::ImageView::create(m_look.offPicture);
    if (m_picture != nullptr) {
        m_picture->setPosition(tess::Vec2(kPictureX, kPictureY));
        addChild(m_picture);
    }
    m_upperButton = titledButton(kButtonOff, m_look.upperTitle, tess::Vec2(width - kButtonInset, kUpperY));
    if (m_upperButton != nullptr) {
        // The listener holds a bare this, so the button must not outlive the panel that has it as
        // a child.
        m_upperButton->addClickEventListener([this](tess::Ref*) { tapped(true); });
        addChild(m_upperButton);
    }
    m_lowerButton = titledButton(kButtonOff, m_look.lowerTitle, tess::Vec2(width - kButtonInset, kLowerY));
    if (m_lowerButton != nullptr) {
        m_lowerButton->addClickEventListener([this](tess::Ref*) { tapped(false); });
        addChild(m_lowerButton);
    }
    // Set here because draw leaves m_pictureFile alone for looks without an on picture.
    m_pictureFile = m_look.offPicture;
    draw(false);
    return true;
}

void ZWaveOnOffModel::loadModel(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    m_value = read(zwave::storedValue(device.parameters, m_look.address));
    updateValue();
}

void ZWaveOnOffModel::updateValue() {
    draw(isOn());
}

void ZWaveOnOffModel::draw(bool on) {
    if (m_look.onPicture != nullptr && m_picture != nullptr) {
        m_pictureFile = on ? m_look.onPicture : m_look.offPicture;
        m_picture->loadTexture(m_pictureFile);
    }
    if (m_look.tint && m_picture != nullptr) {
        m_picture->setColor(on ? tess::Color3B::YELLOW : tess::Color3B::WHITE);
    }
    // The button that names the state shown wears the lit picture.
    const bool upperNamesIt = on == m_look.upperMeansOn;
    // For a lock whose value is true, true == false gives false, so the lower button, "Lock", is
    // lit. The file names are recorded even when a button is missing.
    m_upperFile = upperNamesIt ? kButtonOn : kButtonOff;
    m_lowerFile = upperNamesIt ? kButtonOff : kButtonOn;
    if (m_upperButton != nullptr) {
        m_upperButton->loadTextureNormal(m_upperFile);
    }
    if (m_lowerButton != nullptr) {
        m_lowerButton->loadTextureNormal(m_lowerFile);
    }
}

void ZWaveOnOffModel::tapped(bool upper) {
    // The same comparison draw uses, so a button sends the state it names. On the lock, the upper
    // tap gives true == false, so false is sent; the lower gives false == false, so true.
    const bool on = upper == m_look.upperMeansOn;
    // Compares with the last stored or pushed value, not the last one sent, so a second tap before
    // the push arrives sends again.
    if (m_look.onlyOnChange && on == isOn()) {
        return;
    }
    setValue(on);
}

// Only sends: the result is dropped and m_value stays as it was, so a failed command leaves the
// old state on show.
void ZWaveOnOffModel::setValue(bool on) {
    MYJson::Value value(on);
    if (m_look.byteValue) {
        value = MYJson::Value(on ? 255 : 0);
    }
    (void)sendSetValue(m_look.address, value, m_look.toServer);
}

// Used for stored and pushed values alike, so both follow one rule. Boolean looks give exactly 0
// or 1.
uint8_t ZWaveOnOffModel::read(const MYJson::Value& value) const {
    if (m_look.byteValue) {
        return zwave::readLowByte(value);
    }
    return zwave::readBoolean(value) ? 1 : 0;
}

// A push without this panel's value changes nothing and gives false. Otherwise m_value is stored
// before updateValue, which draws from it.
bool ZWaveOnOffModel::takeValuePush(const MYJson::Value& push) {
    const std::optional<MYJson::Value> value = valueAt(push, m_look.address);
    if (!value) {
        return false;
    }
    m_value = read(*value);
    updateValue();
    logRedraw(m_look.name, std::to_string(m_value));
    return true;
}

void ZWaveOnOffModel::onValuePush(const MYJson::Value& push) {
    (void)takeValuePush(push);
}

// The base keeps a reference to the look, so these constructors must pass objects that live as
// long as the program; a temporary would dangle.
ZWaveModelSwitch::ZWaveModelSwitch() : ZWaveModelPanel(kSwitchLook) {}
ZWaveModelGarageDoor::ZWaveModelGarageDoor() : ZWaveModelPanel(kGarageDoorLook) {}
ZWaveModelLight::ZWaveModelLight() : ZWaveModelPanel(kLightLook) {}
ZWaveModelBasic::ZWaveModelBasic() : ZWaveModelPanel(kBasicLook) {}
ZWaveModelTamper::ZWaveModelTamper() : ZWaveModelPanel(kTamperLook) {}
ZWaveModelLock::ZWaveModelLock() : ZWaveModelPanel(kLockLook) {}

// ---------------------------------------------------------------------------
// The battery

namespace {
constexpr zwave::ValueAddress kBatteryValue{1, zwave::kClassBattery, 0};
constexpr float kBatteryY = 25;
} // namespace

bool ZWaveModelBattery::init() {
    if (!initPanel(kHeight)) {
        return false;
    }
    const float width = getContentSize().width;
    m_titleText = tess::ui::Text::create("Battery Level", FONT_Regular, app_size_large);
    if (m_titleText != nullptr) {
        m_titleText->setPosition(tess::Vec2(kPictureX, kBatteryY));
        addChild(m_titleText);
    }
    // Matches the initial m_value of 0 until loadModel or a push replaces it.
    m_levelText = tess::ui::Text::create("0%", FONT_Regular, app_size_large);
    if (m_levelText != nullptr) {
        m_levelText->setPosition(tess::Vec2(width - kButtonInset, kBatteryY));
        addChild(m_levelText);
    }
    return true;
}

void ZWaveModelBattery::loadModel(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    m_value = zwave::readLowByte(zwave::storedValue(device.parameters, kBatteryValue));
    updateValue();
}

void ZWaveModelBattery::updateValue() {
    if (m_levelText != nullptr) {
        // std::to_string takes the byte as a number, so 87 gives "87%"; appending m_value directly
        // would add a character.
        m_levelText->setString(std::to_string(m_value) + "%");
    }
}

// Leaves m_value and the text alone; the shown level changes through loadModel or a push.
void ZWaveModelBattery::setValue(int value) {
    (void)sendSetValue(kBatteryValue, MYJson::Value(value), true);
}

void ZWaveModelBattery::onValuePush(const MYJson::Value& push) {
    if (const std::optional<MYJson::Value> value = valueAt(push, kBatteryValue)) {
        m_value = zwave::readLowByte(*value);
        updateValue();
        logRedraw("ZWaveModelBattery", std::to_string(m_value));
    }
}
