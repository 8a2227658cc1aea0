/*
 * Turns an uploaded video into an encrypted clip and hands it over. record() drives the work: it
 * checks and opens the upload, writes a provisional head, feeds the demuxed records through
 * video_write_packet into the cipher, and has video_write_done put the sealed head in place.
 * m_pending and m_iv carry state from one record to the next, so the writers must be called in
 * file order. Failures in the packet writers only set m_writeFailed, which record() looks at once
 * the clip is closed.
 */
#include "app/hub/ftp/AlarmRecorder.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/hub/ftp/ClipHandover.h"
#include "app/hub/stream/CameraStreamReader.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "app/recordings/ClipLayout.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <openssl/rand.h>

#include <arpa/inet.h>
#include <sys/stat.h>

#include <cstring>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace hub {

namespace {

// The first key-marked packet of second 60 or later is still written and then ends the clip, so a
// clip runs on for as long as no such packet comes.
constexpr uint32_t kStopAfterSecond = 59;
constexpr int64_t kMjpegRateAfterSeconds = 5;
constexpr uint16_t kTimeScale = 1000;

// Wraps after about 49.7 days; the difference of two readings stays right across one wrap because
// the arithmetic is unsigned.
uint32_t nowMs32() { return static_cast<uint32_t>(tess::Clock::monotonicMicros() / 1000); }

// The head block before sealing: the header's 589 bytes, the set-up data,
// random filler up to 708.
std::string headBlock(const t_VideoHeader& header, const std::string& videoExtra, const std::string& audioExtra) {
    std::string block = cliplayout::headerToWire(header) + videoExtra + audioExtra;
    // The guard also keeps the unsigned subtraction below from wrapping when the set-up data
    // already fills the head.
    if (block.size() < cliplayout::kHeadSize) {
        std::string filler(cliplayout::kHeadSize - block.size(), '\0');
        RAND_bytes(reinterpret_cast<unsigned char*>(&filler[0]), static_cast<int>(filler.size()));
        block += filler;
    }
    return block;
}

} // namespace

void AlarmRecorderLink::sendFtpFile(const std::string& path, unsigned cameraId, uint64_t startTime,
                                    uint64_t endTime, const std::function<bool()>& keepWaiting) {
    // The qualified name reaches the free function; a plain call would find only this member,
    // which takes no session.
    hub::sendFtpFile(netlink::session(), path, cameraId, startTime, endTime, keepWaiting);
}

std::string AlarmRecorderLink::serverKey() { return AccountData::getInstance()->getServerKey(); }

std::string AlarmRecorderLink::cameraKey() { return AccountData::getInstance()->getCameraKey(); }

// A null link is replaced by the default one, so m_link can be used without a check.
RecordCameraFtpFile::RecordCameraFtpFile(std::string videoUrl, unsigned cameraId, uint64_t endTime,
                                         std::shared_ptr<AlarmRecorderLink> link)
    : m_endTime(endTime), m_videoUrl(std::move(videoUrl)), m_cameraId(cameraId),
      m_link(link ? std::move(link) : std::make_shared<AlarmRecorderLink>()) {}

RecordCameraFtpFile::~RecordCameraFtpFile() {
    // The thread works on this object's members and must be joined before they go. stop() comes
    // first so that whatever polls IsRuning() can end early.
    stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void RecordCameraFtpFile::start() {
    // The thread stays joinable after its recording has ended, so an object records at most once
    // through start().
    if (m_thread.joinable()) {
        return;
    }
    // Set before the thread runs: checkFtpConnect drops recorders that are not running in the same
    // pass that starts them, and would otherwise destroy this one at once.
    m_running = true;
    m_thread.start([this](const std::atomic<bool>&) { StartRecordThread(this); });
}

bool RecordCameraFtpFile::init() {
    // Zeroes are the starting IV of each separately enciphered run; resetIV comes back here
    // between runs.
    std::memset(m_iv, 0, sizeof(m_iv));
    return true;
}

// The callers take an empty result, or one of the wrong length, as a failed cipher.
std::string RecordCameraFtpFile::encrypt(const std::string& plain) { return EncodeCBCAES(m_cameraKey, plain, m_iv); }

int RecordCameraFtpFile::sendVideoPackData(const std::string& bytes, FILE* file) {
    if (bytes.empty()) {
        return 0;
    }
    if (fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        // The full size is returned even after a short write; m_writeFailed is what keeps such a
        // clip from being handed over.
        m_writeFailed = true;
    }
    return static_cast<int>(bytes.size());
}

int RecordCameraFtpFile::pushVideoPackData(const std::string& record, FILE* file) {
    m_pending += record;
    // Rounds down to whole 16-byte blocks, so no padding is needed in mid-run. With 37 bytes
    // pending, 32 are enciphered now and 5 wait for the next record.
    const size_t whole = m_pending.size() / cliplayout::kCipherBlock * cliplayout::kCipherBlock;
    if (whole == 0) {
        return 0;
    }
    const std::string cipher = encrypt(m_pending.substr(0, whole));
    m_pending.erase(0, whole);
    // Whole blocks must come out at the same length, or the offsets counted by record() would no
    // longer match the file.
    if (cipher.size() != whole) {
        m_writeFailed = true;
        return 0;
    }
    return sendVideoPackData(cipher, file);
}

// Ends the current cipher run: the under-16-byte rest is enciphered and written, then the IV
// starts over. The returned count has to be added to the data offset whenever something may be
// pending.
int RecordCameraFtpFile::resetIV(FILE* file) {
    int written = 0;
    if (!m_pending.empty()) {
        const std::string cipher = encrypt(m_pending);
        m_pending.clear();
        if (cipher.empty()) {
            m_writeFailed = true;
        } else {
            written = sendVideoPackData(cipher, file);
        }
    }
    init();
    return written;
}

// With alone set, the record is enciphered by itself and bypasses m_pending, so the caller must
// have called resetIV before it. Otherwise it joins the running stream and the return value may
// cover bytes of earlier records, or be 0 while less than a block has gathered.
int RecordCameraFtpFile::video_write_packet(t_VideoPacket& packet, FILE* file, bool alone) {
    const std::string record =
        cliplayout::buildRecord(packet.type, packet.timestamp, std::string(reinterpret_cast<const char*>(packet.data), packet.data_size));
    if (!alone) {
        return pushVideoPackData(record, file);
    }
    const std::string cipher = encrypt(record);
    if (cipher.empty()) {
        m_writeFailed = true;
        return 0;
    }
    return sendVideoPackData(cipher, file);
}

int RecordCameraFtpFile::video_write_header(t_VideoHeader& header, const std::string& videoExtra,
                                            const std::string& audioExtra, FILE* file) {
    // 0xF1 goes into the provisional head; video_write_done changes it to 0xF2 once the records
    // are written.
    header.header_type = 0xF1;
    header.reserved1 = 0;
    header.version = 2;
    header.reserved3 = 0;
    header.time_base = kTimeScale;
    header.length = 0;
    clearKeyIndex(header);
    const std::string block = headBlock(header, videoExtra, audioExtra);
    // This write reserves the head's space and leaves the file position right behind it, where the
    // first record goes.
    if (fseek(file, 0, SEEK_SET) != 0 || fwrite(block.data(), 1, block.size(), file) != block.size()) {
        m_writeFailed = true;
    }
    return static_cast<int>(block.size());
}

int RecordCameraFtpFile::video_write_done(t_VideoHeader& header, FILE* file, const std::string& videoExtra,
                                          const std::string& audioExtra) {
    header.header_type = 0xF2;
    size_t cut = 0;
    // Sealed only now because the key index, length and time base in the header are not known
    // until the last record is written.
    const std::string head = cliplayout::sealClipHead(header, videoExtra, audioExtra, m_link->serverKey(), &cut);
    const bool written = head.size() == cliplayout::kHeadSize && cut == 0 && fflush(file) == 0 &&
                         fseek(file, 0, SEEK_SET) == 0 && fwrite(head.data(), 1, head.size(), file) == head.size();
    // Closed on success and failure alike, outside the chain above, which stops at its first false
    // term. The caller must not touch the file afterwards.
    const bool closed = fclose(file) == 0;
    return written && closed ? 1 : 0;
}

void RecordCameraFtpFile::video_read_header(t_VideoHeader& header) {
    unsigned char wire[kVideoHeaderSize];
    // The bytes are copied out first because the result overwrites the structure they come from.
    std::memcpy(wire, &header, sizeof wire);
    header = cliplayout::headerFromWire(wire);
}

// Only the two 32-bit fields have a byte order to turn. Call it once per record, since a second
// call on a little-endian machine would turn them back.
void RecordCameraFtpFile::video_read_packet(t_VideoPacket& packet) {
    packet.timestamp = ntohl(packet.timestamp);
    packet.data_size = ntohl(packet.data_size);
}

// The same event that CameraFtp sends for an upload that broke off. The send result is dropped, so
// it is not tried again.
void RecordCameraFtpFile::reportMotion() {
    MYJson::Value event(MYJson::objectValue);
    event["cameraId"] = static_cast<MYJson::UInt>(m_cameraId);
    event["type"] = 1;
    (void)netlink::session().sendFrame(FRAME_CMD_EVENT_PRODUCE, FRAME_CMD_REQ, QelUtils::getFastString(event), kCryptoNone,
                                       netlink::kServerAddress);
}

void RecordCameraFtpFile::record() {
    const std::string outputPath = m_videoUrl + "1";
    // Fetched once so that the whole clip is enciphered under one key, even if the account's key
    // changes meanwhile.
    m_cameraKey = m_link->cameraKey();
    m_pending.clear();
    m_writeFailed = false;
    init();
    FILE* output = fopen(outputPath.c_str(), "wb+");
    if (!output) {
        QelUtils::removeFilePath(m_videoUrl.c_str());
        return;
    }
    // The common way out for a failed recording from here on. The null check on output matters for
    // the last call, which comes after video_write_done has closed the file.
    auto refuse = [&](const char* why) {
        tess::log("%s", why);
        if (output) {
            fclose(output);
            output = nullptr;
        }
        QelUtils::removeFilePath(m_videoUrl.c_str());
        QelUtils::removeFilePath(outputPath.c_str());
        reportMotion();
    };

    struct stat status {};
    // Checked before the demuxer sees the path, so a directory, pipe or oversized upload is never
    // opened as media.
    if (stat(m_videoUrl.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uint64_t>(status.st_size) > kMaxInputBytes) {
        refuse("Alarm upload refused: not a regular file of at most 64 MiB");
        return;
    }

    CameraStreamReader reader;
    // Local files of our demuxers only: no network, no playlist or
    // reference naming another file. A raw stream's packets carry no
    // presentation time of their own.
    const std::vector<StreamOption> options = {{"probesize", "38000"},
                                               {"protocol_whitelist", "file"},
                                               {"format_whitelist", kDemuxers},
                                               {"fflags", "+genpts"}};
    switch (reader.open("file:" + m_videoUrl, options, [this] { return IsRuning(); }, m_videoUrl, false)) {
    case CameraStreamReader::Opened:
        break;
    case CameraStreamReader::NoContext:
        refuse("Alarm upload: no input context");
        return;
    case CameraStreamReader::NotOpened:
        tess::log("Could not open input url '%s'", m_videoUrl.c_str());
        refuse("Alarm upload: the input could not be opened");
        return;
    case CameraStreamReader::NoStreamInfo:
        tess::log("Failed to retrieve input stream information");
        refuse("Alarm upload: no stream information");
        return;
    }

    t_VideoHeader header{};
    const CameraStreams streams = reader.chooseStreams(&header);
    const int videoIndex = streams.videoIndex;
    if (videoIndex < 0) {
        refuse("Failed to retrieve input video stream");
        return;
    }
    const std::string& videoExtra = reader.videoExtradata();
    const std::string& audioExtra = reader.audioExtradata();
    // The head holds the set-up data whole or the clip cannot be read.
    if (videoExtra.size() + audioExtra.size() > cliplayout::kMaxExtradataBytes) {
        tess::log("Alarm upload: %zu bytes of codec set-up data do not fit the clip head",
                  videoExtra.size() + audioExtra.size());
        refuse("Alarm upload refused: codec set-up data too long");
        return;
    }
    const bool isMjpeg = streams.motionJpeg;
    if (streams.audioCodec == AV_CODEC_ID_AAC && reader.soundFraming() == nullptr) {
        refuse("Alarm upload: no audio codec context");
        return;
    }

    // The casts cannot cut anything off: the sum of both sizes was checked against the head's room
    // above.
    header.video_extra_size = static_cast<uint16_t>(videoExtra.size());
    header.audio_extra_size = static_cast<uint16_t>(audioExtra.size());
    video_write_header(header, videoExtra, audioExtra, output);

    // Counts the enciphered bytes behind the head, so the offsets in the key index are relative to
    // the first record and not to the start of the file.
    uint64_t dataCounter = 0;
    uint64_t packetCount = 0;
    uint32_t elapsed = 0;
    uint32_t baseTime = 0;
    uint32_t wallStartMs = 0;
    const int64_t wallStartMicros = tess::Clock::monotonicMicros();
    bool indexed[cliplayout::kSecondSlots] = {};
    uint64_t records = 0;
    int64_t videoPictures = 0;
    const AVStream* videoStream = reader.input()->streams[videoIndex];
    // The average rate is preferred; the stream's r_frame_rate stands in when the average is
    // unknown and its numerator is 0.
    const AVRational frameRate =
        videoStream->avg_frame_rate.num > 0 ? videoStream->avg_frame_rate : videoStream->r_frame_rate;
    bool anyIndexed = false;
    (void)reader.readPackets([&](CameraStreamReader::Packet& pulled) {
        if (!pulled.isRecord) {
            return true;
        }
        const AVPacket* packet = pulled.packet;
        t_VideoPacket& record = pulled.record;
        int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        AVRational timeBase = pulled.stream->time_base;
        if (packet->stream_index == videoIndex) {
            // A raw stream's pictures carry no time at all: they are
            // stamped by their number at the stream's frame rate.
            if (stamp == AV_NOPTS_VALUE && frameRate.num > 0 && frameRate.den > 0) {
                // The inverse of the frame rate serves as time base: picture 50 at 25 frames a
                // second is 50 * 1/25 s, which becomes 2000 ms below.
                stamp = videoPictures;
                timeBase = av_inv_q(frameRate);
            }
            // Counted for pictures with a stamp of their own too, so the number always is the
            // picture's place in the stream.
            ++videoPictures;
        }
        if (stamp == AV_NOPTS_VALUE) {
            return true;
        }
        // The packet's 9 header bytes and its data, plus one cipher block as allowance for
        // padding. The test comes before anything is written, so the record that would pass the
        // limit is left out and the clip up to there is still finished.
        const uint64_t recordBytes = cliplayout::kCipherBlock + kVideoPacketHeaderSize + record.data_size;
        if (cliplayout::kHeadSize + dataCounter + m_pending.size() + recordBytes > kMaxClipBytes) {
            tess::log("Alarm clip of camera %u ends at its size limit", m_cameraId);
            return false;
        }
        ++packetCount;
        // Converts to milliseconds, rounding to nearest: 3003 in units of 1/90000 s is 33.37 ms
        // and gives 33.
        record.timestamp = static_cast<uint32_t>(av_rescale_q_rnd(
            stamp, timeBase, AVRational{1, 1000}, static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX)));
        if (baseTime == 0) {
            wallStartMs = nowMs32();
            baseTime = isMjpeg ? wallStartMs : record.timestamp;
        }
        // Motion JPEG is timed by the clock while it is read; the other formats are timed by their
        // own stamps. A stamp at or below baseTime leaves elapsed at its previous value, so it
        // cannot wrap below zero.
        if (isMjpeg) {
            elapsed = nowMs32() - wallStartMs;
        } else if (record.timestamp > baseTime) {
            elapsed = record.timestamp - baseTime;
        }
        const bool keyMarked = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        const uint32_t second = elapsed / 1000;
        // A second is indexed once, at its first key-marked packet, so
        // second 0 keeps the clip's first key frame even though its
        // offset is 0; slot 69 is the last, a later key frame is
        // written plainly.
        if (keyMarked && second < cliplayout::kSecondSlots && !indexed[second] &&
            (second > header.length || !anyIndexed)) {
            indexed[second] = true;
            anyIndexed = true;
            // The order matters here. The pending rest is flushed first, so that the offset taken
            // next is exactly where the key record starts: with 4096 bytes out and 5 pending, one
            // padded block is written and key_offset becomes 4112.
            dataCounter += static_cast<uint64_t>(resetIV(output));
            header.key_offset[second] = static_cast<uint32_t>(dataCounter);
            // Holds the last indexed second, which also keeps the index moving forward: after
            // second 12, a key frame stamped in second 11 goes into the plain stream.
            header.length = static_cast<uint16_t>(second);
            const int keyBytes = video_write_packet(record, output, true);
            header.key_size[second] = static_cast<uint32_t>(keyBytes);
            dataCounter += static_cast<uint64_t>(keyBytes);
            // Nothing is pending after a record written alone, so this only puts the IV back to
            // zeroes for the records that follow.
            resetIV(output);
        } else {
            dataCounter += static_cast<uint64_t>(video_write_packet(record, output, false));
        }
        ++records;
        return !(keyMarked && second > kStopAfterSecond);
    });
    // The last, incomplete block is still in m_pending; without this flush the clip would lose its
    // final bytes.
    dataCounter += static_cast<uint64_t>(resetIV(output));

    if (isMjpeg) {
        const int64_t wallSeconds = (tess::Clock::monotonicMicros() - wallStartMicros) / 1000000;
        if (wallSeconds > kMjpegRateAfterSeconds) {
            // Sets the time base in proportion to 25 packets a second: 60 packets in 6 s give a
            // rate of 10 and a time base of 400. A rate that rounds down to 0 leaves the default
            // of 1000.
            const uint64_t rate = packetCount / static_cast<uint64_t>(wallSeconds);
            if (rate > 0) {
                header.time_base = static_cast<uint16_t>(rate * 1000 / 25);
            }
        }
    }
    // Called even when a write has failed already, because it is also what closes the file.
    const bool finished = video_write_done(header, output, videoExtra, audioExtra) == 1;
    output = nullptr;
    if (!finished || m_writeFailed || records == 0) {
        tess::log(records == 0 ? "Alarm clip of camera %u holds no media; reported as motion"
                               : "Alarm clip of camera %u could not be written; reported as motion",
                  m_cameraId);
        refuse("Alarm clip dropped");
        return;
    }
    // Whole seconds only: an elapsed time of 12850 ms counts as 12000, so an end time of 50000
    // gives a start of 38000. An end time smaller than the length gives 0 instead of wrapping.
    const uint64_t recorded = static_cast<uint64_t>(elapsed / 1000) * 1000;
    const uint64_t startTime = m_endTime > recorded ? m_endTime - recorded : 0;
    // Both files are deleted as soon as this returns, so a link has to be done with the path by
    // then.
    m_link->sendFtpFile(outputPath, m_cameraId, startTime, m_endTime, [this] { return IsRuning(); });
    QelUtils::removeFilePath(m_videoUrl.c_str());
    QelUtils::removeFilePath(outputPath.c_str());
}

void* StartRecord2(void* recorder) {
    if (recorder) {
        static_cast<RecordCameraFtpFile*>(recorder)->record();
    }
    return nullptr;
}

void* StartRecordThread(void* recorder) {
    if (!recorder) {
        return nullptr;
    }
    StartRecord2(recorder);
    // Comes after record() on all its ways out; clearing the flag is what tells checkFtpConnect
    // that the recorder can be destroyed.
    static_cast<RecordCameraFtpFile*>(recorder)->stop();
    return nullptr;
}

} // namespace hub
