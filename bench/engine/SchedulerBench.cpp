// One scheduler pass with many timers and per-frame updates: the cost the
// Director pays every frame.
#include "engine/base/Scheduler.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Targets are only keys to the scheduler: plain slots are enough.
struct Load {
    explicit Load(int timers, int updates)
        : timerTargets(static_cast<size_t>(timers)), updateTargets(static_cast<size_t>(updates)) {
        scheduler = new tess::Scheduler();
        for (auto& target : timerTargets) {
            // Interval 0: every timer fires in every pass.
            scheduler->schedule([this](float dt) { sum += dt; }, &target, 0.0f, false, "tick");
        }
        int i = 0;
        for (auto& target : updateTargets) {
            // Mostly priority 0, some on either side, as screens and the
            // engine's own updates mix them.
            const int priority = (i % 10 == 0) ? -1 : (i % 10 == 1) ? 1 : 0;
            scheduler->schedulePerFrame([this](float dt) { sum += dt; }, &target, priority, false);
            ++i;
        }
        scheduler->update(kFrame); // starts the timers' clocks
    }
    ~Load() { scheduler->release(); }

    tess::Scheduler* scheduler = nullptr;
    std::vector<char> timerTargets;
    std::vector<char> updateTargets;
    double sum = 0.0;
};

void runFrames(benchmark::State& state, int timers, int updates) {
    Load load(timers, updates);
    for (auto _ : state) {
        load.scheduler->update(kFrame);
    }
    benchmark::DoNotOptimize(load.sum);
    state.SetItemsProcessed(state.iterations() * (timers + updates));
}

void BM_FrameOf10kTimersAnd10kUpdates(benchmark::State& state) {
    runFrames(state, 10000, 10000);
}
BENCHMARK(BM_FrameOf10kTimersAnd10kUpdates)->Unit(benchmark::kMicrosecond);

void BM_FrameOf10kTimers(benchmark::State& state) {
    runFrames(state, 10000, 0);
}
BENCHMARK(BM_FrameOf10kTimers)->Unit(benchmark::kMicrosecond);

void BM_FrameOf10kUpdates(benchmark::State& state) {
    runFrames(state, 0, 10000);
}
BENCHMARK(BM_FrameOf10kUpdates)->Unit(benchmark::kMicrosecond);

// A frame in which 100 functions arrive from another thread's queue.
void BM_FrameDrainingTheMainThreadQueue(benchmark::State& state) {
    tess::Scheduler* scheduler = new tess::Scheduler();
    int ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            scheduler->performFunctionInMainThread([&ran]() { ++ran; });
        }
        scheduler->update(kFrame);
    }
    benchmark::DoNotOptimize(ran);
    scheduler->release();
}
BENCHMARK(BM_FrameDrainingTheMainThreadQueue)->Unit(benchmark::kMicrosecond);

} // namespace
