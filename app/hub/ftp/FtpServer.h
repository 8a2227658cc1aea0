// FtpServer, the minimal FTP receiver on which cameras of the local network
// deliver alarm uploads: log in (USER, PASS), SYST, TYPE, PWD, CWD, MKD,
// passive mode (PASV) and one STOR at a time; every other command gets 502.
// It keeps no files: the owner hears of each login, each stored file's
// name and its bytes as they arrive through callbacks, and decides.
//
// A login is accepted only when the owner's login check accepts the user
// name and the password (by default the account's FTP password, compared in
// constant time); three refused passwords end the session. Failed logins
// are also counted per peer address across sessions (kAddressFailures in
// kFailureWindowSeconds lock the address out: its new sessions are closed
// at once) and for all addresses together (kOverallFailures in the window:
// then addresses that signed in before and the account's cameras are
// checked, any other at a low rate; common::SignInLimits). A peer address
// holds at most kMaxStrangersPerAddress sessions not signed in, and all
// such sessions together at most kMaxStrangers (a new one ends the oldest),
// so strangers never take every place of the reactor. Data
// connections are taken only from the control connection's peer address,
// passive ports are chosen by the system, a session holds one passive port
// at a time (the next PASV replaces it, the session's end closes it),
// uploads beyond 64 MiB are cut off with 552, a session not signed in
// 10 s after its accept is ended (its lines before the login do not count
// as activity), and a session idle for 60 s is ended. STOR waits up to 10 s for the session's data connection and
// gets 425 without one. A data connection's bytes that come before its
// STOR has started the put are kept (up to kMaxEarlyBytes, then its input
// waits unread) and handed on once the put starts, also when the
// connection closed meanwhile. 125 always comes before the put's end; 226
// only when every byte was stored: the owner's put-start and put-data
// callbacks say whether they stored, and a put they refuse ends with 451.
// Lines are collected per session, so split and
// pipelined commands are served in order; a session that queues more than
// kMaxQueuedCommands commands or leaves more than kMaxUnsentReplyBytes of
// replies unread is ended.
//
// Threads: the reactor's poll thread calls the socket handlers and, from
// them, the put-data, put-end, put-error, session-close and session-error
// callbacks; the work thread answers commands and calls the session-open
// and put-start callbacks, taking m_commandMutex only to pick each
// session's next command, so new sessions and lines never wait on an answer. The callbacks and the login check are set
// before startServer: the threads read them unguarded.
// Locks, in this order: m_commandMutex, m_userMutex, m_dataMutex,
// m_operationMutex, m_sendMutex; the reactor's send-table lock is held
// around onControlClientSend, so m_sendMutex nests inside it.
#pragma once

#include "app/common/SignInLimits.h"
#include "app/hub/OwnDevices.h"
#include "app/hub/ftp/SocketReactor.h"

#include "engine/base/JoiningThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace hub {

class FtpServer {
public:
    static constexpr int kMaxPasswordFailures = 3;
    static constexpr double kIdleSeconds = 60.0;
    static constexpr double kLoginSeconds = 10.0; // to sign in, from the accept
    static constexpr uint64_t kMaxUploadBytes = 64ull << 20;
    static constexpr size_t kMaxEarlyBytes = 1 << 20; // per data connection, before its put starts
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxQueuedCommands = 48;
    static constexpr size_t kMaxUnsentReplyBytes = 64 * 1024;
    static constexpr double kDataWaitSeconds = 10.0;
    static constexpr size_t kMaxStrangersPerAddress = 3;
    static constexpr size_t kMaxStrangers = SocketDelegate::kMaxConnections / 2;
    static constexpr int kAddressFailures = 5;
    static constexpr int kOverallFailures = 20;
    static constexpr double kFailureWindowSeconds = 600.0;
    static constexpr const char* kTrustedPeersKey = "FtpTrustedPeers";

    struct UsernameAndPassword {
        std::string userName;
        std::string password;
        std::string address; // the peer's
        bool m_loggedIn = false;
        int failures = 0;
    };
    struct FtpCommandRequest {
        int type = -1;
        std::string command;
        std::string argument;
    };
    enum SocketOperationType { SOCKET_OPERATION_PUT = 1 };

    // The word's row in the command table, -1 when none; the request of one
    // line (without its line end).
    static FtpCommandRequest parseCommandLine(const std::string& line);

    using SessionOpenCallback = std::function<void(int, std::string&, std::string&)>;
    using SocketCallback = std::function<void(int)>;
    // Put start and put data: true when the owner opened its file and
    // stored the bytes; false ends the put with 451.
    using DoingPutCallback = std::function<bool(int, std::string&, int)>;
    using StartPutCallback = std::function<bool(int, std::string&)>;
    // (user name, password): true when the login may proceed.
    using LoginCheck = std::function<bool(const std::string&, const std::string&)>;

    FtpServer();
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    int startServer(std::string address, int port, SocketDelegate::SocketVersion version);
    int shutdownServer();
    bool getIsRuning() const { return m_isRuning; }
    std::string getAddress();
    void setAddress(std::string address);

    void setsessionOpenCallback(SessionOpenCallback callback) { m_sessionOpenCallback = std::move(callback); }
    void setsessionCloseCallback(SocketCallback callback) { m_sessionCloseCallback = std::move(callback); }
    void setsessionErrCallback(SocketCallback callback) { m_sessionErrCallback = std::move(callback); }
    void setStartPutCallback(StartPutCallback callback) { m_startPutCallback = std::move(callback); }
    void setEndPutCallback(SocketCallback callback) { m_endPutCallback = std::move(callback); }
    void setDoingPutCallback(DoingPutCallback callback) { m_doingPutCallback = std::move(callback); }
    void setErrPutCallback(SocketCallback callback) { m_errPutCallback = std::move(callback); }
    void setLoginCheck(LoginCheck check) { m_loginCheck = std::move(check); }

private:
    struct Session {
        std::string input; // bytes after the last whole line
        std::string address; // the peer's
        double acceptedAt = 0.0;
        std::list<FtpCommandRequest> commands;
        double lastActive = 0.0; // engine monotonic seconds
        bool closing = false;    // end the connection once its replies are out
        bool loggedIn = false;    // only then do lines count as activity
        bool storWaiting = false; // a STOR waits for its data connection
        std::string storName;
        double storSince = 0.0;
    };
    enum class DataState { None, Listening, Connected };
    // A session's data connection from its accept until a put takes it.
    struct EarlyData {
        int socket = -1;
        std::string bytes;   // what came before the put started
        bool held = false;   // kMaxEarlyBytes came: its input waits unread
        bool ended = false;  // it closed (or failed) before the put started
        bool failed = false;
    };

    void onNewControlClient(int listenSocket, int socket);
    // Under m_commandMutex: why a new session of the address is not taken
    // ("" when it is), and the oldest stranger to end for its place (-1: none).
    std::string placeFor(const std::string& address, int* evicted);
    void refuse(int socket, const std::string& address, const std::string& reply);
    void onControlErr(int listenSocket);
    void onControlClientSend(int socket, std::string& out, int& length);
    void onControlClientRecv(int socket, std::string& data, int& length);
    void onControlClientClose(int socket);
    void onControlClientErr(int socket);
    void onNewDataClient(int passiveSocket, int socket);
    void onDataClientSend(int socket, std::string& out, int& length);
    void onDataClientRecv(int socket, std::string& data, int& length);
    void onDataClientClose(int socket);
    void onDataClientErr(int socket);
    void endData(int socket, bool failed);
    void clearControlSocket(int socket);
    void workLoop();
    // false when a STOR must wait for the session's data connection
    bool answer(int socket, const FtpCommandRequest& request);
    DataState dataState(int socket);
    void startPut(int socket, const std::string& name);
    // Under m_operationMutex: hands one chunk of the session's put to the
    // owner; the reply that ends the put when it cannot go on, else "".
    std::string deliverLocked(int control, std::string& data, int length);
    // Under m_operationMutex: the session's put is over (226 and the
    // put-end callback, or the put-error callback).
    void finishPutLocked(int control, bool failed);
    void closePassive(int passive);
    void queueReply(int socket, const std::string& reply);
    void endIdleSessions();

    SessionOpenCallback m_sessionOpenCallback;
    SocketCallback m_sessionCloseCallback;
    SocketCallback m_sessionErrCallback;
    DoingPutCallback m_doingPutCallback;
    StartPutCallback m_startPutCallback;
    SocketCallback m_endPutCallback;
    SocketCallback m_errPutCallback;
    LoginCheck m_loginCheck;
    // The account's cameras are never shut out by others' failures; the
    // addresses that signed in are kept across starts.
    common::SignInLimits m_signIns{
        {kAddressFailures, kOverallFailures, kFailureWindowSeconds, 64, kTrustedPeersKey, isOwnCameraAddress}};

    std::string m_address; // m_dataMutex
    SocketDelegate::SocketVersion m_socketVersion = SocketDelegate::IPV4;
    int m_listenSocket = -1;
    SocketDelegate m_socketDelegate;

    std::map<int, UsernameAndPassword> m_userMap;      // m_userMutex
    std::map<int, Session> m_commandMap;               // m_commandMutex
    std::map<int, std::string> m_sendMap;              // m_sendMutex: replies not yet handed out
    std::map<int, bool> m_closingAfterSend;            // m_sendMutex
    std::map<int, int> m_dataToControl;                // m_dataMutex: passive or data socket to its session
    std::map<int, int> m_passiveOf;                    // m_dataMutex: session to its passive socket
    std::map<int, int> m_dataOf;                       // m_dataMutex: session to its data socket
    std::map<int, SocketOperationType> m_operationMap; // m_operationMutex
    std::map<int, uint64_t> m_putBytes;                // m_operationMutex
    std::map<int, EarlyData> m_early;                  // m_operationMutex: by session
    std::mutex m_userMutex, m_commandMutex, m_sendMutex, m_dataMutex, m_operationMutex;
    std::condition_variable m_commandArrived; // with m_commandMutex
    uint64_t m_wakes = 0;                     // m_commandMutex: lines or data connections since a pass
    tess::JoiningThread m_workThread;
    std::atomic<bool> m_isRuning{false};
};

} // namespace hub
