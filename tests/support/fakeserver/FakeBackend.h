// A fake of the service's registration and application servers on
// loopback, for tests and for a developer to run the client against. It
// speaks the server frame through its own codec (FakeWire.h).
//
// Scripted behaviour so far: the address id with the key (command 2), the
// server key (command 3) and the application server (command 5) as plain
// replies; the sign-in (17) and relogin (18) answered with AES under the key
// the client sent, each accepted one opening a session with a socket id;
// the video connection's login (0x5A for a camera or hub, 0x5B for a
// viewer, RSA under this server's key) checked against those sessions and
// answered with AES under the session's key; video (0x54) from a logged-in
// camera connection relayed to every logged-in viewer connection;
// keep-alive bytes counted, and written on every connection (primary or
// video) that has had nothing from the server for kKeepAliveInterval, as
// the service's servers do, so that an idle client keeps its session; and
// controls for tests: drop every connection,
// send raw bytes or frames to all or to the viewers, stall. Every received
// frame is recorded. One thread serves all connections.
//
// The home page's lists come from the account: its cameras and hubs ride
// in an accepted viewer sign-in's "modeInfo" and answer the camera-list
// (36) and hub-list (116) requests; the latest news (180), the time zone
// (53, kept by 54), the region (6) and the mode switch (19) are answered
// too. The sign-out (29) has no reply.
// The list of news (180 with "type" "list") answers with the same items;
// 53 also carries the notification settings it asks for, which 54 keeps.
//
// The camera information editor's requests: the storage spaces (131), a
// camera's record (35), the device list with the mobile cameras (116), a
// camera added (34 with camera id 0 and a name) or edited (34 with a
// name: the record's fields and parameters; names over 32 bytes are
// refused), deleted (33) and bound to a storage space (133).
//
// A device in camera mode (FakeBackendCameraMode.cpp): a mode-2 sign-in's
// (or a switch to mode 2's) "modeInfo" carries its own camera ("cameraInfo", live with sound and
// motion alarms, no credentials, the connection's address id); its camera
// edits of that camera (34 to the server) are kept and answered, its live
// notices (39) and detection events (65) answered. A viewer's edit (34) or
// talk-back (80) addressed to the device's id reaches it by routing.
// An edit (34) addressed to a camera of the account that no connection
// holds is applied to the account's record of it and answered from the
// camera's id, and the record goes to every signed-in connection in a
// "camera edit" notice (FakeBackendNotices.cpp), as when a real camera
// takes the edit.
//
// The camera view's commands: the relay stream control (83: start, keep
// the stream, stop), the camera edit (34, the record with "is_live"
// changed), pan-tilt (40), talk-back sound (80), device commands (88: the
// oldest stored file, the firmware upgrade), the recording list (82) and
// the event list (66; also in the day lists' form: the events of one UTC
// "date", paged after an "eventId", the date echoed), each answered from
// the account's cameras, recordings and events (the recording list echoes
// its "tag" and "start"). With a live clip set, a start sends the clip as
// the camera's stream (FakeLiveStream.h) on the viewer's video connections
// of that session, encrypted under the account's camera key, until the
// stop, the session's end or 20 s without a keep-alive (then the stream
// signal {"signal":1,"cameraId"} goes out, as a camera's relay does).
// Every received command can be written to a log sink, one line each.
//
// Address ids and routing (FakeBackendRouting.cpp): the registration
// server hands each install (told apart by its public key) an address id
// of its own, the first one the account's "addressId"; each accepted
// sign-in gives its connection the id its frames come from (a device that
// signs in with the "addr_id" of its camera or hub record takes that id;
// a later sign-in with an id takes it over). A frame addressed to the id
// of another signed-in connection goes to that connection, with the
// sender's id as its source, as the service's servers forward frames; so
// does the reply, to the id it names. Destination 0xFFFFFFFF is the
// server's. A storage request (86, 93) to an id that no connection holds
// is answered from 0xFFFFFFFF; any other frame to such an id is answered
// by the scripted device as before.
#pragma once

#include "tests/support/fakeserver/FakeAccountService.h"
#include "tests/support/fakeserver/FakeLiveStream.h"
#include "tests/support/fakeserver/FakeLostAnswers.h"
#include "tests/support/fakeserver/FakeWire.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fakeserver {

struct Account {
    uint32_t addressId = 1001;
    int userId = 42;
    std::string email = "user@example.com";
    std::string password = "secret";
    // Camera and hub records as the server's lists carry them.
    Json::Value cameras = defaultCameras();
    Json::Value hubs = defaultHubs();
    // The items of the latest-news reply; none by default (a news item
    // opens a pop-up over the home page).
    Json::Value news = Json::Value(Json::arrayValue);
    std::string timezone = "UTC";
    // The account's camera key (the key of every camera stream, 16 bytes),
    // and the security code under which the server keeps its protected
    // copy: with a code the sign-in reply carries that copy, and the client
    // learns the key by device authorisation with the code. "" (the
    // default): the server holds no copy; the client makes a key of its own.
    std::string cameraKey = defaultCameraKey();
    std::string authCode;
    // The cloud recordings (items as the recording list carries them, with
    // "camera_id", "start_time" and "end_time" in ms) and the camera events
    // ("id", "camera_id", "unixTimeStamp" in s, "name"; the day lists also
    // read "object_id", "type" and "extra"); none by default.
    Json::Value recordings = Json::Value(Json::arrayValue);
    Json::Value events = Json::Value(Json::arrayValue);
    // The account's devices in camera mode, listed after the hubs in the
    // device-list reply (116): "id", "addr_id", "name", "parameters" (text
    // with "ftpUrl"); "type" 1 is added. None by default.
    Json::Value mobileCameras = Json::Value(Json::arrayValue);
    // The firmware the server offers, one item per device type ("type",
    // "url", "md5", "version_number"); none by default.
    Json::Value firmware = Json::Value(Json::arrayValue);
    // The storage spaces of the storage-space reply (131): "id",
    // "camera_id" (0: bound to none), "plan", "type". None by default.
    Json::Value storageSpaces = Json::Value(Json::arrayValue);
    // The rest of the cloud storage (FakeBackendStorage.cpp): the spaces of
    // purchase groups ("purchaseGroups": storage-space records that name
    // their "group_id" and "product_id"), listed in 131 after the spaces
    // above; the devices' end-to-end-encrypted storage ("e2eeSpaces":
    // "DID", "const_start", "const_plan_id", "motion_start",
    // "motion_plan_id", "end"; the reply to 179); and the status a plan
    // payment (134) gets ("payment": 1 accepted, 0 declined).
    Json::Value purchaseGroups = Json::Value(Json::arrayValue);
    Json::Value e2eeSpaces = Json::Value(Json::arrayValue);
    int payment = 1;
    // The account's server key (16 bytes), under which the heads of its
    // cloud recordings are sealed; the sign-in reply carries it as
    // "accountInfo"."server_key" when set. "" (the default): no account
    // information in the reply (FakeBackendHistory.cpp).
    std::string serverKey;
    // The web server's host (sent as https), the alarm uploads' FTP server
    // and the plan catalogue (135); "" and empty (the defaults): not sent
    // (FakeBackendScript.cpp).
    std::string webDomain;
    std::string ftpServer;
    int ftpPort = 0;
    Json::Value plans = Json::Value(Json::arrayValue);
    // The hub store's side (FakeBackendHubStore.cpp): the sign-in reply's
    // "accountInfo" ("id", "server_key" as hex, "ftp_password",
    // "recording_type"; null: none is sent), the B2 upload address the
    // upload-address request (176) is answered with ("uploadUrl",
    // "authorizationToken"; null: refused with status 0), and the S3 keys
    // of the key request (177: "SecretAccessKey", "AccessKeyId",
    // "UserName", "region", "bucket"; null: refused).
    Json::Value accountInfo;
    Json::Value b2Upload;
    Json::Value s3Keys;
    // A hub program's account (FakeBackendHubProgram.cpp): the recording
    // schedules the schedule list (102) answers ("id", "camera_id", "from"
    // and "to" as "HHMM", "name", "schedule_mask"; none by default; the
    // schedule requests 96, 99 and 100 change them), and, by camera
    // id, the members of a camera record that every connection but the
    // device serving the camera sees in its place (a viewer away from home
    // reaches the camera's own address elsewhere, or not at all).
    Json::Value schedules = Json::Value(Json::arrayValue);
    Json::Value viewerRecords = Json::Value(Json::objectValue);
    // "deviceKeyPerInstall": the device key is kept per install (its
    // address id), as for two computers of one account; false (the
    // default): one key for the account.
    bool deviceKeyPerInstall = false;
    // The account's Z-Wave installation (FakeBackendZWave.cpp):
    // {"controllers":[..],"devices":[..],"icons":[..],"models":[..]} as the
    // server's lists carry them (a device's "parameters" and
    // "custom_config", a model's "mutex" and "parameters" as JSON texts);
    // null (the default): none.
    Json::Value zwave;
    // The account's alarm panel (FakeBackendSecurity.cpp): its arm level
    // (1 disarmed, 2 stay, 3 away) and status (0 steady, 1 exit delay, 2
    // entry delay, 9 alarm), and the PIN its arm and disarm requests must
    // carry. Script member "security": {"armLevel":..,"armStatus":..,
    // "pin":..,"exitDelay":<seconds>,"entryDelay":<seconds>}; the delays go
    // into the "parameters" settings group (a delay of 0 is switched off).
    struct SecurityPanel {
        int armLevel = 1;
        int armStatus = 0;
        std::string pin = "3916";
    };
    SecurityPanel security;
    // The account's settings groups by name, each an object: 53 answers the
    // ones a request asks for (member name: true) as JSON texts, 54 keeps
    // the ones it carries (member name: JSON text of an object). Besides the
    // time zone, which 53 and 54 carry as before. "parameters" holds the
    // alarm delays ("exitDelay", "exitDelayTime", "entryDelay",
    // "entryDelayTime"; on, 30 s each by default).
    std::map<std::string, Json::Value> settingGroups = defaultSettingGroups();
    static std::map<std::string, Json::Value> defaultSettingGroups();
    // The account's scenes and triggers (FakeBackendScenes.cpp), as the
    // scene and trigger lists carry them: a scene's "id", "name" and
    // "parameters" (its operation array as JSON text), a trigger's "id",
    // "name", "scene_id", "is_activated", "type", "object_id" and
    // "parameters" (its condition as JSON text); none by default. With
    // "zwaveDeviceListAtSignIn" false the sign-in reply leaves the device
    // list out, so the client waits for one (a control line sends it).
    Json::Value scenes = Json::Value(Json::arrayValue);
    Json::Value triggers = Json::Value(Json::arrayValue);
    bool zwaveDeviceListAtSignIn = true;

    // A camera of a hub (type 2, the hub's "addr_id" and "hub_id", an RTSP
    // address on loopback; FakeBackendHubMode.cpp).
    static Json::Value hubCamera(uint32_t id, const char* name, const Json::Value& hub, int rtspPort,
                                 const char* path, const char* user, const char* password);

    // "Front door" (type 1, the service's own make, switched on; address
    // id 2001), "Garage" (type 2, an RTSP address on loopback where nothing
    // answers, so the relay carries it; 2002) and "Porch" (type 0, its own
    // RTSP address on loopback; 2003).
    static Json::Value defaultCameras();
    static std::string defaultCameraKey();
    // "Hall hub", activated.
    static Json::Value defaultHubs();
};

// The script's "webDomain", "ftpServer", "ftpPort" and
// "plans", and the replies they go into (FakeBackendScript.cpp); the plan
// list is answered only when the script has plans.
void loadServiceAddresses(const Json::Value& script, Account& account);
// The answer to a recording-list request (82) from the account's
// recordings, as the service's servers query their table: the items of the
// request's camera whose "start_time" lies from "start" to "end" (both
// included, Unix ms), in time order ("ScanIndexForward" false: newest
// first), at most "Limit" of them (0 or none: all), in "data"."Items" with
// their "Count", and, when the limit stopped the query, the key of the
// last item as "LastEvaluatedKey": a page as long as the limit may not be
// all. The request's "tag", "ScanIndexForward", "start" and "end" come back.
Json::Value recordingListAnswer(const Json::Value& recordings, const Json::Value& request);
void addWebAddress(const Account& account, Json::Value& answer);
void addSignInRecords(const Account& account, Json::Value& answer);
bool answerPlanList(const Account& account, Json::Value& answer);
// The notification settings (FakeBackendNotifications.cpp), kept among the
// settings groups under the names 53 asks by ("alert_option",
// "push_option", "notification_option"): the script's
// "notificationSettings" object of those groups; the groups a 53 asks for
// into its answer ("{}" for one never set); the groups a 54 carries under
// its own names ("alertOption", ...), kept (false when it carries none).
void loadNotificationSettings(const Json::Value& script, Account& account);
void addNotificationGroups(const Account& account, const Json::Value& request, Json::Value& answer);
bool keepNotificationGroups(Account& account, const Json::Value& request);

class FakeBackend {
public:
    // Well inside the client's silence time-outs (16 s on the primary link,
    // 21 s on the video connection).
    static constexpr std::chrono::milliseconds kKeepAliveInterval{5000};
    // A live stream nobody keeps alive ends after this, as a camera's relay does.
    static constexpr std::chrono::seconds kStreamAckTimeout{20};
    // Connections the kernel completes before the serve loop accepts them,
    // as deep as the service's servers listen: a server that hangs for
    // minutes still takes the client's reconnects in its backlog instead of
    // leaving them to the kernel's connect retries.
    static constexpr int kListenBacklog = 4096;

    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    // The server's own address: a frame to it is the server's to answer.
    static constexpr uint32_t kServerAddress = 0xFFFFFFFFu;

    // Listens on 127.0.0.1 (port 0: any free one); false when it cannot.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return boundPort; }

    void setAccount(const Account& account);
    // Reads an account script: {"addressId":..,"userId":..,"email":..,"password":..,
    // "cameras":[..],"hubs":[..],"news":[..],"timezone":..,"cameraKey":"<32 hex digits>",
    // "authCode":..,"recordings":[..],"events":[..],"serverKey":"<32 hex digits>","webDomain":..,
    // "ftpServer":..,"ftpPort":..,"plans":[..],"accountInfo":{..},"b2Upload":{..},"s3Keys":{..},
    // "role":..,"users":[..],"loggedInDevices":[..]} (FakeAccountService.h);
    // also "notificationSettings":{..} (FakeBackendNotifications.cpp),
    // "purchaseGroups":[..],"e2eeSpaces":[..],"payment":.. (FakeBackendStorage.cpp);
    // a member left out keeps its current value.
    bool loadAccount(const std::string& jsonText);
    Account currentAccount() const;
    const ServerKey& key() const { return serverKey; }

    // The clip a live request streams (null: none; a start is answered but
    // sends nothing, and only cameras' own relayed video reaches viewers).
    void setLiveClip(std::shared_ptr<const LiveClip> clip);
    // One line per received command ("received 83 request from 1001 to
    // 4294967295, 28 bytes: {...}"; the payload only for the camera
    // commands, sound as its marker). Called on the serve thread.
    void setLogSink(std::function<void(const std::string&)> sink);
    // How long a stream runs without a start or keep-alive request
    // (kStreamAckTimeout by default).
    void setStreamTimeout(std::chrono::milliseconds timeout) { streamTimeoutMs = timeout.count(); }
    // Refuses every stream keep-alive (status 0, code 143) as a relay that
    // no longer holds the stream does; starts are served as before.
    void setRefuseKeepAlives(bool refuse) { refuseKeepAlives = refuse; }
    // Leaves every stream start (command 1) unanswered: no reply and no
    // stream, as a server whose answers come too late does; keep-alives and
    // stops are answered as before.
    void setWithholdStreamStarts(bool withhold) { withholdStreamStarts = withhold; }
    // Leaves every viewer's video-connection sign-in unanswered, as a
    // server whose answers come too late does.
    void setWithholdViewerSignIns(bool withhold) { withholdViewerSignIns = withhold; }
    // Answers every stream control request (start, keep-alive and stop)
    // with a refusal and sends no stream, as a relay that cannot serve the
    // camera does: Code143 a refusal with code 143, NotJson bytes that are
    // not JSON.
    enum class StreamRefusal { None, Code143, NotJson };
    void setRefuseStreams(StreamRefusal refusal) { refuseStreams = refusal; }
    // How a relogin is refused: "status" 0 and nothing else, as a server
    // that fails for a moment answers; with a code beside it; or bytes that
    // are not JSON, as a proxy in front of a failing server answers. With
    // thenClose the server closes the connection a second after answering.
    // With a named server ("server_ip" and "server_port" beside the status,
    // as a service that moved the account answers) the refusal sends the
    // client there; namesItself names this server's own address instead.
    // With servers in turn each refusal names the next of them, from the
    // first again after the last (two servers named in turn, say, or the
    // one in use under two spellings); with portAsText the port is written
    // as a JSON text ("18100") rather than a number.
    struct NamedServer {
        std::string host;
        uint16_t port = 0;
    };
    struct ReloginRefusal {
        int code = 0; // 0: none
        bool notJson = false;
        bool thenClose = false;
        std::string serverHost; // "": no server named
        uint16_t serverPort = 0;
        bool namesItself = false;
        std::vector<NamedServer> inTurn; // replaces serverHost when not empty
        bool portAsText = false;
    };
    // Refuses the next `count` relogins (18) so; each is logged ("refused
    // 18 for a moment"), and each close after one ("closed the connection
    // after refusing 18").
    void refuseRelogins(size_t count) { refuseRelogins(count, ReloginRefusal()); }
    void refuseRelogins(size_t count, ReloginRefusal how) {
        reloginRefusalCode = how.code;
        reloginRefusalNotJson = how.notJson;
        reloginRefusalCloses = how.thenClose;
        {
            std::lock_guard<std::mutex> lock(mutex);
            reloginRefusalServer = how.namesItself ? "127.0.0.1" : how.serverHost;
            reloginRefusalPort = how.serverPort;
            reloginRefusalNamesItself = how.namesItself;
            reloginRefusalInTurn = how.inTurn;
            reloginRefusalTurn = 0;
            reloginRefusalPortAsText = how.portAsText;
        }
        reloginRefusals = count;
    }
    // The next `count` answers to the dispatch request (5) name that
    // server instead of the one setAppServer gave, as a service whose
    // directory points at a server that is down does; each is logged
    // ("named another server in 5").
    void misdirectDispatches(size_t count, const std::string& host, uint16_t port);
    static constexpr std::chrono::milliseconds kCloseAfterRefusal{1000};
    // Live streams running now, and records sent by all streams so far.
    size_t liveStreams() const;
    size_t liveRecordsSent() const;

    // The server the address reply (command 5) names; port 0: none.
    void setAppServer(const std::string& host, uint16_t port);

    // ----- Talk-back sound kept (the camera view's talk tests) -----
    // Every talk packet a viewer sends (command 80, marker 1: an ADTS AAC
    // frame) is appended to the file at `path` ("" keeps none), so a test
    // can decode what reached the camera.
    void setTalkSoundFile(const std::string& path);

    // ----- Relayed video by destination (FakeBackendVideoRoute.cpp) -----
    // Video (84) from a device's video connection goes to the viewer video
    // connections of the session whose primary connection holds its
    // destination address id; video to the test viewer's id (which no
    // connection holds) is kept for the test; video to any other id goes to
    // every viewer, as before.
    static constexpr uint32_t kTestViewerAddress = 0x7E570001u;
    std::vector<WireFrame> testViewerVideo() const;
    // The test viewer's live request (83: 1 start, 2 keep-alive, 3 stop) for
    // a hub's camera, passed to the hub as a viewer's (FakeBackendHubMode.cpp).
    void sendLiveRequestAsTestViewer(uint32_t cameraId, int command);

    // ----- The account's Z-Wave hub (FakeBackendZWave.cpp) -----
    // A Z-Wave push (144) of that kind from the device's hub (kind 1: the
    // first controller's) to every signed-in connection; kind 5 takes the
    // device out of the installation first. False when there is no such
    // device (kinds 5 and 6).
    bool pushZWave(int kind, uint32_t deviceId);
    // Kind 2: the value at the address of the device's value tree set
    // (the node made when missing, its "type" from the value's kind), and
    // the node pushed whole as "data". False when there is no such device.
    bool pushZWaveValue(uint32_t deviceId, int instance, int classId, int index, const Json::Value& value);
    // A device record added to the installation (or put in place of the
    // one of its "id"), then pushed as added (kind 6).
    bool addZWaveDevice(const Json::Value& device);
    // The hub refuses (answers "status" 0 to) every request of that command
    // while set, as the script's "zwave" "refuse" list of commands says.
    void refuseZWave(uint8_t cmd, bool refused);
    // The whole device list as a reply to 150 ("accountDeviceList") to
    // every signed-in connection, as when the client asked for it.
    void sendZWaveDeviceList();

    // ----- The account's Z-Wave controllers (FakeBackendZWaveControllers.cpp) -----
    // The controller check (4 naming a controller's "addr_id"), and at the
    // controller's "addr_id": inclusion (145: learn and adding progress, a
    // new device of a product in the shipped database, node finished),
    // exclusion (146: learn and removing progress, the controller's newest
    // device removed), stop (147), reset (148: the controller's devices
    // go), network update (156) and discovery (162), each logged.
    // The next inclusion or exclusion plays only its learn and progress
    // pushes and then nothing (the client's time-out path).
    void setZWaveControllerSilent(bool silent);
    // A progress push (kind 3) from any hub address, the account's or not.
    void pushZWaveProgress(uint32_t addrId, int command, int state);
    // ----- The account's alarm panel (FakeBackendSecurity.cpp) -----
    // "entry": an armed panel starts its entry delay (then sounds the
    // alarm), "alarm": it sounds the alarm now, "disarm": back to disarmed,
    // "pair L S": it reports arm level L and arm status S, whatever they are.
    // False when the panel cannot (not armed, an unknown word).
    bool triggerSecurity(const std::string& what);
    Account::SecurityPanel securityPanel() const;

    // ----- The account's cloud storage (FakeBackendStorage.cpp) -----
    // The server's answer to a storage request (131 to 134, 128, 129, 179),
    // the account changed as the service changes it; null for any other
    // command. An accepted purchase also leaves the store's purchase result
    // (142) in `pushed`, which follows the reply.
    Json::Value answerStorageRequest(uint8_t cmd, const Json::Value& request, Json::Value* pushed);
    // The answer of the server (or, through it, of the account's hub) to a
    // scene or trigger request (97, 98, 101, 103-108), a Z-Wave list request
    // (149, 150, 160, 161), a request the hub takes (152, 153) or a
    // controller's command (145-148, 156, 162 at its "addr_id") sent to
    // `destination`,
    // the account changed as when it comes on a connection; the pushes that
    // follow are queued for the signed-in connections. Null for any other
    // request, as no one answers it. Any thread.
    Json::Value answerZWaveRequest(uint8_t cmd, uint32_t destination, const Json::Value& request);

    // Test controls.
    // The server's error code 3 (signed out of this server) as a plain frame.
    void sendSignOut();
    void dropConnections();
    void sendRawToAll(const std::string& bytes);
    void sendFrameToAll(const WireFrame& frame);
    // A change of the account's devices made elsewhere (another client, the
    // service's own pages): its notice (command 64, {"type", "info"}) to
    // every signed-in connection, under its key, as after a change sent
    // here (FakeBackendNotices.cpp). Sent from the serve thread.
    void pushAccountNotice(const std::string& type, const Json::Value& info);
    // A plain frame to every connection whose viewer login was accepted.
    void sendFrameToViewers(const WireFrame& frame);
    // The frames of one command received so far (the hub store's 0, 65,
    // 67 and 87 among them), oldest first.
    std::vector<WireFrame> receivedOf(uint8_t cmd) const;
    // The "status" every video login is answered with; 0 (the default)
    // checks the login against the sessions and answers 1 or 0.
    void setVideoLoginAnswer(int status);
    // The "status" the opening frame of an alarm clip (67) is answered with
    // (1, the default: accepted; anything else refuses it).
    void setFtpFileAnswer(int status) { ftpFileAnswer = status; }
    // How long a connection stays without bytes from the server before it
    // gets a keep-alive byte; zero sends none.
    void setKeepAliveInterval(std::chrono::milliseconds interval);
    size_t keepAlivesSent() const { return keepAlivesOut.load(); }
    // Waits until at least `count` keep-alive bytes have been written, or
    // the deadline passes; woken by each write. True when they were.
    bool waitForKeepAlives(size_t count, std::chrono::milliseconds deadline) const;
    size_t videoLoginsAccepted() const;
    std::vector<WireFrame> received() const;
    size_t keepAlivesReceived() const;
    // Bytes that broke the framing (not a frame start, bad crypto byte or
    // length, checksum): a frame sent half or interleaved shows here.
    size_t streamFaults() const;
    size_t connectionsAccepted() const { return accepted.load(); }
    // Frames forwarded to another connection by their destination.
    size_t framesRouted() const { return routed.load(); }
    // The account side of the sign-in screens (FakeAccountService.h).
    FakeAccountService& signInAccount() { return *accountService; }
    // The registration and application servers of the service keep one
    // account record: a device key or registration made through one is
    // seen by the other. Called before start().
    void shareAccountWith(const FakeBackend& other) { accountService = other.accountService; }

    // ----- Answers lost while the link holds (FakeLostAnswers.h) -----
    // The answers this server leaves unsent: its own (every command,
    // the sign-in's and relogin's too) and those of a device it passes on
    // to the requester. Each is a line "lost the answer to <cmd>", with
    // the count still to lose. Any thread.
    LostAnswers& lostAnswers() { return *lostAnswerList; }
    // The servers of one service lose from one list. Called before start().
    void shareLostAnswersWith(const FakeBackend& other) { lostAnswerList = other.lostAnswerList; }

private:
    enum class Role { Primary, Camera, Viewer };
    struct Connection {
        int fd = -1;
        WireReader reader;
        std::string aesKey;
        Role role = Role::Primary;
        std::string socketId; // the session it signed in or logged in with
        uint32_t videoSequence = 0; // of the video frames it was sent
        bool broken = false;  // a write failed or stalled: closed on the next pass
        std::chrono::steady_clock::time_point lastWrite; // of anything from the server
        uint32_t addressId = 0; // from an accepted sign-in; 0: none (FakeBackendRouting.cpp)
        bool closing = false;   // closed at closeAt (a refused relogin's)
        std::chrono::steady_clock::time_point closeAt;
    };
    struct Stream {
        std::string socketId;
        uint32_t cameraId = 0;
        uint32_t cameraAddress = 0;
        LiveStream live;
        std::chrono::steady_clock::time_point lastAck;
    };
    struct Session {
        int userId = 0;
        std::string aesKey;
    };
    enum class Audience { All, Viewers };
    void serve();
    // How long the serve loop may wait for its sockets before a timed duty
    // is due: a live stream's next records, a keep-alive, the security
    // panel's timed change; at most kIdleWait when none is. Work queued by
    // another thread wakes the loop through wakeFd (wake()).
    int millisUntilNextDuty() const;
    void wake() const;
    static constexpr std::chrono::milliseconds kStreamTick{20};
    static constexpr std::chrono::milliseconds kIdleWait{250};
    void handle(Connection& connection, const WireFrame& frame);
    void videoLogin(Connection& connection, const WireFrame& frame);
    // Answers the home page's and the settings page's commands; false for any other.
    bool answerHome(uint8_t cmd, const Json::Value& request, Json::Value* answer);
    // The camera view's commands; false for any other.
    bool answerCamera(const WireFrame& frame, const Json::Value& request, Json::Value* answer);
    void playRequest(Connection& connection, const WireFrame& frame, const Json::Value& request);
    void logReceived(const WireFrame& frame) const;
    void sendStreams();
    // The stream signal to the session's primary connections; the stream ends.
    void signalStreamEnd(const Stream& stream);
    void relayVideo(const Connection& from, const WireFrame& frame);
    // The answer comes from source: 0, the server itself, or the address
    // id of the device the request was for.
    void reply(Connection& connection, const WireFrame& request, uint8_t crypto,
               const std::string& payload, uint32_t source = 0);
    void sendKeepAlives();
    // Writes to one connection and notes the time (serve thread).
    static bool sendTo(Connection& connection, const std::string& bytes);
    // Waits for room while the socket is full, at most kWriteStall in all.
    static bool writeAll(int fd, const std::string& bytes);
    static constexpr std::chrono::milliseconds kWriteStall{5000};

    // Address ids and routing by destination (FakeBackendRouting.cpp),
    // all on the serve thread.
    // The address id the registration server gives the install whose
    // address request this is.
    uint32_t registeredAddress(const Account& current, const Json::Value& request);
    // After an accepted sign-in: the connection takes the id its frame came from.
    void takeAddress(Connection& connection, const WireFrame& signIn, const Account& current);
    // Forwards a frame addressed to another connection, or answers a
    // storage request to nobody; false when the frame is the server's own.
    bool route(Connection& from, const WireFrame& frame);
    uint32_t freshAddress(const Account& current);
    bool addressInUse(const Account& current, uint32_t id) const;
    std::map<std::string, uint32_t> registrations; // by public key
    uint32_t nextFreshAddress = 0x10000;
    std::atomic<size_t> routed{0};

    ServerKey serverKey;
    Account account;
    std::shared_ptr<FakeAccountService> accountService = std::make_shared<FakeAccountService>();
    // Whether the answer to cmd about to go out is lost, said in the log
    // (any thread, the mutex held or not: the sink is read under lostMutex).
    bool losesAnswer(uint8_t cmd) const;
    std::shared_ptr<LostAnswers> lostAnswerList = std::make_shared<LostAnswers>();
    mutable std::mutex lostMutex; // with lostSink
    std::shared_ptr<const std::function<void(const std::string&)>> lostSink;
    int listenFd = -1;
    uint16_t boundPort = 0;
    std::atomic<bool> running{false};
    int wakeFd = -1; // an eventfd: queued work for the serve loop
    std::atomic<bool> dropRequested{false};
    std::atomic<size_t> accepted{0};
    std::atomic<int64_t> keepAliveMs{kKeepAliveInterval.count()};
    std::atomic<bool> refuseKeepAlives{false};
    std::atomic<bool> withholdStreamStarts{false};
    std::atomic<bool> withholdViewerSignIns{false};
    std::atomic<StreamRefusal> refuseStreams{StreamRefusal::None};
    std::atomic<size_t> reloginRefusals{0}; // see refuseRelogins
    std::atomic<int> reloginRefusalCode{0};
    std::atomic<bool> reloginRefusalNotJson{false};
    std::atomic<bool> reloginRefusalCloses{false};
    std::atomic<int64_t> streamTimeoutMs{std::chrono::milliseconds(kStreamAckTimeout).count()};
    std::atomic<int> ftpFileAnswer{1};
    std::atomic<size_t> keepAlivesOut{0};
    mutable std::mutex keepAliveMutex; // with keepAliveWritten: the writes' wake-up
    mutable std::condition_variable keepAliveWritten;
    std::thread thread;
    mutable std::mutex mutex; // guards connections' output queue, outbox, log
    std::vector<std::pair<Audience, std::string>> outbox;
    std::list<Connection> connections; // serve thread
    std::map<std::string, Session> sessions; // serve thread, by socket id
    int videoLoginAnswer = 0; // mutex
    size_t videoLogins = 0;   // mutex
    std::vector<WireFrame> log;
    size_t keepAlives = 0;
    size_t faults = 0; // mutex
    uint32_t sequence = 0;
    std::string appServerHost; // mutex
    uint16_t appServerPort = 0; // mutex
    std::string reloginRefusalServer; // mutex: see ReloginRefusal ("": none)
    uint16_t reloginRefusalPort = 0;  // mutex
    bool reloginRefusalNamesItself = false; // mutex
    std::vector<NamedServer> reloginRefusalInTurn; // mutex
    size_t reloginRefusalTurn = 0;                 // mutex: the next of them to name
    bool reloginRefusalPortAsText = false;         // mutex
    size_t misdirectedDispatches = 0; // mutex: see misdirectDispatches
    std::string misdirectHost;        // mutex
    uint16_t misdirectPort = 0;       // mutex
    std::string region; // mutex
    std::shared_ptr<const LiveClip> liveClip; // mutex
    std::shared_ptr<const std::function<void(const std::string&)>> logSink; // mutex
    std::list<Stream> streams; // serve thread
    size_t streamCount = 0;    // mutex
    size_t recordsSent = 0;    // mutex
    // The recordings' account members (FakeBackendHistory.cpp): the script's
    // "serverKey" (32 hex digits; false when it is not), and the sign-in
    // reply's account information.
    static bool loadHistoryMembers(const Json::Value& script, Account& loaded);
    static void decorateHistorySignIn(const Account& current, Json::Value& answer);
    // The hub store's commands (FakeBackendHubStore.cpp): the account
    // script's members, the sign-in's "accountInfo", and the answers to
    // 176 and 177 (with the request's sequence number, which the client
    // matches); false for any other frame.
    static bool loadHubStore(const Json::Value& script, Account& loaded);
    void addAccountInfo(const Account& current, Json::Value& signInAnswer) const;
    // The alarm panel's state as every sign-in reply carries it: "panel"
    // "status", a JSON text of "arm_level" and "arm_status".
    static void addPanelStatus(const Account& current, Json::Value& signInAnswer);
    bool answerHubStore(Connection& connection, const WireFrame& frame, const Account& current);
    // A device in camera mode (FakeBackendCameraMode.cpp), serve thread:
    // the own camera in the "modeInfo" of a mode-2 sign-in or mode switch
    // (nothing for another mode); the answers to the
    // device's own camera edits, live notices and events (false for others).
    void cameraModeSignIn(const Connection& connection, const Account& current, Json::Value& answer);
    bool answerCameraMode(const Connection& connection, const WireFrame& frame, const Json::Value& request,
                          Json::Value* answer);
    Json::Value cameraModeRecord;   // the device's own camera, as last sent
    uint32_t cameraModeAddress = 0; // the device's connection's address id
    // The talk-back sound kept (FakeBackendTalk.cpp).
    void keepTalkSound(const std::string& sound); // with mutex held
    std::string talkSoundPath;                      // mutex
    // Video routed by destination; false leaves it to the relay to all viewers.
    bool routeVideo(const Connection& from, const WireFrame& frame); // serve thread
    std::vector<WireFrame> testViewerFrames;                          // mutex
    // Hub mode (FakeBackendHubMode.cpp), serve thread unless said.
    void addHubModeInfo(const Account& current, const Connection& connection, Json::Value& answer) const;
    Connection* hubServing(const Account& current, uint32_t cameraId, Json::Value* record);
    // A viewer's 83 for a hub's camera to the hub; false when no signed-in
    // hub serves the camera.
    bool passLiveRequest(uint32_t viewerAddress, const WireFrame& frame, const Json::Value& request,
                         const Account& current);
    void sendTestViewerRequests();
    // A hub program's account (FakeBackendHubProgram.cpp), serve thread:
    // the script's "schedules" and "viewerRecords", the answers of the
    // schedule list and of the schedule add, change and delete, kept in the
    // account (false for any other command), and the records of a camera
    // list (a 36 answer's "list", a sign-in's or mode switch's
    // "modeInfo"."cameraList") as the connection is to see them.
    static bool loadHubProgram(const Json::Value& script, Account& loaded);
    bool answerSchedules(const Account& current, uint8_t cmd, const Json::Value& request, Json::Value* answer);
    void showViewerRecords(const Connection& connection, const Account& current, Json::Value& answer) const;
    // With the account's "deviceKeyPerInstall", the device authorisation's
    // key is kept for the install that sent it, and a sign-in carries the
    // key of its own install in "authInfo", or none.
    void noteDeviceKey(const Connection& connection, const WireFrame& frame, const Json::Value& request);
    void deviceKeyOfInstall(const Connection& connection, const Account& current, Json::Value& answer) const;
    std::map<uint32_t, std::string> deviceKeys; // by address id, serve thread
    std::vector<std::pair<uint32_t, int>> testViewerRequests; // mutex
    // After an accepted change sent to the server, its notice to the
    // signed-in connections (FakeBackendNotices.cpp), serve thread.
    void pushChangeNotice(const WireFrame& frame, const Json::Value& request, const Json::Value& answer);
    void sendNoticeToSignedIn(const Json::Value& notice); // serve thread
    void sendAccountNotices();                            // serve thread
    std::vector<Json::Value> accountNotices;              // mutex
    // The cameras' SD cards, by address id (FakeBackendCard.cpp), with mutex held.
    std::string cardReport(uint32_t cameraAddress) const;
    void formatCard(uint32_t cameraAddress);
    std::set<uint32_t> formattedCards; // mutex
    // A hub's settings (114) to the server or to a hub of the account that
    // no connection holds, and the hub record request (115) to the server
    // (FakeBackendHubEdit.cpp), serve thread; false for any other frame.
    bool answerHubSettings(Connection& connection, const WireFrame& frame);
    // The Z-Wave installation (FakeBackendZWave.cpp), serve thread unless
    // said: the script's "zwave", the sign-in's lists, the answers to 149,
    // 150, 160 and 161 to the server (false for any other frame), and the
    // queued pushes sent.
    static bool loadZWave(const Json::Value& script, Account& loaded);
    void addZWaveSignIn(const Account& current, Json::Value& answer) const;
    bool answerZWave(Connection& connection, const WireFrame& frame);
    // The answer to 149, 150, 160 or 161; null without an installation (but 150).
    Json::Value zwaveListAnswer(uint8_t cmd, const Json::Value& request);
    void sendZWavePushes();
    // The frame to every signed-in primary connection, each under its key
    // and with its address id as the destination. Serve thread.
    void sendToSignedIn(WireFrame frame);
    // The controllers' commands (FakeBackendZWaveControllers.cpp); false
    // for any other frame.
    bool answerZWaveController(Connection& connection, const WireFrame& frame);
    // The answer of the controller at addrId to its command, or of the
    // server to the controller check (4); null when addrId is no controller.
    Json::Value controllerAnswer(uint8_t cmd, uint32_t addrId, bool check);
    static bool isZWaveControllerCommand(uint8_t cmd);
    bool zwaveControllerSilent = false; // mutex
    uint32_t zwaveNewDevices = 0;       // mutex: devices the inclusions added
    // The alarm panel (FakeBackendSecurity.cpp): the script's "security";
    // the answers to 49 to 52 and to 53 and 54 naming a settings group
    // (false for any other frame), serve thread; the delays run on the
    // serve thread's clock and every change is pushed (48).
    static bool loadSecurity(const Json::Value& script, Account& loaded);
    bool answerSecurity(Connection& connection, const WireFrame& frame);
    void runSecurityPanel();
    // Sets the panel's pair (mutex held); a later status after `seconds`
    // (negative: none).
    void setSecurityState(int armLevel, int armStatus, int nextStatus, int seconds);
    bool securityChanged = false;                             // mutex: a push is due
    int securityNextStatus = -1;                              // mutex
    std::chrono::steady_clock::time_point securityDeadline;  // mutex
    // The scenes and triggers (FakeBackendScenes.cpp), serve thread: the
    // script's "scenes", "triggers" and "zwaveDeviceListAtSignIn", the
    // answers to 97, 98, 101, 103-108 to the server (false for any other
    // frame; a scene run sets each Z-Wave operation's value on the hub,
    // which pushes it), and the device list held back from a sign-in.
    static bool loadScenes(const Json::Value& script, Account& loaded);
    // The script's "purchaseGroups", "e2eeSpaces" and "payment", and the
    // storage requests to the server (FakeBackendStorage.cpp; false for any
    // other frame), serve thread.
    static bool loadStorage(const Json::Value& script, Account& loaded);
    bool answerStorage(Connection& connection, const WireFrame& frame);
    bool answerScenes(Connection& connection, const WireFrame& frame);
    static bool isSceneCommand(uint8_t cmd);
    Json::Value sceneAnswer(uint8_t cmd, const Json::Value& request);
    void holdZWaveDeviceList(const Account& current, Json::Value& answer) const;
    void sendZWaveLists();
    std::vector<std::string> zwaveListsOut; // mutex: 150 payloads to send
    // The account's Z-Wave hub answering the requests that reach it
    // (FakeBackendZWaveValues.cpp), serve thread: a request addressed to a
    // controller's "addr_id" that no connection holds, or one to the server
    // naming a device of the installation by "deviceId", goes to the hub of
    // that controller or device; false for any other frame, and for a
    // command the hub does not take (it then falls through as before).
    struct ZWaveHubRequest {
        Connection& connection;
        const WireFrame& frame;
        Json::Value request; // the parsed payload
        uint32_t hub = 0;    // the addr_id of the hub that takes it
        bool toServer = false;
    };
    bool answerZWaveHub(Connection& connection, const WireFrame& frame);
    // The hub a request to that destination reaches (see above); false: none.
    bool zwaveHubOf(const Json::Value& request, uint32_t destination, uint32_t* hub);
    // The hub's answers, mutex not held: a value set (152; the value pushed
    // by pushSetZWaveValue when the answer took it) and a device saved (153).
    Json::Value setZWaveValue(uint32_t hub, const Json::Value& request);
    void pushSetZWaveValue(const Json::Value& request, const Json::Value& answer);
    Json::Value saveZWaveDevice(uint32_t hub, const Json::Value& request);
    bool answerZWaveFailedNode(ZWaveHubRequest& hubRequest); // 154 and 155 (FakeBackendZWaveConfig.cpp)
    void replyZWaveHub(const ZWaveHubRequest& hubRequest, const Json::Value& answer);
    bool zwaveRefuses(uint8_t cmd) const; // mutex held
    // One line to the log sink (any thread).
    void logLine(const std::string& line) const;
    std::vector<std::pair<uint32_t, std::string>> zwavePushes; // mutex: hub address, payload
};

} // namespace fakeserver
