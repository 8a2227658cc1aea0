// Connection set-up to one peer: the same local network, a punched hole or
// the server's relay, each answer recording where the peer is reached.
#include "app/p2p/P2PClient.h"

#include "app/common/QelUtils.h"
#include "app/p2p/P2PPacket.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

#include <cstdio>

namespace p2p {

namespace {

constexpr int kStatusUnknown = -1;
constexpr int kStatusNoAddress = 0;
constexpr int kStatusAddress = 1;
constexpr int kStatusLinked = 2;

} // namespace

bool P2PClient::connectToPeer(uint32_t peerId) {
    tess::logToStdout("connect to peerId %d\n", static_cast<int>(peerId));
    if (!isRegistered || !isConeNat) {
        return false;
    }
    {
        AutoLinuxLock lock(&tableLock);
        Peer fresh;
        fresh.init(peerId, "", 0);
        peers[peerId] = fresh;
        // A new attempt waits for the server to introduce the peer again.
        introduced.erase(peerId);
    }
    const std::string payload = u32(peerId);
    sendUDPData(kConnectRequest, kServerId, payload, serverAddress, serverPort);
    sendUDPData(kConnectRequest, kServerId, payload, serverAddress, serverPort);
    return true;
}

int P2PClient::checkConnectStatus(uint32_t peerId) {
    AutoLinuxLock lock(&tableLock);
    if (peerId == 0) {
        return kStatusUnknown;
    }
    auto found = peers.find(peerId);
    if (found == peers.end()) {
        return kStatusUnknown;
    }
    const Peer& peer = found->second;
    if (!peer.ip.empty() && !peer.isOffline) {
        return peer.isLinked ? kStatusLinked : kStatusAddress;
    }
    return peer.isOffline ? kStatusUnknown : kStatusNoAddress;
}

void P2PClient::cleanPeers() {
    AutoLinuxLock lock(&tableLock);
    peers.clear();
}

void P2PClient::markIntroducedLocked(uint32_t peerId) {
    introduced[peerId] = ++introductions;
    if (introduced.size() > kMaxIntroduced) {
        auto oldest = introduced.begin();
        for (auto entry = introduced.begin(); entry != introduced.end(); ++entry) {
            if (entry->second < oldest->second) {
                oldest = entry;
            }
        }
        introduced.erase(oldest);
    }
}

void P2PClient::markIntroduced(uint32_t peerId) {
    AutoLinuxLock lock(&tableLock);
    markIntroducedLocked(peerId);
}

bool P2PClient::isIntroducedLocked(uint32_t peerId) const {
    return introduced.count(peerId) != 0;
}

bool P2PClient::isIntroduced(uint32_t peerId) {
    AutoLinuxLock lock(&tableLock);
    return isIntroducedLocked(peerId);
}

void P2PClient::detectInternalPeer(const std::string& packet) {
    const uint16_t port = readU16(packet, kInternalPortOffset);
    const uint32_t peerId = readU32(packet, kInternalPeerIdOffset);
    markIntroduced(peerId);
    sendUDPDataAny(kInternalDetect, peerId, "", port);
}

void P2PClient::receivedInternalDetect(const std::string& packet, const std::string& address,
                                       uint16_t port) {
    if (readU32(packet, kDestinationOffset) != ownPeerId) {
        return;
    }
    tess::logToStdout("internal detect received, from %s:%d\n", address.c_str(), port);
    sendUDPData(kRemoteReady, readU32(packet, kSourceOffset), "", address, port);
    tess::logToStdout("ask data request\n");
}

void P2PClient::punchRequest(const std::string& packet) {
    const std::string address = readAddress(packet, kPeerAddressOffset);
    const uint16_t port = readU16(packet, kPeerPortOffset);
    const uint32_t peerId = readU32(packet, kPeerIdOffset);
    markIntroduced(peerId);
    tess::log("%s", QelUtils::aToHexString(packet.substr(kPeerAddressOffset, 4)).c_str());
    sendUDPData(kPunch, peerId, "", address, port);
    tess::logToStdout("Punch data for %d sent to IP %d.%d.%d.%d port %d\n", static_cast<int>(peerId),
                readU8(packet, kPeerAddressOffset), readU8(packet, kPeerAddressOffset + 1),
                readU8(packet, kPeerAddressOffset + 2), readU8(packet, kPeerAddressOffset + 3), port);
    sendUDPData(kPunchSent, kServerId, u32(peerId), serverAddress, serverPort);
}

void P2PClient::getPunchData(const std::string& /*packet*/, const std::string& address, uint16_t port) {
    tess::logToStdout("punch data received, from %s:%d\n", address.c_str(), port);
}

void P2PClient::peerReady(const std::string& packet) {
    const std::string address = readAddress(packet, kPeerAddressOffset);
    const uint16_t port = readU16(packet, kPeerPortOffset);
    const uint32_t peerId = readU32(packet, kPeerIdOffset);
    tess::logToStdout("peer ready %s:%d id %d\n", address.c_str(), port, static_cast<int>(peerId));
    if (clientType != 0) {
        markIntroduced(peerId);
        sendUDPData(kRemoteReady, peerId, "", address, port);
        tess::logToStdout("ask data request\n");
        return;
    }
    AutoLinuxLock lock(&tableLock);
    markIntroducedLocked(peerId);
    (void)repointLocked(peerId, address, port);
}

bool P2PClient::repointLocked(uint32_t peerId, const std::string& address, int port) {
    auto found = peers.find(peerId);
    if (found == peers.end()) {
        tess::logToStdout("didn't send request to peer %d\n", static_cast<int>(peerId));
        return false;
    }
    found->second.ip = address;
    found->second.port = port;
    return true;
}

void P2PClient::remoteReady(const std::string& packet, const std::string& address, uint16_t port) {
    const uint32_t peerId = readU32(packet, kSourceOffset);
    AutoLinuxLock lock(&tableLock);
    if (!repointLocked(peerId, address, port)) {
        return;
    }
    tess::logToStdout("#remoteReady ip:%s port:%d peerid:%d#\n", address.c_str(), port,
                static_cast<int>(peerId));
}

void P2PClient::serverRelayReady(const std::string& packet, const std::string& address, uint16_t port) {
    const uint32_t peerId = readU32(packet, kNamedPeerOffset);
    AutoLinuxLock lock(&tableLock);
    markIntroducedLocked(peerId);
    (void)repointLocked(peerId, address, port);
}

void P2PClient::remoteOffline(const std::string& packet) {
    const uint32_t peerId = readU32(packet, kNamedPeerOffset);
    AutoLinuxLock lock(&tableLock);
    auto found = peers.find(peerId);
    if (found != peers.end()) {
        found->second.isOffline = true;
    }
}

} // namespace p2p
