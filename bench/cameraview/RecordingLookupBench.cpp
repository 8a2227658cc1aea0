// The timeline's lookups of one frame: the 100 getRecording calls that ten
// ten-minute cells make (one per one-minute line) over twelve full two-hour
// windows of one-minute recordings, with small gaps between recordings.
//
// The machine may be shared, so each run carries its own reference:
// BM_BinarySearchReference answers the same 100 seconds by a binary search
// over a sorted copy of every recording (with the same 30 s neighbour rule).
// Compare the two figures of one run, not figures across runs; the ratio
// counter of BM_GetRecording is its time over the reference's, measured in
// the same process just before.
#include "app/cameraview/RecordingLookups.h"
#include "app/cameraview/RecordingWindowList.h"
#include "engine/base/Clock.h"
#include "tests/support/RecordingSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int64_t kNow = 1'700'000'000;
constexpr int kCallsPerFrame = 100;

struct Timeline {
    tess::test::RecordingSession session; // the requests the list queues go nowhere
    RecordingTimelineStore store;
    RecordingWindowList list{store.members()};
    RecordingLookups lookups{store.members()};
    std::vector<VideoRecordData> sorted;
    std::vector<long> seconds; // the frame's 100 lookups

    Timeline() {
        tess::Clock::setManual(kNow * 1'000'000, 0);
        list.initVideoRecordIntervalList(kNow);
        for (VideoRecordIntervalData& w : store.windows) {
            for (int64_t s = w.startTime / 1000; s + 55 <= w.endTime / 1000; s += 60) {
                VideoRecordData r;
                r.startTime = s * 1000;
                r.endTime = (s + 55) * 1000;
                w.recordings.push_back(r);
                sorted.push_back(r);
            }
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const VideoRecordData& a, const VideoRecordData& b) { return a.startTime < b.startTime; });
        // Ten cells of ten one-minute lines in the middle of the list.
        const long first = static_cast<long>(std::next(store.windows.begin(), 5)->startTime / 1000 + 1800);
        for (int i = 0; i < kCallsPerFrame; ++i) {
            seconds.push_back(first + i * 60 + 30);
        }
    }

    const VideoRecordData* binarySearch(long t) const {
        auto after = std::upper_bound(sorted.begin(), sorted.end(), static_cast<int64_t>(t),
                                      [](int64_t v, const VideoRecordData& r) { return v < r.startTime / 1000; });
        if (after != sorted.begin()) {
            const VideoRecordData& before = *std::prev(after);
            if (t <= before.endTime / 1000) {
                return &before;
            }
            const int64_t gapBefore = t - before.endTime / 1000;
            const int64_t gapAfter = after != sorted.end() ? after->startTime / 1000 - t : INT64_MAX;
            if (gapBefore <= 30 || gapAfter <= 30) {
                return gapBefore <= gapAfter ? &before : &*after;
            }
        }
        return nullptr;
    }
};

Timeline& timeline() {
    static Timeline t;
    return t;
}

double referenceNanosPerFrame = 0.0;

void BM_BinarySearchReference(benchmark::State& state) {
    Timeline& t = timeline();
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
        for (long s : t.seconds) {
            benchmark::DoNotOptimize(t.binarySearch(s));
        }
        ++frames;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    referenceNanosPerFrame = std::chrono::duration<double, std::nano>(elapsed).count() / std::max<int64_t>(frames, 1);
    state.SetItemsProcessed(frames * kCallsPerFrame);
}
BENCHMARK(BM_BinarySearchReference);

void BM_GetRecording(benchmark::State& state) {
    Timeline& t = timeline();
    const auto start = std::chrono::steady_clock::now();
    int64_t frames = 0;
    int offline = 0;
    for (auto _ : state) {
        for (long s : t.seconds) {
            benchmark::DoNotOptimize(t.lookups.getRecording(s, &offline));
        }
        ++frames;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double nanos = std::chrono::duration<double, std::nano>(elapsed).count() / std::max<int64_t>(frames, 1);
    state.SetItemsProcessed(frames * kCallsPerFrame);
    if (referenceNanosPerFrame > 0.0) {
        state.counters["ratio_to_binary_search"] = nanos / referenceNanosPerFrame;
    }
}
BENCHMARK(BM_GetRecording);

} // namespace
