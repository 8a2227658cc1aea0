/*
 * Records one camera into its cache on a thread of its own. StartB2Record refreshes the address,
 * lets openRtsp pull until the connection ends, waits and tries again until m_running is cleared.
 * Each record goes to video_write_packet: a key picture that opens a group is encrypted as a unit
 * and handed over directly, while the rest passes through m_packer, which returns its chunks
 * through sendVideoPackData. Both ways end in m_motion, which adds the motion status. init must
 * come before start, since without a cache every record is refused.
 */
#include "app/hub/stream/CloudRecorder.h"

#include "app/account/AccountData.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/hub/stream/CameraStreamReader.h"
#include "app/hub/stream/CameraStreamRecords.h"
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


void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The three AES key sizes in bytes.
bool usableKeyLength(size_t n) { return n == 16 || n == 24 || n == 32; }

bool validPort(int port) { return port >= 1 && port <= 65535; }

// Takes numeric addresses only, so a host name is refused. Both "::1" and "[::1]" give "[::1]"; an
// IPv6 address needs the brackets in a URL to keep its colons apart from the one before the port.
bool addressLiteral(const std::string& ip, std::string* hostPart) {
    unsigned char scratch[16];
    if (inet_pton(AF_INET, ip.c_str(), scratch) == 1) {
        *hostPart = ip;
        return true;
    }
    std::string bare = ip;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') {
        bare = bare.substr(1, bare.size() - 2);
    }
    if (inet_pton(AF_INET6, bare.c_str(), scratch) == 1) {
        *hostPart = "[" + bare + "]";
        return true;
    }
    return false;
}

} // namespace

// An empty result means that the address or port can't be used; refreshUrl then keeps the URL it
// has.
std::string hubCameraStreamUrl(const strTag_Camera_Info& camera) {
    std::string host;
    if (!addressLiteral(camera.ipAddress, &host) || !validPort(camera.rtspPort)) {
        return "";
    }
    const std::string videoAddress = QelUtils::getJsonFromWire(camera.parameters)["videoAddress"].asString();
    // "live/1" becomes "/live/1", and an empty videoAddress becomes "/".
    const std::string path = (!videoAddress.empty() && videoAddress[0] == '/') ? videoAddress : "/" + videoAddress;
    // The name and password are encoded because a raw "@" or "/" in them would change where the
    // host begins.
    return "rtsp://" + percentEncodeUserInfo(camera.username) + ":" + percentEncodeUserInfo(camera.password) + "@" +
           host + ":" + std::to_string(camera.rtspPort) + path;
}

// The report is an array with a single entry, and its "info" is the text "{}", not a nested
// object.
std::string cameraActivityReport(uint32_t cameraId, const char* activity) {
    MYJson::Value entry(MYJson::objectValue);
    entry["camera_id"] = cameraId;
    entry["camera_activity"] = activity;
    entry["info"] = "{}";
    MYJson::Value list(MYJson::arrayValue);
    list.append(entry);
    return QelUtils::getFastString(list);
}

// The packer's callback holds this object's address, so the object must stay where it was built.
// An empty lookup is replaced by the one in AccountData.
EncryptVideoB2Client::EncryptVideoB2Client(const std::string& url, uint32_t, uint32_t cameraId,
                                           std::shared_ptr<hub::CloudCacheEnvironment> cacheEnv, CameraLookup lookup)
    : m_videoUrl(url), m_cameraId(cameraId),
      m_packer([this](const std::string& chunk) { return sendVideoPackData(chunk); }),
      m_cacheEnv(std::move(cacheEnv)),
      m_lookup(lookup ? std::move(lookup)
                      : CameraLookup([](uint32_t id) { return AccountData::getInstance()->getCameraInfoByID(id); })) {}

EncryptVideoB2Client::~EncryptVideoB2Client() {
    // The thread has to end first, because it uses m_cache without a lock.
    stop2();
    m_cache.reset(); // its own destructor stops it
}

bool EncryptVideoB2Client::init() {
    m_packer.init();
    m_header.width = 0;
    m_header.height = 0;
    m_recordStarted = false;
    // The cache is made once and survives a repeated init; the packer and the report state start
    // afresh.
    if (!m_cache) {
        m_cache = std::make_unique<hub::LocalStorageB2Cache>(m_cacheEnv);
        m_cache->init(m_cameraId);
    }
    return true;
}

void EncryptVideoB2Client::start() {
    setMotionStatus(0);
    if (m_recordThread.joinable()) {
        // A thread of an earlier run that ended by itself; nothing runs it now.
        stop2();
    }
    // Set before the thread starts, as its loop tests the flag first and would otherwise end at
    // once.
    m_running.store(true);
    m_recordThread.start([this](const std::atomic<bool>&) { StartB2Record(); });
}

// The cleared flag also reaches FFmpeg through keepRunning, so a blocked open or read gives up and
// the join can finish.
void EncryptVideoB2Client::stop2() {
    m_running.store(false);
    m_recordThread.join();
}

void EncryptVideoB2Client::updateUrl(uint32_t seq, const std::string& uploadUrl, const std::string& token) {
    if (m_cache) {
        m_cache->updateUrl(seq, uploadUrl, token);
    }
}

bool EncryptVideoB2Client::getIsRecording() const { return m_cache && m_cache->getRecording(); }

void EncryptVideoB2Client::setMotionStatus(uint8_t status) { m_motion.set(status); }

uint8_t EncryptVideoB2Client::getMotionStatus() { return m_motion.get(); }

void EncryptVideoB2Client::sendReport(const char* activity) {
    (void)netlink::session().sendFrame(FRAME_CMD_NEWS_ANSWER, FRAME_CMD_REQ, cameraActivityReport(m_cameraId, activity),
                            kCryptoAES, netlink::kServerAddress);
}

// Reports "record_start" only on the change from stopped to recording; a reconnect before
// "record_stop" was sent just clears the count.
void EncryptVideoB2Client::resetConnectNum() {
    if (!m_recordStarted) {
        m_recordStarted = true;
        sendReport("record_start");
    }
    m_connectFailedNum.store(0);
}

void EncryptVideoB2Client::setConnectFailed() {
    // fetch_add gives the old count, hence the + 1. The test for equality sends one report per row
    // of failures: with a limit of 3, the third attempt reports and the fourth is silent.
    if (m_connectFailedNum.fetch_add(1) + 1 == kStopReportAttempt) {
        m_recordStarted = false;
        sendReport("record_stop");
    }
}

void EncryptVideoB2Client::refreshUrl() {
    // A camera without an address, or without a positive hub id, leaves the last URL in place.
    const strTag_Camera_Info camera = m_lookup(m_cameraId);
    if (camera.ipAddress.empty()) {
        return;
    }
    const int hubId = QelUtils::getJsonFromWire(camera.parameters)["cameraHubId"].asInt();
    tess::log("cameraHubId : %d", hubId);
    if (hubId <= 0) {
        return;
    }
    const std::string url = hubCameraStreamUrl(camera);
    if (url.empty()) {
        tess::log("EncryptVideoB2Client: camera %u has no usable address or port; the last address stays", m_cameraId);
        return;
    }
    setVideoUrl(url);
}

// Starting at 0 makes the first attempt immediate. After each one the thread sleeps kWaitTicks
// times kTickMs, in short steps so that a stop is seen within one tick.
void EncryptVideoB2Client::StartB2Record() {
    int wait = 0;
    while (m_running.load()) {
        if (wait <= 0) {
            refreshUrl();
            (void)openRtsp();
            wait = kWaitTicks;
            // Counted after every connection, even one that recorded well: resetConnectNum set the
            // count to 0 there, so it stands at 1 afterwards.
            setConnectFailed();
        }
        sleepMs(kTickMs);
        --wait;
    }
    tess::log("StartRecord end");
}

// Runs one whole connection and blocks until it ends. The result is 1 when the key or the opening
// failed and -1 in every later case, a normal end included; the caller doesn't use it.
int EncryptVideoB2Client::openRtsp() {
    if (!usableKeyLength(AccountData::getInstance()->getCameraKey().size())) {
        // Every cipher text would be empty: nothing is recorded with such a key.
        tess::log("EncryptVideoB2Client: the camera key is not 16, 24 or 32 bytes; camera %u is not recorded",
                  m_cameraId);
        return 1;
    }
    const std::string url = getVideoUrl();
    const std::string shownUrl = streamUrlForLog(url);
    const std::vector<hub::StreamOption> options = {{"min_port", "25000"},
                                                    {"max_port", "40000"},
                                                    {"timeout", kSocketTimeout},
                                                    {"protocol_whitelist", streamProtocolWhitelist()}};
    // A local reader, so every return below closes the input.
    hub::CameraStreamReader reader;
    tess::log("开始打开Rtsp Url :%s", shownUrl.c_str());
    int error = 0;
    switch (reader.open(url, options, [this] { return m_running.load(); }, shownUrl, true, &error)) {
    case hub::CameraStreamReader::Opened:
        break;
    case hub::CameraStreamReader::NotOpened:
        tess::log("avformat_open_input error:%d", error);
        return 1;
    case hub::CameraStreamReader::NoStreamInfo:
        tess::log("avformat_find_stream_info error:%d", error);
        return 1;
    default:
        return 1;
    }

    // Cleared for each connection; otherwise a stream without sound would keep the sound fields of
    // the one before.
    m_header = t_VideoHeader{};
    const CameraStreams streams = reader.chooseStreams(&m_header);
    if (streams.videoIndex < 0) {
        tess::log("Failed to retrieve input video stream");
        return -1;
    }
    const std::string& videoExtradata = reader.videoExtradata();
    const std::string& audioExtradata = reader.audioExtradata();
    // Checked before the sizes are cast to 16 bits, where 65540 would turn into 4.
    if (videoExtradata.size() > kStreamExtradataMax || audioExtradata.size() > kStreamExtradataMax) {
        tess::log("EncryptVideoB2Client: codec set-up data too long for the stream header (%zu, %zu bytes)",
                  videoExtradata.size(), audioExtradata.size());
        return -1;
    }
    m_header.video_extra_size = static_cast<uint16_t>(videoExtradata.size());
    m_header.audio_extra_size = static_cast<uint16_t>(audioExtradata.size());
    const t_VideoHeader wire = completeStreamHeader(m_header);
    if (m_cache) {
        // The cache keeps its header in host order, as the stream's completed one reads.
        m_cache->start(cliplayout::headerFromWire(reinterpret_cast<const unsigned char*>(&wire)),
                       videoExtradata + audioExtradata);
    }
    // Placed after the checks on streams and set-up data, so a camera that opens but can't be
    // recorded still counts as failed.
    resetConnectNum();
    // Whatever an ended connection left pending belongs to its stream: the
    // new connection's chunks start a chain of their own.
    m_packer.init();

    GroupStartChooser groups;
    bool firstGroup = true;
    uint32_t startTime = 0;
    bool startTimeSet = false;
    int handedOn = 0;
    const int read = reader.readPackets([&](hub::CameraStreamReader::Packet& pulled) {
        t_VideoPacket& record = pulled.record;
        const AVPacket* packet = pulled.packet;
        const AVStream* stream = pulled.stream;
        // Answering true skips a packet without a record or a time and keeps the connection.
        if (!pulled.isRecord || !packetTimeMs(packet, stream->time_base, &record.timestamp)) {
            return true;
        }
        // The start time is only used by the log line below.
        if (!startTimeSet) {
            startTimeSet = true;
            startTime = streams.motionJpeg ? static_cast<uint32_t>(tess::Clock::wallMicros() / 1000) : record.timestamp;
        }
        if (record.timestamp > kStreamTimeLimitMs) {
            tess::log("vPacket.timestamp > 4200000000 set to 1 at video_start_time = %lu\n",
                      static_cast<unsigned long>(startTime));
            tess::log("%d in_stream->time_base %d / %d   %lld   %lld", static_cast<int>(record.timestamp),
                      stream->time_base.den, stream->time_base.num, static_cast<long long>(packet->pts),
                      static_cast<long long>(packet->dts));
            // video_write_packet refuses a time above the limit, and that would end the
            // connection.
            record.timestamp = 1;
        }
        // The chooser is asked only about key pictures, and only after the time was corrected.
        const bool newGroup = record.type == kRecordFlagsVideoKey && groups.take(record.timestamp);
        ++handedOn;
        bool more = true;
        if (video_write_packet(&record, newGroup) == 0) {
            if (newGroup) {
                tess::log(firstGroup ? "video_write_packet error1" : "video_write_packet error2");
            }
            // A refused record ends the pull; the outer loop then connects again after its wait.
            more = false;
        }
        if (newGroup) {
            firstGroup = false;
        }
        return more;
    });
    if (read < 0) {
        tess::log("av_read_frame error:%d", read);
    }
    // Pairs with the start above; the earlier returns all leave before the cache was started.
    if (m_cache) {
        m_cache->stop();
    }
    tess::log("total packets %i", handedOn);
    return -1;
}

// Returns the payload size, or 0 when the record is refused: after a stop, without a cache, with a
// size but no data, or with a time above the limit.
uint32_t EncryptVideoB2Client::video_write_packet(t_VideoPacket* packet, bool newGroup) {
    if (!m_running.load() || !m_cache || packet == nullptr || (packet->data_size > 0 && packet->data == nullptr)) {
        return 0;
    }
    if (packet->timestamp > kStreamTimeLimitMs) {
        tess::log("\n EncryptVideoB2Client error cameraId:%d EncryptVideoB2Client::video_write_packet %d type:%d  "
                  "time:%u  Size:%u\n",
                  static_cast<int>(m_cameraId), 1, packet->type, packet->timestamp, packet->data_size);
        return 0;
    }
    if (newGroup) {
        // Reset before the unit, so that it doesn't depend on the chunks before it, and again
        // after it, so that the following chain doesn't depend on the unit.
        m_packer.resetIV();
        m_motion.handOver(*m_cache, m_cameraId, true, packet->timestamp, m_packer.encryptUnit(streamRecord(*packet)));
        m_packer.resetIV();
    } else {
        (void)m_packer.pushVideoPackData(streamRecord(*packet));
    }
    return packet->data_size;
}

bool EncryptVideoB2Client::sendVideoPackData(const std::string& chunk) {
    // m_cache is not tested here; video_write_packet does that before it pushes a record.
    return m_motion.handOverChain(*m_cache, m_cameraId, chunk);
}
