// Repacketing and enciphering a 1080p H.264 stream through the shared
// stream packing (records built from a gst-launch-1.0 clip's packets, key
// frames in chains of their own, cipher text handed to a send step that
// keeps its size), beside a bare OpenSSL EVP AES-128-CBC encryption of the
// same record bytes in the same run. Figures: bytes per second of records.
#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/hub/stream/StreamPacker.h"
#include "app/video/StreamRecords.h"
#include "tests/support/media/MediaReference.h"
#include "tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// What the stores save (settings, keys, clips) goes to a home of the
// program's own, never to the user's.
const std::string& benchHome = tess::test::useScratchHome("tess-hub-bench");

// Sixteen characters, the exact length of an AES-128 key: the EVP reference reads these bytes
// directly, and the packer's side gets the same string through AccountData.
constexpr const char* kCameraKey = "fedcba9876543210";

struct Record {
    bool key = false;
    std::string bytes; // 9-byte header, then the payload
};

// Returns an empty list when the folder, the clip or the demuxer's open fails; the benchmarks take
// that as "no clip" and skip.
std::vector<Record> loadRecords() {
    const std::string folder = tess::test::scratchFolder("tess-packer-bench");
    if (folder.empty()) {
        return {};
    }
    const std::string path = std::string(folder) + "/clip.ts";
    tess::test::media::ClipSpec spec;
    spec.container = tess::test::media::Container::Ts;
    spec.width = 1920;
    spec.height = 1080;
    // A key interval of 25 over 100 frames asks for key frames around 0, 25, 50 and 75, so both
    // branches of the packing loop get work.
    spec.videoFrames = 100;
    spec.keyFrameInterval = 25;
    spec.audio = false;
    std::vector<Record> records;
    AVFormatContext* input = nullptr;
    if (tess::test::media::makeClip(spec, path) && avformat_open_input(&input, path.c_str(), nullptr, nullptr) == 0) {
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            Record record;
            record.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            record.bytes.push_back(static_cast<char>(record.key ? 0x82 : 0x80));
            // MPEG-TS timestamps tick at 90 kHz, so dividing by 90 gives milliseconds: 3600 ticks
            // become 40.
            record.bytes += QelUtils::uint32ToNetworkString(static_cast<uint32_t>(packet->pts / 90));
            record.bytes += QelUtils::uint32ToNetworkString(static_cast<uint32_t>(packet->size));
            record.bytes.append(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
            records.push_back(std::move(record));
            // The payload was copied above, so the packet's buffer can be released before the next
            // read reuses the packet.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&input);
    }
    // The clip has to go first, since rmdir removes only an empty folder.
    std::remove(path.c_str());
    rmdir(folder.c_str());
    return records;
}

const std::vector<Record>& records() {
    // Built on the first call and kept for the process, so both benchmarks work on identical
    // bytes; an empty result is kept too.
    static const std::vector<Record> all = loadRecords();
    return all;
}

int64_t totalBytes() {
    int64_t total = 0;
    for (const Record& record : records()) {
        total += static_cast<int64_t>(record.bytes.size());
    }
    return total;
}

void BM_StreamPacker(benchmark::State& state) {
    AccountData::getInstance()->setCameraKey(kCameraKey);
    // This first call also builds the clip ahead of the timed loop.
    if (records().empty()) {
        state.SkipWithError("no clip");
        return;
    }
    size_t sent = 0;
    StreamPacker packer([&sent](const std::string& cipher) {
        sent += cipher.size();
        return true;
    });
    for (auto _ : state) {
        for (const Record& record : records()) {
            if (record.key) {
                // Resetting on both sides keeps the key record's chain apart from the records
                // before and after it.
                packer.resetIV();
                (void)packer.pushVideoPackData(record.bytes);
                packer.resetIV();
            } else if (!packer.pushVideoPackData(record.bytes)) {
                state.SkipWithError("push refused");
                return;
            }
        }
        // No chain is carried over into the next iteration.
        packer.resetIV();
    }
    benchmark::DoNotOptimize(sent);
    state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_StreamPacker)->Unit(benchmark::kMillisecond);

void BM_EvpAesCbcReference(benchmark::State& state) {
    if (records().empty()) {
        state.SkipWithError("no clip");
        return;
    }
    std::string all;
    for (const Record& record : records()) {
        all += record.bytes;
    }
    // Rounds up to whole AES blocks: 100 bytes become 112, while 112 stay 112. With padding off, a
    // partial last block would stay in the context unwritten.
    all.resize((all.size() + 15) / 16 * 16, '\0');
    std::string out(all.size() + 16, '\0');
    const unsigned char iv[16] = {};
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int written = 0;
        // Initialising inside the loop restarts the chain from the same vector each time, so key
        // setup is part of the measured time.
        EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(kCameraKey), iv);
        EVP_CIPHER_CTX_set_padding(context, 0);
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(&out[0]), &written,
                          reinterpret_cast<const unsigned char*>(all.data()), static_cast<int>(all.size()));
        benchmark::DoNotOptimize(written);
    }
    EVP_CIPHER_CTX_free(context);
    // Counts the records without the zero fill, the same total as the packer's figure, so the two
    // rates compare directly.
    state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_EvpAesCbcReference)->Unit(benchmark::kMillisecond);

} // namespace
