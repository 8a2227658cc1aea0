// A player state over an opened clip, made as a player makes it before
// opening components: queues, the sample queue, the wake-up condition and
// the clocks, no stream open, the audio clock as master. The test thread
// plays the stream thread: it reads packets and puts them in the queues.
#pragma once

#include "app/video/PlayerAudio.h"
#include "app/video/PlayerDecoders.h"
#include "app/video/PlayerQueues.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <cmath>
#include <cstdlib>
#include <string>

namespace tess::test {

class PlayerState {
public:
    PlayerState() {
        is = static_cast<VideoState*>(av_mallocz(sizeof(VideoState)));
        EXPECT_EQ(packet_queue_init(&is->videoq), 0);
        EXPECT_EQ(packet_queue_init(&is->audioq), 0);
        EXPECT_EQ(packet_queue_init(&is->subtitleq), 0);
        EXPECT_EQ(frame_queue_init(&is->sampq, &is->audioq, SAMPLE_QUEUE_SIZE, 1), 0);
        is->continue_read_thread = MP_CreateCond();
        init_clock(&is->vidclk, &is->videoq.serial);
        init_clock(&is->audclk, &is->audioq.serial);
        init_clock(&is->extclk, &is->extclk.serial);
        is->audio_clock_serial = -1;
        is->audio_volume = 128;
        is->av_sync_type = AV_SYNC_AUDIO_MASTER;
        is->audio_stream = is->video_stream = is->subtitle_stream = -1;
        is->last_audio_stream = is->last_video_stream = is->last_subtitle_stream = -1;
    }
    ~PlayerState() {
        if (is->ic) {
            for (int stream : {is->audio_stream, is->video_stream, is->subtitle_stream}) {
                if (stream >= 0) {
                    stream_component_close(is, stream);
                }
            }
            avformat_close_input(&is->ic);
        }
        packet_queue_destroy(&is->videoq);
        packet_queue_destroy(&is->audioq);
        packet_queue_destroy(&is->subtitleq);
        frame_queue_destory(&is->sampq);
        pthread_cond_destroy(is->continue_read_thread);
        free(is->continue_read_thread);
        av_free(is);
    }
    PlayerState(const PlayerState&) = delete;
    PlayerState& operator=(const PlayerState&) = delete;

    // Opens the clip as the player's input; false when it cannot be read.
    bool open(const std::string& path) {
        if (avformat_open_input(&is->ic, path.c_str(), nullptr, nullptr) < 0) {
            return false;
        }
        return avformat_find_stream_info(is->ic, nullptr) >= 0;
    }
    int streamOf(AVMediaType type) const { return av_find_best_stream(is->ic, type, -1, -1, nullptr, 0); }

    // Reads every packet of the stream into the queue, then the end marker.
    void feed(int stream, PacketQueue* queue) {
        AVPacket* pkt = av_packet_alloc();
        while (av_read_frame(is->ic, pkt) >= 0) {
            if (pkt->stream_index == stream) {
                AVPacket moved;
                av_packet_move_ref(&moved, pkt);
                ASSERT_EQ(packet_queue_put(queue, &moved), 0);
            } else {
                av_packet_unref(pkt);
            }
        }
        av_packet_free(&pkt);
        ASSERT_EQ(packet_queue_put_nullpacket(queue, stream), 0);
    }

    VideoState* is = nullptr;
};

}  // namespace tess::test
