// The fake back end's side of a client running as a hub beside a viewer of
// the same account: the account's recording schedules (listed by 102;
// added, changed and deleted by 96, 99 and 100 for the account's own
// cameras, a new one taking the next free id from 1000), the copies of
// the hub's camera records that viewers see (a viewer away from home, whose
// copy names an address that does not answer there), the device keys kept
// per install, and the back end program's test viewer
// (FakeBackendHubProgram.h).
#include "tests/support/fakeserver/FakeBackendHubProgram.h"

#include <algorithm>
#include <fstream>

namespace fakeserver {

// Holds the per-account state that a script can set for hub tests, and changes sign-in and list
// answers to match it. Schedule edits go into the shared account under the mutex, while checks and
// listings use the account passed in. Viewer copies and device keys are applied only to the
// outgoing answer, and an install's key has to be noted before an answer can carry it. The test
// viewer at the end works apart from this: each poll reads requests from a file, queues them for
// the serve loop and writes out the video that came.
bool FakeBackend::loadHubProgram(const Json::Value& script, Account& loaded) {
    if ((script.isMember("schedules") && !script["schedules"].isArray()) ||
        (script.isMember("viewerRecords") && !script["viewerRecords"].isObject()) ||
        (script.isMember("deviceKeyPerInstall") && !script["deviceKeyPerInstall"].isBool())) {
        return false;
    }
    // Reached only once the type checks above have passed, so a refused script changes nothing in
    // loaded. A member the script leaves out keeps its present value.
    loaded.deviceKeyPerInstall = script.get("deviceKeyPerInstall", loaded.deviceKeyPerInstall).asBool();
    loaded.schedules = script.get("schedules", loaded.schedules);
    loaded.viewerRecords = script.get("viewerRecords", loaded.viewerRecords);
    return true;
}

namespace {

// The first id the server gives a schedule of an account without any.
constexpr int kFirstScheduleId = 1000;

// The pointer goes into the array itself, so it holds only until the array is replaced or grows,
// and only under the lock that guards the array.
Json::Value* findSchedule(Json::Value& schedules, int id) {
    for (Json::Value& schedule : schedules) {
        if (schedule.get("id", 0).asInt() == id) {
            return &schedule;
        }
    }
    return nullptr;
}

// Returns true because a refusal is still an answer; false from answerSchedules means the command
// is not one of its own.
bool refuse(Json::Value* answer, const char* message) {
    (*answer)["status"] = 0;
    (*answer)["message"] = message;
    return true;
}

} // namespace

bool FakeBackend::answerSchedules(const Account& current, uint8_t cmd, const Json::Value& request,
                                  Json::Value* answer) {
    if (cmd == FRAME_CMD_SCHEDULE_LIST) {
        (*answer)["status"] = 1;
        (*answer)["data"] = current.schedules;
        return true;
    }
    if (cmd != FRAME_CMD_SCHEDULE_ADD && cmd != FRAME_CMD_SCHEDULE_EDIT && cmd != FRAME_CMD_SCHEDULE_DELETE) {
        return false;
    }
    if (!request.isObject()) {
        return refuse(answer, "Bad request");
    }
    const uint32_t cameraId = request.get("cameraId", 0).asUInt();
    // A device in camera mode may schedule its own camera, whose record is kept outside the
    // account's list.
    bool ownCamera = cameraModeRecord.isObject() && cameraModeRecord.get("id", 0).asUInt() == cameraId;
    for (const Json::Value& camera : current.cameras) {
        // Without the test for 0, a request lacking a cameraId would match a listed record lacking
        // an id.
        ownCamera = ownCamera || (cameraId != 0 && camera.get("id", 0).asUInt() == cameraId);
    }
    if (!ownCamera) {
        return refuse(answer, "No such camera");
    }
    // Held to the end, since stored and schedules point into the shared account. The caller must
    // not hold this mutex already.
    std::lock_guard<std::mutex> lock(mutex);
    Json::Value& schedules = account.schedules;
    const int id = request.get("scheduleId", 0).asInt();
    Json::Value* stored = findSchedule(schedules, id);
    if (cmd == FRAME_CMD_SCHEDULE_DELETE) {
        if (stored == nullptr) {
            return refuse(answer, "No such schedule");
        }
        // Rebuilding the array drops each entry with this id, duplicates included. It also leaves
        // stored dangling, so nothing may use it after the assignment.
        Json::Value kept(Json::arrayValue);
        for (const Json::Value& schedule : schedules) {
            if (schedule.get("id", 0).asInt() != id) {
                kept.append(schedule);
            }
        }
        schedules = kept;
        (*answer)["status"] = 1;
        return true;
    }
    if (!request["from"].isString() || !request["to"].isString() || !request["name"].isString() ||
        !request["schedule_mask"].isIntegral()) {
        return refuse(answer, "Bad schedule");
    }
    Json::Value record(Json::objectValue);
    if (cmd == FRAME_CMD_SCHEDULE_EDIT) {
        if (stored == nullptr) {
            return refuse(answer, "No such schedule");
        }
        // Starting from the stored record keeps the members a request does not carry, such as id
        // and account_id.
        record = *stored;
    } else {
        // One above the highest id, but at least 1000: 1000 and 1003 give 1004, and a lone 5 gives
        // 1000. Deleting the highest schedule frees its id for the next one.
        int next = kFirstScheduleId;
        for (const Json::Value& schedule : schedules) {
            next = std::max(next, schedule.get("id", 0).asInt() + 1);
        }
        record["id"] = next;
        record["account_id"] = current.userId;
    }
    record["camera_id"] = cameraId;
    record["from"] = request["from"];
    record["to"] = request["to"];
    record["name"] = request["name"];
    record["schedule_mask"] = request["schedule_mask"];
    if (stored != nullptr) {
        *stored = record;
    } else {
        schedules.append(record);
    }
    (*answer)["status"] = 1;
    (*answer)["scheduleId"] = record["id"];
    return true;
}

void FakeBackend::showViewerRecords(const Connection& connection, const Account& current, Json::Value& answer) const {
    if (current.viewerRecords.empty()) {
        return;
    }
    auto rewrite = [&](Json::Value& list) {
        if (!list.isArray()) {
            return;
        }
        for (Json::Value& camera : list) {
            const std::string id = std::to_string(camera.get("id", 0).asUInt());
            // viewerRecords is keyed by the camera id as decimal text. An id without an entry
            // yields null here and the camera stays as it is.
            const Json::Value& copy = current.viewerRecords[id];
            if (!copy.isObject() || camera.get("addr_id", 0).asUInt() == connection.addressId) {
                continue; // the device serving the camera sees its own record
            }
            // Only members named in the copy are replaced: a copy holding just ip_address leaves
            // the name and ports alone.
            for (const std::string& member : copy.getMemberNames()) {
                camera[member] = copy[member];
            }
        }
    };
    if (answer.isMember("list")) {
        rewrite(answer["list"]);
    }
    if (answer.isMember("modeInfo") && answer["modeInfo"].isObject() && answer["modeInfo"].isMember("cameraList")) {
        rewrite(answer["modeInfo"]["cameraList"]);
    }
}

void FakeBackend::noteDeviceKey(const Connection& connection, const WireFrame& frame, const Json::Value& request) {
    if (frame.cmd == FRAME_CMD_USER_DEVICE_AUTH && frame.type == FRAME_CMD_REQ && connection.addressId != 0 &&
        request.isObject() && request["deviceKey"].isString() && !request["deviceKey"].asString().empty()) {
        // A later key from the same address id replaces the earlier one.
        deviceKeys[connection.addressId] = request["deviceKey"].asString();
    }
}

void FakeBackend::deviceKeyOfInstall(const Connection& connection, const Account& current, Json::Value& answer) const {
    if (!current.deviceKeyPerInstall) {
        return;
    }
    const auto own = deviceKeys.find(connection.addressId);
    if (own == deviceKeys.end()) {
        // An install that has not yet sent a key gets no authInfo at all, rather than a key
        // belonging to another install.
        answer.removeMember("authInfo");
    } else {
        answer["authInfo"]["auth_key"] = own->second;
    }
}

bool TestViewerControl::takeOption(const std::string& option, const std::string& value) {
    if (option == "--test-viewer-requests") {
        requestsPath = value;
        return true;
    }
    if (option == "--test-viewer-video") {
        videoPath = value;
        return true;
    }
    return false;
}

void TestViewerControl::poll(FakeBackend& application, void (*print)(const std::string&)) {
    // One time serves the whole pass, so a camera started below is not also kept alive in the same
    // pass.
    const auto now = std::chrono::steady_clock::now();
    auto send = [&](uint32_t camera, int command) {
        // This only queues the request; the line is printed whether or not a hub turns out to
        // serve the camera.
        application.sendLiveRequestAsTestViewer(camera, command);
        print("test viewer sends 83 command " + std::to_string(command) + " for camera " + std::to_string(camera));
    };
    if (!requestsPath.empty()) {
        // Opened anew on each call, so the file may appear or grow later. While it is missing the
        // loop does not run and the offset stays put.
        std::ifstream in(requestsPath, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(requestsRead));
        std::string line;
        while (in && std::getline(in, line)) {
            // With "start 2002", a newline and then "sto", 11 bytes are taken and "sto" is read
            // again on the next call.
            if (in.eof()) { // an unfinished last line waits for its end
                break;
            }
            // The extra byte is the newline. Counting before the checks means a bad line is
            // reported once and not met again.
            requestsRead += line.size() + 1;
            const size_t space = line.find(' ');
            const std::string verb = line.substr(0, space);
            const unsigned long camera =
                space == std::string::npos ? 0 : std::strtoul(line.c_str() + space + 1, nullptr, 10);
            // A missing or unreadable number comes out as 0. The upper bound keeps the cast below
            // from cutting a large number down to some other camera's id.
            if (camera == 0 || camera > 0xFFFFFFFFul || (verb != "start" && verb != "stop")) {
                print("test viewer: no such request: " + line);
                continue;
            }
            const auto id = static_cast<uint32_t>(camera);
            if (verb == "start") {
                started[id] = now;
                send(id, 1);
            } else {
                started.erase(id);
                send(id, 3);
            }
        }
    }
    for (auto& [camera, last] : started) {
        if (now - last >= kKeepAliveEvery) {
            // Counted from now, not from the missed time: after a gap of 12 seconds one request
            // goes out, not two.
            last = now;
            send(camera, 2);
        }
    }
    if (!videoPath.empty()) {
        const std::vector<WireFrame> video = application.testViewerVideo();
        // blocksWritten is an index into this list, which therefore has to keep its earlier blocks
        // in place between calls.
        if (video.size() > blocksWritten) {
            std::ofstream out(videoPath, std::ios::binary | std::ios::app);
            for (size_t i = blocksWritten; i < video.size(); ++i) {
                const std::string& payload = video[i].payload;
                const auto length = static_cast<uint32_t>(payload.size());
                // A payload of 300 bytes gives the length bytes 0, 0, 1, 44.
                const char head[5] = {static_cast<char>(video[i].crypto), static_cast<char>(length >> 24),
                                      static_cast<char>(length >> 16), static_cast<char>(length >> 8),
                                      static_cast<char>(length)};
                out.write(head, sizeof head);
                out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
            }
            // Flushing first lets a failed write show in the stream's state; the count moves on
            // only after success, so otherwise the next call starts from the same block.
            out.flush();
            if (out) {
                blocksWritten = video.size();
                print("test viewer video: " + std::to_string(blocksWritten) + " blocks");
            }
        }
    }
}

} // namespace fakeserver
