// Server frames built and cut back out, per crypto byte: RSA (0xFF) with a
// 1024-bit server key, AES (0xFE) with a 16-byte account key, plain (0xFD).
// Items are frames; bytes are payload bytes. The parser never opens RSA
// bodies (it skips them), so the RSA decode is the server's side: the fake
// back end's raw private-key decryption of the same body.
//
// The machine may be shared, so each run carries its own reference: raw
// AES-128-CBC through EVP over the same number of bytes as the AES body
// (BM_RawAesEncrypt, BM_RawAesDecrypt, the way `openssl speed -evp
// aes-128-cbc` measures it). Compare the AES build and parse with these,
// not with figures from another run. A 4 MiB frame read in socket-sized
// pieces is compared with one copy of the frame the same way.
#include "app/net/ServerFrame.h"
#include "tests/support/fakeserver/FakeWire.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kAesKey("0123456789abcdef", 16);

const fakeserver::ServerKey& serverKey() {
    static const fakeserver::ServerKey key;
    return key;
}

std::string payloadOf(size_t size) {
    std::string payload = "{\"data\":\"";
    while (payload.size() + 2 < size) {
        payload += static_cast<char>('a' + payload.size() % 26);
    }
    payload += "\"}";
    return payload.substr(0, size);
}

serverframe::InnerHeader header() {
    serverframe::InnerHeader h;
    h.sequence = 1;
    h.source = 1001;
    h.destination = serverframe::kNoDestination;
    h.command = 0x24;
    h.type = 0;
    return h;
}

void encode(benchmark::State& state, int crypto) {
    const std::string payload = payloadOf(static_cast<size_t>(state.range(0)));
    const std::string& pem = serverKey().publicPem();
    for (auto _ : state) {
        std::string frame = serverframe::buildFrame(crypto, header(), payload, pem, kAesKey);
        benchmark::DoNotOptimize(frame);
        if (frame.empty()) {
            state.SkipWithError("the frame could not be built");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}

// One whole frame per chunk through the client's parser.
void decode(benchmark::State& state, int crypto) {
    const std::string payload = payloadOf(static_cast<size_t>(state.range(0)));
    const std::string frame = serverframe::buildFrame(crypto, header(), payload, "", kAesKey);
    serverframe::FrameParser parser;
    size_t delivered = 0;
    const serverframe::FrameParser::FrameSink sink = [&](uint8_t, const std::string& block) {
        delivered += block.size();
    };
    for (auto _ : state) {
        parser.onSocketData(frame, kAesKey, sink);
    }
    if (delivered == 0) {
        state.SkipWithError("no frame was delivered");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}

void BM_EncodeRSA(benchmark::State& state) { encode(state, 255); }
void BM_EncodeAES(benchmark::State& state) { encode(state, 254); }
void BM_EncodePlain(benchmark::State& state) { encode(state, 253); }
void BM_DecodeAES(benchmark::State& state) { decode(state, 254); }
void BM_DecodePlain(benchmark::State& state) { decode(state, 253); }

// The server's side of an RSA frame: checksum, then the private-key
// decryption of every 128-byte block.
void BM_DecodeRSAAtTheServer(benchmark::State& state) {
    const std::string payload = payloadOf(static_cast<size_t>(state.range(0)));
    const std::string frame =
        serverframe::buildFrame(255, header(), payload, serverKey().publicPem(), kAesKey);
    for (auto _ : state) {
        fakeserver::WireReader reader;
        reader.append(frame);
        fakeserver::WireFrame out;
        const bool ok = reader.next(out, serverKey(), kAesKey);
        benchmark::DoNotOptimize(out);
        if (!ok) {
            state.SkipWithError("the server could not read the frame");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}

// The client's parser meeting an RSA frame: checked and skipped.
void BM_SkipRSA(benchmark::State& state) {
    const std::string payload = payloadOf(static_cast<size_t>(state.range(0)));
    const std::string frame =
        serverframe::buildFrame(255, header(), payload, serverKey().publicPem(), kAesKey);
    serverframe::FrameParser parser;
    const serverframe::FrameParser::FrameSink sink = [](uint8_t, const std::string&) {};
    for (auto _ : state) {
        parser.onSocketData(frame, kAesKey, sink);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}

// Raw CBC over a whole-block buffer the size of the frame's AES body, one
// context kept across iterations as openssl speed does.
void rawAes(benchmark::State& state, bool encrypt) {
    const size_t length = (serverframe::heardSize2 + static_cast<size_t>(state.range(0))) / 16 * 16 + 16;
    const std::string input = payloadOf(length);
    std::string output(length + 16, '\0');
    const unsigned char zeroVector[16] = {0};
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(),
                                                                    EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(kAesKey.data()), zeroVector,
                          encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        state.SkipWithError("no AES context");
        return;
    }
    for (auto _ : state) {
        int written = 0;
        EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(&output[0]), &written,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(length));
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(state.range(0)));
}

// The largest frame the parser takes (a 4 MiB body, plain), read as the
// link reads the socket: in pieces of 16 KiB. Its reference, in the same
// run, is one copy of the same frame (BM_CopyFourMebibyteFrame): the
// parser appends each piece once, sums its checksum as it comes and moves
// the body down in place for its handler, so it stays within a few copies
// of the frame, however many pieces it comes in.
constexpr size_t kSocketRead = 16384;

std::string fourMebibyteFrame() {
    const size_t payloadLength = serverframe::kMaxBodyLength - serverframe::heardSize2;
    return serverframe::buildFrame(253, header(), payloadOf(payloadLength), "", kAesKey);
}

void BM_ReadFourMebibyteFrameInSocketReads(benchmark::State& state) {
    const std::string frame = fourMebibyteFrame();
    std::vector<std::string> pieces;
    for (size_t at = 0; at < frame.size(); at += kSocketRead) {
        pieces.push_back(frame.substr(at, kSocketRead));
    }
    serverframe::FrameParser parser;
    size_t delivered = 0;
    const serverframe::FrameParser::FrameSink sink = [&](uint8_t, const std::string& block) {
        delivered += block.size();
    };
    for (auto _ : state) {
        for (const std::string& piece : pieces) {
            parser.onSocketData(piece, kAesKey, sink);
        }
    }
    if (delivered != static_cast<size_t>(state.iterations()) * (frame.size() - serverframe::kFrameOverhead)) {
        state.SkipWithError("the frame was not delivered whole");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}

void BM_CopyFourMebibyteFrame(benchmark::State& state) {
    const std::string frame = fourMebibyteFrame();
    for (auto _ : state) {
        std::string copy(frame);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}

void BM_RawAesEncrypt(benchmark::State& state) { rawAes(state, true); }
void BM_RawAesDecrypt(benchmark::State& state) { rawAes(state, false); }

} // namespace

BENCHMARK(BM_EncodeRSA)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_DecodeRSAAtTheServer)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_SkipRSA)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_EncodeAES)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_DecodeAES)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_EncodePlain)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_DecodePlain)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_ReadFourMebibyteFrameInSocketReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFourMebibyteFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawAesEncrypt)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_RawAesDecrypt)->Arg(64)->Arg(1024)->Arg(16384);
