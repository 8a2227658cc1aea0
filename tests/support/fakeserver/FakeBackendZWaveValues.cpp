// The account's Z-Wave hub taking the requests that reach it, as the
// service's server passes them on: a request addressed to a controller's
// "addr_id" (when no connection of the account holds that id) goes to that
// controller's hub; a request to the server that names a device of the
// installation by "deviceId" goes to the hub of that device (its
// "addr_id"). The hub then answers by command:
//   152 set a value: {"deviceId","nodeId","instance","classId","index",
//       "value"}; the reply {"status":1,"deviceId"}, then the value push
//       (144 kind 2) with the value written into the device's value tree,
//       as a real node reports its new state;
//   153 save a device: {"deviceId","name","customConfig" (JSON text)}; the
//       device's "name" and "custom_config" take them, and the reply
//       carries them back: {"status":1,"deviceId","name","customConfig"}.
// A request the hub cannot carry out (no such device, a device of another
// hub, another node, a value the node does not have or a label its list
// value does not offer, a malformed payload) and every request of a command
// in the script's "zwave" "refuse" list (or refused through refuseZWave)
// is answered {"status":0,"message"}. A command not listed here falls
// through to the rest of the back end as before; the other Z-Wave screens'
// commands are added to the switch of answerZWaveHub.
//
// Serve thread, except refuseZWave (any thread, under the mutex).
#include "tests/support/fakeserver/FakeBackendZWave.h"

namespace fakeserver {

namespace zwavevalues {

bool isController(const Json::Value& zwave, uint32_t address) {
    if (!zwave.isObject() || !zwave["controllers"].isArray()) {
        return false;
    }
    for (const Json::Value& controller : zwave["controllers"]) {
        if (controller.get("addr_id", 0).asLargestInt() == static_cast<int64_t>(address)) {
            return true;
        }
    }
    return false;
}

// Whether the node has the value the request names (a node cannot be set
// at a value it does not have), and, for a list value, whether the request
// names one of its items.
bool takesValue(const Json::Value& device, const Json::Value& request) {
    const Json::Value parameters = parseJson(device.get("parameters", "").asString());
    if (!parameters.isObject() || !parameters["classes"].isObject()) {
        return false;
    }
    const Json::Value& node = parameters["classes"][std::to_string(request["instance"].asInt())]
                                        [std::to_string(request["classId"].asInt())]
                                        [std::to_string(request["index"].asInt())];
    if (!node.isObject()) {
        return false;
    }
    if (node["items"].isArray() && request["value"].isString()) {
        for (const Json::Value& item : node["items"]) {
            if (item == request["value"]) {
                return true;
            }
        }
        return false;
    }
    return true;
}

bool isUnsigned(const Json::Value& value) {
    return value.isIntegral() && value.asLargestInt() >= 0 && value.asLargestInt() <= 0xFFFFFFFFll;
}

Json::Value refused(const std::string& message) {
    Json::Value answer(Json::objectValue);
    answer["status"] = 0;
    answer["message"] = message;
    return answer;
}

} // namespace zwavevalues

void FakeBackend::refuseZWave(uint8_t cmd, bool refused) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!account.zwave.isObject()) {
        account.zwave = Json::Value(Json::objectValue);
    }
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& command : account.zwave["refuse"]) {
        if (command.asLargestInt() != cmd) {
            kept.append(command);
        }
    }
    if (refused) {
        kept.append(cmd);
    }
    account.zwave["refuse"] = kept;
}

bool FakeBackend::zwaveRefuses(uint8_t cmd) const {
    const Json::Value& refuse = account.zwave.isObject() ? account.zwave["refuse"] : Json::Value::nullSingleton();
    if (!refuse.isArray()) {
        return false;
    }
    for (const Json::Value& command : refuse) {
        if (command.isIntegral() && command.asLargestInt() == cmd) {
            return true;
        }
    }
    return false;
}

bool FakeBackend::zwaveHubOf(const Json::Value& request, uint32_t destination, uint32_t* hub) {
    std::lock_guard<std::mutex> lock(mutex);
    if (destination == kServerAddress || destination == 0) {
        const Json::Value& id = request.isObject() ? request["deviceId"] : Json::Value::nullSingleton();
        Json::Value* device = zwavevalues::isUnsigned(id)
                                  ? findZWaveDevice(account.zwave, static_cast<uint32_t>(id.asLargestInt()))
                                  : nullptr;
        if (device == nullptr) {
            return false;
        }
        *hub = device->get("addr_id", 0).asUInt();
        return true;
    }
    if (!zwavevalues::isController(account.zwave, destination)) {
        return false;
    }
    *hub = destination;
    return true;
}

bool FakeBackend::answerZWaveHub(Connection& connection, const WireFrame& frame) {
    if (frame.type != FRAME_CMD_REQ) {
        return false;
    }
    ZWaveHubRequest hubRequest{connection, frame, parseJson(frame.payload)};
    hubRequest.toServer = frame.dst == kServerAddress || frame.dst == 0;
    if (!zwaveHubOf(hubRequest.request, frame.dst, &hubRequest.hub)) {
        return false;
    }
    switch (frame.cmd) {
    case FRAME_CMD_ZWAVE_VALUE_SET: {
        const Json::Value answer = setZWaveValue(hubRequest.hub, hubRequest.request);
        replyZWaveHub(hubRequest, answer);
        pushSetZWaveValue(hubRequest.request, answer);
        return true;
    }
    case FRAME_CMD_ZWAVE_DEVICE_SAVE:
        replyZWaveHub(hubRequest, saveZWaveDevice(hubRequest.hub, hubRequest.request));
        return true;
    case FRAME_CMD_ZWAVE_NODE_FAILED_TEST:
    case FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE:
        return answerZWaveFailedNode(hubRequest);
    default:
        return false;
    }
}

Json::Value FakeBackend::answerZWaveRequest(uint8_t cmd, uint32_t destination, const Json::Value& request) {
    const bool toServer = destination == kServerAddress || destination == 0;
    if (toServer && isSceneCommand(cmd)) {
        return sceneAnswer(cmd, request);
    }
    if (toServer && (cmd == FRAME_CMD_ZWAVE_DEVICES || cmd == FRAME_CMD_ZWAVE_CONTROLLERS ||
                     cmd == FRAME_CMD_ZWAVE_ICONS || cmd == FRAME_CMD_ZWAVE_MODELS)) {
        return zwaveListAnswer(cmd, request);
    }
    if (!toServer && isZWaveControllerCommand(cmd)) {
        return controllerAnswer(cmd, destination, false);
    }
    uint32_t hub = 0;
    if (!zwaveHubOf(request, destination, &hub)) {
        return Json::Value();
    }
    Json::Value answer;
    if (cmd == FRAME_CMD_ZWAVE_VALUE_SET) {
        answer = setZWaveValue(hub, request);
        logLine("zwave hub " + std::to_string(hub) + " answered 152 status " +
                std::to_string(answer["status"].asInt()) + ": " + compactJson(request));
        pushSetZWaveValue(request, answer);
    } else if (cmd == FRAME_CMD_ZWAVE_DEVICE_SAVE) {
        answer = saveZWaveDevice(hub, request);
        logLine("zwave hub " + std::to_string(hub) + " answered 153 status " +
                std::to_string(answer["status"].asInt()) + ": " + compactJson(request));
    }
    return answer;
}

void FakeBackend::replyZWaveHub(const ZWaveHubRequest& hubRequest, const Json::Value& answer) {
    Connection& connection = hubRequest.connection;
    reply(connection, hubRequest.frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone,
          compactJson(answer), hubRequest.toServer ? 0 : hubRequest.hub);
    logLine("zwave hub " + std::to_string(hubRequest.hub) + " answered " + std::to_string(hubRequest.frame.cmd) +
            " status " + std::to_string(answer["status"].asInt()) + ": " + compactJson(hubRequest.request));
}

Json::Value FakeBackend::setZWaveValue(uint32_t hub, const Json::Value& request) {
    Json::Value answer;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Json::Value* device = nullptr;
        if (zwaveRefuses(FRAME_CMD_ZWAVE_VALUE_SET)) {
            answer = zwavevalues::refused("The controller did not answer");
        } else if (!request.isObject() || !zwavevalues::isUnsigned(request["deviceId"]) ||
                   !request["nodeId"].isIntegral() || !request["instance"].isIntegral() ||
                   !request["classId"].isIntegral() || !request["index"].isIntegral() || !request.isMember("value")) {
            answer = zwavevalues::refused("Bad request");
        } else if ((device = findZWaveDevice(account.zwave, request["deviceId"].asUInt())) == nullptr ||
                   device->get("addr_id", 0).asUInt() != hub) {
            answer = zwavevalues::refused("No such device on this controller");
        } else if (device->get("node_id", 0).asLargestInt() != request["nodeId"].asLargestInt()) {
            answer = zwavevalues::refused("No such node");
        } else if (!zwavevalues::takesValue(*device, request)) {
            answer = zwavevalues::refused("No such value on this node");
        } else {
            answer["status"] = 1;
            answer["deviceId"] = request["deviceId"].asUInt();
        }
    }
    return answer;
}

void FakeBackend::pushSetZWaveValue(const Json::Value& request, const Json::Value& answer) {
    if (answer["status"].asInt() != 1) {
        return; // the node has not changed
    }
    pushZWaveValue(request["deviceId"].asUInt(), request["instance"].asInt(), request["classId"].asInt(),
                   request["index"].asInt(), request["value"]);
}

Json::Value FakeBackend::saveZWaveDevice(uint32_t hub, const Json::Value& request) {
    Json::Value answer;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Json::Value* device = nullptr;
        if (zwaveRefuses(FRAME_CMD_ZWAVE_DEVICE_SAVE)) {
            answer = zwavevalues::refused("The device was not saved");
        } else if (!request.isObject() || !zwavevalues::isUnsigned(request["deviceId"]) ||
                   !request["name"].isString() || !request["customConfig"].isString() ||
                   !parseJson(request["customConfig"].asString()).isObject()) {
            answer = zwavevalues::refused("Bad request");
        } else if ((device = findZWaveDevice(account.zwave, request["deviceId"].asUInt())) == nullptr ||
                   device->get("addr_id", 0).asUInt() != hub) {
            answer = zwavevalues::refused("No such device on this controller");
        } else {
            (*device)["name"] = request["name"];
            (*device)["custom_config"] = request["customConfig"];
            answer["status"] = 1;
            answer["deviceId"] = request["deviceId"];
            answer["name"] = request["name"];
            answer["customConfig"] = request["customConfig"];
        }
    }
    return answer;
}

} // namespace fakeserver
