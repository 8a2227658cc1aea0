// P2PClient: the one peer-to-peer client of the process, on PeerSocket.
//
// - Registration with the rendezvous server (the registration server's
//   address, UDP 9000 and a copy to 9001): the peer id, the public address
//   and the kind of NAT; sign-off; the switch between viewer (type 0, also
//   hub mode) and camera (type 1). Each bind starts unregistered and
//   registers from the new socket (so a change of role registers on the new
//   port at once, whatever replies the old socket still read), startConnect
//   registers an unregistered client, and a registration without reply is
//   sent again after 5 s, backing off to 60 s.
// - Connection set-up to one peer: same-network broadcast, hole punching
//   and the server's relay; checkConnectStatus for the camera view.
// - The dispatch of every received packet (handle_receive), on the receive
//   thread. Server messages count only from the rendezvous address on its
//   two ports; peer packets only from ids the server introduced (a punch
//   request, peer ready, relay ready or same-network detection naming
//   them); datagrams shorter than their layout are dropped unread.
// - The data stream: the viewer's one receiving stream (HttpRequest, the
//   current request) and up to four serving streams (PeerResponse) for
//   other peers.
//
// Made by the server link through netlink::makeP2PClient once it has an
// address id, and owned by it for the life of the process; the camera view
// reaches it as P2PClient::fromLink(netlink::p2pClient()).
//
// Threads: the handlers and the timers run on the socket's receive thread;
// the camera view calls connectToPeer, checkConnectStatus and the request
// operations on the main thread; the account store changes the role on
// the main thread; sendP2PData runs on the stream sources' threads. Locks,
// in the order they may be taken: responseLock (the serving streams), one
// stream's own lock, then tableLock (the peer table); requestLock (the
// current request) also comes before tableLock and never meets
// responseLock. The hub's p2pPlayAck is called under tableLock. Callers
// must hold none of the camera view's locks when they call in, since the
// receive thread delivers into the view with requestLock held.
#pragma once

#include "app/net/NetHooks.h"
#include "app/p2p/P2PHooks.h"
#include "app/p2p/P2PPacket.h"
#include "app/p2p/PeerSocket.h"
#include "app/p2p/StreamLink.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace p2p {

class HttpRequest;
class PeerResponse;

class P2PClient : public PeerSocket, public netlink::P2PClientLink, public StreamLink {
public:
    // Registration retries: the first after 5 s, each next one twice as
    // late, at most 60 s apart.
    static constexpr double kRegisterRetryFirst = 5.0; // seconds
    static constexpr double kRegisterRetryLast = 60.0; // seconds
    // The receiving side confirms at least this often with a request open,
    // and also once half the ring has been taken out since its last confirm.
    static constexpr double kConfirmInterval = 0.25; // seconds
    static constexpr size_t kConfirmEveryChunks = kRingSlots / 2;
    // The silence check of the receiving side and the confirm time-out
    // check of the serving side.
    static constexpr double kStreamCheckInterval = 3.0; // seconds
    static constexpr size_t kMaxServedStreams = 4;
    // The ids the server introduced are remembered up to this many.
    static constexpr size_t kMaxIntroduced = 256;
    // How long a pass waits while a timer may be due (ms).
    static constexpr int kBusyWaitMs = 250;

    struct Options {
        // False: no system socket and no thread (tests, the fuzz target);
        // sends go to the outlet and timers run when runTimers is called.
        bool startSocket = true;
        Outlet outlet;
        // Where received records go; null: defaultOutlet().
        RecordOutlet* records = nullptr;
    };

    P2PClient(const std::string& serverAddress, int serverPort, uint8_t type);
    P2PClient(const std::string& serverAddress, int serverPort, uint8_t type, Options options);
    ~P2PClient() override;

    // The client behind the server link's pointer (null for another kind).
    static P2PClient* fromLink(netlink::P2PClientLink* link);

    // ----- Registration, heartbeat and sign-off ------------------------------
    void initData();
    void registToServer() override;
    void startHeartBeat();
    [[nodiscard]] bool checkIsConnect() const { return isRegistered; }
    void signOff();
    void stopConnect() override;
    void startConnect() override;
    void setP2PClient(uint8_t type) override;
    void endThreads() override { stop(); }
    void update(float dt) override;
    void registDone(const std::string& packet, const std::string& address, uint16_t port);
    [[nodiscard]] bool getIsRegistering() const { return isRegistering; }
    [[nodiscard]] bool getIsConeNat() const { return isConeNat; }

    // ----- Connection set-up --------------------------------------------------
    // False without a cone NAT or without registration; otherwise resets the
    // peer's entry and asks the server twice.
    bool connectToPeer(uint32_t peerId);
    // -1 unknown or offline, 0 no address yet, 1 an address, 2 and linked.
    [[nodiscard]] int checkConnectStatus(uint32_t peerId);
    void cleanPeers();
    void detectInternalPeer(const std::string& packet);
    void receivedInternalDetect(const std::string& packet, const std::string& address, uint16_t port);
    void punchRequest(const std::string& packet);
    void getPunchData(const std::string& packet, const std::string& address, uint16_t port);
    void peerReady(const std::string& packet);
    void remoteReady(const std::string& packet, const std::string& address, uint16_t port);
    void serverRelayReady(const std::string& packet, const std::string& address, uint16_t port);
    void remoteOffline(const std::string& packet);

    // ----- Dispatch ------------------------------------------------------------
    void handle_receive(std::string data, std::string address, int port) override;

    // ----- Data requests ---------------------------------------------------------
    void sentRequestToPeer(uint32_t peerId, uint32_t sourceId, uint32_t cookieId);
    void setPausePeer(uint32_t peerId, bool pause);
    void sendPausePeer(uint32_t peerId, bool pause, uint32_t cookieId);
    void requestClosed(uint32_t peerId, uint32_t cookieId);
    void sendDataConfirm(uint32_t peerId, uint32_t cookieId, uint32_t position, uint32_t lost) override;
    // A table-peer send for the serving streams (sendUDPData).
    void sendToPeer(uint8_t type, uint32_t peerId, const std::string& data) override {
        sendUDPData(type, peerId, data);
    }
    // Feeds every open serving stream of the source; true when one took it
    // (and for empty data).
    bool sendP2PData(uint32_t sourceId, const std::string& data) override;
    void dataRequest(const std::string& packet, const std::string& address, uint16_t port);
    void receiveResponse(const std::string& packet, const std::string& address, uint16_t port);
    void receiveDataConfirm(const std::string& packet, const std::string& address, uint16_t port);
    void closePeerResponse(const std::string& packet);
    bool closePeerResponseByKey(const std::string& key);
    void cleanPeer(uint32_t peerId);
    void stopPeerReq(uint32_t peerId);
    void closePeerResponseByPeerId(uint32_t peerId);

    // ----- Timers ------------------------------------------------------------------
    // The registration retry, the receiving side's confirm and silence
    // check and the serving side's confirm time-out, each when due by the
    // engine's monotonic clock. The receive thread runs it every pass; a
    // detached client's test runs it after stepping the clock.
    void runTimers();

    // ----- Observers (tests, diagnostics) -------------------------------------------
    [[nodiscard]] size_t servedStreamCount();
    [[nodiscard]] bool isIntroduced(uint32_t peerId);
    // Calls use(request) with the current request (or null) under its lock.
    template <class Use>
    void withCurrentRequest(Use&& use) {
        std::lock_guard<std::mutex> lock(requestLock);
        use(currentRequest.get());
    }
    // Calls use(stream) with the serving stream of the key (or null).
    template <class Use>
    void withServedStream(const std::string& key, Use&& use) {
        AutoLinuxLock lock(&responseLock);
        auto found = responseTable.find(key);
        use(found == responseTable.end() ? nullptr : found->second.get());
    }

protected:
    void onBound() override;
    void onPass() override { runTimers(); }
    int passWaitMs() override;

private:
    [[nodiscard]] bool fromServer(const std::string& address, int port) const;
    [[nodiscard]] bool fromRecordedAddress(uint32_t peerId, const std::string& address, int port);
    // Under tableLock: the id may send peer packets.
    void markIntroducedLocked(uint32_t peerId);
    void markIntroduced(uint32_t peerId);
    [[nodiscard]] bool isIntroducedLocked(uint32_t peerId) const;
    // Under tableLock: points the peer's entry at the address; false, with
    // the trace line, for a peer that was never asked for.
    [[nodiscard]] bool repointLocked(uint32_t peerId, const std::string& address, int port);
    // Steps 2 and 3 of the dispatch: liveness of a known sender, the pause.
    void noteSender(uint8_t type, uint32_t source, const std::string& packet);
    void dispatch(uint8_t type, const std::string& packet, const std::string& address, uint16_t port);
    void reRegister();
    void sendRegistration();
    // With requestLock held.
    void sendPausePeerLocked(uint32_t peerId, bool pause, uint32_t cookieId);
    void requestClosedLocked(uint32_t peerId, uint32_t cookieId);
    void runRequestTimers(double now);
    void runResponseTimers(double now);
    void runRegisterTimer(double now);

    // Registration.
    std::atomic<bool> isRegistered{false};
    std::atomic<bool> isRegistering{false};
    std::atomic<bool> isHeartBeat{false};
    const std::string serverAddress;
    const int serverPort;
    const std::string secondAddress;
    const int secondPort;
    std::atomic<bool> isEnabled{false};
    std::atomic<bool> isConeNat{false};
    std::mutex registerTimerLock;       // the two values below
    double registerRetryAt = 0;         // monotonic seconds
    double registerRetryInterval = kRegisterRetryFirst;

    // Introduced ids and their order of arrival (tableLock).
    std::map<uint32_t, uint64_t> introduced;
    uint64_t introductions = 0;

    // Serving streams (responseLock).
    std::map<std::string, std::unique_ptr<PeerResponse>> responseTable;
    LinuxLock responseLock;
    double responseCheckAt = 0; // receive thread

    // The receiving stream (requestLock).
    std::unique_ptr<HttpRequest> currentRequest;
    std::mutex requestLock;
    double confirmAt = 0;      // requestLock
    double silenceCheckAt = 0; // requestLock

    RecordOutlet* records;
};

} // namespace p2p
