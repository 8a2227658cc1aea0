// The account's Z-Wave hub removing a failed node, as the service's hub
// does it for the device settings form:
//   154 has the node failed? {"nodeId"}: the reply {"status":1}, then the
//       progress of controller command 6 (push 144 kind 3, "commandStata"
//       1 starting, then 10 failed for a device the script marks
//       "failed": true, 9 works for any other);
//   155 remove the failed node {"nodeId"}: the reply {"status":1}, the
//       progress of command 5 (1, 6, 7 completed), then the removal push
//       (kind 5, "deviceId", "name") and the device leaves the
//       installation. A node that has not failed is refused ("status" 0).
// Requests reach the hub by its addr_id (FakeBackendZWaveValues.cpp); a
// node the hub does not serve, a malformed payload or a command of the
// script's "refuse" list is answered {"status":0,"message"}.
//
// Serve thread.
#include "tests/support/fakeserver/FakeBackendZWave.h"

namespace fakeserver {

namespace zwaveconfig {

constexpr int kPushProgress = 3;
constexpr int kPushDeviceRemoved = 5;
// The hub controller's command numbers its progress pushes name.
enum ProgressCommand : int { kRemoveFailedNode = 5, kHasNodeFailed = 6 };

Json::Value progress(uint32_t hub, int command, int state) {
    Json::Value push(Json::objectValue);
    push["type"] = kPushProgress;
    push["addrId"] = hub;
    push["data"]["command"] = command;
    push["data"]["commandError"] = 0;
    push["data"]["commandStata"] = state;
    return push;
}

// The hub's device of that node, or null.
Json::Value* deviceOfNode(Json::Value& zwave, uint32_t hub, const Json::Value& node) {
    if (!node.isIntegral() || !zwave.isObject() || !zwave["devices"].isArray()) {
        return nullptr;
    }
    for (Json::Value& device : zwave["devices"]) {
        if (device.get("addr_id", 0).asUInt() == hub && device.get("node_id", 0).asLargestInt() == node.asLargestInt()) {
            return &device;
        }
    }
    return nullptr;
}

Json::Value refused(const std::string& message) {
    Json::Value answer(Json::objectValue);
    answer["status"] = 0;
    answer["message"] = message;
    return answer;
}

} // namespace zwaveconfig

bool FakeBackend::answerZWaveFailedNode(ZWaveHubRequest& hubRequest) {
    const bool removal = hubRequest.frame.cmd == FRAME_CMD_ZWAVE_NODE_FAILED_REMOVE;
    const Json::Value& request = hubRequest.request;
    Json::Value answer;
    std::vector<Json::Value> pushes;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Json::Value* device = request.isObject()
                                  ? zwaveconfig::deviceOfNode(account.zwave, hubRequest.hub, request["nodeId"])
                                  : nullptr;
        if (zwaveRefuses(hubRequest.frame.cmd)) {
            answer = zwaveconfig::refused("The controller did not answer");
        } else if (device == nullptr) {
            answer = zwaveconfig::refused("No such node on this controller");
        } else if (!removal) {
            const bool failed = device->get("failed", false).asBool();
            answer["status"] = 1;
            pushes.push_back(zwaveconfig::progress(hubRequest.hub, zwaveconfig::kHasNodeFailed, 1));
            pushes.push_back(zwaveconfig::progress(hubRequest.hub, zwaveconfig::kHasNodeFailed, failed ? 10 : 9));
        } else if (!device->get("failed", false).asBool()) {
            answer = zwaveconfig::refused("The node has not failed");
        } else {
            answer["status"] = 1;
            for (int state : {1, 6, 7}) {
                pushes.push_back(zwaveconfig::progress(hubRequest.hub, zwaveconfig::kRemoveFailedNode, state));
            }
            Json::Value removed(Json::objectValue);
            removed["type"] = zwaveconfig::kPushDeviceRemoved;
            removed["addrId"] = hubRequest.hub;
            removed["deviceId"] = device->get("id", 0);
            removed["name"] = device->get("name", "");
            pushes.push_back(removed);
            const Json::Value id = device->get("id", 0);
            Json::Value kept(Json::arrayValue);
            for (const Json::Value& other : account.zwave["devices"]) {
                if (other.get("id", 0) != id) {
                    kept.append(other);
                }
            }
            account.zwave["devices"] = kept;
        }
        for (const Json::Value& push : pushes) {
            zwavePushes.emplace_back(hubRequest.hub, compactJson(push));
            wake();
        }
    }
    replyZWaveHub(hubRequest, answer);
    return true;
}

} // namespace fakeserver
