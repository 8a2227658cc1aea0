/*
 * Turns raw AAC packets into self-contained ADTS frames. The codec configuration is checked once
 * and reduced to the few header fields kept in an ADTSContext; its writeAdts flag then decides
 * whether each packet is framed or merely copied. For a framed packet the header is built from
 * those fields, followed by the program config element if one is still pending, then the payload.
 * The pending element is the state that changes between packets: decoding the configuration sets
 * it and the first framed packet uses it up. The bit-level reading and writing is left to the adts
 * helpers.
 */
#include "app/hub/stream/AdtsFraming.h"

#include "app/hub/stream/AdtsFramingBits.h"

#include <cstring>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kPceElementId = 5;
constexpr uint32_t kSyncWord = 0xFFF;
constexpr uint32_t kBufferFullnessVbr = 0x7FF;
constexpr unsigned kMaxProfile = 3; // the 2-bit profile field: object types 1 to 4

int invalid(AVFormatContext* s, const char* message) {
    av_log(s, AV_LOG_ERROR, "%s", message);
    return AVERROR_INVALIDDATA;
}

} // namespace

ADTSContext* adts_parse_header(AVFormatContext* s, AVCodecContext* codec) {
    // Zeroed memory matters: writeAdts starts at 0, so without extradata, or after a rejected
    // configuration, packets pass through as copies.
    auto* adts = static_cast<ADTSContext*>(av_mallocz(sizeof(ADTSContext)));
    if (adts == nullptr) {
        return nullptr;
    }
    if (codec != nullptr && codec->extradata != nullptr && codec->extradata_size >= 1) {
        // A rejected configuration has been logged and leaves framing off.
        (void)adts_decode_extradata(s, adts, codec->extradata, codec->extradata_size);
    }
    return adts;
}

int adts_decode_extradata(AVFormatContext* s, ADTSContext* adts, const uint8_t* config, int size) {
    if (adts == nullptr || config == nullptr || size <= 0) {
        return invalid(s, "AudioSpecificConfig missing\n");
    }
    const size_t bytes = static_cast<size_t>(size);
    adts::AudioSpecificConfig parsed;
    if (!adts::parseAudioSpecificConfig(config, bytes, &parsed)) {
        return invalid(s, "AudioSpecificConfig cut short\n");
    }
    adts->objectType = parsed.objectType - 1;
    adts->sampleRateIndex = parsed.samplingIndex;
    adts->channelConf = parsed.channelConfig;
    // The unsigned comparison covers both ends: object type 0 gives -1, which turns into a huge
    // value, and type 5 would give 4. For an SBR or PS configuration the parser has already put
    // the core type here.
    if (static_cast<unsigned>(adts->objectType) > kMaxProfile) {
        av_log(s, AV_LOG_ERROR, "MPEG-4 AOT %d is not allowed in ADTS\n", parsed.objectType);
        return AVERROR_INVALIDDATA;
    }
    // Index 15 announces a rate written out in 24 bits, and the frame header has room for the
    // 4-bit index alone.
    if (adts->sampleRateIndex == 15) {
        return invalid(s, "Escape sample rate index illegal in ADTS\n");
    }
    // A second reader takes up where the parser stopped. For the bytes 12 10 (hex) that is bit 13:
    // type 2, index 4 and channels 2 fill bits 0 to 12, and the three flags are the last three
    // bits, all 0.
    adts::BitReader bits(config, bytes);
    bits.skip(static_cast<int>(parsed.specificConfigBit));
    const uint32_t frameLengthFlag = bits.read(1);
    const uint32_t dependsOnCoreCoder = bits.read(1);
    const uint32_t extensionFlag = bits.read(1);
    // Tested before the flags, because a read past the end returns 0 and would look like an
    // accepted flag.
    if (bits.failed()) {
        return invalid(s, "AudioSpecificConfig cut short\n");
    }
    if (frameLengthFlag) {
        return invalid(s, "960/120 MDCT window is not allowed in ADTS\n");
    }
    if (dependsOnCoreCoder) {
        return invalid(s, "Scalable configurations are not allowed in ADTS\n");
    }
    if (extensionFlag) {
        return invalid(s, "Extension flag is not allowed in ADTS\n");
    }
    if (adts->channelConf == 0) {
        // Built aside, so a configuration cut short leaves pceData untouched. The longest element,
        // with all counts and the comment at their maximum, takes 305 bytes and fits.
        uint8_t pce[kAdtsPceCapacity];
        adts::BitWriter out(pce, sizeof(pce));
        out.write(3, kPceElementId);
        const long copied = adts::copyProgramConfigElement(bits, out);
        if (copied < 0) {
            return invalid(s, "Program config element cut short\n");
        }
        std::memcpy(adts->pceData, pce, sizeof(pce));
        // The copied count leaves out the 3 id bits written before it; with them the total is
        // whole bytes. One front element and no comment: 53 copied bits, (53 + 3) / 8 = 7 bytes.
        adts->pceSize = static_cast<int>((copied + 3) / 8);
    } else {
        adts->pceSize = 0;
    }
    // Set last, after all checks, since it is what turns framing on.
    adts->writeAdts = 1;
    return 0;
}

int adts_write_frame_header(ADTSContext* ctx, uint8_t* buf, int size, int pce_size) {
    if (ctx == nullptr || buf == nullptr || size < 0 || pce_size < 0) {
        return AVERROR_INVALIDDATA;
    }
    // Summed in 64 bits, so a size near the int limit cannot wrap round and pass the check. The
    // length counts the header too: 300 payload bytes alone give 307.
    const int64_t frameLength = int64_t{kAdtsHeaderSize} + pce_size + size;
    if (frameLength > kAdtsMaxFrameSize) {
        av_log(nullptr, AV_LOG_ERROR, "ADTS frame size too large: %u (max %d)\n",
               static_cast<unsigned>(frameLength), kAdtsMaxFrameSize);
        return AVERROR_INVALIDDATA;
    }
    // The fields below add up to exactly 56 bits, the 7 bytes of the header; a changed width
    // shifts all that follow.
    adts::BitWriter out(buf, kAdtsHeaderSize);
    out.write(12, kSyncWord);
    out.write(1, 0); // ID: MPEG-4
    out.write(2, 0); // layer
    out.write(1, 1); // protection absent
    out.write(2, static_cast<uint32_t>(ctx->objectType));
    out.write(4, static_cast<uint32_t>(ctx->sampleRateIndex));
    out.write(1, 0); // private bit
    out.write(3, static_cast<uint32_t>(ctx->channelConf));
    out.write(1, 0); // original or copy
    out.write(1, 0); // home
    out.write(1, 0); // copyright identification bit
    out.write(1, 0); // copyright identification start
    out.write(13, static_cast<uint32_t>(frameLength));
    out.write(11, kBufferFullnessVbr);
    out.write(2, 0); // raw data blocks in the frame, minus one
    return 0;
}

uint8_t* packet_add_adts(ADTSContext* ctx, const AVPacket* pkt, uint8_t* /*buf*/, int* length) {
    if (length == nullptr) {
        return nullptr;
    }
    *length = 0;
    if (ctx == nullptr || pkt == nullptr || pkt->data == nullptr || pkt->size <= 0) {
        return nullptr;
    }
    const size_t payload = static_cast<size_t>(pkt->size);
    // Even unframed data goes into a new buffer, so the caller frees the result the same way in
    // both cases.
    if (!ctx->writeAdts) {
        auto* copy = static_cast<uint8_t*>(av_malloc(payload));
        if (copy == nullptr) {
            return nullptr;
        }
        std::memcpy(copy, pkt->data, payload);
        *length = pkt->size;
        return copy;
    }
    const int pceSize = ctx->pceSize;
    if (pceSize < 0 || pceSize > kAdtsPceCapacity) {
        return nullptr;
    }
    uint8_t header[kAdtsHeaderSize];
    // Built on the stack before allocating, so a frame too long for ADTS is refused without a
    // buffer to release.
    if (adts_write_frame_header(ctx, header, pkt->size, pceSize) != 0) {
        return nullptr;
    }
    const size_t total = kAdtsHeaderSize + static_cast<size_t>(pceSize) + payload;
    auto* framed = static_cast<uint8_t*>(av_malloc(total));
    if (framed == nullptr) {
        return nullptr;
    }
    std::memcpy(framed, header, kAdtsHeaderSize);
    std::memcpy(framed + kAdtsHeaderSize, ctx->pceData, static_cast<size_t>(pceSize));
    std::memcpy(framed + kAdtsHeaderSize + pceSize, pkt->data, payload);
    // Cleared only once the frame is complete: a packet that fails earlier leaves the element for
    // the next. With a 7-byte element, 300 payload bytes give 314 the first time and 307
    // afterwards.
    ctx->pceSize = 0;
    *length = static_cast<int>(total);
    return framed;
}
