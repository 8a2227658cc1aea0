// The fake back end's Z-Wave controllers, as the account's hub runs them
// behind the service's server (see FakeBackend.h): the controller check
// (4) is the server's, the rest is carried out by the hub at the
// controller's "addr_id", which answers and then reports its progress as
// pushes (144) to every signed-in connection:
//   145 inclusion: kind 3 (command 1) states 4 (waiting for the device)
//       and 7 (completed), kind 4 with the new device (an AEON Labs ZW075
//       switch of the shipped database, generic class 16, or the class the
//       script's "zwave" "inclusion" "generic" names), kind 6;
//   146 exclusion: kind 3 (command 4) states 4 and 7, kind 5 naming the
//       controller's newest device, which leaves the installation;
//   147 stops either; 148 empties the controller's devices and pushes
//   kind 1; 156 and 162 are answered done.
// A silent run (setZWaveControllerSilent) stops after the progress states;
// a command of the script's "zwave" "refuse" list is answered "status" 0.
// Every command is logged ("zwave controller 3001: ..."). Serve thread,
// except the test controls, which queue under the mutex.
#include "tests/support/fakeserver/FakeBackend.h"

#include <algorithm>
#include <string>

namespace fakeserver {

namespace {

constexpr int kPushListChanged = 1;
constexpr int kPushProgress = 3;
constexpr int kPushNodeAdded = 4;
constexpr int kPushRemoved = 5;
constexpr int kPushNodeFinished = 6;

// The hub controller's command numbers its progress pushes name.
enum ProgressCommand : int { kAddDevice = 1, kRemoveDevice = 4 };
constexpr int kStateWaiting = 4;
constexpr int kStateCompleted = 7;

// The first id an inclusion gives (above the script's devices).
constexpr uint32_t kFirstNewDeviceId = 7101;

bool isControllerCommand(uint8_t cmd) {
    return cmd == FRAME_CMD_ZWAVE_ADD_DEVICE || cmd == FRAME_CMD_ZWAVE_REMOVE_DEVICE || cmd == FRAME_CMD_ZWAVE_STOP ||
           cmd == FRAME_CMD_ZWAVE_RESET || cmd == FRAME_CMD_ZWAVE_UPDATE_NETWORK || cmd == FRAME_CMD_ZWAVE_DISCOVERY;
}

const Json::Value* controllerAt(const Json::Value& zwave, uint32_t addrId) {
    if (!zwave.isObject() || !zwave["controllers"].isArray()) {
        return nullptr;
    }
    for (const Json::Value& controller : zwave["controllers"]) {
        if (controller.get("addr_id", 0).asUInt() == addrId) {
            return &controller;
        }
    }
    return nullptr;
}

Json::Value progress(uint32_t addrId, int command, int state) {
    Json::Value push(Json::objectValue);
    push["type"] = kPushProgress;
    push["addrId"] = addrId;
    push["data"]["command"] = command;
    push["data"]["commandStata"] = state;
    push["data"]["controllerError"] = 0;
    return push;
}

// The device an inclusion adds: the next free id and node of the controller.
Json::Value newDevice(const Json::Value& zwave, const Json::Value& controller, uint32_t ordinal) {
    uint32_t id = kFirstNewDeviceId + ordinal;
    uint32_t node = 2;
    for (const Json::Value& device : zwave["devices"]) {
        id = std::max(id, device.get("id", 0).asUInt() + 1);
        if (device.get("addr_id", 0).asUInt() == controller.get("addr_id", 0).asUInt()) {
            node = std::max(node, device.get("node_id", 0).asUInt() + 1);
        }
    }
    Json::Value value(Json::objectValue);
    value["type"] = 0;
    value["value"] = false;
    value["label"] = "Switch";
    value["homeId"] = controller["home_id"];
    value["nodeId"] = node;
    value["instance"] = 1;
    value["classId"] = 37;
    value["index"] = 0;
    Json::Value parameters(Json::objectValue);
    parameters["classes"]["1"]["37"]["0"] = value;
    parameters["generic"] = 16;
    // The script may name another generic class for the devices included
    // ("zwave" "inclusion" {"generic": 32}: a binary sensor).
    if (zwave["inclusion"].isObject() && zwave["inclusion"]["generic"].isIntegral()) {
        parameters["generic"] = zwave["inclusion"]["generic"];
    }
    parameters["specific"] = 1;
    parameters["manufacturerId"] = "0x0086";
    parameters["productType"] = "0x0003";
    parameters["productId"] = "0x004b";
    parameters["isAddingNode"] = false;
    parameters["isController"] = false;
    Json::Value config(Json::objectValue);
    config["icon"] = 99;
    config["models"].append(99);
    config["sensor_type"] = 0;
    Json::Value device(Json::objectValue);
    device["id"] = id;
    device["account_id"] = controller["account_id"];
    device["addr_id"] = controller["addr_id"];
    device["hub_id"] = controller["hub_id"];
    device["controller_id"] = controller["id"];
    device["home_id"] = controller["home_id"];
    device["node_id"] = node;
    device["name"] = "Smart Switch " + std::to_string(id);
    device["custom_config"] = compactJson(config);
    device["parameters"] = compactJson(parameters);
    return device;
}

} // namespace

void FakeBackend::setZWaveControllerSilent(bool silent) {
    std::lock_guard<std::mutex> lock(mutex);
    zwaveControllerSilent = silent;
}

void FakeBackend::pushZWaveProgress(uint32_t addrId, int command, int state) {
    std::lock_guard<std::mutex> lock(mutex);
    zwavePushes.emplace_back(addrId, compactJson(progress(addrId, command, state)));
    wake();
}

bool FakeBackend::answerZWaveController(Connection& connection, const WireFrame& frame) {
    if (frame.type != FRAME_CMD_REQ) {
        return false;
    }
    const bool check = frame.cmd == FRAME_CMD_DEVICE_MODE && frame.dst == kServerAddress;
    const Json::Value request = parseJson(frame.payload);
    const uint32_t addrId = check ? (request.isObject() ? request.get("addrId", 0).asUInt() : 0) : frame.dst;
    const Json::Value answer = controllerAnswer(frame.cmd, addrId, check);
    if (answer.isNull()) {
        return false;
    }
    reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer),
          check ? 0 : addrId);
    return true;
}

bool FakeBackend::isZWaveControllerCommand(uint8_t cmd) { return isControllerCommand(cmd); }

Json::Value FakeBackend::controllerAnswer(uint8_t cmd, uint32_t addrId, bool check) {
    if (!check && !isControllerCommand(cmd)) {
        return Json::Value();
    }
    Json::Value answer(Json::objectValue);
    answer["status"] = 1;
    std::string note;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Json::Value& zwave = account.zwave;
        const Json::Value* found = controllerAt(zwave, addrId);
        if (found == nullptr) {
            return Json::Value(); // not a controller: the camera mode query, or nobody
        }
        const Json::Value controller = *found;
        auto queue = [&](const Json::Value& push) {
            zwavePushes.emplace_back(addrId, compactJson(push));
            wake();
        };
        const bool silent = zwaveControllerSilent;
        if (zwaveRefuses(cmd)) {
            answer["status"] = 0;
            answer["message"] = "The controller did not answer";
            note = "refused";
        } else {
            switch (cmd) {
            case FRAME_CMD_DEVICE_MODE:
                answer["controllerList"].append(controller);
                note = "reachable";
                break;
            case FRAME_CMD_ZWAVE_ADD_DEVICE: {
                zwaveControllerSilent = false;
                queue(progress(addrId, kAddDevice, kStateWaiting));
                queue(progress(addrId, kAddDevice, kStateCompleted));
                if (silent) {
                    note = "inclusion started, silent";
                    break;
                }
                const Json::Value device = newDevice(zwave, controller, zwaveNewDevices++);
                zwave["devices"].append(device);
                Json::Value added(Json::objectValue);
                added["type"] = kPushNodeAdded;
                added["deviceId"] = device["id"];
                added["accountId"] = device["account_id"];
                added["addrId"] = addrId;
                added["hubId"] = device["hub_id"];
                added["controllerId"] = device["controller_id"];
                added["data"]["homeId"] = device["home_id"];
                added["data"]["nodeId"] = device["node_id"];
                queue(added);
                Json::Value finished(Json::objectValue);
                finished["type"] = kPushNodeFinished;
                finished["deviceId"] = device["id"];
                finished["addrId"] = addrId;
                queue(finished);
                note = "inclusion completed: device " + std::to_string(device["id"].asUInt());
                break;
            }
            case FRAME_CMD_ZWAVE_REMOVE_DEVICE: {
                zwaveControllerSilent = false;
                queue(progress(addrId, kRemoveDevice, kStateWaiting));
                queue(progress(addrId, kRemoveDevice, kStateCompleted));
                if (silent) {
                    note = "exclusion started, silent";
                    break;
                }
                Json::Value kept(Json::arrayValue);
                Json::Value removed;
                for (const Json::Value& device : zwave["devices"]) {
                    if (device.get("addr_id", 0).asUInt() == addrId &&
                        (removed.isNull() || device.get("id", 0).asUInt() > removed.get("id", 0).asUInt())) {
                        removed = device;
                    }
                }
                for (const Json::Value& device : zwave["devices"]) {
                    if (removed.isNull() || device.get("id", 0).asUInt() != removed.get("id", 0).asUInt()) {
                        kept.append(device);
                    }
                }
                zwave["devices"] = kept;
                if (removed.isNull()) {
                    note = "exclusion started: no device to remove";
                    break;
                }
                Json::Value push(Json::objectValue);
                push["type"] = kPushRemoved;
                push["addrId"] = addrId;
                push["deviceId"] = removed["id"];
                push["name"] = removed["name"];
                queue(push);
                note = "exclusion completed: device " + std::to_string(removed["id"].asUInt());
                break;
            }
            case FRAME_CMD_ZWAVE_STOP:
                note = "stopped";
                break;
            case FRAME_CMD_ZWAVE_RESET: {
                Json::Value kept(Json::arrayValue);
                for (const Json::Value& device : zwave["devices"]) {
                    if (device.get("addr_id", 0).asUInt() != addrId) {
                        kept.append(device);
                    }
                }
                note = "reset: " + std::to_string(zwave["devices"].size() - kept.size()) + " devices removed";
                zwave["devices"] = kept;
                Json::Value changed(Json::objectValue);
                changed["type"] = kPushListChanged;
                changed["addrId"] = addrId;
                queue(changed);
                break;
            }
            case FRAME_CMD_ZWAVE_UPDATE_NETWORK:
                note = "network updated";
                break;
            case FRAME_CMD_ZWAVE_DISCOVERY:
                note = "discovery done";
                break;
            default:
                break;
            }
        }
    }
    logLine("zwave controller " + std::to_string(addrId) + ": " + std::to_string(cmd) + " " + note);
    return answer;
}

} // namespace fakeserver
