// The notices the service's servers push to an account's signed-in
// connections after a change to its devices (command 64, a JSON object
// with "type" and "info"), as the client's link expects them: "camera
// remove" and "hub remove" with the removed record's "id" after an
// accepted removal (33, 113), "camera add" or "camera edit" with the
// stored record after an accepted edit sent to the server (34) or to a
// camera of the account that the back end answers for (the camera applies
// the edit, and the service tells every connection of it), "schedule
// add" and "schedule edit" with the stored schedule after an accepted 96 or
// 99, "schedule remove" with the schedule's "id" after an accepted 100. The
// home page rebuilds its tiles from them, the schedule list its rows.
#include "tests/support/fakeserver/FakeBackend.h"

namespace fakeserver {
namespace {

Json::Value notice(const char* type, const Json::Value& info) {
    Json::Value out(Json::objectValue);
    out["type"] = type;
    out["info"] = info;
    return out;
}

Json::Value idOnly(const Json::Value& request, const char* key) {
    Json::Value info(Json::objectValue);
    info["id"] = request.isObject() ? request.get(key, 0) : Json::Value(0);
    return info;
}

} // namespace

void FakeBackend::pushChangeNotice(const WireFrame& frame, const Json::Value& request, const Json::Value& answer) {
    const bool toServer = frame.dst == kServerAddress;
    if (!answer.isObject() || answer.get("status", 0).asInt() != 1 ||
        (!toServer && frame.cmd != FRAME_CMD_CAMERA_EDIT)) {
        return;
    }
    Json::Value pushed;
    if (frame.cmd == FRAME_CMD_CAMERA_DELETE) {
        pushed = notice("camera remove", idOnly(request, "cameraId"));
    } else if (frame.cmd == FRAME_CMD_HUB_DELETE) {
        pushed = notice("hub remove", idOnly(request, "hubId"));
    } else if (frame.cmd == FRAME_CMD_CAMERA_EDIT && request.isObject() && (!toServer || request.isMember("name"))) {
        // An edit sent to a camera changes that camera alone.
        const uint32_t id = answer.get("cameraId", 0).asUInt();
        std::lock_guard<std::mutex> lock(mutex);
        for (const Json::Value& record : account.cameras) {
            if (id != 0 && record.get("id", 0).asUInt() == id &&
                (toServer || (record["addr_id"].isIntegral() &&
                              record["addr_id"].asLargestInt() == static_cast<int64_t>(frame.dst)))) {
                pushed = notice(toServer && request.get("cameraId", 0).asUInt() == 0 ? "camera add" : "camera edit",
                                record);
            }
        }
    } else if (frame.cmd == FRAME_CMD_SCHEDULE_DELETE) {
        pushed = notice("schedule remove", idOnly(request, "scheduleId"));
    } else if (frame.cmd == FRAME_CMD_SCHEDULE_ADD || frame.cmd == FRAME_CMD_SCHEDULE_EDIT) {
        const int id = answer.get("scheduleId", 0).asInt();
        std::lock_guard<std::mutex> lock(mutex);
        for (const Json::Value& record : account.schedules) {
            if (record.get("id", 0).asInt() == id) {
                pushed = notice(frame.cmd == FRAME_CMD_SCHEDULE_ADD ? "schedule add" : "schedule edit", record);
            }
        }
    }
    if (pushed.isNull()) {
        return;
    }
    sendNoticeToSignedIn(pushed);
}

void FakeBackend::pushAccountNotice(const std::string& type, const Json::Value& info) {
    std::lock_guard<std::mutex> lock(mutex);
    accountNotices.push_back(notice(type.c_str(), info));
    wake();
}

void FakeBackend::sendAccountNotices() {
    std::vector<Json::Value> pending;
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending.swap(accountNotices);
    }
    for (const Json::Value& pushed : pending) {
        sendNoticeToSignedIn(pushed);
    }
}

void FakeBackend::sendNoticeToSignedIn(const Json::Value& pushed) {
    WireFrame out;
    out.cmd = FRAME_CMD_EVENT_BROADCAST;
    out.type = FRAME_CMD_REQ;
    out.src = 0;
    out.payload = compactJson(pushed);
    for (Connection& c : connections) {
        if (c.role == Role::Primary && !c.socketId.empty() && c.aesKey.size() == 16) {
            out.crypto = kCryptoAES;
            out.seq = sequence++;
            out.dst = c.addressId;
            sendTo(c, encode(out, c.aesKey));
        }
    }
}

} // namespace fakeserver
