#include "app/video/LiveStream.h"

#include "app/common/QelUtils.h"
#include "app/video/MemoryInput.h"
#include "app/video/LiveFeed.h"
#include "app/video/PlayViewBridge.h"
#include "app/video/PlayerAudio.h"
#include "app/video/PacketDecoder.h"
#include "app/video/PlayerDecoders.h"
#include "app/video/PlayerQueues.h"
#include "app/video/StreamAddress.h"
#include "app/video/VideoDecodeThread.h"
#include "app/video/VideoPlayer.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What one run has built, so that every way out releases exactly that.
struct LiveSession {
    VideoPlayer* player = nullptr;
    video::LivePlayViewLink* view = nullptr;
    video::LiveFeed* feed = nullptr;     // the player's: header, extradata, packets
    VideoState* is = nullptr;
    AVFormatContext* ic = nullptr;       // until the state holds it
    AVCodecContext* videoCtx = nullptr;  // until the video decoder holds it
    MP_mutex* waitMutex = nullptr;
    LiveStreamRun run;
    int audio = -1;
    int subtitle = -1;
    bool queuesReady = false;
    // Why the run ends when it ends by itself before its read loop.
    LiveRunEnd failure = LiveRunEnd::Undecodable;
};

void zeroPacket(AVPacket* packet) { std::memset(static_cast<void*>(packet), 0, sizeof *packet); }

void waitForSource(LiveSession& s) {
    pthread_mutex_lock(s.waitMutex);
    (void)MP_CondWaitTimeout(s.is->continue_read_thread, s.waitMutex, kStreamReadWaitMs);
    pthread_mutex_unlock(s.waitMutex);
}

void release(LiveSession& s) {
    if (s.is == nullptr) {
        if (s.ic != nullptr) {
            avformat_free_context(s.ic);
        }
        return;
    }
    if (s.is->ic == nullptr) {
        s.is->ic = s.ic;
    }
    avcodec_free_context(&s.videoCtx);
    if (!s.queuesReady) {
        // Nothing but the input was made: no component to close.
        s.is->video_stream = -1;
        s.audio = -1;
        s.subtitle = -1;
    }
    // Only a sound stream that opened is closed: closing one stops the
    // process's sound output.
    stream_close_audio(s.is, s.is->audio_stream, s.subtitle);
    if (s.waitMutex != nullptr) {
        pthread_mutex_destroy(s.waitMutex);
        std::free(s.waitMutex);
    }
}

// F1-F3: the URL input. True when the input is open and its streams known.
bool openUrl(LiveSession& s, const std::string& url) {
    VideoPlayer* player = s.player;
    const std::string shown = streamUrlForLog(url);
    s.ic->interrupt_callback.callback = interrupt_cb3;
    s.ic->interrupt_callback.opaque = player;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "timeout", kStreamIoTimeoutMicros, 0);
    av_dict_set(&options, "protocol_whitelist", streamProtocolWhitelist(), 0);
    tess::log("开始打开Rtsp Url Time:%s", QelUtils::getCurrentTimeYYMMDDHHMMSS().c_str());
    const int opened = avformat_open_input(&s.ic, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened != 0) {
        // avformat_open_input freed the context.
        tess::log("Failed to open URL %s,errorNumber:%d", shown.c_str(), opened);
        s.ic = nullptr;
        s.failure = LiveRunEnd::Unreachable;
        return false;
    }
    tess::log("开始打开Rtsp Url 成功 Time:%s", QelUtils::getCurrentTimeYYMMDDHHMMSS().c_str());
    if (MP_Init(0) != 0) {
        tess::log("Could not initialize the media layer - %s", MP_GetError());
    } else {
        tess::log("Initialized the media layer");
    }
    tess::log("open RTSP URL %s", shown.c_str());
    s.is->ic = s.ic;
    s.is->url_input = 1;
    player->markStreamOpened();
    // From here a camera that stops sending is cut short (interrupt_cb3).
    player->watchPackets(tess::Clock::monotonicMicros());
    tess::log("RTSP URL opened");
    if (avformat_find_stream_info(s.ic, nullptr) < 0) {
        tess::log("Failed to find stream");
        if (player->isStreamSilent(tess::Clock::monotonicMicros())) {
            s.failure = LiveRunEnd::Silent;
        }
        return false;
    }
    av_dump_format(s.ic, 0, shown.c_str(), 0);
    tess::log("avformat_find_stream_info 成功 Time:%s", QelUtils::getCurrentTimeYYMMDDHHMMSS().c_str());
    return true;
}

// The in-memory input: streams built from the feed's header. False when
// the header or its set-up data are refused.
bool buildMemoryInput(LiveSession& s) {
    s.is->ic = s.ic;
    s.is->url_input = 0;
    if (s.feed == nullptr) {
        tess::log("VideoPlayer: no live feed to read a stream from");
        return false;
    }
    const t_VideoHeader header = s.feed->getVideoHeader();
    const int built = video_build_streams(s.ic, &header, s.feed->getExtradata1(), s.feed->getExtradata1Size(),
                                          s.feed->getExtradata2(), s.feed->getExtradata2Size(),
                                          getIsHWDecord(s.view));
    if (built < 0) {
        tess::log("VideoPlayer: the stream header was refused (%d)", built);
        return false;
    }
    return true;
}

// Stream selection, both inputs. False (F4) without a video stream.
bool chooseStreams(LiveSession& s) {
    AVFormatContext* ic = s.is->ic;
    int video = -1;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        AVStream* st = ic->streams[i];
        switch (st->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            video = static_cast<int>(i);
            st->discard = AVDISCARD_NONE;
            break;
        case AVMEDIA_TYPE_AUDIO:
            if (s.audio == -1) {
                s.audio = static_cast<int>(i);
                st->discard = AVDISCARD_NONE;
            }
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            if (s.audio == -1) {
                s.subtitle = static_cast<int>(i);
            }
            break;
        default:
            break;
        }
    }
    if (video < 0) {
        tess::log("VideoPlayer: the stream has no video");
        return false;
    }
    s.is->video_stream = video;
    ic->streams[video]->discard = AVDISCARD_DEFAULT;
    if (s.audio >= 0) {
        ic->streams[s.audio]->discard = AVDISCARD_DEFAULT;
    }
    return true;
}

// F5-F8: the video decoder and its thread, the queues and the sound.
bool setUpDecoders(LiveSession& s) {
    VideoState* is = s.is;
    AVStream* st = is->ic->streams[is->video_stream];
    const AVCodec* codec = getIsHWDecord(s.view) ? avcodec_find_hw_decoder(st->codecpar->codec_id)
                                                 : avcodec_find_decoder(st->codecpar->codec_id);
    if (codec == nullptr) {
        tess::log("VideoPlayer: no decoder for codec %d", static_cast<int>(st->codecpar->codec_id));
        return false;
    }
    if (s.audio < 0) {
        tess::log("Audio not found");
    }
    if (frame_queue_init(&is->sampq, &is->audioq, kSampleQueueSlots, 1) < 0 || packet_queue_init(&is->audioq) < 0 ||
        packet_queue_init(&is->videoq) < 0) {
        return false;
    }
    is->continue_read_thread = MP_CreateCond();
    if (is->continue_read_thread == nullptr) {
        av_log(nullptr, AV_LOG_FATAL, "MP_CreateCond(): %s\n", MP_GetError());
        return false;
    }
    s.waitMutex = MP_CreateMutex();
    if (s.waitMutex == nullptr) {
        return false;
    }
    s.queuesReady = true;
    init_clock(&is->audclk, &is->audioq.serial);
    init_clock(&is->extclk, &is->extclk.serial);
    is->audio_clock_serial = -1;
    is->audio_volume = AUDIO_FULL_VOLUME;
    is->muted = 0;
    is->av_sync_type = AV_SYNC_AUDIO_MASTER;

    s.videoCtx = avcodec_alloc_context3(codec);
    if (s.videoCtx == nullptr || avcodec_parameters_to_context(s.videoCtx, st->codecpar) < 0) {
        return false;
    }
    s.videoCtx->pkt_timebase = st->time_base;
    if (avcodec_open2(s.videoCtx, codec, nullptr) < 0) {
        tess::log("VideoPlayer: the video decoder does not open");
        return false;
    }
    if (s.videoCtx->pix_fmt == AV_PIX_FMT_NONE) {
        tess::log("VideoPlayer: the stream does not say its picture format");
        return false;
    }
    decoder_init(&is->viddec, s.videoCtx, &is->videoq, is->continue_read_thread);
    s.videoCtx = nullptr; // the decoder's now: closed with the stream
    s.run.state = is;
    s.run.player = s.player;
    if (decoder_start(&is->viddec, video_thread3, &s.run) < 0) {
        return false;
    }
    if (s.audio >= 0) {
        if (stream_component_open(is, s.audio) < 0) {
            tess::log("VideoPlayer: the sound does not open; playing without it");
        }
        packet_queue_flush(&is->audioq);
        packet_queue_put(&is->audioq, &flush_pkt);
    } else {
        tess::log("Audio not found");
    }
    return true;
}

void giveRecorderParameters(LiveSession& s) {
    VideoState* is = s.is;
    AVFormatContext* ic = is->ic;
    if (is->url_input == 1) {
        const AVStream* video = ic->streams[is->video_stream];
        const AVStream* audio = s.audio >= 0 ? ic->streams[s.audio] : nullptr;
        s.player->setRecorderInfo(video->codecpar, is->video_stream, video->time_base,
                                  audio != nullptr ? audio->codecpar : nullptr, audio != nullptr ? s.audio : -1,
                                  audio != nullptr ? audio->time_base : AVRational{1, 1000});
        return;
    }
    if (s.feed == nullptr) {
        return;
    }
    const t_VideoHeader header = s.feed->getVideoHeader();
    t_VideoRecorderInfo info;
    if (video_recorder_info(&header, s.feed->getExtradata1(), s.feed->getExtradata1Size(), s.feed->getExtradata2(),
                            s.feed->getExtradata2Size(), &info)) {
        s.player->setRecorderInfo2(info.videoStream, info.videoCodecTag, info.width, info.height, info.videoTimeBase,
                                   info.videoExtradata, info.audioStream, info.audioCodecTag, info.channels,
                                   info.sampleRate, info.audioTimeBase, info.audioExtradata);
    }
}

// The key-frame gate's state.
struct VideoGate {
    bool firstKey = false;  // a key frame was queued since the start
    bool dropping = false;  // live backlog: dropping up to the next key frame
};

// True when a video packet went to the decoder.
bool queuePacket(LiveSession& s, VideoGate& gate, AVPacket* packet) {
    VideoState* is = s.is;
    bool videoQueued = false;
    if (packet->stream_index == is->video_stream) {
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        bool queue = false;
        if (!gate.firstKey) {
            tess::logToStdout("!bFirstKey \n");
            if (key) {
                gate.firstKey = true;
                tess::logToStdout("bFirstKey = true \n");
                queue = true;
            }
        } else if (s.run.isRealTime && is->videoq.nb_packets.load() > kLiveBacklogPackets) {
            gate.dropping = true;
            if (key) {
                tess::logToStdout("packet_queue_put = AV_PKT_FLAG_KEY \n");
                queue = true;
            }
        } else if (s.run.isRealTime && gate.dropping) {
            if (key) {
                gate.dropping = false;
                tess::logToStdout("paseRecvVideoPack = false \n");
                queue = true;
            }
        } else {
            queue = true;
        }
        if (queue) {
            packet_queue_put(&is->videoq, packet);
            videoQueued = true;
        } else {
            av_packet_unref(packet);
        }
    } else if (packet->stream_index == is->audio_stream) {
        packet_queue_put(&is->audioq, packet);
    } else {
        av_packet_unref(packet);
    }
    zeroPacket(packet); // the queue owns what was put
    return videoQueued;
}

// One packet from the URL input. 1 a packet, 0 none this time, -1 the
// input has ended.
int readUrlPacket(LiveSession& s, AVPacket* packet, int* failures, bool* heldBack) {
    // FFmpeg's socket time-out runs on the system's clock: so does this look.
    const auto began = std::chrono::steady_clock::now();
    const int r = av_read_frame(s.is->ic, packet);
    *heldBack = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began)
                    .count() >= kStreamTimedOutReadMicros;
    if (r >= 0) {
        *failures = 0;
        s.is->eof = 0;
        s.player->appPacket(packet);
        return 1;
    }
    zeroPacket(packet);
    if (r == AVERROR(EAGAIN)) {
        return 0;
    }
    const AVIOContext* pb = s.is->ic->pb;
    if (r == AVERROR_EOF || (pb != nullptr && pb->error != 0) || ++*failures >= kStreamReadFailuresBeforeEnd) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(r, text, sizeof text);
        tess::log("VideoPlayer: the stream ended (%s)", text);
        return -1;
    }
    return 0;
}

// One packet from the feed. 1 a packet, 0 none this time.
int readViewPacket(LiveSession& s, AVPacket* packet) {
    if (s.feed == nullptr) {
        return 0;
    }
    t_VideoPacket viewPacket = s.feed->getVideoPacket();
    const int answer = video_take_packet(&viewPacket, packet);
    if (answer != kVideoTakeTaken) {
        zeroPacket(packet);
        return answer == kVideoTakeNone ? 0 : 2; // 2: dropped, ask again at once
    }
    s.player->appPacket2(packet->stream_index, packet->pts, packet->flags,
                         std::string(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size)));
    return 1;
}

// Whether video packets keep reaching the decoder while no picture decodes
// from them: true once kNoPictureDeadlineMicros have passed since the first
// video packet queued after the last picture (or after the reading began)
// with no picture decoded since. A wait with nothing queued counts for
// nothing: a recording's next clip that comes after a long silence has its
// own 10 s. (Packets the live gate drops are not the decoder's to answer for.)
class PictureWatch {
public:
    explicit PictureWatch(const LiveStreamRun& run) : run(run) {}
    void videoQueued() {
        if (!packetSince) {
            packetSince = true;
            since = tess::Clock::monotonicMicros();
        }
    }
    bool starved() {
        const uint64_t pictures = run.picturesDecoded.load();
        if (pictures != seen) {
            seen = pictures;
            packetSince = false;
        }
        return packetSince && tess::Clock::monotonicMicros() - since >= kNoPictureDeadlineMicros;
    }

private:
    const LiveStreamRun& run;
    int64_t since = 0;    // when the first packet after the last picture was queued
    uint64_t seen = 0;
    bool packetSince = false;
};

// Why a watched run in which no packet has come for the deadline ends: a
// feed whose camera records kept coming through the later half of that
// time, none of them becoming a packet, has a stream it cannot read;
// otherwise the stream stopped coming, also when it stopped in the middle
// of a record (the relay's last run held the start of one).
LiveRunEnd silenceEnd(const LiveSession& s) {
    if (s.is->url_input == 0 && s.feed != nullptr &&
        s.feed->lastDeliveryMicros() - s.player->lastPacketMicros() >= kRecordsStillComingMicros) {
        tess::log("VideoPlayer: the camera's records bring no packet for %d s",
                  static_cast<int>(kNoPacketDeadlineMicros / 1000000));
        return LiveRunEnd::Undecodable;
    }
    tess::log("VideoPlayer: no packet for %d s", static_cast<int>(kNoPacketDeadlineMicros / 1000000));
    return LiveRunEnd::Silent;
}

LiveRunEnd readLoop(LiveSession& s) {
    AVPacket packet;
    zeroPacket(&packet);
    VideoGate gate;
    PictureWatch pictures(s.run);
    int failures = 0;
    // Live play watches for packets; a recording's playback waits for its
    // playlist, which has time-outs of its own.
    const bool watchPackets = s.run.isRealTime || s.is->url_input == 1;
    if (watchPackets) {
        s.player->watchPackets(tess::Clock::monotonicMicros());
    }
    while (!s.player->isStopped()) {
        if (s.run.decodeFailed.load()) {
            tess::log("VideoPlayer: the video decoder failed");
            return LiveRunEnd::Undecodable;
        }
        // A stream that stopped coming is not one that does not decode.
        if (watchPackets && s.player->isStreamSilent(tess::Clock::monotonicMicros())) {
            return silenceEnd(s);
        }
        if (pictures.starved()) {
            tess::log("VideoPlayer: the stream brings no picture that decodes");
            return LiveRunEnd::Undecodable;
        }
        s.is->muted = getIsHaveSound(s.view) ? 0 : 1;
        int got = 0;
        bool heldBack = false;
        if (s.is->url_input == 1) {
            got = readUrlPacket(s, &packet, &failures, &heldBack);
            if (got < 0) {
                // Ended, or cut short by the packet watch.
                if (s.player->isStreamSilent(tess::Clock::monotonicMicros())) {
                    return silenceEnd(s);
                }
                return LiveRunEnd::Silent;
            }
        } else {
            got = readViewPacket(s, &packet);
            if (got == 2) {
                continue;
            }
        }
        if (got == 0) {
            waitForSource(s);
            continue;
        }
        if (watchPackets) {
            const int64_t now = tess::Clock::monotonicMicros();
            if (s.player->isStreamSilent(now)) {
                // What FFmpeg still held when the watch cut its read short
                // (a picture it waited to complete) is no sign of life.
                av_packet_unref(&packet);
                return silenceEnd(s);
            }
            // The watch counts from the last packet read from the socket:
            // one FFmpeg held until its socket timed out is no sign of life
            // (it is still played).
            if (!heldBack) {
                s.player->notePacketRead(now);
            }
        }
        if (queuePacket(s, gate, &packet)) {
            pictures.videoQueued();
        }
    }
    return LiveRunEnd::Stopped;
}

} // namespace

LiveRunEnd runLiveStream(VideoPlayer* player) {
    if (player == nullptr) {
        return LiveRunEnd::Stopped;
    }
    LiveSession s;
    s.player = player;
    s.ic = avformat_alloc_context();
    s.is = static_cast<VideoState*>(av_mallocz(sizeof(VideoState)));
    LiveRunEnd end = LiveRunEnd::Undecodable;
    if (s.ic != nullptr && s.is != nullptr) {
        VideoState* is = s.is;
        is->abort_request = 0;
        is->audio_stream = -1;
        is->last_audio_stream = -1;
        is->video_stream = -1;
        is->subtitle_stream = -1;

        // Only local play opens the camera's own address.
        const std::string url = player->isLocalPlay() ? buildRTSPUrl3(player->getCameraInfo()) : std::string();
        player->beginStreamOpening(tess::Clock::wallMicros());
        s.view = player->getVideoPlayView();
        s.feed = player->getLiveFeed();
        s.run.isRealTime = getIsRealTime(s.view) != 0;
        is->play_view = s.view;

        const bool useUrl = !url.empty();
        const bool opened = useUrl ? openUrl(s, url) : buildMemoryInput(s);
        if (opened && chooseStreams(s) && setUpDecoders(s)) {
            giveRecorderParameters(s);
            end = readLoop(s);
        } else {
            end = s.failure;
        }
        // A stop that cut an open or a set-up short is still a stop.
        if (player->isStopped()) {
            end = LiveRunEnd::Stopped;
        }
    }
    player->endPacketWatch();
    player->stopAfterStream();
    release(s);
    return end;
}

void* loadRtspVideo3(void* player) {
    (void)runLiveStream(static_cast<VideoPlayer*>(player));
    return nullptr;
}

int interrupt_cb3(void* opaque) {
    auto* player = static_cast<VideoPlayer*>(opaque);
    if (player == nullptr) {
        return 1;
    }
    if (player->isStreamOpenOverdue(tess::Clock::wallMicros()) ||
        player->isStreamSilent(tess::Clock::monotonicMicros())) {
        return 1;
    }
    return player->isStopped() ? 1 : 0;
}

void stream_close_audio(VideoState* is, int audioIndex, int subtitleIndex) {
    if (is == nullptr) {
        return;
    }
    is->abort_request = 1;
    for (const int index : {audioIndex, is->video_stream, subtitleIndex}) {
        if (index >= 0) {
            stream_component_close(is, index);
        }
    }
    if (is->ic != nullptr) {
        if (is->url_input == 1) {
            avformat_close_input(&is->ic);
        } else {
            avformat_free_context(is->ic);
        }
        is->ic = nullptr;
    }
    packet_queue_destroy(&is->videoq);
    packet_queue_destroy(&is->audioq);
    frame_queue_destory(&is->sampq);
    frame_queue_destory(&is->pictq);
    if (is->continue_read_thread != nullptr) {
        pthread_cond_destroy(is->continue_read_thread);
        std::free(is->continue_read_thread);
        is->continue_read_thread = nullptr;
    }
    sws_freeContext(is->img_convert_ctx);
    sws_freeContext(is->subtitle_convert_ctx);
    av_free(is);
}
