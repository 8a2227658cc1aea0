// Server replies through the scene and trigger screens' readers, over a
// Z-Wave model holding the fake back end's installation (its sign-in reply
// and catalogue, read at start-up from the account script):
// - the answer as the bus reads it for every scene and trigger screen, with
//   the check by which their asks tell their own kind of answer;
// - a scene list (98): each scene's operation array read back, whether it
//   can still run, each security operation normalised and each Z-Wave
//   operation's stored value found in its descriptor's value list, and the
//   values left free on its device;
// - a trigger list (106): each trigger's device, or a trigger's information:
//   its condition's descriptor, comparison codes and lines, first test,
//   temperature threshold and save check, and the fixed, fresh and list
//   writes the editor makes into it;
// - now and then the frame goes to the model instead (a catalogue, a device
//   reply), so the descriptors change under the readers.
// The first byte picks the reply (bits 0-2) and what else is looked at;
// the rest is the payload.
#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/net/Reply.h"
#include "app/zwave/model/ZWaveData.h"
#include "app/zwave/scenes/SceneRules.h"
#include "app/zwave/scenes/SceneScreens.h"
#include "app/zwave/triggers/TriggerRules.h"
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

constexpr unsigned kFreshModelEvery = 64;

tess::test::RecordingSession* session = nullptr;
QuietScreen* screen = nullptr;
std::unique_ptr<ZWaveData> model;
std::vector<std::pair<uint8_t, std::string>> installation;
unsigned inputs = 0;

using tess::fuzz::serverFrame;

void freshModel() { model = tess::fuzz::freshZWaveModel(screen, installation); }

void readScene(const std::string& parameters) {
    const std::vector<scenes::SceneOperation> operations = scenes::readParameters(parameters);
    (void)scenes::isRunnable(parameters, [](uint32_t id) { return model->getIsDevice(id); });
    for (scenes::SceneOperation operation : operations) {
        if (operation.type == scenes::kSecurityOperation) {
            (void)scenes::normaliseSecurity(operation.data);
            continue;
        }
        const MYJson::Value& data = operation.data;
        const uint32_t deviceId = data.isObject() ? data["deviceId"].asUInt() : 0;
        const ZWaveData::t_ZWaveModel record =
            model->getModelInfoFromModelId(data.isObject() ? data["modelId"].asUInt() : 0);
        for (const ZWaveData::t_ZWaveSceneConfig& config : record.sceneConfigs) {
            (void)scenes::usesValue(operations, deviceId, config);
            (void)scenes::valueIndexInList(config.valueType, data["value"], config.scene["valueList"]);
        }
        (void)scenes::freeValues(*model, deviceId, operations);
    }
}

void readCondition(const MYJson::Value& info, uint8_t how) {
    MYJson::Value condition = QelUtils::getJsonFromString(info["parameters"].asString());
    const ZWaveData::t_ZWaveTriggerConfig config = triggers::conditionConfig(*model, condition);
    const MYJson::Value& trigger = config.trigger;
    const MYJson::Value& compare = triggers::member(trigger, "compareValueType");
    const std::vector<uint32_t> codes = triggers::compareCodes(compare);
    if (!codes.empty() && triggers::firstCompare(compare) != codes.front()) {
        std::abort();
    }
    (void)triggers::compareLines(compare);
    const float min = triggers::member(trigger, "min").asFloat();
    const float max = triggers::member(trigger, "max").asFloat();
    const MYJson::Value& stored = triggers::member(triggers::firstTest(condition), "value");
    (void)triggers::temperatureShown(stored, min, max);
    (void)triggers::temperatureStep(stored, min, max, (how & 0x10) != 0 ? 1 : -1);
    (void)scenes::sliderPercentOf(stored.asFloat(), min, max);
    (void)triggers::saveCheck(info["name"].asString(), condition, info["scene_id"].asUInt(), (how & 0x20) != 0);
    (void)triggers::deviceValues(*model, triggers::member(condition, "deviceId").asUInt());
    switch ((how >> 3) % 4) {
    case 0: triggers::writeFixed(condition, trigger); break;
    case 1: triggers::writeFresh(condition, trigger, info["value"]); break;
    case 2: {
        const MYJson::Value& list = triggers::member(trigger, "valueList");
        if (list.isArray() && !list.empty()) {
            triggers::writeListChoice(condition, list[list.size() - 1]);
        }
        break;
    }
    default: break;
    }
    (void)triggers::hasValueTest(condition);
    (void)triggers::savePayload(info["name"].asString(), true, 1, condition, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tess::fuzz::useTemporaryHome("tess-fuzz-scenes");
    session = new tess::test::RecordingSession();
    screen = new QuietScreen();
    installation = {{FRAME_CMD_USER_LOGIN, tess::fuzz::zwaveReply(FRAME_CMD_USER_LOGIN)},
                    {FRAME_CMD_ZWAVE_MODELS, tess::fuzz::zwaveReply(FRAME_CMD_ZWAVE_MODELS)}};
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
    const uint8_t how = data[0];
    switch (how & 0x07) {
    case 0:
    case 1: {
        const netlink::Reply reply = netlink::Reply::read(serverFrame(FRAME_CMD_SCENE_LIST, FRAME_CMD_RES, payload));
        if (scenes::carries(reply, "sceneList") == scenes::carries(reply, "sceneInfo") && reply.ok() &&
            reply.json.isMember("sceneList") != reply.json.isMember("sceneInfo")) {
            std::abort(); // an accepted answer with one of them is taken by one kind of ask only
        }
        const MYJson::Value& list = reply.json["sceneList"];
        for (MYJson::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
            readScene(list[i]["parameters"].asString());
        }
        break;
    }
    case 2: {
        const netlink::Reply reply = netlink::Reply::read(serverFrame(FRAME_CMD_TRIGGER_LIST, FRAME_CMD_RES, payload));
        (void)scenes::carries(reply, "triggerList");
        const MYJson::Value& list = reply.json["triggerList"];
        for (MYJson::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
            const uint32_t deviceId =
                triggers::member(QelUtils::getJsonFromString(list[i]["parameters"].asString()), "deviceId").asUInt();
            (void)model->getIsDevice(deviceId);
        }
        break;
    }
    case 3:
    case 4: {
        const netlink::Reply reply = netlink::Reply::read(serverFrame(FRAME_CMD_TRIGGER_LIST, FRAME_CMD_RES, payload));
        (void)scenes::carries(reply, "triggerInfo");
        readCondition(reply.json["triggerInfo"], how);
        break;
    }
    case 5:
        readScene(payload);
        break;
    case 6: {
        EventCustonServerFrame frame = serverFrame(FRAME_CMD_ZWAVE_MODELS, FRAME_CMD_RES, payload);
        model->onServerFrameEvent(&frame);
        break;
    }
    default: {
        EventCustonServerFrame frame = serverFrame(FRAME_CMD_ZWAVE_DEVICES, FRAME_CMD_RES, payload);
        model->onServerFrameEvent(&frame);
        break;
    }
    }
    return 0;
}
