// The session layer over the server link: a queue of requests released one
// per 0.1-second tick once the server in use is ready (address id and key
// known) and, on the application server, once the sign-in is accepted for
// every command that needs it; the choice between the registration server
// and the application server; and the listener that takes the session's
// values from the server's replies.
//
// Main thread only: the tick, the bus delivery, the dialog answers and the
// callers all run there. The link's receive thread reaches it only through
// the main-thread queue of its scheduler (the server's error code 3).
// Time marks and queue ages read tess::Clock's wall seconds.
#pragma once

#include "app/common/MYJson.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <list>
#include <string>

class LinuxNetMgr;
namespace tess {
class Scheduler;
}

class ServerChangeMgr : public qel::EventCustomDelegate {
public:
    enum Status : int {
        REGISTER_SERVER_CONNECT = 0,
        REGISTER_SERVER_GET_ADDR_ID = 1,
        REGISTER_SERVER_GET_RSA_KEY = 2,
        REGISTER_SERVER_READY = 3,
        APP_SERVER_CONNECT = 4,
        APP_SERVER_GET_RSA_KEY = 5,
        APP_SERVER_READY = 6,
    };

    struct t_Frame {
        uint8_t cmd = 0;
        uint8_t type = 0;
        std::string data;
        int cry = kCryptoNone;
        uint32_t dst = 0xFFFFFFFF;
        int64_t time = 0;
        uint64_t ask = 0; // the bus's ask waiting for its answer (0: none)
        // Owed to the account signed in as this contact (sendWhenSignedIn):
        // kept across a change of server and past its expiry.
        bool owed = false;
        int owedTo = 0;
    };

    static constexpr float kTickInterval = 0.1f;     // seconds
    static constexpr int64_t kFrameExpiry = 60;      // seconds
    static constexpr int64_t kAddrIdRetry = 16;      // seconds
    static constexpr int64_t kKeyRetry = 4;          // seconds
    static constexpr int64_t kRegisterWatchdog = 15; // seconds
    static constexpr int64_t kWaitingLogInterval = 5; // seconds between repeats of a waiting log
    // A relogin that the server has not answered after this long was not
    // readable to it: the server was replaced (a restart makes a new key),
    // and the key is asked for again before the relogin is sent again.
    static constexpr int64_t kReloginAnswerWait = 6; // seconds
    // A key state that has asked this long on a connected link without an
    // answer ends: the link connects again and the states are walked anew
    // (a connection the server no longer serves answers nothing).
    static constexpr int64_t kKeyWaitLimit = 20; // seconds
    // A relogin the application server refuses (whatever its code, or an
    // answer that does not read as JSON, or one that names the server in
    // use as the one to sign in on), but the refusals that name another
    // server or sign the account out, is sent again after a wait
    // that starts at kReloginRetryFirst and doubles with each refusal in a
    // row from that server up to kReloginRetryLimit, however often the
    // connection is made again meanwhile (the link's own relogins on it
    // wait for their turn); the kReloginRefusalsForPage-th refusal in a row
    // also opens the silent re-login page, once until a sign-in is accepted.
    // A relogin left unanswered past kReloginAnswerWait counts as such a
    // refusal too when the server could read it: the key it went under was
    // answered on that connection, or the key asked anew is the same and
    // answered on that connection too (a replaced server gives a new one;
    // a relogin lost with its connection is no refusal, whatever key the
    // next connection is answered). It goes again at once under the key
    // asked anew, as above: a server that reads the link but never answers
    // the relogin opens the page as well.
    static constexpr int64_t kReloginRetryFirst = 10;  // seconds
    static constexpr int64_t kReloginRetryLimit = 300; // seconds
    static constexpr int kReloginRefusalsForPage = 3;
    // A relogin answer that names a server to sign in on ("server_ip")
    // other than the one in use, spelled exactly, begins the re-login
    // rounds: the named server is tried (the relogin goes there, one a
    // round), and every re-login page opened since the first such answer,
    // by it or by anything else, waits for a sign-in no longer than
    // kReloginRoundsWait from it. Answers past that are not followed; an
    // accepted sign-in, the server's sign-out (code 102) or the page's Try
    // Again view (its attempt ended) ends the rounds.
    static constexpr int64_t kReloginRoundsWait = 30; // seconds
    static constexpr const char* kTimerKey = "ServerChangeMgr";

    // The process-wide manager over the process-wide link and bus, ticking
    // on the scheduler given to setDefaultScheduler.
    static ServerChangeMgr* getInstance();
    static void setDefaultScheduler(tess::Scheduler* scheduler);
    static ServerChangeMgr* instance;

    // A manager of its own (tests): ticks on scheduler, sends through link,
    // listens on bus. None of them is owned.
    ServerChangeMgr(tess::Scheduler* scheduler, LinuxNetMgr* link, qel::EventCustonListenerManager* bus);
    virtual ~ServerChangeMgr();
    ServerChangeMgr(const ServerChangeMgr&) = delete;
    ServerChangeMgr& operator=(const ServerChangeMgr&) = delete;

    // Queues the frame; true in every case, even with the link down.
    bool sendFrame(uint8_t cmd, uint8_t type, const std::string& data, int cry, uint32_t dst,
                   const std::string& unused = "");
    // Queues the frame as sendFrame does, but only while the link is up:
    // with it down (not connected, or a drop requested) nothing is queued
    // and the answer is false at once, so a page can say so now rather
    // than when its busy overlay times out.
    [[nodiscard]] bool sendFrameIfLinked(uint8_t cmd, uint8_t type, const std::string& data, int cry,
                                         uint32_t dst);
    bool sendFrameImmediate(uint8_t cmd, uint8_t type, const std::string& data, int cry, uint32_t dst);
    // A request owed to the signed-in session (Session::sendOrOwe): queued
    // now while the link is up and signed in on the application server
    // (Sent), else kept aside (Kept) until it is; either way a change of
    // server or its expiry keeps it for the next sign-in, and it goes only
    // if that sign-in is the same account's (the contact number it was
    // owed under). What is owed is dropped when that account signs out
    // (the store forgets its contact number: the server's sign-out,
    // Logout; the server's code 3 only has the same account sign in
    // again) and when a relogin is answered with code 102, whichever page
    // sent it; with no account signed in nothing is owed (Dropped, and the
    // log says so). Once the program ends (endWithTheProgram) it is
    // written on the link at once (Sent) or dropped with the line that
    // says why (Dropped), never kept. Main thread.
    netlink::OwedRequest sendWhenSignedIn(uint8_t cmd, uint8_t type, const std::string& data, int cry, uint32_t dst);
    [[nodiscard]] size_t owedCount() const { return m_owedFrames.size(); }
    // The program ends and nothing ticks again, though the boxes' close
    // work may still send: the link writes each frame as it is sent
    // (LinuxNetMgr::writeFramesAtOnce), and the queue lets out now what
    // the server in use would take from it, owed or not (its relogins
    // aside: the session ends with the program), each one written before
    // its line says it went; what is queued or owed from here goes the same
    // way at once. An owed request that cannot go is dropped with the line
    // that says why; the rest of the queue ends with the program. A second
    // call only lets out what was queued since.
    void endWithTheProgram();
    [[nodiscard]] bool programEnds() const { return m_bProgramEnds; }
    // The link the program ended with has ended too (netlink::endProcessLink):
    // nothing is written any more, and what is sent from here waits in the
    // queue as on a link that is down, never answered at once as lost (the
    // pages of a test's next program run on the same process-wide objects).
    void linkEnded() { m_bProgramEnds = false; }
    // A request that a page wrote on the link itself, past the queue (the
    // forgotten-password request): one that leaves before the sign-in is
    // watched as the queued ones are, and sent again from the queue under
    // the server's new key when it goes unanswered. Main thread.
    void noteSentOnTheLink(uint8_t cmd, uint8_t type, const std::string& data, int cry, uint32_t dst);
    bool changeServer(const std::string& host, uint16_t port);
    bool changeRegisterServer();
    bool isRegisterServer();
    bool isServerWorking(const std::string& host, uint16_t port);
    static bool checkNeedLoginFrame(uint8_t cmd);
    // The requests that the sign-in, registration and password pages send
    // before a session: those the sign-in gate lets through, but the key
    // request and the relogin, which have watches of their own.
    [[nodiscard]] static bool isSignInRequest(uint8_t cmd);
    void cleanQueue();
    void setChangeStatus(Status status);
    void update(float dt = 0);
    void reqGetSrcAddrId();
    void reqGetRsaKey(bool registration);
    void saveSrcAddrId();
    void checkVersion();
    void onServerFrameEvent(EventCustonServerFrame* frame) override;

    // The wall second of the answer that began the re-login rounds (0:
    // none running): the re-login page's waits count from it.
    [[nodiscard]] int64_t reloginRoundsSince() const { return m_tReloginRoundsSince; }
    [[nodiscard]] int reloginRounds() const { return m_reloginRounds; }
    // The rounds end (the page's Try Again starts afresh): the next answer
    // that names a server begins new ones.
    void endReloginRounds();
    // The re-login page's attempt has ended at its Try Again view (true):
    // nothing of it goes until the next attempt begins (false), an
    // accepted sign-in or the server's sign-out (code 102). Meanwhile no
    // relogin leaves the queue, none is sent again for want of an answer,
    // a refused one is not tried again, an answer naming a server begins
    // no round, and a connection made sends no relogin of the link's own.
    void holdReloginsUntilTryAgain(bool hold);
    [[nodiscard]] bool reloginsHeldUntilTryAgain() const { return m_bHeldUntilTryAgain; }

    [[nodiscard]] Status getStatus() const { return m_eStatus; }
    [[nodiscard]] size_t queuedCount() const { return m_frameList.size(); }
    [[nodiscard]] bool isVersionChecked() const { return m_bVersionChecked; }

private:
    void sendHead(const char* logFormat);
    [[nodiscard]] bool signedInHere();
    // An owed frame that leaves the queue unsent is kept for the next sign-in.
    void keepOwed(const t_Frame& frame);
    // On a signed-in connection the owed frames of its account join the queue.
    void releaseOwed();
    // Tells the frame's ask, if one waits, that its frame will never go.
    void dropped(const t_Frame& frame);
    // Asks the link to reconnect when it is connected to another server
    // than the endpoint in use.
    void reconnectIfElsewhere();
    // Waiting states log on entering the state and then at most once every
    // kWaitingLogInterval seconds of the engine clock.
    bool waitingLogDue();
    // Notes each relogin sent (by the link after a connect, or from the
    // queue) and, when one stays unanswered past kReloginAnswerWait on a
    // connected link, forgets the server's key, puts a relogin at the head
    // of the queue and walks the server's states again; on a connection
    // whose server answered the key it counts as refused first.
    void watchRelogin(int64_t current, bool connected);
    // One more refusal in a row by the server in use; the count starts
    // again when another server refuses.
    void countRefusalInARow();
    // An unanswered relogin counted as a refusal by the server in use.
    void countUnansweredRelogin();
    // The kReloginRefusalsForPage-th refusal in a row, counted or
    // unanswered, opens the silent re-login page while signed in.
    void openReloginPageIfRefusedEnough();
    // What is owed goes no more once the account has signed out.
    void dropOwedOfSignedOut();
    // Takes every relogin out of the queue, each told to say first.
    void dropQueuedRelogins(const std::function<void(const t_Frame&)>& say);
    // An owed frame that will not go: the log says why, its ask ends.
    void dropOwed(const t_Frame& frame, const char* why);
    // Every owed frame, queued or kept aside, goes no more.
    void dropAllOwed(const char* why);
    // At the program's end: the queue let out as endWithTheProgram says.
    void letOutAtTheEnd();
    // Whether the frame may go now on the server in use: its state ready,
    // the sign-in gate open for it, and an owed frame's account signed in.
    [[nodiscard]] bool mayGoNow(const t_Frame& frame);
    // Written on the link now, and said so; or dropped with its line.
    bool writeAtTheEnd(const t_Frame& frame);
    // A frame stamped with the current time and the ask being sent.
    t_Frame frameNow(uint8_t cmd, uint8_t type, const std::string& data, int cry, uint32_t dst) const;
    void relearnServerKey();
    // The relogin that relearnServerKey queued, still waiting for the key,
    // goes no more once the one it replaced is answered on that connection.
    void dropResentRelogin();
    // A relogin owed on the present connection (the link's own could not go
    // for want of the key, or the server did not read the last one) goes
    // ahead of the queue once the application server is ready again.
    void resumeOwedRelogin();
    // The application server that a sign-in was accepted on, saved for the
    // next start once for each connection when the settings name another:
    // one that a refused relogin named is kept for this run until then.
    void keepSignedInServer(bool connected);
    // Ends a key state that waited kKeyWaitLimit on a connected link.
    [[nodiscard]] bool keyWaitEnded(int64_t current);
    // Notes a request that the sign-in, registration and password pages
    // send before a session (isSignInRequest) sent under a key learned on
    // an earlier connection; one the server leaves unanswered past
    // kReloginAnswerWait on a connected link was not readable to it (a
    // restarted server holds a new key): the key is forgotten, the request
    // goes back to the head of the queue and the states are walked again.
    void watchSignIn(int64_t current, bool connected);
    void applyVersionInfo(const MYJson::Value& reply);
    void applyWebAddress(const MYJson::Value& reply);
    void onReloginResult(const MYJson::Value& reply, const std::string& payload);
    // A refused relogin's "server_ip" and "server_port" name the server in
    // use: no other server to go to, so it counts as a refusal.
    [[nodiscard]] static bool namesServerInUse(const MYJson::Value& reply);
    // A refused relogin that names another server to sign in on.
    [[nodiscard]] static bool namesAnotherServer(const MYJson::Value& reply);
    // Counts the round and, while the rounds' wait lasts, has the named
    // server tried at the next tick (after every listener has heard the
    // answer against the server it came from).
    void onReloginNamesServer(const MYJson::Value& reply);
    // The named server: the link moved there and the relogin queued for it.
    void followNamedServer();
    // The wait before the relogin goes again after that many refusals in a row.
    [[nodiscard]] static int64_t reloginRetryWait(int refusals);
    // A refusal: counted for the server in use, the relogin's next try set
    // and the link's own relogins to that server held until then.
    void onReloginRefused(const MYJson::Value& reply);
    // Sends the relogin again once its wait is over, on whatever connection
    // to that server is made then, and again on the next one when the
    // connection it went on is left unanswered; an accepted sign-in ends
    // the count, and the endpoint moved to another server ends the tries.
    void retryRefusedRelogin(int64_t current, bool connected);
    // The count, the tries and the hold on the link's relogins end.
    void endReloginRetries();
    // The tries to the server that refused end, and with them the hold;
    // its count stays until a sign-in is accepted.
    void stopReloginTries();
    [[nodiscard]] bool endpointRefusedRelogins() const;
    // The relogin ahead of the queue: the one queued moved there, or a new
    // one; false when it was queued already.
    bool queueReloginFirst(const std::string& relogin);
    void onAddrIdReply(const MYJson::Value& reply);
    void onServerKeyReply(const MYJson::Value& reply);
    void onBroadcast(const MYJson::Value& reply);
    void onFirmwareVersions(const MYJson::Value& reply);
    static std::string versionExtra();

    Status m_eStatus = REGISTER_SERVER_CONNECT;
    std::list<t_Frame> m_frameList;
    std::list<t_Frame> m_owedFrames; // waiting for a sign-in, oldest first
    int64_t m_tStatusTime = 0;
    int64_t m_waitingLoggedAt = 0; // 0: not yet logged in this state
    bool m_bVersionChecked = false;
    int64_t m_tReloginSentAt = 0; // 0: no relogin waits for its answer
    uint64_t m_reloginsSeen = 0;  // the link's relogin count at the last tick
    // Whether the server key in use was learned on the present connection,
    // and the connection it was learned on.
    bool m_bKeyOfThisConnection = false;
    uint64_t m_keyLearnedOn = 0;
    uint64_t m_reloginSentOn = 0; // the link's connection the watched relogin went on
    t_Frame m_unansweredSignIn;      // the sign-in request watched (cmd 0: none)
    int64_t m_tSignInSentAt = 0;     // when it went
    uint64_t m_reloginOwedOn = 0;    // the link's connection that owes a relogin (0: none)
    uint64_t m_reloginResentOn = 0;  // the connection whose relogin relearnServerKey queued again, unsent (0: none)
    int64_t m_tKeyWaitSince = 0;     // when the key state began asking on this connection (0: not asking)
    int m_reloginRefusals = 0;        // refused in a row by the server below since the last sign-in
    std::string m_reloginRefuserHost; // the server endpoint that refused them ("": none)
    uint16_t m_reloginRefuserPort = 0;
    int64_t m_tReloginRetryAt = 0;    // when the relogin goes again (0: no try due)
    uint64_t m_reloginRetryOutOn = 0; // the connection the last try went on, unanswered (0: none)
    bool m_bReloginsHeld = false;     // the link holds its own relogins to that server
    bool m_bReloginPageShown = false; // opened for refusals or rounds since the last accepted sign-in
    bool m_bSignInSeen = false;       // the link's sign-in flag at the last tick
    uint64_t m_serverKeptOn = 0;      // the signed-in connection whose server was kept (0: none)
    int64_t m_tReloginRoundsSince = 0; // the answer that began the re-login rounds (0: none running)
    int m_reloginRounds = 0;           // answers naming a server in them
    std::string m_namedHost;           // the server to try at the next tick ("": none)
    uint16_t m_namedPort = 0;
    std::string m_lastRelogin;         // the payload of the last relogin let out of the queue
    bool m_bSignOutDue = false;       // a relogin met the owed sign-out: the shell signs out at the next tick
    bool m_bHeldUntilTryAgain = false; // the re-login page waits at Try Again: no relogin of its attempt goes
    bool m_bProgramEnds = false;       // endWithTheProgram: what is queued or owed goes at once or not at all
    // The key forgotten for a relogin left unanswered under it (a key of an
    // earlier connection); "" when none waits to be compared.
    std::string m_keyBeforeRelearning;
    uint64_t m_keyBeforeRelearningOn = 0; // the connection that relogin went on

    tess::Scheduler* scheduler;
    LinuxNetMgr* link;
    qel::EventCustonListenerManager* bus;
};
