// The data stream between a viewer and a serving peer: the request, the
// chunks, confirms, close and pause, and the client's two stream tables.
#include "app/p2p/P2PClient.h"

#include "app/net/NetHooks.h"
#include "app/p2p/HttpRequest.h"
#include "app/p2p/P2PHooks.h"
#include "app/p2p/P2PPacket.h"
#include "app/p2p/PeerResponse.h"
#include "engine/base/Clock.h"
#include "engine/base/StdoutLog.h"

#include <cstdio>

namespace p2p {

namespace {

constexpr int kCameraMode = 2;
constexpr uint32_t kLiveSource = 1;

} // namespace

// ---------------------------------------------------------------------------
// The viewer's side (the camera view's thread, and the receive thread)

void P2PClient::sentRequestToPeer(uint32_t peerId, uint32_t sourceId, uint32_t cookieId) {
    tess::logToStdout("sent request=%d  peerId:%d\n", static_cast<int>(sourceId), static_cast<int>(peerId));
    std::string payload = u32(sourceId);
    payload += u32(cookieId);
    sendUDPData(kDataRequest, peerId, payload);
    {
        std::lock_guard<std::mutex> lock(requestLock);
        currentRequest = std::make_unique<HttpRequest>(this, peerId, sourceId, cookieId, records);
        currentRequest->key = streamKey(peerId, cookieId);
        currentRequest->start();
        const double now = tess::Clock::monotonicSeconds();
        confirmAt = now + kConfirmInterval;
        silenceCheckAt = now + kStreamCheckInterval;
    }
    setPausePeer(peerId, sourceId != kLiveSource);
}

void P2PClient::setPausePeer(uint32_t peerId, bool pause) {
    AutoLinuxLock lock(&tableLock);
    auto found = peers.find(peerId);
    if (found == peers.end()) {
        return;
    }
    found->second.isPaused = pause;
    if (!pause) {
        found->second.activeTime = static_cast<time_t>(tess::Clock::wallNow().seconds);
    }
}

void P2PClient::sendPausePeer(uint32_t peerId, bool pause, uint32_t cookieId) {
    std::lock_guard<std::mutex> lock(requestLock);
    sendPausePeerLocked(peerId, pause, cookieId);
}

void P2PClient::sendPausePeerLocked(uint32_t peerId, bool pause, uint32_t cookieId) {
    if (clientType == 0 && currentRequest) {
        if (currentRequest->getPeerId() != peerId) {
            return;
        }
        if (pause) {
            currentRequest->close();
        }
    }
    if (clientType != 0) {
        return;
    }
    Peer peer;
    if (!findPeer(peerId, &peer)) {
        return;
    }
    sendUDPData(kPause, peerId, u32(cookieId), peer.ip, peer.port);
}

void P2PClient::requestClosed(uint32_t peerId, uint32_t cookieId) {
    std::lock_guard<std::mutex> lock(requestLock);
    requestClosedLocked(peerId, cookieId);
}

void P2PClient::requestClosedLocked(uint32_t peerId, uint32_t cookieId) {
    sendUDPData(kRequestClosed, peerId, u32(cookieId));
    if (currentRequest) {
        currentRequest->close();
    }
}

void P2PClient::sendDataConfirm(uint32_t peerId, uint32_t cookieId, uint32_t position, uint32_t lost) {
    std::string payload = u32(cookieId);
    payload += u32(position);
    payload += u32(lost);
    sendUDPData(kDataConfirm, peerId, payload);
}

void P2PClient::receiveResponse(const std::string& packet, const std::string& /*address*/,
                                uint16_t /*port*/) {
    const uint32_t sender = readU32(packet, kSourceOffset);
    const uint32_t cookieId = readU32(packet, kCookieOffset);
    const uint32_t position = readU32(packet, kChunkPositionOffset);
    std::lock_guard<std::mutex> lock(requestLock);
    if (currentRequest && currentRequest->getIsClosed()) {
        sendPausePeerLocked(sender, true, cookieId);
        return;
    }
    if (!currentRequest || currentRequest->key != streamKey(sender, cookieId)) {
        requestClosedLocked(sender, cookieId);
        return;
    }
    HttpRequest& request = *currentRequest;
    // A chunk that fills the gap in front of later ones is confirmed at
    // once, so the serving side learns of any gap still left.
    const bool fillsGap = position == request.getConfirmPosition() &&
                          static_cast<int64_t>(position) < request.getMaxDataOffset();
    request.writeOutBuffer(packet.substr(kChunkDataOffset), position);
    if (position != 0 || request.isHeaderReceived) {
        request.hasNewData = true;
        request.flushOutputData();
        if (fillsGap ||
            request.unconfirmedTaken() >= static_cast<int64_t>(kConfirmEveryChunks * kChunkSize)) {
            request.sendConfirm();
            confirmAt = tess::Clock::monotonicSeconds() + kConfirmInterval;
        }
    } else {
        tess::logToStdout("get header\n");
        request.isHeaderReceived = true;
    }
}

void P2PClient::stopPeerReq(uint32_t peerId) {
    if (clientType == 0) {
        std::lock_guard<std::mutex> lock(requestLock);
        if (currentRequest && currentRequest->getPeerId() == peerId) {
            currentRequest.reset();
        }
    } else if (clientType == 1) {
        closePeerResponseByPeerId(peerId);
    }
}

// ---------------------------------------------------------------------------
// The serving side (the receive thread, and the stream sources' threads)

void P2PClient::dataRequest(const std::string& packet, const std::string& address, uint16_t port) {
    const uint32_t requester = readU32(packet, kSourceOffset);
    const uint32_t sourceId = readU32(packet, kRequestSourceOffset);
    const uint32_t cookieId = readU32(packet, kRequestCookieOffset);
    const std::string key = streamKey(requester, cookieId);
    closePeerResponseByKey(key);
    {
        AutoLinuxLock lock(&responseLock);
        if (responseTable.size() >= kMaxServedStreams) {
            return;
        }
    }
    {
        AutoLinuxLock lock(&tableLock);
        // The dispatch let only an introduced requester through, so a new
        // entry here is for a peer the server named.
        auto found = peers.find(requester);
        if (found == peers.end()) {
            Peer peer;
            peer.init(requester, "", 0);
            found = peers.emplace(requester, peer).first;
        }
        found->second.ip = address;
        found->second.port = port;
        found->second.isPaused = false;
    }
    {
        AutoLinuxLock lock(&responseLock);
        responseTable[key] = std::make_unique<PeerResponse>(requester, sourceId, cookieId, this);
    }
    if (netlink::account().getCurMode() == kCameraMode && sourceId == kLiveSource) {
        hub().startP2PPlay();
    }
}

void P2PClient::receiveDataConfirm(const std::string& packet, const std::string& /*address*/,
                                   uint16_t /*port*/) {
    const uint32_t sender = readU32(packet, kSourceOffset);
    const uint32_t cookieId = readU32(packet, kCookieOffset);
    const int position = static_cast<int>(readU32(packet, kConfirmPositionOffset));
    const int lost = static_cast<int>(readU32(packet, kConfirmLostOffset));
    AutoLinuxLock lock(&responseLock);
    auto found = responseTable.find(streamKey(sender, cookieId));
    if (found != responseTable.end()) {
        found->second->confirmedData(position, lost);
    }
}

void P2PClient::closePeerResponse(const std::string& packet) {
    const uint32_t sender = readU32(packet, kSourceOffset);
    const uint32_t cookieId = readU32(packet, kCookieOffset);
    if (!closePeerResponseByKey(streamKey(sender, cookieId))) {
        return;
    }
    cleanPeer(sender);
    if (peerCount() == 0 && netlink::account().getCurMode() == kCameraMode) {
        hub().stopP2PPlay();
    }
}

bool P2PClient::closePeerResponseByKey(const std::string& key) {
    AutoLinuxLock lock(&responseLock);
    auto found = responseTable.find(key);
    if (found == responseTable.end()) {
        return false;
    }
    responseTable.erase(found);
    return true;
}

void P2PClient::cleanPeer(uint32_t peerId) {
    AutoLinuxLock lock(&tableLock);
    peers.erase(peerId);
}

void P2PClient::closePeerResponseByPeerId(uint32_t peerId) {
    AutoLinuxLock lock(&responseLock);
    for (auto entry = responseTable.begin(); entry != responseTable.end(); ++entry) {
        if (entry->second->getpeerId() == peerId) {
            responseTable.erase(entry);
            return;
        }
    }
}

bool P2PClient::sendP2PData(uint32_t sourceId, const std::string& data) {
    if (data.empty()) {
        return true;
    }
    bool taken = false;
    AutoLinuxLock lock(&responseLock);
    for (auto& entry : responseTable) {
        PeerResponse& stream = *entry.second;
        if (!stream.getIsClosed() && stream.getSourceId() == sourceId) {
            stream.handle_read(data);
            taken = true;
        }
    }
    return taken;
}

} // namespace p2p
