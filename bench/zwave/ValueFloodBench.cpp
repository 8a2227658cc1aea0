// A flood of Z-Wave value pushes against the main thread and the memory
// that waits for it: what a sender that outruns the main thread (anyone on
// the TCP path, copying one of the hub's pushes) costs.
//
// BM_DrainOneTick: the pushes of one tenth of a second, then the bus's
// drain on the main thread, the Z-Wave model of 64 devices listening (the
// value stored, its log line). The reference is the first argument, 100 a
// tick: a steady 1,000 a second. Read the drain of 1,000 and 10,000 a tick
// (10,000 and 100,000 a second) against it: a bounded bus costs the main
// thread about its fold mark's frames a tick, whatever comes.
//
// BM_MainThreadStalled: the main thread takes nothing while the pushes of
// a whole flood arrive (40 s at 10,000 a second), against what waits for
// one tick of the steady 1,000 a second (100 pushes); `held_MB` is what the
// allocator holds for them when the drain comes, `queued` the frames
// waiting. With 1 address the
// pushes are copies of one; with 10,000 every push names another value,
// which only the bus's count and byte bounds hold.
//
// The model logs each value it takes; those lines are written nowhere
// while each measure runs (LogAside).
#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/RecordingSession.h"
#include "bench/LogAside.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kDevices = 64;

std::string valuePush(int64_t address, int64_t value) {
    MYJson::Value push(MYJson::objectValue);
    push["type"] = 2;
    push["addrId"] = 3001;
    MYJson::Value& data = push["data"];
    data["homeId"] = 0xC0FFEE;
    data["nodeId"] = static_cast<int>(2 + address % kDevices);
    data["instance"] = 1;
    data["classId"] = 37;
    data["index"] = static_cast<int>(address / kDevices);
    data["label"] = "Switch";
    data["type"] = 0;
    data["value"] = static_cast<int>(value % 2);
    return QelUtils::getFastString(push);
}

// The pushes a flood sends, `addresses` values over and over.
std::vector<std::string> flood(int64_t pushes, int64_t addresses) {
    std::vector<std::string> payloads;
    payloads.reserve(static_cast<size_t>(pushes));
    for (int64_t i = 0; i < pushes; ++i) {
        payloads.push_back(valuePush(i % addresses, i / addresses));
    }
    return payloads;
}

struct Home {
    Home() {
        MYJson::Value list(MYJson::arrayValue);
        for (int i = 0; i < kDevices; ++i) {
            list.append(zwavetest::deviceObject(100000 + static_cast<uint32_t>(i), 2 + static_cast<uint32_t>(i)));
        }
        scoped.model.initDeviceList(list);
    }
    void push(const std::string& payload) {
        bus.pushNetworkRecData(EventCustonServerFrame::CRYPTO_AES, 1, 3001, 1001, FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ,
                               payload);
    }
    tess::test::RecordingSession session;
    qel::EventCustonListenerManager bus{nullptr}; // drained by hand
    zwavetest::ScopedModel scoped{&bus};
};

double heldMegabytes() {
    return static_cast<double>(mallinfo2().uordblks) / (1 << 20);
}

void BM_DrainOneTick(benchmark::State& state) {
    const tess::bench::LogAside logAside;
    Home home;
    const std::vector<std::string> payloads = flood(state.range(0), state.range(1));
    size_t queued = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const std::string& payload : payloads) {
            home.push(payload);
        }
        queued = home.bus.queuedCount();
        state.ResumeTiming();
        home.bus.update(0.1f);
    }
    state.counters["queued"] = static_cast<double>(queued);
}
BENCHMARK(BM_DrainOneTick)
    ->ArgNames({"per_tick", "addresses"})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100, 64})
    ->Args({1000, 64})
    ->Args({10000, 64})
    ->Unit(benchmark::kMillisecond);

void BM_MainThreadStalled(benchmark::State& state) {
    const tess::bench::LogAside logAside;
    Home home;
    const int64_t pushes = state.range(0);
    const int64_t addresses = state.range(1);
    double held = 0;
    size_t queued = 0;
    for (auto _ : state) {
        const double before = heldMegabytes();
        for (int64_t i = 0; i < pushes; ++i) {
            home.push(valuePush(i % addresses, i / addresses));
        }
        held = heldMegabytes() - before;
        queued = home.bus.queuedCount();
        state.PauseTiming();
        home.bus.update(0.1f);
        state.ResumeTiming();
    }
    state.counters["held_MB"] = held;
    state.counters["queued"] = static_cast<double>(queued);
}
BENCHMARK(BM_MainThreadStalled)
    ->ArgNames({"pushes", "addresses"})
    ->Args({100, 1})
    ->Args({400000, 1})
    ->Args({400000, 10000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
