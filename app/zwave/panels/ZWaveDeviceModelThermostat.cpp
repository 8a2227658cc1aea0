/*
 * Fills and drives a panel with a temperature, a steppable set-point and two mode pickers. Values
 * come in through loadModel, from the stored device, and through onValuePush; both end in
 * updateValue, which redraws from the member fields. A plus or minus press changes field and
 * screen first and sends later from a timer, and showDeviceSetPoints can put the stored values
 * back when a send fails. A picked mode is only sent; the button changes once the mode comes back.
 * init must run before loadModel, since updateValue needs the zoom read there.
 */
#include "app/zwave/panels/ZWaveDeviceModelThermostat.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/widgets/PopListItem.h"
#include "app/widgets/PopListView.h"
#include "app/zwave/panels/ZWaveDeviceModelRules.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"

namespace {

constexpr zwave::ValueAddress kTemperature{1, zwave::kClassSensorMultilevel, 1};
constexpr zwave::ValueAddress kHeat{1, zwave::kClassThermostatSetPoint, 1};
constexpr zwave::ValueAddress kCool{1, zwave::kClassThermostatSetPoint, 2};
constexpr zwave::ValueAddress kMode{1, zwave::kClassThermostatMode, 0};
constexpr zwave::ValueAddress kFanMode{1, zwave::kClassThermostatFanMode, 0};
constexpr const char* kModeButtonImage = "zwave_device/zwave_device_thermostat_on.png";
constexpr const char* kModeListName = "ThermostatModeList";
constexpr const char* kFanModeListName = "ThermostatFanModeList";
// What the set-point shows where the device has none of the kind the mode
// asks for (a heat-only thermostat in "Cool").
constexpr const char* kNoSetPointText = "--";
constexpr uint8_t kButtonsOpacity = 255;
// Dimming changes just the look: the button still delivers clicks, so stepSetPoint makes the same
// range check itself.
constexpr uint8_t kIdleButtonsOpacity = 90;

// A value read as a number: numbers as they are, true as 1, anything else 0.
float readNumber(const MYJson::Value& value) {
    return value.isNumeric() || value.isBool() ? static_cast<float>(value.asDouble()) : 0.0f;
}

// The labels of a list value ("items" of a node with a "type").
std::vector<std::string> readLabels(const MYJson::Value& parameters, const zwave::ValueAddress& address) {
    std::vector<std::string> labels;
    // The keys are texts at each level: kMode is read from classes, "1", "64", "0". A missing
    // level gives a null node, which the test below turns into an empty list, and showList then
    // opens nothing.
    const MYJson::Value& node = parameters["classes"][std::to_string(address.instance)]
                                          [std::to_string(address.classId)][std::to_string(address.index)];
    if (!node.isObject() || !node.isMember("type") || !node["items"].isArray()) {
        return labels;
    }
    const MYJson::Value& items = node["items"];
    for (MYJson::ArrayIndex i = 0; i < items.size(); ++i) {
        labels.push_back(items[i].asString());
    }
    return labels;
}

tess::ui::Button* modeButton(float x, float y) {
    tess::ui::Button* button = tess::ui::Button::create(kModeButtonImage, "", "");
    if (button != nullptr) {
        button->setTitleFontName(FONT_Regular);
        button->setTitleFontSize(28);
        button->setPosition(tess::Vec2(x, y));
    }
    return button;
}

} // namespace

ZWaveModelThermostat::~ZWaveModelThermostat() = default;

// Only a failed initPanel makes this fail. A child that cannot be created is left out and its
// pointer stays null, so later code has to test each pointer before use.
bool ZWaveModelThermostat::init() {
    if (!initPanel(kHeight)) {
        return false;
    }
    // Cut to a whole number before the fractions are taken: with a WIN_WIDTH of 645, w is 580 and
    // the two texts stand at x = 145.
    const float w = static_cast<float>(static_cast<int>(0.9f * WIN_WIDTH));
    m_temperatureText = tess::ui::Text::create(zwave::thermostatText(0), FONT_Regular, 64);
    if (m_temperatureText != nullptr) {
        m_temperatureText->setPosition(tess::Vec2(0.25f * w, 150));
        addChild(m_temperatureText);
    }
    m_setPointText = tess::ui::Text::create(zwave::thermostatText(0), FONT_Regular, 32);
    if (m_setPointText != nullptr) {
        m_setPointText->setPosition(tess::Vec2(0.25f * w, 50));
        addChild(m_setPointText);
    }
    m_addButton = tess::ui::Button::create("zwave_device/zwave_device_thermostat_temperature_add.png", "", "");
    if (m_addButton != nullptr) {
        // Read before updateValue can set the zoom to 0, and used for both buttons when they are
        // lit again. Read later, it could be the dimmed 0.
        m_stepZoom = m_addButton->getZoomScale();
        m_addButton->setPosition(tess::Vec2(0.15f * w, 50));
        m_addButton->addClickEventListener([this](tess::Ref*) { stepSetPoint(true); });
        addChild(m_addButton);
    }
    m_subButton = tess::ui::Button::create("zwave_device/zwave_device_thermostat_temperature_sub.png", "", "");
    if (m_subButton != nullptr) {
        m_subButton->setPosition(tess::Vec2(0.35f * w, 50));
        m_subButton->addClickEventListener([this](tess::Ref*) { stepSetPoint(false); });
        addChild(m_subButton);
    }
    m_modeButton = modeButton(0.75f * w, 150);
    if (m_modeButton != nullptr) {
        m_modeButton->addClickEventListener([this](tess::Ref*) { showModeList(); });
        addChild(m_modeButton);
    }
    m_fanModeButton = modeButton(0.75f * w, 50);
    if (m_fanModeButton != nullptr) {
        m_fanModeButton->addClickEventListener([this](tess::Ref*) { showFanModeList(); });
        addChild(m_fanModeButton);
    }
    return true;
}

void ZWaveModelThermostat::loadModel(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    const MYJson::Value& parameters = device.parameters;
    m_temperatureValue = readNumber(zwave::storedValue(parameters, kTemperature));
    m_thermostatModeValue = zwave::storedValue(parameters, kMode).asString();
    m_thermostatFanModeValue = zwave::storedValue(parameters, kFanMode).asString();
    m_thermostatModeList = readLabels(parameters, kMode);
    m_thermostatFanModeList = readLabels(parameters, kFanMode);
    m_heatValue = readNumber(zwave::storedValue(parameters, kHeat));
    m_coolValue = readNumber(zwave::storedValue(parameters, kCool));
    // readNumber gives 0 for a missing value and for a real 0 alike, so presence needs a flag of
    // its own.
    m_hasHeat = !zwave::storedValue(parameters, kHeat).isNull();
    m_hasCool = !zwave::storedValue(parameters, kCool).isNull();
    const ZWaveData::t_ZWaveModel model = ZWaveData::getInstance()->getModelInfoFromModelId(kModelThermostat);
    m_heatRange = zwave::setPointRange(model, kHeat, false);
    m_coolRange = zwave::setPointRange(model, kCool, true);
    updateValue();
}

// Chooses the set-point anew from the mode at each call, so a push of "Cool" swaps the number, the
// range and the dimming together.
void ZWaveModelThermostat::updateValue() {
    if (m_temperatureText != nullptr) {
        m_temperatureText->setString(zwave::thermostatText(m_temperatureValue));
    }
    const bool cool = zwave::showsCooling(m_thermostatModeValue);
    const bool has = cool ? m_hasCool : m_hasHeat;
    if (m_setPointText != nullptr) {
        m_setPointText->setString(has ? zwave::thermostatText(cool ? m_coolValue : m_heatValue) : kNoSetPointText);
    }
    // Dimmed where a press cannot move the set-point: none on the device,
    // or already at the end of its range.
    const float setPoint = cool ? m_coolValue : m_heatValue;
    const zwave::SetPointRange& range = cool ? m_coolRange : m_heatRange;
    // With a range of 5 to 35 and a set-point of 35, plus is dimmed and minus stays lit; at 20
    // both are lit. If has is false, both are dimmed whatever the number.
    for (const bool plus : {true, false}) {
        if (tess::ui::Button* step = plus ? m_addButton : m_subButton) {
            const bool moves = has && zwave::setPointCanStep(setPoint, plus, range);
            step->setOpacity(moves ? kButtonsOpacity : kIdleButtonsOpacity);
            // A dimmed button does not grow under the finger: it takes no
            // press (stepSetPoint sends nothing for it).
            step->setZoomScale(moves ? m_stepZoom : 0.0f);
        }
    }
    // The defaults go into the fields, not just the titles, so the getters and the row marked in
    // the list agree with the button. They are not sent. The set-point chosen above still fits, as
    // neither an empty mode nor "Auto" is "Cool".
    if (m_thermostatModeValue.empty()) {
        m_thermostatModeValue = "Auto";
    }
    if (m_thermostatFanModeValue.empty()) {
        m_thermostatFanModeValue = "Auto Low";
    }
    if (m_modeButton != nullptr) {
        m_modeButton->setTitleText(m_thermostatModeValue);
    }
    if (m_fanModeButton != nullptr) {
        m_fanModeButton->setTitleText(m_thermostatFanModeValue);
    }
}

void ZWaveModelThermostat::onEnter() {
    ZWaveDeviceModel::onEnter();
    getTemperatureValue();
}

void ZWaveModelThermostat::onExit() {
    flushPending();
    ZWaveDeviceModel::onExit();
}

void ZWaveModelThermostat::flushPending() {
    for (const bool cool : {false, true}) {
        const char* key = cool ? kCoolKey : kHeatKey;
        // The timer is dropped before the send, so the same step cannot go out twice. A set-point
        // without a timer has nothing waiting.
        if (isScheduled(key)) {
            unschedule(key);
            sendSetPoint(cool);
        }
    }
}

// The screen follows a press at once, the hub after a pause: with a range of 5 to 35, three quick
// presses from 20 show 21, 22 and 23 and send just 23, because each press starts the delay over.
void ZWaveModelThermostat::stepSetPoint(bool plus) {
    const bool cool = zwave::showsCooling(m_thermostatModeValue);
    if (!(cool ? m_hasCool : m_hasHeat)) {
        // Nothing to move: a set-point the device lacks is never sent.
        tess::log("ZWaveModelThermostat: device %u has no %s set-point", m_deviceId, cool ? "cooling" : "heating");
        return;
    }
    float& setPoint = cool ? m_coolValue : m_heatValue;
    const zwave::SetPointRange& range = cool ? m_coolRange : m_heatRange;
    if (!zwave::setPointCanStep(setPoint, plus, range)) {
        // At the end of its range: the button is dimmed and sends nothing.
        tess::log("ZWaveModelThermostat: device %u: %s is dimmed", m_deviceId, plus ? "plus" : "minus");
        return;
    }
    setPoint = zwave::setPointStep(setPoint, plus, range);
    updateValue();
    const char* key = cool ? kCoolKey : kHeatKey;
    if (isScheduled(key)) {
        unschedule(key);
    }
    // cool is captured as it is now, so a mode change during the delay does not turn the send to
    // the other set-point. The number is read from the member when the timer fires.
    scheduleOnce([this, cool](float) { sendSetPoint(cool); }, kSendDelay, key);
}

void ZWaveModelThermostat::sendSetPoint(bool cool) {
    if (cool) {
        // The cast cuts toward zero, as the text on screen does: 21.5 is sent as 21.
        setCoolValue(static_cast<int>(m_coolValue));
    } else {
        setHeatValue(static_cast<int>(m_heatValue));
    }
}

void ZWaveModelThermostat::showModeList() {
    showList(m_thermostatModeList, m_thermostatModeValue, false);
}

void ZWaveModelThermostat::showFanModeList() {
    showList(m_thermostatFanModeList, m_thermostatFanModeValue, true);
}

void ZWaveModelThermostat::showList(const std::vector<std::string>& labels, const std::string& shown, bool fan) {
    if (labels.empty()) {
        return;
    }
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    PopListView* list = scene != nullptr ? PopListView::create() : nullptr;
    if (list == nullptr) {
        return;
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        PopListItem* row = PopListItem::create(labels[i]);
        if (row == nullptr) {
            continue;
        }
        // The name carries the label to the remove event, which sends the picked row's name as the
        // new mode.
        row->setName(labels[i]);
        list->pushbackItem(row);
        if (labels[i] == shown) {
            list->setCurSelItemIndex(static_cast<int>(i));
        }
    }
    // The list outlives a rebuild of the device view: it keeps the panel
    // until it has gone.
    tess::RefPtr<ZWaveModelThermostat> self(this);
    // Runs when the list is removed, after showList has returned, so fan is captured by value.
    // With no selected row nothing is sent.
    list->addmonitorRemoveEvent([self, fan](tess::Ref* sender) {
        auto* removed = dynamic_cast<PopListView*>(sender);
        tess::ui::Widget* picked = removed != nullptr ? removed->getCurSelItem() : nullptr;
        if (picked == nullptr) {
            return;
        }
        if (fan) {
            self->setThermostatFanModeValue(picked->getName());
        } else {
            self->setThermostatModeValue(picked->getName());
        }
    });
    list->refreshLayout();
    scene->addChild(list, 10, fan ? kFanModeListName : kModeListName);
}

void ZWaveModelThermostat::getTemperatureValue() {
    requestValue(kTemperature);
}
void ZWaveModelThermostat::getHeatValue() {
    requestValue(kHeat);
}
void ZWaveModelThermostat::getCoolValue() {
    requestValue(kCool);
}
void ZWaveModelThermostat::getThermostatModeValue() {
    requestValue(kMode);
}
void ZWaveModelThermostat::getThermostatFanModeValue() {
    requestValue(kFanMode);
}
// A false result puts the stored set-points back at once; a refusal that comes later, as a reply,
// is handled in onSetReply.
void ZWaveModelThermostat::setHeatValue(int value) {
    if (!sendSetValue(kHeat, MYJson::Value(value))) {
        showDeviceSetPoints();
    }
}
void ZWaveModelThermostat::setCoolValue(int value) {
    if (!sendSetValue(kCool, MYJson::Value(value))) {
        showDeviceSetPoints();
    }
}

void ZWaveModelThermostat::onSetReply(const netlink::Reply& reply) {
    ZWaveDeviceModel::onSetReply(reply);
    // Both timers are tested because showDeviceSetPoints overwrites both set-points. If a heating
    // send is refused while a cooling step to 24 still waits, a redraw now would lose the 24
    // before it was sent.
    if (!reply.ok() && !isScheduled(kHeatKey) && !isScheduled(kCoolKey)) {
        showDeviceSetPoints();
    }
}

// Reads the data model and asks the hub for nothing. A null value leaves its field as it was, and
// the has flags are not touched.
void ZWaveModelThermostat::showDeviceSetPoints() {
    const MYJson::Value parameters = ZWaveData::getInstance()->getDeviceInfoFromDeviceId(m_deviceId).parameters;
    const MYJson::Value& heat = zwave::storedValue(parameters, kHeat);
    const MYJson::Value& cool = zwave::storedValue(parameters, kCool);
    if (!heat.isNull()) {
        m_heatValue = readNumber(heat);
    }
    if (!cool.isNull()) {
        m_coolValue = readNumber(cool);
    }
    updateValue();
    logRedraw("ZWaveModelThermostat", "the device's set-points again");
}
// m_thermostatModeValue is left alone, so the button keeps its old label until a push or a reload
// brings the new one. A failed send therefore leaves nothing on screen to undo.
void ZWaveModelThermostat::setThermostatModeValue(std::string value) {
    (void)sendSetValue(kMode, MYJson::Value(value));
}
void ZWaveModelThermostat::setThermostatFanModeValue(std::string value) {
    (void)sendSetValue(kFanMode, MYJson::Value(value));
}

// Stores the value in the one field whose address matches; a push for another address returns
// before the redraw.
void ZWaveModelThermostat::onValuePush(const MYJson::Value& push) {
    const MYJson::Value& value = push["data"]["value"];
    if (valueAt(push, kTemperature)) {
        tess::log("%f", readNumber(value));
        m_temperatureValue = zwave::pushedTemperature(readNumber(value));
    } else if (valueAt(push, kHeat)) {
        m_heatValue = readNumber(value);
        // A push shows that the device has this set-point, so a panel that showed "--" now shows
        // the number and can light its buttons.
        m_hasHeat = true;
    } else if (valueAt(push, kCool)) {
        m_coolValue = readNumber(value);
        m_hasCool = true;
    } else if (valueAt(push, kMode)) {
        m_thermostatModeValue = value.asString();
    } else if (valueAt(push, kFanMode)) {
        m_thermostatFanModeValue = value.asString();
    } else {
        return;
    }
    updateValue();
    logRedraw("ZWaveModelThermostat", QelUtils::getFastString(value));
}
