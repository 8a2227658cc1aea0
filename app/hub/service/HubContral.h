// HubContral, the device-side service of camera mode (2) and hub mode (3):
// it answers the viewers' live requests that arrive as server frames (83),
// keeps the hub's LAN cameras and, in camera mode, this computer's own
// camera recording into their cloud recording caches, holds camera alarms
// for the hub screen, raises and lowers the siren overlay on the security
// status (48), takes hub settings from a viewer (114), hands upload
// addresses to the recorders (176) and, in camera mode, runs the local video
// server on TCP 18080. It owns every stream client it makes.
//
//     HubContral::getInstance();   // camera-mode page or hub screen, main thread
//     ... the 0.1 s tick and the frame handler run on the main thread ...
//     HubContral::Destory();       // leaving the mode
//
// Threads: getInstance (the first, creating call), init, the tick, the
// registries, the frame handler and Destory run on the main thread; the
// client lists belong to it and take no lock. Detector, FTP and
// peer-to-peer threads reach the service only through the static entry
// points below (onRunning): they never create it, and once Destory has
// begun they find it gone. m_alarmMutex guards the alarm list only.
//
// Teardown stops the local video server (joined, about 100 ms), the tick
// and the frame subscriptions on the main thread, then hands the service to a
// reaper thread, which waits for the other threads' calls under way, asks
// every stream client to stop at once and then deletes them and the
// service; each client's thread ends within its own bounded steps (FFmpeg's
// interrupt check, a slot read, the 5 s wait for a stream head, a socket
// time-out), so the main thread waits for none of them. waitForTeardown
// lets tests and the program's exit wait for the reapers.
//
// Camera credentials never reach a log line or a viewer: LAN addresses are
// built from the account's camera record (hubCameraStreamUrl) and logged
// only through streamUrlForLog.
#pragma once

#include "app/hub/store/CloudCache.h"
#include "app/net/Reply.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class ConstRecordingClient;
class EncryptVideoB2Client;
class EncryptVideoClient;
class LocalRecordingClient;
class LocalVideoServer;
class RecordingClient;

namespace tess {
class Scheduler;
}

// One held alarm.
struct CameraAlarmData {
    uint32_t nCameraId = 0;
    float fRemainTime = 0.0f; // seconds the alarm is still held
};

class HubContral final {
public:
    static constexpr float kTickInterval = 0.1f;          // seconds
    static constexpr const char* kTickKey = "HubContralupdateData";
    static constexpr float kRecordCheckInterval = 2.0f;   // seconds
    static constexpr float kAlarmHold = 3.0f;             // seconds
    static constexpr float kTalkIdleLimit = 15.0f;        // seconds of status 1 with an empty queue
    static constexpr float kTalkStartLimit = 10.0f;       // seconds of status 0
    static constexpr int kStorageQuotaMiB = 100;
    static constexpr size_t kMaxHubNameBytes = 64;        // a viewer's hub name (114)

    // The instance; the first call on the main thread creates it and runs
    // init. Off the main thread it never creates one: null while none runs.
    static HubContral* getInstance();
    // The running instance, or null (never creates).
    static HubContral* getRunningInstance();
    // Deletes the instance, if any (main thread).
    static void Destory();
    // Waits until every teardown's reaper has deleted its clients, at most
    // `seconds`; true when none is left.
    static bool waitForTeardown(double seconds);
    // The thread that may create the service (the registration's, by default
    // the first caller's).
    static void setMainThread(std::thread::id id);

    bool init();
    void update(float dt);
    // The one entry of the service's subscriptions (made by init): a
    // viewer's live request (83, type 0), the security status (48), a
    // viewer's hub settings (114, type 0) and an upload address (176).
    void onServerFrameEvent(const netlink::Reply& frame);

    // ----- Registries (main thread, no lock) -------------------------------
    EncryptVideoClient* getVideoClient(uint32_t cameraId);
    void removeVideoClient(uint32_t cameraId);
    void stopVideoClient2(uint32_t cameraId);
    EncryptVideoB2Client* getVideoB2ClientByCameraId(uint32_t cameraId);

    // ----- Recording control (main thread) ---------------------------------
    void startRecordingByCameraId(uint32_t cameraId);
    void stopRecordingByCameraId(uint32_t cameraId);
    bool getIsRecording(uint32_t cameraId);
    void resetBitrateRatio();

    // ----- Alarms and detection events -------------------------------------
    // Any thread: holds the camera's alarm for 3.0 s.
    void pushCameraAlarm(uint32_t cameraId);
    // Main thread: whether the camera is in alarm now (*out gets the record).
    bool getCameraAlarmData(uint32_t cameraId, CameraAlarmData* out = nullptr);
    // Detector threads: mark motion on the own camera's recorder when its
    // alert type asks for that kind of event.
    void motionEvent();
    void soundEvent();
    void peopleEvent();
    // Main thread: marks motion on a LAN camera's recorder.
    void ftpMotionEvent(uint32_t cameraId);

    // ----- Peer-to-peer play (the transport's receive thread) --------------
    void startP2PPlay();
    void p2pPlayAck();
    void stopP2PPlay();

    // Runs use(service) while the service runs and its teardown has not
    // begun; the teardown's reaper waits for a call under way before it
    // ends the clients. The detector, FTP and peer-to-peer threads enter
    // only this way. False when none runs.
    static bool onRunning(const std::function<void(HubContral&)>& use);

    // Inspection (main thread; tests).
    size_t videoClientCount() const { return m_listVideoClient.size(); }
    size_t retiringClientCount() const { return m_listDelVideoClient.size(); }
    size_t recorderCount() const { return m_listVideoB2Client.size(); }
    RecordingClient* ownRelayClient() const { return m_pRecordingClient; }
    ConstRecordingClient* ownRecorder() const { return m_pConstRecordingClient.load(); }
    LocalVideoServer* videoServer() const { return m_pVideoServer.get(); }
    size_t alarmCount();

private:
    HubContral();
    ~HubContral();
    HubContral(const HubContral&) = delete;
    HubContral& operator=(const HubContral&) = delete;

    // Teardown: the main thread's part (video server, tick, bus, video
    // connection), then on the reaper the wait for the other threads' calls
    // and the end of every client.
    void closeOnMainThread();
    void waitForCallers();
    void endClients();
    void markOwnMotion(bool (*wanted)(int alertType));
    void recordingCheck();
    void talkBackWatchdog(float dt);
    // Frames (HubContralFrames.cpp).
    void liveRequest(const netlink::Reply& frame);
    void startLive(const netlink::Reply& frame, uint32_t cameraId);
    void securityStatus(const netlink::Reply& frame);
    void hubSettings(const netlink::Reply& frame);
    void uploadAddress(const netlink::Reply& frame);
    void replyServed(uint8_t cmd, uint32_t destination);

    static std::atomic<HubContral*> m_pHubContral;

    std::list<EncryptVideoClient*> m_listVideoClient;
    std::list<EncryptVideoClient*> m_listDelVideoClient;
    std::list<EncryptVideoB2Client*> m_listVideoB2Client;
    std::list<CameraAlarmData> m_listCameraAlarm; // m_alarmMutex
    std::mutex m_alarmMutex;
    // Made and used by the peer-to-peer entry points only (under the
    // service's entry lock), deleted by the teardown.
    LocalRecordingClient* m_pLocalRecordingClient = nullptr;
    // Made by the tick, read by detector threads: set once, never replaced.
    std::atomic<ConstRecordingClient*> m_pConstRecordingClient{nullptr};
    RecordingClient* m_pRecordingClient = nullptr;
    float m_fRecordCheckTime = 0.0f;
    float m_fAudioIdleTime = 0.0f;
    int m_nAudioStatus = 0;
    // Camera mode's local video server, in place of the original's thread
    // handle: stopped and joined by the teardown.
    std::unique_ptr<LocalVideoServer> m_pVideoServer;
    int m_activeCalls = 0; // m_callsLock: onRunning calls under way
    std::mutex m_callsLock;
    std::condition_variable m_callsDone;
    tess::Scheduler* m_scheduler = nullptr;            // the tick's, not owned
    // The frames the service hears, from init to the main thread's part of
    // the teardown.
    netlink::Subscriptions m_frames;
};
