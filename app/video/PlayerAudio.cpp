/*
 * Turns decoded audio frames into the bytes the output device asks for and keeps the playback
 * clocks. audio_thread fills the sample queue; the device's callback drains it through
 * audio_decode_frame, which may stretch or shrink a frame to follow the master clock and converts
 * it to the format audio_open settled. After a fill the callback sets the audio clock. Serial
 * numbers tie frames and clocks to the packet queue: a frame with another serial is dropped, and a
 * clock with another serial reads NaN.
 */
#include "app/video/PlayerAudio.h"

#include "app/video/MediaAudio.h"
#include "app/video/PacketDecoder.h"
#include "app/video/PlayerQueues.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

extern "C" {
std::atomic<int64_t> audio_callback_time{0};
}

namespace {

// Output rates tried after the wanted one, searched from the end; 0 ends
// the search.
constexpr int kNextSampleRates[] = {0, 44100, 48000, 96000, 192000};
// The channel count to try after a count (index, at most 7) was refused;
// 0 = try the next rate with the wanted count.
constexpr int kNextChannelCounts[] = {0, 0, 1, 6, 2, 6, 4, 6};

double systemTime() {
    return av_gettime_relative() / 1000000.0;
}

// The default channel mask for a count, 0 when FFmpeg has none.
uint64_t defaultLayout(int channels) {
    // A count without a standard layout comes back with no native order, so the order is checked
    // before the mask is read.
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    const uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    av_channel_layout_uninit(&layout);
    return mask;
}

int channelsOf(uint64_t mask) {
    return av_popcount64(mask);
}

// Fills the target format for an output of the given rate, channels and
// layout; false when its sizes cannot be computed.
bool fillTarget(AudioStreamParams* target, int freq, int channels, uint64_t layout) {
    target->fmt = AV_SAMPLE_FMT_S16;
    target->freq = freq;
    target->channel_layout = layout;
    target->channels = channels;
    // Bytes for one sample across the channels, then for one second; alignment 1 means no padding.
    // Stereo at 48000 Hz gives 4 and 192000.
    target->frame_size = av_samples_get_buffer_size(nullptr, channels, 1, target->fmt, 1);
    target->bytes_per_sec = av_samples_get_buffer_size(nullptr, channels, freq, target->fmt, 1);
    return target->frame_size > 0 && target->bytes_per_sec > 0;
}

bool sameTarget(const AudioStreamParams& a, const AudioStreamParams& b) {
    return a.fmt == b.fmt && a.freq == b.freq && a.channels == b.channels &&
           a.channel_layout == b.channel_layout && a.frame_size == b.frame_size &&
           a.bytes_per_sec == b.bytes_per_sec;
}

// The layout a frame's samples are in: its own when that matches its
// channel count, else the count's default.
uint64_t decodedLayout(const AVFrame* frame) {
    const AVChannelLayout& own = frame->ch_layout;
    if (own.order == AV_CHANNEL_ORDER_NATIVE && own.u.mask && channelsOf(own.u.mask) == own.nb_channels) {
        return own.u.mask;
    }
    return defaultLayout(own.nb_channels);
}

// Makes a converter from the frame's format to the target; false (and
// none) on failure.
bool makeConverter(VideoState* is, const AVFrame* frame, uint64_t layout) {
    // Frees any earlier converter and nulls the pointer, so swr_ctx is non-null afterwards only if
    // the new one is ready.
    swr_free(&is->swr_ctx);
    AVChannelLayout inLayout;
    AVChannelLayout outLayout;
    av_channel_layout_from_mask(&inLayout, layout);
    av_channel_layout_from_mask(&outLayout, is->audio_tgt.channel_layout);
    int ret = swr_alloc_set_opts2(&is->swr_ctx, &outLayout, is->audio_tgt.fmt, is->audio_tgt.freq, &inLayout,
                                  static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (ret < 0 || !is->swr_ctx || swr_init(is->swr_ctx) < 0) {
        av_log(nullptr, AV_LOG_ERROR,
               "Cannot create sample rate converter for conversion of %d Hz %s %d channels to %d Hz %s %d "
               "channels!\n",
               frame->sample_rate, av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format)),
               frame->ch_layout.nb_channels, is->audio_tgt.freq, av_get_sample_fmt_name(is->audio_tgt.fmt),
               is->audio_tgt.channels);
        swr_free(&is->swr_ctx);
        return false;
    }
    // Recorded only after success: following a failure, a frame in a new format still differs from
    // audio_src, so audio_decode_frame tries again.
    is->audio_src.channel_layout = layout;
    is->audio_src.channels = frame->ch_layout.nb_channels;
    is->audio_src.freq = frame->sample_rate;
    is->audio_src.fmt = static_cast<AVSampleFormat>(frame->format);
    return true;
}

// Converts the frame into is->audio_buf1; the byte count or negative.
int convertFrame(VideoState* is, AVFrame* frame, int wantedSamples) {
    const uint8_t** in = const_cast<const uint8_t**>(frame->extended_data);
    uint8_t** out = &is->audio_buf1;
    // 1024 samples from 44100 to 48000 Hz give 1114 before the headroom is added; the product is
    // taken in 64 bits so that it does not overflow.
    const int outCount =
        static_cast<int>(static_cast<int64_t>(wantedSamples) * is->audio_tgt.freq / frame->sample_rate +
                         AUDIO_CONVERTER_HEADROOM);
    const int outSize = av_samples_get_buffer_size(nullptr, is->audio_tgt.channels, outCount, is->audio_tgt.fmt, 0);
    if (outSize < 0) {
        av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size() failed\n");
        return -1;
    }
    // Asks the converter to add or drop samples gradually, counted at the output rate. With both
    // rates at 48000 Hz, 1034 wanted from 1024 means a delta of 10 spread over 1034 samples.
    if (wantedSamples != frame->nb_samples) {
        const int delta = (wantedSamples - frame->nb_samples) * is->audio_tgt.freq / frame->sample_rate;
        const int distance = wantedSamples * is->audio_tgt.freq / frame->sample_rate;
        if (swr_set_compensation(is->swr_ctx, delta, distance) < 0) {
            av_log(nullptr, AV_LOG_ERROR, "swr_set_compensation() failed\n");
            return -1;
        }
    }
    // Reuses the buffer when it is large enough and otherwise replaces it, so earlier converted
    // samples do not survive the next conversion.
    av_fast_malloc(&is->audio_buf1, &is->audio_buf1_size, outSize);
    if (!is->audio_buf1) {
        return AVERROR(ENOMEM);
    }
    const int converted = swr_convert(is->swr_ctx, out, outCount, in, frame->nb_samples);
    if (converted < 0) {
        av_log(nullptr, AV_LOG_ERROR, "swr_convert() failed\n");
        return -1;
    }
    if (converted == outCount) {
        av_log(nullptr, AV_LOG_WARNING, "audio buffer is probably too small\n");
        if (swr_init(is->swr_ctx) < 0) {
            swr_free(&is->swr_ctx);
        }
    }
    is->audio_buf = is->audio_buf1;
    return converted * is->audio_tgt.channels * av_get_bytes_per_sample(is->audio_tgt.fmt);
}

}  // namespace

extern "C" {

// Opens the output, writes the format it got to audio_hw_params and returns the device buffer size
// in bytes, or -1. opaque must be a VideoState, since the callback casts it to one.
int audio_open(void* opaque, int64_t wanted_channel_layout, int wanted_nb_channels, int wanted_sample_rate,
               AudioStreamParams* audio_hw_params) {
    uint64_t layout = static_cast<uint64_t>(wanted_channel_layout);
    // A missing mask, or one that disagrees with the count, is replaced by the count's default. A
    // count without a default leaves mask 0, hence 0 channels, and is refused just below.
    if (!layout || wanted_nb_channels != channelsOf(layout)) {
        layout = defaultLayout(wanted_nb_channels);
        layout &= ~static_cast<uint64_t>(AV_CH_LAYOUT_STEREO_DOWNMIX);
    }
    wanted_nb_channels = channelsOf(layout);
    if (wanted_sample_rate <= 0 || wanted_nb_channels <= 0) {
        av_log(nullptr, AV_LOG_ERROR, "Invalid sample rate or channel count!\n");
        return -1;
    }
    int nextRate = static_cast<int>(std::size(kNextSampleRates)) - 1;
    // Stops at the highest listed rate below the wanted one, so fallbacks only go down: 48000
    // leaves 44100 as the one alternative, while 44100 or less leaves just the ending 0.
    while (nextRate > 0 && kNextSampleRates[nextRate] >= wanted_sample_rate) {
        nextRate--;
    }

    MP_AudioSpec wanted;
    std::memset(&wanted, 0, sizeof wanted);
    wanted.freq = wanted_sample_rate;
    wanted.format = MP_AUDIO_S16SYS;
    wanted.channels = static_cast<uint8_t>(wanted_nb_channels);
    wanted.silence = 0;
    wanted.samples = static_cast<uint16_t>(audio_callback_samples(wanted.freq));
    wanted.callback = sdl_audio_callback;
    wanted.userdata = opaque;

    // The output calls back from the moment it opens: the format it is
    // asked for is in place before, and is changed afterwards only when the
    // output gives another.
    if (!fillTarget(audio_hw_params, wanted.freq, wanted.channels, layout)) {
        av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size failed\n");
        return -1;
    }
    MP_AudioSpec obtained;
    std::memset(&obtained, 0, sizeof obtained);
    while (MP_OpenAudio(&wanted, &obtained) < 0) {
        av_log(nullptr, AV_LOG_WARNING, "MP_OpenAudio (%d channels, %d Hz): %s\n", wanted.channels, wanted.freq,
               MP_GetError());
        // From 6 channels the refusals lead to 4, 2, 1 and then 0, after which the next rate
        // starts again with the wanted count. The index is capped to stay inside the table.
        wanted.channels = static_cast<uint8_t>(kNextChannelCounts[std::min(7, static_cast<int>(wanted.channels))]);
        if (!wanted.channels) {
            wanted.freq = kNextSampleRates[nextRate--];
            wanted.channels = static_cast<uint8_t>(wanted_nb_channels);
            if (!wanted.freq) {
                av_log(nullptr, AV_LOG_ERROR, "No more combinations to try, audio open failed\n");
                return -1;
            }
        }
        layout = defaultLayout(wanted.channels);
        if (!fillTarget(audio_hw_params, wanted.freq, wanted.channels, layout)) {
            av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size failed\n");
            return -1;
        }
    }
    // fillTarget describes 16-bit samples only, so another device format is refused and the device
    // just opened is closed again.
    if (obtained.format != MP_AUDIO_S16SYS) {
        av_log(nullptr, AV_LOG_ERROR, "Media layer advised audio format %d is not supported!\n", obtained.format);
        MP_CloseAudio();
        return -1;
    }
    if (obtained.channels != wanted.channels) {
        layout = defaultLayout(obtained.channels);
        if (!layout) {
            av_log(nullptr, AV_LOG_ERROR, "Media layer advised channel count %d is not supported!\n",
                   obtained.channels);
            MP_CloseAudio();
            return -1;
        }
    }
    AudioStreamParams target;
    if (!fillTarget(&target, obtained.freq, obtained.channels, layout)) {
        av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size failed\n");
        MP_CloseAudio();
        return -1;
    }
    if (!sameTarget(target, *audio_hw_params)) {
        *audio_hw_params = target;
    }
    return static_cast<int>(obtained.size);
}

// Takes the next power of two above freq / AUDIO_MAX_CALLBACKS_PER_SEC, which keeps the call rate
// below that limit: a quotient of 1600 has log2 10, and 2 << 10 gives 2048.
int audio_callback_samples(int freq) {
    return std::max(static_cast<int>(AUDIO_MIN_BUFFER_SAMPLES),
                    2 << av_log2(static_cast<unsigned>(freq / AUDIO_MAX_CALLBACKS_PER_SEC)));
}

int audio_thread(void* arg) {
    VideoState* is = static_cast<VideoState*>(arg);
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        return AVERROR(ENOMEM);
    }
    for (;;) {
        const int got = decoder_decode_frame(&is->auddec, frame, nullptr);
        if (got < 0 || is->abort_request.load()) {
            break;
        }
        if (got == 0) {
            continue;
        }
        QueuedFrame* slot = frame_queue_peek_writable(&is->sampq);
        if (!slot) {
            break;
        }
        // The pts is read as a count of samples, so 96000 at 48000 Hz is 2.0 s. A frame without
        // one gets NaN, which makes the callback skip its clock update.
        const AVRational tb = AVRational{1, frame->sample_rate};
        slot->pts = frame->pts == AV_NOPTS_VALUE ? NAN : frame->pts * av_q2d(tb);
        slot->pos = frame->pkt_pos;
        slot->serial = is->auddec.pkt_serial;
        slot->duration = av_q2d(AVRational{frame->nb_samples, frame->sample_rate});
        // Moves the buffers without copying and resets frame for the next round, so its fields
        // have to be read before this step. The push comes last, once the slot is complete.
        av_frame_move_ref(slot->frame, frame);
        frame_queue_push(&is->sampq);
    }
    av_frame_free(&frame);
    return 0;
}

// Copies samples into a ring; samples_size is in bytes. With 100 places left, 300 samples go in as
// 100 at the end and 200 from the start.
void update_sample_display(VideoState* is, short* samples, int samples_size) {
    int size = samples_size / static_cast<int>(sizeof(short));
    while (size > 0) {
        const int len = std::min(size, SAMPLE_ARRAY_SIZE - is->sample_array_index);
        std::memcpy(is->sample_array + is->sample_array_index, samples, len * sizeof(short));
        samples += len;
        is->sample_array_index += len;
        if (is->sample_array_index >= SAMPLE_ARRAY_SIZE) {
            is->sample_array_index = 0;
        }
        size -= len;
    }
}

// Returns how many samples the frame should last to bring audio towards the master clock: more
// samples play longer and hold audio back, fewer let it catch up.
int synchronize_audio(VideoState* is, int nb_samples) {
    if (get_master_sync_type(is) == AV_SYNC_AUDIO_MASTER) {
        return nb_samples;
    }
    int wanted = nb_samples;
    const double diff = get_clock(&is->audclk) - get_master_clock(is);
    if (std::isnan(diff) || std::fabs(diff) >= AV_NOSYNC_THRESHOLD) {
        // Too far apart to correct: start over.
        is->audio_diff_avg_count = 0;
        is->audio_diff_cum = 0;
        return nb_samples;
    }
    // A running sum in which older differences fade. For a steady difference of 0.02 s and a
    // coefficient of 0.9 it approaches 0.2, and the factor (1 - 0.9) below brings back 0.02.
    is->audio_diff_cum = diff + is->audio_diff_avg_coef * is->audio_diff_cum;
    if (is->audio_diff_avg_count < AUDIO_DIFF_AVG_NB) {
        is->audio_diff_avg_count++;
        return nb_samples;
    }
    const double avgDiff = is->audio_diff_cum * (1.0 - is->audio_diff_avg_coef);
    if (std::fabs(avgDiff) >= is->audio_diff_threshold) {
        // Audio 0.01 s ahead at 48000 Hz asks for 480 more samples. The limits below hold the
        // change to a percentage of the frame's length.
        wanted = nb_samples + static_cast<int>(diff * is->audio_src.freq);
        const int least = nb_samples * (100 - SAMPLE_CORRECTION_PERCENT_MAX) / 100;
        const int most = nb_samples * (100 + SAMPLE_CORRECTION_PERCENT_MAX) / 100;
        wanted = av_clip(wanted, least, most);
    }
    av_log(nullptr, AV_LOG_TRACE, "diff=%f adiff=%f sample_diff=%d apts=%0.3f %f\n", diff, avgDiff,
           wanted - nb_samples, is->audio_clock, is->audio_diff_threshold);
    return wanted;
}

// Points audio_buf at the next frame's samples and returns their byte count, or a negative value
// when paused, when no frame can be had or when conversion fails. The callback answers a negative
// value with silence.
int audio_decode_frame(VideoState* is) {
    if (is->paused.load()) {
        return -1;
    }
    QueuedFrame* af = nullptr;
    do {
        af = frame_queue_peek_readable(&is->sampq);
        if (!af) {
            return -1;
        }
        frame_queue_next(&is->sampq);
    } while (af->serial != is->audioq.serial.load());

    AVFrame* frame = af->frame;
    const int channels = frame->ch_layout.nb_channels;
    const int dataSize = av_samples_get_buffer_size(nullptr, channels, frame->nb_samples,
                                                    static_cast<AVSampleFormat>(frame->format), 1);
    const uint64_t layout = decodedLayout(frame);
    const int wantedSamples = synchronize_audio(is, frame->nb_samples);

    // A converter is needed when the frame differs from the recorded source format, or when the
    // sample count must change although the formats agree. Once made, it also serves later frames.
    if (frame->format != is->audio_src.fmt || layout != is->audio_src.channel_layout ||
        frame->sample_rate != is->audio_src.freq || (wantedSamples != frame->nb_samples && !is->swr_ctx)) {
        if (!makeConverter(is, frame, layout)) {
            return -1;
        }
    }

    int result = 0;
    if (is->swr_ctx) {
        result = convertFrame(is, frame, wantedSamples);
        if (result < 0) {
            return result;
        }
    } else {
        is->audio_buf = frame->data[0];
        result = dataSize;
    }
    // The clock stands at the end of this frame: pts 2.0 s with 1024 samples at 48000 Hz gives
    // about 2.021.
    is->audio_clock = std::isnan(af->pts) ? NAN : af->pts + static_cast<double>(frame->nb_samples) / frame->sample_rate;
    is->audio_clock_serial = af->serial;
    return result;
}

// Fills len bytes of stream, carrying on in audio_buf where the last call stopped and fetching new
// data as often as needed.
void sdl_audio_callback(void* opaque, uint8_t* stream, int len) {
    VideoState* is = static_cast<VideoState*>(opaque);
    const int64_t callTime = av_gettime_relative();
    audio_callback_time = callTime;

    while (len > 0) {
        if (is->audio_buf_index >= static_cast<int>(is->audio_buf_size)) {
            const int audioSize = audio_decode_frame(is);
            if (audioSize < 0) {
                if (is->audio_tgt.frame_size > 0) {
                    is->audio_buf = is->silence_buf;
                    is->audio_buf_size = MP_AUDIO_MIN_BUFFER_SIZE / is->audio_tgt.frame_size * is->audio_tgt.frame_size;
                }
            } else {
                if (is->show_mode != SHOW_MODE_VIDEO) {
                    update_sample_display(is, reinterpret_cast<short*>(is->audio_buf), audioSize);
                }
                is->audio_buf_size = audioSize;
            }
            is->audio_buf_index = 0;
            if (is->audio_buf_size == 0) {
                // No target format yet: nothing to play from.
                std::memset(stream, is->silence_buf[0], len);
                break;
            }
        }
        const int chunk = std::min(len, static_cast<int>(is->audio_buf_size) - is->audio_buf_index);
        // Muting, or a volume other than AUDIO_FULL_VOLUME, writes silence but still uses up the
        // data, so playback moves on underneath.
        if (!is->muted.load() && is->audio_volume.load() == AUDIO_FULL_VOLUME) {
            std::memcpy(stream, is->audio_buf + is->audio_buf_index, chunk);
        } else {
            std::memset(stream, is->silence_buf[0], chunk);
        }
        len -= chunk;
        stream += chunk;
        is->audio_buf_index += chunk;
    }
    is->audio_write_buf_size = static_cast<int>(is->audio_buf_size) - is->audio_buf_index;
    if (!std::isnan(is->audio_clock)) {
        // Takes off the time of bytes not yet heard: two device buffers plus the unread rest. With
        // 4096-byte buffers, 1808 bytes left and 192000 bytes a second that is 10000 / 192000,
        // about 0.052 s.
        set_clock_at(&is->audclk,
                     is->audio_clock -
                         static_cast<double>(2 * is->audio_hw_buf_size + is->audio_write_buf_size) /
                             is->audio_tgt.bytes_per_sec,
                     is->audio_clock_serial, callTime / 1000000.0);
        sync_clock_to_slave(&is->extclk, &is->audclk);
    }
}

// The clock keeps the serial pointer, which has to outlive it. NaN with serial -1 means no reading
// until the clock is set.
void init_clock(Clock* c, const std::atomic<int>* queue_serial) {
    c->speed = 1.0;
    c->paused = 0;
    c->queue_serial = queue_serial;
    set_clock(c, NAN, -1);
}

void set_clock_at(Clock* c, double pts, int serial, double time) {
    c->pts = pts;
    c->last_updated = time;
    // Stores the offset, so a reading needs only the present time: pts 10 set at time 100 gives
    // -90, and at 104 it reads 14.
    c->pts_drift = pts - time;
    c->serial = serial;
}

void set_clock(Clock* c, double pts, int serial) {
    set_clock_at(c, pts, serial, systemTime());
}

namespace {

// The clock's reading at the time now (s of the relative clock).
double clockAt(Clock* c, double now) {
    if (!c->queue_serial || c->queue_serial->load() != c->serial.load()) {
        return NAN;
    }
    if (c->paused.load()) {
        return c->pts.load();
    }
    // Drift plus now is the reading at normal speed; the last term corrects for another speed. 4 s
    // after pts 10, speed 0.9 gives 14 - 4 * 0.1 = 13.6.
    return c->pts_drift.load() + now - (now - c->last_updated.load()) * (1.0 - c->speed.load());
}

} // namespace

double get_clock(Clock* c) { return clockAt(c, systemTime()); }

// Re-anchors the clock at its present reading first, so the new speed counts only from now;
// otherwise the time already elapsed would be rescaled and the reading would jump.
void set_clock_speed(Clock* c, double speed) {
    set_clock(c, get_clock(c), c->serial.load());
    c->speed = speed;
}

// Both clocks read, and the clock set, at one moment: a thread taken off
// its core between two readings of the time would leave the clock behind
// its slave by as long as it waited.
void sync_clock_to_slave(Clock* c, Clock* slave) {
    const double now = systemTime();
    const double clock = clockAt(c, now);
    const double slaveClock = clockAt(slave, now);
    // Small differences are left alone, and a slave without a reading changes nothing.
    if (!std::isnan(slaveClock) && (std::isnan(clock) || std::fabs(clock - slaveClock) > AV_NOSYNC_THRESHOLD)) {
        set_clock_at(c, slaveClock, slave->serial.load(), now);
    }
}

// The wanted master counts only if its stream exists: video falls back to audio, audio to the
// external clock.
int get_master_sync_type(VideoState* is) {
    if (is->av_sync_type == AV_SYNC_VIDEO_MASTER) {
        return is->video_st ? AV_SYNC_VIDEO_MASTER : AV_SYNC_AUDIO_MASTER;
    }
    if (is->av_sync_type == AV_SYNC_AUDIO_MASTER) {
        return is->audio_st ? AV_SYNC_AUDIO_MASTER : AV_SYNC_EXTERNAL_CLOCK;
    }
    return AV_SYNC_EXTERNAL_CLOCK;
}

double get_master_clock(VideoState* is) {
    switch (get_master_sync_type(is)) {
    case AV_SYNC_VIDEO_MASTER:
        return get_clock(&is->vidclk);
    case AV_SYNC_AUDIO_MASTER:
        return get_clock(&is->audclk);
    default:
        return get_clock(&is->extclk);
    }
}

// Slows the external clock when a queue runs low, speeds it up when both are well filled and
// otherwise leads it back to 1.0. An absent stream counts as full and not low, so the other one
// decides.
void check_external_clock_speed(VideoState* is) {
    const bool videoLow = is->video_stream >= 0 && is->videoq.nb_packets.load() <= EXTERNAL_CLOCK_MIN_FRAMES;
    const bool audioLow = is->audio_stream >= 0 && is->audioq.nb_packets.load() <= EXTERNAL_CLOCK_MIN_FRAMES;
    const bool videoFull = is->video_stream < 0 || is->videoq.nb_packets.load() > EXTERNAL_CLOCK_MAX_FRAMES;
    const bool audioFull = is->audio_stream < 0 || is->audioq.nb_packets.load() > EXTERNAL_CLOCK_MAX_FRAMES;
    const double speed = is->extclk.speed.load();
    if (videoLow || audioLow) {
        set_clock_speed(&is->extclk, std::max(EXTERNAL_CLOCK_SPEED_MIN, speed - EXTERNAL_CLOCK_SPEED_STEP));
    } else if (videoFull && audioFull) {
        set_clock_speed(&is->extclk, std::min(EXTERNAL_CLOCK_SPEED_MAX, speed + EXTERNAL_CLOCK_SPEED_STEP));
    } else if (speed != 1.0) {
        // The fraction is the sign of the way back to 1.0: with a step of 0.001, 0.95 would become
        // 0.951 and 1.05 would become 1.049. The test for exactly 1.0 avoids dividing zero by
        // zero.
        set_clock_speed(&is->extclk, speed + EXTERNAL_CLOCK_SPEED_STEP * (1.0 - speed) / std::fabs(1.0 - speed));
    }
}

}  // extern "C"
