// The dispatch of every received datagram, on the receive thread.
#include "app/p2p/P2PClient.h"

#include "app/net/NetHooks.h"
#include "app/p2p/P2PHooks.h"
#include "app/p2p/P2PPacket.h"
#include "engine/base/Clock.h"

namespace p2p {

namespace {

constexpr int kCameraMode = 2;

} // namespace

bool P2PClient::fromServer(const std::string& address, int port) const {
    return address == serverAddress && (port == serverPort || port == secondPort);
}

bool P2PClient::fromRecordedAddress(uint32_t peerId, const std::string& address, int port) {
    Peer peer;
    return findPeer(peerId, &peer) && !peer.ip.empty() && peer.ip == address && peer.port == port;
}

void P2PClient::noteSender(uint8_t type, uint32_t source, const std::string& packet) {
    bool paused = false;
    {
        AutoLinuxLock lock(&tableLock);
        auto found = peers.find(source);
        if (found == peers.end()) {
            return;
        }
        Peer& peer = found->second;
        peer.activeTime = static_cast<time_t>(tess::Clock::wallNow().seconds);
        peer.isLinked = true;
        peer.isOffline = false;
        if (type == kPause) {
            peer.isPaused = true;
            paused = true;
        }
        if (netlink::account().getCurMode() == kCameraMode) {
            hub().p2pPlayAck();
        }
    }
    // The stream's lock comes before the table's: end it after unlocking.
    if (paused) {
        closePeerResponseByKey(streamKey(source, readU32(packet, kCookieOffset)));
    }
}

void P2PClient::handle_receive(std::string data, std::string address, int port) {
    if (!isWhole(data)) {
        return;
    }
    const uint8_t type = readU8(data, kTypeOffset);
    const uint32_t source = readU32(data, kSourceOffset);
    if (isServerMessage(type) && !fromServer(address, port)) {
        return;
    }
    if (type == kPeerOffline) {
        // From the server, or from where the named peer is reached.
        if (!fromServer(address, port) &&
            !fromRecordedAddress(readU32(data, kNamedPeerOffset), address, port)) {
            return;
        }
    } else if (isPeerMessage(type) && !isIntroduced(source)) {
        return;
    }
    noteSender(type, source, data);
    dispatch(type, data, address, static_cast<uint16_t>(port));
}

void P2PClient::dispatch(uint8_t type, const std::string& packet, const std::string& address,
                         uint16_t port) {
    switch (type) {
    case kRegisterDone:
        registDone(packet, address, port);
        break;
    case kPunchRequest:
        punchRequest(packet);
        break;
    case kPunch:
        getPunchData(packet, address, port);
        break;
    case kPeerReady:
        peerReady(packet);
        break;
    case kRemoteReady:
        remoteReady(packet, address, port);
        break;
    case kServerRelayReady:
        serverRelayReady(packet, address, port);
        break;
    case kRemoteOffline:
    case kPeerOffline:
        remoteOffline(packet);
        break;
    case kReRegister:
        reRegister();
        break;
    case kDetectInternalPeer:
        detectInternalPeer(packet);
        break;
    case kInternalDetect:
        receivedInternalDetect(packet, address, port);
        break;
    case kDataRequest:
        dataRequest(packet, address, port);
        break;
    case kResponseData:
        receiveResponse(packet, address, port);
        break;
    case kDataConfirm:
        receiveDataConfirm(packet, address, port);
        break;
    case kRequestClosed:
        closePeerResponse(packet);
        break;
    default:
        break; // 0x95 is done above; the client-to-server types and others
    }
}

} // namespace p2p
