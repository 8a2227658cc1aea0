/*
 * Shows a sensor's state as a picture and a word, with each redraw ending in show. The contact and
 * motion panels pick a starting source from the device record, request its value, then follow
 * pushes, with m_reports gathering alarm reports that span several pushes. The single-value panels
 * instead read one address and choose between two appearances by a rule in their look. Handlers
 * store the new state first and then call an update method, which draws from it. Call init before
 * loadModel, since init creates the widgets and sets the starting appearance.
 */
#include "app/zwave/panels/ZWaveDeviceModelSensors.h"

#include "app/common/Globals.h"
#include "engine/base/Log.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIText.h"

namespace {

constexpr float kPictureY = 130;
constexpr float kWordY = 30;
constexpr int kWordSize = 24;
// The two basic values the contact panel accepts as a state; onValuePush lets others leave
// m_isOpen alone.
constexpr uint8_t kBasicOpen = 255;
constexpr uint8_t kBasicClosed = 0;

} // namespace

// ---------------------------------------------------------------------------
// The two widgets

bool ZWaveSensorModel::initSensor(const char* picture, const char* word) {
    if (!initPanel(kHeight)) {
        return false;
    }
    const float x = getContentSize().width / 2;
    // A failed create leaves the pointer null and init still succeeds; show checks for that.
    m_sensorImage = tess::ui::ImageView::create(picture);
    if (m_sensorImage != nullptr) {
        m_sensorImage->setPosition(tess::Vec2(x, kPictureY));
        addChild(m_sensorImage);
    }
    m_stateText = tess::ui::Text::create(word, FONT_Regular, kWordSize);
    if (m_stateText != nullptr) {
        m_stateText->setPosition(tess::Vec2(x, kWordY));
        addChild(m_stateText);
    }
    m_pictureFile = picture;
    m_stateWord = word;
    return true;
}

// Records the picture and word even without widgets, so pictureFile and stateWord report what was
// last asked for.
void ZWaveSensorModel::show(const char* picture, const char* word) {
    m_pictureFile = picture;
    m_stateWord = word;
    if (m_sensorImage != nullptr) {
        m_sensorImage->loadTexture(picture);
    }
    if (m_stateText != nullptr) {
        m_stateText->setString(word);
    }
}

// ---------------------------------------------------------------------------
// Contact and other sensor

bool ZWaveContactModel::init() {
    // The word stays empty until loadModel, which writes "Open" or "Close" even when the device
    // offers no source.
    return initSensor(m_fixedPicture ? kUnknownPicture : kClosePicture, "");
}

void ZWaveContactModel::loadModel(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    tess::log(" 32 = %d", zwave::holdsClass(device.parameters, zwave::kClassBasic) ? 1 : 0);
    tess::log(" 48 = %d", zwave::holdsClass(device.parameters, zwave::kClassSensorBinary) ? 1 : 0);
    tess::log(" 113 = %d", zwave::holdsClass(device.parameters, zwave::kClassAlarm) ? 1 : 0);
    const zwave::StartReading start = zwave::contactStart(device.parameters);
    // Without a source nothing is requested and m_isOpen keeps its value, false on a new panel, so
    // "Close" is shown. With one, the stored state is shown without waiting for the requested
    // value.
    if (start.source != zwave::StartReading::Source::None) {
        requestValue(start.request);
        m_isOpen = start.state;
    }
    updateValue();
}

// Clearing belongs to each redraw here, so a basic or binary push also discards alarm reports
// gathered so far. The motion panel splits this into two methods to avoid that.
void ZWaveContactModel::updateValue() {
    const char* picture = m_fixedPicture ? kUnknownPicture : (m_isOpen ? kOpenPicture : kClosePicture);
    show(picture, m_isOpen ? "Open" : "Close");
    m_reports.clearReceived();
}

void ZWaveContactModel::getValueAlarm() {
    requestValue(zwave::kAccessControlValue);
}
// Asks for the binary sensor value; the basic value is requested by getValueBase.
void ZWaveContactModel::getValueBasic() {
    requestValue(zwave::kBinarySensorValue);
}
void ZWaveContactModel::getValueBase() {
    requestValue(zwave::kBasicValue);
}

// A push is tried as basic, then as binary, and in either case is also offered to the alarm
// reports.
void ZWaveContactModel::onValuePush(const MYJson::Value& push) {
    if (const std::optional<MYJson::Value> basic = valueAt(push, zwave::kBasicValue)) {
        const uint8_t value = zwave::readLowByte(*basic);
        // Only 255 and 0 decide. A basic value of 99, say, keeps the present state, though the
        // redraw below still clears the gathered reports.
        if (value == kBasicOpen || value == kBasicClosed) {
            m_isOpen = value == kBasicOpen;
        }
        updateValue();
        logRedraw(m_name, "basic " + std::to_string(value));
    } else if (const std::optional<MYJson::Value> binary = valueAt(push, zwave::kBinarySensorValue)) {
        m_isOpen = zwave::readBoolean(*binary);
        updateValue();
        logRedraw(m_name, m_isOpen ? "binary 1" : "binary 0");
    }
    // Not an else branch: the reports see each push, and a decision comes back only once they can
    // settle the state.
    if (const std::optional<zwave::AlarmReports::Decision> decision = m_reports.takePush(push)) {
        m_isOpen = decision->state;
        updateValue();
        // Comes after updateValue, so that its clearReceived has already run when the reports are
        // re-armed.
        if (decision->reArm) {
            m_reports.reArm();
        }
        logRedraw(m_name, m_isOpen ? "alarm open" : "alarm closed");
    }
}

// ---------------------------------------------------------------------------
// Motion sensor

bool ZWaveModelMotionSensorAll::init() {
    return initSensor(kStopPicture, "Motion restore");
}

void ZWaveModelMotionSensorAll::loadModel(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    tess::log(" 32 = %d", zwave::holdsClass(device.parameters, zwave::kClassBasic) ? 1 : 0);
    tess::log(" 113 = %d", zwave::holdsClass(device.parameters, zwave::kClassAlarm) ? 1 : 0);
    const zwave::StartReading start = zwave::motionStart(device.parameters);
    // Returns without drawing, so the picture and word set by init stay. The contact panel redraws
    // in this case.
    if (start.source == zwave::StartReading::Source::None) {
        return;
    }
    requestValue(start.request);
    // The start state goes into m_isMotion even if it came from an alarm value, and is drawn by
    // the method that leaves the gathered reports alone.
    m_isMotion = start.state;
    updateValueBasic();
}

void ZWaveModelMotionSensorAll::draw(bool motion) {
    // The binary and alarm states are kept in separate flags, so this records which result is on
    // screen.
    m_shown = motion;
    show(motion ? kMotionPicture : kStopPicture, motion ? "Motion detected" : "Motion restore");
}

void ZWaveModelMotionSensorAll::updateValueBasic() {
    draw(m_isMotion);
}

// Draws the alarm flag and then drops the reports, so the next decision starts from new ones.
void ZWaveModelMotionSensorAll::updateValue() {
    draw(m_isAlarmMotion);
    m_reports.clearReceived();
}

void ZWaveModelMotionSensorAll::getValueAlarm() {
    requestValue(zwave::kMotionAlarmValue);
}
void ZWaveModelMotionSensorAll::getValueBasic() {
    requestValue(zwave::kBinarySensorValue);
}

// The latest source to speak wins; the two flags are never combined. After an alarm has shown
// motion, a binary false shows "Motion restore".
void ZWaveModelMotionSensorAll::onValuePush(const MYJson::Value& push) {
    if (const std::optional<MYJson::Value> binary = valueAt(push, zwave::kBinarySensorValue)) {
        m_isMotion = zwave::readBoolean(*binary);
        tess::log("----%d", m_isMotion ? 1 : 0);
        updateValueBasic();
        logRedraw("ZWaveModelMotionSensorAll", m_isMotion ? "binary 1" : "binary 0");
        // Ends here so a binary push neither reaches nor clears the alarm reports.
        return;
    }
    if (const std::optional<zwave::AlarmReports::Decision> decision = m_reports.takePush(push)) {
        m_isAlarmMotion = decision->state;
        updateValue();
        logRedraw("ZWaveModelMotionSensorAll", m_isAlarmMotion ? "alarm motion" : "alarm restore");
    }
}

// ---------------------------------------------------------------------------
// Single-class sensors

namespace {

// Sets the fields that say what to read. The rest keep their defaults: a non-zero value holds the
// rule, no starting word, and set replies are taken.
ZWaveSingleSensorLook single(const char* name, zwave::ValueAddress address, bool byteValue) {
    ZWaveSingleSensorLook l;
    l.name = name;
    l.address = address;
    l.byteValue = byteValue;
    return l;
}

const ZWaveSingleSensorLook kMotionSensorLook = [] {
    ZWaveSingleSensorLook l = single("ZWaveModelMotionSensor", zwave::kBinarySensorValue, false);
    l.initPicture = ZWaveSensorModel::kStopPicture;
    l.truePicture = ZWaveSensorModel::kMotionPicture;
    l.trueWord = "Motion detected";
    l.falsePicture = ZWaveSensorModel::kStopPicture;
    l.falseWord = "No motion";
    return l;
}();

const ZWaveSingleSensorLook kContactSensorLook = [] {
    // Read as a boolean, so m_value is only 0 or 1 and the logged value is not the alarm level
    // itself.
    ZWaveSingleSensorLook l = single("ZWaveModelContactSensor", zwave::kAlarmLevelValue, false);
    l.initPicture = ZWaveSensorModel::kClosePicture;
    l.truePicture = ZWaveSensorModel::kOpenPicture;
    l.trueWord = "Safety";
    l.falsePicture = ZWaveSensorModel::kClosePicture;
    l.falseWord = "Close";
    return l;
}();

const ZWaveSingleSensorLook kContactSensorBasicLook = [] {
    ZWaveSingleSensorLook l = single("ZWaveModelContactSensorBasic", zwave::kBasicValue, true);
    l.initPicture = ZWaveSensorModel::kClosePicture;
    l.truePicture = ZWaveSensorModel::kOpenPicture;
    l.trueWord = "Open";
    l.falsePicture = ZWaveSensorModel::kClosePicture;
    l.falseWord = "Close";
    return l;
}();

const ZWaveSingleSensorLook kAccessControlLook = [] {
    ZWaveSingleSensorLook l = single("ZWaveModelContactAccessControlAlarm", zwave::kAccessControlValue, true);
    l.initPicture = ZWaveSensorModel::kClosePicture;
    // Reverses the usual sense: the matching value is the closed state. Anything but 23, including
    // 0, shows "Open", so after init's closed picture a loaded 0 switches the panel to open.
    l.exact = true;
    l.match = 23; // door or window closed
    l.truePicture = ZWaveSensorModel::kClosePicture;
    l.trueWord = "Close";
    l.falsePicture = ZWaveSensorModel::kOpenPicture;
    l.falseWord = "Open";
    l.takesReplies = false;
    return l;
}();

const ZWaveSingleSensorLook kMotionAlarmLook = [] {
    ZWaveSingleSensorLook l = single("ZWaveModelMotionSensorAlarm", zwave::kMotionAlarmValue, true);
    l.initPicture = ZWaveSensorModel::kStopPicture;
    // Gives this panel a word from init on; the other single-value looks start with an empty one.
    l.initWord = "No motion";
    l.truePicture = ZWaveSensorModel::kMotionPicture;
    l.trueWord = "Motion detected";
    l.falsePicture = ZWaveSensorModel::kStopPicture;
    l.falseWord = "No motion";
    return l;
}();

} // namespace

bool ZWaveSingleSensorModel::init() {
    return initSensor(m_look.initPicture, m_look.initWord);
}

uint8_t ZWaveSingleSensorModel::read(const MYJson::Value& value) const {
    // Without byteValue the result is 0 or 1, so an exact rule with a larger match needs byteValue
    // set.
    return m_look.byteValue ? zwave::readLowByte(value) : (zwave::readBoolean(value) ? 1 : 0);
}

bool ZWaveSingleSensorModel::ruleHolds() const {
    // The value is one byte while match is wider, so a match above 255 could never hold.
    return m_look.exact ? m_value == m_look.match : m_value != 0;
}

// Shows the stored value and sends no request of its own; later changes arrive as pushes.
void ZWaveSingleSensorModel::loadModel(unsigned int deviceId) {
    const ZWaveData::t_ZWaveDevice device = loadDevice(deviceId);
    m_value = read(zwave::storedValue(device.parameters, m_look.address));
    updateValue();
}

void ZWaveSingleSensorModel::updateValue() {
    const bool holds = ruleHolds();
    // Picture and word are chosen by the same result, so they can't disagree.
    show(holds ? m_look.truePicture : m_look.falsePicture, holds ? m_look.trueWord : m_look.falseWord);
}

void ZWaveSingleSensorModel::onValuePush(const MYJson::Value& push) {
    // A push without this panel's address leaves both value and look as they are.
    if (const std::optional<MYJson::Value> value = valueAt(push, m_look.address)) {
        m_value = read(*value);
        updateValue();
        logRedraw(m_look.name, std::to_string(m_value));
    }
}

// Overrides the base handling so that a look can opt out; with takesReplies false the reply is
// dropped here.
void ZWaveSingleSensorModel::onSetReply(const netlink::Reply& reply) {
    if (m_look.takesReplies) {
        takeSetReply(reply);
    }
}

// The looks are held by reference, so they have to be these file-level constants, which outlive
// the panels, and not temporaries.
ZWaveModelMotionSensor::ZWaveModelMotionSensor() : ZWaveModelPanel(kMotionSensorLook) {}
ZWaveModelContactSensor::ZWaveModelContactSensor() : ZWaveModelPanel(kContactSensorLook) {}
ZWaveModelContactSensorBasic::ZWaveModelContactSensorBasic() : ZWaveModelPanel(kContactSensorBasicLook) {}
ZWaveModelContactAccessControlAlarm::ZWaveModelContactAccessControlAlarm() : ZWaveModelPanel(kAccessControlLook) {}
ZWaveModelMotionSensorAlarm::ZWaveModelMotionSensorAlarm() : ZWaveModelPanel(kMotionAlarmLook) {}
