// The player's packet queue against a mutex-guarded std::deque of the same
// packets, in the same run (the machine may be shared: compare the two
// lines of one run, not figures from another). Items are packets.
//
// - PutThenGet: one thread puts a batch of N packets, then takes them all
//   back (the stream thread running ahead of the decoder).
// - TwoThreads: a producer thread puts N packets while the benchmark thread
//   takes them with a blocking get (the real shape: stream thread and
//   decoder thread).
// The packets carry real reference-counted payloads; both queues move them
// by value, so no payload is copied and the same packets go round again.
#include "app/video/PlayerQueues.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kPayloadBytes = 1400;

std::vector<AVPacket> makePackets(int count) {
    std::vector<AVPacket> packets(static_cast<size_t>(count));
    for (AVPacket& pkt : packets) {
        std::memset(&pkt, 0, sizeof pkt);
        if (av_new_packet(&pkt, kPayloadBytes) != 0) {
            return {};
        }
    }
    return packets;
}

void releasePackets(std::vector<AVPacket>& packets) {
    for (AVPacket& pkt : packets) {
        av_packet_unref(&pkt);
    }
}

// The reference: the same FIFO contract over std::deque and std::mutex.
class DequeQueue {
public:
    void put(const AVPacket& pkt) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            packets_.push_back(pkt);
        }
        ready_.notify_one();
    }
    bool get(AVPacket* pkt, bool block) {
        std::unique_lock<std::mutex> hold(mutex_);
        if (block) {
            ready_.wait(hold, [this] { return !packets_.empty(); });
        } else if (packets_.empty()) {
            return false;
        }
        *pkt = packets_.front();
        packets_.pop_front();
        return true;
    }

    bool ok = true;

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<AVPacket> packets_;
};

struct PlayerQueue {
    PlayerQueue() {
        ok = packet_queue_init(&queue) == 0;
        if (ok) {
            packet_queue_start(&queue);
            AVPacket flush;
            packet_queue_get(&queue, &flush, 0, nullptr);
        }
    }
    ~PlayerQueue() { packet_queue_destroy(&queue); }
    void put(AVPacket& pkt) { packet_queue_put(&queue, &pkt); }
    bool get(AVPacket* pkt, bool block) { return packet_queue_get(&queue, pkt, block ? 1 : 0, nullptr) == 1; }

    PacketQueue queue;
    bool ok = false;
};

template <typename Queue>
void putThenGet(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<AVPacket> packets = makePackets(count);
    Queue queue;
    if (!queue.ok || packets.empty()) {
        state.SkipWithError("the queue or the packets could not be made");
        return;
    }
    for (auto _ : state) {
        for (AVPacket& pkt : packets) {
            queue.put(pkt);
        }
        for (AVPacket& pkt : packets) {
            if (!queue.get(&pkt, false)) {
                state.SkipWithError("a packet went missing");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    releasePackets(packets);
}

template <typename Queue>
void twoThreads(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<AVPacket> packets = makePackets(count);
    std::vector<AVPacket> taken(packets.size());
    Queue queue;
    if (!queue.ok || packets.empty()) {
        state.SkipWithError("the queue or the packets could not be made");
        return;
    }
    for (auto _ : state) {
        std::thread producer([&] {
            for (AVPacket& pkt : packets) {
                queue.put(pkt);
            }
        });
        for (AVPacket& pkt : taken) {
            queue.get(&pkt, true);
        }
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * count);
    releasePackets(packets);  // `taken` holds copies of the same references
}

void BM_PacketQueuePutThenGet(benchmark::State& state) { putThenGet<PlayerQueue>(state); }
void BM_DequePutThenGet(benchmark::State& state) { putThenGet<DequeQueue>(state); }
void BM_PacketQueueTwoThreads(benchmark::State& state) { twoThreads<PlayerQueue>(state); }
void BM_DequeTwoThreads(benchmark::State& state) { twoThreads<DequeQueue>(state); }

BENCHMARK(BM_PacketQueuePutThenGet)->Arg(1)->Arg(64)->Arg(1024);
BENCHMARK(BM_DequePutThenGet)->Arg(1)->Arg(64)->Arg(1024);
BENCHMARK(BM_PacketQueueTwoThreads)->Arg(1024)->UseRealTime();
BENCHMARK(BM_DequeTwoThreads)->Arg(1024)->UseRealTime();

}  // namespace
