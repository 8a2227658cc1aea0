/*
 * Runs a back end for tests on loopback: one thread accepts connections, reads frames, answers
 * them and sends what falls due. Tests on other threads change the account and queue bytes under
 * `mutex`, then wake the thread's poll through an eventfd. handle() offers a frame to a chain of
 * answer functions, and the first that takes it ends the search. A sign-in stores a session under
 * a socket id; a video login naming that id ties a second connection to it, so that a play request
 * on the one starts records on the other.
 */
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <json/json.h>
#include <list>
#include <sstream>

namespace fakeserver {

namespace {

// The list a viewer's home page shows, as a sign-in or mode reply carries it.
Json::Value viewerModeInfo(const Account& account) {
    Json::Value info(Json::objectValue);
    info["cameraList"] = account.cameras;
    info["hubList"] = account.hubs;
    return info;
}

// The parameters object goes into the record as a string, so whoever wants a member of it has to
// parse that string first, as cameraIsLive() does.
Json::Value camera(uint32_t id, const char* name, int type, uint32_t addrId, const Json::Value& parameters) {
    Json::Value record(Json::objectValue);
    record["id"] = id;
    record["name"] = name;
    record["type"] = type;
    record["addr_id"] = addrId;
    record["hub_id"] = 0;
    record["parameters"] = compactJson(parameters); // the server sends it as text
    return record;
}

// A camera with an RTSP address of its own on the local network, as the
// camera editor saves one: the address in the parameters as well as in the
// record.
Json::Value rtspCamera(uint32_t id, const char* name, int type, uint32_t addrId, int port, const char* path) {
    Json::Value parameters(Json::objectValue);
    parameters["cameraIP"] = "127.0.0.1";
    parameters["cameraPort"] = port;
    parameters["video_protocol"] = "rtsp";
    parameters["videoAddress"] = path;
    Json::Value record = camera(id, name, type, addrId, parameters);
    record["ip_address"] = "127.0.0.1";
    record["rtsp_port"] = port;
    record["username"] = "admin";
    record["password"] = "admin";
    return record;
}

// Checks the range before a cast to 32 bits: 4294967295 passes, while -1 and 4294967296 do not.
bool isUnsigned(const Json::Value& value) {
    return value.isIntegral() && value.asLargestInt() >= 0 && value.asLargestInt() <= 0xFFFFFFFFLL;
}

// 0 stands for "no camera": a missing, negative, textual or too large id gives it. findCamera()
// refuses 0, so a bad request finds nothing even if a record has the id 0.
uint32_t cameraIdOf(const Json::Value& request, const char* key = "cameraId") {
    return request.isObject() && isUnsigned(request[key]) ? static_cast<uint32_t>(request[key].asLargestUInt()) : 0;
}

// The result points into the array given. For the account's list that means using it while the
// mutex is held and not after the list has been replaced.
Json::Value* findCamera(Json::Value& cameras, uint32_t id) {
    for (Json::Value& record : cameras) {
        if (id != 0 && isUnsigned(record["id"]) && record["id"].asLargestUInt() == id) {
            return &record;
        }
    }
    return nullptr;
}

// The camera of the account at a device address.
const Json::Value* cameraAt(const Json::Value& cameras, uint32_t addrId) {
    for (const Json::Value& record : cameras) {
        if (addrId != 0 && record.get("addr_id", 0).asUInt() == addrId) {
            return &record;
        }
    }
    return nullptr;
}

// Whether a camera is switched on: a type-1 camera by "is_live" in its
// parameters text, every other type always.
bool cameraIsLive(const Json::Value& record) {
    if (record.get("type", 0).asInt() != 1) {
        return true;
    }
    // "is_live" must be 1: a type-1 camera counts as off when its text lacks the member or is not
    // a JSON object.
    const Json::Value parameters = parseJson(record.get("parameters", "").asString());
    return parameters.isObject() && parameters.get("is_live", 0).asInt() == 1;
}

// A missing or non-numeric value reads as 0, which the lists take as "no limit" for a limit and as
// the start of 1970 for a time.
int64_t int64Of(const Json::Value& value) {
    return value.isNumeric() ? value.asLargestInt() : 0;
}

// Items of a list whose camera and time fit, in time order (newest first
// when not `forward`), at most `limit` of them (0: all).
Json::Value pick(const Json::Value& items, uint32_t cameraId, const char* timeKey, int64_t from, int64_t to,
                 bool forward, int64_t limit, const std::function<bool(const Json::Value&)>& also) {
    // Selects, sorts and only then cuts, so the limit applies to the wanted end of the list. With
    // times 10, 20 and 30 and a limit of 2, forward gives 10, 20 and backward 30, 20. Both ends of
    // the range are included.
    std::vector<Json::Value> chosen;
    for (const Json::Value& item : items) {
        const int64_t time = int64Of(item[timeKey]);
        if (cameraIdOf(item, "camera_id") == cameraId && time >= from && time <= to && also(item)) {
            chosen.push_back(item);
        }
    }
    // A stable sort keeps items of equal time in the account's order, in both directions, so the
    // result is the same on each run.
    std::stable_sort(chosen.begin(), chosen.end(), [&](const Json::Value& a, const Json::Value& b) {
        return forward ? int64Of(a[timeKey]) < int64Of(b[timeKey]) : int64Of(a[timeKey]) > int64Of(b[timeKey]);
    });
    Json::Value list(Json::arrayValue);
    for (const Json::Value& item : chosen) {
        if (limit > 0 && static_cast<int64_t>(list.size()) >= limit) {
            break;
        }
        list.append(item);
    }
    return list;
}

// The events of the UTC day a day list asks for ("date" as 2026-12-14), in
// the account's order: every camera's, or those of "cameraId" when given;
// with "compare", those after the one whose "id" is "eventId"; at most
// "limit" (0: all). The reply echoes the date.
Json::Value dayEvents(const Json::Value& events, const Json::Value& request) {
    const std::string date = request.get("date", "").asString();
    std::tm day{};
    Json::Value out;
    out["status"] = 1;
    out["date"] = date;
    out["eventList"] = Json::Value(Json::arrayValue);
    // A date that does not give three numbers, the empty one included, is answered with status 1
    // and an empty list.
    if (std::sscanf(date.c_str(), "%d-%d-%d", &day.tm_year, &day.tm_mon, &day.tm_mday) != 3) {
        return out;
    }
    // std::tm counts years from 1900 and months from 0, so 2026-12-14 becomes 126, 11, 14.
    // timegm() then reads it as UTC, whatever the machine's time zone is.
    day.tm_year -= 1900;
    day.tm_mon -= 1;
    const int64_t from = static_cast<int64_t>(timegm(&day));
    const bool oneCamera = request.isMember("cameraId");
    const uint32_t cameraId = cameraIdOf(request);
    // A Z-Wave device's history: the events that carry its id.
    const bool oneZWaveDevice = request.isMember("zwaveDeviceId");
    const int64_t zwaveDeviceId = int64Of(request["zwaveDeviceId"]);
    const bool after = request.get("compare", false).asBool();
    const int64_t afterId = int64Of(request["eventId"]);
    const int64_t limit = int64Of(request["limit"]);
    // Without "compare" the list starts at the first event. With it, events are skipped up to and
    // including the one named: of the ids 9, 8, 7 after 8, only 7 is left. An id that does not
    // occur gives an empty list.
    bool passed = !after;
    for (const Json::Value& event : events) {
        if (!passed) {
            passed = int64Of(event["id"]) == afterId;
            continue;
        }
        const int64_t time = int64Of(event["unixTimeStamp"]);
        // The day is half open: its last second, from + 86399, belongs to it and the next midnight
        // does not.
        const bool sameDay = time >= from && time < from + 86400;
        // An event without a time stands on every day it is asked for.
        if ((!sameDay && time != 0) || (oneCamera && cameraIdOf(event, "camera_id") != cameraId)) {
            continue;
        }
        // The member test is needed because int64Of() reads a missing id as 0, which would make
        // events without a device match a request for device 0.
        if (oneZWaveDevice && (!event.isMember("zwave_device_id") || int64Of(event["zwave_device_id"]) != zwaveDeviceId)) {
            continue;
        }
        // Stands after the filters, so the limit counts events that are listed and not events
        // looked at.
        if (limit > 0 && static_cast<int64_t>(out["eventList"].size()) >= limit) {
            break;
        }
        out["eventList"].append(event);
    }
    return out;
}

// Decides which payloads logReceived() writes out as text. For commands not listed here the log
// has the size, with a few decoded bytes for sound and video.
bool isCameraCommand(uint8_t cmd) {
    switch (cmd) {
    case FRAME_CMD_NEWS_ANSWER: // the activity report
    case FRAME_CMD_CAMERA_EDIT:
    case FRAME_CMD_SCHEDULE_ADD: // a camera's schedules
    case FRAME_CMD_SCHEDULE_EDIT:
    case FRAME_CMD_SCHEDULE_DELETE:
    case FRAME_CMD_CAMERA_SAVED: // and camera mode's
    case FRAME_CMD_EVENT_PRODUCE:
    case FRAME_CMD_CAMERA_PAN_TILT:
    case FRAME_CMD_EVENT_GET_LIST:
    case FRAME_CMD_ARCHIVE:
    case FRAME_CMD_PLAY_REQUEST:
    case FRAME_CMD_CAMERA_COMMAND:
    case FRAME_CMD_CAMERA_GET: // and the camera editor's
    case FRAME_CMD_CAMERA_DELETE:
    case FRAME_CMD_STORAGE_BIND:
        return true;
    default:
        return false;
    }
}

// Where nothing listens on loopback: the RTSP ports of the default cameras.
constexpr int kGarageRtspPort = 1;
constexpr int kPorchRtspPort = 8554;
constexpr size_t kMaxCameraName = 32; // the editor's names longer than this are refused
constexpr uint32_t kFirstAddedCamera = 5000; // the id of the first camera the editor adds

} // namespace

// Builds the reply of a paged query: the request's range, direction and tag come back with the
// items found. A request that is not an object is answered for camera 0 and an empty span, newest
// first, so it needs no separate error path.
Json::Value recordingListAnswer(const Json::Value& recordings, const Json::Value& request) {
    const bool object = request.isObject();
    const uint32_t id = cameraIdOf(request);
    const bool forward = object && request.get("ScanIndexForward", true).asBool();
    const int64_t limit = object ? int64Of(request["Limit"]) : 0;
    Json::Value out;
    out["status"] = 1;
    out["cameraId"] = id;
    out["tag"] = object ? request.get("tag", "").asString() : "";
    out["ScanIndexForward"] = forward;
    out["start"] = object ? request["start"] : Json::Value(0);
    out["end"] = object ? request["end"] : Json::Value(0); // the range comes back as sent
    const Json::Value items = pick(recordings, id, "start_time", int64Of(request["start"]), int64Of(request["end"]),
                                   forward, limit, [](const Json::Value&) { return true; });
    Json::Value& data = out["data"];
    data["Items"] = items;
    data["Count"] = items.size();
    // The test for a limit above 0 also ensures that there is a last item: with a limit of 2 the
    // key is added once two items are listed, and items[1] is the one it names.
    if (limit > 0 && static_cast<int64_t>(items.size()) >= limit) {
        // The query stopped at its limit: the key of the last item given,
        // whether or not more follow.
        const Json::Value& last = items[items.size() - 1];
        data["LastEvaluatedKey"]["camera_id"] = last["camera_id"];
        data["LastEvaluatedKey"]["start_time"] = last["start_time"];
    }
    return out;
}

Json::Value Account::defaultCameras() {
    Json::Value list(Json::arrayValue);
    Json::Value frontDoor(Json::objectValue);
    frontDoor["serial_number"] = "TV1-0501";
    frontDoor["firmware"] = "1.0.0";
    // Needed for the default account to stream: without it this type-1 camera would count as
    // switched off, and playRequest() would answer a start with code 144. The other two are of
    // other types and count as on.
    frontDoor["is_live"] = 1;
    frontDoor["has_audio"] = 1; // talk works at once
    list.append(camera(501, "Front door", 1, 2001, frontDoor));
    list.append(rtspCamera(502, "Garage", 2, 2002, kGarageRtspPort, "/garage"));
    list.append(rtspCamera(503, "Porch", 0, 2003, kPorchRtspPort, "/porch"));
    return list;
}

Json::Value Account::defaultHubs() {
    Json::Value list(Json::arrayValue);
    Json::Value hub(Json::objectValue);
    hub["id"] = 601;
    hub["account_id"] = 42;
    hub["type"] = 1;
    hub["name"] = "Hall hub";
    hub["addr_id"] = 3001;
    hub["is_activated"] = 1;
    hub["parameters"] = "{}";
    list.append(hub);
    return list;
}

std::string Account::defaultCameraKey() {
    return "tessaview-camera"; // 16 bytes
}

FakeBackend::FakeBackend() = default;

FakeBackend::~FakeBackend() {
    // The serving thread uses this object's members, so it has to be finished before they are
    // destroyed; destroying a std::thread that is still joinable would also end the program.
    stop();
}

// On failure no descriptor stays open and no thread runs. The listener sets boundPort, which a
// re-login refusal can later name as this server's own port.
bool FakeBackend::start(uint16_t port) {
    listenFd = openLoopbackListener(port, kListenBacklog, boundPort);
    if (listenFd < 0) {
        return false;
    }
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        close(listenFd);
        listenFd = -1;
        return false;
    }
    // Set before the thread starts, because serve() loops while it is true and might otherwise
    // return at once.
    running = true;
    thread = std::thread([this] { serve(); });
    return true;
}

// The order matters: the flag is cleared first, so that the thread finds it false when the wake
// ends its poll. The eventfd is closed last, as the thread polls it until it has finished.
void FakeBackend::stop() {
    running = false;
    wake();
    stopServing(running, thread, listenFd);
    if (wakeFd >= 0) {
        close(wakeFd);
        wakeFd = -1;
    }
}

void FakeBackend::wake() const {
    if (wakeFd >= 0) {
        // An eventfd takes writes of eight bytes and adds them up, so several wakes before the
        // next read end as one. The result can be ignored: a write fails for lack of room only
        // when the counter is nearly full, and then the descriptor is readable anyway.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }
}

// Gives serve() the time-out for its poll: the earliest of the idle wait, the keep-alives, the
// delayed closes and the security panel's deadline. A new timed duty has to be counted in here as
// well, or it may start late by up to kIdleWait.
int FakeBackend::millisUntilNextDuty() const {
    // A live stream sends its records as they fall due and ends when its
    // viewer stops acknowledging: looked at on every tick while one runs.
    if (!streams.empty()) {
        return static_cast<int>(kStreamTick.count());
    }
    const auto now = std::chrono::steady_clock::now();
    auto next = now + kIdleWait;
    const std::chrono::milliseconds interval(keepAliveMs.load());
    // An interval of 0 or less switches keep-alives off, as in sendKeepAlives(); the two tests
    // have to agree.
    if (interval.count() > 0) {
        for (const Connection& c : connections) {
            next = std::min(next, c.lastWrite + interval);
        }
    }
    for (const Connection& c : connections) {
        if (c.closing) {
            next = std::min(next, c.closeAt);
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (securityNextStatus >= 0) {
            next = std::min(next, securityDeadline);
        }
    }
    // An overdue duty gives 0, so poll returns at once. A negative number must not get through,
    // since poll would take it as waiting without an end.
    if (next <= now) {
        return 0;
    }
    // Rounded up, so the loop wakes once the duty is due, not just before.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(next - now).count();
    // Worked through in microseconds: 1 gives 1 ms, 1500 gives 2 and 2000 gives 2.
    return static_cast<int>((left + 999) / 1000);
}

void FakeBackend::setAccount(const Account& newAccount) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        account = newAccount;
    }
    // The server keeps the key's protected copy: AES-256-CBC (PKCS#7, zero
    // vector) under the md5 text of the code, of the key's hex digits
    // followed by their md5 text.
    if (!newAccount.authCode.empty() && newAccount.cameraKey.size() == 16) {
        // The 16-byte key gives 32 hex digits, and their md5 text 32 more. These 64 bytes fill
        // whole blocks, so the padding adds another 16; the 80 bytes make 160 hex digits, the
        // length command 124 asks for.
        const std::string keyHex = toHex(newAccount.cameraKey);
        accountService->setUserAuthKey(toHex(aes256CbcPadded(md5Hex(newAccount.authCode), keyHex + md5Hex(keyHex))));
    }
}

Account FakeBackend::currentAccount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return account;
}

void FakeBackend::setLiveClip(std::shared_ptr<const LiveClip> clip) {
    std::lock_guard<std::mutex> lock(mutex);
    liveClip = std::move(clip);
}

// The sink is kept twice, each copy under its own lock. losesAnswer() runs inside reply(), which
// the dispatch case calls with `mutex` held, so it cannot take that lock again and reads lostSink
// under lostMutex. Where both are needed, `mutex` is taken first.
void FakeBackend::setLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(mutex);
    // Held by shared pointer so that a logger can copy the pointer, let go of the lock and still
    // call a sink that has been replaced meanwhile.
    logSink = std::make_shared<const std::function<void(const std::string&)>>(std::move(sink));
    std::lock_guard<std::mutex> lost(lostMutex);
    lostSink = logSink;
}

// Asked for each answer just before it would be sent; true means reply() drops it. The log line
// says how many more answers to this command will be lost.
bool FakeBackend::losesAnswer(uint8_t cmd) const {
    long left = 0;
    if (!lostAnswerList->take(cmd, &left)) {
        return false;
    }
    std::shared_ptr<const std::function<void(const std::string&)>> sink;
    {
        std::lock_guard<std::mutex> lock(lostMutex);
        sink = lostSink;
    }
    // Two tests: the pointer is null before a sink has been set, and the function it points to is
    // empty when setLogSink() was given an empty one.
    if (sink != nullptr && *sink) {
        (*sink)("lost the answer to " + std::to_string(cmd) + " (" +
                (left == LostAnswers::kEvery ? std::string("every one lost") : std::to_string(left) + " more to lose") +
                ")");
    }
    return true;
}

size_t FakeBackend::liveStreams() const {
    std::lock_guard<std::mutex> lock(mutex);
    return streamCount;
}

size_t FakeBackend::liveRecordsSent() const {
    std::lock_guard<std::mutex> lock(mutex);
    return recordsSent;
}

// Works on a copy of the current account and puts it in place at the end, so a refused script
// leaves the account as it was. Members the script leaves out take their default from that copy,
// which lets a test load a script with only what it wants changed.
bool FakeBackend::loadAccount(const std::string& jsonText) {
    const Json::Value script = parseJson(jsonText);
    if (!script.isObject()) {
        return false;
    }
    Account loaded = currentAccount();
    loaded.addressId = script.get("addressId", loaded.addressId).asUInt();
    loaded.userId = script.get("userId", loaded.userId).asInt();
    loaded.email = script.get("email", loaded.email).asString();
    loaded.password = script.get("password", loaded.password).asString();
    loaded.timezone = script.get("timezone", loaded.timezone).asString();
    for (const char* name : {"cameras", "hubs", "news", "recordings", "events", "mobileCameras", "firmware",
                             "storageSpaces"}) {
        // Only a member that is present can be of the wrong kind. The check keeps the loops over
        // these lists from meeting a string or a number.
        if (script.isMember(name) && !script[name].isArray()) {
            return false;
        }
    }
    loaded.cameras = script.get("cameras", loaded.cameras);
    loaded.hubs = script.get("hubs", loaded.hubs);
    loaded.news = script.get("news", loaded.news);
    loaded.recordings = script.get("recordings", loaded.recordings);
    loaded.events = script.get("events", loaded.events);
    loaded.mobileCameras = script.get("mobileCameras", loaded.mobileCameras);
    loaded.firmware = script.get("firmware", loaded.firmware);
    loaded.storageSpaces = script.get("storageSpaces", loaded.storageSpaces);
    loaded.authCode = script.get("authCode", loaded.authCode).asString();
    loadServiceAddresses(script, loaded);
    loadNotificationSettings(script, loaded);
    if (!loadHubStore(script, loaded) || !loadHubProgram(script, loaded) || !loadZWave(script, loaded) ||
        !loadScenes(script, loaded) || !loadStorage(script, loaded)) {
        return false;
    }
    if (script.isMember("cameraKey")) {
        const std::string hex = script["cameraKey"].asString();
        loaded.cameraKey = fromHex(hex);
        // Both lengths are compared, the decoded key's and the text's, so a text of 33 characters
        // is refused whatever fromHex() makes of it.
        if (loaded.cameraKey.size() != 16 || hex.size() != 32) {
            return false; // the account key is 16 bytes
        }
    }
    if (!loadHistoryMembers(script, loaded) || !accountService->loadUsers(script)) {
        return false;
    }
    if (!loadSecurity(script, loaded)) {
        return false;
    }
    // When the account has an authCode and a 16-byte key, this also makes the protected copy anew,
    // over one a test set earlier with setUserAuthKey().
    setAccount(loaded);
    return true;
}

// With port 0 a dispatch for a known account is refused with "No application server".
void FakeBackend::setAppServer(const std::string& host, uint16_t port) {
    std::lock_guard<std::mutex> lock(mutex);
    appServerHost = host;
    appServerPort = port;
}

// Counts dispatches that would have succeeded: one for an unknown account does not use up a
// misdirection. With a count of 2, the third successful dispatch names the real server again.
void FakeBackend::misdirectDispatches(size_t count, const std::string& host, uint16_t port) {
    std::lock_guard<std::mutex> lock(mutex);
    misdirectedDispatches = count;
    misdirectHost = host;
    misdirectPort = port;
}

void FakeBackend::sendSignOut() {
    WireFrame frame;
    frame.cmd = FRAME_CMD_NET_ERROR;
    frame.type = FRAME_CMD_RES;
    frame.payload = "{\"code\":3}";
    sendFrameToAll(frame);
}

void FakeBackend::dropConnections() {
    // Only a flag is set here. The connections belong to the serving thread, which closes them at
    // the start of its next round.
    dropRequested = true;
    wake();
}

// The bytes go out unchanged at the next round, to the connections open at that time. They are not
// kept for later ones, so a test should see its client connected before it calls this.
void FakeBackend::sendRawToAll(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    outbox.emplace_back(Audience::All, bytes);
    wake();
}

void FakeBackend::sendFrameToAll(const WireFrame& frame) {
    sendRawToAll(encode(frame, ""));
}

void FakeBackend::sendFrameToViewers(const WireFrame& frame) {
    std::lock_guard<std::mutex> lock(mutex);
    // A connection becomes a viewer through an accepted video login. Until then a frame queued for
    // viewers passes it by.
    outbox.emplace_back(Audience::Viewers, encode(frame, ""));
    wake();
}

// 0 lets videoLogin() judge by its own checks; another number is sent as the status whatever these
// say.
void FakeBackend::setVideoLoginAnswer(int status) {
    std::lock_guard<std::mutex> lock(mutex);
    videoLoginAnswer = status;
}

void FakeBackend::setKeepAliveInterval(std::chrono::milliseconds interval) {
    keepAliveMs = interval.count();
    // The running poll was given a time-out for the old interval; waking it makes the loop work
    // out the new one.
    wake();
}

size_t FakeBackend::videoLoginsAccepted() const {
    std::lock_guard<std::mutex> lock(mutex);
    return videoLogins;
}

std::vector<WireFrame> FakeBackend::received() const {
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

size_t FakeBackend::streamFaults() const {
    std::lock_guard<std::mutex> lock(mutex);
    return faults;
}

size_t FakeBackend::keepAlivesReceived() const {
    std::lock_guard<std::mutex> lock(mutex);
    return keepAlives;
}

// A failed connection is marked and not closed, because the callers are in the middle of a loop
// over the connections. serve() closes and removes it in its sweep. Later sends return false at
// once, so nothing follows half a frame.
bool FakeBackend::sendTo(Connection& connection, const std::string& bytes) {
    connection.lastWrite = std::chrono::steady_clock::now();
    if (connection.broken) {
        return false;
    }
    if (!writeAll(connection.fd, bytes)) {
        connection.broken = true; // half a frame may be out: the framing is lost
        return false;
    }
    return true;
}

// A connection gets the byte when nothing has been written to it for the interval. Since sendTo()
// sets lastWrite, ordinary replies and video records put the next keep-alive off as well.
void FakeBackend::sendKeepAlives() {
    const std::chrono::milliseconds interval(keepAliveMs.load());
    if (interval.count() <= 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    for (Connection& c : connections) {
        if (now - c.lastWrite >= interval && sendTo(c, std::string(1, kKeepAliveByte))) {
            {
                // Counted under the mutex that waitForKeepAlives() waits with. Otherwise the count
                // could rise between a waiter's look and its sleep, and the notice would be
                // missed.
                std::lock_guard<std::mutex> lock(keepAliveMutex);
                ++keepAlivesOut;
            }
            keepAliveWritten.notify_all();
        }
    }
}

// The count is compared with the running total, not with the bytes sent after the call. To wait
// for one more, a test asks for the number already reached plus one.
bool FakeBackend::waitForKeepAlives(size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock<std::mutex> lock(keepAliveMutex);
    return keepAliveWritten.wait_for(lock, deadline, [&] { return keepAlivesOut.load() >= count; });
}

// The sockets do not block, so a send may take part of the bytes or none. The loop goes on from
// where it stopped and waits for room, with kWriteStall as the limit for the whole text and not
// for each wait. The serving thread does nothing else during such a wait.
bool FakeBackend::writeAll(int fd, const std::string& bytes) {
    const auto until = std::chrono::steady_clock::now() + kWriteStall;
    size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL a write to a connection the client has closed would raise SIGPIPE
        // and could end the test program; with it, send reports an error.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd room{fd, POLLOUT, 0};
            // The time left is tested before poll is called, since a negative time-out would make
            // it wait without an end.
            if (left.count() <= 0 || poll(&room, 1, static_cast<int>(left.count())) <= 0) {
                return false; // a peer that stopped reading
            }
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Each round sends first and reads afterwards: dropped connections, queued bytes, timed duties and
// streams, then the sweep of dead connections, the poll, one accept and one read for each
// connection that is ready. Replies are written from within the read step.
void FakeBackend::serve() {
    while (running) {
        // Read and cleared in one step, so one request drops the connections once, and a request
        // made while they are being closed counts for the next round.
        if (dropRequested.exchange(false)) {
            for (Connection& c : connections) {
                close(c.fd);
            }
            connections.clear();
        }
        std::vector<std::pair<Audience, std::string>> pending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Takes the queue over in one swap, so that the lock is not held while sending. A slow
            // client can hold a write up, and tests must still be able to queue and read in the
            // meantime.
            pending.swap(outbox);
        }
        for (const auto& [audience, bytes] : pending) {
            for (Connection& c : connections) {
                if (audience == Audience::All || c.role == Role::Viewer) {
                    sendTo(c, bytes);
                }
            }
        }
        sendKeepAlives();
        sendAccountNotices();
        sendTestViewerRequests();
        sendZWavePushes();
        runSecurityPanel();
        sendZWaveLists();
        sendStreams();
        const auto now = std::chrono::steady_clock::now();
        // Runs after the sends above, so a connection they broke is gone before its descriptor is
        // polled.
        for (auto it = connections.begin(); it != connections.end();) {
            const bool closedAfterRefusal = it->closing && it->closeAt <= now;
            if (closedAfterRefusal) {
                logLine("closed the connection after refusing 18");
            }
            if (it->broken || closedAfterRefusal) {
                close(it->fd);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
        std::vector<pollfd> fds;
        fds.push_back({listenFd, POLLIN, 0});
        for (Connection& c : connections) {
            fds.push_back({c.fd, POLLIN, 0});
        }
        // The wake descriptor takes the index right after the connections. With two of them the
        // entries are 0 for the listener, 1 and 2, and 3 for the wake. A connection accepted below
        // has no entry, and stopping at `polled` keeps it from being matched with the wake's.
        const size_t polled = fds.size(); // the listener and the connections
        fds.push_back({wakeFd, POLLIN, 0});
        // A time-out or an interrupting signal leads back to the top, where the duties that have
        // fallen due are done.
        if (poll(fds.data(), fds.size(), millisUntilNextDuty()) <= 0) {
            continue;
        }
        if (fds[polled].revents & POLLIN) {
            // Reading sets the counter back to 0. Left unread, the descriptor would stay ready and
            // the loop would spin.
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t drained = ::read(wakeFd, &count, sizeof count);
        }
        if (fds[0].revents & POLLIN) {
            // One connection is taken in each round; if more are waiting, the next poll returns at
            // once. Non-blocking mode is what writeAll() depends on for its time limit.
            const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                Connection connection;
                connection.fd = fd;
                connection.lastWrite = std::chrono::steady_clock::now();
                connections.push_back(std::move(connection));
                ++accepted;
            }
        }
        size_t index = 1;
        // The index moves on in each pass, and the iterator moves by ++ or by what erase()
        // returns. The two have to advance together, or a connection would be read on another's
        // event.
        for (auto it = connections.begin(); it != connections.end() && index < polled; ++index) {
            if ((fds[index].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                ++it;
                continue;
            }
            char buffer[16384];
            const ssize_t n = recv(it->fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                ++it;
                continue;
            }
            // 0 means that the client has closed its end; errors other than the passing ones above
            // are treated alike. The connection's session stays in `sessions`.
            if (n <= 0) {
                close(it->fd);
                it = connections.erase(it);
                continue;
            }
            it->reader.append(std::string(buffer, static_cast<size_t>(n)));
            WireFrame frame;
            const size_t before = it->reader.keepAlives;
            // A frame that cannot be opened is skipped; the ones behind it
            // are still read.
            while (it->reader.next(frame, serverKey, it->aesKey) ||
                   it->reader.lastFault == WireReader::Fault::Undecodable) {
                // The key is handed to next() afresh in each pass, because handle() may just have
                // set it: a frame that follows a sign-in in the same read is opened with the new
                // session key.
                if (it->reader.lastFault == WireReader::Fault::Undecodable) {
                    continue;
                }
                {
                    // Logged before it is handled, so a test that has seen the reply also finds
                    // the request in received().
                    std::lock_guard<std::mutex> lock(mutex);
                    log.push_back(frame);
                }
                logReceived(frame);
                handle(*it, frame);
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The reader keeps a running total, so only what this read added is counted. The
                // loop above cannot end on an undecodable frame; the fault counted below is
                // therefore of another kind, at most one for each read.
                keepAlives += it->reader.keepAlives - before;
                if (it->reader.lastFault != WireReader::Fault::None) {
                    ++faults;
                }
            }
            ++it;
        }
    }
    for (Connection& c : connections) {
        close(c.fd);
    }
    connections.clear();
    streams.clear();
    // The count is set back under the lock because liveStreams() reads it from other threads;
    // after stop() it gives 0.
    std::lock_guard<std::mutex> lock(mutex);
    streamCount = 0;
}

// Echoes the request's command and addresses the answer to its sender. The caller chooses the
// encryption, mostly by whether the connection has a 16-byte session key yet. An answer that is to
// be lost has still used up its sequence number, so the next one shows a gap.
void FakeBackend::reply(Connection& connection, const WireFrame& request, uint8_t crypto,
                        const std::string& payload, uint32_t source) {
    WireFrame answer;
    answer.crypto = crypto;
    answer.seq = sequence++;
    answer.src = source;
    answer.dst = request.src;
    answer.cmd = request.cmd;
    answer.type = FRAME_CMD_RES;
    answer.payload = payload;
    if (losesAnswer(request.cmd)) {
        return;
    }
    sendTo(connection, encode(answer, connection.aesKey));
}

// Works with a copy of the account, so the lock is free again when the answer functions take it
// themselves. A change made while this frame is handled goes to the member, not to this copy.
void FakeBackend::handle(Connection& connection, const WireFrame& frame) {
    Account current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = account;
    }
    // The first function that returns true ends the search, so the order decides who gets a
    // command that several know. The switch below sees what they all passed over.
    if (route(connection, frame) || answerZWaveController(connection, frame) ||
        answerHubStore(connection, frame, current) || answerHubSettings(connection, frame) ||
        answerZWave(connection, frame) || answerScenes(connection, frame) || answerZWaveHub(connection, frame)) {
        return;
    }
    if (answerSecurity(connection, frame) || answerStorage(connection, frame)) {
        return;
    }
    const Json::Value request = parseJson(frame.payload);
    noteDeviceKey(connection, frame, request);
    Json::Value answer(Json::objectValue);
    switch (frame.cmd) {
    case FRAME_CMD_GET_ADDR_ID: // with the registration server's key
        answer["status"] = 1;
        answer["addrId"] = registeredAddress(current, request);
        answer["publicKey"] = serverKey.publicPem();
        addWebAddress(current, answer);
        reply(connection, frame, kCryptoNone, compactJson(answer));
        break;
    case FRAME_CMD_GET_SERVER_KEY:
        answer["status"] = 1;
        answer["info"]["public_key"] = serverKey.publicPem();
        addWebAddress(current, answer);
        reply(connection, frame, kCryptoNone, compactJson(answer));
        break;
    case FRAME_CMD_DISPATCH: { // the application server that holds the account
        bool misdirected = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const bool known = (request.isObject() && request.get("email", "").asString() == current.email) ||
                               accountService->dispatchKnows(current, request);
            // Known account and missing server are told apart in the message only; both give
            // status 0. reply() is called with the mutex held here, which is why nothing it uses
            // may take that mutex.
            answer["status"] = known && appServerPort != 0 ? 1 : 0;
            if (answer["status"].asInt() == 1) {
                misdirected = misdirectedDispatches > 0;
                if (misdirected) {
                    --misdirectedDispatches;
                }
                answer["serverInfo"]["server_ip"] = misdirected ? misdirectHost : appServerHost;
                answer["serverInfo"]["server_port"] = misdirected ? misdirectPort : appServerPort;
                // The sign-in page takes the address and password to sign in
                // with from the reply.
                answer["email"] = request.get("email", "").asString();
                answer["password"] = request.get("password", "").asString();
                if (request.isMember("type")) { // the social sign-in's identity, handed back
                    answer["type"] = request.get("type", "").asString();
                    answer["uuid"] = request.get("uuid", "").asString();
                }
            } else {
                answer["message"] = known ? "No application server" : "No such account";
            }
            reply(connection, frame, kCryptoNone, compactJson(answer));
        }
        // Written after the block, when the mutex has been released.
        if (misdirected) {
            logLine("named another server in 5");
        }
        break;
    }
    case FRAME_CMD_SOCIAL_LOGIN:
    case FRAME_CMD_USER_LOGIN:
    case FRAME_CMD_USER_RELOGIN: {
        // The client sends its session key as hex text, 32 digits for 16 bytes. It is taken over
        // before the sign-in is judged, so a refusal is encrypted too; with a key of another
        // length the reply goes out plain.
        connection.aesKey = fromHex(request.get("token", "").asString());
        const bool relogin = frame.cmd == FRAME_CMD_USER_RELOGIN;
        size_t refusalsLeft = relogin ? reloginRefusals.load() : 0;
        // Takes one refusal from the counter without going below 0, even if a test sets it at the
        // same moment. A failed exchange reloads refusalsLeft and tries again. With 1 left, the
        // counter becomes 0 while refusalsLeft stays 1, which marks this re-login as refused.
        while (refusalsLeft > 0 && !reloginRefusals.compare_exchange_weak(refusalsLeft, refusalsLeft - 1)) {
        }
        if (refusalsLeft > 0) {
            std::string refusal = "refused 18 for a moment";
            answer["status"] = 0;
            if (reloginRefusalCode != 0) {
                answer["code"] = reloginRefusalCode.load();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                NamedServer named{reloginRefusalServer, reloginRefusalNamesItself ? boundPort : reloginRefusalPort};
                // The list, when there is one, replaces the single server set above and is gone
                // through in a circle: with two entries, turns 0, 1 and 2 name the first, the
                // second and the first again.
                if (!reloginRefusalInTurn.empty()) {
                    named = reloginRefusalInTurn[reloginRefusalTurn++ % reloginRefusalInTurn.size()];
                }
                if (!named.host.empty()) {
                    answer["server_ip"] = named.host;
                    if (reloginRefusalPortAsText) {
                        answer["server_port"] = std::to_string(named.port);
                    } else {
                        answer["server_port"] = named.port;
                    }
                    refusal += " naming " + named.host + ":" + std::to_string(named.port);
                }
            }
            logLine(refusal);
            reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone,
                  reloginRefusalNotJson ? "Service Unavailable" : compactJson(answer));
            if (reloginRefusalCloses) {
                // Marked and left open, since serve() is still working with this connection. Its
                // sweep closes it once closeAt has passed, and millisUntilNextDuty() wakes the
                // loop for that.
                connection.closing = true;
                connection.closeAt = std::chrono::steady_clock::now() + kCloseAfterRefusal;
            }
            break;
        }
        const bool ok = relogin ? request.get("userId", 0).asInt() == current.userId
                        : frame.cmd == FRAME_CMD_SOCIAL_LOGIN
                            ? accountService->socialSignsIn(request)
                            : accountService->passwordSignsIn(current, request.get("email", "").asString(),
                                                             request.get("password", "").asString());
        answer["status"] = ok ? 1 : 0;
        if (ok) {
            answer["mode"] = request.get("mode", 0).asInt();
            // Numbered by the connections accepted so far: after three of them the id is
            // "socket-3".
            const std::string socketId = "socket-" + std::to_string(accepted.load());
            answer["userId"] = current.userId;
            answer["socketId"] = socketId;
            // videoLogin() finds the session here by its socket id and takes the key from it,
            // since the video connection does not negotiate one of its own.
            sessions[socketId] = Session{current.userId, connection.aesKey};
            connection.socketId = socketId;
            takeAddress(connection, frame, current);
            answer["token"] = request.get("token", "").asString(); // kept by the client for its re-login
            accountService->decorateSignIn(current, answer);
            decorateHistorySignIn(current, answer);
            addSignInRecords(current, answer);
            addAccountInfo(current, answer);
            addPanelStatus(current, answer);
            addHubModeInfo(current, connection, answer);
            if (answer["mode"].asInt() == 1) {
                answer["modeInfo"] = viewerModeInfo(current);
            }
            cameraModeSignIn(connection, current, answer);
            showViewerRecords(connection, current, answer);
            deviceKeyOfInstall(connection, current, answer);
            addZWaveSignIn(current, answer);
            holdZWaveDeviceList(current, answer);
        } else {
            answer["message"] = "Wrong e-mail address or password";
        }
        reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
        break;
    }
    case FRAME_CMD_CAMERA_LOGIN:
    case FRAME_CMD_VIEWER_LOGIN:
        if (frame.type == FRAME_CMD_REQ) {
            videoLogin(connection, frame);
        }
        break;
    case FRAME_CMD_VIDEO_DATA:
        // Video counts only from a connection that has signed in as a camera; from another one it
        // is dropped without a reply.
        if (connection.role == Role::Camera) {
            relayVideo(connection, frame);
        }
        break;
    case FRAME_CMD_PLAY_REQUEST:
        // A request that passLiveRequest() takes is not answered here as well; playRequest() gets
        // the rest.
        if (frame.type == FRAME_CMD_REQ && !passLiveRequest(connection.addressId, frame, request, current)) {
            playRequest(connection, frame, request);
        }
        break;
    case FRAME_CMD_FTP_FILE: // an alarm clip: the opening frame (sequence 0) is answered
        if (frame.type == FRAME_CMD_REQ && frame.payload.size() >= 4 && frame.payload[2] == 0 &&
            frame.payload[3] == 0) {
            answer["sequence"] = 0;
            // The first two bytes are the file's id, high byte first, and the next two the
            // sequence number. The bytes 1, 2, 0, 0 open file 258; frames with a sequence other
            // than 0 get no reply.
            answer["fileId"] = (static_cast<uint8_t>(frame.payload[0]) << 8) | static_cast<uint8_t>(frame.payload[1]);
            answer["status"] = ftpFileAnswer.load();
            reply(connection, frame, kCryptoNone, compactJson(answer));
        }
        break;
    default:
        // Again the first to take the command answers it, and the account service comes last. A
        // command that nobody takes gets no reply at all, which a client sees as a time-out.
        if (answerCameraMode(connection, frame, request, &answer)) {
            reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
        } else if (frame.type == FRAME_CMD_REQ && answerCamera(frame, request, &answer)) {
            // The device answers from its own address.
            reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer),
                  frame.dst == 0xFFFFFFFFu ? 0 : frame.dst);
            // The notice follows the reply, so the client that made the change has its answer
            // first.
            pushChangeNotice(frame, request, answer);
        } else if (frame.type == FRAME_CMD_REQ && answerSchedules(current, frame.cmd, request, &answer)) {
            reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
            pushChangeNotice(frame, request, answer);
        } else if (frame.type == FRAME_CMD_REQ && answerHome(frame.cmd, request, &answer)) {
            if (frame.cmd == FRAME_CMD_USER_SET_MODE) {
                addHubModeInfo(current, connection, answer); // the account's own hub, when it has one
                cameraModeSignIn(connection, current, answer); // the device's own camera, in camera mode
            }
            if (frame.cmd == FRAME_CMD_USER_SET_MODE && connection.addressId != 0 &&
                answer.isMember("modeInfo")) { // the device is this connection
                // answerHome() filled in the account's address; a connection that has an address
                // of its own is shown with that one.
                for (const char* info : {"cameraInfo", "hubInfo"}) {
                    if (answer["modeInfo"].isMember(info)) {
                        answer["modeInfo"][info]["addr_id"] = connection.addressId;
                    }
                }
            }
            showViewerRecords(connection, current, answer);
            reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
            pushChangeNotice(frame, request, answer);
        } else if (accountService->answer(frame.cmd, current, request, &answer)) {
            reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
        }
        break;
    }
}

// Works on the member `account` under the lock and not on handle()'s copy, so that changes such as
// a new time zone or a deleted camera last for later requests.
bool FakeBackend::answerHome(uint8_t cmd, const Json::Value& request, Json::Value* reply) {
    Json::Value& out = *reply;
    std::lock_guard<std::mutex> lock(mutex);
    const bool object = request.isObject();
    switch (cmd) {
    case FRAME_CMD_SET_REGION:
        region = object ? request.get("region", "").asString() : "";
        out["status"] = 1;
        return true;
    case FRAME_CMD_USER_SET_MODE: {
        const int mode = object ? request.get("mode", 0).asInt() : 0;
        if (mode < 0 || mode > 3) {
            out["status"] = 0;
            out["message"] = "Bad mode";
            return true;
        }
        out["status"] = 1;
        out["mode"] = mode;
        if (mode == 0) {
            // Leaving camera or hub mode: no mode chosen, nothing to describe.
        } else if (mode == 1) {
            out["modeInfo"] = viewerModeInfo(account);
        } else if (mode == 2) {
            Json::Value info(Json::objectValue);
            // An id made from the user's: user 42 gets 742 for the device as a camera and, below,
            // 842 as a hub.
            info["id"] = 700 + account.userId;
            info["name"] = "This device";
            info["addr_id"] = account.addressId;
            out["modeInfo"]["cameraInfo"] = info;
        } else {
            Json::Value info(Json::objectValue);
            info["id"] = 800 + account.userId;
            info["name"] = "This device";
            info["addr_id"] = account.addressId;
            out["modeInfo"]["hubInfo"] = info;
        }
        return true;
    }
    case FRAME_CMD_CAMERA_LIST:
        out["status"] = 1;
        out["list"] = account.cameras;
        return true;
    case FRAME_CMD_GET_TIMEZONE:
        out["status"] = 1;
        out["timezone"] = account.timezone;
        addNotificationGroups(account, request, out);
        return true;
    case FRAME_CMD_SET_TIMEZONE:
        // The groups are kept by the call on the left, which therefore has to run first. A request
        // with groups alone ends here; one that names a time zone too goes on to have it set.
        if (keepNotificationGroups(account, request) && !(object && request.isMember("timezone"))) {
            out["status"] = 1;
            return true;
        }
        if (object && request["timezone"].isString() && !request["timezone"].asString().empty()) {
            account.timezone = request["timezone"].asString();
            out["status"] = 1;
        } else {
            out["status"] = 0;
            out["message"] = "No time zone";
        }
        return true;
    case FRAME_CMD_HUB_LIST:
        out["status"] = 1;
        out["list"] = account.hubs;
        // Each device is taken by value, so the type added for the reply does not get into the
        // account.
        for (Json::Value device : account.mobileCameras) {
            device["type"] = 1;
            out["list"].append(device);
        }
        return true;
    case FRAME_CMD_PLAN_LIST:
        return answerPlanList(account, out);
    case FRAME_CMD_CAMERA_GET: {
        const Json::Value* record = findCamera(account.cameras, cameraIdOf(request));
        if (record == nullptr) {
            out["status"] = 0;
            out["message"] = "No such camera";
            return true;
        }
        out["status"] = 1;
        out["info"] = *record;
        return true;
    }
    case FRAME_CMD_NEWS: // the latest news
        out["status"] = 1;
        out["type"] = object ? request.get("type", "latest").asString() : "latest";
        out["list"] = account.news;
        return true;
    case FRAME_CMD_FIRMWARE_VERSIONS: { // all device types, or the one asked for
        const std::string type = object ? request.get("type", "").asString() : "";
        out["status"] = 1;
        out["type"] = type;
        out["versions"] = Json::Value(Json::arrayValue);
        for (const Json::Value& item : account.firmware) {
            if (type.empty() || item.get("type", "").asString() == type) {
                out["versions"].append(item);
            }
        }
        return true;
    }
    case FRAME_CMD_DEVICE_MODE: { // a camera of the service's own make runs in camera mode (2)
        const uint32_t addrId = object ? request.get("addrId", 0).asUInt() : 0;
        const Json::Value* record = cameraAt(account.cameras, addrId);
        out["status"] = record != nullptr ? 1 : 0;
        // An address without a camera gives status 0 together with mode 1.
        out["mode"] = record != nullptr && record->get("type", 0).asInt() == 1 ? 2 : 1;
        return true;
    }
    case FRAME_CMD_CAMERA_DELETE:
    case FRAME_CMD_HUB_DELETE: {
        const bool hub = cmd == FRAME_CMD_HUB_DELETE;
        const uint32_t id = cameraIdOf(request, hub ? "hubId" : "cameraId");
        Json::Value& list = hub ? account.hubs : account.cameras;
        Json::Value kept(Json::arrayValue);
        for (const Json::Value& item : list) {
            if (item.get("id", 0).asUInt() != id) {
                kept.append(item);
            }
        }
        // Compared before the list is replaced, since the difference in size is what shows that
        // something was deleted.
        out["status"] = kept.size() < list.size() ? 1 : 0;
        if (kept.size() == list.size()) {
            out["message"] = hub ? "No such hub" : "No such camera";
        }
        list = kept;
        return true;
    }
    case FRAME_CMD_GOOGLE_DRIVE: // no drive is authorised
        out["status"] = 0;
        return true;
    case FRAME_CMD_GOOGLE_DRIVE_REVOKE:
        out["status"] = 1;
        return true;
    default:
        return false;
    }
}

// The video connection's login names the session of a sign-in on this
// server: its user id, its key as hex text and its socket id, and says
// which end it is (socket type 3 a viewer with 0x5B, 2 a camera with 0x5A).
void FakeBackend::videoLogin(Connection& connection, const WireFrame& frame) {
    // Checks the login against the stored session, then gives the connection its key, socket id
    // and role. From then on sendStreams() finds it by socket id and role.
    const Json::Value request = parseJson(frame.payload);
    const bool viewer = frame.cmd == FRAME_CMD_VIEWER_LOGIN;
    if (viewer && withholdViewerSignIns) {
        // No reply is sent, so the client is left waiting; the role stays as it was.
        return;
    }
    const Session* session = nullptr;
    if (request.isObject() && request["socketId"].isString()) {
        const auto found = sessions.find(request["socketId"].asString());
        session = found != sessions.end() ? &found->second : nullptr;
    }
    // The test for a session stands before the parts that read it. The login has to come
    // RSA-encrypted, and its token has to be the session key's hex text exactly as toHex() writes
    // it.
    const bool valid = frame.crypto == kCryptoRSA && session != nullptr && request["userId"].isInt() &&
                       request["userId"].asInt() == session->userId && request["token"].isString() &&
                       request["token"].asString() == toHex(session->aesKey) &&
                       request["socketType"].isInt() && request["socketType"].asInt() == (viewer ? 3 : 2);
    int status = valid ? 1 : 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A status set by a test wins over the checks in both directions, and it is the final
        // status that counts as an accepted login.
        if (videoLoginAnswer != 0) {
            status = videoLoginAnswer;
        }
        if (status == 1) {
            ++videoLogins;
        }
    }
    if (session != nullptr) {
        // Taken over even when the login is refused, so that the refusal is encrypted with the
        // session's key.
        connection.aesKey = session->aesKey;
    }
    if (status == 1) {
        connection.socketId = request["socketId"].asString();
    }
    connection.role = status == 1 ? (viewer ? Role::Viewer : Role::Camera) : Role::Primary;
    Json::Value answer(Json::objectValue);
    answer["status"] = status;
    reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
}

// What the server's relay does with a camera's video: the same payload,
// in the clear, to every viewer.
void FakeBackend::relayVideo(const Connection& from, const WireFrame& frame) {
    if (routeVideo(from, frame)) {
        return;
    }
    WireFrame relayed = frame;
    relayed.crypto = kCryptoNone;
    for (Connection& c : connections) {
        if (&c != &from && c.role == Role::Viewer) {
            // Each viewer has a numbering of its own, shared with the records sendStreams() sends,
            // so it sees one unbroken sequence whichever camera the frames come from.
            relayed.seq = ++c.videoSequence;
            sendTo(c, encode(relayed, ""));
        }
    }
}

// The camera view's commands. Those meant for a camera (34, 40, 80, 88)
// come plain with the camera's address as destination; the server answers
// them as the camera does.
bool FakeBackend::answerCamera(const WireFrame& frame, const Json::Value& request, Json::Value* reply) {
    Json::Value& out = *reply;
    // Held for the whole command, including the sends signalStreamEnd() makes below.
    std::lock_guard<std::mutex> lock(mutex);
    switch (frame.cmd) {
    case FRAME_CMD_CAMERA_EDIT: { // the camera's record with its parameters changed
        uint32_t id = cameraIdOf(request) != 0 ? cameraIdOf(request) : cameraIdOf(request, "id");
        const bool named = request.isObject() && request["name"].isString();
        if (named && request["name"].asString().size() > kMaxCameraName) {
            out["status"] = 0;
            out["message"] = "The camera name is too long";
            return true;
        }
        // Without an id, but with a name and parameters that parse, the request adds a camera.
        // Other requests without an id fall through to "No such camera".
        if (id == 0 && named && request["parameters"].isString() && parseJson(request["parameters"].asString()).isObject()) {
            id = kFirstAddedCamera;
            // Takes the first free id from 5000 up: with 5000 and 5001 in use it is 5002, and the
            // address becomes 10002.
            while (findCamera(account.cameras, id) != nullptr) {
                ++id;
            }
            Json::Value added(Json::objectValue);
            added["id"] = id;
            added["addr_id"] = kFirstAddedCamera + id;
            account.cameras.append(added);
        }
        // Searched for after the append, so a new camera goes through the same checks and
        // assignments as an edited one.
        Json::Value* record = findCamera(account.cameras, id);
        if (record == nullptr || !request["parameters"].isString() ||
            !parseJson(request["parameters"].asString()).isObject()) {
            out["status"] = 0; // a refused edit changes nothing
            out["message"] = record == nullptr ? "No such camera" : "Bad parameters";
            return true;
        }
        // A request without a name changes the parameters alone; with one, those of the listed
        // members that it carries are copied too.
        if (named) {
            for (const char* key : {"name", "username", "password", "ip_address", "rtsp_port", "http_port", "type", "hub_id"}) {
                if (request.isMember(key)) {
                    (*record)[key] = request[key];
                }
            }
        }
        (*record)["parameters"] = request["parameters"];
        out["status"] = 1;
        out["cameraId"] = id;
        if (!cameraIsLive(*record)) { // switched off: its streams end
            for (auto it = streams.begin(); it != streams.end();) {
                if (it->cameraId == id) {
                    // Signalled before the stream is erased, as the signal needs its camera,
                    // address and socket id.
                    signalStreamEnd(*it);
                    it = streams.erase(it);
                } else {
                    ++it;
                }
            }
            streamCount = streams.size();
        }
        return true;
    }
    case FRAME_CMD_CAMERA_PAN_TILT: {
        const int direction = request.isObject() ? request.get("direction", 0).asInt() : 0;
        const bool known = findCamera(account.cameras, cameraIdOf(request)) != nullptr;
        out["status"] = known && direction >= 1 && direction <= 4 ? 1 : 0;
        return true;
    }
    case FRAME_CMD_PLAYER_SOUND: { // raw bytes: 1 and an AAC packet, or 2 alone (talk ended)
        const std::string& sound = frame.payload;
        const bool packet = sound.size() > 1 && sound[0] == 1;
        const bool end = sound.size() == 1 && sound[0] == 2;
        keepTalkSound(sound);
        out["status"] = packet || end ? 1 : 0;
        return true;
    }
    case FRAME_CMD_CAMERA_COMMAND: {
        const int command = request.isObject() ? request.get("command", 0).asInt() : 0;
        Json::Value* record = nullptr;
        for (Json::Value& camera : account.cameras) {
            // The camera is found by the frame's destination address, since the request itself
            // carries only the command.
            if (camera.get("addr_id", 0).asUInt() == frame.dst) {
                record = &camera;
            }
        }
        // A camera that is switched off answers nothing but failure; one
        // that is on carries out Wi-Fi (1), upgrade (2), reboot (3), the
        // SD-card commands (4, 6, 7) and the card's oldest file (10).
        static const int kKnown[] = {1, 2, 3, 4, 6, 7, 10};
        const bool known = std::find(std::begin(kKnown), std::end(kKnown), command) != std::end(kKnown);
        if (!known || record == nullptr || !cameraIsLive(*record)) {
            out["status"] = 0;
            out["command"] = command;
            return true;
        }
        out["status"] = 1;
        out["command"] = command;
        if (command == 6) { // the card's report (FakeBackendCard.cpp)
            out["message"] = cardReport(frame.dst);
        }
        if (command == 7) {
            formatCard(frame.dst);
        }
        if (command == 10) { // the oldest file on the camera's card, a day ago
            const Json::Value parameters =
                record != nullptr ? parseJson((*record).get("parameters", "").asString()) : Json::Value();
            const bool card = parameters.isObject() && parameters.get("video_save_local", 0).asInt() == 1;
            out["exist"] = card;
            if (card) {
                // 86400 seconds back from now, one day. It is given only for a camera whose
                // parameters have "video_save_local" at 1.
                out["firstFileStartTime"] = static_cast<Json::UInt64>(std::time(nullptr) - 86400);
            }
        }
        return true;
    }
    case FRAME_CMD_ARCHIVE: // recordings of a span
        out = recordingListAnswer(account.recordings, request);
        return true;
    case FRAME_CMD_EVENT_GET_LIST: { // events of a span, of the kinds asked for
        const uint32_t id = cameraIdOf(request);
        const bool object = request.isObject();
        if (object && request.isMember("date")) {
            // The day lists' form: the events of one UTC day, of the account
            // or of one camera, 60 a page after the event id asked for.
            out = dayEvents(account.events, request);
            return true;
        }
        const Json::Value kinds = object ? request["type"] : Json::Value();
        out["status"] = 1;
        out["cameraId"] = id;
        out["tag"] = object ? request.get("tag", "").asString() : "";
        out["from"] = object ? request["from"] : Json::Value(0);
        out["to"] = object ? request["to"] : Json::Value(0);
        if (object && request.isMember("Limit")) {
            out["Limit"] = request["Limit"];
        }
        // The span is read back from the reply, where a request that is not an object has already
        // become 0 to 0. Without "dir" the newest events come first.
        out["eventList"] = pick(account.events, id, "unixTimeStamp", int64Of(out["from"]), int64Of(out["to"]),
                                object && request.get("dir", false).asBool(), object ? int64Of(request["Limit"]) : 0,
                                [&kinds](const Json::Value& event) {
                                    // No list of kinds means that events of each kind are wanted;
                                    // an empty list, in contrast, matches none.
                                    if (!kinds.isArray()) {
                                        return true;
                                    }
                                    // A kind names the event, or is its type.
                                    for (const Json::Value& kind : kinds) {
                                        if (kind.asString() == event.get("name", "").asString() ||
                                            kind.asString() == event.get("type", "").asString()) {
                                            return true;
                                        }
                                    }
                                    return false;
                                });
        return true;
    }
    default:
        return false;
    }
}

// The relay stream control: 1 starts the camera's stream to the session's
// video connections, 2 keeps it, 3 stops it. A camera that is not the
// account's, or a type-1 camera switched off, is answered with code 144.
void FakeBackend::playRequest(Connection& connection, const WireFrame& frame, const Json::Value& request) {
    // A stream is identified by camera and socket id together, so two sessions watching one camera
    // have a stream each, and one of them stopping does not end the other's.
    const uint32_t id = cameraIdOf(request);
    const int command = request.isObject() ? request.get("command", 0).asInt() : 0;
    if (command == 1 && withholdStreamStarts) {
        return;
    }
    // Read once, so that the whole request is judged by one value even if a test changes it
    // meanwhile.
    const StreamRefusal refusal = refuseStreams.load();
    if (refusal == StreamRefusal::NotJson) {
        reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, "stream refused");
        return;
    }
    Json::Value answer(Json::objectValue);
    answer["command"] = command;
    answer["cameraId"] = id;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const Json::Value* record = findCamera(account.cameras, id);
        auto current = std::find_if(streams.begin(), streams.end(), [&](const Stream& stream) {
            return stream.cameraId == id && stream.socketId == connection.socketId;
        });
        const auto now = std::chrono::steady_clock::now();
        // Tested before the scripted refusal, so a request that names no valid camera or command
        // gets 144 even while 143 is switched on.
        if (connection.socketId.empty() || record == nullptr || (command == 1 && !cameraIsLive(*record)) ||
            command < 1 || command > 3) {
            answer["status"] = 0;
            answer["code"] = 144;
        } else if (refusal == StreamRefusal::Code143) {
            answer["status"] = 0;
            answer["code"] = 143;
        } else if (command == 3) {
            // Stopping a stream that does not run is answered with status 1 as well.
            if (current != streams.end()) {
                streams.erase(current);
            }
            answer["status"] = 1;
        } else if (current != streams.end() && !(command == 2 && refuseKeepAlives)) {
            // A keep-alive, and also a second start, renews the running stream's time and does not
            // add another.
            current->lastAck = now;
            answer["status"] = 1;
        } else if (command == 2) {
            answer["status"] = 0; // nothing to keep
            answer["code"] = 143;
        } else {
            answer["status"] = 1;
            // Without a clip the start is accepted but no stream is added. The two times given are
            // the clip's starting point and the first acknowledgement, so the time-out runs from
            // now.
            if (liveClip != nullptr) {
                streams.push_back(Stream{connection.socketId, id, (*record).get("addr_id", 0).asUInt(),
                                         LiveStream(liveClip, account.cameraKey, id, now), now});
            }
        }
        streamCount = streams.size();
    }
    reply(connection, frame, connection.aesKey.size() == 16 ? kCryptoAES : kCryptoNone, compactJson(answer));
}

// Goes to the session's primary connection, the one that sends the play requests, and not to its
// video connections. answerCamera() calls this with the mutex held and sendStreams() without it,
// so it must not lock.
void FakeBackend::signalStreamEnd(const Stream& stream) {
    Json::Value signal(Json::objectValue);
    signal["signal"] = 1;
    signal["cameraId"] = stream.cameraId;
    WireFrame frame;
    frame.cmd = FRAME_CMD_PLAY_REQUEST;
    frame.type = FRAME_CMD_REQ;
    frame.src = stream.cameraAddress;
    frame.payload = compactJson(signal);
    for (Connection& c : connections) {
        if (c.role == Role::Primary && c.socketId == stream.socketId) {
            frame.crypto = c.aesKey.size() == 16 ? kCryptoAES : kCryptoNone;
            frame.seq = sequence++;
            sendTo(c, encode(frame, c.aesKey));
        }
    }
}

// Each stream's records that are due, on the session's video connections;
// a stream whose session has gone, or without a keep-alive for the stream
// time-out, ends.
void FakeBackend::sendStreams() {
    const auto now = std::chrono::steady_clock::now();
    size_t packed = 0;
    for (auto it = streams.begin(); it != streams.end();) {
        // Any connection that has the socket id keeps the session alive, whatever its role. Once
        // none is left there is nobody to signal, so the stream just goes.
        const bool sessionLeft = std::none_of(connections.begin(), connections.end(),
                                              [&](const Connection& c) { return c.socketId == it->socketId; });
        if (sessionLeft || now - it->lastAck > std::chrono::milliseconds(streamTimeoutMs.load())) {
            if (!sessionLeft) {
                signalStreamEnd(*it);
            }
            it = streams.erase(it);
            continue;
        }
        const size_t before = it->live.recordsSent();
        // Asked once for each stream, and the same payloads then go to each of the session's
        // viewers. With no viewer connected they are passed over and not saved, so one that joins
        // later starts with what is due then.
        const std::vector<std::string> payloads = it->live.due(now);
        packed += it->live.recordsSent() - before;
        WireFrame frame;
        frame.cmd = FRAME_CMD_VIDEO_DATA;
        frame.type = FRAME_CMD_REQ;
        frame.src = it->cameraAddress;
        for (Connection& c : connections) {
            if (c.role != Role::Viewer || c.socketId != it->socketId) {
                continue;
            }
            for (const std::string& payload : payloads) {
                frame.seq = ++c.videoSequence;
                frame.payload = payload;
                if (!sendTo(c, encode(frame, ""))) {
                    // The rest of the records would fail on this connection too; the sweep that
                    // follows in serve() removes it.
                    break;
                }
            }
        }
        ++it;
    }
    // The lock is taken only now, for the two numbers tests read, so the sends above do not hold
    // it.
    std::lock_guard<std::mutex> lock(mutex);
    recordsSent += packed;
    streamCount = streams.size();
}

void FakeBackend::logReceived(const WireFrame& frame) const {
    std::shared_ptr<const std::function<void(const std::string&)>> sink;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The pointer is copied under the lock and called without it, so a sink may itself ask the
        // back end for its counts without blocking.
        sink = logSink;
    }
    if (sink == nullptr || !*sink) {
        return;
    }
    std::string line = "received " + std::to_string(frame.cmd) + (frame.type == FRAME_CMD_REQ ? " request" : " reply") +
                       " from " + std::to_string(frame.src) + " to " + std::to_string(frame.dst) + ", " +
                       std::to_string(frame.payload.size()) + " bytes";
    if (frame.cmd == FRAME_CMD_PLAYER_SOUND && !frame.payload.empty()) {
        line += ": sound " + std::to_string(static_cast<unsigned char>(frame.payload[0]));
    } else if (frame.cmd == FRAME_CMD_VIDEO_DATA && frame.payload.size() >= 5) {
        uint32_t camera = 0;
        // Bytes 1 to 4 are the camera's id, high byte first: 0, 0, 1, 245 gives 1 * 256 + 245 =
        // 501. Byte 0 is the kind of record, which is why five bytes are needed.
        for (size_t i = 1; i < 5; ++i) {
            camera = (camera << 8) | static_cast<unsigned char>(frame.payload[i]);
        }
        line += ": kind " + std::to_string(static_cast<unsigned char>(frame.payload[0])) + " camera " +
                std::to_string(camera);
    } else if (isCameraCommand(frame.cmd)) {
        // A camera's record carries its RTSP password: never in the log.
        Json::Value payload = parseJson(frame.payload);
        if (payload.isObject() && payload.isMember("password")) {
            payload["password"] = "***";
            line += ": " + compactJson(payload);
        } else {
            line += ": " + frame.payload;
        }
    }
    (*sink)(line);
}

} // namespace fakeserver
