/*
 * Cuts the records fed to one stream into chunks, sends them and keeps the sent bytes for repeats.
 * Bytes wait in pendingData until flushPending passes full chunks to writeOutBuffer, which stores
 * each in the ring before sending it. The viewer's reports come back through confirmedData, which
 * repeats lost chunks and frees room, while onTimeoutCheck ends a stream that waits too long for
 * one. isBufferFull joins the two sides: a refused chunk sets it, and a confirm or a check clears
 * it.
 */
#include "app/p2p/PeerResponse.h"

#include "app/p2p/StreamLink.h"
#include "app/p2p/P2PPacket.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

#include <algorithm>
#include <cstdio>

namespace p2p {

namespace {

constexpr uint8_t kStreamStart = 1; // a stream header, or any stored record

} // namespace

PeerResponse::PeerResponse(uint32_t peerId, uint32_t sourceId, uint32_t cookieId, StreamLink* client)
    : client(client), peerId(peerId), sourceId(sourceId), cookieId(cookieId) {}

int64_t PeerResponse::getBufferPosition() {
    AutoLinuxLock hold(&lock);
    return bufferPosition;
}

int64_t PeerResponse::getConfirmedPosition() {
    AutoLinuxLock hold(&lock);
    return bufferConfirmedPosition;
}

// Only full chunks leave the queue; a shorter rest waits for more data. With 3000 bytes queued,
// two chunks of 1380 go out and 240 bytes stay.
void PeerResponse::flushPending() {
    size_t taken = 0;
    while (pendingData.size() - taken >= kChunkSize && !isBufferFull) {
        if (!writeOutBuffer(pendingData.substr(taken, kChunkSize))) {
            break;
        }
        // Counted only after a successful write, so a refused chunk stays at the front of the
        // queue and is offered again.
        taken += kChunkSize;
    }
    pendingData.erase(0, taken);
}

void PeerResponse::handle_read(std::string data) {
    tess::log("PeerResponse::handle_read");
    if (data.empty() || isClosed) {
        return;
    }
    flushPending();
    if (static_cast<uint8_t>(data[0]) == kStreamStart) {
        if (pendingData.size() + data.size() > kPendingLimit) {
            isDropping = true;
            return;
        }
        if (pendingData.size() > kChunkSize) {
            return;
        }
        isDropping = false;
    } else if (isDropping) {
        return;
    }
    pendingData += data;
    flushPending();
}

void PeerResponse::sendChunk(int64_t position, const char* bytes, size_t length) {
    std::string payload = u32(cookieId);
    payload += u32(static_cast<uint32_t>(position));
    payload.append(bytes, length);
    client->sendToPeer(kResponseData, peerId, payload);
}

bool PeerResponse::writeOutBuffer(std::string chunk) {
    tess::log("PeerResponse::writeOutBuffer");
    int64_t position = 0;
    {
        AutoLinuxLock hold(&lock);
        // With nothing confirmed, the 999th chunk brings this to 1,378,620 and passes; the 1000th
        // makes it 1,380,000 and is refused.
        const int64_t unconfirmed =
            static_cast<int64_t>(chunk.size()) + bufferPosition - bufferConfirmedPosition;
        if (static_cast<uint64_t>(unconfirmed) >= kRingSize) {
            tess::logToStdout("bufferConfirmedPosition %d \n", static_cast<int>(bufferConfirmedPosition));
            tess::logToStdout("bufferPosition %d \n", static_cast<int>(bufferPosition));
            tess::logToStdout("output buffer full, wait for ack peerId %d/sourceId %d/cookieId %d\n",
                        static_cast<int>(peerId), static_cast<int>(sourceId),
                        static_cast<int>(cookieId));
            isWaitingAck = true;
            isBufferFull = true;
            return false;
        }
        if (bufferPosition + static_cast<int64_t>(chunk.size()) > kMaxStreamPosition) {
            // The positions' limit: end the stream as a confirm time-out does.
            isClosed = true;
            tess::logToStdout("PeerId %d / sourceId %d / cookieId %d remote confirm timeout, stop\n",
                        static_cast<int>(peerId), static_cast<int>(sourceId),
                        static_cast<int>(cookieId));
            return false;
        }
        position = bufferPosition;
        // Position 1,381,380 lands at 1380, over the stream's second chunk. Chunks of 1380 divide
        // the ring evenly, so none of them runs past its end.
        const size_t at = static_cast<size_t>(position % static_cast<int64_t>(kRingSize));
        if (outputBuffer.size() < at + chunk.size()) {
            outputBuffer.resize(at + chunk.size());
        }
        outputBuffer.replace(at, chunk.size(), chunk);
        bufferPosition += static_cast<int64_t>(chunk.size());
    }
    tess::log("PeerResponse::writeOutBuffer(std::string data) %d", static_cast<int>(peerId));
    sendChunk(position, chunk.data(), chunk.size());
    return true;
}

void PeerResponse::confirmedData(int position, int lost) {
    tess::logToStdout("%d:%d&", position, lost);
    // Comes before the hold below because resend takes the lock itself, and it must compare the
    // range with the confirmed position as it was before this report.
    if (lost > 0) {
        resend(position, lost);
    }
    AutoLinuxLock hold(&lock);
    // A report that repeats the old position is no progress: the wait and its time-out go on.
    if (position != bufferConfirmedPosition) {
        bufferConfirmedPosition = position;
        isWaitingAck = false;
        waitedOneCheck = false;
        // The mark equals 990 chunks, so after a stop at 999 the viewer must confirm at least 10
        // before writing resumes here.
        if (isBufferFull && bufferPosition - bufferConfirmedPosition < kResumeMark) {
            isBufferFull = false;
        }
    }
}

void PeerResponse::resend(int position, int count) {
    AutoLinuxLock hold(&lock);
    int64_t at = position;
    // Only what the ring still holds: a confirm moved back past it would
    // otherwise send bytes that were overwritten since.
    if (at < bufferConfirmedPosition || at >= bufferPosition ||
        at < bufferPosition - static_cast<int64_t>(kRingSize)) {
        return;
    }
    int sent = 0;
    do {
        const size_t offset = static_cast<size_t>(at % static_cast<int64_t>(kRingSize));
        // Until the ring has filled once, outputBuffer ends at the last chunk written, so the
        // length is capped at the bytes stored.
        const size_t length = std::min(kChunkSize, outputBuffer.size() - offset);
        sendChunk(at, outputBuffer.data() + offset, length);
        at += static_cast<int64_t>(kChunkSize);
        ++sent;
    } while (sent < count && at < bufferPosition);
}

void PeerResponse::checkRemoteTimeout() {
    if (isWaitingAck) {
        isClosed = true;
        tess::logToStdout("PeerId %d / sourceId %d / cookieId %d remote confirm timeout, stop\n",
                    static_cast<int>(peerId), static_cast<int>(sourceId), static_cast<int>(cookieId));
    } else {
        isBufferFull = false;
    }
}

// The first check that finds the stream waiting only sets waitedOneCheck; the next one ends it
// unless a confirm has moved the position in between. If that confirm still left too much
// unconfirmed for kResumeMark, the check clears isBufferFull, so the next flush tries again.
void PeerResponse::onTimeoutCheck() {
    AutoLinuxLock hold(&lock);
    if (isWaitingAck && !waitedOneCheck) {
        waitedOneCheck = true;
        return;
    }
    checkRemoteTimeout();
}

void PeerResponse::close() { isClosed = true; }

} // namespace p2p
