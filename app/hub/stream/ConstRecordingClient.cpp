#include "app/hub/stream/ConstRecordingClient.h"

#include "app/account/AccountData.h"
#include "app/hub/stream/CloudRecorder.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "app/recordings/ClipLayout.h"
#include "engine/base/Log.h"

#include <chrono>

namespace {

constexpr uint32_t kStreamTimeLimit = 4200000000u;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

ConstRecordingClient::ConstRecordingClient(uint32_t destination, uint32_t cameraId,
                                           std::shared_ptr<hub::CloudCacheEnvironment> cacheEnv)
    : m_destination(destination), m_cameraId(cameraId),
      m_packer([this](const std::string& chunk) { return sendVideoPackData(chunk); }),
      m_dataBuffer(new uint8_t[kOwnPayloadSize]),
      m_cacheEnv(std::move(cacheEnv)) {
    tess::log("ConstRecordingClient start");
}

ConstRecordingClient::~ConstRecordingClient() {
    tess::log("ConstRecordingClient end");
    stop2(); // before the ids are cleared: the run's last report names the camera
    m_cameraId = 0;
    m_destination = 0;
    m_cache.reset();
}

bool ConstRecordingClient::init() {
    m_packer.init();
    if (!m_cache) {
        m_cache = std::make_unique<hub::LocalStorageB2Cache>(m_cacheEnv);
        m_cache->init(m_cameraId);
    }
    return true;
}

bool ConstRecordingClient::IsRuning() { return m_running.get(); }

void ConstRecordingClient::start() {
    setMotionStatus(0);
    if (m_recordThread.joinable() && !IsRuning()) {
        // The last run ended by itself; its worker is joined before the next.
        stop2();
    }
    m_running.set(true);
    if (!m_recordThread.joinable()) {
        m_recordThread.start([this](const std::atomic<bool>&) { StartRecord5(); });
    }
}

void ConstRecordingClient::stop() { stop2(); }

void ConstRecordingClient::stop2() {
    m_running.set(false);
    m_recordThread.join();
}

void ConstRecordingClient::setMotionStatus(uint8_t status) { m_motion.set(status); }

uint8_t ConstRecordingClient::getMotionStatus() { return m_motion.get(); }

void ConstRecordingClient::updateUrl(uint32_t requestSeq, const std::string& uploadUrl,
                                     const std::string& authorizationToken) {
    if (m_cache) {
        m_cache->updateUrl(requestSeq, uploadUrl, authorizationToken);
    }
}

void ConstRecordingClient::resetBitrateRatio() {
    if (m_cache) {
        m_cache->resetCurBitrateRatio();
    }
}

bool ConstRecordingClient::getIsRecording() const { return m_cache && m_cache->getRecording(); }

void ConstRecordingClient::sendReport(const char* activity) {
    (void)netlink::session().sendFrame(FRAME_CMD_NEWS_ANSWER, FRAME_CMD_REQ, cameraActivityReport(m_cameraId, activity),
                            kCryptoAES, netlink::kServerAddress);
}

void ConstRecordingClient::StartRecord5() {
    if (IsRuning()) {
        openRtsp();
    }
    m_running.set(false);
}

void ConstRecordingClient::openRtsp() {
    if (!usableCameraKeyLength(AccountData::getInstance()->getCameraKey().size())) {
        // Every chunk would be empty: no run starts with such a key.
        tess::log("ConstRecordingClient: the camera key is not 16, 24 or 32 bytes; camera %u is not recorded",
                  m_cameraId);
        return;
    }
    CameraServer* server = ownCameraServer();
    const int userId = server->startRemote0GetData();
    sendReport("record_start");
    if (userId > 0 && m_cache) {
        int triesLeft = 0;
        const int head = waitOwnStreamHead(server, 0, userId, m_headBuffer, &triesLeft);
        tess::log("extraLength %d tryCount %d", head, triesLeft);
        if (head <= 0) {
            // Slot 0 stays claimed and keeps filling, so the next run finds
            // the parameter sets of the key frames that pass meanwhile.
            if (head == kOwnHeadTooLong) {
                tess::log("ConstRecordingClient: the stream head does not fit its %zu bytes", kOwnHeadSize);
            }
            return;
        }
        const std::string extradata(reinterpret_cast<const char*>(m_headBuffer) + kVideoHeaderSize,
                                    static_cast<size_t>(head) - kVideoHeaderSize);
        // The cache keeps its header in host order.
        m_cache->start(cliplayout::headerFromWire(m_headBuffer), extradata);
        OwnGroupMarker groups;
        while (IsRuning()) {
            PacketHeader slotHeader{};
            const int got = server->getData(0, userId, &slotHeader, m_dataBuffer.get(), kOwnPayloadSize);
            if (got == 0) {
                sleepMs(kOwnIdlePollMs);
                continue;
            }
            if (got < 0) {
                tess::log("ConstRecordingClient::openRtsp end");
                break;
            }
            if (slotHeader.flags == CameraClient::kVideoKeyFrame &&
                slotHeader.timestamp - groups.lastMarked() > kKeyFrameSilenceMs) {
                break;
            }
            const bool newGroup = groups.take(slotHeader.flags, slotHeader.timestamp);
            t_VideoPacket packet = ownSlotRecord(slotHeader, m_dataBuffer.get());
            if (video_write_packet(&packet, newGroup) == 0) {
                break;
            }
        }
        server->endGetData(0, userId);
        m_cache->stop();
    }
    sendReport("record_stop");
}

uint32_t ConstRecordingClient::video_write_packet(t_VideoPacket* packet, bool newGroup) {
    if (!IsRuning() || packet == nullptr || (packet->data_size > 0 && packet->data == nullptr)) {
        return 0;
    }
    if (packet->timestamp > kStreamTimeLimit) {
        tess::log("\n EncryptVideoClient error cameraId:%d EncryptVideoClient::video_write_packet %d type:%d  time:%u  "
                  "Size:%u\n",
                  static_cast<int>(m_cameraId), 1, packet->type, packet->timestamp, packet->data_size);
        return 0;
    }
    const std::string record = ownWireRecord(packet->type, packet->timestamp, packet->data, packet->data_size);
    if (newGroup) {
        m_packer.resetIV();
        m_motion.handOver(*m_cache, m_cameraId, true, packet->timestamp, m_packer.encryptUnit(record));
        m_packer.resetIV();
    } else if (!m_packer.pushVideoPackData(record)) {
        return 0;
    }
    return packet->data_size;
}

bool ConstRecordingClient::sendVideoPackData(const std::string& chunk) {
    return m_motion.handOverChain(*m_cache, m_cameraId, chunk);
}
