#include "app/net/Session.h"

#include "app/net/ConnectState.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerChangeMgr.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

namespace netlink {

namespace {

// What becomes of a request on a road that writes it on the link now.
enum class SendNow { AsGiven, AfterTheSignIn, NotSent };

// A request the server reads only from a signed-in connection, written
// now on one that has not signed in (the link connected again and waiting
// for the server's key or the relogin's answer), would reach no session:
// the server drops it while the page takes it for sent. So it waits in the
// session manager's queue, whose gate lets it out once the sign-in is
// accepted; where no sign-in is to come on the link as it is (the link
// down or leaving its connection, the registration server), or where the
// road cannot wait (the echoed one: its answer is known by the sequence it
// is written with), it is not sent and the asker is told so.
SendNow sendNow(Session& session, const Request& request) {
    if (request.road != Request::Road::Send && request.road != Request::Road::SendEchoed) {
        return SendNow::AsGiven;
    }
    // The video connection's commands go on a connection of their own.
    if (request.cmd == FRAME_CMD_VIDEO_DATA || request.cmd == FRAME_CMD_VIEWER_LOGIN ||
        !ServerChangeMgr::checkNeedLoginFrame(request.cmd) || session.isLoginSuccess()) {
        return SendNow::AsGiven;
    }
    if (request.road == Request::Road::Send && session.isLinked() && !session.isRegisterServer()) {
        tess::log("Session: request %d waits for the link's sign-in", request.cmd);
        return SendNow::AfterTheSignIn;
    }
    tess::log("Session: request %d is not sent: the link has not signed in%s", request.cmd,
              request.road == Request::Road::SendEchoed ? ", and its answer is known by the sequence it goes with"
                                                        : " and no sign-in is to come on it now");
    return SendNow::NotSent;
}

} // namespace

Subscription Session::ask(const Request& given, ReplyHandler onReply, UnansweredHandler onUnanswered) {
    Request request = given;
    switch (sendNow(*this, given)) {
    case SendNow::AsGiven:
        break;
    case SendNow::AfterTheSignIn:
        request.road = Request::Road::QueueIfLinked;
        break;
    case SendNow::NotSent:
        return Subscription();
    }
    if (request.road == Request::Road::SendEchoed) {
        // The answer is known by the sequence the send hands back; the
        // road queues nothing, so the ask is made once the frame is out.
        int sequence = -1;
        if (!sendFrame2(request.cmd, request.type, request.payload, &sequence, request.crypto,
                        request.destination)) {
            return Subscription();
        }
        Subscription token = bus().expect(request.cmd, std::move(onReply),
                                          static_cast<int64_t>(static_cast<uint32_t>(sequence)),
                                          std::move(onUnanswered), request.answerWithin);
        bus().askWentOut(token.id());
        return token;
    }
    // Made before the send, so the session manager can note which ask a
    // queued frame belongs to; answers are delivered at a later drain.
    Subscription token = bus().expect(request.cmd, std::move(onReply), -1, std::move(onUnanswered),
                                      request.answerWithin);
    bus().setAskBeingSent(token.id());
    bool sent = false;
    switch (request.road) {
    case Request::Road::QueueIfLinked:
        sent = queueFrameIfLinked(request.cmd, request.type, request.payload, request.crypto, request.destination);
        break;
    case Request::Road::Queue:
        sent = queueFrame(request.cmd, request.type, request.payload, request.crypto, request.destination);
        break;
    case Request::Road::Send:
    case Request::Road::SendEchoed:
        sent = sendFrame(request.cmd, request.type, request.payload, request.crypto, request.destination);
        break;
    }
    bus().setAskBeingSent(0);
    if (!sent) {
        return Subscription();
    }
    if (request.road == Request::Road::Send) {
        // Written on the link now; a queued one goes out at the session
        // manager's tick, which says so then.
        bus().askWentOut(token.id());
    }
    return token;
}

Subscription Session::ask(uint8_t cmd, const std::string& payload, ReplyHandler onReply) {
    return ask(requestOn(Request::Road::QueueIfLinked, cmd, payload), std::move(onReply));
}

Request requestOn(Request::Road road, uint8_t cmd, std::string payload, int crypto, uint32_t destination) {
    Request request;
    request.cmd = cmd;
    request.payload = std::move(payload);
    request.road = road;
    request.crypto = crypto;
    request.destination = destination;
    return request;
}

namespace {

// Forwards to the given link, session manager, bus and scheduler; a null one
// stands for the singleton, made on first use.
class LinkSession final : public Session {
public:
    LinkSession(LinuxNetMgr* link, ServerChangeMgr* manager, qel::EventCustonListenerManager* bus,
                tess::Scheduler* scheduler)
        : m_link(link), m_manager(manager), m_bus(bus), m_scheduler(scheduler) {}

    bool sendFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                   uint32_t destination) override {
        if (!link()->sendFrame(cmd, type, payload, crypto, destination)) {
            return false;
        }
        // Only the sign-in pages' requests are noted, and those are sent
        // on the main thread, the manager's.
        if (crypto == kCryptoRSA && ServerChangeMgr::isSignInRequest(cmd)) {
            manager()->noteSentOnTheLink(cmd, type, payload, crypto, destination);
        }
        return true;
    }
    bool sendFrame2(uint8_t cmd, uint8_t type, const std::string& payload, int* sequence, int crypto,
                    uint32_t destination) override {
        int ignored = 0;
        return link()->sendFrame2(cmd, type, payload, sequence != nullptr ? sequence : &ignored,
                                                      crypto, destination);
    }
    bool queueFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                    uint32_t destination) override {
        return manager()->sendFrame(cmd, type, payload, crypto, destination);
    }
    bool queueFrameIfLinked(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                            uint32_t destination) override {
        return manager()->sendFrameIfLinked(cmd, type, payload, crypto, destination);
    }
    OwedRequest sendOrOwe(const Request& request) override {
        if (isLinked() && isLoginSuccess() && request.road == Request::Road::Send &&
            link()->sendFrame(request.cmd, request.type, request.payload, request.crypto, request.destination)) {
            return OwedRequest::Sent;
        }
        return manager()->sendWhenSignedIn(request.cmd, request.type, request.payload, request.crypto,
                                           request.destination);
    }
    bool sendP2PFrame(uint32_t kind, const std::string& data) override {
        return link()->sendP2PFrame(kind, data);
    }
    bool sendP2PFrame2(uint32_t kind, const std::string& data) override {
        return link()->sendP2PFrame2(kind, data);
    }
    void sendUDPFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                      const std::string& address) override {
        if (address.empty()) {
            link()->sendUDPFrame(cmd, type, crypto, payload);
        } else {
            link()->sendUDPFrame(cmd, type, crypto, payload, address);
        }
    }
    void changeRegisterServer() override { manager()->changeRegisterServer(); }
    void reconnect() override { link()->setIsDisConnect(true); }
    void openVideoConnect() override { link()->openVideoConnect(); }
    void stopVideoConnect() override { link()->stopVideoConnect(); }
    bool changeServer(const std::string& host, uint16_t port) override { return manager()->changeServer(host, port); }
    void waitForRegisterServer() override { manager()->setChangeStatus(ServerChangeMgr::REGISTER_SERVER_CONNECT); }
    int64_t reloginRoundsSince() override { return manager()->reloginRoundsSince(); }
    void endReloginRounds() override { manager()->endReloginRounds(); }
    void holdReloginsUntilTryAgain(bool hold) override { manager()->holdReloginsUntilTryAgain(hold); }
    void setSignOutOwed(bool owed) override { link()->setSignOutOwed(owed); }
    void setCameraView(CameraViewLink* view) override { link()->setVideoPlayView(view); }
    CameraViewLink* cameraView() override { return link()->getVideoPlayView(); }
    void withCameraView(const std::function<void(CameraViewLink*)>& use) override {
        link()->withVideoPlayView([&](CameraViewLink* view) { use(view); });
    }
    void pushUploadFile(FTP_UPLOAD_DATA* record) override { link()->pushUploadFile(record); }
    void removeUploadFile(int fileId) override { link()->removeUploadFile(fileId); }
    bool isLinked() override {
        LinuxNetMgr* current = link();
        return !current->CheckIsDisconnect() && current->GetConnectState() == kConnected;
    }
    int connectState() override { return link()->GetConnectState(); }
    bool isLoginSuccess() override { return link()->getIsLoginSuccess(); }
    bool checkVideoConnect() override { return link()->checkVideoConnect(); }
    bool isVideoLoginSuccess() override { return link()->VideoConnectIsLoginSuccess(); }
    bool isRegisterServer() override { return manager()->isRegisterServer(); }
    std::string hostIP() override { return link()->getHostIP(); }
    bool isIpv6() override { return link()->getIsIpv6(); }
    std::string currentHost() override { return link()->getCurrentHost(); }
    unsigned currentPort() override { return link()->getCurrentPort(); }
    qel::EventCustonListenerManager& bus() override {
        return m_bus != nullptr ? *m_bus : *qel::EventCustonListenerManager::getInstance();
    }
    tess::Scheduler* scheduler() override {
        return m_scheduler != nullptr ? m_scheduler : tess::Director::getInstance()->getScheduler();
    }

private:
    LinuxNetMgr* link() const { return m_link != nullptr ? m_link : LinuxNetMgr::getInstance(); }
    ServerChangeMgr* manager() const { return m_manager != nullptr ? m_manager : ServerChangeMgr::getInstance(); }

    LinuxNetMgr* const m_link;                        // not owned; null: the singleton
    ServerChangeMgr* const m_manager;                 // not owned; null: the singleton
    qel::EventCustonListenerManager* const m_bus;     // not owned; null: the singleton
    tess::Scheduler* const m_scheduler;               // not owned; null: the Director's
};

} // namespace

Session& linkSession() {
    // Never destroyed: a thread still sending while the process's static
    // objects go finds it whole.
    static Session* const instance = new LinkSession(nullptr, nullptr, nullptr, nullptr);
    return *instance;
}

std::unique_ptr<Session> makeLinkSession(LinuxNetMgr* link, ServerChangeMgr* manager,
                                         qel::EventCustonListenerManager* bus, tess::Scheduler* scheduler) {
    return std::make_unique<LinkSession>(link, manager, bus, scheduler);
}

Session& session() {
    Session* registered = registry().session;
    return registered != nullptr ? *registered : linkSession();
}

} // namespace netlink
