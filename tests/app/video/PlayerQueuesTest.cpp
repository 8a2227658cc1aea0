// The packet and frame queues: serials, flush, abort and byte size of a
// packet queue; slots, keep last and abort of a frame queue; and both with
// a real producer and a real consumer thread.
#include "app/video/PlayerQueues.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/mem.h>
}

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The queue counts a packet's payload plus the node that carries it, so even an empty packet adds
// to its size.
constexpr int kNodeBytes = static_cast<int>(sizeof(PacketNode));

// A packet with its own reference-counted payload of `size` bytes, the
// first byte (when there is one) holding `mark`.
AVPacket payloadPacket(int size, uint8_t mark = 0, int stream = 0) {
    AVPacket pkt;
    std::memset(&pkt, 0, sizeof pkt);
    pkt.pts = AV_NOPTS_VALUE;
    pkt.dts = AV_NOPTS_VALUE;
    pkt.pos = -1;
    if (size > 0) {
        EXPECT_EQ(av_new_packet(&pkt, size), 0);
        pkt.data[0] = mark;
    }
    // av_new_packet resets the fields to their defaults, so a stream index set earlier would be
    // lost. With size 0 it is not called, and data and buf stay null as in the packet that marks
    // the end of a stream.
    pkt.stream_index = stream;
    return pkt;
}

// A packet queue that is initialised (and started, unless asked not to)
// and destroyed with the test.
struct QueueFixture {
    // A started queue is not empty: its first packet is a flush packet with serial 1. Tests that
    // count packets or bytes take it out first or include it in their numbers.
    explicit QueueFixture(bool start = true) {
        EXPECT_EQ(packet_queue_init(&queue), 0);
        if (start) {
            packet_queue_start(&queue);
        }
    }
    ~QueueFixture() { packet_queue_destroy(&queue); }

    // Takes the head packet without waiting; returns the get's result.
    int take(AVPacket* pkt, int* serial = nullptr) { return packet_queue_get(&queue, pkt, 0, serial); }

    PacketQueue queue;
};

TEST(PacketQueue, InitLeavesTheQueueAbortedAndRefusesPutsReleasingThePacket) {
    QueueFixture fixture(/*start=*/false);
    EXPECT_EQ(fixture.queue.abort_request.load(), 1);
    EXPECT_EQ(fixture.queue.serial.load(), 0);

    AVPacket pkt = payloadPacket(64);
    // A refused put still takes the packet over and releases it, so the caller has nothing to free
    // after a failure and must not use the payload again.
    EXPECT_EQ(packet_queue_put(&fixture.queue, &pkt), -1);
    EXPECT_EQ(pkt.buf, nullptr);  // released (the leak checker sees the rest)
    EXPECT_EQ(pkt.data, nullptr);
    EXPECT_EQ(fixture.queue.nb_packets.load(), 0);
}

TEST(PacketQueue, FirstStartLeavesSerialOneAndTheFlushPacketQueued) {
    QueueFixture fixture;
    EXPECT_EQ(fixture.queue.abort_request.load(), 0);
    EXPECT_EQ(fixture.queue.serial.load(), 1);
    EXPECT_EQ(fixture.queue.nb_packets.load(), 1);
    EXPECT_EQ(fixture.queue.size.load(), kNodeBytes);

    AVPacket got;
    int serial = 0;
    ASSERT_EQ(fixture.take(&got, &serial), 1);
    EXPECT_EQ(got.data, flush_pkt.data);
    EXPECT_EQ(serial, 1);
    EXPECT_EQ(fixture.queue.size.load(), 0);
}

TEST(PacketQueue, TheFlushPacketCarriesItsOwnTextSoAnEmptyEndPacketIsNoFlush) {
    // Readers recognise the flush packet by its data pointer, while an end packet has null data.
    // Were this pointer null too, the end of a stream would be read as a flush. The packet owns no
    // buffer, so it can be put many times and releasing a copy of it frees nothing.
    ASSERT_NE(flush_pkt.data, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(flush_pkt.data), "FLUSH");
    EXPECT_EQ(flush_pkt.size, 0);
    EXPECT_EQ(flush_pkt.buf, nullptr);

    QueueFixture fixture;
    AVPacket got;
    ASSERT_EQ(fixture.take(&got), 1);  // the start's flush packet
    ASSERT_EQ(packet_queue_put_nullpacket(&fixture.queue, 3), 0);
    ASSERT_EQ(fixture.take(&got), 1);
    EXPECT_EQ(got.data, nullptr);
    EXPECT_EQ(got.size, 0);
    EXPECT_EQ(got.stream_index, 3);
    EXPECT_NE(got.data, flush_pkt.data);
}

// Which puts move the serial on: only the very object flush_pkt.
TEST(PacketQueue, OnlyPuttingFlushPktItselfRaisesTheSerial) {
    struct Case {
        const char* name;
        bool putsFlushPkt;
        bool putsFlushCopy;
        int size;
        int serialAfter;
    };
    const Case cases[] = {
        {"flush_pkt itself", true, false, 0, 2},
        {"a copy of flush_pkt (same data pointer)", false, true, 0, 1},
        {"an empty end-of-stream packet", false, false, 0, 1},
        {"a packet with payload", false, false, 32, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueueFixture fixture;
        AVPacket pkt = payloadPacket(c.size);
        // What counts is the address of the packet given to the put. A copy shares the data
        // pointer, so a reader comparing that pointer still takes it for a flush, but the serial
        // stays where it is.
        AVPacket* put = &pkt;
        if (c.putsFlushPkt) {
            put = &flush_pkt;
        } else if (c.putsFlushCopy) {
            pkt = flush_pkt;
        }
        ASSERT_EQ(packet_queue_put(&fixture.queue, put), 0);
        EXPECT_EQ(fixture.queue.serial.load(), c.serialAfter);

        AVPacket got;
        int serial = 0;
        ASSERT_EQ(fixture.take(&got, &serial), 1);  // the start's flush packet
        ASSERT_EQ(fixture.take(&got, &serial), 1);
        EXPECT_EQ(serial, c.serialAfter);  // each node takes the serial after its own put
        av_packet_unref(&got);
    }
}

TEST(PacketQueue, ByteSizeCountsPayloadPlusOneNodePerPacket) {
    QueueFixture fixture;
    AVPacket flush;
    ASSERT_EQ(fixture.take(&flush), 1);

    const int sizes[] = {100, 0, 7, 4096};
    int expected = 0;
    for (int size : sizes) {
        AVPacket pkt = payloadPacket(size);
        ASSERT_EQ(packet_queue_put(&fixture.queue, &pkt), 0);
        expected += size + kNodeBytes;
        EXPECT_EQ(fixture.queue.size.load(), expected);
    }
    EXPECT_EQ(fixture.queue.nb_packets.load(), 4);
    for (int size : sizes) {
        AVPacket got;
        ASSERT_EQ(fixture.take(&got), 1);
        EXPECT_EQ(got.size, size);  // first in, first out
        expected -= size + kNodeBytes;
        EXPECT_EQ(fixture.queue.size.load(), expected);
        av_packet_unref(&got);
    }
    EXPECT_EQ(fixture.queue.nb_packets.load(), 0);
}

TEST(PacketQueue, FlushReleasesEverythingAndKeepsSerialAndRunning) {
    QueueFixture fixture;
    ASSERT_EQ(packet_queue_put(&fixture.queue, &flush_pkt), 0);
    for (int i = 0; i < 5; ++i) {
        AVPacket pkt = payloadPacket(256);
        ASSERT_EQ(packet_queue_put(&fixture.queue, &pkt), 0);
    }
    // Seven packets go: the flush packet from the start, the one put above and five with payload.
    // The serial stays 2 and does not return to 1, so anything stamped before the last flush
    // packet can still be told from what comes later.
    packet_queue_flush(&fixture.queue);
    EXPECT_EQ(fixture.queue.nb_packets.load(), 0);
    EXPECT_EQ(fixture.queue.size.load(), 0);
    EXPECT_EQ(fixture.queue.serial.load(), 2);
    EXPECT_EQ(fixture.queue.abort_request.load(), 0);

    AVPacket got;
    EXPECT_EQ(fixture.take(&got), 0);
    AVPacket pkt = payloadPacket(8);
    EXPECT_EQ(packet_queue_put(&fixture.queue, &pkt), 0);  // still running
    EXPECT_EQ(fixture.take(&got), 1);
    av_packet_unref(&got);
}

TEST(PacketQueue, FlushAndAbortOfANullOrNeverInitialisedQueueDoNothing) {
    packet_queue_flush(nullptr);
    packet_queue_abort(nullptr);
    PacketQueue zeroed;
    std::memset(static_cast<void*>(&zeroed), 0, sizeof zeroed);
    // A queue of zero bytes has no mutex and no condition, so both calls have to return before
    // they would lock anything.
    packet_queue_flush(&zeroed);
    packet_queue_destroy(&zeroed);
    EXPECT_EQ(zeroed.mutex, nullptr);
}

TEST(PacketQueue, NonBlockingGetOnAnEmptyRunningQueueReturnsZero) {
    QueueFixture fixture;
    AVPacket got;
    ASSERT_EQ(fixture.take(&got), 1);
    // The results differ: 0 for a running queue with nothing in it, -1 for an aborted one, so a
    // caller can tell waiting from stopping.
    EXPECT_EQ(fixture.take(&got), 0);
}

TEST(PacketQueue, AbortedQueueRefusesGetsWithPacketsStillQueued) {
    QueueFixture fixture;
    AVPacket pkt = payloadPacket(16);
    ASSERT_EQ(packet_queue_put(&fixture.queue, &pkt), 0);
    packet_queue_abort(&fixture.queue);
    AVPacket got;
    // The abort is checked ahead of the packets, so even a get that may block returns at once. The
    // two packets left are the start's flush and the one with payload.
    EXPECT_EQ(packet_queue_get(&fixture.queue, &got, 1, nullptr), -1);
    EXPECT_EQ(fixture.queue.nb_packets.load(), 2);  // released by destroy

    AVPacket late = payloadPacket(16);
    EXPECT_EQ(packet_queue_put(&fixture.queue, &late), -1);
    EXPECT_EQ(late.buf, nullptr);
}

TEST(PacketQueue, BlockingGetWaitsUntilAPutOrAnAbort) {
    QueueFixture fixture;
    AVPacket flush;
    ASSERT_EQ(fixture.take(&flush), 1);

    int putResult = 1;
    int abortResult = 1;
    std::thread reader([&] {
        AVPacket got;
        putResult = packet_queue_get(&fixture.queue, &got, 1, nullptr);
        if (putResult == 1) {
            EXPECT_EQ(got.size, 40);
            av_packet_unref(&got);
        }
        abortResult = packet_queue_get(&fixture.queue, &got, 1, nullptr);
    });
    AVPacket pkt = payloadPacket(40);
    ASSERT_EQ(packet_queue_put(&fixture.queue, &pkt), 0);
    // The reader takes the packet, then blocks on the empty queue until the
    // abort; the main thread waits for the first take before aborting.
    while (fixture.queue.nb_packets.load() != 0) {
        std::this_thread::yield();
    }
    packet_queue_abort(&fixture.queue);
    reader.join();
    EXPECT_EQ(putResult, 1);
    EXPECT_EQ(abortResult, -1);
}

TEST(PacketQueue, RestartAfterAbortMovesTheSerialSoOldPacketsAreStale) {
    QueueFixture fixture;
    AVPacket old = payloadPacket(10, 1);
    ASSERT_EQ(packet_queue_put(&fixture.queue, &old), 0);
    packet_queue_abort(&fixture.queue);
    // Restarting drops nothing. It queues another flush packet, which raises the serial to 2, and
    // the old nodes keep the 1 they were given. A reader comparing each serial with the queue's
    // finds the first two stale.
    packet_queue_start(&fixture.queue);
    EXPECT_EQ(fixture.queue.serial.load(), 2);

    std::vector<int> serials;
    AVPacket got;
    int serial = 0;
    while (fixture.take(&got, &serial) == 1) {
        serials.push_back(serial);
        av_packet_unref(&got);
    }
    EXPECT_EQ(serials, (std::vector<int>{1, 1, 2}));  // flush, old packet, new flush
}

// The stream thread puts numbered packets with a flush every 50; the
// decoder thread takes them in order, each with the serial of the flushes
// before it, until the end-of-stream packet.
TEST(PacketQueue, ProducerAndConsumerThreadsSeeOrderAndSerials) {
    constexpr int kPackets = 2000;
    constexpr int kFlushEvery = 50;
    QueueFixture fixture;

    std::thread producer([&] {
        for (int i = 0; i < kPackets; ++i) {
            if (i % kFlushEvery == 0) {
                EXPECT_EQ(packet_queue_put(&fixture.queue, &flush_pkt), 0);
            }
            // Size, first byte and pts all follow from i, so the consumer can work out what it
            // should get without sharing anything but the queue. The sizes run from 1 to 300, and
            // the mark wraps at 256.
            AVPacket pkt = payloadPacket(1 + i % 300, static_cast<uint8_t>(i));
            pkt.pts = i;
            EXPECT_EQ(packet_queue_put(&fixture.queue, &pkt), 0);
        }
        EXPECT_EQ(packet_queue_put_nullpacket(&fixture.queue, 0), 0);
    });

    int next = 0;
    int flushes = 0;
    bool ended = false;
    std::thread consumer([&] {
        for (;;) {
            AVPacket got;
            int serial = 0;
            if (packet_queue_get(&fixture.queue, &got, 1, &serial) != 1) {
                break;
            }
            if (got.data == flush_pkt.data) {
                ++flushes;
                continue;
            }
            if (!got.data) {
                ended = true;
                break;
            }
            EXPECT_EQ(got.pts, next);
            EXPECT_EQ(got.size, 1 + next % 300);
            EXPECT_EQ(got.data[0], static_cast<uint8_t>(next));
            // The start gives serial 1 and each flush adds one: packets 0 to 49 carry 2, packet 50
            // carries 3 and packet 1999 carries 1 + 39 + 1 = 41.
            EXPECT_EQ(serial, 1 + next / kFlushEvery + 1);
            av_packet_unref(&got);
            ++next;
        }
    });
    producer.join();
    consumer.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(next, kPackets);
    EXPECT_EQ(flushes, 1 + kPackets / kFlushEvery);
    EXPECT_EQ(fixture.queue.size.load(), 0);
}

// ---- the records ----

// A player state as the players make it: zero bytes everywhere, atomics
// included, and a clock that one thread sets while another reads it (the
// audio thread sets the audio clock, the display and the stream thread read
// it).
TEST(PlayerRecords, AZeroFilledStateHasClocksOneThreadSetsWhileAnotherReads) {
    VideoState* is = static_cast<VideoState*>(av_mallocz(sizeof(VideoState)));
    ASSERT_NE(is, nullptr);
    EXPECT_EQ(is->abort_request.load(), 0);
    EXPECT_EQ(is->audclk.pts.load(), 0.0);
    EXPECT_EQ(is->audclk.queue_serial, nullptr);
    EXPECT_EQ(is->play_view.load(), nullptr);
    is->audclk.queue_serial = &is->audioq.serial;

    constexpr int kUpdates = 5000;
    std::thread setter([is] {
        for (int i = 1; i <= kUpdates; ++i) {
            is->audclk.pts_drift = i - 0.5;
            is->audclk.last_updated = i;
            is->audclk.serial = i;
            is->audclk.pts = i;  // last: a reader that sees it sees the rest
        }
        // Raised after the last update, so the reading loop runs alongside the updates. The loop
        // may miss the final value, which is why it is checked after the join.
        is->abort_request = 1;
    });
    double lastPts = 0;
    while (!is->abort_request.load()) {
        // pts is read first, the reverse of the order in which it is written. The other fields may
        // already belong to a later update by then, hence at least and not equal.
        double pts = is->audclk.pts;
        EXPECT_GE(pts, lastPts);
        if (pts > 0) {
            EXPECT_GE(is->audclk.serial.load(), static_cast<int>(pts));
            EXPECT_GE(is->audclk.last_updated.load(), pts);
        }
        lastPts = pts;
        EXPECT_EQ(*is->audclk.queue_serial, 0);
    }
    setter.join();
    EXPECT_EQ(is->audclk.pts.load(), kUpdates);
    av_free(is);
}

// ---- frame queues ----

struct FrameQueueFixture {
    // The packet queue has to be started: the frame queue goes by its abort flag, and with a queue
    // still aborted the peeks return null.
    FrameQueueFixture(int maxSize, int keepLast) : packets(true) {
        EXPECT_EQ(frame_queue_init(&frames, &packets.queue, maxSize, keepLast), 0);
    }
    // The destructor's body runs before the members are destroyed, so the frame queue goes while
    // the packet queue it points to is still there.
    ~FrameQueueFixture() { frame_queue_destory(&frames); }

    // Writes one frame with its own picture buffer and the given pts.
    void write(double pts) {
        // The slot belongs to the writer until the push at the end. This waits for a free slot
        // when the queue is full, so a test on a single thread must not write more than fits.
        QueuedFrame* slot = frame_queue_peek_writable(&frames);
        ASSERT_NE(slot, nullptr);
        AVFrame* decoded = av_frame_alloc();
        decoded->format = AV_PIX_FMT_GRAY8;
        decoded->width = 4;
        decoded->height = 4;
        ASSERT_EQ(av_frame_get_buffer(decoded, 0), 0);
        // Moving the reference hands the picture buffer to the slot's own frame and leaves decoded
        // empty, so freeing it next does not touch the picture.
        av_frame_move_ref(slot->frame, decoded);
        av_frame_free(&decoded);
        slot->pts = pts;
        slot->serial = packets.queue.serial.load();
        frame_queue_push(&frames);
    }

    QueueFixture packets;
    FrameQueue frames;
};

TEST(FrameQueue, InitWithTwentyKeepsSixteenSlotsEachWithItsFrame) {
    // 20 is cut to the 16 slots of the array. Sixteen writes then go through on one thread; a
    // seventeenth would wait for a reader.
    FrameQueueFixture fixture(20, 0);
    EXPECT_EQ(fixture.frames.max_size, FRAME_QUEUE_SIZE);
    EXPECT_EQ(FRAME_QUEUE_SIZE, 16);
    for (int i = 0; i < FRAME_QUEUE_SIZE; ++i) {
        EXPECT_NE(fixture.frames.queue[i].frame, nullptr) << i;
    }
    for (int i = 0; i < 16; ++i) {
        fixture.write(i);
    }
    EXPECT_EQ(frame_queue_nb_remaining(&fixture.frames), 16);
}

TEST(FrameQueue, InitUsesOnlyTheRequestedSlotsAndNormalisesKeepLast) {
    FrameQueueFixture fixture(3, 7);
    EXPECT_EQ(fixture.frames.max_size, 3);
    // The 7 becomes 1: the value is a flag, and one shown frame at most is kept back.
    EXPECT_EQ(fixture.frames.keep_last, 1);
    EXPECT_EQ(fixture.frames.pktq, &fixture.packets.queue);
    EXPECT_EQ(fixture.frames.queue[3].frame, nullptr);
}

TEST(FrameQueue, InitRefusesAQueueWithoutSlots) {
    FrameQueue frames;
    EXPECT_EQ(frame_queue_init(&frames, nullptr, 0, 0), AVERROR(EINVAL));
    frame_queue_destory(&frames);  // zero-filled: nothing to do
}

TEST(FrameQueue, KeepLastHoldsTheShownFrameUntilTheNextRelease) {
    FrameQueueFixture fixture(3, 1);
    fixture.write(1.0);
    fixture.write(2.0);
    ASSERT_EQ(frame_queue_nb_remaining(&fixture.frames), 2);

    QueuedFrame* first = frame_queue_peek_readable(&fixture.frames);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pts, 1.0);
    // With keep last the first next only marks the frame as shown. It stays in its slot, so two
    // slots remain in use while the remaining count is 2 - 1 = 1, and peek now looks one slot
    // further.
    frame_queue_next(&fixture.frames);
    EXPECT_EQ(frame_queue_nb_remaining(&fixture.frames), 1);
    EXPECT_EQ(frame_queue_peek_last(&fixture.frames), first);
    EXPECT_NE(first->frame->data[0], nullptr);  // still referenced
    EXPECT_EQ(frame_queue_peek(&fixture.frames)->pts, 2.0);

    // The second next releases the frame of 1.0, and 2.0 takes its place as the last shown; it
    // still fills a slot though nothing remains to be read.
    frame_queue_next(&fixture.frames);
    EXPECT_EQ(first->frame->data[0], nullptr);  // now released
    EXPECT_EQ(frame_queue_peek_last(&fixture.frames)->pts, 2.0);
    EXPECT_EQ(frame_queue_nb_remaining(&fixture.frames), 0);
    EXPECT_EQ(frame_queue_peek_readable(&fixture.frames), nullptr);

    EXPECT_EQ(frame_queue_prev(&fixture.frames), 1);  // the last shown can be read again
    EXPECT_EQ(frame_queue_nb_remaining(&fixture.frames), 1);
    EXPECT_EQ(frame_queue_peek_readable(&fixture.frames)->pts, 2.0);
}

TEST(FrameQueue, WithoutKeepLastNextReleasesAtOnce) {
    FrameQueueFixture fixture(2, 0);
    fixture.write(5.0);
    QueuedFrame* slot = frame_queue_peek_readable(&fixture.frames);
    ASSERT_NE(slot, nullptr);
    frame_queue_next(&fixture.frames);
    // The slot itself lives in the queue's array, so the pointer stays good; only the picture it
    // referred to is released.
    EXPECT_EQ(slot->frame->data[0], nullptr);
    EXPECT_EQ(frame_queue_nb_remaining(&fixture.frames), 0);
}

TEST(FrameQueue, PeekReadableOnAnEmptyOrAbortedQueueReturnsNullAtOnce) {
    FrameQueueFixture fixture(3, 1);
    EXPECT_EQ(frame_queue_peek_readable(&fixture.frames), nullptr);
    fixture.write(1.0);
    packet_queue_abort(&fixture.packets.queue);
    EXPECT_EQ(frame_queue_peek_readable(&fixture.frames), nullptr);
}

TEST(FrameQueue, AWriterBlockedOnAFullQueueGetsNullOnceThePacketQueueIsAbortedAndSignalled) {
    FrameQueueFixture fixture(2, 0);
    fixture.write(1.0);
    fixture.write(2.0);

    QueuedFrame* got = &fixture.frames.queue[0];
    std::thread writer([&] { got = frame_queue_peek_writable(&fixture.frames); });
    // Abort first, then signal. The writer sleeps on the frame queue's condition, which aborting
    // the packet queue does not wake; after a signal sent before the abort it could find the flag
    // still clear and wait again. A writer that arrives late sees the flag and does not wait.
    packet_queue_abort(&fixture.packets.queue);
    frame_queue_signal(&fixture.frames);
    writer.join();
    EXPECT_EQ(got, nullptr);
}

TEST(FrameQueue, ReleasingASlotFreesItsSubtitleAndConvertedRectangles) {
    FrameQueueFixture fixture(SUBPICTURE_QUEUE_SIZE, 0);
    QueuedFrame* slot = frame_queue_peek_writable(&fixture.frames);
    ASSERT_NE(slot, nullptr);
    constexpr unsigned kRects = 2;
    slot->sub.num_rects = kRects;
    // The arrays and rectangles come from FFmpeg's allocator because the release frees them with
    // the matching calls. The decoded and the converted rectangles each have their own array of
    // pointers, and both have to go.
    slot->sub.rects = static_cast<AVSubtitleRect**>(av_calloc(kRects, sizeof(AVSubtitleRect*)));
    slot->subrects = static_cast<AVSubtitleRect**>(av_calloc(kRects, sizeof(AVSubtitleRect*)));
    for (unsigned i = 0; i < kRects; ++i) {
        slot->sub.rects[i] = static_cast<AVSubtitleRect*>(av_mallocz(sizeof(AVSubtitleRect)));
        slot->subrects[i] = static_cast<AVSubtitleRect*>(av_mallocz(sizeof(AVSubtitleRect)));
        slot->subrects[i]->data[0] = static_cast<uint8_t*>(av_malloc(64));
    }
    frame_queue_push(&fixture.frames);
    ASSERT_EQ(frame_queue_peek_readable(&fixture.frames), slot);
    frame_queue_next(&fixture.frames);  // the leak checker sees anything left
    EXPECT_EQ(slot->subrects, nullptr);
    EXPECT_EQ(slot->sub.num_rects, 0u);
}

TEST(FrameQueue, ReleasingASubtitleNotYetConvertedLeavesNoDanglingRectangles) {
    FrameQueueFixture fixture(SUBPICTURE_QUEUE_SIZE, 0);
    QueuedFrame* slot = frame_queue_peek_writable(&fixture.frames);
    ASSERT_NE(slot, nullptr);
    slot->sub.num_rects = 1;
    slot->sub.rects = static_cast<AVSubtitleRect**>(av_calloc(1, sizeof(AVSubtitleRect*)));
    slot->sub.rects[0] = static_cast<AVSubtitleRect*>(av_mallocz(sizeof(AVSubtitleRect)));
    // The release is called directly, with subrects still null. num_rects must be zero afterwards,
    // or a second release would walk through an array already freed.
    frame_queue_unref_item(slot);  // no converted rectangles yet
    EXPECT_EQ(slot->sub.num_rects, 0u);
}

// The decoder thread writes numbered frames into a 9-slot keep-last queue (the sample queue)
// while the audio thread reads them; the reader never blocks in the queue,
// so it waits for a push on the queue's own condition.
TEST(FrameQueue, WriterAndReaderThreadsPassEveryFrameInOrder) {
    constexpr int kFrames = 500;
    // Five hundred frames do not fit in 9 slots, so the writer depends on the reader's next calls
    // to free slots.
    FrameQueueFixture fixture(SAMPLE_QUEUE_SIZE, 1);
    FrameQueue* f = &fixture.frames;

    std::thread writer([&] {
        for (int i = 0; i < kFrames; ++i) {
            fixture.write(i);
        }
    });
    std::vector<double> seen;
    std::thread reader([&] {
        while (static_cast<int>(seen.size()) < kFrames) {
            pthread_mutex_lock(f->mutex);
            // size counts the kept frame as well, so the one already shown is taken off; with only
            // the kept frame left this is 0. Testing in a loop under the mutex means a push
            // between test and wait is not missed, and a wake without a frame is ignored.
            while (f->size - f->rindex_shown <= 0) {
                pthread_cond_wait(f->cond, f->mutex);
            }
            pthread_mutex_unlock(f->mutex);
            // Only this thread takes frames out, so a frame seen under the lock is still there for
            // the peek after it.
            QueuedFrame* slot = frame_queue_peek_readable(f);
            ASSERT_NE(slot, nullptr);
            EXPECT_NE(slot->frame->data[0], nullptr);
            seen.push_back(slot->pts);
            frame_queue_next(f);  // releases the frame kept before, keeps this one
        }
    });
    writer.join();
    reader.join();
    ASSERT_EQ(static_cast<int>(seen.size()), kFrames);
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(seen[i], i);
    }
}

}  // namespace
