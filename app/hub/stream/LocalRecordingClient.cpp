#include "app/hub/stream/LocalRecordingClient.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/hub/store/RecordingStore.h"
#include "app/net/Session.h"
#include "app/recordings/ClipLayout.h"
#include "engine/base/Log.h"

#include <atomic>
#include <chrono>

namespace {

constexpr uint32_t kP2PStreamKind = 1; // the camera's own live stream
std::atomic<int> keyRecordsWritten{0};

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

LocalRecordingClient::LocalRecordingClient(uint32_t destination, uint32_t cameraId)
    : m_destination(destination), m_cameraId(cameraId),
      m_packer([this](const std::string& chunk) { return sendVideoPackData(chunk); }),
      m_dataBuffer(new uint8_t[kOwnPayloadSize]) {
    tess::log("LocalRecordingClient start");
}

LocalRecordingClient::~LocalRecordingClient() {
    tess::log("LocalRecordingClient end");
    stop2();
    m_cameraId = 0;
    m_destination = 0;
}

hub::LocalStorage* LocalRecordingClient::clipStore() {
    return m_store != nullptr ? m_store : hub::LocalStorage::getInstance();
}

bool LocalRecordingClient::init() {
    m_packer.init();
    m_ackTimer.store(0.0f);
    return true;
}

bool LocalRecordingClient::IsRuning() { return m_running.get(); }

void LocalRecordingClient::start() {
    std::lock_guard<std::mutex> hold(m_threadLock);
    if (m_recordThread.joinable()) {
        if (IsRuning()) {
            return; // a run is on: a second worker would share its buffers
        }
        // The last run ended by itself; its worker is joined before it is replaced.
        m_recordThread.join();
    }
    m_running.set(true);
    m_recordThread.start([this](const std::atomic<bool>&) { StartRecord4(); });
}

void LocalRecordingClient::stop() { stopWith("LocalRecordingClient::stop"); }

void LocalRecordingClient::stop2() { stopWith("LocalRecordingClient::stop2"); }

void LocalRecordingClient::stopWith(const char* line) {
    tess::log("%s", line);
    m_running.set(false);
    std::lock_guard<std::mutex> hold(m_threadLock);
    m_recordThread.join();
}

void LocalRecordingClient::update(float dt) {
    if (!IsRuning()) {
        return;
    }
    const float timer = m_ackTimer.load() + dt;
    m_ackTimer.store(timer);
    if (timer > kAckTimeout) {
        stop();
    }
}

void LocalRecordingClient::StartRecord4() {
    if (IsRuning()) {
        openRtsp();
    }
    m_running.set(false);
}

void LocalRecordingClient::openRtsp() {
    if (!usableCameraKeyLength(AccountData::getInstance()->getCameraKey().size())) {
        tess::log("LocalRecordingClient: the camera key is not 16, 24 or 32 bytes; nothing is delivered");
        tess::log("LocalRecordingClient::openRtsp end");
        return;
    }
    CameraServer* server = ownCameraServer();
    int slot = 0;
    const bool peerRun = m_p2p.load();
    const int userId = peerRun ? server->startGetData(&slot) : server->startRemote0GetData();
    m_slot.store(slot);
    bool localClip = false;
    if (userId > 0) {
        int triesLeft = 0;
        const int head = waitOwnStreamHead(server, slot, userId, m_headBuffer, &triesLeft);
        tess::log("iClientId:%d extraLength %d tryCount %d", slot, head, triesLeft);
        bool ready = head > 0;
        if (ready) {
            const size_t headLength = static_cast<size_t>(head);
            if (peerRun) {
                ready = video_write_header(m_headBuffer, headLength) != 0;
            } else {
                const t_VideoHeader header = cliplayout::headerFromWire(m_headBuffer);
                const std::string extradata(reinterpret_cast<const char*>(m_headBuffer) + kVideoHeaderSize,
                                            headLength - kVideoHeaderSize);
                ready = localClip = clipStore()->createCacheFile(m_cameraId, header, extradata);
            }
        } else if (head == kOwnHeadTooLong) {
            tess::log("LocalRecordingClient: the stream head does not fit its %zu bytes", kOwnHeadSize);
        }
        OwnGroupMarker groups;
        while (ready && IsRuning()) {
            tess::log("pCameraServer->getData");
            PacketHeader slotHeader{};
            const int got = server->getData(slot, userId, &slotHeader, m_dataBuffer.get(), kOwnPayloadSize);
            if (got == 0) {
                sleepMs(kOwnIdlePollMs);
                continue;
            }
            if (got < 0) {
                break;
            }
            const bool newGroup = groups.take(slotHeader.flags, slotHeader.timestamp);
            t_VideoPacket packet = ownSlotRecord(slotHeader, m_dataBuffer.get());
            if (video_write_packet(&packet, newGroup) == 0) {
                break;
            }
        }
        // The slot goes back whether or not the run got going: a slot kept
        // claimed by a run that has ended would be handed out to nobody.
        server->endGetData(slot, userId);
    }
    if (localClip) {
        // The clip is finished and kept, not thrown away.
        (void)clipStore()->saveCacheToLocalStorage(m_cameraId, true);
    }
    tess::log("LocalRecordingClient::openRtsp end");
}

long LocalRecordingClient::video_write_header(const uint8_t* head, size_t headLength) {
    const std::string block = ownHeaderBlock(head, headLength);
    if (!m_p2p.load()) {
        return 0;
    }
    tess::log("p2pSend hearddata size : %lu", static_cast<unsigned long>(block.size()));
    tess::log("\n----------Hearddata:%s ------------------\n", QelUtils::aToHexString(block).c_str());
    if (!netlink::session().sendP2PFrame(kP2PStreamKind, peerBlock(PACKET_TYPE_HEADER, m_cameraId,
                                                        static_cast<uint32_t>(block.size()), block))) {
        m_p2p.store(false);
    }
    return static_cast<long>(kVideoHeaderSize);
}

uint32_t LocalRecordingClient::video_write_packet(t_VideoPacket* packet, bool newGroup) {
    if (!IsRuning() || packet == nullptr || (packet->data_size > 0 && packet->data == nullptr)) {
        return 0;
    }
    const std::string record = ownWireRecord(packet->type, packet->timestamp, packet->data, packet->data_size);
    if (!newGroup) {
        return m_packer.pushVideoPackData(record) ? packet->data_size : 0;
    }
    tess::log("\n-----\nvoid LocalRecordingClient::video_write_packet %d type:%d  time:%u  Size:%u\n-----\n",
              keyRecordsWritten.fetch_add(1), packet->type, packet->timestamp, packet->data_size);
    m_packer.resetIV();
    const std::string cipher = m_packer.encryptUnit(record);
    m_packer.resetIV();
    if (cipher.empty()) {
        return 0;
    }
    if (m_local.load()) {
        return clipStore()->appendCacheFile(m_cameraId, true, packet->timestamp, cipher) ? packet->data_size : 0;
    }
    if (m_p2p.load()) {
        tess::log("LinuxNetMgr::getInstance()->sendP2PFrame key");
        // The length field of a key block holds the plain payload size.
        return netlink::session().sendP2PFrame(kP2PStreamKind, peerBlock(PACKET_TYPE_KEY, m_cameraId, packet->data_size, cipher))
                   ? packet->data_size
                   : 0;
    }
    return 0;
}

bool LocalRecordingClient::sendVideoPackData(const std::string& chunk) {
    if (chunk.empty()) {
        return false;
    }
    if (m_local.load()) {
        return clipStore()->appendCacheFile(m_cameraId, false, 0, chunk);
    }
    if (m_p2p.load()) {
        tess::log("LinuxNetMgr::getInstance()->sendP2PFrame");
        return netlink::session().sendP2PFrame(kP2PStreamKind, peerBlock(PACKET_TYPE_DATA, m_cameraId,
                                                              static_cast<uint32_t>(chunk.size()), chunk));
    }
    return false;
}
