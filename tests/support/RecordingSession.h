// The one recording double of the session seam (app/net/Session.h).
//
// Installed for a test's lifetime, it takes the place of the process-wide
// session: every frame an area sends or queues is kept, in order, with the
// road it took; nothing reaches a link. What the sends answer and the state
// the readers give are set by the test.
//
//     tess::test::RecordingSession session;          // installs itself
//     page->save();
//     ASSERT_TRUE(session.waitFor([&] { return session.count(FRAME_CMD_CAMERA_EDIT) > 0; }));
//     EXPECT_EQ(session.last().payload, "...");
//
// A frame taken on a queued road goes out at once, on the connection the
// bus was told of (qel::EventCustonListenerManager::enterConnection), so a
// test that names connections and leaves one sees its asks end as the
// program's do.
//
// It can play the server's side too: `reply` and `replyWith` answer the
// frames sent to the server (an answer of the same command onto the bus,
// as a received frame, echoing the request's sequence number), and `push`
// puts a frame the server sends unasked onto the bus; the bus's next drain
// delivers them (`drain` runs one now).
//
// Sends may come from any thread (they are kept under a lock); `waitFor`
// wakes on each one, and also checks the predicate at least every 10 ms,
// so a predicate over other state works too. Main thread: construction,
// destruction, the setters.
#pragma once

#include "app/net/ConnectState.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FtpUpload.h"
#include "app/net/NetHooks.h"
#include "app/net/Session.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tess::test {

class RecordingSession final : public netlink::Session {
public:
    // How a frame left.
    enum class Road { Sent, Queued, QueuedIfLinked, P2P, P2P2, Udp };

    struct Frame {
        Road road = Road::Sent;
        uint8_t cmd = 0;
        uint8_t type = 0;
        std::string payload;
        int crypto = 0;
        uint32_t destination = 0;
        uint32_t kind = 0;     // the peer-to-peer sends
        std::string address;   // the datagram send
        uint32_t sequence = 0; // sendFrame2's
    };

    // Installs itself as netlink::registry().session; the destructor puts
    // back what was there. `bus` and `scheduler` are what bus() and
    // scheduler() give (not owned; null bus: the process-wide one).
    explicit RecordingSession(qel::EventCustonListenerManager* bus = nullptr, tess::Scheduler* scheduler = nullptr)
        : m_bus(bus), m_scheduler(scheduler), m_previous(netlink::registry().session) {
        netlink::registry().session = this;
    }
    ~RecordingSession() override { netlink::registry().session = m_previous; }
    RecordingSession(const RecordingSession&) = delete;
    RecordingSession& operator=(const RecordingSession&) = delete;

    // ----- What the test sets (main thread) -----------------------------------

    // Link down: sendFrame, queueFrameIfLinked and the peer sends answer false
    // (and keep nothing), isLinked is false, connectState kDisconnected.
    // Linked and signed in again, the requests owed meanwhile (sendOrOwe)
    // go, queued, as the session manager sends them.
    void setLinked(bool linked) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_linked = linked;
        }
        releaseOwed();
    }
    void setLoginSuccess(bool success) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_loginSuccess = success;
        }
        releaseOwed();
    }
    void setVideoConnected(bool connected) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_videoConnected = connected;
    }
    void setRegisterServer(bool registerServer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_registerServer = registerServer;
    }
    void setHostIP(const std::string& address) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hostIP = address;
    }
    // The server the link reads as connected to ("" and 0 by default).
    void setCurrentServer(const std::string& host, unsigned port) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_currentHost = host;
        m_currentPort = port;
    }
    // Called for every frame kept, on the sending thread, outside the lock
    // (a test's fake reply, say).
    void onFrame(std::function<void(const Frame&)> observer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_observer = std::move(observer);
    }

    // Called on the calling thread, outside the lock, for each open (true)
    // and stop (false) of the video connection (a test's own link, say).
    void onVideoConnect(std::function<void(bool opened)> observer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_videoObserver = std::move(observer);
    }

    // What each kept send (sendFrame, sendFrame2, queueFrame,
    // queueFrameIfLinked, the peer sends) answers; null: true. The frame is
    // kept either way, as a link that took the frame and then failed to
    // write it. Called on the sending thread, outside the lock, after the
    // onFrame observer.
    void answerWith(std::function<bool(const Frame&)> verdict) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_verdict = std::move(verdict);
    }

    // ----- The server's side ----------------------------------------------------

    // Answers every frame sent to the server that the responder gives a
    // payload for (nullopt: no answer). Called on the sending thread,
    // outside the lock, after the verdict, only for a frame the send took.
    void replyWith(std::function<std::optional<std::string>(const Frame&)> responder) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_responder = std::move(responder);
    }
    // Answers the frames of that command with that payload (before the
    // responder's turn; an empty-handed responder is not asked then).
    void reply(uint8_t cmd, std::string payload) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[cmd] = std::move(payload);
    }
    // No canned answer for that command any more.
    void stopReplying(uint8_t cmd) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies.erase(cmd);
    }
    // A frame from the server (a push, type 0 by default, or an answer nobody
    // asked for), onto bus() as received; any thread.
    void push(uint8_t cmd, const std::string& payload, uint8_t type = FRAME_CMD_REQ, uint32_t source = 0,
              uint32_t sequence = 0, uint32_t destination = 0) {
        bus().pushNetworkRecData(EventCustonServerFrame::CRYPTO_AES, sequence, source, destination, cmd, type,
                                 payload);
    }
    // Delivers what is queued on bus() now (main thread).
    void drain() { bus().update(0); }

    // ----- What the test reads (any thread) -----------------------------------

    std::vector<Frame> frames() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    // The frames of one command, any road but the peer and datagram sends.
    std::vector<Frame> frames(uint8_t cmd) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Frame> found;
        for (const Frame& frame : m_frames) {
            if (isServerFrame(frame) && frame.cmd == cmd) {
                found.push_back(frame);
            }
        }
        return found;
    }
    size_t count(uint8_t cmd) const { return frames(cmd).size(); }
    size_t size() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.size();
    }
    // The newest frame; a default one when none was kept.
    Frame last() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.empty() ? Frame{} : m_frames.back();
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.clear();
    }
    // How often the switch to the registration server and a reconnect were asked for.
    int registerServerChanges() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_registerServerChanges;
    }
    int reconnects() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reconnects;
    }
    // The application servers the session was switched to ("host:port"), and
    // how often it was told to wait for the registration server again.
    std::vector<std::string> serverChanges() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_serverChanges;
    }
    int registerServerWaits() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_registerServerWaits;
    }
    // The requests owed to the next sign-in (sendOrOwe), not sent yet.
    std::vector<Frame> owed() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_owed;
    }
    // Whether the server's sign-out is owed, as the shell last said.
    bool signOutOwed() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_signOutOwed;
    }
    // The clip uploads registered and not yet removed.
    std::vector<FTP_UPLOAD_DATA*> uploads() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_uploads;
    }
    // How often the video connection was opened and stopped.
    int videoConnectOpens() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_videoOpens;
    }
    int videoConnectStops() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_videoStops;
    }
    // The frames kept so far, in order, and none kept any more (one step,
    // so a frame sent meanwhile is in this answer or the next).
    std::vector<Frame> take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Frame> taken;
        taken.swap(m_frames);
        return taken;
    }

    // Waits until the predicate holds or the deadline passes; true when it held.
    // The predicate runs without the lock held, so it may call frames().
    bool waitFor(const std::function<bool()>& predicate,
                 std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
        const auto until = std::chrono::steady_clock::now() + deadline;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            lock.unlock();
            if (predicate()) {
                return true;
            }
            lock.lock();
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
            m_changed.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
    // Waits for a frame of the command, any road to the server.
    bool waitForCommand(uint8_t cmd, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
        return waitFor([&] { return count(cmd) > 0; }, deadline);
    }

    // ----- The seam -------------------------------------------------------------

    bool sendFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                   uint32_t destination) override {
        return keepIfLinked(Road::Sent, cmd, type, payload, crypto, destination);
    }
    bool sendFrame2(uint8_t cmd, uint8_t type, const std::string& payload, int* sequence, int crypto,
                    uint32_t destination) override {
        if (!isLinked()) {
            return false;
        }
        Frame frame = serverFrame(Road::Sent, cmd, type, payload, crypto, destination);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            frame.sequence = ++m_sequence;
        }
        if (sequence != nullptr) {
            *sequence = static_cast<int>(frame.sequence);
        }
        keep(frame);
        return answer(frame);
    }
    bool queueFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                    uint32_t destination) override {
        const Frame frame = serverFrame(Road::Queued, cmd, type, payload, crypto, destination);
        keep(frame);
        return answer(frame);
    }
    bool queueFrameIfLinked(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                            uint32_t destination) override {
        return keepIfLinked(Road::QueuedIfLinked, cmd, type, payload, crypto, destination);
    }
    netlink::OwedRequest sendOrOwe(const netlink::Request& request) override {
        const bool now = isLinked() && isLoginSuccess();
        const Road road = request.road == netlink::Request::Road::Send ? Road::Sent : Road::Queued;
        Frame frame = serverFrame(road, request.cmd, request.type, request.payload, request.crypto,
                                  request.destination);
        if (!now) {
            frame.road = Road::Queued;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_owed.push_back(frame);
            return netlink::OwedRequest::Kept;
        }
        keep(frame);
        (void)answer(frame);
        return netlink::OwedRequest::Sent;
    }
    bool sendP2PFrame(uint32_t kind, const std::string& data) override { return keepPeer(Road::P2P, kind, data); }
    bool sendP2PFrame2(uint32_t kind, const std::string& data) override { return keepPeer(Road::P2P2, kind, data); }
    void sendUDPFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                      const std::string& address) override {
        Frame frame;
        frame.road = Road::Udp;
        frame.cmd = cmd;
        frame.type = type;
        frame.crypto = crypto;
        frame.payload = payload;
        frame.address = address;
        keep(frame);
    }
    void changeRegisterServer() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_registerServerChanges;
        }
        m_changed.notify_all();
    }
    void reconnect() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_reconnects;
        }
        m_changed.notify_all();
    }
    void openVideoConnect() override { videoConnectCall(true); }
    void stopVideoConnect() override { videoConnectCall(false); }
    bool changeServer(const std::string& host, uint16_t port) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_serverChanges.push_back(host + ":" + std::to_string(port));
        }
        m_changed.notify_all();
        return true;
    }
    void waitForRegisterServer() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_registerServerWaits;
        }
        m_changed.notify_all();
    }
    // No re-login rounds run unless a test begins them.
    int64_t reloginRoundsSince() override { return m_reloginRoundsSince.load(); }
    void endReloginRounds() override { m_reloginRoundsSince = 0; }
    void setReloginRoundsSince(int64_t second) { m_reloginRoundsSince = second; }
    void holdReloginsUntilTryAgain(bool hold) override { m_reloginsHeld = hold; }
    bool reloginsHeldUntilTryAgain() const { return m_reloginsHeld.load(); }
    void setSignOutOwed(bool owed) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signOutOwed = owed;
    }
    // The camera view registration, kept as the link keeps it.
    void setCameraView(netlink::CameraViewLink* view) override {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        m_view = view;
    }
    netlink::CameraViewLink* cameraView() override {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        return m_view;
    }
    void withCameraView(const std::function<void(netlink::CameraViewLink*)>& use) override {
        std::lock_guard<std::mutex> lock(m_viewMutex);
        use(m_view);
    }
    void pushUploadFile(FTP_UPLOAD_DATA* record) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_uploads.push_back(record);
    }
    void removeUploadFile(int fileId) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_uploads.begin(); it != m_uploads.end(); ++it) {
            if (static_cast<int>((*it)->fileId) == fileId) {
                m_uploads.erase(it);
                return;
            }
        }
    }
    bool isLinked() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_linked;
    }
    int connectState() override { return isLinked() ? netlink::kConnected : netlink::kDisconnected; }
    bool isLoginSuccess() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_loginSuccess;
    }
    bool checkVideoConnect() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_videoConnected;
    }
    bool isVideoLoginSuccess() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_videoConnected;
    }
    bool isIpv6() override { return false; }
    std::string currentHost() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_currentHost;
    }
    unsigned currentPort() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_currentPort;
    }
    bool isRegisterServer() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_registerServer;
    }
    std::string hostIP() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hostIP;
    }
    qel::EventCustonListenerManager& bus() override {
        return m_bus != nullptr ? *m_bus : netlink::linkSession().bus();
    }
    tess::Scheduler* scheduler() override {
        return m_scheduler != nullptr ? m_scheduler : netlink::linkSession().scheduler();
    }

private:
    void videoConnectCall(bool opened) {
        std::function<void(bool)> observer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++(opened ? m_videoOpens : m_videoStops);
            observer = m_videoObserver;
        }
        m_changed.notify_all();
        if (observer) {
            observer(opened);
        }
    }
    static bool isServerFrame(const Frame& frame) {
        return frame.road == Road::Sent || frame.road == Road::Queued || frame.road == Road::QueuedIfLinked;
    }
    void keep(const Frame& frame) {
        std::function<void(const Frame&)> observer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(frame);
            observer = m_observer;
        }
        m_changed.notify_all();
        if (observer) {
            observer(frame);
        }
    }
    static Frame serverFrame(Road road, uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                             uint32_t destination) {
        Frame frame;
        frame.road = road;
        frame.cmd = cmd;
        frame.type = type;
        frame.payload = payload;
        frame.crypto = crypto;
        frame.destination = destination;
        return frame;
    }
    void releaseOwed() {
        std::vector<Frame> owed;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_linked || !m_loginSuccess) {
                return;
            }
            owed.swap(m_owed);
        }
        for (const Frame& frame : owed) {
            keep(frame);
            (void)answer(frame);
        }
    }
    bool keepIfLinked(Road road, uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                      uint32_t destination) {
        if (!isLinked()) {
            return false;
        }
        const Frame frame = serverFrame(road, cmd, type, payload, crypto, destination);
        keep(frame);
        return answer(frame);
    }
    // The verdict on a send, then (for one taken on a road to the server)
    // the server's answer, if it has one.
    bool answer(const Frame& frame) {
        std::function<bool(const Frame&)> verdict;
        std::function<std::optional<std::string>(const Frame&)> responder;
        std::optional<std::string> canned;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            verdict = m_verdict;
            responder = m_responder;
            const auto found = m_replies.find(frame.cmd);
            if (found != m_replies.end()) {
                canned = found->second;
            }
        }
        const bool taken = verdict ? verdict(frame) : true;
        if (taken && (frame.road == Road::Queued || frame.road == Road::QueuedIfLinked)) {
            // The double's queue lets a frame out at once, as the session
            // manager's tick would, on the connection the bus knows (none
            // unless the test names one).
            bus().askWentOut(bus().getAskBeingSent());
        }
        if (taken && isServerFrame(frame)) {
            std::optional<std::string> payload = canned;
            if (!payload && responder) {
                payload = responder(frame);
            }
            if (payload) {
                push(frame.cmd, *payload, FRAME_CMD_RES, 0, frame.sequence);
            }
        }
        return taken;
    }
    bool keepPeer(Road road, uint32_t kind, const std::string& data) {
        if (!isLinked()) {
            return false;
        }
        Frame frame;
        frame.road = road;
        frame.kind = kind;
        frame.payload = data;
        keep(frame);
        return answer(frame);
    }

    qel::EventCustonListenerManager* const m_bus;   // not owned
    tess::Scheduler* const m_scheduler;             // not owned
    netlink::Session* const m_previous;              // put back on destruction

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // Guarded by m_mutex:
    std::vector<Frame> m_frames;
    std::function<void(const Frame&)> m_observer;
    std::function<bool(const Frame&)> m_verdict;
    std::function<std::optional<std::string>(const Frame&)> m_responder;
    std::map<uint8_t, std::string> m_replies;
    std::function<void(bool)> m_videoObserver;
    bool m_linked = true;
    bool m_loginSuccess = true;
    bool m_videoConnected = true;
    bool m_registerServer = false;
    std::string m_hostIP;
    std::string m_currentHost;
    unsigned m_currentPort = 0;
    uint32_t m_sequence = 0;
    int m_registerServerChanges = 0;
    int m_reconnects = 0;
    int m_videoOpens = 0;
    int m_videoStops = 0;
    std::vector<std::string> m_serverChanges;
    int m_registerServerWaits = 0;
    std::atomic<int64_t> m_reloginRoundsSince{0};
    std::atomic<bool> m_reloginsHeld{false};
    bool m_signOutOwed = false;
    std::vector<Frame> m_owed; // sendOrOwe's, waiting for the link signed in
    std::vector<FTP_UPLOAD_DATA*> m_uploads;
    // The registered camera view, under its own lock (a use may send).
    std::mutex m_viewMutex;
    netlink::CameraViewLink* m_view = nullptr;
};

} // namespace tess::test
