// SocketDelegate, a small poll(2) reactor for the FTP receiver's TCP
// sockets. It opens non-blocking listening sockets, accepts at most one
// connection per listening socket and pass (at most 16 connections in
// all; one more is closed at once), and on one worker thread calls the
// callbacks registered per socket: a new connection, the bytes a pass read
// (one read of at most 64 KiB per socket, so no peer holds the others
// back; a pass that read bytes starts the next at once), a request for
// bytes to send while writable, the peer's close and a socket error.
//
// Bytes a send could not place (the socket's buffer full) are kept for that
// socket and go out first on its next writable pass; nothing else is
// buffered between passes. A socket whose input is held is not read until
// it is released: its peer's bytes wait in the system's buffers.
//
// Threads: every callback runs on the worker. Registration, clearing and
// opening may be called from any thread, also from inside callbacks; each
// table has its own lock and no operation holds two. The send callback
// alone runs with the send table's lock held (so a user's reply lock nests
// inside it) and must not clear its socket or register a send callback.
// shutdown must not be called from a callback.
#pragma once

#include "engine/base/JoiningThread.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <atomic>
#include <string>
#include <thread>

namespace hub {

class SocketDelegate {
public:
    // Any int value is one of the type, so a caller's other value is refused, not undefined.
    enum SocketVersion : int { IPV4 = 0, IPV6 = 1 };

    using NewConnectionCallback = std::function<void(int, int)>; // listening socket, accepted socket
    using SocketCallback = std::function<void(int)>;
    using DataCallback = std::function<void(int, std::string&, int&)>;

    static constexpr size_t kMaxConnections = 16;

    SocketDelegate() = default;
    ~SocketDelegate();
    SocketDelegate(const SocketDelegate&) = delete;
    SocketDelegate& operator=(const SocketDelegate&) = delete;

    void start();
    // Stops the worker, closes every socket held and empties every table.
    void shutdown();

    // A non-blocking TCP socket bound and listening (listen) or connecting
    // to the address; -1 on any failure, with nothing left open.
    int createNewUnicastStreamSocket(std::string address, int port, SocketVersion version, bool listen);
    static int setNonblock(int fd);

    // A second registration for a socket keeps the first.
    void setnewConnectionCallback(int fd, NewConnectionCallback callback);
    void setConnectCallback(int fd, SocketCallback callback);
    void setSendCallback(int fd, DataCallback callback);
    void setRecvCallback(int fd, DataCallback callback);
    void setCloseCallback(int fd, SocketCallback callback);
    void setErrCallback(int fd, SocketCallback callback);

    void clearListenSocket(int fd);
    void clearConnectedSocket(int fd);
    // Held: the socket's input is left unread (writes, errors and a hang-up
    // still come) until it is released or cleared.
    void holdInput(int fd, bool held);

    int doPoll();
    int doPollListenSocket();
    int doPollConnectedSocket();

private:
    template <typename Table, typename Callback>
    static void add(std::mutex& lock, Table& table, int fd, Callback callback) {
        std::lock_guard<std::mutex> hold(lock);
        table.emplace(fd, std::move(callback));
    }
    template <typename Table>
    static typename Table::mapped_type find(std::mutex& lock, Table& table, int fd) {
        std::lock_guard<std::mutex> hold(lock);
        auto it = table.find(fd);
        return it == table.end() ? typename Table::mapped_type() : it->second;
    }
    void sendPending(int fd, std::string& bytes);

    std::map<int, NewConnectionCallback> m_newConnection;
    std::map<int, SocketCallback> m_connect;
    std::map<int, DataCallback> m_send;   // with m_unsent: m_sendLock
    std::map<int, std::string> m_unsent;
    std::map<int, DataCallback> m_recv;
    std::map<int, SocketCallback> m_error;
    std::map<int, SocketCallback> m_close;
    std::list<int> m_connected;
    std::set<int> m_held; // m_heldLock
    std::mutex m_newConnectionLock, m_connectLock, m_sendLock, m_recvLock, m_errorLock, m_closeLock,
        m_connectedLock, m_heldLock;
    std::atomic<bool> m_running{false};
    bool m_inputLeft = false; // worker only: the last pass read bytes
    tess::JoiningThread m_worker;
};

} // namespace hub
