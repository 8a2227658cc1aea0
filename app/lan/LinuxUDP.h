// LinuxUDP: the one socket for finding and binding the maker's devices on
// the local network, UDP port 6161, in the address family of the server
// link's connection: IPv4 broadcast, or IPv6 link-local multicast to the
// all-nodes group FF02::1 on every interface that is up, can multicast and
// has a link-local address (joined and sent per interface index, with its
// scope id). Frames are cut as LanFrame.h says; a payload sent RSA-encrypted
// for this computer (crypto 0xFF) is decrypted with the account's private
// key; each frame goes to the receiver with the sender's address as text.
//
// The receive thread, started by init and stopped by the destructor, owns
// the sockets: it opens them when they are closed (again 1 s after a
// failed open), waits at most 5 s per receive and closes them after an
// error. disConnect from another thread asks it to close them and reopen,
// in the family the link uses then; sends from any thread go out under
// the socket lock, which the receive thread holds to open and close.
//
// Nothing here logs a payload. What leaves is what callers give: the key
// material of a binding request is the device-binding wizard's to send,
// after the user confirmed the device on screen.
#pragma once

#include "app/common/LinuxLock.h"
#include "app/net/NetHooks.h"
#include "app/net/SocketIo.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class LinuxUDP : public netlink::LanUdpLink {
public:
    static constexpr int kReceiveTimeoutSeconds = 5;
    static constexpr int kReopenPauseMs = 1000;
    static constexpr int kMulticastHops = 10;
    static constexpr int kPassPauseMs = 1;

    using Receiver = std::function<void(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                                        const std::string& address)>;
    struct Hooks {
        Receiver receive;                      // AccountData::recvUDPData of the process-wide store
        std::function<bool()> wantIpv6;        // the session's isIpv6
        std::function<std::string()> privateKey; // the account's private key (PEM)
    };

    // The process-wide store, link and key.
    LinuxUDP();
    // Other receivers (tests); empty members take the process-wide ones.
    explicit LinuxUDP(Hooks hooks);
    ~LinuxUDP() override;
    LinuxUDP(const LinuxUDP&) = delete;
    LinuxUDP& operator=(const LinuxUDP&) = delete;

    // Starts the receive thread; true.
    bool init() override;
    void disConnect() override;
    bool getIsIpv6() override { return m_isIpv6; }
    void sendFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload) override {
        (void)sendToAll(cmd, type, crypto, payload);
    }
    void sendFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                   const std::string& destination) override {
        (void)sendTo(cmd, type, crypto, payload, destination);
    }
    // The two sends with their result: false when nothing went out.
    [[nodiscard]] bool sendToAll(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload);
    // To one IPv4 address, port 6161; in IPv6 mode to the group.
    [[nodiscard]] bool sendTo(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                              const std::string& destination);

    [[nodiscard]] bool isRuning() const { return m_isRunning; }
    // The interface indexes the IPv6 sockets joined and send on (tests).
    [[nodiscard]] std::vector<unsigned> ipv6Interfaces();

private:
    void netProcess();
    bool socketInit();
    bool ipv4UdpInit();
    bool ipv6UdpInit();
    void closeSockets();
    void receiveOne(char* buffer, size_t size);
    bool sendBuilt(const std::string& frame, const std::string* destination);

    Hooks hooks;
    std::atomic<bool> m_isRunning{false};
    std::thread m_recvThread;
    std::atomic<std::thread::id> receiveThreadId{}; // set by the receive thread as it starts
    std::atomic<int> m_socket{-1};      // written under m_socketLock
    std::atomic<int> m_sendSocket6{-1}; // written under m_socketLock
    std::atomic<bool> m_isIpv6{false};
    std::vector<unsigned> m_groupInterfaces; // m_socketLock
    LinuxLock m_socketLock;
    std::atomic<bool> reopenRequested{false};
    netio::WakeSignal wake;
};
