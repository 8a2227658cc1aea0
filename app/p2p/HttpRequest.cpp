#include "app/p2p/HttpRequest.h"

#include "app/net/NetHooks.h"
#include "app/p2p/StreamLink.h"
#include "app/p2p/P2PHooks.h"
#include "app/p2p/P2PPacket.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

#include <cstdio>

namespace p2p {

namespace {

constexpr int kCameraMode = 2;
constexpr size_t kLiveHeadSize = 9;   // type, camera id, size
constexpr size_t kStoredHeadSize = 5; // 0x01, size
constexpr uint8_t kLastLiveType = 3;
constexpr uint8_t kStoredLead = 1;

} // namespace

HttpRequest::HttpRequest(StreamLink* client, uint32_t peerId, uint32_t sourceId, uint32_t cookieId,
                         RecordOutlet* outlet)
    : client(client), outlet(outlet) {
    resetData();
    this->peerId = peerId;
    this->sourceId = sourceId;
    this->cookieId = cookieId;
}

void HttpRequest::resetData() {
    receiveDataRetryLimit = kRetryLimit;
    receiveDataRetriedTimes = 0;
    maxDataOffset = -1;
    lastDataOffset = -1;
    isHeaderReceived = false;
    hasNewData = false;
    isStarted = false;
    isClosed = false;
    peerId = 0xFFFFFFFF;
    sourceId = 0xFFFFFFFF;
    cookieId = 0;
    inputBuffer.clear();
    confirmPosition = 0;
    lastConfirmSent = 0;
    bufferFrameSizeByPosition.fill(0);
}

void HttpRequest::start() {
    isStarted = true;
    frameData.clear();
}

void HttpRequest::close() {
    isClosed = true;
    isStarted = false;
    hasNewData = false;
    frameData.clear();
}

size_t HttpRequest::slotOf(int64_t position) const {
    return static_cast<size_t>(position % static_cast<int64_t>(kRingSize)) / kChunkSize;
}

void HttpRequest::writeOutBuffer(const std::string& data, int64_t dataOffset) {
    if (dataOffset < confirmPosition) {
        return;
    }
    if (dataOffset >= confirmPosition + static_cast<int64_t>(kRingSize)) {
        tess::logToStdout("**TOO FAST**");
        return;
    }
    // A chunk fills exactly its own slot, and the stream never passes the
    // positions' limit.
    if (data.size() > kChunkSize || dataOffset % static_cast<int64_t>(kChunkSize) != 0 ||
        dataOffset + static_cast<int64_t>(data.size()) > kMaxStreamPosition) {
        return;
    }
    if (data.size() < kChunkSize) {
        lastDataOffset = dataOffset + static_cast<int64_t>(data.size());
    }
    const size_t slot = slotOf(dataOffset);
    const size_t at = static_cast<size_t>(dataOffset % static_cast<int64_t>(kRingSize));
    if (bufferFrameSizeByPosition[slot] == 0) {
        if (inputBuffer.size() < at + data.size()) {
            inputBuffer.resize(at + data.size());
        }
        inputBuffer.replace(at, data.size(), data);
        bufferFrameSizeByPosition[slot] = static_cast<int32_t>(data.size());
        if (dataOffset > maxDataOffset) {
            maxDataOffset = dataOffset;
        }
    }
    tess::logToStdout("writeOutBuffer dataOffset=%d pos:%d datalength:%d buffer:%d data:%d\n",
                static_cast<int>(dataOffset), static_cast<int>(slot),
                bufferFrameSizeByPosition[slot], static_cast<int>(inputBuffer.size()),
                static_cast<int>(data.size()));
}

void HttpRequest::flushOutputData() {
    if (!hasNewData) {
        return;
    }
    hasNewData = false;
    receiveDataRetriedTimes = 0;
    for (;;) {
        const size_t slot = slotOf(confirmPosition);
        const size_t length = static_cast<size_t>(bufferFrameSizeByPosition[slot]);
        const size_t at = static_cast<size_t>(confirmPosition % static_cast<int64_t>(kRingSize));
        if (length == 0 || inputBuffer.size() < at + length) {
            return;
        }
        frameData.append(inputBuffer, at, length);
        tess::log("bufferFrameSizeByPosition[pos] != 0");
        if (netlink::account().getCurMode() == kCameraMode) {
            close();
            return;
        }
        if (sourceId == kLiveSource) {
            cutLiveRecords();
        } else {
            cutStoredRecords();
        }
        confirmPosition += static_cast<int64_t>(length);
        bufferFrameSizeByPosition[slot] = 0;
        if (confirmPosition == lastDataOffset) {
            tess::logToStdout("Remote end peer %d cookieId %d lastDataOffset\n", static_cast<int>(peerId),
                        static_cast<int>(cookieId));
            close();
            return;
        }
    }
}

void HttpRequest::cutLiveRecords() {
    size_t at = 0;
    while (frameData.size() - at >= kMinRecordLook) {
        const uint8_t type = readU8(frameData, at);
        if (type == 0 || type > kLastLiveType) {
            ++at;
            continue;
        }
        const uint32_t cameraId = readU32(frameData, at + 1);
        const uint32_t size = readU32(frameData, at + 5);
        if (size == 0 || size > kMaxRecordSize || cameraId == 0) {
            tess::log("uDataSize:%u uCameraId:%d", size, static_cast<int>(cameraId));
            ++at;
            continue;
        }
        if (frameData.size() - at < kLiveHeadSize + size) {
            break;
        }
        outlet->liveRecord(frameData.substr(at, kLiveHeadSize + size));
        at += kLiveHeadSize + size;
    }
    frameData.erase(0, at);
}

void HttpRequest::cutStoredRecords() {
    size_t at = 0;
    while (frameData.size() - at >= kMinRecordLook) {
        if (readU8(frameData, at) != kStoredLead) {
            ++at;
            continue;
        }
        const uint32_t size = readU32(frameData, at + 1);
        if (size == 0 || size > kMaxRecordSize) {
            tess::log("uDataSize:%u", size);
            ++at;
            continue;
        }
        if (frameData.size() - at < kStoredHeadSize + size) {
            break;
        }
        outlet->storedRecord(peerId, frameData.substr(at + kStoredHeadSize, size));
        at += kStoredHeadSize + size;
    }
    frameData.erase(0, at);
}

void HttpRequest::sendConfirm() {
    if (isClosed) {
        return;
    }
    int lost = 0;
    for (int64_t position = confirmPosition;
         bufferFrameSizeByPosition[slotOf(position)] == 0 && position < maxDataOffset;
         position += static_cast<int64_t>(kChunkSize)) {
        ++lost;
    }
    tess::logToStdout("send data confirm peerid:%d,cookieid:%d,confirmpos:%d,lost:%d\n",
                static_cast<int>(peerId), static_cast<int>(cookieId),
                static_cast<int>(confirmPosition), lost);
    lastConfirmSent = confirmPosition;
    client->sendDataConfirm(peerId, cookieId, static_cast<uint32_t>(confirmPosition),
                            static_cast<uint32_t>(lost));
}

void HttpRequest::sendRequest() {
    if (isStarted) {
        sendConfirm();
    }
}

void HttpRequest::checkRemoteEnd() {
    if (isClosed) {
        return;
    }
    if (hasNewData) {
        receiveDataRetriedTimes = 0;
    } else if (receiveDataRetriedTimes > receiveDataRetryLimit) {
        close();
        tess::logToStdout("Remote end peer %d cookieId %d receiveDataRetriedTimes:%d\n",
                    static_cast<int>(peerId), static_cast<int>(cookieId), receiveDataRetriedTimes);
    } else {
        ++receiveDataRetriedTimes;
    }
}

} // namespace p2p
