#include "app/zwave/tiles/ZWaveIconValues.h"

#include "app/common/Globals.h"
#include "engine/base/Log.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

namespace {

tess::ui::ImageView* pictureAt(const char* file, const char* name) {
    tess::ui::ImageView* picture = tess::ui::ImageView::create(file);
    if (picture != nullptr) {
        picture->setPosition(tess::Vec2(ZWaveMainIcon::kCentreX, ZWaveMainIcon::kValueY));
        picture->setName(name);
    }
    return picture;
}

} // namespace

// ---------------------------------------------------------------------------
// Light

void ZWaveIconLight::loadIcon(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    m_value = zwave::readBoolean(zwave::storedValue(device.parameters, {m_instanceId, m_classId, m_index}));
    addNameText();
    updateValue();
}

void ZWaveIconLight::updateValue() {
    if (tess::Node* picture = showPicture("main_icon_light.png")) {
        picture->setColor(m_value ? tess::Color3B::YELLOW : tess::Color3B::WHITE);
    }
}

void ZWaveIconLight::onValuePush(const MYJson::Value& push) {
    if (const std::optional<MYJson::Value> value = pushedValue(push, {m_instanceId, m_classId, m_index})) {
        m_value = zwave::readBoolean(*value);
        logPush("onSwitch", m_value ? 1 : 0);
        updateValue();
    }
}

// ---------------------------------------------------------------------------
// Dimmer

void ZWaveIconDimmer::loadIcon(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    m_value = zwave::readDimmerLevel(zwave::storedValue(device.parameters, {m_instanceId, m_classId, m_index}));
    addNameText();
    if (tess::ui::ImageView* dial = pictureAt("main_icon_dimmer.png", kBackgroundName)) {
        addChild(dial);
    }
    if (tess::ui::ImageView* pointer = pictureAt("main_icon_dimmer_point.png", kValueName)) {
        addChild(pointer);
    }
    updateValue();
}

void ZWaveIconDimmer::updateValue() {
    if (tess::Node* pointer = getChildByName(kValueName)) {
        pointer->setRotation(zwave::dimmerRotation(m_value));
    }
}

void ZWaveIconDimmer::onValuePush(const MYJson::Value& push) {
    if (const std::optional<MYJson::Value> value = pushedValue(push, {m_instanceId, m_classId, m_index})) {
        m_value = zwave::readDimmerLevel(*value);
        logPush("onDimmer", m_value);
        updateValue();
    }
}

// ---------------------------------------------------------------------------
// Thermostat

void ZWaveIconThermostat::loadIcon(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    m_value = zwave::storedValue(device.parameters, {m_instanceId, m_classId, m_index}).asFloat();
    addNameText();
    if (tess::ui::ImageView* background = pictureAt("main_icon_empty.png", kBackgroundName)) {
        addChild(background);
    }
    if (tess::ui::Text* text = tess::ui::Text::create("", FONT_Regular, kFontSize)) {
        text->setTextColor(AppFontColor4B);
        text->setPosition(tess::Vec2(kCentreX, kValueY));
        text->setName(kValueName);
        addChild(text);
    }
    updateValue();
}

void ZWaveIconThermostat::updateValue() {
    if (auto* text = dynamic_cast<tess::ui::Text*>(getChildByName(kValueName))) {
        text->setString(zwave::thermostatText(m_value));
    }
}

void ZWaveIconThermostat::onValuePush(const MYJson::Value& push) {
    if (const std::optional<MYJson::Value> value = pushedValue(push, {m_instanceId, m_classId, m_index})) {
        m_value = value->asFloat();
        tess::log("onThermostate:0x%f device %u", static_cast<double>(m_value), m_deviceId);
        updateValue();
    }
}
