// Server frames through what the Z-Wave device tiles, control panels and
// device settings read from them, over a model holding the fake back end's
// installation:
// - a value push (144) to the model, and what the model then hands the
//   views that watch it: the checks that it is their hub's, node's and
//   value's, each tile kind's reading of the value, the alarm reports of the
//   contact tile, the motion tile and the sensor panels, and the settings
//   page's value log;
// - a value-set reply (152): the panels' reply handler (takeSetReply);
// - a saved-device reply (153): the settings pages' record update
//   (applySavedDevice);
// - a device reply (150) to the model.
// After a saved-device or device reply every device's sensor start
// readings and stored values are read as the tiles build.
// The first byte picks the frame (bits 0-1) and how the reply box reads
// (bit 2); the rest is the payload. A fresh model every 64 inputs.
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/zwave/devices/ZWaveSettingsReplies.h"
#include "app/zwave/model/ZWaveAlarmReports.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/model/ZWaveWatchers.h"
#include "app/zwave/panels/ZWaveDeviceModel.h"
#include "app/zwave/tiles/ZWaveTileRules.h"
#include "tests/fuzz/FuzzAccounts.h"
#include "tests/fuzz/FuzzHome.h"
#include "tests/fuzz/FuzzModels.h"
#include "tests/support/RecordingSession.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using QuietScreen = tess::fuzz::QuietZWaveScreen;

// The panels' reply handler, which their subclasses call.
class PanelReplies : public ZWaveDeviceModel {
public:
    using ZWaveDeviceModel::takeSetReply;
};

constexpr unsigned kFreshModelEvery = 64;
constexpr zwave::ValueAddress kFollowed[] = {
    {1, zwave::kClassSwitchBinary, 0}, {1, zwave::kClassSwitchMultilevel, 0}, {1, zwave::kClassDoorLock, 0},
    {1, zwave::kClassSensorMultilevel, 1}, zwave::kAccessControlValue, zwave::kMotionAlarmValue,
    zwave::kBinarySensorValue, zwave::kBasicValue};

tess::test::RecordingSession* session = nullptr;
QuietScreen* screen = nullptr;
std::unique_ptr<ZWaveData> model;
zwave::Watch watching; // the views' part, on the model of the moment
std::vector<std::pair<uint8_t, std::string>> installation;
unsigned inputs = 0;
zwave::AlarmReports contactTile(zwave::AlarmReports::contactTile());
zwave::AlarmReports motionTile(zwave::AlarmReports::motionTile());
zwave::AlarmReports sensorPanel(zwave::AlarmReports::sensorPanel());

using tess::fuzz::serverFrame;

void readPush(const MYJson::Value& push);

void freshModel() {
    model = tess::fuzz::freshZWaveModel(screen, installation);
    watching = model->watchValues(readPush);
}

void takeAlarm(zwave::AlarmReports& reports, const MYJson::Value& push) {
    const std::optional<zwave::AlarmReports::Decision> decision = reports.takePush(push);
    if (decision && decision->reArm) {
        reports.reArm();
    }
    reports.clearReceived();
}

void readPush(const MYJson::Value& push) {
    for (const ZWaveData::t_ZWaveDevice& device : model->getDeviceList()) {
        (void)zwave::pushFromHub(push, device.addrId);
        (void)zwave::pushFromNode(push, device.homeId, static_cast<uint8_t>(device.nodeId));
    }
    for (const zwave::ValueAddress& address : kFollowed) {
        if (!zwave::pushAt(push, address)) {
            continue;
        }
        const MYJson::Value& value = push["data"]["value"];
        (void)zwave::readBoolean(value);
        (void)zwave::dimmerRotation(zwave::readDimmerLevel(value));
        (void)zwave::readLowByte(value);
        (void)zwave::thermostatText(value.asFloat());
    }
    takeAlarm(contactTile, push);
    takeAlarm(motionTile, push);
    takeAlarm(sensorPanel, push);
    zwave::settings::logValueReport(push);
}

void readDevices() {
    for (const ZWaveData::t_ZWaveDevice& device : model->getDeviceList()) {
        (void)zwave::tileKindForIcon(device.icon);
        (void)zwave::contactStart(device.parameters);
        (void)zwave::motionStart(device.parameters);
        (void)zwave::holdsClass(device.parameters, zwave::kClassAlarm);
        for (const zwave::ValueAddress& address : kFollowed) {
            (void)zwave::readBoolean(zwave::storedValue(device.parameters, address));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::useTemporaryHome("tess-fuzz-zwave-panels");
    session = new tess::test::RecordingSession();
    screen = new QuietScreen();
    ZWaveDeviceModel::setScreen(screen);
    installation = {{FRAME_CMD_USER_LOGIN, tess::fuzz::zwaveReply(FRAME_CMD_USER_LOGIN)}};
    freshModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    if (++inputs % kFreshModelEvery == 0) {
        freshModel();
    }
    session->clear();
    const std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] & 0x03) {
    case 0: {
        EventCustonServerFrame frame = serverFrame(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, payload);
        model->onServerFrameEvent(&frame); // and on to readPush
        break;
    }
    case 1: {
        const EventCustonServerFrame frame = serverFrame(FRAME_CMD_ZWAVE_VALUE_SET, FRAME_CMD_RES, payload);
        PanelReplies::takeSetReply(netlink::Reply::read(frame), (data[0] & 0x04) != 0);
        break;
    }
    case 2:
        zwave::settings::applySavedDevice(QelUtils::getJsonFromString(payload));
        readDevices();
        break;
    default: {
        EventCustonServerFrame frame = serverFrame(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, payload);
        model->onServerFrameEvent(&frame);
        readDevices();
        break;
    }
    }
    return 0;
}
