// The live feed's stream intake and its stream header reader. The input
// is plain stream bytes, encrypted here under a test key in one chain, so
// the fuzzer steers the cut rather than the cipher: its first byte gives
// the run size in blocks and how often a run goes in as a key record. The
// intake may hand on only whole records that start with bit 7 and state at
// most the packet limit, never more bytes than went in, and never holds
// more than its cap. The header reader takes the same bytes whole.
#include "app/video/StreamHeaderRecord.h"
#include "app/video/StreamIntake.h"
#include "app/common/Crypto.h"
#include "engine/base/ByteOrder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void checkHeaderReader(const std::string& bytes) {
    streamintake::StreamHeaderRecord out;
    if (streamintake::readStreamHeaderRecord(bytes.data(), bytes.size(), out) ==
        streamintake::HeaderRecordResult::Ok) {
        const size_t used = kVideoHeaderSize + out.videoExtradata.size() + out.audioExtradata.size();
        if (used > bytes.size() || out.videoExtradata.size() != out.header.video_extra_size ||
            out.audioExtradata.size() != out.header.audio_extra_size ||
            out.videoExtradata.size() > kVideoExtradataMaxLength) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::string key("0123456789abcdef", 16);
    const size_t step = streamintake::kCipherBlockSize * (1 + data[0] % 8);
    const unsigned keyEvery = data[1] % 8; // 0: no key records
    const std::string plain(reinterpret_cast<const char*>(data) + 2, size - 2);
    checkHeaderReader(plain);

    streamintake::StreamIntake intake;
    size_t handedFromRuns = 0;
    size_t runBytes = 0;
    const auto sink = [&](const std::string& record, bool fromKey) {
        if (fromKey) {
            return;
        }
        if (record.size() < kVideoPacketHeaderSize || (static_cast<uint8_t>(record[0]) & 0x80) == 0 ||
            tess::bytes::loadU32BE(record.data() + streamintake::kRecordLengthOffset) !=
                record.size() - kVideoPacketHeaderSize ||
            record.size() - kVideoPacketHeaderSize > kVideoPacketMaxSize) {
            std::abort();
        }
        handedFromRuns += record.size();
    };
    unsigned char iv[16] = {0};
    unsigned run = 0;
    for (size_t at = 0; at < plain.size(); at += step, ++run) {
        const std::string piece = plain.substr(at, step);
        if (keyEvery != 0 && run % keyEvery == 0) {
            const std::string cipher = EncodeCBCAES(key, piece, iv);
            std::memset(iv, 0, sizeof iv);
            intake.push(key, cipher, true, sink);
            continue;
        }
        // The chain carries on across runs and restarts after a key record.
        const std::string cipher = EncodeCBCAES(key, piece, iv);
        runBytes += cipher.size();
        intake.push(key, cipher, false, sink);
        if (intake.buffered() > streamintake::kIntakeBufferMaxSize) {
            std::abort();
        }
    }
    if (handedFromRuns > runBytes) {
        std::abort();
    }
    return 0;
}
