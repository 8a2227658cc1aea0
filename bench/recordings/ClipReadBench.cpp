// Deciphering and cutting one 70-second clip: the ranged reader on a clip
// in this computer's store (the hub's recording store itself, over a file
// of a temporary storage folder that the page cache holds after its first
// read), from start to its last record and its end, beside a bare OpenSSL
// EVP AES-128-CBC decryption of the same clip's data area in the same run.
// Each iteration times the reader and both references one after the other
// in this thread's CPU time (the machine is shared: wall time would count
// the other programs' turns), then reads the clip once more through a store
// whose calls are timed. Counters, means per clip:
// - reader_ms: the reader's whole play, from its making to its end (the
//   ranges it held let go), the store's reads included, on the store
//   itself: the timed read's clock readings (a system call each, four a
//   range) stay out of it;
//   store_ms: the time spent inside the store (its calls and its reads of
//   the ranges it handed over), from the timed read; own_ms the rest of
//   reader_ms, the reader's planning, deciphering, cutting and handing out.
// - evp_ms: the bare decryption; copy_and_evp_ms: one copy of the data
//   area followed by the same decryption.
// - ratio_own_to_evp (own_ms / evp_ms), ratio_to_evp (reader_ms / evp_ms)
//   and ratio_to_copy_and_evp (reader_ms / copy_and_evp_ms).
//
// The clip: per second one 24 KB key frame, 24 video frames of 2 KB and 16
// audio frames of 256 bytes (about 5 MB in all).
//
// The reader logs about 26 lines a play (the clip's head, one line a
// range); they are formatted as in the program but written nowhere, so the
// figures do not depend on where the benchmark's output goes.
#include "app/hub/store/RecordingStore.h"
#include "app/recordings/ClipLayout.h"
#include "app/recordings/NetCameraFileService.h"
#include "app/recordings/RecordingHooks.h"
#include "bench/LogAside.h"
#include "engine/base/AutoreleasePool.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kServerKey = "0123456789abcdef";
constexpr const char* kCameraKey = "fedcba9876543210";
constexpr uint32_t kOwnAddress = 5;
constexpr int kSeconds = 70;

std::string payload(size_t n, uint32_t seed) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>(((i + seed) * 2654435761u) >> 24);
    }
    return bytes;
}

struct Clip {
    Clip() {
        t_VideoHeader header{};
        header.time_base = 1000;
        header.length = kSeconds;
        std::string data;
        for (uint32_t s = 0; s < kSeconds; ++s) {
            const uint32_t base = s * 1000;
            const std::string key =
                cliplayout::encryptUnit(kCameraKey, cliplayout::buildRecord(0x82, base, payload(24 * 1024, s)));
            std::string others;
            for (uint32_t f = 1; f < 25; ++f) {
                others += cliplayout::buildRecord(0x80, base + f * 40, payload(2048, s * 100 + f));
                if (f % 3 == 0) {
                    others += cliplayout::buildRecord(0x81, base + f * 40, payload(256, s * 100 + f + 50));
                }
            }
            header.key_offset[s] = static_cast<uint32_t>(data.size());
            header.key_size[s] = static_cast<uint32_t>(key.size());
            data += key + cliplayout::encryptUnit(kCameraKey, others);
        }
        dataArea = data;
        bytes = cliplayout::encodeClipHead(header, "video", "audio", kServerKey) + data;
    }
    std::string bytes;
    std::string dataArea;
};

const Clip& clip() {
    static const Clip instance;
    return instance;
}

// This thread's CPU time so far.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The recording store, its calls timed.
class TimedStore : public LocalStorageReader {
public:
    explicit TimedStore(LocalStorageReader& store) : m_store(store) {}
    LocalStorageRead getStorage(const std::string& fileName, int64_t offset, int64_t length) override {
        const double start = threadSeconds();
        LocalStorageRead read = m_store.getStorage(fileName, offset, length);
        seconds += threadSeconds() - start;
        return read;
    }
    LocalStorageRange getStorageRange(const std::string& fileName, int64_t offset, int64_t length) override {
        const double start = threadSeconds();
        LocalStorageRange range = m_store.getStorageRange(fileName, offset, length);
        // A range read later is read by the store too.
        if (range.readInto) {
            range.readInto = [this, read = std::move(range.readInto)](char* buffer) {
                const double from = threadSeconds();
                const size_t got = read(buffer);
                seconds += threadSeconds() - from;
                return got;
            };
        }
        seconds += threadSeconds() - start;
        return range;
    }
    double seconds = 0;

private:
    LocalStorageReader& m_store;
};

// The reference: one EVP decryption of the data area from a zero vector.
size_t evpDecrypt(const std::string& data, std::string& out) {
    static const unsigned char iv[16] = {};
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    out.resize(data.size() + 16);
    int written = 0;
    EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(kCameraKey), iv);
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(&out[0]), &written,
                      reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    EVP_CIPHER_CTX_free(context);
    return static_cast<size_t>(written);
}

void BM_EvpDecryptDataArea(benchmark::State& state) {
    const std::string& data = clip().dataArea;
    std::string out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evpDecrypt(data, out));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_EvpDecryptDataArea)->Unit(benchmark::kMillisecond);

void BM_ReaderDecryptsAndCutsAClip(benchmark::State& state) {
    const tess::bench::LogAside logAside;
    clip(); // made before the first timed read
    const std::string folder = tess::test::scratchFolder("tess-clipread-bench");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    size_t records = 0;
    size_t clips = 0;
    double readerSeconds = 0;
    double evpSeconds = 0;
    double copyAndEvpSeconds = 0;
    double storeSeconds = 0;
    {
        hub::LocalStorage store(std::string(folder) + "/");
        std::ofstream(store.storagePath() + "/clip.fm", std::ios::binary) << clip().bytes;
        TimedStore timed(store);
        const std::string host =
            std::string("http://") + kDefaultLocalStorageHost + ":" + std::to_string(kOwnAddress);
        // One whole play of the clip through `reader`; the records handed out.
        const auto play = [&host](LocalStorageReader& reader) {
            setLocalStorageReader(&reader);
            size_t handedOut = 0;
            {
                tess::AutoreleasePool pool;
                NetCameraFileV3* source =
                    NetCameraFileV3::createFile(host, "/clip.fm", kOwnAddress, kServerKey, kCameraKey, 0, 0, false);
                source->start(0, 0, nullptr);
                std::string packet;
                while (source->getPacket(packet) == GetPacket_Success) {
                    ++handedOut;
                }
            } // the reader ends here, and the ranges it held with it
            setLocalStorageReader(nullptr);
            return handedOut;
        };
        std::string reference;
        for (auto _ : state) {
            const double start = threadSeconds();
            records = play(store);
            const double read = threadSeconds();
            benchmark::DoNotOptimize(evpDecrypt(clip().dataArea, reference));
            const double done = threadSeconds();
            // The second reference: the bytes copied once, as a store that
            // reads its file into fresh memory hands them over, then
            // deciphered.
            {
                const std::string handed = clip().dataArea.substr(0);
                benchmark::DoNotOptimize(evpDecrypt(handed, reference));
            }
            const double copied = threadSeconds();
            if (play(timed) != records) {
                records = 0; // the two plays must agree
            }
            readerSeconds += read - start;
            evpSeconds += done - read;
            copyAndEvpSeconds += copied - done;
            ++clips;
            state.SetIterationTime(read - start);
        }
        storeSeconds = timed.seconds;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (records == 0 || clips == 0) {
        state.SkipWithError("the reader handed out no record");
        return;
    }
    state.counters["records"] = static_cast<double>(records);
    const double clipCount = static_cast<double>(clips);
    state.counters["reader_ms"] = 1000 * readerSeconds / clipCount;
    state.counters["store_ms"] = 1000 * storeSeconds / clipCount;
    state.counters["own_ms"] = 1000 * (readerSeconds - storeSeconds) / clipCount;
    state.counters["evp_ms"] = 1000 * evpSeconds / clipCount;
    state.counters["copy_and_evp_ms"] = 1000 * copyAndEvpSeconds / clipCount;
    state.counters["ratio_own_to_evp"] = evpSeconds > 0 ? (readerSeconds - storeSeconds) / evpSeconds : 0;
    state.counters["ratio_to_evp"] = evpSeconds > 0 ? readerSeconds / evpSeconds : 0;
    state.counters["ratio_to_copy_and_evp"] = copyAndEvpSeconds > 0 ? readerSeconds / copyAndEvpSeconds : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * clip().bytes.size()));
}
BENCHMARK(BM_ReaderDecryptsAndCutsAClip)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
