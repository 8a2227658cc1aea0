// The fake back end's side of the account's Z-Wave installation, as the
// service's servers and the account's hub keep it: the account script's
// "zwave" member ("controllers", "devices" with their "parameters" and
// "custom_config" as JSON texts, "icons", "models" with their "mutex" and
// "parameters" texts; null, the default: no installation; a script over
// an installation replaces the members it names and keeps the others).
// With one, an accepted sign-in carries "zwaveControllerList" and
// "zwaveDeviceList", and the controller list (149), the icon (160) and
// model (161) catalogues are answered; the device request (150) is answered always, from an empty
// installation when there is none: "{}" the whole list
// ("accountDeviceList"), {"deviceId"} that one device ("deviceInfoList",
// an empty "deviceList" when the installation has no such device).
//
// The hub's pushes (144, from the device's "addr_id") go to every
// signed-in connection on demand: a value change (kind 2) writes the new
// value into the device's value tree first and carries the node whole as
// "data"; a removal (kind 5) takes the device out first, so the device
// request that follows finds nothing. Serve thread, except the test
// controls, which queue under the mutex.
#include "tests/support/fakeserver/FakeBackendZWave.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fakeserver {

namespace {

// pushZWave writes the kind into the push as "type", and ZWaveRequestControl::poll compares the
// first word of a control line with the same constants, so a changed number alters both the
// payload and the control file. FakeBackendZWaveConfig.cpp has its own copies of 3 and 5, which
// must stay equal to these.
constexpr int kPushDeviceListChanged = 1;
constexpr int kPushValueChanged = 2;
constexpr int kPushProgress = 3;
constexpr int kPushDeviceRemoved = 5;
constexpr int kPushDeviceAdded = 6;

// The hub's numbers for the kinds of a value.
constexpr int kValueBool = 0;
constexpr int kValueByte = 1;
constexpr int kValueDecimal = 2;
constexpr int kValueList = 4;

// The members loadZWave insists are arrays when given; any other member of "zwave" is taken over
// unchecked.
const char* const kZWaveLists[] = {"controllers", "devices", "icons", "models"};

// Returns a copy, and an empty array for a null installation or a missing or mistyped member, so
// callers can loop or append without a check. The object test comes first because JsonCpp refuses
// a name lookup on a value that is neither object nor null.
Json::Value listOf(const Json::Value& zwave, const char* name) {
    return zwave.isObject() && zwave[name].isArray() ? zwave[name] : Json::Value(Json::arrayValue);
}

// Compares in 64 bits, so a record with id -1 does not match 4294967295; an id written as a string
// matches nothing.
bool sameId(const Json::Value& record, uint32_t id) {
    const Json::Value& value = record["id"];
    return value.isIntegral() && value.asLargestInt() == static_cast<int64_t>(id);
}

// Used for a value whose tree node has no "type" yet. JsonCpp counts a whole real as integral, so
// 21 and 21.0 both give kValueByte, while 21.5 gives kValueDecimal, as do null, arrays and
// objects.
int valueKind(const Json::Value& value) {
    if (value.isBool()) {
        return kValueBool;
    }
    if (value.isString()) {
        return kValueList;
    }
    return value.isIntegral() ? kValueByte : kValueDecimal;
}

} // namespace

// Returns the first match, as a pointer into the array itself, so the caller must hold the mutex
// for as long as it uses the result on the account. On an object without "devices" the lookup adds
// that member as null, which listOf reads as empty and append turns into an array.
Json::Value* findZWaveDevice(Json::Value& zwave, uint32_t id) {
    if (!zwave.isObject() || !zwave["devices"].isArray()) {
        return nullptr;
    }
    for (Json::Value& device : zwave["devices"]) {
        if (sameId(device, id)) {
            return &device;
        }
    }
    return nullptr;
}

// Every check comes before the first write, so a script refused here leaves loaded.zwave as it
// was.
bool FakeBackend::loadZWave(const Json::Value& script, Account& loaded) {
    if (!script.isMember("zwave")) {
        return true;
    }
    const Json::Value& zwave = script["zwave"];
    // An explicit null takes the installation away, unlike a script without the member, which
    // returned above and changes nothing.
    if (zwave.isNull()) {
        loaded.zwave = Json::Value();
        return true;
    }
    if (!zwave.isObject()) {
        return false;
    }
    for (const char* name : kZWaveLists) {
        if (zwave.isMember(name) && !zwave[name].isArray()) {
            return false;
        }
    }
    // A change made elsewhere names only what changed: each member given
    // takes the place of the installation's, one left out (the controllers
    // beside new devices, the hub's refusals) keeps what it has.
    if (!loaded.zwave.isObject()) {
        loaded.zwave = Json::Value(Json::objectValue);
    }
    // Members are replaced whole, not merged: {"devices": []} empties the device list and leaves
    // "controllers" alone.
    for (const std::string& name : zwave.getMemberNames()) {
        loaded.zwave[name] = zwave[name];
    }
    return true;
}

// With an installation both lists are present even when empty; without one neither member appears.
// The account comes in as an argument and no lock is taken here.
void FakeBackend::addZWaveSignIn(const Account& current, Json::Value& answer) const {
    if (current.zwave.isNull()) {
        return;
    }
    answer["zwaveControllerList"] = listOf(current.zwave, "controllers");
    answer["zwaveDeviceList"] = listOf(current.zwave, "devices");
}

// False means the frame was not answered here: wrong type, another destination, another command,
// or no installation to speak for.
bool FakeBackend::answerZWave(Connection& connection, const WireFrame& frame) {
    if (frame.type != FRAME_CMD_REQ || (frame.dst != kServerAddress && frame.dst != 0)) {
        return false;
    }
    const uint8_t cmd = frame.cmd;
    if (cmd != FRAME_CMD_ZWAVE_DEVICES && cmd != FRAME_CMD_ZWAVE_CONTROLLERS && cmd != FRAME_CMD_ZWAVE_ICONS &&
        cmd != FRAME_CMD_ZWAVE_MODELS) {
        return false;
    }
    const Json::Value answer = zwaveListAnswer(cmd, parseJson(frame.payload));
    if (answer.isNull()) {
        return false; // no installation: nobody answers
    }
    // A 16-byte session key means the connection can read AES; with any other key length the
    // answer goes out in the clear.
    reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
    return true;
}

// Builds the answer under the mutex and logs after releasing it, because logLine locks the same
// mutex and std::mutex cannot be locked twice by one thread.
Json::Value FakeBackend::zwaveListAnswer(uint8_t cmd, const Json::Value& request) {
    Json::Value answer(Json::objectValue);
    std::string note;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const Json::Value& zwave = account.zwave;
        // The device request passes even when zwave is null; listOf then supplies the empty list.
        // A null return tells answerZWave to send nothing.
        if (cmd != FRAME_CMD_ZWAVE_DEVICES && zwave.isNull()) {
            return Json::Value();
        }
        if (!request.isObject()) {
            answer["status"] = 0;
            answer["message"] = "Bad request";
        } else if (cmd == FRAME_CMD_ZWAVE_DEVICES && request.isMember("deviceId")) {
            const uint32_t id = request["deviceId"].asUInt();
            answer["status"] = 1;
            answer["deviceInfoList"] = true;
            answer["deviceId"] = id;
            answer["deviceList"] = Json::Value(Json::arrayValue);
            // Collects every record of that id, where findZWaveDevice would stop at the first.
            for (const Json::Value& device : listOf(zwave, "devices")) {
                if (sameId(device, id)) {
                    answer["deviceList"].append(device);
                }
            }
            note = "device " + std::to_string(id) + ", " + std::to_string(answer["deviceList"].size()) + " found";
        } else {
            answer["status"] = 1;
            const char* list = cmd == FRAME_CMD_ZWAVE_DEVICES       ? "devices"
                               : cmd == FRAME_CMD_ZWAVE_CONTROLLERS ? "controllers"
                               : cmd == FRAME_CMD_ZWAVE_ICONS       ? "icons"
                                                                    : "models";
            // Icons and models are answered under their script names; devices and controllers get
            // a key of their own.
            const char* key = cmd == FRAME_CMD_ZWAVE_DEVICES       ? "deviceList"
                              : cmd == FRAME_CMD_ZWAVE_CONTROLLERS ? "controllerList"
                                                                   : list;
            if (cmd == FRAME_CMD_ZWAVE_DEVICES) {
                answer["accountDeviceList"] = true;
            }
            answer[key] = listOf(zwave, list);
            note = std::to_string(answer[key].size()) + " " + list;
        }
    }
    logLine("answered " + std::to_string(cmd) + " status " + std::to_string(answer["status"].asInt()) +
            (note.empty() ? "" : ": " + note));
    return answer;
}

// Changes the account and queues the push under one lock, so the serve thread cannot see one
// without the other. Returns false, with nothing queued, when a kind other than 1 names an unknown
// device.
bool FakeBackend::pushZWave(int kind, uint32_t deviceId) {
    Json::Value push(Json::objectValue);
    uint32_t hub = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (kind == kPushDeviceListChanged) {
            const Json::Value controllers = listOf(account.zwave, "controllers");
            // A list change names no device, so the first controller stands as its source, or 0
            // when there is none.
            hub = controllers.empty() ? 0 : controllers[0].get("addr_id", 0).asUInt();
        } else {
            Json::Value* device = findZWaveDevice(account.zwave, deviceId);
            if (device == nullptr) {
                return false;
            }
            // The hub must be read before a removal: replacing the list below leaves the device
            // pointer dangling.
            hub = device->get("addr_id", 0).asUInt();
            if (kind == kPushDeviceRemoved) {
                Json::Value kept(Json::arrayValue);
                for (const Json::Value& other : account.zwave["devices"]) {
                    if (!sameId(other, deviceId)) {
                        kept.append(other);
                    }
                }
                account.zwave["devices"] = kept;
            }
            push["deviceId"] = deviceId;
        }
        push["type"] = kind;
        push["addrId"] = hub;
        // The payload is fixed as text here, so later changes to the account do not alter a push
        // already queued. wake() runs with the mutex held and so must not lock it.
        zwavePushes.emplace_back(hub, compactJson(push));
        wake();
    }
    return true;
}

bool FakeBackend::pushZWaveValue(uint32_t deviceId, int instance, int classId, int index, const Json::Value& value) {
    std::lock_guard<std::mutex> lock(mutex);
    Json::Value* device = findZWaveDevice(account.zwave, deviceId);
    if (device == nullptr) {
        return false;
    }
    // The device keeps its value tree as JSON text, so a change means parsing it, editing the node
    // and writing the whole text back.
    Json::Value parameters = parseJson(device->get("parameters", "").asString());
    if (!parameters.isObject()) {
        parameters = Json::Value(Json::objectValue);
    }
    // Missing levels are created on the way: instance 1, class 5, index 0 lands in
    // classes["1"]["5"]["0"]. The reference points into parameters, so the node must be complete
    // before the tree is written back as text.
    Json::Value& node = parameters["classes"][std::to_string(instance)][std::to_string(classId)][std::to_string(index)];
    if (!node.isObject()) {
        node = Json::Value(Json::objectValue);
    }
    // A type already in the tree stays, so a decimal value set to 21 is still a decimal and does
    // not turn into a byte.
    if (!node.isMember("type")) {
        node["type"] = valueKind(value);
    }
    node["homeId"] = device->get("home_id", 0);
    node["nodeId"] = device->get("node_id", 0);
    node["instance"] = instance;
    node["classId"] = classId;
    node["index"] = index;
    node["value"] = value;
    (*device)["parameters"] = compactJson(parameters);
    Json::Value push(Json::objectValue);
    push["type"] = kPushValueChanged;
    push["addrId"] = device->get("addr_id", 0);
    push["data"] = node;
    zwavePushes.emplace_back(device->get("addr_id", 0).asUInt(), compactJson(push));
    wake();
    return true;
}

// A known id has its record replaced whole, an unknown one is appended, and an account without an
// installation gets one.
bool FakeBackend::addZWaveDevice(const Json::Value& device) {
    if (!device.isObject() || !device["id"].isIntegral()) {
        return false;
    }
    const uint32_t id = device["id"].asUInt();
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!account.zwave.isObject()) {
            account.zwave = Json::Value(Json::objectValue);
        }
        Json::Value* known = findZWaveDevice(account.zwave, id);
        if (known != nullptr) {
            *known = device;
        } else {
            account.zwave["devices"].append(device);
        }
    }
    // Called after the lock's block has ended, since pushZWave takes the mutex itself and looks
    // the device up again.
    return pushZWave(kPushDeviceAdded, id);
}

void FakeBackend::sendZWavePushes() {
    std::vector<std::pair<uint32_t, std::string>> pending;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Taking the whole queue in one swap keeps the lock short and leaves it free for logLine
        // below; pushes queued meanwhile wait for the next call.
        pending.swap(zwavePushes);
    }
    for (const auto& [hub, payload] : pending) {
        WireFrame frame;
        frame.cmd = FRAME_CMD_ZWAVE_PUSH;
        frame.type = FRAME_CMD_REQ;
        frame.src = hub;
        frame.payload = payload;
        sendToSignedIn(frame);
        logLine("sent 144 push: " + payload);
    }
}

// The frame is taken by value because crypto, sequence number and destination are rewritten for
// each receiver. A primary connection with a socketId counts as signed in.
void FakeBackend::sendToSignedIn(WireFrame frame) {
    for (Connection& c : connections) {
        if (c.role == Role::Primary && !c.socketId.empty()) {
            frame.crypto = c.aesKey.size() == 16 ? kCryptoAES : kCryptoNone;
            frame.seq = sequence++;
            frame.dst = c.addressId;
            sendTo(c, encode(frame, c.aesKey));
        }
    }
}

// Must be called without the mutex held. The copied pointer keeps the sink alive if it is replaced
// during the call, and calling it unlocked lets the sink use the back end.
void FakeBackend::logLine(const std::string& line) const {
    std::shared_ptr<const std::function<void(const std::string&)>> sink;
    {
        std::lock_guard<std::mutex> lock(mutex);
        sink = logSink;
    }
    if (sink != nullptr && *sink) {
        (*sink)(line);
    }
}

bool ZWaveRequestControl::takeOption(const std::string& option, const std::string& value) {
    if (option != "--zwave-requests") {
        return false;
    }
    requestsPath = value;
    return true;
}

void ZWaveRequestControl::poll(FakeBackend& application, void (*print)(const std::string&)) {
    if (requestsPath.empty()) {
        return;
    }
    // The file is opened afresh at each poll and read on from requestsRead; while it does not
    // exist the loop simply does not run. Binary mode keeps the byte count true to the file.
    std::ifstream in(requestsPath, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(requestsRead));
    std::string line;
    while (in && std::getline(in, line)) {
        if (in.eof()) { // an unfinished last line waits for its end
            break;
        }
        // The 1 is the newline getline dropped. With "1\n5 12" in the file, the first line moves
        // the count to 2 and "5 12" stays untaken until its newline arrives.
        requestsRead += line.size() + 1;
        if (line.rfind("security ", 0) == 0) { // the alarm panel's lines (FakeBackendSecurity.cpp)
            const std::string what = line.substr(9);
            print(application.triggerSecurity(what) ? "security panel: " + what : "security panel cannot: " + what);
            continue;
        }
        std::istringstream words(line);
        int kind = 0;
        long long device = 0;
        // A line starting with a word, such as "silent", leaves kind at 0, which matches no push
        // kind.
        words >> kind;
        bool pushed = false;
        if (line.rfind("refuse ", 0) == 0 || line.rfind("accept ", 0) == 0) {
            // "refuse <command>" / "accept <command>": the hub's answers to it.
            std::istringstream command(line.substr(7));
            int cmd = 0;
            // Commands travel as one byte, so 256 or more is turned away before the cast could
            // wrap it.
            if (command >> cmd && cmd > 0 && cmd < 256) {
                application.refuseZWave(static_cast<uint8_t>(cmd), line[0] == 'r');
                pushed = true;
            }
            print(pushed ? "zwave hub: " + line : "zwave hub: no such command: " + line);
            continue;
        }
        long long addrId = 0;
        int command = 0;
        int state = 0;
        if (line == "silent") {
            application.setZWaveControllerSilent(true);
            // Each branch tests kind before it reads further words, so a line's words are consumed
            // by its own branch alone. Ids are read as long long so that -1 or 4294967296 is
            // rejected instead of wrapping into a valid id.
            pushed = true;
        } else if (kind == kPushProgress && words >> addrId >> command >> state && addrId > 0 &&
                   addrId <= 0xFFFFFFFFll) {
            application.pushZWaveProgress(static_cast<uint32_t>(addrId), command, state);
            pushed = true;
        } else if (kind == kPushDeviceListChanged) {
            pushed = application.pushZWave(kind, 0);
        } else if ((kind == kPushDeviceRemoved || kind == kPushDeviceAdded) && words >> device && device > 0 &&
                   device <= 0xFFFFFFFFll) {
            pushed = application.pushZWave(kind, static_cast<uint32_t>(device));
        } else if (kind == kPushValueChanged && words >> device && device > 0 && device <= 0xFFFFFFFFll) {
            int instance = 0;
            int classId = 0;
            int index = 0;
            std::string value;
            // The value is the rest of the line after leading blanks, so JSON text with spaces in
            // it arrives whole.
            if (words >> instance >> classId >> index && std::getline(words >> std::ws, value)) {
                const Json::Value parsed = parseJson(value);
                pushed = !value.empty() &&
                         application.pushZWaveValue(static_cast<uint32_t>(device), instance, classId, index, parsed);
            }
        } else if (kind == FRAME_CMD_ZWAVE_DEVICES) {
            application.sendZWaveDeviceList();
            pushed = true;
        }
        print(pushed ? "zwave hub pushes: " + line : "zwave hub: no such push: " + line);
    }
}

} // namespace fakeserver
