/*
 * Writes camera video and sound packets into a fragmented MP4 file through libavformat and offers
 * the finished file to the album. VideoRecorder holds the muxer and a state that decides which
 * calls act: startRecording opens the file and waits, addPacket begins at a video key frame,
 * stopRecording and finishFile write the trailer and close. VideoRecorder2 wraps one such recorder
 * for callers that have codec tags and raw bytes. For the players, newRecordingFile makes and
 * locks a file, keepStartedRecorder starts a recorder and keeps it, and endRecorder finishes and
 * deletes it.
 */
#include "app/video/Mp4Recorder.h"

#include "app/common/Globals.h"
#include "app/common/KeptRecordings.h"
#include "app/common/NvFileSystem.h"
#include "app/common/Utils.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

namespace {

constexpr AVRational kMillisecondTimeBase {1, 1000};
// Nearest, halves away from zero; INT64_MIN and INT64_MAX pass unchanged.
constexpr auto kRounding = static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX);

constexpr size_t kAdtsHeaderBytes = 7;
constexpr size_t kAdtsHeaderWithCrcBytes = 9;
constexpr int kAdtsStreamIndex = 1; // the stream thread hands sound packets over as stream 1

// AAC Main, 8000 Hz, mono, as cameras declare their AAC LC sound.
constexpr unsigned char kCameraAudioConfig[] = {0x0D, 0x88};
constexpr unsigned char kAacLcAudioConfig[] = {0x15, 0x88};

// The album's name of a recording; each recording writes a file of its own
// first, under this stem and a unique part.
const char* const kRecordingAlbumName = "temp.mp4";

// The recording files this program is writing, each open and locked until
// its recording ends, so that another running copy of the program does not
// take it for one a kill left behind.
std::mutex s_heldRecordingsMutex;
std::map<std::string, int> s_heldRecordings; // guarded by s_heldRecordingsMutex

// Takes over `fd`: it is closed here when the lock cannot be had, or kept open in the map until
// releaseRecordingFile. A flock lock belongs to this open descriptor, so the muxer opening and
// closing the same path by itself does not drop it.
void holdRecordingFile(const std::string& path, int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    std::lock_guard<std::mutex> lock(s_heldRecordingsMutex);
    s_heldRecordings[path] = fd;
}

// Closing the descriptor drops the lock. A path that is not held is ignored, which lets
// finishRecording and then removeRecordingFile release the same path.
void releaseRecordingFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_heldRecordingsMutex);
    auto held = s_heldRecordings.find(path);
    if (held != s_heldRecordings.end()) {
        ::close(held->second);
        s_heldRecordings.erase(held);
    }
}

// A fragmented file: what was written before the program was killed stays
// readable. A fragment ends at each video key frame and after half a
// second, and each write reaches the file at once.
constexpr const char* kFragmentFlags = "frag_keyframe+delay_moov+default_base_moof";
constexpr const char* kFragmentMicros = "500000";

// Converts ticks of one time base into another: 40 at 1/1000 become 640 at 1/16000, and 45 at
// 1/90000 round up to 1 at 1/1000 while 44 give 0. A missing timestamp, AV_NOPTS_VALUE, is
// INT64_MIN and so comes out as it went in.
int64_t rescale(int64_t value, AVRational from, AVRational to) { return av_rescale_q_rnd(value, from, to, kRounding); }

bool isUsableTimeBase(AVRational timeBase) { return timeBase.num > 0 && timeBase.den > 0; }

// A copy of a codec context's parameters; null when there is no context.
struct ParametersCopy {
    AVCodecParameters* parameters = nullptr;
    explicit ParametersCopy(const AVCodecContext* context) {
        if (context == nullptr) {
            return;
        }
        parameters = avcodec_parameters_alloc();
        if (parameters != nullptr && avcodec_parameters_from_context(parameters, context) < 0) {
            avcodec_parameters_free(&parameters);
        }
    }
    ~ParametersCopy() { avcodec_parameters_free(&parameters); }
    ParametersCopy(const ParametersCopy&) = delete;
    ParametersCopy& operator=(const ParametersCopy&) = delete;
};

AVCodecParameters* copyParameters(const AVCodecParameters* source) {
    AVCodecParameters* copy = avcodec_parameters_alloc();
    if (copy != nullptr && avcodec_parameters_copy(copy, source) < 0) {
        avcodec_parameters_free(&copy);
    }
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------
// VideoRecorder

VideoRecorder::VideoRecorder(std::string filename, Mode mode, const AVCodecParameters* videoCodec,
                             AVRational videoTimeBase, int videoStreamIndex, const AVCodecParameters* audioCodec,
                             AVRational audioTimeBase, int audioStreamIndex)
    : m_filename(std::move(filename)), m_recordMode(mode), m_inVideoIndex(videoStreamIndex),
      m_inAudioIndex(audioStreamIndex), m_inVideoTimeBase(videoTimeBase), m_inAudioTimeBase(audioTimeBase),
      m_videoTimeBase(videoTimeBase), m_audioTimeBase(audioTimeBase) {
    // Failed until shown otherwise, so each return before StateEmpty leaves a recorder that
    // startRecording refuses.
    m_recordState = StateFailed;
    TESS_CHECK(videoCodec != nullptr, "VideoRecorder needs the video stream's parameters");
    // A time base that is not a positive fraction cannot place a packet in
    // time (and the MP4 muxer cannot derive a track scale from it).
    if (!isUsableTimeBase(videoTimeBase) || (audioCodec != nullptr && !isUsableTimeBase(audioTimeBase))) {
        tess::logToStdout("Invalid time base: video[%d,%d] audio[%d,%d]\n", videoTimeBase.num, videoTimeBase.den,
                    audioTimeBase.num, audioTimeBase.den);
        return;
    }
    // Own copies are kept for the recorder's whole life: the caller's may go after the
    // constructor, and startRecording needs them to rebuild the output for a second recording.
    m_videoParams = copyParameters(videoCodec);
    m_audioParams = audioCodec != nullptr ? copyParameters(audioCodec) : nullptr;
    if (m_videoParams == nullptr || (audioCodec != nullptr && m_audioParams == nullptr)) {
        tess::logToStdout("avformat_alloc_output_context2 error\n");
        return;
    }
    m_recordState = StateEmpty;
    if (buildOutput()) {
        av_dump_format(m_outputCtx, 0, m_filename.c_str(), 1);
        m_recordState = StateReady;
    }
}

VideoRecorder::VideoRecorder(std::string filename, Mode mode, const AVCodecContext* videoCodec,
                             AVRational videoTimeBase, int videoStreamIndex, const AVCodecContext* audioCodec,
                             AVRational audioTimeBase, int audioStreamIndex)
    : VideoRecorder(std::move(filename), mode, ParametersCopy(videoCodec).parameters, videoTimeBase,
                    videoStreamIndex, ParametersCopy(audioCodec).parameters, audioTimeBase, audioStreamIndex) {}

// The file is ended before its context is freed, so destroying a recorder in mid-recording still
// writes the trailer, unless an earlier write failed.
VideoRecorder::~VideoRecorder() {
    (void)finishFile();
    releaseOutput();
    avcodec_parameters_free(&m_videoParams);
    avcodec_parameters_free(&m_audioParams);
    m_recordState = StateDestroyed;
}

// Makes a fresh muxer context with its streams from the kept parameters. On failure nothing
// half-built stays: the context is released and the state is StateFailed.
bool VideoRecorder::buildOutput() {
    const AVOutputFormat* format = av_guess_format("mp4", nullptr, nullptr);
    if (format == nullptr || avformat_alloc_output_context2(&m_outputCtx, format, nullptr, nullptr) < 0 ||
        m_outputCtx == nullptr) {
        tess::logToStdout("avformat_alloc_output_context2 error\n");
        m_outputCtx = nullptr;
        m_recordState = StateFailed;
        return false;
    }
    m_recordState = StateContext;
    m_videoStream = addStream(m_videoParams, m_videoTimeBase, "video_st");
    m_audioStream = m_audioParams != nullptr ? addStream(m_audioParams, m_audioTimeBase, "audio_st") : nullptr;
    if (m_videoStream == nullptr || (m_audioParams != nullptr && m_audioStream == nullptr)) {
        tess::logToStdout("Could not add stream\n");
        releaseOutput();
        m_recordState = StateFailed;
        return false;
    }
    return true;
}

AVStream* VideoRecorder::addStream(const AVCodecParameters* parameters, AVRational timeBase, const char* label) {
    AVStream* stream = avformat_new_stream(m_outputCtx, nullptr);
    if (stream == nullptr || avcodec_parameters_copy(stream->codecpar, parameters) < 0) {
        return nullptr;
    }
    // This is a request: avformat_write_header may choose another time base, so later code reads
    // it back from the stream.
    stream->time_base = timeBase;
    // The muxer picks the MP4 tag itself.
    stream->codecpar->codec_tag = 0;
    tess::logToStdout("%s@timebase[%d,%d][%d,%d]\n", label, stream->time_base.num, stream->time_base.den, timeBase.num,
                timeBase.den);
    return stream;
}

void VideoRecorder::releaseOutput() {
    if (m_outputCtx != nullptr) {
        // Freeing the context does not close its file, so that comes first. The streams go with
        // the context, hence the two pointers cleared below.
        if (m_outputCtx->pb != nullptr) {
            avio_closep(&m_outputCtx->pb);
        }
        avformat_free_context(m_outputCtx);
        m_outputCtx = nullptr;
    }
    m_videoStream = nullptr;
    m_audioStream = nullptr;
}

// Success is shown by the state alone: isStarted is true once the header is written, and false
// after the output could not be built, opened or given its header. A call in another state than
// StateReady or StateClosed changes nothing.
void VideoRecorder::startRecording() {
    if (m_recordState != StateReady && m_recordState != StateClosed) {
        tess::logToStdout("Error status\n");
        return;
    }
    if (m_recordState == StateClosed) {
        // A muxer that wrote its trailer is finished with its context.
        releaseOutput();
        if (!buildOutput()) {
            return;
        }
    }
    m_writtenCount = 0;
    m_startTimeMs = 0;
    m_videoStartPts = m_videoStartDts = m_audioStartPts = m_audioStartDts = 0;
    m_fileComplete = false;
    m_writeFailed = false;
    // Opening for writing empties the file, so a second recording under the same name replaces the
    // first.
    if (avio_open(&m_outputCtx->pb, m_filename.c_str(), AVIO_FLAG_WRITE) < 0) {
        releaseOutput();
        m_recordState = StateFailed;
        tess::logToStdout("Could not open '%s'\n", m_filename.c_str());
        return;
    }
    m_recordState = StateFileOpen;
    m_outputCtx->flush_packets = 1;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", kFragmentFlags, 0);
    av_dict_set(&options, "frag_duration", kFragmentMicros, 0);
    const int written = avformat_write_header(m_outputCtx, &options);
    av_dict_free(&options);
    if (written < 0) {
        releaseOutput();
        tess::logToStdout("Could not write header\n");
        m_recordState = StateFailed;
        return;
    }
    m_recordState = StateWaitingKey;
}

bool VideoRecorder::isStarted() const {
    return m_recordState == StateWaitingKey || m_recordState == StateRecording;
}

// Returns 0 both for a packet that was written and for one that was dropped; a negative value is
// an error from the clone or the muxer. Timestamps are in the time base the constructor got for
// the packet's stream.
int VideoRecorder::addPacket(const AVPacket* packet) {
    TESS_CHECK(packet != nullptr, "VideoRecorder::addPacket needs a packet", 0);
    if (m_writeFailed) {
        return 0;
    }
    if (m_recordState == StateWaitingKey) {
        // Sound and frames between key frames are dropped until a video key frame comes, since a
        // decoder cannot start a picture from them.
        if (packet->stream_index != m_inVideoIndex || (packet->flags & AV_PKT_FLAG_KEY) == 0) {
            return 0;
        }
        // Also catches a missing timestamp, as AV_NOPTS_VALUE is negative. A key frame dropped
        // here does not start the file, and the wait goes on to the next one.
        if (packet->pts <= 0 || packet->dts <= 0) {
            tess::logToStdout("Timestamp Error: [pts:%" PRId64 ", dts:%" PRId64 "]\n", packet->pts, packet->dts);
            return 0;
        }
        tess::logToStdout("start_st@ video[flags:%d,pts:%" PRId64 ",dts:%" PRId64 "]\n", packet->flags, packet->pts,
                    packet->dts);
        if (m_recordMode == WallClock) {
            m_startTimeMs = getMillTimestmap();
        } else {
            // One origin for pts and dts, the key frame's presentation
            // time: measured from two origins, a stream with reordered
            // frames (key pts above its dts) would get presentation times
            // before decoding times, which the muxer refuses.
            m_videoStartPts = rescale(packet->pts, m_inVideoTimeBase, m_videoStream->time_base);
            m_videoStartDts = m_videoStartPts;
            if (m_audioStream != nullptr) {
                // The same moment counted in the sound stream's ticks, so sound and picture share
                // one zero. With the key frame at 5000 ms and sound ticks of 1/8000 this is 40000,
                // and sound at 5020 ms lands at 40160 - 40000 = 160.
                m_audioStartPts = rescale(packet->pts, m_inVideoTimeBase, m_audioStream->time_base);
                m_audioStartDts = m_audioStartPts;
            }
            tess::logToStdout("start_st@ video[pts:%" PRId64 ",dts:%" PRId64 "] audio[pts:%" PRId64 ",dts:%" PRId64 "]\n",
                        m_videoStartPts, m_videoStartDts, m_audioStartPts, m_audioStartDts);
        }
        // There is no return here, so the key frame that started the recording is itself written
        // below.
        m_recordState = StateRecording;
    } else if (m_recordState != StateRecording) {
        tess::logToStdout("Could not write packet\n");
        return 0;
    }

    if (packet->pts <= 0 || packet->dts <= 0) {
        tess::logToStdout("Timestamp Error: [pts:%" PRId64 ", dts:%" PRId64 "]\n", packet->pts, packet->dts);
        return 0;
    }
    tess::logToStdout("io_st@[index:%d](video:%d,audio:%d)@[pts:%" PRId64 ",dts:%" PRId64 "]\n", packet->stream_index,
                m_inVideoIndex, m_inAudioIndex, packet->pts, packet->dts);
    if (packet->stream_index == m_inVideoIndex) {
        return writePacket(packet, m_videoStream, m_inVideoTimeBase, m_videoStartPts, m_videoStartDts, "video_st");
    }
    if (m_audioStream != nullptr && packet->stream_index == m_inAudioIndex) {
        return writePacket(packet, m_audioStream, m_inAudioTimeBase, m_audioStartPts, m_audioStartDts, "audio_st");
    }
    return 0;
}

int VideoRecorder::writePacket(const AVPacket* packet, AVStream* stream, AVRational inputTimeBase, int64_t startPts,
                               int64_t startDts, const char* label) {
    AVPacket* copy = av_packet_clone(packet);
    if (copy == nullptr) {
        return AVERROR(ENOMEM);
    }
    // Counts packets on their way to the muxer, whatever the write answers. stopRecording returns
    // this count, and finishRecording takes 0 as nothing recorded.
    ++m_writtenCount;
    const AVRational outputTimeBase = stream->time_base;
    if (m_recordMode == WallClock) {
        // The packet's own timestamps are replaced by its arrival, in milliseconds since the first
        // key frame: 250 ms at 1/16000 give 4000.
        const int64_t time = rescale(getMillTimestmap() - m_startTimeMs, kMillisecondTimeBase, outputTimeBase);
        copy->pts = time;
        copy->dts = time;
        copy->duration = packet->duration > 0 ? rescale(packet->duration, inputTimeBase, outputTimeBase) : 0;
    } else {
        // Both values are rescaled before the subtraction, exactly as the origin was, so the first
        // key frame gets pts 0 without a rounding remainder. With input in milliseconds, output
        // ticks of 1/16000 and the key frame at 5000, a packet at 5040 gives 80640 - 80000 = 640.
        copy->pts = rescale(packet->pts, inputTimeBase, outputTimeBase) - startPts;
        copy->dts = rescale(packet->dts, inputTimeBase, outputTimeBase) - startDts;
        copy->duration = packet->duration > 0 ? rescale(packet->duration, inputTimeBase, outputTimeBase) : 0;
        tess::logToStdout("%s@[%d/%d][pts:%" PRId64 "(%f),dts:%" PRId64 "(%f)]\n", label, outputTimeBase.num,
                    outputTimeBase.den, copy->pts, static_cast<double>(copy->pts) * av_q2d(outputTimeBase),
                    copy->dts, static_cast<double>(copy->dts) * av_q2d(outputTimeBase));
    }
    copy->stream_index = stream->index;
    copy->pos = -1;
    // The muxer takes over the packet's data and may hold it back to order sound and picture by
    // decoding time, so av_packet_free below frees just the emptied shell.
    const int result = av_interleaved_write_frame(m_outputCtx, copy);
    av_packet_free(&copy);
    // Read from the file context because the error stays set there, and with held-back data
    // `result` need not show it.
    if (m_outputCtx->pb != nullptr && m_outputCtx->pb->error < 0) {
        // The file took no more (a full disk, a size limit): what reached
        // it stays readable up to its last whole fragment; nothing more is
        // written, the trailer neither.
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(m_outputCtx->pb->error, reason, sizeof reason);
        tess::logToStdout("Could not write '%s': %s\n", m_filename.c_str(), reason);
        m_writeFailed = true;
    }
    return result;
}

// Walks from StateRecording through StateTrailerWritten to StateClosed in one call; called again,
// it just returns the count. In StateWaitingKey it changes nothing, and finishFile does the
// closing.
int64_t VideoRecorder::stopRecording() {
    if (m_recordState == StateRecording) {
        // A fragmented file's trailer answers its index's size.
        m_fileComplete = !m_writeFailed && av_write_trailer(m_outputCtx) >= 0;
        m_recordState = StateTrailerWritten;
    }
    if (m_recordState == StateTrailerWritten) {
        if (avio_closep(&m_outputCtx->pb) < 0) {
            m_fileComplete = false;
        }
        m_recordState = StateClosed;
    }
    return m_writtenCount;
}

// Ends an open file and says whether it is whole. A file without a packet still gets a trailer, so
// true does not mean that something was recorded; finishRecording checks the packet count as well.
bool VideoRecorder::finishFile() {
    if (m_recordState == StateWaitingKey) {
        m_recordState = StateRecording; // the trailer of a file with no packet
    }
    (void)stopRecording();
    if (m_recordState == StateFileOpen) {
        avio_closep(&m_outputCtx->pb);
        m_recordState = StateClosed;
    }
    return m_recordState == StateClosed && m_fileComplete;
}

// Whole milliseconds, the rest cut off: 12 s and 345678 microseconds give 12345.
int64_t VideoRecorder::getMillTimestmap() {
    const tess::Clock::WallTime now = tess::Clock::wallNow();
    return now.seconds * 1000 + now.microseconds / 1000;
}

// ---------------------------------------------------------------------------
// VideoRecorder2

namespace {

AVCodecID codecForTag(const AVCodecTag* movTags, const AVCodecTag* riffTags, unsigned int tag) {
    const AVCodecTag* const tables[] = {movTags, riffTags, nullptr};
    return av_codec_get_id(tables, tag);
}

// Empty data leaves the parameters without extradata and is no failure. Otherwise the buffer
// passes to `parameters` and is freed with it; the zeroed padding past the end is there for
// FFmpeg's readers and is not counted in the size.
bool setExtradata(AVCodecParameters* parameters, const std::string& bytes) {
    if (bytes.empty()) {
        return true;
    }
    auto* buffer = static_cast<uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (buffer == nullptr) {
        return false;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    parameters->extradata = buffer;
    parameters->extradata_size = static_cast<int>(bytes.size());
    return true;
}

struct OwnedParameters {
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    ~OwnedParameters() { avcodec_parameters_free(&parameters); }
};

} // namespace

std::string recorderAudioExtradata(const std::string& extradata) {
    if (extradata.size() == sizeof(kCameraAudioConfig) &&
        std::memcmp(extradata.data(), kCameraAudioConfig, sizeof(kCameraAudioConfig)) == 0) {
        return std::string(reinterpret_cast<const char*>(kAacLcAudioConfig), sizeof(kAacLcAudioConfig));
    }
    return extradata;
}

// Finds how many bytes of ADTS header to strip, because MP4 stores bare AAC frames and keeps their
// settings in the track. FF F1 gives 7 and FF F0 gives 9; data without the sync bits, or on
// another stream, gives 0.
size_t adtsHeaderLength(int streamIndex, const std::string& data) {
    if (streamIndex != kAdtsStreamIndex || data.size() < 2) {
        return 0;
    }
    const auto first = static_cast<unsigned char>(data[0]);
    const auto second = static_cast<unsigned char>(data[1]);
    if (first != 0xFF || (second & 0xF0) != 0xF0) {
        return 0;
    }
    // protection_absent, the lowest bit of the second byte, is clear when a
    // 16-bit CRC follows the fixed 7 bytes.
    const size_t length = (second & 0x01) != 0 ? kAdtsHeaderBytes : kAdtsHeaderWithCrcBytes;
    // The result does not exceed the data's size, so the subtraction in VideoRecorder2::addPacket
    // cannot wrap.
    return data.size() >= length ? length : 0;
}

// The mode argument is ignored: the inner recorder works in StreamTime. Sound parameters are
// passed on whenever the set-up succeeds, so the sound time base must be a positive fraction even
// for a stream without sound.
VideoRecorder2::VideoRecorder2(std::string filename, VideoRecorder::Mode /*mode*/, int videoStreamIndex,
                               unsigned int videoCodecTag, unsigned short width, unsigned short height,
                               AVRational videoTimeBase, std::string videoExtradata, int audioStreamIndex,
                               unsigned int audioCodecTag, int channels, int sampleRate, AVRational audioTimeBase,
                               std::string audioExtradata) {
    OwnedParameters video;
    OwnedParameters audio;
    bool built = video.parameters != nullptr && audio.parameters != nullptr;
    if (built) {
        AVCodecParameters* v = video.parameters;
        v->codec_type = AVMEDIA_TYPE_VIDEO;
        v->codec_id = codecForTag(avformat_get_mov_video_tags(), avformat_get_riff_video_tags(), videoCodecTag);
        v->width = width;
        v->height = height;
        v->format = AV_PIX_FMT_YUV420P;
        AVCodecParameters* a = audio.parameters;
        a->codec_type = AVMEDIA_TYPE_AUDIO;
        a->codec_id = codecForTag(avformat_get_mov_audio_tags(), avformat_get_riff_audio_tags(), audioCodecTag);
        if (channels > 0) {
            av_channel_layout_default(&a->ch_layout, channels);
        }
        a->sample_rate = sampleRate;
        a->bits_per_coded_sample = 16;
        built = setExtradata(v, videoExtradata) && setExtradata(a, recorderAudioExtradata(audioExtradata));
    }
    if (!built) {
        tess::logToStdout("avformat_alloc_output_context2 error\n");
    }
    // Without parameters the inner recorder still exists, failed, so that
    // every call is answered as for any failed recorder.
    m_innerRecorder = new VideoRecorder(std::move(filename), VideoRecorder::StreamTime,
                                        built ? video.parameters : nullptr, videoTimeBase, videoStreamIndex,
                                        built ? audio.parameters : nullptr, audioTimeBase, audioStreamIndex);
}

VideoRecorder2::~VideoRecorder2() {
    delete m_innerRecorder;
    m_innerRecorder = nullptr;
}

void VideoRecorder2::startRecording() { m_innerRecorder->startRecording(); }

int64_t VideoRecorder2::stopRecording() { return m_innerRecorder->stopRecording(); }

std::string VideoRecorder2::getFilename() const {
    return m_innerRecorder != nullptr ? m_innerRecorder->getFilename() : std::string();
}

// `flags` go to the packet unchanged, so a video key frame must carry AV_PKT_FLAG_KEY or the
// recording does not begin. The one timestamp serves as both pts and dts, and it must be above 0
// for the packet to be written.
void VideoRecorder2::addPacket(int streamIndex, long long timestamp, int flags, std::string data) {
    const size_t skip = adtsHeaderLength(streamIndex, data);
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr || av_new_packet(packet, static_cast<int>(data.size() - skip)) < 0) {
        av_packet_free(&packet);
        return;
    }
    if (data.size() > skip) {
        std::memcpy(packet->data, data.data() + skip, data.size() - skip);
    }
    packet->pts = timestamp;
    packet->dts = timestamp;
    packet->duration = 0;
    packet->flags = flags;
    packet->stream_index = streamIndex;
    (void)m_innerRecorder->addPacket(packet);
    av_packet_free(&packet);
}

// ---------------------------------------------------------------------------
// The players' side

std::string newRecordingFile() {
    std::string path = WRITABLEPATH + keptrecordings::kFilePattern;
    // Fills in the pattern in place and creates the file in one step, so two recordings cannot get
    // the same name. O_CLOEXEC keeps the descriptor, and the lock with it, from passing to a
    // program started later.
    const int made = mkostemps(path.data(), keptrecordings::kFilePatternSuffix, O_CLOEXEC);
    if (made < 0) {
        tess::logToStdout("Could not make a recording file in '%s'\n", WRITABLEPATH.c_str());
        return std::string();
    }
    holdRecordingFile(path, made);
    return path;
}

std::string recordingAlbumName() { return kRecordingAlbumName; }

void removeRecordingFile(const std::string& path) {
    releaseRecordingFile(path);
    if (!path.empty() && Nv::checkIsFileExsit(path)) {
        (void)Nv::removeFile(path);
    }
}

RecordingResult finishRecording(VideoRecorder& recorder, const Utils::AlbumCopied& copied) {
    RecordingResult result;
    // stopRecording gives the count but leaves a file still waiting for its key frame open, so
    // finishFile follows to close that one and to report whether the file is whole.
    result.packets = recorder.stopRecording();
    result.finished = recorder.finishFile();
    releaseRecordingFile(recorder.getFilename());
    // A file whose end failed stays where it is, what was written of it
    // readable, and reaches no album.
    if (result.packets != 0 && result.finished) {
        const std::string name = recorder.getFilename();
        tess::logToStdout("record file:%s\n", name.c_str());
        // With the answer Copying the copy is still under way when this returns, so the file is
        // not removed here. An answer other than Saved or Copying leaves both flags false.
        const Utils::AlbumSave save =
            Utils::saveToAlbumInBackground(name.c_str(), copied, recordingAlbumName());
        result.saved = save == Utils::AlbumSave::Saved;
        result.copying = save == Utils::AlbumSave::Copying;
    }
    return result;
}

RecordingResult finishRecording(VideoRecorder2& recorder, const Utils::AlbumCopied& copied) {
    return finishRecording(*recorder.innerRecorder(), copied);
}

namespace {

bool recorderStarted(const VideoRecorder& recorder) { return recorder.isStarted(); }
bool recorderStarted(const VideoRecorder2& recorder) {
    return recorder.innerRecorder() != nullptr && recorder.innerRecorder()->isStarted();
}

// Takes ownership of `made`: a recorder that started goes into `slot`, one that did not is deleted
// along with its file. An old recorder in `slot` is not deleted, so the slot must be empty on
// entry.
template <class Recorder>
bool keepStarted(Recorder*& slot, Recorder* made, bool* isRecording, int64_t* packetCount) {
    made->startRecording();
    *packetCount = 0;
    if (!recorderStarted(*made)) {
        removeRecordingFile(made->getFilename());
        delete made;
        *isRecording = false;
        return false;
    }
    slot = made;
    *isRecording = true;
    return true;
}

// Ends the recorder in `slot` and leaves the slot null, so a second call returns an empty result.
// A file with packets stays on disk whatever the album answered; one without is removed, and no
// album copy was begun for it.
template <class Recorder>
RecordingResult endKept(Recorder*& slot, bool* isRecording, int64_t* packetCount, const Utils::AlbumCopied& copied) {
    if (slot == nullptr) {
        return RecordingResult{};
    }
    *isRecording = false;
    const RecordingResult result = finishRecording(*slot, copied);
    if (result.packets == 0) {
        removeRecordingFile(slot->getFilename()); // nothing was recorded
    }
    delete slot;
    slot = nullptr;
    *packetCount = 0;
    return result;
}

} // namespace

// The templates are local to this file, so these plain overloads are how other code reaches them.
bool keepStartedRecorder(VideoRecorder*& slot, VideoRecorder* made, bool* isRecording, int64_t* packetCount) {
    return keepStarted(slot, made, isRecording, packetCount);
}

bool keepStartedRecorder(VideoRecorder2*& slot, VideoRecorder2* made, bool* isRecording, int64_t* packetCount) {
    return keepStarted(slot, made, isRecording, packetCount);
}

RecordingResult endRecorder(VideoRecorder*& slot, bool* isRecording, int64_t* packetCount,
                            const Utils::AlbumCopied& copied) {
    return endKept(slot, isRecording, packetCount, copied);
}

RecordingResult endRecorder(VideoRecorder2*& slot, bool* isRecording, int64_t* packetCount,
                            const Utils::AlbumCopied& copied) {
    return endKept(slot, isRecording, packetCount, copied);
}
