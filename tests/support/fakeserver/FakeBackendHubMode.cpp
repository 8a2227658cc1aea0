// The fake back end's side of hub mode: the mode-3 sign-in's "hubInfo" (the
// account's hub whose address id the device signs in with, else the first),
// the hub's cameras as the account lists them, a viewer's live request (83)
// for a hub's camera passed to the connection holding the hub's address id
// as the service's servers do (the viewer's address id as the source; a
// start carries the camera's record as "cameraInfo"), and the test viewer
// that sends such requests itself. Serve thread, except the test controls.
#include "tests/support/fakeserver/FakeBackend.h"

namespace fakeserver {

Json::Value Account::hubCamera(uint32_t id, const char* name, const Json::Value& hub, int rtspPort,
                               const char* path, const char* user, const char* password) {
    Json::Value parameters(Json::objectValue);
    parameters["cameraHubId"] = hub.get("id", 0);
    parameters["videoAddress"] = path;
    Json::Value record(Json::objectValue);
    record["id"] = id;
    record["name"] = name;
    record["type"] = 2;
    record["addr_id"] = hub.get("addr_id", 0);
    record["hub_id"] = hub.get("id", 0);
    record["ip_address"] = "127.0.0.1";
    record["rtsp_port"] = rtspPort;
    record["username"] = user;
    record["password"] = password;
    record["parameters"] = compactJson(parameters);
    return record;
}

void FakeBackend::addHubModeInfo(const Account& current, const Connection& connection, Json::Value& answer) const {
    if (answer.get("mode", 0).asInt() != 3 || !current.hubs.isArray() || current.hubs.empty()) {
        return;
    }
    Json::Value hub = current.hubs[0];
    for (const Json::Value& record : current.hubs) {
        if (connection.addressId != 0 && record.get("addr_id", 0).asUInt() == connection.addressId) {
            hub = record;
        }
    }
    answer["modeInfo"]["hubInfo"] = hub;
    answer["modeInfo"]["cameraList"] = current.cameras;
}

FakeBackend::Connection* FakeBackend::hubServing(const Account& current, uint32_t cameraId, Json::Value* record) {
    for (const Json::Value& camera : current.cameras) {
        if (cameraId == 0 || camera.get("id", 0).asUInt() != cameraId || camera.get("hub_id", 0).asInt() == 0) {
            continue;
        }
        for (const Json::Value& hub : current.hubs) {
            if (hub.get("id", 0).asInt() != camera.get("hub_id", 0).asInt()) {
                continue;
            }
            const uint32_t hubAddress = hub.get("addr_id", 0).asUInt();
            for (Connection& c : connections) {
                if (c.role == Role::Primary && c.addressId == hubAddress && hubAddress != 0 && !c.broken) {
                    *record = camera;
                    return &c;
                }
            }
        }
    }
    return nullptr;
}

bool FakeBackend::passLiveRequest(uint32_t viewerAddress, const WireFrame& frame, const Json::Value& request,
                                  const Account& current) {
    const int command = request.isObject() ? request.get("command", 0).asInt() : 0;
    const uint32_t cameraId = request.isObject() && request["cameraId"].isIntegral() ? request["cameraId"].asUInt() : 0;
    Json::Value record;
    Connection* hub = hubServing(current, cameraId, &record);
    if (hub == nullptr) {
        return false;
    }
    Json::Value passed(Json::objectValue);
    passed["command"] = command;
    passed["cameraId"] = cameraId;
    if (command == 1) {
        passed["cameraInfo"] = record;
    }
    WireFrame forwarded = frame;
    forwarded.src = viewerAddress;
    forwarded.dst = hub->addressId;
    forwarded.seq = sequence++;
    forwarded.crypto = hub->aesKey.size() == 16 ? kCryptoAES : kCryptoNone;
    forwarded.payload = compactJson(passed);
    ++routed;
    sendTo(*hub, encode(forwarded, hub->aesKey));
    return true;
}

void FakeBackend::sendLiveRequestAsTestViewer(uint32_t cameraId, int command) {
    std::lock_guard<std::mutex> lock(mutex);
    testViewerRequests.emplace_back(cameraId, command);
    wake();
}

void FakeBackend::sendTestViewerRequests() {
    std::vector<std::pair<uint32_t, int>> pending;
    Account current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (testViewerRequests.empty()) {
            // The serve loop asks on every pass; the account is a large
            // record, copied only when a request is waiting.
            return;
        }
        pending.swap(testViewerRequests);
        current = account;
    }
    for (const auto& [cameraId, command] : pending) {
        Json::Value request(Json::objectValue);
        request["command"] = command;
        request["cameraId"] = cameraId;
        WireFrame frame;
        frame.cmd = FRAME_CMD_PLAY_REQUEST;
        frame.type = FRAME_CMD_REQ;
        frame.src = kTestViewerAddress;
        frame.dst = kServerAddress;
        (void)passLiveRequest(kTestViewerAddress, frame, request, current);
    }
}

} // namespace fakeserver
