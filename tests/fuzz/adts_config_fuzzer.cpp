// The AudioSpecificConfig reader behind the ADTS framing, with the program
// config element copier: any bytes as a sound stream's configuration, then
// one framed packet, so the pending element is copied out as well.
#include "app/hub/stream/AdtsFraming.h"

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    av_log_set_level(AV_LOG_QUIET);
    ADTSContext* adts = static_cast<ADTSContext*>(av_mallocz(sizeof(ADTSContext)));
    if (adts == nullptr) {
        return 0;
    }
    (void)adts_decode_extradata(nullptr, adts, data, static_cast<int>(size));
    uint8_t payload[16] = {};
    AVPacket* packet = av_packet_alloc();
    packet->data = payload;
    packet->size = sizeof(payload);
    int length = 0;
    uint8_t* framed = packet_add_adts(adts, packet, nullptr, &length);
    av_free(framed);
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    av_free(adts);
    return 0;
}
