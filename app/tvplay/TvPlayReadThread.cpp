// The standalone player's stream thread: opens the input and keeps the
// packet queues filled.
#include "app/tvplay/TvPlay.h"

#include "app/video/CodecOptions.h"
#include "app/video/FfmpegLog.h"
#include "app/video/MemoryInput.h"
#include "app/video/PlayerAudio.h"
#include "app/video/PlayerDecoders.h"
#include "app/video/PlayerQueues.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Format options the stream thread gives a URL input unless the command
// line set them. FFmpeg names the socket time-out of RTSP and HTTP
// "timeout" (microseconds).
constexpr const char* kOpenTimeout = "4000000";
// Byte limit for detecting the container while the input is opened. It is text because dictionary
// values are strings.
constexpr const char* kProbeSize = "38000";
// Byte limit for the stream analysis that follows the open. openInput writes it straight into the
// context, where it replaces the limit used for opening.
constexpr int64_t kUrlProbeSize = 10240;

// Prints a line with a name from outside on standard output, its
// credentials masked as the log masks them.
void printMasked(const std::string& line) {
    // fputs rather than printf, so a percent sign in a URL is not taken for a format.
    std::fputs(maskFfmpegLogLine(line).c_str(), stdout);
}

// Says whether a stream gives no reason to read on. A stream that is not open, an aborted queue
// and a cover picture count as satisfied, otherwise they would keep the reader filling the other
// queues up to the size limit.
bool streamHasEnoughPackets(AVStream* st, int stream_id, PacketQueue* queue) {
    return stream_id < 0 || queue->abort_request.load() ||
           (st && (st->disposition & AV_DISPOSITION_ATTACHED_PIC)) || queue->nb_packets.load() > MIN_FRAMES;
}

// Sleeps until continue_read_thread is signalled, but at most READ_WAIT_MS. The mutex is local to
// read_thread, so a signal can fall between the caller's check and the wait; the time limit turns
// such a miss into a short delay. It also bounds how long an abort goes unnoticed.
void waitForMore(VideoState* is, MP_mutex* wait_mutex) {
    pthread_mutex_lock(wait_mutex);
    MP_CondWaitTimeout(is->continue_read_thread, wait_mutex, READ_WAIT_MS);
    pthread_mutex_unlock(wait_mutex);
}

// Moves pkt into the queue, leaving pkt blank.
void queuePacket(PacketQueue* q, AVPacket* pkt) {
    // Needs no initial value, since av_packet_move_ref overwrites the whole target.
    AVPacket moved;
    av_packet_move_ref(&moved, pkt);
    packet_queue_put(q, &moved);
}

// The camera view's own stream: streams built from its header. 0, or a
// negative error.
int openServerInput(VideoState* is, AVFormatContext* ic, t_VideoHeader* header) {
    printfString("open video by server");
    video::PlayViewLink* view = is->play_view.load();
    *header = getVideoHeader(view);
    const uint8_t* videoExtradata = getExtradata1(view);
    const uint8_t* audioExtradata = getExtradata2(view);
    // A missing extradata block is passed with size 0, whatever size the header states, so that no
    // length ever goes with a null pointer.
    return video_build_streams(ic, header, videoExtradata, videoExtradata ? header->video_extra_size : 0,
                               audioExtradata, audioExtradata ? header->audio_extra_size : 0,
                               getIsHWDecord(view));
}

// A URL through libavformat, over TCP first for RTSP and again over UDP
// while the state is attached. 0, or the open's error (ic is then null).
int openUrlInput(VideoState* is, AVFormatContext** ic, AVDictionary** opts) {
    printMasked(std::string("open video by local: ") + is->filename + " \n");
    const bool rtsp = std::strncmp(is->filename, "rtsp", 4) == 0;
    // 4000000 microseconds are 4 seconds. AV_DICT_DONT_OVERWRITE keeps a value that the command
    // line has already put into the dictionary.
    av_dict_set(opts, "timeout", kOpenTimeout, AV_DICT_DONT_OVERWRITE);
    av_dict_set(opts, "probesize", kProbeSize, AV_DICT_DONT_OVERWRITE);
    if (rtsp) {
        av_dict_set(opts, "rtsp_transport", "tcp", AV_DICT_DONT_OVERWRITE);
    }
    const AVDictionaryEntry* entry = nullptr;
    // An empty key together with AV_DICT_IGNORE_SUFFIX matches every entry, so passing the
    // previous entry back in walks the whole dictionary.
    while ((entry = av_dict_get(*opts, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        printMasked(std::string("format_opts key: ") + entry->key + " value: " + entry->value + " \n");
    }
    // Saved before the open because avformat_open_input frees the context when it fails. The
    // second attempt needs a new context, and without this callback a blocked UDP open could not
    // be interrupted.
    AVIOInterruptCB interrupt = (*ic)->interrupt_callback;
    int err = avformat_open_input(ic, is->filename, is->iformat, opts);
    if (err < 0 && rtsp && is->play_view.load()) {
        printfString("try UDP");
        // Flag 0 replaces the transport already in the dictionary. With AV_DICT_DONT_OVERWRITE the
        // retry would go over the same transport again.
        av_dict_set(opts, "rtsp_transport", "udp", 0);
        *ic = avformat_alloc_context();
        if (!*ic) {
            return AVERROR(ENOMEM);
        }
        (*ic)->interrupt_callback = interrupt;
        err = avformat_open_input(ic, is->filename, is->iformat, opts);
    }
    return err;
}

// count must be the number of streams at the time the array was built, not the current one,
// because analysing the input can add streams that have no entry here.
void freeStreamOptions(AVDictionary** opts, unsigned count) {
    if (!opts) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        av_dict_free(&opts[i]);
    }
    // Nulls only this function's copy of the pointer, so the caller must not use its own
    // afterwards.
    av_freep(&opts);
}

// Stream choice: the wanted specifiers, then the leading audio and video
// streams, then the subtitle stream that goes with them.
void chooseStreams(VideoState* is, AVFormatContext* ic, int st_index[AVMEDIA_TYPE_NB]) {
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        AVStream* st = ic->streams[i];
        const enum AVMediaType type = st->codecpar->codec_type;
        // Streams start out as unwanted, which lets the demuxer drop their packets.
        st->discard = AVDISCARD_ALL;
        // The type is checked before it is used as an index because AVMEDIA_TYPE_UNKNOWN is -1.
        // The test for -1 in st_index makes the first matching stream win.
        if (type >= 0 && type < AVMEDIA_TYPE_NB && wanted_stream_spec[type] && st_index[type] == -1 &&
            avformat_match_stream_specifier(ic, st, wanted_stream_spec[type]) > 0) {
            st_index[type] = static_cast<int>(i);
        }
    }
    for (int type = 0; type < AVMEDIA_TYPE_NB; ++type) {
        if (wanted_stream_spec[type] && st_index[type] == -1) {
            av_log(nullptr, AV_LOG_ERROR, "Stream specifier %s does not match any %s stream\n",
                   wanted_stream_spec[type], av_get_media_type_string(static_cast<AVMediaType>(type)));
            // Marks a wish that no stream fulfils, as distinct from -1 for "no wish". For
            // subtitles av_find_best_stream receives it as the wanted number, finds no such stream
            // and returns an error instead of silently picking another one.
            st_index[type] = INT_MAX;
        }
    }
    // Covers only the leading run of audio and video streams, and a later stream of a kind
    // replaces an earlier one. For video, audio, audio, subtitle, video the result is video 0 and
    // audio 2: the loop stops at stream 3 and never sees stream 4.
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const enum AVMediaType type = ic->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO) {
            if (!video_disable) {
                st_index[AVMEDIA_TYPE_VIDEO] = static_cast<int>(i);
            }
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            if (!audio_disable) {
                st_index[AVMEDIA_TYPE_AUDIO] = static_cast<int>(i);
            }
        } else {
            break;
        }
    }
    if (!video_disable && !subtitle_disable) {
        // The subtitle search prefers the program that this stream belongs to, which is the
        // audio's if there is one and otherwise the video's.
        const int related =
            st_index[AVMEDIA_TYPE_AUDIO] >= 0 ? st_index[AVMEDIA_TYPE_AUDIO] : st_index[AVMEDIA_TYPE_VIDEO];
        st_index[AVMEDIA_TYPE_SUBTITLE] =
            av_find_best_stream(ic, AVMEDIA_TYPE_SUBTITLE, st_index[AVMEDIA_TYPE_SUBTITLE], related, nullptr, 0);
    }
    (void)is;
}

bool validStream(AVFormatContext* ic, int index) {
    // The sign is tested first, since a negative index cast to unsigned would become a huge
    // number. INT_MAX from chooseStreams fails the second test.
    return index >= 0 && static_cast<unsigned>(index) < ic->nb_streams;
}

// Hands the camera view what its recorder needs of the input.
void setUpRecording(VideoState* is, const t_VideoHeader& header) {
    // Call this after the components are open, because it reads their decoder contexts. The last
    // video and the last audio stream are used, and without a video stream the recorder gets no
    // setup.
    AVFormatContext* ic = is->ic;
    int lastVideo = -1;
    int lastAudio = -1;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const enum AVMediaType type = ic->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO) {
            lastVideo = static_cast<int>(i);
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            lastAudio = static_cast<int>(i);
        }
    }
    if (lastVideo < 0) {
        return;
    }
    video::PlayViewLink* view = is->play_view.load();
    // For a camera stream the recorder is described from the header, with the fixed stream numbers
    // of the memory input. A header time_base of 1000 gives timestamps in units of 1/1000 second.
    if (server_play) {
        const AVRational timeBase{1, header.time_base};
        const uint8_t* videoExtradata = getExtradata1(view);
        const uint8_t* audioExtradata = getExtradata2(view);
        setRecorderInfo2(view, kMemoryVideoStream, header.video_codec_tag, header.width, header.height, timeBase,
                         videoExtradata, videoExtradata ? header.video_extra_size : 0, kMemoryAudioStream,
                         header.audio_codec_tag, header.audio_channels, static_cast<int>(header.audio_sample_rate),
                         timeBase, audioExtradata, audioExtradata ? header.audio_extra_size : 0);
        return;
    }
    // The decoder context is passed only if the stream found here is also the one being played;
    // otherwise the recorder gets null beside the stream's number and time base.
    AVCodecContext* videoCodec = lastVideo == is->video_stream ? is->viddec.avctx : nullptr;
    if (lastAudio >= 0) {
        AVCodecContext* audioCodec = lastAudio == is->audio_stream ? is->auddec.avctx : nullptr;
        setRecorderInfo(view, videoCodec, lastVideo, ic->streams[lastVideo]->time_base, audioCodec, lastAudio,
                        ic->streams[lastAudio]->time_base);
    } else {
        setRecorderInfo(view, videoCodec, lastVideo, ic->streams[lastVideo]->time_base, nullptr, -1,
                        AVRational{1, 1000});
    }
}

void handleSeek(VideoState* is) {
    if (!is->url_input) {
        // A camera stream cannot seek.
        is->seek_req = 0;
        return;
    }
    const int64_t seek_target = is->seek_pos;
    // The limits keep a relative seek from landing at or behind its starting point. Going 10 s
    // forward from 60 s gives target 70000000 and minimum 60000002; going 10 s back gives target
    // 50000000 and maximum 59999998. With seek_rel 0 both sides are open.
    const int64_t seek_min = is->seek_rel > 0 ? seek_target - is->seek_rel + 2 : INT64_MIN;
    const int64_t seek_max = is->seek_rel < 0 ? seek_target - is->seek_rel - 2 : INT64_MAX;
    if (avformat_seek_file(is->ic, -1, seek_min, seek_target, seek_max, is->seek_flags) < 0) {
        av_log(nullptr, AV_LOG_ERROR, "%s: error while seeking\n", is->ic->url);
    } else {
        // The queue is emptied before flush_pkt goes in; the other way round, the flush would
        // throw away the marker too. The marker tells the decoder that what follows does not
        // continue the earlier packets.
        if (is->audio_stream >= 0) {
            packet_queue_flush(&is->audioq);
            packet_queue_put(&is->audioq, &flush_pkt);
        }
        if (is->subtitle_stream >= 0) {
            packet_queue_flush(&is->subtitleq);
            packet_queue_put(&is->subtitleq, &flush_pkt);
        }
        if (is->video_stream >= 0) {
            packet_queue_flush(&is->videoq);
            packet_queue_put(&is->videoq, &flush_pkt);
        }
        // In a byte seek the target is a file offset, which says nothing about time, so the clock
        // becomes NAN. Otherwise microseconds turn into seconds: 90000000 gives 90.0.
        if (is->seek_flags & AVSEEK_FLAG_BYTE) {
            set_clock(&is->extclk, NAN, 0);
        } else {
            set_clock(&is->extclk, seek_target / static_cast<double>(AV_TIME_BASE), 0);
        }
    }
    // Cleared after a failed seek too, so the same request is not repeated in every round.
    is->seek_req = 0;
    // The flush also threw out a queued cover picture, so it has to be queued again.
    is->queue_attachments_req = 1;
    is->eof = 0;
    // While paused, one step is needed to bring up the picture at the new position.
    if (is->paused.load()) {
        step_to_next_frame(is);
    }
}

// Packet means pkt is filled, Again that this round brought nothing and the loop should start
// over, End that the view has been detached.
enum class ReadResult { Packet, Again, End };

// One packet from the camera view into pkt.
ReadResult readServerPacket(VideoState* is, AVPacket* pkt, MP_mutex* wait_mutex) {
    video::PlayViewLink* view = is->play_view.load();
    if (!view) {
        return ReadResult::End;
    }
    t_VideoPacket packet = getVideoPacket(view);
    // Asks again up to SERVER_PLAY_EMPTY_RETRIES times before falling back to a timed wait. The
    // view is loaded anew each time, as another thread may detach it in between.
    for (int retry = 0; packet.data_size == 0 && retry < SERVER_PLAY_EMPTY_RETRIES; ++retry) {
        std::free(packet.data);
        // Drops the pointer that was just freed. If the view is gone and the loop breaks here, the
        // free further down then gets null and not the same block twice.
        packet = t_VideoPacket();
        if (!(view = is->play_view.load())) {
            break;
        }
        packet = getVideoPacket(view);
    }
    if (!is->play_view.load()) {
        std::free(packet.data);
        return ReadResult::End;
    }
    if (packet.data_size == 0 || !packet.data) {
        std::free(packet.data);
        // Nothing queued yet: wait a little rather than spin.
        waitForMore(is, wait_mutex);
        return ReadResult::Again;
    }
    // Prints the first bytes of a video key frame in hexadecimal, at most KEY_FRAME_DUMP_BYTES of
    // them.
    if (!(packet.type & kVideoPacketAudio) && (packet.type & kVideoPacketKeyFrame)) {
        tess::logToStdout("\n");
        const uint32_t shown = packet.data_size < KEY_FRAME_DUMP_BYTES ? packet.data_size : KEY_FRAME_DUMP_BYTES;
        for (uint32_t i = 0; i < shown; ++i) {
            tess::logToStdout("%02X ", packet.data[i]);
        }
        tess::logToStdout("\n");
    }
    return video_take_packet(&packet, pkt) == kVideoTakeTaken ? ReadResult::Packet : ReadResult::Again;
}

// Tells whether a packet lies within the requested duration, counted from the start position. With
// a start of 5 s, a duration of 10 s and a time base of 1/90000, a packet 1350000 ticks into the
// stream is at 15 s, and 15 - 5 <= 10 still lets it in. Without a pts the dts is used.
bool inPlayRange(VideoState* is, const AVPacket* pkt) {
    if (duration == AV_NOPTS_VALUE) {
        return true;
    }
    const AVStream* st = is->ic->streams[pkt->stream_index];
    const int64_t stream_start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    const int64_t pkt_ts = pkt->pts == AV_NOPTS_VALUE ? pkt->dts : pkt->pts;
    const double start = start_time != AV_NOPTS_VALUE ? start_time / 1000000.0 : 0.0;
    return (pkt_ts - stream_start) * av_q2d(st->time_base) - start <= duration / 1000000.0;
}

// An open stream is finished once its decoder has drained the queue's current serial and no
// decoded frame is left to present. A stream that is not open counts as finished, and a paused
// player never does.
bool playbackFinished(VideoState* is) {
    return !is->paused.load() &&
           (!is->audio_st ||
            (is->auddec.finished.load() == is->audioq.serial.load() && frame_queue_nb_remaining(&is->sampq) == 0)) &&
           (!is->video_st ||
            (is->viddec.finished.load() == is->videoq.serial.load() && frame_queue_nb_remaining(&is->pictq) == 0));
}

// The loop of step 10: 0 when it ended by abort or a detached view,
// otherwise the error that ended it.
int readLoop(VideoState* is, MP_mutex* wait_mutex, AVPacket* pkt) {
    AVFormatContext* ic = is->ic;
    for (;;) {
        if (is->abort_request.load()) {
            return 0;
        }
        // Acts only on a change, so the pause or play command goes out once and not in every
        // round. A camera stream has no demuxer to send it to.
        if (is->paused.load() != is->last_paused) {
            is->last_paused = is->paused.load();
            if (is->url_input) {
                if (is->last_paused) {
                    is->read_pause_return = av_read_pause(ic);
                } else {
                    av_read_play(ic);
                }
            }
        }
        // A paused RTSP or mmsh session is not read from. Since this comes before the seek step, a
        // seek requested during such a pause is carried out on resume. The delay keeps the loop
        // from spinning.
        if (is->paused.load() &&
            (!std::strcmp(ic->iformat->name, "rtsp") ||
             (ic->pb && input_filename && !std::strncmp(input_filename, "mmsh:", 5)))) {
            MP_Delay(10);
            continue;
        }
        if (is->seek_req) {
            handleSeek(is);
        }
        // Comes after the seek step, which sets this request. The queue gets its own reference,
        // because the stream keeps its picture for later seeks, and the null packet behind it
        // makes the decoder hand the picture out.
        if (is->queue_attachments_req) {
            if (is->video_st && (is->video_st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                AVPacket copy{};
                if (av_packet_ref(&copy, &is->video_st->attached_pic) < 0) {
                    return -1;
                }
                packet_queue_put(&is->videoq, &copy);
                packet_queue_put_nullpacket(&is->videoq, is->video_stream);
            }
            is->queue_attachments_req = 0;
        }
        // Both -1 and 0 keep the limit. Reading stops when the queues together exceed
        // MAX_QUEUE_SIZE bytes or when no stream needs more packets.
        if (infinite_buffer < 1 &&
            (is->audioq.size.load() + is->videoq.size.load() + is->subtitleq.size.load() > MAX_QUEUE_SIZE ||
             (streamHasEnoughPackets(is->audio_st, is->audio_stream, &is->audioq) &&
              streamHasEnoughPackets(is->video_st, is->video_stream, &is->videoq) &&
              streamHasEnoughPackets(is->subtitle_st, is->subtitle_stream, &is->subtitleq)))) {
            waitForMore(is, wait_mutex);
            continue;
        }
        if (playbackFinished(is)) {
            // With loop at 3, the first end lowers it to 2 and the second to 1, each followed by a
            // seek to the start; at the third end it is 1 and nothing restarts, which makes three
            // plays. 0 is never lowered and repeats forever.
            if (loop != 1 && (!loop || --loop)) {
                stream_seek(is, start_time != AV_NOPTS_VALUE ? start_time : 0, 0, 0);
            } else if (autoexit) {
                // A non-zero result makes read_thread send the quit event. Without autoexit the
                // loop keeps running, so the user can still seek back.
                return AVERROR_EOF;
            }
        }

        int ret = 0;
        if (server_play) {
            ReadResult got = readServerPacket(is, pkt, wait_mutex);
            if (got == ReadResult::End) {
                return 0;
            }
            if (got == ReadResult::Again) {
                continue;
            }
        } else {
            if (!is->play_view.load()) {
                return 0;
            }
            ret = av_read_frame(ic, pkt);
            // Checked a second time because av_read_frame can block for long, and the view may
            // have been detached meanwhile.
            if (!is->play_view.load()) {
                av_packet_unref(pkt);
                return 0;
            }
        }
        video::PlayViewLink* view = is->play_view.load();
        // The recording tap sees only packets that were read.
        if (ret >= 0) {
            // Recording has to come before the packet is queued, since queuePacket leaves pkt
            // blank. It also comes before the range and sound checks, so packets that playback
            // drops still reach the recorder.
            if (server_play) {
                addPacket2(view, pkt->stream_index, pkt->pts, pkt->flags, pkt->data, pkt->size);
            } else {
                addPacket(view, pkt);
            }
        }
        const int haveSound = getIsHaveSound(view);
        is->muted.store(!haveSound);

        if (ret < 0) {
            // The null packets make the decoders give out their last frames. The eof flag lets
            // this happen once per end, although the loop keeps trying to read.
            if ((ret == AVERROR_EOF || avio_feof(ic->pb)) && !is->eof.load()) {
                if (is->video_stream >= 0) {
                    packet_queue_put_nullpacket(&is->videoq, is->video_stream);
                }
                if (is->audio_stream >= 0) {
                    packet_queue_put_nullpacket(&is->audioq, is->audio_stream);
                }
                if (is->subtitle_stream >= 0) {
                    packet_queue_put_nullpacket(&is->subtitleq, is->subtitle_stream);
                }
                is->eof = 1;
            }
            // A real input error ends the loop with 0, so no quit event follows. Other failures
            // are treated as passing and tried again after a wait.
            if (ic->pb && ic->pb->error) {
                return 0;
            }
            waitForMore(is, wait_mutex);
            continue;
        }
        is->eof = 0;

        const bool inRange = inPlayRange(is, pkt);
        // Without sound the audio packets are dropped here instead of being decoded for nothing.
        // Whichever branch is taken, pkt is blank afterwards and ready for the next read.
        if (pkt->stream_index == is->audio_stream && inRange && haveSound) {
            queuePacket(&is->audioq, pkt);
        } else if (pkt->stream_index == is->video_stream && inRange &&
                   !(is->video_st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            queuePacket(&is->videoq, pkt);
        } else if (pkt->stream_index == is->subtitle_stream && inRange) {
            queuePacket(&is->subtitleq, pkt);
        } else {
            av_packet_unref(pkt);
        }
    }
}

// Steps 1 to 9: the input opened and its components started. 0, or the
// error that ends the thread (the input is then in is->ic or closed).
int openInput(VideoState* is, t_VideoHeader* header) {
    AVFormatContext* ic = avformat_alloc_context();
    if (!ic) {
        av_log(nullptr, AV_LOG_FATAL, "Could not allocate context.\n");
        return AVERROR(ENOMEM);
    }
    // Set before the open, which can already block on the network. The callback receives the
    // player state through opaque.
    ic->interrupt_callback.callback = decode_interrupt_cb;
    ic->interrupt_callback.opaque = is;
    // The command line's format options, as this input's own copy.
    AVDictionary* opts = nullptr;
    // Opening an input removes the entries it recognises, so working on a copy keeps format_opts
    // whole.
    av_dict_copy(&opts, format_opts, 0);
    bool scanAllPmtsSet = false;
    if (!av_dict_get(opts, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE)) {
        av_dict_set(&opts, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
        scanAllPmtsSet = true;
    }

    int err = 0;
    if (server_play) {
        is->url_input = 0;
        // Stored before the streams are built, so that after a failure the context still belongs
        // to the state.
        is->ic = ic;  // a bare context: freed, never closed
        err = openServerInput(is, ic, header);
        if (err < 0) {
            av_dict_free(&opts);
            return err;
        }
    } else {
        err = openUrlInput(is, &ic, &opts);
        if (err < 0) {
            print_error(is->filename, err);
            printfString("open file/url failed!");
            avformat_close_input(&ic);
            av_dict_free(&opts);
            return -1;
        }
        is->url_input = 1;
        is->ic = ic;
    }
    printfString("read_thread 1!");

    // This option was added above for MPEG-TS, and other formats leave it unused. It is removed if
    // the user did not give it, because the check for leftover options would otherwise reject such
    // an input.
    if (scanAllPmtsSet) {
        av_dict_set(&opts, "scan_all_pmts", nullptr, AV_DICT_MATCH_CASE);
    }
    if (const AVDictionaryEntry* left = av_dict_get(opts, "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
        av_log(nullptr, AV_LOG_ERROR, "Option %s not found.\n", left->key);
        av_dict_free(&opts);
        return AVERROR_OPTION_NOT_FOUND;
    }
    av_dict_free(&opts);
    if (genpts) {
        ic->flags |= AVFMT_FLAG_GENPTS;
    }
    av_format_inject_global_side_data(ic);
    // Remembered for freeStreamOptions, as the analysis below may raise the stream count.
    const unsigned streamsBefore = ic->nb_streams;
    AVDictionary** streamOpts = nullptr;
    // A bad codec option can leave this call by ExitProgramUnwind. Caught here, it ends this
    // playback rather than escaping from the thread function.
    try {
        streamOpts = setup_find_stream_info_opts(ic, codec_opts);
    } catch (const ExitProgramUnwind&) {
        return -1;
    }
    // Only a URL needs analysing: the streams of a camera view were already described by its
    // header. Both settings must precede the call they are meant for.
    if (is->url_input) {
        ic->probesize = kUrlProbeSize;
        ic->flags |= AVFMT_FLAG_NOBUFFER;
        err = avformat_find_stream_info(ic, streamOpts);
        if (err < 0) {
            av_log(nullptr, AV_LOG_WARNING, "%s: could not find codec parameters\n", is->filename);
            freeStreamOptions(streamOpts, streamsBefore);
            return -1;
        }
    }
    freeStreamOptions(streamOpts, streamsBefore);
    printfString("read_thread 2!");

    // The analysis may have run to the end of a short input. If the flag stayed set, readLoop
    // would take its first failed read for the end.
    if (ic->pb) {
        ic->pb->eof_reached = 0;
    }
    const bool discontinuous = ic->iformat && (ic->iformat->flags & AVFMT_TS_DISCONT);
    // Formats with jumping timestamps, such as MPEG-TS, are sought by byte position because time
    // is unreliable there; Ogg is the exception. For the same reason a gap between frames is
    // believed only up to 10 seconds, not an hour.
    if (seek_by_bytes < 0) {
        seek_by_bytes = discontinuous && std::strcmp("ogg", ic->iformat->name) ? 1 : 0;
    }
    is->max_frame_duration = discontinuous ? 10.0 : 3600.0;
    if (start_time != AV_NOPTS_VALUE && is->url_input) {
        int64_t timestamp = start_time;
        // The user counts from the beginning, the container from its own first timestamp. A start
        // of 30 s in an input that begins at 1.4 s gives 31400000.
        if (ic->start_time != AV_NOPTS_VALUE) {
            timestamp += ic->start_time;
        }
        if (avformat_seek_file(ic, -1, INT64_MIN, timestamp, INT64_MAX, 0) < 0) {
            av_log(nullptr, AV_LOG_WARNING, "%s: could not seek to position %0.3f\n", is->filename,
                   static_cast<double>(timestamp) / AV_TIME_BASE);
        }
    }
    is->realtime = is_realtime(ic);
    if (show_status) {
        av_dump_format(ic, 0, is->filename, 0);
    }
    printfString("read_thread 3!");

    int st_index[AVMEDIA_TYPE_NB];
    for (int& index : st_index) {
        index = -1;
    }
    chooseStreams(is, ic, st_index);

    is->show_mode = show_mode;
    if (validStream(ic, st_index[AVMEDIA_TYPE_VIDEO])) {
        AVStream* st = ic->streams[st_index[AVMEDIA_TYPE_VIDEO]];
        const AVRational sar = av_guess_sample_aspect_ratio(ic, st, nullptr);
        if (st->codecpar->width) {
            set_default_window_size(st->codecpar->width, st->codecpar->height, sar);
        }
    }
    // A failure here is not fatal by itself, since video alone can still play. Whether anything
    // opened is judged further down by the stream numbers.
    if (st_index[AVMEDIA_TYPE_AUDIO] >= 0) {
        (void)stream_component_open(is, st_index[AVMEDIA_TYPE_AUDIO]);
    }
    // Stays negative if there is no video stream or it fails to open, and the automatic show mode
    // then falls back to SHOW_MODE_RDFT.
    int ret = -1;
    if (st_index[AVMEDIA_TYPE_VIDEO] >= 0) {
        ret = stream_component_open(is, st_index[AVMEDIA_TYPE_VIDEO]);
    }
    if (is->show_mode == SHOW_MODE_NONE) {
        is->show_mode = ret >= 0 ? SHOW_MODE_VIDEO : SHOW_MODE_RDFT;
    }
    if (st_index[AVMEDIA_TYPE_SUBTITLE] >= 0) {
        (void)stream_component_open(is, st_index[AVMEDIA_TYPE_SUBTITLE]);
    }
    printfString("read_thread 4!");
    if (is->video_stream < 0 && is->audio_stream < 0) {
        av_log(nullptr, AV_LOG_FATAL, "Failed to open file '%s' or configure filtergraph\n", is->filename);
        return -1;
    }
    // A realtime sender does not wait for the player, so the queue limit is lifted unless the user
    // has set it.
    if (infinite_buffer < 0 && is->realtime) {
        infinite_buffer = 1;
    }
    setUpRecording(is, *header);
    printfString("read_thread 5.1!");
    return 0;
}

}  // namespace

// Thread entry: openInput prepares the input, readLoop runs until the end, and both report through
// ret. The cleanup below is reached on every path, including a failed allocation, so new error
// cases should set ret instead of returning early.
extern "C" int read_thread(void* arg) {
    VideoState* is = static_cast<VideoState*>(arg);
    printfString("read_thread start!");
    int ret = 0;
    AVPacket* pkt = nullptr;
    t_VideoHeader header{};
    MP_mutex* wait_mutex = MP_CreateMutex();
    // Set before the first step that can fail, so whoever tears the state down sees no stream as
    // open.
    is->last_video_stream = is->video_stream = -1;
    is->last_audio_stream = is->audio_stream = -1;
    is->last_subtitle_stream = is->subtitle_stream = -1;
    is->eof = 0;
    if (!wait_mutex) {
        av_log(nullptr, AV_LOG_FATAL, "MP_CreateMutex(): %s\n", MP_GetError());
        ret = AVERROR(ENOMEM);
    } else if (!(pkt = av_packet_alloc())) {
        ret = AVERROR(ENOMEM);
    } else {
        ret = openInput(is, &header);
        if (ret == 0) {
            // Published only after openInput has succeeded, so a reader of this variable does not
            // get a state whose input is still being opened.
            tvplay_ready_state.store(is);
            ret = readLoop(is, wait_mutex, pkt);
        }
    }

    // Runs for every kind of ending, an abort included, as long as a view is still attached.
    if (video::PlayViewLink* view = is->play_view.load()) {
        playFailed(view);
    }
    // 0 stands for an abort, a detached view or an input error, none of which asks the player to
    // quit. The event carries the state, so its receiver can tell which player it came from.
    if (ret != 0) {
        MP_Event event{};
        event.user.type = FF_QUIT_EVENT;
        event.user.data1 = is;
        MP_PushEvent(&event);
    }
    av_packet_free(&pkt);
    if (wait_mutex) {
        pthread_mutex_destroy(wait_mutex);
        free(wait_mutex);
    }
    return 0;
}
