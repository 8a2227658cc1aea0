#include "app/hub/stream/RelayClient.h"

#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/hub/stream/CameraStreamReader.h"
#include "app/hub/stream/CameraStreamRecords.h"
#include "app/hub/store/RecordingStore.h"
#include "app/hub/stream/RelayClientStream.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/recordings/ClipLayout.h"
#include "app/video/StreamAddress.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

namespace {

constexpr uint32_t kP2PStreamKind = 1;
constexpr int kPathPeer = 1;
constexpr int kPathRelay = 2;

std::atomic<uint32_t> videoKey{0};

int64_t wholeSeconds() { return static_cast<int64_t>(tess::Clock::monotonicSeconds()); }

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

hub::LocalStorage* EncryptVideoClient::clipStore() {
    return m_store != nullptr ? m_store : hub::LocalStorage::getInstance();
}

EncryptVideoClient::EncryptVideoClient(const std::string& videoUrl, uint32_t dst, uint32_t cameraId, bool saveLocal)
    : m_saveLocal(saveLocal), m_videoUrl(videoUrl), m_dst(dst), m_cameraId(cameraId),
      m_packer([this](const std::string& cipher) { return sendVideoPackData(cipher); }) {}

EncryptVideoClient::~EncryptVideoClient() { stop2(); }

bool EncryptVideoClient::init() {
    m_packer.init();
    m_headerMode.store(0);
    m_stopRequested.store(false);
    m_isDel.store(false);
    m_p2p.store(false);
    m_service.store(false);
    m_failure.clear();
    return true;
}

void EncryptVideoClient::setService(bool on) {
    if (on == m_service.load()) {
        return;
    }
    m_service.store(on);
    if (on) {
        m_headerMode.store(kPathRelay);
    } else if (checkIsStop()) {
        stop();
    }
}

void EncryptVideoClient::setP2P(bool on) {
    if (on == m_p2p.load()) {
        return;
    }
    m_p2p.store(on);
    if (on) {
        m_headerMode.store(kPathPeer);
    }
}

void EncryptVideoClient::start() {
    if (m_thread.joinable()) {
        // A thread that was let go by stop() has been released already;
        // one still held here has ended or is about to.
        stop2();
    }
    m_running.store(true);
    m_thread.start([this](const std::atomic<bool>&) { StartRecord(); });
}

void EncryptVideoClient::update(float dt) {
    if (m_running.load() && !m_saveLocal) {
        m_ackTime += dt;
        if (m_ackTime > kAckTimeout) {
            stop();
        }
    }
    if (m_stopRequested.load()) {
        stop2();
    }
}

void EncryptVideoClient::stop() { stopWith(false); }

void EncryptVideoClient::stop2() { stopWith(true); }

void EncryptVideoClient::stopWith(bool join) {
    if (!m_running.exchange(false)) {
        // Stopped already; a thread let go earlier is waited for here only
        // when asked to.
        if (join && m_thread.joinable()) {
            m_thread.join();
        }
        return;
    }
    if (!m_thread.joinable()) {
        return;
    }
    if (!m_saveLocal) {
        MYJson::Value signal;
        signal["signal"] = 1;
        signal["cameraId"] = m_cameraId;
        (void)netlink::session().sendFrame(FRAME_CMD_PLAY_REQUEST, FRAME_CMD_REQ, MYJson::FastWriter().write(signal),
                                kCryptoNone, m_dst);
    }
    if (join) {
        m_thread.join();
    }
    // A detached thread would reach a deleted client: the thread is kept and
    // joined later instead (stop2, the destructor); it ends at the next check
    // of running either way.
}

void EncryptVideoClient::StartRecord() {
    if (!m_saveLocal) {
        while (m_running.load() && !netlink::session().checkVideoConnect()) {
            sleepMs(kVideoWaitMs);
        }
    }
    if (m_running.load() && openRtsp() == 1 && m_running.load()) {
        sleepMs(kRetryMs);
        if (m_running.load() && openRtsp() == 1) {
            setStop();
        }
    }
    setIsDel();
}

int EncryptVideoClient::openRtsp() {
    const std::string url = m_videoUrl;
    const std::string shownUrl = streamUrlForLog(url);
    hub::CameraStreamReader reader;
    const std::vector<hub::StreamOption> options = {
        {"probesize", kProbeSize}, {"timeout", kSocketTimeout}, {"protocol_whitelist", streamProtocolWhitelist()}};
    if (reader.open(url, options, [this] { return m_running.load(); }, shownUrl, true) !=
        hub::CameraStreamReader::Opened) {
        return 1;
    }

    t_VideoHeader header{};
    const CameraStreams streams = reader.chooseStreams(&header);
    if (streams.videoIndex < 0) {
        MYJson::Value reply;
        reply["status"] = 0;
        reply["message"] = "Could not open input url : " + shownUrl;
        reply["signal"] = 1;
        reply["cameraId"] = m_cameraId;
        (void)netlink::session().sendFrame(FRAME_CMD_PLAY_REQUEST, FRAME_CMD_REQ, MYJson::FastWriter().write(reply),
                                kCryptoNone, m_dst);
        setStop();
        return -1;
    }
    tess::log("header.width: %d  header.height:%d", header.width, header.height);
    const std::string& videoExtradata = reader.videoExtradata();
    const std::string& audioExtradata = reader.audioExtradata();
    header.video_extra_size = static_cast<uint16_t>(videoExtradata.size());
    header.audio_extra_size = static_cast<uint16_t>(audioExtradata.size());
    bool headerFits = videoExtradata.size() <= kStreamExtradataMax && audioExtradata.size() <= kStreamExtradataMax;
    if (headerFits) {
        (void)video_write_header(header, videoExtradata, audioExtradata);
        if (m_saveLocal && !m_clipOpen) {
            // Without the store's clip nothing of this connection could be kept.
            tess::log("EncryptVideoClient: the recording store opened no clip for camera %u", m_cameraId);
            headerFits = false;
        }
    } else {
        tess::log("EncryptVideoClient: codec set-up data too long for the stream header (%zu, %zu bytes)",
                  videoExtradata.size(), audioExtradata.size());
    }

    const t_VideoHeader wireHeader = completeStreamHeader(header);
    KeyRecordChooser chooser;
    uint32_t startTime = 0;
    int handedOn = 0;
    if (headerFits) {
        (void)reader.readPackets([&](hub::CameraStreamReader::Packet& read) {
            t_VideoPacket& record = read.record;
            const AVPacket* packet = read.packet;
            const AVStream* stream = read.stream;
            bool keep = read.isRecord && packetTimeMs(packet, stream->time_base, &record.timestamp);
            if (keep && record.timestamp > kStreamTimeLimitMs) {
                tess::log("vPacket.timestamp > 4200000000 set to 1 at video_start_time = %lu\n",
                          static_cast<unsigned long>(startTime));
                if (startTime == 0) {
                    return true;
                }
                tess::log("in_stream->time_base %d / %d   %lld   %lld", stream->time_base.den,
                          stream->time_base.num, static_cast<long long>(packet->pts),
                          static_cast<long long>(packet->dts));
                tess::log("\n EncryptVideoClient error! cameraId:%d EncryptVideoClient::video_write_packet %d "
                          "type:%d  time:%u  Size:%u\n",
                          static_cast<int>(m_cameraId), static_cast<int>(videoKey.load()), record.type,
                          record.timestamp, record.data_size);
                return false;
            }
            if (!keep) {
                return true;
            }
            if (startTime == 0) {
                startTime = streams.motionJpeg ? static_cast<uint32_t>(tess::Clock::wallMicros() / 1000) : record.timestamp;
            }
            long result = 0;
            if (record.type == kRecordFlagsVideoKey) {
                if (m_headerMode.load() != 0) {
                    (void)video_write_header2(wireHeader, videoExtradata, audioExtradata);
                    m_headerMode.store(0);
                }
                result = video_write_packet(&record, chooser.take(record.timestamp));
            } else {
                result = video_write_packet(&record, false);
            }
            ++handedOn;
            return result != 0;
        });
    }
    if (m_clipOpen) {
        // The clip of this connection is kept (a short one stays unannounced);
        // the next connection opens a clip of its own.
        (void)clipStore()->saveCacheToLocalStorage(m_cameraId, true);
        m_clipOpen = false;
    }
    if (m_running.load()) {
        setStop();
    }
    tess::log("total packets %i", handedOn);
    return -1;
}

bool EncryptVideoClient::sendHeaderBlock(int path, const std::string& body) {
    if (path == kPathRelay && m_service.load()) {
        if (!netlink::session().sendFrame(FRAME_CMD_VIDEO_DATA, FRAME_CMD_REQ, relayBlock(PACKET_TYPE_HEADER, m_cameraId, body),
                               kCryptoNone, m_dst)) {
            m_service.store(false);
        }
    }
    if (path == kPathPeer && m_p2p.load()) {
        if (!netlink::session().sendP2PFrame(kP2PStreamKind, peerBlock(PACKET_TYPE_HEADER, m_cameraId,
                                                            static_cast<uint32_t>(body.size()), body))) {
            m_p2p.store(false);
        }
    }
    return anyViewerPath();
}

long EncryptVideoClient::video_write_header(const t_VideoHeader& header, const std::string& videoExtradata,
                                            const std::string& audioExtradata) {
    const t_VideoHeader wire = completeStreamHeader(header);
    const std::string body = streamHeaderBody(wire, videoExtradata, audioExtradata);
    tess::log("hearddata size : %lu", static_cast<unsigned long>(body.size()));
    tess::log("\n----------Hearddata:%s ------------------\n", QelUtils::aToHexString(body).c_str());
    m_headerMode.store(0);
    if (m_saveLocal) {
        if (body.empty()) {
            return 0;
        }
        // The store takes the header in host order and the two extradata
        // blocks back to back.
        const t_VideoHeader hostHeader = cliplayout::headerFromWire(reinterpret_cast<const unsigned char*>(&wire));
        m_clipOpen = clipStore()->createCacheFile(m_cameraId, hostHeader, videoExtradata + audioExtradata);
        return m_clipOpen ? static_cast<long>(kVideoHeaderSize) : 0;
    }
    if (body.empty() || !anyViewerPath()) {
        return 0;
    }
    sendHeaderBlock(kPathRelay, body);
    sendHeaderBlock(kPathPeer, body);
    return anyViewerPath() ? static_cast<long>(kVideoHeaderSize) : 0;
}

long EncryptVideoClient::video_write_header2(const t_VideoHeader& header, const std::string& videoExtradata,
                                             const std::string& audioExtradata) {
    const std::string body = streamHeaderBody(header, videoExtradata, audioExtradata);
    tess::log("hearddata size : %lu", static_cast<unsigned long>(body.size()));
    tess::log("\n----------Hearddata:%s ------------------\n", QelUtils::aToHexString(body).c_str());
    if (!body.empty()) {
        sendHeaderBlock(m_headerMode.load(), body);
    }
    return anyViewerPath() ? static_cast<long>(kVideoHeaderSize) : 0;
}

bool EncryptVideoClient::sendRelay(const std::string& block, bool keyRecord) {
    const int64_t started = wholeSeconds();
    if (!netlink::session().sendFrame(FRAME_CMD_VIDEO_DATA, FRAME_CMD_REQ, block, kCryptoNone, m_dst)) {
        setSendFailed(true);
        if (!netlink::session().checkVideoConnect()) {
            m_service.store(false);
        }
        return false;
    }
    const bool slow = wholeSeconds() - started > kSlowSendSeconds;
    if (slow || keyRecord) {
        setSendFailed(slow);
    }
    return true;
}

long EncryptVideoClient::video_write_packet(t_VideoPacket* packet, bool key) {
    if (!m_running.load() || packet == nullptr || (packet->data_size > 0 && packet->data == nullptr)) {
        return 0;
    }
    if (key) {
        tess::log("\n-----\nvoid EncryptVideoClient::video_write_packet %d type:%d  time:%u  Size:%u\n-----\n",
                  static_cast<int>(videoKey.fetch_add(1)), packet->type, packet->timestamp, packet->data_size);
        m_packer.resetIV();
        const uint32_t time = packet->timestamp;
        const uint32_t size = packet->data_size;
        const std::string relayPrefixTime = QelUtils::uint32ToNetworkString(time);
        const std::string cipher = m_packer.encryptUnit(streamRecord(*packet));
        if (m_saveLocal) {
            if (cipher.empty()) {
                return 0; // an unusable key: nothing empty reaches the clip
            }
            (void)clipStore()->appendCacheFile(m_cameraId, true, time, cipher);
            m_packer.resetIV();
            return static_cast<long>(packet->data_size);
        }
        if (!anyViewerPath() || cipher.empty()) {
            return 0;
        }
        if (m_service.load()) {
            (void)sendRelay(relayBlock(PACKET_TYPE_KEY, m_cameraId, relayPrefixTime + cipher), true);
        }
        if (m_p2p.load()) {
            tess::log("\n-----\n sendP2PFrame %d type:%d  time:%u  Size:%u\n-----\n",
                      static_cast<int>(videoKey.fetch_add(1)), packet->type, time, size);
            if (!netlink::session().sendP2PFrame(kP2PStreamKind, peerBlock(PACKET_TYPE_KEY, m_cameraId,
                                                                static_cast<uint32_t>(cipher.size()), cipher))) {
                m_p2p.store(false);
            }
        }
        if (!anyViewerPath()) {
            return 0;
        }
        m_packer.resetIV();
        return static_cast<long>(packet->data_size);
    }
    if (getSendFailed()) {
        return static_cast<long>(packet->data_size);
    }
    if (!m_packer.pushVideoPackData(streamRecord(*packet))) {
        return 0;
    }
    return static_cast<long>(packet->data_size);
}

bool EncryptVideoClient::resetIV() {
    m_packer.resetIV();
    return true;
}

bool EncryptVideoClient::pushVideoPackData(const std::string& data) { return m_packer.pushVideoPackData(data); }

bool EncryptVideoClient::sendVideoPackData(const std::string& cipher) {
    if (cipher.empty()) {
        return false;
    }
    if (m_saveLocal) {
        (void)clipStore()->appendCacheFile(m_cameraId, false, 0, cipher);
        return true;
    }
    if (!anyViewerPath()) {
        return false;
    }
    if (m_service.load()) {
        (void)sendRelay(relayBlock(PACKET_TYPE_DATA, m_cameraId, cipher), false);
    }
    if (m_p2p.load()) {
        if (!netlink::session().sendP2PFrame(kP2PStreamKind,
                                  peerBlock(PACKET_TYPE_DATA, m_cameraId, static_cast<uint32_t>(cipher.size()), cipher))) {
            m_p2p.store(false);
        }
    }
    return anyViewerPath();
}
