// The Z-Wave model's intake of an account's devices: a sign-in reply of
// 300 or 3,000 devices taken in from its frame (parse, controllers, the
// device list in the order a person sees it, the two catalogue requests),
// and the device list alone taken from an array already parsed.
//
// The machine may be shared, so each run carries its own reference:
// BM_ParseSignInReply parses the same reply text, the part of a sign-in
// that cannot cost less than the reply's size. Read the intake's
// "per_device" figure against the reference's, and the 3,000 against the
// 300 of the same run: a linear intake costs about the same per device at
// both sizes.
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/RecordingSession.h"
#include "bench/LogAside.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// A third of the devices on a second hub, as an account of several homes.
MYJson::Value deviceList(int64_t devices) {
    MYJson::Value list(MYJson::arrayValue);
    for (int64_t i = 0; i < devices; ++i) {
        const uint32_t id = 100000 + static_cast<uint32_t>(i);
        MYJson::Value device = zwavetest::deviceObject(id, 2 + static_cast<uint32_t>(i % 230));
        if (i % 3 == 2) {
            device["addr_id"] = 3002;
        }
        list.append(device);
    }
    return list;
}

std::string signInReply(int64_t devices) {
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["zwaveControllerList"].append(zwavetest::controllerObject(9001, 3001, 0xC0FFEE, "Hall hub"));
    reply["zwaveControllerList"].append(zwavetest::controllerObject(9002, 3002, 0xBEEF, "Cabin hub"));
    reply["zwaveDeviceList"] = deviceList(devices);
    return QelUtils::getFastString(reply);
}

void perDevice(benchmark::State& state) {
    state.counters["per_device"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

void BM_ParseSignInReply(benchmark::State& state) {
    const tess::bench::LogAside logAside;
    const std::string reply = signInReply(state.range(0));
    for (auto _ : state) {
        MYJson::Value parsed = QelUtils::getJsonFromString(reply);
        benchmark::DoNotOptimize(parsed);
    }
    perDevice(state);
}
BENCHMARK(BM_ParseSignInReply)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_SignInReplyIntake(benchmark::State& state) {
    const tess::bench::LogAside logAside;
    tess::test::RecordingSession session; // the catalogue requests go here
    zwavetest::ScopedModel scoped;
    const std::string reply = signInReply(state.range(0));
    for (auto _ : state) {
        scoped.deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, reply);
        state.PauseTiming();
        if (scoped.model.deviceList().size() != static_cast<size_t>(state.range(0))) {
            state.SkipWithError("not every device was taken in");
        }
        session.clear();
        state.ResumeTiming();
    }
    perDevice(state);
}
BENCHMARK(BM_SignInReplyIntake)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_InitDeviceList(benchmark::State& state) {
    const tess::bench::LogAside logAside;
    tess::test::RecordingSession session;
    zwavetest::ScopedModel scoped;
    const MYJson::Value list = deviceList(state.range(0));
    for (auto _ : state) {
        scoped.model.clear();
        scoped.model.initDeviceList(list);
    }
    if (scoped.model.deviceList().size() != static_cast<size_t>(state.range(0))) {
        state.SkipWithError("not every device was taken in");
    }
    perDevice(state);
}
BENCHMARK(BM_InitDeviceList)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
