// The fake back end's side of the account's scenes and triggers, as the
// service's servers keep them: the account script's "scenes" and
// "triggers" (records as the lists carry them; a scene's operation array
// and a trigger's condition as JSON text, kept and given back unchanged),
// and "zwaveDeviceListAtSignIn" (false: the sign-in reply has no device
// list; the control line "150" sends it later).
//
//   97  {"sceneId"}          run: each Z-Wave operation's value is set on
//                            the account's hub, which pushes it (144 kind
//                            2); a security operation sets the alarm
//                            panel's arm level (steady, no exit delay),
//                            which the panel pushes
//   98  "{}" / {"sceneId"}   "sceneList" / "sceneInfo"
//   101 {"name","parameters"}            a new scene (ids from 5001)
//   103 {"name","parameters","sceneId"}  the scene changed
//   104 {"sceneId"}          the scene removed (its triggers stay)
//   105 the trigger record   a new trigger (ids from 8001), refused for a
//                            scene the account does not have
//   106 "{}" / {"triggerId"} "triggerList" / "triggerInfo" with "sceneList"
//   107 the record with "triggerId"      the trigger changed
//   108 {"triggerId"}        the trigger removed
// Every answer is also a line of the log sink ("scenes: ..."), and every
// received frame stays in the log, so a test reads what was deleted and
// when. A request for a scene or trigger that is not there is refused
// with status 0. Serve thread, except sendZWaveDeviceList, which queues
// under the mutex.
#include "tests/support/fakeserver/FakeBackend.h"

#include <algorithm>
#include <tuple>

namespace fakeserver {

namespace {

constexpr uint32_t kFirstSceneId = 5001;
constexpr uint32_t kFirstTriggerId = 8001;
constexpr int kSecurityOperation = 1;
constexpr int kZWaveOperation = 2;

bool hasId(const Json::Value& record, uint32_t id) {
    return record["id"].isIntegral() && record["id"].asLargestInt() == static_cast<int64_t>(id);
}

Json::Value* findRecord(Json::Value& list, uint32_t id) {
    for (Json::Value& record : list) {
        if (hasId(record, id)) {
            return &record;
        }
    }
    return nullptr;
}

bool removeRecord(Json::Value& list, uint32_t id) {
    Json::Value kept(Json::arrayValue);
    bool removed = false;
    for (const Json::Value& record : list) {
        if (hasId(record, id)) {
            removed = true;
        } else {
            kept.append(record);
        }
    }
    list = kept;
    return removed;
}

uint32_t nextId(const Json::Value& list, uint32_t first) {
    uint32_t next = first;
    for (const Json::Value& record : list) {
        next = std::max(next, record["id"].asUInt() + 1);
    }
    return next;
}

// The scene list's records: "id", "name", "parameters".
Json::Value sceneRecords(const Json::Value& scenes) {
    Json::Value list(Json::arrayValue);
    for (const Json::Value& scene : scenes) {
        Json::Value record(Json::objectValue);
        record["id"] = scene["id"];
        record["name"] = scene["name"];
        record["parameters"] = scene["parameters"];
        list.append(record);
    }
    return list;
}

// A trigger request's record under the server's key names.
void takeTrigger(const Json::Value& request, Json::Value& record) {
    record["name"] = request["name"];
    record["scene_id"] = request["sceneId"];
    record["is_activated"] = request["isActivated"].asBool() ? 1 : 0;
    record["type"] = request["type"];
    record["object_id"] = request["objectId"];
    record["parameters"] = request["parameters"];
}

bool validName(const Json::Value& request) {
    return request["name"].isString() && !request["name"].asString().empty() && request["parameters"].isString();
}

} // namespace

bool FakeBackend::loadScenes(const Json::Value& script, Account& loaded) {
    for (const char* name : {"scenes", "triggers"}) {
        if (script.isMember(name) && !script[name].isArray()) {
            return false;
        }
    }
    loaded.scenes = script.get("scenes", loaded.scenes);
    loaded.triggers = script.get("triggers", loaded.triggers);
    loaded.zwaveDeviceListAtSignIn = script.get("zwaveDeviceListAtSignIn", loaded.zwaveDeviceListAtSignIn).asBool();
    return true;
}

void FakeBackend::holdZWaveDeviceList(const Account& current, Json::Value& answer) const {
    if (!current.zwaveDeviceListAtSignIn) {
        answer.removeMember("zwaveDeviceList");
    }
}

void FakeBackend::sendZWaveDeviceList() {
    std::lock_guard<std::mutex> lock(mutex);
    Json::Value answer(Json::objectValue);
    answer["status"] = 1;
    answer["accountDeviceList"] = true;
    answer["deviceList"] = account.zwave.isObject() && account.zwave["devices"].isArray() ? account.zwave["devices"]
                                                                                          : Json::Value(Json::arrayValue);
    zwaveListsOut.push_back(compactJson(answer));
    wake();
}

void FakeBackend::sendZWaveLists() {
    std::vector<std::string> pending;
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending.swap(zwaveListsOut);
    }
    for (const std::string& payload : pending) {
        WireFrame frame;
        frame.cmd = FRAME_CMD_ZWAVE_DEVICES;
        frame.type = FRAME_CMD_RES;
        frame.src = 0;
        frame.payload = payload;
        sendToSignedIn(frame);
        logLine("sent 150 with the whole device list");
    }
}

bool FakeBackend::isSceneCommand(uint8_t cmd) {
    return cmd == FRAME_CMD_SCENE_RUN || cmd == FRAME_CMD_SCENE_LIST || cmd == FRAME_CMD_SCENE_ADD ||
           cmd == FRAME_CMD_SCENE_EDIT || cmd == FRAME_CMD_SCENE_DELETE || cmd == FRAME_CMD_TRIGGER_ADD ||
           cmd == FRAME_CMD_TRIGGER_LIST || cmd == FRAME_CMD_TRIGGER_EDIT || cmd == FRAME_CMD_TRIGGER_DELETE;
}

bool FakeBackend::answerScenes(Connection& connection, const WireFrame& frame) {
    if (frame.type != FRAME_CMD_REQ || (frame.dst != kServerAddress && frame.dst != 0) || !isSceneCommand(frame.cmd)) {
        return false;
    }
    const Json::Value answer = sceneAnswer(frame.cmd, parseJson(frame.payload));
    reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
    return true;
}

Json::Value FakeBackend::sceneAnswer(uint8_t cmd, const Json::Value& request) {
    Json::Value answer(Json::objectValue);
    answer["status"] = 0;
    std::string note;
    // The values a run sets on the hub: device, instance, class, index, value.
    std::vector<std::tuple<uint32_t, int, int, int, Json::Value>> values;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Json::Value& scenes = account.scenes;
        Json::Value& triggers = account.triggers;
        const uint32_t sceneId = request.isObject() ? request["sceneId"].asUInt() : 0;
        const uint32_t triggerId = request.isObject() ? request["triggerId"].asUInt() : 0;
        if (!request.isObject()) {
            note = "bad request";
        } else if (cmd == FRAME_CMD_SCENE_LIST && !request.isMember("sceneId")) {
            answer["status"] = 1;
            answer["sceneList"] = sceneRecords(scenes);
            note = "scene list, " + std::to_string(scenes.size()) + " scenes";
        } else if (cmd == FRAME_CMD_SCENE_LIST) {
            if (const Json::Value* scene = findRecord(scenes, sceneId)) {
                answer["status"] = 1;
                answer["sceneInfo"] = *scene;
                note = "scene " + std::to_string(sceneId) + " information";
            } else {
                note = "no scene " + std::to_string(sceneId);
            }
        } else if (cmd == FRAME_CMD_SCENE_RUN) {
            if (const Json::Value* scene = findRecord(scenes, sceneId)) {
                answer["status"] = 1;
                int security = 0;
                for (const Json::Value& element : parseJson((*scene)["parameters"].asString())) {
                    if (!element.isObject()) {
                        continue;
                    }
                    const int type = element["type"].asInt();
                    if (type == kSecurityOperation) {
                        ++security;
                        const int level = element["operation"]["arm_level"].asInt();
                        if (level >= 1 && level <= 3) {
                            setSecurityState(level, 0, -1, -1); // steady at once: the panel pushes it
                        }
                        note += " security level " + std::to_string(level) + ";";
                    } else if (type == kZWaveOperation && element["operation"].isArray()) {
                        for (const Json::Value& set : element["operation"]) {
                            values.emplace_back(element["deviceId"].asUInt(), set["instance"].asInt(),
                                                set["classId"].asInt(), set["index"].asInt(), set["value"]);
                        }
                    }
                }
                note = "ran scene " + std::to_string(sceneId) + ": " + std::to_string(values.size()) +
                       " values, " + std::to_string(security) + " security operations;" + note;
            } else {
                note = "no scene " + std::to_string(sceneId) + " to run";
            }
        } else if (cmd == FRAME_CMD_SCENE_ADD) {
            if (validName(request)) {
                Json::Value scene(Json::objectValue);
                const uint32_t id = nextId(scenes, kFirstSceneId);
                scene["id"] = id;
                scene["name"] = request["name"];
                scene["parameters"] = request["parameters"];
                scenes.append(scene);
                answer["status"] = 1;
                answer["sceneId"] = id;
                note = "added scene " + std::to_string(id) + ": " + compactJson(scene);
            } else {
                note = "refused a scene without name or parameters";
            }
        } else if (cmd == FRAME_CMD_SCENE_EDIT) {
            Json::Value* scene = findRecord(scenes, sceneId);
            if (scene != nullptr && validName(request)) {
                (*scene)["name"] = request["name"];
                (*scene)["parameters"] = request["parameters"];
                answer["status"] = 1;
                note = "edited scene " + std::to_string(sceneId) + ": " + compactJson(*scene);
            } else {
                note = "no scene " + std::to_string(sceneId) + " to edit";
            }
        } else if (cmd == FRAME_CMD_SCENE_DELETE) {
            answer["status"] = removeRecord(scenes, sceneId) ? 1 : 0;
            note = (answer["status"].asInt() == 1 ? "deleted scene " : "no scene to delete: ") + std::to_string(sceneId);
        } else if (cmd == FRAME_CMD_TRIGGER_LIST && !request.isMember("triggerId")) {
            answer["status"] = 1;
            answer["triggerList"] = triggers;
            note = "trigger list, " + std::to_string(triggers.size()) + " triggers";
        } else if (cmd == FRAME_CMD_TRIGGER_LIST) {
            if (const Json::Value* trigger = findRecord(triggers, triggerId)) {
                answer["status"] = 1;
                answer["triggerInfo"] = *trigger;
                answer["sceneList"] = sceneRecords(scenes);
                note = "trigger " + std::to_string(triggerId) + " information";
            } else {
                note = "no trigger " + std::to_string(triggerId);
            }
        } else if (cmd == FRAME_CMD_TRIGGER_ADD || cmd == FRAME_CMD_TRIGGER_EDIT) {
            Json::Value* trigger = cmd == FRAME_CMD_TRIGGER_EDIT ? findRecord(triggers, triggerId) : nullptr;
            if (!validName(request) || findRecord(scenes, sceneId) == nullptr) {
                note = "refused a trigger without name, condition or scene";
            } else if (cmd == FRAME_CMD_TRIGGER_ADD) {
                Json::Value record(Json::objectValue);
                const uint32_t id = nextId(triggers, kFirstTriggerId);
                record["id"] = id;
                takeTrigger(request, record);
                triggers.append(record);
                answer["status"] = 1;
                answer["triggerId"] = id;
                note = "added trigger " + std::to_string(id) + ": " + compactJson(record);
            } else if (trigger != nullptr) {
                takeTrigger(request, *trigger);
                answer["status"] = 1;
                note = "edited trigger " + std::to_string(triggerId) + ": " + compactJson(*trigger);
            } else {
                note = "no trigger " + std::to_string(triggerId) + " to edit";
            }
        } else if (cmd == FRAME_CMD_TRIGGER_DELETE) {
            answer["status"] = removeRecord(triggers, triggerId) ? 1 : 0;
            note = (answer["status"].asInt() == 1 ? "deleted trigger " : "no trigger to delete: ") +
                   std::to_string(triggerId);
        }
    }
    for (const auto& [device, instance, classId, index, value] : values) {
        if (!pushZWaveValue(device, instance, classId, index, value)) {
            logLine("scenes: no device " + std::to_string(device) + " to set");
        }
    }
    if (!note.empty() && note.back() == '\n') {
        note.pop_back();
    }
    logLine("scenes: " + note);
    return answer;
}

} // namespace fakeserver
