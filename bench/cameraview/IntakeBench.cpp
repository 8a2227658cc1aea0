// The camera view's live intake: decrypting a stream under the camera key,
// cutting it into packet records and queueing them as packets, per byte of
// stream, for several run sizes.
//
// The machine may be shared, so each run carries its own references over
// the same bytes: BM_RawAesDecrypt (one EVP AES-128-CBC context kept across
// iterations) and BM_OpensslSpeed, which runs `openssl speed -evp
// aes-128-cbc -decrypt` for the same block size and reports its bytes per
// second. Compare the intake with these, not with figures from another run.
#include "app/video/StreamIntake.h"
#include "app/common/Crypto.h"
#include "app/video/MemoryInput.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kCameraKey("0123456789abcdef", 16);
constexpr size_t kStreamBytes = 1 << 20;
constexpr size_t kPayloadBytes = 1400; // a typical video packet of a camera stream

std::string plainStream() {
    std::string stream;
    uint32_t time = 0;
    while (stream.size() + kVideoPacketHeaderSize + kPayloadBytes <= kStreamBytes) {
        const uint8_t flags = stream.empty() ? 0x82 : 0x80;
        stream += static_cast<char>(flags);
        for (uint32_t value : {time, static_cast<uint32_t>(kPayloadBytes)}) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                stream += static_cast<char>((value >> shift) & 0xff);
            }
        }
        stream.append(kPayloadBytes, static_cast<char>('a' + time % 26));
        time += 40;
    }
    stream.append(kStreamBytes - stream.size(), '\0');
    return stream;
}

const std::string& cipherStream() {
    static const std::string cipher = [] {
        unsigned char iv[16] = {0};
        return EncodeCBCAES(kCameraKey, plainStream(), iv);
    }();
    return cipher;
}

// Decrypt, cut and queue: each record becomes a packet with its own copy of
// the payload, taken out again as a player would.
void BM_IntakeDecryptCutQueue(benchmark::State& state) {
    const size_t runSize = static_cast<size_t>(state.range(0));
    const std::string& cipher = cipherStream();
    std::vector<std::string> runs;
    for (size_t at = 0; at < cipher.size(); at += runSize) {
        runs.push_back(cipher.substr(at, runSize));
    }
    std::list<t_VideoPacket> queue;
    size_t packets = 0;
    const auto sink = [&](const std::string& record, bool) {
        t_VideoPacket packet;
        if (video_parse_packet(reinterpret_cast<const uint8_t*>(record.data()), record.size(), &packet) > 0) {
            queue.push_back(packet);
            ++packets;
        }
        while (queue.size() > 300) {
            std::free(queue.front().data);
            queue.pop_front();
        }
    };
    for (auto _ : state) {
        streamintake::StreamIntake intake;
        for (const std::string& run : runs) {
            intake.push(kCameraKey, run, false, sink);
        }
        for (t_VideoPacket& packet : queue) {
            std::free(packet.data);
        }
        queue.clear();
    }
    if (packets == 0) {
        state.SkipWithError("no packet came out of the intake");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(cipher.size()));
}

void BM_RawAesDecrypt(benchmark::State& state) {
    const size_t length = static_cast<size_t>(state.range(0));
    const std::string input = cipherStream().substr(0, length);
    std::string output(length + 16, '\0');
    const unsigned char zeroVector[16] = {0};
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(kCameraKey.data()), zeroVector) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        state.SkipWithError("no AES context");
        return;
    }
    for (auto _ : state) {
        int written = 0;
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(&output[0]), &written,
                          reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(length));
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
}

// The openssl program's own figure for the block size, in bytes per second
// (its machine-readable "+F:" line); the iteration count means nothing.
void BM_OpensslSpeed(benchmark::State& state) {
    const std::string bytes = std::to_string(state.range(0));
    double perSecond = 0;
    for (auto _ : state) {
        std::vector<std::string> args = {"openssl", "speed", "-evp", "aes-128-cbc", "-decrypt",
                                         "-bytes", bytes, "-seconds", "1", "-mr"};
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(&arg[0]);
        }
        argv.push_back(nullptr);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const int spawned = posix_spawnp(&child, "openssl", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        std::string output;
        char chunk[4096];
        ssize_t got;
        while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0) {
            output.append(chunk, static_cast<size_t>(got));
        }
        close(pipeEnds[0]);
        int status = 0;
        if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("openssl speed did not run");
            return;
        }
        const size_t figure = output.rfind(":AES-128-CBC:");
        if (figure == std::string::npos) {
            state.SkipWithError("no figure in the output of openssl speed");
            return;
        }
        perSecond = std::strtod(output.c_str() + figure + std::strlen(":AES-128-CBC:"), nullptr);
    }
    state.counters["openssl_bytes_per_second"] = perSecond;
}

} // namespace

BENCHMARK(BM_IntakeDecryptCutQueue)->Arg(1024)->Arg(16384)->Arg(65536);
BENCHMARK(BM_RawAesDecrypt)->Arg(1024)->Arg(16384)->Arg(65536);
BENCHMARK(BM_OpensslSpeed)->Arg(16384)->Iterations(1)->Unit(benchmark::kMillisecond);
