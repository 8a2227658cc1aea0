// The hub service's instance, start-up, tick, registries and teardown.
#include "app/hub/service/HubContral.h"

#include "app/account/AccountData.h"
#include "app/hub/HubRegistry.h"
#include "app/cameramode/CameraController.h"
#include "app/hub/stream/CloudRecorder.h"
#include "app/hub/stream/ConstRecordingClient.h"
#include "app/hub/service/HubOwnRecords.h"
#include "app/hub/stream/LocalRecordingClient.h"
#include "app/hub/localvideo/LocalVideoServer.h"
#include "app/hub/stream/RecordingClient.h"
#include "app/hub/store/RecordingStore.h"
#include "app/hub/stream/RelayClient.h"
#include "app/net/ConnectState.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/Session.h"
#include "app/platform/AudioController.h"
#include "engine/base/Director.h"
#include "engine/base/JoiningThread.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

#include <chrono>
#include <condition_variable>

namespace {

// The entry lock of the other threads' calls (onRunning) and of the
// instance's publication and withdrawal.
std::mutex& entryLock() {
    static std::mutex lock;
    return lock;
}

// A default-constructed id stands for "no thread named yet"; getInstance tests for exactly that
// value before it takes the caller as owner.
std::atomic<std::thread::id>& mainThread() {
    static std::atomic<std::thread::id> id{};
    return id;
}

// Reapers that still delete a torn-down service's clients.
struct ReaperCount {
    std::mutex lock;
    std::condition_variable done;
    int running = 0; // lock
};

ReaperCount& reapers() {
    static ReaperCount* count = new ReaperCount(); // outlives every reaper, also at exit
    return *count;
}

// The clients a teardown hands over.
struct ClientsToEnd {
    std::list<EncryptVideoClient*> relays;
    std::list<EncryptVideoB2Client*> recorders;
    RecordingClient* ownRelay = nullptr;
    LocalRecordingClient* ownPeer = nullptr;
    ConstRecordingClient* ownRecorder = nullptr;
};

// Asks every client to stop first, so their threads end side by side, then
// deletes them (each destructor joins its thread).
void endClients(ClientsToEnd* clients) {
    // The stop calls need the null tests for the three single clients; the deletes below do not,
    // as deleting a null pointer does nothing.
    for (EncryptVideoClient* relay : clients->relays) {
        relay->stop();
    }
    if (clients->ownRelay != nullptr) {
        clients->ownRelay->stop();
    }
    if (clients->ownPeer != nullptr) {
        clients->ownPeer->stop();
    }
    if (clients->ownRecorder != nullptr) {
        clients->ownRecorder->stop();
    }
    for (EncryptVideoClient* relay : clients->relays) {
        delete relay;
    }
    delete clients->ownRelay;
    delete clients->ownPeer;
    delete clients->ownRecorder;
    for (EncryptVideoB2Client* recorder : clients->recorders) {
        delete recorder;
    }
}

// Called on the main thread before the reaper's thread starts, so a waitForTeardown right after
// Destory finds the count already raised and does not return early.
void reaperStarted() {
    std::lock_guard<std::mutex> hold(reapers().lock);
    ++reapers().running;
}

void reaperEnded() {
    ReaperCount& count = reapers();
    std::lock_guard<std::mutex> hold(count.lock);
    --count.running;
    count.done.notify_all();
}

// One teardown's thread; `finished` is set as its last step.
struct Reaper {
    // Written by the reaper's own thread and read by a later teardown on another, hence atomic.
    std::atomic<bool> finished{false};
    tess::JoiningThread thread; // last: joined before the flag goes
};

// The reapers' threads. A finished one is joined by the next teardown; the
// rest are joined at exit, before the objects their clients use are
// destroyed (this holder is made after them, so it goes first).
struct ReaperThreads {
    std::mutex lock;
    std::list<std::unique_ptr<Reaper>> reapers; // lock
    ~ReaperThreads() {
        // Clearing the list joins each thread while the lock is held. That cannot deadlock on this
        // lock, because the thread body in Destory does not take it.
        std::lock_guard<std::mutex> hold(lock);
        reapers.clear();
    }
};

ReaperThreads& reaperThreads() {
    static ReaperThreads threads;
    return threads;
}

} // namespace

std::atomic<HubContral*> HubContral::m_pHubContral{nullptr};

void HubContral::setMainThread(std::thread::id id) { mainThread().store(id); }

HubContral* HubContral::getRunningInstance() { return m_pHubContral.load(); }

HubContral* HubContral::getInstance() {
    if (HubContral* running = m_pHubContral.load()) {
        return running;
    }
    // With no thread named by setMainThread, the first caller becomes the owner. From then on
    // another thread gets null whenever no service runs.
    std::thread::id owner = mainThread().load();
    if (owner == std::thread::id()) {
        owner = std::this_thread::get_id();
        mainThread().store(owner);
    }
    if (owner != std::this_thread::get_id()) {
        return nullptr; // a detector, FTP or peer-to-peer thread: never creates
    }
    // The instance is published before init, so a getInstance call made during init returns this
    // object instead of creating a second one. The entry lock is released first: it is not
    // recursive, and code run by init may need it.
    HubContral* service = new HubContral();
    {
        std::lock_guard<std::mutex> hold(entryLock());
        m_pHubContral.store(service);
    }
    // The result is not looked at: a video server that fails to start leaves the rest of the
    // service running.
    service->init();
    return service;
}

void HubContral::Destory() {
    HubContral* service = nullptr;
    {
        // Calls of other threads that begin after this find no service.
        std::lock_guard<std::mutex> hold(entryLock());
        // Taking the pointer and clearing it is one step, so a second Destory finds null and
        // returns without starting another reaper.
        service = m_pHubContral.exchange(nullptr);
    }
    if (service == nullptr) {
        return;
    }
    tess::log("HubContral: the hub service ends");
    // Must come before the reaper starts. The client lists have no lock, so the tick and the frame
    // handler have to be ended before another thread empties those lists.
    service->closeOnMainThread();
    reaperStarted();
    ReaperThreads& threads = reaperThreads();
    std::lock_guard<std::mutex> hold(threads.lock);
    // Removing an entry joins its thread, which is quick here: setting the flag was the last thing
    // that thread did.
    threads.reapers.remove_if([](const std::unique_ptr<Reaper>& reaper) { return reaper->finished.load(); });
    auto reaper = std::make_unique<Reaper>();
    // The Reaper lives on the heap, so this address stays good when the unique_ptr is moved into
    // the list below.
    Reaper* self = reaper.get();
    // The order matters: callers still inside may use the clients, and the clients must be gone
    // before the service that held them is deleted. The count falls before the flag is set, so
    // waitForTeardown may return while this thread has still to finish; the Reaper outlives that
    // step because its destructor joins.
    self->thread.start([service, self](const std::atomic<bool>&) {
        service->waitForCallers();
        service->endClients();
        delete service;
        reaperEnded();
        self->finished.store(true);
    });
    threads.reapers.push_back(std::move(reaper));
}

bool HubContral::onRunning(const std::function<void(HubContral&)>& use) {
    HubContral* service = nullptr;
    {
        // Reading the pointer and raising the call count happen under one hold of the entry lock.
        // Destory therefore either withdraws the service first, and this returns false, or comes
        // later, and its reaper sees the raised count and waits.
        std::lock_guard<std::mutex> hold(entryLock());
        service = m_pHubContral.load();
        if (service == nullptr) {
            return false;
        }
        std::lock_guard<std::mutex> calls(service->m_callsLock);
        ++service->m_activeCalls;
    }
    // Runs with neither lock held, so several threads can be inside at once and a long call does
    // not block Destory.
    use(*service);
    std::lock_guard<std::mutex> calls(service->m_callsLock);
    --service->m_activeCalls;
    // Notified with the lock still held: the reaper cannot wake, delete the service and destroy
    // this condition variable before the notify is done.
    service->m_callsDone.notify_all();
    return true;
}

void HubContral::waitForCallers() {
    // The service has been withdrawn by now, so no new call can raise the count; it can only fall
    // to 0.
    std::unique_lock<std::mutex> calls(m_callsLock);
    m_callsDone.wait(calls, [this] { return m_activeCalls == 0; });
}

bool HubContral::waitForTeardown(double seconds) {
    ReaperCount& count = reapers();
    std::unique_lock<std::mutex> hold(count.lock);
    // Gives the condition's value at the end, so running out of time returns false unless the last
    // reaper ended just then.
    return count.done.wait_for(hold, std::chrono::duration<double>(seconds), [&] { return count.running == 0; });
}

HubContral::HubContral() = default;

bool HubContral::init() {
    tess::log("HubContral: the hub service starts");
    m_fAudioIdleTime = 0.0f;
    AccountData* account = AccountData::getInstance();
    const hub::HubRegistry& hooks = hub::registry();
    netlink::Session& session = netlink::session();

    // The local video server runs in camera mode only.
    if (account->getCurMode() == 2 && hooks.makeVideoServer) {
        m_pVideoServer = hooks.makeVideoServer();
        if (m_pVideoServer && !m_pVideoServer->start()) {
            tess::log("HubContral: the local video server did not start");
            m_pVideoServer.reset();
        }
    }

    // The camera FTP receiver is the FTP control's (CameraFtp, handed its
    // receiver at the area's registration): its once-a-second check starts
    // it in camera and hub mode and reports its "ftpUrl" (114), so the
    // service finds a receiver held and starts none of its own.

    qel::EventCustonListenerManager& bus = session.bus();
    // The handler holds a bare pointer to the service, so the subscriptions in m_frames must be
    // cleared before the service is deleted; closeOnMainThread does that.
    const netlink::ReplyHandler entry = [this](const netlink::Reply& frame) { onServerFrameEvent(frame); };
    m_frames.add(bus.subscribe(FRAME_CMD_PLAY_REQUEST, FRAME_CMD_REQ, entry));
    m_frames.add(bus.subscribe(FRAME_CMD_SECURITY_STATUS_BROADCAST, entry));
    m_frames.add(bus.subscribe(FRAME_CMD_HUB_UPDATE, FRAME_CMD_REQ, entry));
    m_frames.add(bus.subscribe(FRAME_CMD_B2_UPLOAD_URL, entry));
    m_scheduler = session.scheduler();
    // Without a scheduler the service still hears frames but has no tick. The key and target given
    // here are the pair closeOnMainThread uses to take the tick off again.
    if (m_scheduler != nullptr) {
        m_scheduler->schedule([this](float dt) { update(dt); }, this, kTickInterval, false, kTickKey);
    }
    hub::LocalStorage* store = hub::LocalStorage::getInstance();
    store->setKey(account->getServerKey(), account->getCameraKey());
    store->setStorageSpace(kStorageQuotaMiB);
    return true;
}

void HubContral::closeOnMainThread() {
    if (m_pVideoServer) {
        m_pVideoServer->stop(); // joins the listener and the workers
        m_pVideoServer.reset();
    }
    if (m_scheduler != nullptr) {
        m_scheduler->unschedule(kTickKey, this);
    }
    m_frames.clear();
    netlink::session().stopVideoConnect();
}

void HubContral::endClients() {
    // Splicing moves the list nodes and leaves the member lists empty, so each client has one
    // owner at a time. The call at the end needs its leading :: to reach the free function instead
    // of this method.
    ClientsToEnd clients;
    clients.relays.splice(clients.relays.end(), m_listVideoClient);
    clients.relays.splice(clients.relays.end(), m_listDelVideoClient);
    clients.recorders.splice(clients.recorders.end(), m_listVideoB2Client);
    clients.ownRelay = m_pRecordingClient;
    clients.ownPeer = m_pLocalRecordingClient;
    clients.ownRecorder = m_pConstRecordingClient.exchange(nullptr);
    m_pRecordingClient = nullptr;
    m_pLocalRecordingClient = nullptr;
    ::endClients(&clients);
}

// Deletes no stream client: endClients has to run first, as it does on the reaper. Defined here
// because the header only forward-declares LocalVideoServer, which the unique_ptr must see
// complete to destroy.
HubContral::~HubContral() = default;

// ----- Tick -----------------------------------------------------------------

void HubContral::update(float dt) {
    for (auto it = m_listDelVideoClient.begin(); it != m_listDelVideoClient.end();) {
        if ((*it)->getIsDel()) {
            delete *it;
            it = m_listDelVideoClient.erase(it);
        } else {
            ++it;
        }
    }

    const bool connected = netlink::session().connectState() == netlink::kConnected;
    for (auto it = m_listVideoClient.begin(); it != m_listVideoClient.end();) {
        EncryptVideoClient* client = *it;
        // A client is deleted only once it reports itself done. One stopped below for a lost link
        // therefore stays listed, and is asked to stop again on each tick, until then.
        if (client->getIsDel()) {
            delete client;
            it = m_listVideoClient.erase(it);
            continue;
        }
        if (connected) {
            client->update(dt);
        } else {
            client->stop();
        }
        ++it;
    }
    if (!connected && m_pRecordingClient != nullptr) {
        m_pRecordingClient->setPuse(true);
    }

    {
        // Other threads add alarms through pushCameraAlarm, so this list, unlike the client lists,
        // needs a lock.
        std::lock_guard<std::mutex> hold(m_alarmMutex);
        for (auto it = m_listCameraAlarm.begin(); it != m_listCameraAlarm.end();) {
            it->fRemainTime -= dt;
            // An alarm goes on the first tick that takes it below zero: with 0.05 s left and a 0.1
            // s tick it reaches -0.05 and is erased.
            if (it->fRemainTime < 0.0f) {
                it = m_listCameraAlarm.erase(it);
            } else {
                ++it;
            }
        }
    }

    if (m_pRecordingClient != nullptr && m_pRecordingClient->IsRuning()) {
        m_pRecordingClient->update(dt);
    }

    // Starts at 0, so the first tick checks at once. After that 2.0 s is counted down in steps of
    // about 0.1 s, and the check runs on the tick after the count has run out, a little over 2 s
    // apart.
    if (m_fRecordCheckTime > 0.0f) {
        m_fRecordCheckTime -= dt;
    } else {
        m_fRecordCheckTime = kRecordCheckInterval;
        recordingCheck();
    }

    talkBackWatchdog(dt);
}

void HubContral::recordingCheck() {
    AccountData* account = AccountData::getInstance();
    const int type = account->getRecordingType();
    ConstRecordingClient* ownRecorder = m_pConstRecordingClient.load();
    if (type != RECORDING_TYPE_B2 && type != RECORDING_TYPE_S3_LOCAL) {
        if (ownRecorder != nullptr && ownRecorder->IsRuning()) {
            // The recorder is stopped but kept, since detector threads may be using the pointer;
            // the same object is started again when the recording type changes back.
            ownRecorder->stop2();
        }
        return;
    }
    if (account->getCurMode() == 2) {
        if (ownRecorder == nullptr) {
            const uint32_t ownId = account->getCameraInfo().id;
            ownRecorder = new ConstRecordingClient(0, ownId, hub::registry().cacheEnvironment);
            m_pConstRecordingClient.store(ownRecorder);
            tess::log("start m_pLocalRecordingClient [cameraId:%d]", static_cast<int>(ownId));
        }
        // First start and restart share this path, so stop2 also runs on a recorder that has just
        // been created.
        if (!ownRecorder->IsRuning()) {
            ownRecorder->stop2();
            tess::log("start record m_pLocalRecordingClient->start()");
            ownRecorder->init();
            ownRecorder->start();
        }
    }
    const int ownHub = hub::ownHubRecord().id;
    for (const strTag_Camera_Info& camera : account->getCameraList()) {
        // Without the test for 0, a hub record not yet held would match the cameras whose hubId is
        // 0.
        if (ownHub != 0 && camera.hubId == ownHub && camera.type == 2) {
            // Called on each check, also for cameras already being recorded, so it has to bear
            // being repeated.
            startRecordingByCameraId(camera.id);
        }
    }
    for (auto it = m_listVideoB2Client.begin(); it != m_listVideoB2Client.end();) {
        // An id of 0 means the account no longer has this camera, so its recorder is ended.
        if (account->getCameraInfoByID((*it)->getCameraId()).id == 0) {
            delete *it;
            it = m_listVideoB2Client.erase(it);
        } else {
            ++it;
        }
    }
}

void HubContral::talkBackWatchdog(float dt) {
    CameraController* controller = AccountData::getInstance()->getCameraController();
    AudioController* audio = controller != nullptr ? controller->getAudioController() : nullptr;
    if (audio == nullptr) {
        return;
    }
    const int status = audio->getCurStatus();
    // One clock serves both limits and restarts on a status change: 8 s spent in status 0 do not
    // count towards the 15 s of status 1.
    if (status != m_nAudioStatus) {
        m_nAudioStatus = status;
        m_fAudioIdleTime = 0.0f;
    } else if (status == 1) {
        // Queued audio data resets the clock, so only an unbroken stretch with an empty queue
        // reaches the limit.
        if (audio->getAudioDataSize() != 0) {
            m_fAudioIdleTime = 0.0f;
        } else {
            m_fAudioIdleTime += dt;
            if (m_fAudioIdleTime > kTalkIdleLimit) {
                m_fAudioIdleTime = 0.0f;
                audio->setCurStatus(2);
            }
        }
    } else if (status == 0) {
        m_fAudioIdleTime += dt;
        if (m_fAudioIdleTime > kTalkStartLimit) {
            m_fAudioIdleTime = 0.0f;
            // The next tick sees status 2 as a change and restarts the clock; while it stays at 2
            // nothing is counted.
            audio->setCurStatus(2);
        }
    }
}

// ----- Registries -----------------------------------------------------------

EncryptVideoClient* HubContral::getVideoClient(uint32_t cameraId) {
    // Clients already moved to m_listDelVideoClient are not found. The service keeps ownership,
    // and a later tick may delete the client, so the pointer should not be kept.
    for (EncryptVideoClient* client : m_listVideoClient) {
        if (client->getCameraId() == cameraId) {
            return client;
        }
    }
    return nullptr;
}

void HubContral::removeVideoClient(uint32_t cameraId) {
    for (auto it = m_listVideoClient.begin(); it != m_listVideoClient.end(); ++it) {
        if ((*it)->getCameraId() == cameraId) {
            // Takes the client off the list without deleting it, so the caller must already hold
            // the pointer. The erase invalidates the iterator, hence the immediate return.
            m_listVideoClient.erase(it);
            return;
        }
    }
}

void HubContral::stopVideoClient2(uint32_t cameraId) {
    for (EncryptVideoClient* client : m_listVideoClient) {
        if (client->getCameraId() == cameraId) {
            // Reaches each client of this camera, not just the first. They stay listed until the
            // tick finds them done and deletes them.
            client->setService(false);
        }
    }
}

EncryptVideoB2Client* HubContral::getVideoB2ClientByCameraId(uint32_t cameraId) {
    // The pointer returned is still the service's: recordingCheck deletes the recorder once its
    // camera has left the account.
    for (EncryptVideoB2Client* recorder : m_listVideoB2Client) {
        if (recorder->getCameraId() == cameraId) {
            return recorder;
        }
    }
    return nullptr;
}
