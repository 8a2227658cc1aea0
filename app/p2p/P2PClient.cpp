// Construction, registration with the rendezvous server, the change of role
// and the timers.
#include "app/p2p/P2PClient.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/p2p/HttpRequest.h"
#include "app/p2p/P2PPacket.h"
#include "app/p2p/PeerResponse.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace p2p {

P2PClient::P2PClient(const std::string& serverAddress, int serverPort, uint8_t type)
    : P2PClient(serverAddress, serverPort, type, Options()) {}

P2PClient::P2PClient(const std::string& serverAddress, int serverPort, uint8_t type, Options options)
    : serverAddress(serverAddress),
      serverPort(serverPort),
      secondAddress(serverAddress),
      secondPort(serverPort + 1),
      records(options.records != nullptr ? options.records : &defaultOutlet()) {
    setDetached(!options.startSocket);
    setOutlet(std::move(options.outlet));
    {
        AutoLinuxLock lock(&tableLock);
        peers.clear();
    }
    clientType = type;
    // The first registration follows the bind (onBound, on the receive
    // thread), so the client registers once, from the port it has bound.
    initData();
}

P2PClient::~P2PClient() {
    // No handler may run while the members below go away.
    stop();
}

P2PClient* P2PClient::fromLink(netlink::P2PClientLink* link) {
    return dynamic_cast<P2PClient*>(link);
}

void P2PClient::initData() {
    isRegistered = false;
    isRegistering = false;
    isHeartBeat = false;
    isConeNat = false;
    const int session = std::rand(); // only printed
    ownPeerId = kNoPeerId;
    isEnabled = true;
    init();
    // The address id's four bytes as hex digits: the log stays UTF-8.
    std::string macHex;
    for (const unsigned char byte : QelUtils::getMacAddr()) {
        static const char kDigits[] = "0123456789abcdef";
        macHex += kDigits[byte >> 4];
        macHex += kDigits[byte & 0x0f];
    }
    tess::logToStdout("My mac address: %s  session: %d\n", macHex.c_str(), session);
    tess::logToStdout("My local udp port %d\n", static_cast<int>(localPort));
}

void P2PClient::onBound() {
    // A socket just bound holds no registration. A reply to the one sent
    // from the socket it replaces can still have been read after a change
    // of role cleared the flags, and must not keep the new port from
    // registering.
    isRegistered = false;
    isRegistering = false;
    if (isEnabled) {
        registToServer();
    }
}

void P2PClient::registToServer() {
    if (isRegistered || localPort == 0) {
        return;
    }
    isRegistering = true;
    {
        std::lock_guard<std::mutex> lock(registerTimerLock);
        registerRetryInterval = kRegisterRetryFirst;
        registerRetryAt = tess::Clock::monotonicSeconds() + registerRetryInterval;
    }
    sendRegistration();
}

void P2PClient::sendRegistration() {
    const uint32_t addressId = SRCADDRID.load();
    const int port = localPort;
    std::string payload(1, static_cast<char>(clientType.load()));
    payload += u32(addressId);
    payload += u16(static_cast<uint16_t>(port));
    sendUDPData(kRegister, kServerId, payload, serverAddress, serverPort);
    sendUDPData(kRegister, kServerId, payload, secondAddress, secondPort);
    tess::log("P2P Register to server %d--%d ...\n", static_cast<int>(addressId), port);
}

void P2PClient::startHeartBeat() {
    if (isHeartBeat) {
        sendUDPData(kHeartBeat, kServerId, "", serverAddress, serverPort);
    }
}

void P2PClient::signOff() {
    sendUDPData(kSignOff, kServerId, "", serverAddress, serverPort);
    tess::logToStdout("Sign off");
}

void P2PClient::stopConnect() {
    isEnabled = false;
    isRegistered = false;
    isRegistering = false;
    signOff();
}

void P2PClient::startConnect() {
    isEnabled = true;
    if (!isRegistered && !isRegistering) {
        registToServer();
    }
}

void P2PClient::setP2PClient(uint8_t type) {
    if (type == clientType) {
        return;
    }
    stopConnect();
    clientType = type;
    localPort = 0;
    // The receive thread closes the socket and binds the new port, and
    // registers from there (onBound).
    disConnect();
    startConnect();
}

void P2PClient::update(float /*dt*/) {}

void P2PClient::registDone(const std::string& packet, const std::string& address, uint16_t port) {
    ownPeerId = readU32(packet, kDestinationOffset);
    // The kind of NAT is known before the client counts as registered, so
    // a caller that sees it registered also sees whether it may connect.
    const uint8_t nat = readU8(packet, kNatKindOffset);
    isConeNat = nat != 0;
    isRegistering = false;
    isRegistered = true;
    isHeartBeat = true;
    startHeartBeat();
    tess::logToStdout("register done received, from server %s:%d\n", address.c_str(), port);
    tess::logToStdout("My peer id assigned by server is %d\n", static_cast<int>(ownPeerId.load()));
    tess::logToStdout("My public IP %d.%d.%d.%d port %d, Cone NAT: %d\n", readU8(packet, kPublicAddressOffset),
                readU8(packet, kPublicAddressOffset + 1), readU8(packet, kPublicAddressOffset + 2),
                readU8(packet, kPublicAddressOffset + 3), readU16(packet, kPublicPortOffset), nat);
}

void P2PClient::reRegister() {
    if (isRegistering) {
        return;
    }
    isRegistered = false;
    isHeartBeat = false;
    registToServer();
}

// ---------------------------------------------------------------------------
// Timers

int P2PClient::passWaitMs() {
    if (isRegistering) {
        return kBusyWaitMs;
    }
    {
        std::lock_guard<std::mutex> lock(requestLock);
        if (currentRequest && !currentRequest->getIsClosed()) {
            return kBusyWaitMs;
        }
    }
    AutoLinuxLock lock(&responseLock);
    return responseTable.empty() ? kIdleWaitMs : kBusyWaitMs;
}

void P2PClient::runTimers() {
    const double now = tess::Clock::monotonicSeconds();
    runRegisterTimer(now);
    runRequestTimers(now);
    runResponseTimers(now);
}

void P2PClient::runRegisterTimer(double now) {
    if (!isRegistering) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(registerTimerLock);
        if (now < registerRetryAt) {
            return;
        }
        registerRetryInterval = std::min(registerRetryInterval * 2, kRegisterRetryLast);
        registerRetryAt = now + registerRetryInterval;
    }
    sendRegistration();
}

void P2PClient::runRequestTimers(double now) {
    std::lock_guard<std::mutex> lock(requestLock);
    if (!currentRequest || !currentRequest->getIsStarted() || currentRequest->getIsClosed()) {
        confirmAt = now + kConfirmInterval;
        silenceCheckAt = now + kStreamCheckInterval;
        return;
    }
    if (now >= confirmAt) {
        confirmAt = now + kConfirmInterval;
        currentRequest->sendConfirm();
    }
    if (now >= silenceCheckAt) {
        silenceCheckAt = now + kStreamCheckInterval;
        currentRequest->checkRemoteEnd();
    }
}

void P2PClient::runResponseTimers(double now) {
    AutoLinuxLock lock(&responseLock);
    if (responseTable.empty()) {
        responseCheckAt = now + kStreamCheckInterval;
        return;
    }
    if (now < responseCheckAt) {
        return;
    }
    responseCheckAt = now + kStreamCheckInterval;
    for (auto entry = responseTable.begin(); entry != responseTable.end();) {
        entry->second->onTimeoutCheck();
        // A timed-out stream gives its place to the viewer's next request.
        if (entry->second->getIsClosed()) {
            entry = responseTable.erase(entry);
        } else {
            ++entry;
        }
    }
}

size_t P2PClient::servedStreamCount() {
    AutoLinuxLock lock(&responseLock);
    return responseTable.size();
}

} // namespace p2p
