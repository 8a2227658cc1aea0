// The decoding core: a clip's packets through a real decoder thread give the
// reference decode's pictures; serials and flushes keep stale packets from
// the codec; stream components open, refuse and close as they should.
#include "app/video/PacketDecoder.h"
#include "app/video/PlayerDecoders.h"

#include "app/video/CodecOptions.h"
#include "app/video/FfmpegLog.h"
#include "app/video/PlayViewBridge.h"
#include "tests/app/video/PlayerStateFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/MediaReference.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

namespace {

using tess::test::PlayerState;
using tess::test::media::ClipSpec;
using tess::test::media::Container;

// A decoder context for the stream, opened as a player's own video decoder
// would be.
AVCodecContext* openCodec(AVStream* st) {
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    AVCodecContext* avctx = avcodec_alloc_context3(codec);
    EXPECT_GE(avcodec_parameters_to_context(avctx, st->codecpar), 0);
    avctx->pkt_timebase = st->time_base;
    EXPECT_GE(avcodec_open2(avctx, codec, nullptr), 0);
    return avctx;
}

// What a picture decoder thread collects: the pictures laid out as the
// reference lays them out, until the end of the stream.
struct PictureCollector {
    Decoder* decoder = nullptr;
    std::vector<std::string> pictures;
    std::vector<int64_t> timestamps;
    // decoder_decode_frame gives 1 for a frame, 0 at the end of the stream and -1 once the queue
    // is aborted, so the last value tells why the loop ended.
    int lastResult = 0;
    std::promise<void> done;

    static int run(void* arg) {
        auto* self = static_cast<PictureCollector*>(arg);
        AVFrame* frame = av_frame_alloc();
        while ((self->lastResult = decoder_decode_frame(self->decoder, frame, nullptr)) == 1) {
            const auto format = static_cast<AVPixelFormat>(frame->format);
            // An alignment of 1 packs the rows without padding. Decoded frames may carry padding
            // at the end of each row, and with it the bytes could not be compared with the
            // reference.
            std::string bytes(static_cast<size_t>(av_image_get_buffer_size(format, frame->width, frame->height, 1)),
                              '\0');
            av_image_copy_to_buffer(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                                    frame->data, frame->linesize, format, frame->width, frame->height, 1);
            self->pictures.push_back(std::move(bytes));
            self->timestamps.push_back(frame->pts);
            av_frame_unref(frame);
        }
        av_frame_free(&frame);
        self->done.set_value();
        return 0;
    }
};

class PlayerDecodersTest : public tess::test::TempHomeTest {};

TEST_F(PlayerDecodersTest, PicturesThroughTheDecoderThreadAreTheReferenceDecodes) {
    for (Container container : {Container::Mp4, Container::Ts}) {
        const bool mp4 = container == Container::Mp4;
        SCOPED_TRACE(mp4 ? "MP4" : "MPEG-TS");
        ClipSpec spec;
        spec.container = container;
        spec.videoFrames = 12;
        const std::string clip = home.file(mp4 ? "clip.mp4" : "clip.ts");
        ASSERT_TRUE(tess::test::media::makeClip(spec, clip));
        tess::test::media::VideoDecode reference;
        ASSERT_TRUE(tess::test::media::decodeVideo(clip, &reference));
        ASSERT_EQ(reference.pictures.size(), 12u);

        PlayerState state;
        ASSERT_TRUE(state.open(clip));
        VideoState* is = state.is;
        const int stream = state.streamOf(AVMEDIA_TYPE_VIDEO);
        ASSERT_GE(stream, 0);
        // The decoder borrows the codec context: the test still reads its width after
        // decoder_destroy and frees it itself at the end.
        decoder_init(&is->viddec, openCodec(is->ic->streams[stream]), &is->videoq, is->continue_read_thread);
        PictureCollector collector;
        collector.decoder = &is->viddec;
        std::future<void> done = collector.done.get_future();
        // The thread starts before the packets are fed, because a packet queue that has not been
        // started refuses puts and releases the packets.
        ASSERT_EQ(decoder_start(&is->viddec, &PictureCollector::run, &collector), 0);
        state.feed(stream, &is->videoq);
        ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        // Abort ends and joins the thread; only then may the decoder be taken down and the
        // collector be read without a lock.
        decoder_abort(&is->viddec, &is->pictq);
        decoder_destroy(&is->viddec);

        EXPECT_EQ(collector.lastResult, 0);  // the end of the stream, not a failure
        // The decoder stores the serial at which it met the end. A match with the queue's serial
        // means the end belongs to the current run of packets, not to one before a flush.
        EXPECT_EQ(is->viddec.finished.load(), is->videoq.serial.load());
        EXPECT_EQ(is->viddec.avctx->width, 721);
        ASSERT_EQ(collector.pictures.size(), reference.pictures.size());
        for (size_t index = 0; index < collector.pictures.size(); ++index) {
            // Comparing inside EXPECT_TRUE makes a mismatch report the picture's index instead of
            // printing the bytes of two whole pictures.
            EXPECT_TRUE(collector.pictures[index] == reference.pictures[index]) << "picture " << index;
        }
        EXPECT_EQ(collector.timestamps, reference.timestamps);
        avcodec_free_context(&is->viddec.avctx);
    }
}

// An audio decoder over the clip's first packets, read into a list.
class AudioDecoderTest : public PlayerDecodersTest {
protected:
    void SetUp() override {
        ClipSpec spec;
        spec.video = false;
        spec.sampleRate = 16000;
        const std::string clip = home.file("tone.mp4");
        ASSERT_TRUE(tess::test::media::makeClip(spec, clip));
        ASSERT_TRUE(state.open(clip));
        stream = state.streamOf(AVMEDIA_TYPE_AUDIO);
        ASSERT_GE(stream, 0);
        AVPacket* pkt = av_packet_alloc();
        while (packets.size() < 8 && av_read_frame(state.is->ic, pkt) >= 0) {
            if (pkt->stream_index == stream) {
                // The clone holds its own reference to the data, so it outlives the unref that
                // readies pkt for the next read. Packets of other streams are dropped by that same
                // unref.
                packets.push_back(av_packet_clone(pkt));
            }
            av_packet_unref(pkt);
        }
        av_packet_free(&pkt);
        ASSERT_EQ(packets.size(), 8u);
        decoder_init(&state.is->auddec, openCodec(state.is->ic->streams[stream]), &state.is->audioq,
                     state.is->continue_read_thread);
        // No decoder thread runs unless a test starts one: most tests here call
        // decoder_decode_frame themselves, so the queue has to be started by hand. That start
        // queues a flush packet ahead of whatever a test puts.
        packet_queue_start(&state.is->audioq);
    }
    void TearDown() override {
        // The order matters: a decoder thread, if a test started one, is joined before the decoder
        // and its codec context go away.
        decoder_abort(&state.is->auddec, &state.is->sampq);
        decoder_destroy(&state.is->auddec);
        avcodec_free_context(&state.is->auddec.avctx);
        for (AVPacket* pkt : packets) {
            av_packet_free(&pkt);
        }
    }
    // The queue takes over the reference it is given, so each put makes a fresh one and the list
    // keeps its own. With the timestamps removed the decoder has to work out the time of its
    // frames by counting samples.
    void put(size_t index, bool keepTimestamps) {
        AVPacket copy;
        std::memset(&copy, 0, sizeof copy);
        ASSERT_EQ(av_packet_ref(&copy, packets[index]), 0);
        if (!keepTimestamps) {
            copy.pts = copy.dts = AV_NOPTS_VALUE;
        }
        ASSERT_EQ(packet_queue_put(&state.is->audioq, &copy), 0);
    }
    int64_t ptsInSamples(size_t index) const {
        return av_rescale_q(packets[index]->pts, state.is->ic->streams[stream]->time_base, AVRational{1, 16000});
    }

    PlayerState state;
    int stream = -1;
    std::vector<AVPacket*> packets;
};

TEST_F(AudioDecoderTest, AFlushRestartsTimestamplessAudioFromTheStartPts) {
    Decoder* d = &state.is->auddec;
    // 5000 / 8000 is 0.625 s. The flush packet that came with the queue's start makes the decoder
    // take this as the time of the next frame, since the packets carry none.
    d->start_pts = 5000;
    d->start_pts_tb = AVRational{1, 8000};  // 10000 samples at 16 kHz
    for (size_t index = 1; index < 5; ++index) {
        put(index, false);
    }
    AVFrame* frame = av_frame_alloc();
    ASSERT_EQ(decoder_decode_frame(d, frame, nullptr), 1);
    EXPECT_EQ(frame->pts, 10000);
    // The count is saved before av_frame_unref clears it; the second frame must begin where the
    // first ended, at 10000 plus that count.
    const int first = frame->nb_samples;
    av_frame_unref(frame);
    ASSERT_EQ(decoder_decode_frame(d, frame, nullptr), 1);
    EXPECT_EQ(frame->pts, 10000 + first);
    EXPECT_EQ(d->next_pts, 10000 + first + frame->nb_samples);
    EXPECT_EQ(d->next_pts_tb.den, 16000);
    av_frame_free(&frame);
}

TEST_F(AudioDecoderTest, PacketsPutBeforeAFlushNeverReachTheCodec) {
    Decoder* d = &state.is->auddec;
    for (size_t index = 0; index < 4; ++index) {
        put(index, true);
    }
    // The queue now holds a flush and four packets of serial 1, and after this put a second flush
    // and four packets of serial 2 follow. The queue's serial is 2 by the time decoding starts, so
    // the first four are taken out and dropped without being decoded.
    ASSERT_EQ(packet_queue_put(&state.is->audioq, &flush_pkt), 0);
    for (size_t index = 4; index < 8; ++index) {
        put(index, true);
    }
    AVFrame* frame = av_frame_alloc();
    ASSERT_EQ(decoder_decode_frame(d, frame, nullptr), 1);
    // The first sound is that of the first packet after the flush.
    EXPECT_EQ(frame->pts, ptsInSamples(4));
    EXPECT_EQ(d->pkt_serial, state.is->audioq.serial.load());
    // Of the four packets after the flush one was enough for the first frame, so three are left.
    EXPECT_EQ(state.is->audioq.nb_packets.load(), 3);
    av_frame_free(&frame);
}

TEST_F(AudioDecoderTest, TheEndMarkerEndsTheStreamAtItsSerial) {
    Decoder* d = &state.is->auddec;
    put(1, true);
    // The empty packet tells the decoder to drain the codec: frames still held inside come out
    // first, and only then is 0 returned.
    ASSERT_EQ(packet_queue_put_nullpacket(&state.is->audioq, stream), 0);
    AVFrame* frame = av_frame_alloc();
    int result = 0;
    int frames = 0;
    while ((result = decoder_decode_frame(d, frame, nullptr)) == 1) {
        ++frames;
        av_frame_unref(frame);
    }
    EXPECT_EQ(result, 0);
    EXPECT_GE(frames, 1);
    EXPECT_EQ(d->finished.load(), state.is->audioq.serial.load());
    av_frame_free(&frame);
}

// A decoder thread blocked on its empty queue, as the live player's video
// decoder waits: aborting it joins the thread without touching a frame
// queue that was never made.
TEST_F(AudioDecoderTest, AbortJoinsAWaitingDecoderAndLeavesAnUnmadeFrameQueueAlone) {
    struct Waiter {
        Decoder* decoder;
        // 2 is no result of decoder_decode_frame, so the -1 checked below must have been written
        // by the thread.
        std::atomic<int> result{2};
        static int run(void* arg) {
            auto* self = static_cast<Waiter*>(arg);
            AVFrame* frame = av_frame_alloc();
            self->result = decoder_decode_frame(self->decoder, frame, nullptr);
            av_frame_free(&frame);
            return 0;
        }
    };
    Decoder* d = &state.is->auddec;
    Waiter waiter{d};
    ASSERT_EQ(decoder_start(d, &Waiter::run, &waiter), 0);
    static FrameQueue neverMade;  // zero bytes: no condition, no mutex
    decoder_abort(d, &neverMade);
    EXPECT_EQ(waiter.result.load(), -1);
    // The null thread handle also matters for TearDown, which calls decoder_abort a second time
    // and must not join the same thread again.
    EXPECT_EQ(d->decoder_tid, nullptr);
    EXPECT_EQ(neverMade.cond, nullptr);
    EXPECT_EQ(neverMade.mutex, nullptr);
    EXPECT_EQ(state.is->audioq.nb_packets.load(), 0);
}

class StreamComponentTest : public PlayerDecodersTest {
protected:
    void SetUp() override {
        ClipSpec spec;
        spec.videoFrames = 5;
        spec.audioBuffers = 4;
        const std::string clip = home.file("clip.mp4");
        ASSERT_TRUE(tess::test::media::makeClip(spec, clip));
        ASSERT_TRUE(state.open(clip));
    }
    PlayerState state;
};

TEST_F(StreamComponentTest, IndexesOutsideTheInputChangeNothing) {
    VideoState* is = state.is;
    // nb_streams is the first index past the end, so it catches a bound that is off by one.
    // Closing is tried with the same indexes and must leave the state alone too.
    for (int index : {-1, static_cast<int>(is->ic->nb_streams), 99}) {
        EXPECT_EQ(stream_component_open(is, index), -1) << index;
        stream_component_close(is, index);
    }
    EXPECT_EQ(is->audio_stream, -1);
    EXPECT_EQ(is->last_audio_stream, -1);
    EXPECT_EQ(is->last_video_stream, -1);
    EXPECT_EQ(is->auddec.avctx, nullptr);
}

TEST_F(StreamComponentTest, AudioOpensItsDecoderThreadAndOutputAndClosesThemAgain) {
    VideoState* is = state.is;
    const int stream = state.streamOf(AVMEDIA_TYPE_AUDIO);
    ASSERT_EQ(stream_component_open(is, stream), 0);
    EXPECT_EQ(is->audio_stream, stream);
    EXPECT_EQ(is->last_audio_stream, stream);
    EXPECT_EQ(is->audio_st, is->ic->streams[stream]);
    ASSERT_NE(is->auddec.avctx, nullptr);
    EXPECT_NE(is->auddec.decoder_tid, nullptr);
    EXPECT_EQ(is->auddec.start_pts, AV_NOPTS_VALUE);  // MP4 can seek
    EXPECT_EQ(is->audio_hw_buf_size, 1024);
    EXPECT_EQ(is->audio_tgt.fmt, AV_SAMPLE_FMT_S16);
    EXPECT_EQ(is->audio_tgt.freq, 16000);
    EXPECT_EQ(is->audio_tgt.channels, 1);
    // The threshold is the time one output buffer lasts: 1024 bytes at 16000 samples of 2 bytes a
    // second is 0.032 s.
    EXPECT_DOUBLE_EQ(is->audio_diff_threshold, 1024.0 / 32000.0);
    EXPECT_DOUBLE_EQ(is->audio_diff_avg_coef, std::exp(std::log(0.01) / 20));
    EXPECT_EQ(is->ic->streams[stream]->discard, AVDISCARD_DEFAULT);
    EXPECT_EQ(is->audioq.abort_request.load(), 0);

    stream_component_close(is, stream);
    EXPECT_EQ(is->audio_stream, -1);
    EXPECT_EQ(is->audio_st, nullptr);
    EXPECT_EQ(is->auddec.avctx, nullptr);
    EXPECT_EQ(is->auddec.decoder_tid, nullptr);
    EXPECT_EQ(is->audio_buf, nullptr);
    EXPECT_EQ(is->audio_buf1_size, 0u);
    // The demuxer may drop the packets of a stream marked AVDISCARD_ALL, so a closed stream need
    // not be read; opening it has to set AVDISCARD_DEFAULT for its packets to arrive.
    EXPECT_EQ(is->ic->streams[stream]->discard, AVDISCARD_ALL);
    EXPECT_EQ(is->audioq.abort_request.load(), 1);
}

TEST_F(StreamComponentTest, ABadStreamSpecifierInTheCodecOptionsFailsTheOpenWithoutEndingTheProgram) {
    VideoState* is = state.is;
    ASSERT_GE(av_dict_set(&codec_opts, "threads:#nope", "1", 0), 0);
    EXPECT_EQ(stream_component_open(is, state.streamOf(AVMEDIA_TYPE_AUDIO)), -1);
    // codec_opts is shared by the whole program, so it is emptied before a later test could open a
    // codec with the bad entry.
    av_dict_free(&codec_opts);
    EXPECT_EQ(is->audio_stream, -1);
    EXPECT_EQ(is->auddec.avctx, nullptr);
    EXPECT_EQ(is->audioq.abort_request.load(), 1);  // no decoder started
}

TEST_F(StreamComponentTest, AForcedDecoderThatDoesNotExistIsReported) {
    installFfmpegLogCallback();
    tess::test::LogCapture log;
    audio_codec_name = "no_such_decoder";
    EXPECT_EQ(stream_component_open(state.is, state.streamOf(AVMEDIA_TYPE_AUDIO)), -1);
    audio_codec_name = nullptr;
    EXPECT_TRUE(log.contains("No codec could be found with name 'no_such_decoder'"));
    EXPECT_EQ(state.is->audio_stream, -1);
}

TEST(PlayerDecoderLookupTest, TheHardwareLookupGivesTheSameDecoder) {
    for (AVCodecID id : {AV_CODEC_ID_H264, AV_CODEC_ID_AAC, AV_CODEC_ID_HEVC}) {
        EXPECT_EQ(avcodec_find_hw_decoder(id), avcodec_find_decoder(id)) << avcodec_get_name(id);
    }
    EXPECT_EQ(getIsHWDecord(nullptr), 1);
}

TEST(PlayerDecoderLookupTest, TheHardwareFormatIsChosenOnlyWhenOffered) {
    const AVPixelFormat withHardware[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_VIDEOTOOLBOX, AV_PIX_FMT_NONE};
    const AVPixelFormat softwareOnly[] = {AV_PIX_FMT_NV12, AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
    // The lists end with AV_PIX_FMT_NONE. When VideoToolbox is not offered the function gives that
    // same value and does not fall back to one of the software formats.
    EXPECT_EQ(get_hw_format(nullptr, withHardware), AV_PIX_FMT_VIDEOTOOLBOX);
    EXPECT_EQ(get_hw_format(nullptr, softwareOnly), AV_PIX_FMT_NONE);
}

TEST(PlayerLockManagerTest, CreatesLocksUnlocksAndDestroysAMutex) {
    void* mutex = nullptr;
    ASSERT_EQ(lockmgr(&mutex, LOCKMGR_CREATE), 0);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(lockmgr(&mutex, LOCKMGR_OBTAIN), 0);
    // The lock is tried from the thread that holds it: EBUSY shows both that it is held and that
    // it is not a recursive mutex.
    EXPECT_EQ(pthread_mutex_trylock(static_cast<MP_mutex*>(mutex)), EBUSY);
    EXPECT_EQ(lockmgr(&mutex, LOCKMGR_RELEASE), 0);
    // An unknown operation reports failure with 1 and leaves the mutex usable: the destroy after
    // it still succeeds.
    EXPECT_EQ(lockmgr(&mutex, 7), 1);
    EXPECT_EQ(lockmgr(&mutex, LOCKMGR_DESTROY), 0);
    EXPECT_EQ(mutex, nullptr);
}

}  // namespace
