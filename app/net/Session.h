// The one way an area reaches the server: the session seam.
//
// Every area above the server link sends through `netlink::session()`
// instead of calling the link or the session manager itself, and reads the
// link's state, the server-frame bus and the scheduler from it. The
// process-wide implementation (`LinkSession`) forwards to the link
// (LinuxNetMgr), the session manager (ServerChangeMgr), the bus and the
// Director's scheduler; tests install the recording double of
// tests/support/RecordingSession.h with `netlink::registry().session`.
//
// Which send to use:
//   - sendFrame:        written now on the link; false while it is down.
//   - queueFrame:       queued for the session manager's tick (sent once the
//                       server in use is ready); true even with the link down.
//   - queueFrameIfLinked: queued as queueFrame, but false at once (nothing
//                       queued) while the link is down, so a page can say so.
//   - sendOrOwe:        a box's own request (what its close does for the
//                       program): sent now on its road while the link is
//                       up and signed in, else owed until it is again (or
//                       dropped, when no such sign-in can come).
//   - sendP2PFrame, sendUDPFrame: the peer-to-peer and local-network sends.
// changeRegisterServer, reconnect and the video connection's open and stop
// steer the connections themselves.
//
// The way back: `ask` sends a request by one of those roads and hands its
// answer to the asker alone (the bus's expect: the next answer of that
// command not taken by an earlier ask, or the one echoing the request's
// sequence number); `bus().subscribe` hears the frames of a command. Both
// answer a token that ends the registration when it goes. An ask has an
// end of its own: when its request's time-out passes, when the session
// manager drops its queued frame, when a frame is refused for its length,
// or when the link leaves the connection its request went out on (a
// request written on the link now is out at once, a queued one when the
// session manager lets it out), its unanswered handler is called instead
// of the reply handler and the answer that may come later goes to no one's
// ask.
//
// Threads: the sends and the state readers may be called from any thread
// (the link serialises its own writes); `bus()` and `scheduler()` hand out
// main-thread objects, used on the main thread.
#pragma once

#include "app/net/FrameCommands.h"
#include "app/net/Reply.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tess {
class Scheduler;
}
namespace qel {
class EventCustonListenerManager;
}
class LinuxNetMgr;
class ServerChangeMgr;
struct FTP_UPLOAD_DATA;

namespace netlink {

class CameraViewLink;
class P2PClientLink;

// The destination id of a frame meant for the server itself.
constexpr uint32_t kServerAddress = 0xFFFFFFFFu;
// Destination id -2: where a saved camera record is also sent (the server
// decides who gets it); no reply comes back.
constexpr uint32_t kDevicesAddress = 0xFFFFFFFEu;

// How long an ask waits for its answer unless its request says otherwise:
// the common busy overlay's wait.
constexpr double kAnswerWaitSeconds = 120;

// A request to send and the road it takes (see the class comment above):
// by default queued while the link is up, AES, to the server.
struct Request {
    // A request that the server reads only once the link has signed in
    // (ServerChangeMgr::checkNeedLoginFrame), on a road that writes it
    // now while the link has not: on Send it waits for the sign-in as
    // QueueIfLinked does; where no sign-in is to come on the link as it is
    // (down, leaving its connection, on the registration server), and on
    // SendEchoed, which cannot wait, it is refused (not sent).
    enum class Road {
        QueueIfLinked, // queueFrameIfLinked
        Queue,         // queueFrame: taken even with the link down
        Send,          // sendFrame
        SendEchoed,    // sendFrame2; the answer is the one echoing its sequence
    };
    uint8_t cmd = 0;
    std::string payload;
    Road road = Road::QueueIfLinked;
    uint8_t type = FRAME_CMD_REQ;
    int crypto = kCryptoAES;
    uint32_t destination = kServerAddress;
    // Seconds the ask waits for the answer before it gives up (0: for ever).
    double answerWithin = kAnswerWaitSeconds;
};

// What became of a box's own request (Session::sendOrOwe).
enum class OwedRequest {
    Sent,    // it went now: written on the link, or queued on the signed-in session
    Kept,    // kept for the account's next sign-in (the session's line says so)
    Dropped, // it never goes: no account is signed in, or the program ends (the session's line says why)
};

// The request of cmd and payload on that road, with that crypto byte, to
// that destination; of type FRAME_CMD_REQ.
[[nodiscard]] Request requestOn(Request::Road road, uint8_t cmd, std::string payload, int crypto = kCryptoAES,
                                uint32_t destination = kServerAddress);

class Session {
public:
    virtual ~Session() = default;

    // ----- Requests and their answers (main thread) --------------------------

    // Sends the request and waits for its answer on bus(): onReply is called
    // once with it, on the main thread, unless the token goes first, or
    // onUnanswered (may be null) once if the ask ends without it (see the
    // class comment). The token holds nothing (and nothing waits) when the
    // road refused the request.
    [[nodiscard]] Subscription ask(const Request& request, ReplyHandler onReply,
                                   UnansweredHandler onUnanswered = nullptr);
    // The default road: queued while the link is up, AES, to the server.
    [[nodiscard]] Subscription ask(uint8_t cmd, const std::string& payload, ReplyHandler onReply);

    // ----- Frames to the server ---------------------------------------------

    [[nodiscard]] virtual bool sendFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                                         uint32_t destination) = 0;
    // sendFrame that hands back the frame's sequence number (may be null).
    [[nodiscard]] virtual bool sendFrame2(uint8_t cmd, uint8_t type, const std::string& payload, int* sequence,
                                          int crypto, uint32_t destination) = 0;
    virtual bool queueFrame(uint8_t cmd, uint8_t type, const std::string& payload, int crypto,
                            uint32_t destination) = 0;
    [[nodiscard]] virtual bool queueFrameIfLinked(uint8_t cmd, uint8_t type, const std::string& payload,
                                                  int crypto, uint32_t destination) = 0;
    // A request that must reach the signed-in session however its box ended
    // (the link fallen with it, a re-login page moving it elsewhere): while
    // the link is up and signed in it goes now by its road (Send: written
    // on the link; any other: queued), Sent; otherwise the session manager
    // keeps it and sends it once the link is signed in again for the same
    // account, and a change of server meanwhile does not clear it, Kept.
    // Dropped where there is no such sign-in to wait for: no account is
    // signed in, or the program ends (ProcessLink.h's endsWithTheProgram:
    // from then on Sent means written on the link).
    [[nodiscard]] virtual OwedRequest sendOrOwe(const Request& request) = 0;

    // ----- The side channels -------------------------------------------------

    [[nodiscard]] virtual bool sendP2PFrame(uint32_t kind, const std::string& data) = 0;
    [[nodiscard]] virtual bool sendP2PFrame2(uint32_t kind, const std::string& data) = 0;
    // One datagram through the local-network socket ("" address: broadcast).
    virtual void sendUDPFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                              const std::string& address) = 0;

    // ----- The connection -------------------------------------------------------

    // Back to the registration server (a sign-out, a failed sign-in): the
    // session manager's switch.
    virtual void changeRegisterServer() = 0;
    // Asks the link to drop its connection; it connects again on its own.
    virtual void reconnect() = 0;
    // Opens the video connection (the live streams' own server link) if it is
    // not open, and closes it.
    virtual void openVideoConnect() = 0;
    virtual void stopVideoConnect() = 0;
    // The session manager's switch to the application server a sign-in's
    // dispatch named; false for an unusable address.
    virtual bool changeServer(const std::string& host, uint16_t port) = 0;
    // After a reconnect while already on the registration server: the
    // session manager waits for the new connection again before it lets
    // its queue out.
    virtual void waitForRegisterServer() = 0;
    // The re-login rounds of the session manager: the wall second of the
    // relogin answer that named a server to sign in on and began them (0:
    // none running; the named server is being tried meanwhile), and their
    // end, after which such an answer begins them afresh.
    [[nodiscard]] virtual int64_t reloginRoundsSince() = 0;
    virtual void endReloginRounds() = 0;
    // The re-login page's attempt has ended at its Try Again view (true):
    // no relogin of it goes, however it was due, until the next attempt
    // begins (false) or a sign-in is accepted.
    virtual void holdReloginsUntilTryAgain(bool hold) = 0;
    // The server has asked for a sign-out that waits for its box (true)
    // or it is done (false). While it is owed no relogin goes: where the
    // link would sign in again (a connect, a relogin leaving the queue) it
    // signs out instead, through the shell (ShellHooks::signOutIfAsked).
    virtual void setSignOutOwed(bool owed) = 0;

    // ----- The camera view the live streams go to ------------------------------
    //
    // The view that shows a stream now (null: none): the video connection,
    // the peer-to-peer client and the LAN direct link deliver to it. It
    // belongs to the link that delivers: the camera view registers with
    // linkSession(), the process-wide link, whatever session a test put in.

    virtual void setCameraView(CameraViewLink* view) = 0;
    [[nodiscard]] virtual CameraViewLink* cameraView() = 0;
    // Calls use(view) with the registered view (or null) while holding the
    // registration, so a view that unregisters itself waits for the call.
    virtual void withCameraView(const std::function<void(CameraViewLink*)>& use) = 0;

    // ----- Clip uploads over the FTP frames --------------------------------------

    // Registers a clip being handed over, so the link's reply handler can set
    // its status (not owned: removed before it goes), and removes it.
    virtual void pushUploadFile(FTP_UPLOAD_DATA* record) = 0;
    virtual void removeUploadFile(int fileId) = 0;

    // ----- State --------------------------------------------------------------

    // Connected and no drop requested.
    [[nodiscard]] virtual bool isLinked() = 0;
    // A netlink::ConnectState (ConnectState.h).
    [[nodiscard]] virtual int connectState() = 0;
    [[nodiscard]] virtual bool isLoginSuccess() = 0;
    [[nodiscard]] virtual bool checkVideoConnect() = 0;
    // The video connection has signed in.
    [[nodiscard]] virtual bool isVideoLoginSuccess() = 0;
    [[nodiscard]] virtual bool isRegisterServer() = 0;
    // This computer's address on the server connection; "" before one.
    [[nodiscard]] virtual std::string hostIP() = 0;
    // Whether that connection runs over IPv6.
    [[nodiscard]] virtual bool isIpv6() = 0;
    // The server the link connects to now ("" and 0 before one).
    [[nodiscard]] virtual std::string currentHost() = 0;
    [[nodiscard]] virtual unsigned currentPort() = 0;

    // ----- Main-thread objects ------------------------------------------------

    virtual qel::EventCustonListenerManager& bus() = 0;
    // The scheduler timed pages and the session tick run on; null before the
    // Director has one.
    virtual tess::Scheduler* scheduler() = 0;
};

// The registered session (netlink::registry().session), or the process-wide
// one over the link, the session manager, the bus and the Director.
Session& session();

// The process-wide session over the singletons.
Session& linkSession();

// A session over a given link, session manager, bus and scheduler (a test's
// own, say); a null one stands for the process-wide object. None is owned:
// they must outlive the session.
std::unique_ptr<Session> makeLinkSession(LinuxNetMgr* link, ServerChangeMgr* manager,
                                         qel::EventCustonListenerManager* bus = nullptr,
                                         tess::Scheduler* scheduler = nullptr);

} // namespace netlink
