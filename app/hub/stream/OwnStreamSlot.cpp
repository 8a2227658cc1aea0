#include "app/hub/stream/OwnStreamSlot.h"

#include "app/common/QelUtils.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

CameraServer* ownCameraServer() { return CameraServer::getInstance(0, kOwnRemoteBitrate, nullptr, nullptr); }

int readOwnStreamHead(CameraServer* server, int slot, int userId, uint8_t* head) {
    const int result = server->getPacketHead(slot, userId, head, kOwnHeadSize);
    if (result == CameraClient::kHeadTooLong) {
        return kOwnHeadTooLong;
    }
    if (result <= 0) {
        return result;
    }
    std::memset(head + result, 0, kOwnHeadSize - static_cast<size_t>(result));
    return result;
}

int waitOwnStreamHead(CameraServer* server, int slot, int userId, uint8_t* head, int* triesLeft) {
    int result = 0;
    int tries = kOwnHeadTries;
    while (tries > 0) {
        --tries;
        result = readOwnStreamHead(server, slot, userId, head);
        std::this_thread::sleep_for(std::chrono::milliseconds(kOwnHeadPollMs));
        if (result != 0) {
            break;
        }
    }
    *triesLeft = tries;
    return result;
}

bool OwnGroupMarker::take(uint8_t slotFlags, uint32_t timeMs) {
    if (slotFlags != CameraClient::kVideoKeyFrame || timeMs <= m_last || timeMs - m_last <= kOwnGroupGapMs) {
        return false;
    }
    m_last = timeMs;
    return true;
}

std::string ownHeaderBlock(const uint8_t* head, size_t headLength) {
    std::string block(reinterpret_cast<const char*>(head), headLength);
    while (block.size() < kOwnHeadSize) {
        block.push_back(static_cast<char>(std::rand() % 256));
    }
    return block;
}

t_VideoPacket ownSlotRecord(const PacketHeader& slotHeader, uint8_t* payload) {
    t_VideoPacket packet;
    packet.type = static_cast<uint8_t>(slotHeader.flags | kOwnRecordMark);
    packet.timestamp = slotHeader.timestamp;
    packet.data_size = slotHeader.length;
    packet.data = payload;
    return packet;
}

std::string ownWireRecord(uint8_t flags, uint32_t timeMs, const uint8_t* payload, uint32_t size) {
    std::string record(1, static_cast<char>(flags));
    record.reserve(9 + size);
    record += QelUtils::uint32ToNetworkString(timeMs);
    record += QelUtils::uint32ToNetworkString(size);
    record.append(reinterpret_cast<const char*>(payload), size);
    return record;
}

bool usableCameraKeyLength(size_t n) { return n == 16 || n == 24 || n == 32; }
