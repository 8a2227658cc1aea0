// Writing one clip through the hub's recording store (a 1080p H.264
// stream's records from gst-launch-1.0, a key frame every 25, enciphered
// beforehand as a recording client hands them over: each key frame's record
// as one unit, the records after it as one chain), from the cache file's
// creation to its sealed head and its move to the storage folder; beside a
// plain sequential fwrite of the same bytes into a file of the same folder,
// in the same run. Figures: bytes per second of clip data.
#include "app/hub/store/RecordingStore.h"
#include "app/recordings/ClipLayout.h"
#include "tests/support/media/ClipPackets.h"
#include "tests/support/media/MediaReference.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What the stores save (settings, keys, clips) goes to a home of the
// program's own, never to the user's.
const std::string& benchHome = tess::test::useScratchHome("tess-hub-bench");

const std::string kServerKey = "0123456789abcdef";
const std::string kCameraKey = "fedcba9876543210";
constexpr uint32_t kCamera = 7;

struct Piece {
    bool key = false;
    uint32_t time = 0;
    std::string data;
};

struct Stream {
    std::string folder;
    t_VideoHeader header{};
    std::string extradata;
    std::vector<Piece> pieces;
    int64_t bytes = 0;
};

Stream loadStream() {
    Stream stream;
    stream.folder = tess::test::scratchFolder("tess-clipwrite-bench");
    if (stream.folder.empty()) {
        return stream;
    }
    const std::string path = stream.folder + "/clip.mp4";
    tess::test::media::ClipSpec spec;
    spec.width = 1920;
    spec.height = 1080;
    spec.videoFrames = 100;
    spec.keyFrameInterval = 25;
    spec.audio = false;
    tess::test::media::ClipPackets clip;
    if (!tess::test::media::makeClip(spec, path) || !tess::test::media::demuxClip(path, &clip, 1000)) {
        return stream;
    }
    std::remove(path.c_str());
    stream.header = clip.header;
    stream.extradata = clip.videoExtradata;
    std::string rest;
    auto flushRest = [&] {
        if (!rest.empty()) {
            stream.pieces.push_back({false, 0, cliplayout::encryptUnit(kCameraKey, rest)});
            rest.clear();
        }
    };
    for (const tess::test::media::ClipPacket& packet : clip.packets) {
        const std::string record = cliplayout::buildRecord(0x80 | packet.flags, packet.time, packet.payload);
        if (packet.flags & kVideoPacketKeyFrame) {
            flushRest();
            stream.pieces.push_back({true, packet.time, cliplayout::encryptUnit(kCameraKey, record)});
        } else {
            rest += record;
        }
    }
    flushRest();
    for (const Piece& piece : stream.pieces) {
        stream.bytes += static_cast<int64_t>(piece.data.size());
    }
    return stream;
}

const Stream& stream() {
    static const Stream loaded = loadStream();
    return loaded;
}

void BM_StoreWritesClip(benchmark::State& state) {
    const Stream& s = stream();
    if (s.pieces.empty()) {
        state.SkipWithError("no clip from gst-launch-1.0");
        return;
    }
    tess::test::RecordingSession session; // the upload reports stay here
    hub::LocalStorage store(s.folder + "/");
    if (!store.setKey(kServerKey, kCameraKey)) {
        state.SkipWithError("keys refused");
        return;
    }
    for (auto _ : state) {
        bool ok = store.createCacheFile(kCamera, s.header, s.extradata);
        for (const Piece& piece : s.pieces) {
            ok = store.appendCacheFile(kCamera, piece.key, piece.time, piece.data) && ok;
        }
        store.saveCacheToLocalStorage(kCamera, true);
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("a piece was refused");
        }
        for (const auto& entry : std::filesystem::directory_iterator(store.storagePath())) {
            std::filesystem::remove(entry.path());
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
    state.counters["clip_bytes"] = static_cast<double>(s.bytes);
    state.counters["pieces"] = static_cast<double>(s.pieces.size());
}
BENCHMARK(BM_StoreWritesClip)->Unit(benchmark::kMillisecond);

void BM_PlainSequentialWrite(benchmark::State& state) {
    const Stream& s = stream();
    if (s.pieces.empty()) {
        state.SkipWithError("no clip from gst-launch-1.0");
        return;
    }
    std::filesystem::create_directories(s.folder + "/cache");
    const std::string path = s.folder + "/cache/plain.bin";
    for (auto _ : state) {
        FILE* file = fopen(path.c_str(), "wb");
        for (const Piece& piece : s.pieces) {
            fwrite(piece.data.data(), 1, piece.data.size(), file);
        }
        fclose(file);
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_PlainSequentialWrite)->Unit(benchmark::kMillisecond);

} // namespace
