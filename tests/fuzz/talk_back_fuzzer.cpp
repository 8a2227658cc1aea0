// Talk-back frames as camera mode takes them: any bytes cut into payloads
// (two length bytes, big-endian, then that many bytes), each read for its
// marker; a sound packet no longer than the audio controller's record goes
// to the AAC decoder as the speaker's output callback hands it over, and is
// decoded until the decoder has no whole frame left.
#include "app/cameramode/TalkBack.h"
#include "app/platform/CAACDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

constexpr size_t kMaxPacketBytes = 8192;    // the audio controller's record
constexpr int kBufferSamples = 1024;        // one 2048-byte speaker buffer
constexpr int kMaxFramesPerPacket = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    av_log_set_level(AV_LOG_QUIET);
    CAACDecoder decoder;
    if (decoder.openDecoder() != CAACDecoder::kOk) {
        return 0;
    }
    std::vector<int16_t> output(kBufferSamples);
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = (static_cast<size_t>(data[at]) << 8) | data[at + 1];
        at += 2;
        const size_t taken = length < size - at ? length : size - at;
        const std::string payload(reinterpret_cast<const char*>(data + at), taken);
        at += taken;
        std::string sound;
        if (cameramode::readTalkBack(payload, &sound) != cameramode::TalkBack::Sound || sound.empty() ||
            sound.size() > kMaxPacketBytes) {
            continue;
        }
        std::vector<uint8_t> packet(sound.begin(), sound.end());
        uint8_t* input[] = {packet.data()};
        const unsigned int sizes[] = {static_cast<unsigned int>(packet.size())};
        unsigned int valid = sizes[0];
        (void)decoder.fillData(input, sizes, &valid);
        for (int frame = 0; frame < kMaxFramesPerPacket; ++frame) {
            if (decoder.applyDecoder(output.data(), kBufferSamples) == CAACDecoder::kNotEnoughBits) {
                break;
            }
        }
    }
    decoder.closeDecoder();
    return 0;
}
