#include "app/hub/stream/RecordingClient.h"

#include "app/account/AccountData.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <atomic>
#include <chrono>

namespace {


std::atomic<int> groupStartsWritten{0};

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int64_t wholeSeconds() { return static_cast<int64_t>(tess::Clock::monotonicSeconds()); }

} // namespace

RecordingClient::RecordingClient(uint32_t dst, uint32_t cameraId)
    : m_dst(dst), m_cameraId(cameraId), m_packer([this](const std::string& chunk) { return sendVideoPackData(chunk); }),
      m_dataBuffer(new uint8_t[kOwnPayloadSize]) {
    tess::log("RecordingClient start");
}

RecordingClient::~RecordingClient() {
    tess::log("RecordingClient end");
    // Stopped before the ids are cleared, so the stop signal names the
    // viewer and the camera it ends.
    stop2();
    m_cameraId = 0;
    m_dst = 0;
}

bool RecordingClient::init() {
    m_packer.init();
    m_failure.clear();
    setIsDel(true);
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_paused = false;
    m_first = false;
    m_sendHead = false;
    return true;
}

void RecordingClient::start() {
    m_running.store(true);
    setPuse(false);
    m_ackTimer.store(0.0f);
    if (!getIsDel()) {
        return; // the thread still runs: it delivers again from the next group start
    }
    setIsDel(false);
    m_recordThread.join(); // it has ended (isDel was set as its last act)
    m_stopSignalled = false;
    m_recordThread.start([this](const std::atomic<bool>&) { StartRecord3(); });
}

void RecordingClient::update(float dt) {
    if (!m_running.load() || getPuse()) {
        return;
    }
    const float timer = m_ackTimer.load() + dt;
    m_ackTimer.store(timer);
    if (timer > kAckTimeout) {
        setPuse(true);
    }
}

void RecordingClient::setPuse(bool pause) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_paused = pause;
    if (pause) {
        m_first = true;
        m_sendHead = false;
        m_ackTimer.store(0.0f);
    }
}

bool RecordingClient::getPuse() {
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_paused;
}

bool RecordingClient::getFirst() {
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_first;
}

void RecordingClient::setFirst(bool first) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_first = first;
}

bool RecordingClient::getSendHead() {
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_sendHead;
}

void RecordingClient::setSendHead(bool sent) {
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_sendHead = sent;
}

bool RecordingClient::getIsDel() {
    std::lock_guard<std::mutex> hold(m_delLock);
    return m_isDel;
}

void RecordingClient::setIsDel(bool del) {
    std::lock_guard<std::mutex> hold(m_delLock);
    m_isDel = del;
}

void RecordingClient::stop() { stopWith(false); }

void RecordingClient::stop2() { stopWith(true); }

void RecordingClient::stopWith(bool join) {
    m_running.store(false);
    if (!m_recordThread.joinable()) {
        return;
    }
    if (!m_stopSignalled) {
        // Once per thread, as when the thread was let go at the first stop.
        m_stopSignalled = true;
        sendStopSignal();
    }
    // A detached thread could outlive the client: the thread is kept and
    // joined here or by the next stop2, start or the destructor; it ends
    // within one pass of its loop once running is clear.
    if (join) {
        m_recordThread.join();
    }
}

void RecordingClient::sendStopSignal() {
    MYJson::Value signal(MYJson::objectValue);
    signal["cameraId"] = m_cameraId;
    signal["signal"] = 1;
    (void)netlink::session().sendFrame(FRAME_CMD_PLAY_REQUEST, FRAME_CMD_REQ, MYJson::FastWriter().write(signal), kCryptoNone,
                            m_dst);
}

void RecordingClient::sendDiagnostic(const char* text) {
    (void)netlink::session().sendFrame(FRAME_CMD_NET_ERROR, FRAME_CMD_REQ, text, kCryptoNone, netlink::kServerAddress);
}

bool RecordingClient::sendHeader() {
    const std::string head(reinterpret_cast<const char*>(m_headBuffer), kOwnHeadSize);
    return netlink::session().sendFrame(FRAME_CMD_VIDEO_DATA, FRAME_CMD_REQ, relayBlock(PACKET_TYPE_HEADER, m_cameraId, head),
                             kCryptoNone, m_dst);
}

void RecordingClient::StartRecord3() {
    while (m_running.load() && !netlink::session().isLoginSuccess()) {
        sleepMs(kLoginPollMs);
    }
    if (m_running.load()) {
        tess::log("openRtsp start");
        openRtsp();
        tess::log("openRtsp end");
    }
    setIsDel(true);
}

void RecordingClient::openRtsp() {
    if (!usableCameraKeyLength(AccountData::getInstance()->getCameraKey().size())) {
        tess::log("RecordingClient: the camera key is not 16, 24 or 32 bytes; nothing is relayed");
        return;
    }
    CameraServer* server = ownCameraServer();
    const int id = server->startRemoteGetData();
    if (id <= 0) {
        return;
    }
    int triesLeft = 0;
    const int head = waitOwnStreamHead(server, 1, id, m_headBuffer, &triesLeft);
    if (head <= 0) {
        if (head == kOwnHeadTooLong) {
            tess::log("RecordingClient: the stream head does not fit its %zu bytes", kOwnHeadSize);
        }
        sendDiagnostic("RecordingClient::openRtsp() 6");
        server->endGetData(1, id);
        return;
    }
    if (!sendHeader()) {
        sendDiagnostic("RecordingClient::openRtsp() 7");
        server->endGetData(1, id);
        return;
    }
    OwnGroupMarker groups;
    setFirst(true);
    setSendHead(true);
    while (m_running.load()) {
        PacketHeader slotHeader{};
        const int got = server->getData(1, id, &slotHeader, m_dataBuffer.get(), kOwnPayloadSize);
        if (got == 0) {
            sleepMs(kOwnIdlePollMs);
            continue;
        }
        if (got < 0) {
            break;
        }
        const uint32_t time = slotHeader.timestamp;
        const uint32_t size = slotHeader.length;
        const bool groupStart = groups.take(slotHeader.flags, time);
        if (size == 0 || getPuse()) {
            continue;
        }
        if (getFirst()) {
            if (!getSendHead()) {
                const int again = readOwnStreamHead(server, 1, id, m_headBuffer);
                if (again <= 0) {
                    continue;
                }
                tess::log("send PACKET_TYPE_HEADER");
                if (!sendHeader()) {
                    continue;
                }
                setSendHead(true);
                // What was still pending belongs to the stream before the
                // pause: the resumed viewer's chain starts afresh.
                m_packer.init();
            }
            if (!groupStart) {
                continue;
            }
            setFirst(false);
        }
        t_VideoPacket packet = ownSlotRecord(slotHeader, m_dataBuffer.get());
        if (video_write_packet(&packet, groupStart) == 0) {
            sendDiagnostic("RecordingClient::openRtsp() 8");
            setPuse(true);
        }
    }
    server->endGetData(1, id);
}

uint32_t RecordingClient::video_write_packet(t_VideoPacket* packet, bool isGroupStart) {
    if (!m_running.load() || packet == nullptr || (packet->data_size > 0 && packet->data == nullptr)) {
        return 0;
    }
    const std::string record = ownWireRecord(packet->type, packet->timestamp, packet->data, packet->data_size);
    if (isGroupStart) {
        tess::log("\n-----\nvoid RecordingClient::video_write_packet %d type:%d  time:%u  Size:%u\n-----\n",
                  groupStartsWritten.fetch_add(1), packet->type, packet->timestamp, packet->data_size);
        m_packer.resetIV();
        const std::string prefixTime = QelUtils::uint32ToNetworkString(packet->timestamp);
        const std::string cipher = m_packer.encryptUnit(record);
        m_packer.resetIV();
        if (cipher.empty()) {
            return 0;
        }
        const int64_t started = wholeSeconds();
        if (!netlink::session().sendFrame(FRAME_CMD_VIDEO_DATA, FRAME_CMD_REQ,
                               relayBlock(PACKET_TYPE_KEY, m_cameraId, prefixTime + cipher), kCryptoNone, m_dst)) {
            m_failure.setSendFailed(true);
            return netlink::session().checkVideoConnect() ? packet->data_size : 0;
        }
        m_failure.setSendFailed(wholeSeconds() - started > kSlowSendSeconds);
        return packet->data_size;
    }
    if (m_failure.getSendFailed()) {
        return packet->data_size; // dropped until a group start gets through
    }
    return m_packer.pushVideoPackData(record) ? packet->data_size : 0;
}

bool RecordingClient::sendVideoPackData(const std::string& chunk) {
    if (chunk.empty()) {
        return false;
    }
    const int64_t started = wholeSeconds();
    if (!netlink::session().sendFrame(FRAME_CMD_VIDEO_DATA, FRAME_CMD_REQ, relayBlock(PACKET_TYPE_DATA, m_cameraId, chunk),
                           kCryptoNone, m_dst)) {
        m_failure.setSendFailed(true);
        return netlink::session().checkVideoConnect();
    }
    if (wholeSeconds() - started > kSlowSendSeconds) {
        m_failure.setSendFailed(true);
    }
    return true;
}
