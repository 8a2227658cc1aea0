// The "GET_VIDEO" connection of the local video server: one consumer of the
// camera server, its stream head sent in clear behind a 2-byte
// little-endian length, then its packets as records: a key frame encrypted
// by itself from a restarted chain (type 2), everything else as slices of
// one continuous chain (type 3), each record a type byte, a 32-bit
// big-endian length and the cipher text.
#include "app/cameramode/CameraServer.h"
#include "app/common/QelUtils.h"
#include "app/hub/stream/CameraStreamRecords.h"
#include "app/hub/localvideo/LocalVideoServer.h"
#include "engine/base/Log.h"

#include <arpa/inet.h>

#include <vector>

namespace {

constexpr int kLocalBitrate = 0;
constexpr int kRemoteBitrate = 4194304;
constexpr size_t kPayloadCapacity = 1048576; // one packet's payload
constexpr size_t kHeadCapacity = 708;        // the longest stream head sent
constexpr int kHeadTries = 50;
constexpr int kHeadPauseMs = 100;
constexpr int kEmptyPauseMs = 50;
constexpr uint8_t kRecordStart = 0x80; // bit 7 marks a record's flags byte

} // namespace

void task::runVideoStream() {
    // Anyone on the network may ask: one stream per address, and only a
    // free slot, or a stranger's for a known peer, so no stranger ends a
    // known peer's stream and strangers cannot hold every slot against one.
    const bool known = m_server->knownPeer(m_peerAddress);
    if (!m_server->claimStream(m_peerAddress, connfd, known)) {
        tess::log("local video server: this address has a stream already, closed");
        return;
    }
    CameraServer* camera = CameraServer::getInstance(kLocalBitrate, kRemoteBitrate, nullptr, nullptr);
    int slot = -1;
    int userId = camera->startFreeGetData(&slot);
    // Another reader may take the slot a stranger gave back first: a few tries.
    for (int tries = 0; userId <= 0 && known && tries < CameraServer::kSlotCount; ++tries) {
        if (!m_server->endAStrangersStream()) {
            break;
        }
        userId = camera->startFreeGetData(&slot);
    }
    if (userId <= 0) {
        tess::log("local video server: every stream slot is held, closed");
    } else {
        std::vector<uint8_t> payload(kPayloadCapacity);
        std::vector<uint8_t> head(kHeadCapacity);
        int headLength = 0;
        bool tooLong = false;
        for (int attempt = 0; attempt < kHeadTries && headLength == 0 && !tooLong; ++attempt) {
            const int got = camera->getPacketHead(slot, userId, head.data(), head.size());
            tooLong = got == CameraClient::kHeadTooLong;
            headLength = got > 0 ? got : 0;
            if (headLength == 0 && !tooLong &&
                (!m_server->pause(kHeadPauseMs) || !m_server->streamWanted(m_peerAddress))) {
                break;
            }
        }
        tess::log("extraLength%u", static_cast<unsigned>(headLength));
        if (tooLong) {
            tess::log("stream head is longer than %lu, not sent", static_cast<unsigned long>(kHeadCapacity));
        }
        if (headLength > 0) {
            std::string start(1, static_cast<char>(headLength & 0xFF));
            start += static_cast<char>((headLength >> 8) & 0xFF);
            start.append(reinterpret_cast<const char*>(head.data()), static_cast<size_t>(headLength));
            bool streaming = sendWhole(start);
            m_packer.init();
            // Packets before the first key frame are left out, so that every
            // stream starts with a key record.
            bool keySeen = false;
            while (streaming) {
                PacketHeader header{};
                const int result = camera->getData(slot, userId, &header, payload.data(), payload.size());
                if (result < 0) {
                    break;
                }
                if (result == 0) {
                    streaming = m_server->pause(kEmptyPauseMs) && m_server->streamWanted(m_peerAddress);
                    continue;
                }
                const bool isKey = header.flags == CameraClient::kVideoKeyFrame;
                keySeen = keySeen || isKey;
                if (header.length == 0 || !keySeen) {
                    continue;
                }
                t_VideoPacket packet;
                packet.type = static_cast<uint8_t>(header.flags | kRecordStart);
                packet.timestamp = header.timestamp;
                packet.data_size = header.length;
                packet.data = payload.data();
                streaming = video_write_packet(packet, isKey) != 0 && m_server->running();
            }
        }
        camera->endGetData(slot, userId);
    }
    m_server->endStream(m_peerAddress);
    tess::log("close connfd\n");
}

uint32_t task::video_write_packet(t_VideoPacket& packet, bool isKey) {
    if (isKey) {
        m_packer.resetIV();
        const std::string cipher = m_packer.encryptUnit(streamRecord(packet));
        m_packer.resetIV();
        if (cipher.empty()) {
            return 0; // no usable camera key
        }
        std::string record(1, static_cast<char>(PACKET_TYPE_KEY));
        record += QelUtils::uint32ToNetworkString(static_cast<uint32_t>(cipher.size()));
        record += cipher;
        long sent = 0;
        if (!sendWhole(record, &sent)) {
            tess::log("bIsBreak = true %lu", static_cast<unsigned long>(sent));
            return 0;
        }
    } else if (!pushVideoPackData(streamRecord(packet))) {
        return 0;
    }
    return packet.data_size;
}

bool task::pushVideoPackData(const std::string& record) { return m_packer.pushVideoPackData(record); }

void task::resetIV() { m_packer.resetIV(); }

bool task::sendVideoPackData(const std::string& chunk) {
    if (chunk.empty()) {
        return false;
    }
    std::string record(1, static_cast<char>(PACKET_TYPE_DATA));
    record += QelUtils::uint32ToNetworkString(static_cast<uint32_t>(chunk.size()));
    record += chunk;
    long sent = 0;
    if (!sendWhole(record, &sent)) {
        tess::log("bIsBreak = true %lu", static_cast<unsigned long>(sent));
        return false;
    }
    return true;
}
