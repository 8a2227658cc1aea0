// The timeline's thumbnail decoder fed packet records as the recording
// playlist hands them to a cell: the input is cut into records (9-byte
// header, then the payload it declares), each record is checked as the
// cell checks it and its payload decoded and converted to RGBA. A short or
// overlong record ends the input. Every picture delivered must hold exactly
// width x height x 4 bytes within the frame record's 16-bit sides. The
// decoder's own error lines go to the standard error stream: run with
// -close_fd_mask=3 to keep libFuzzer's report alone.
#include "app/recordings/ThumbnailDecoder.h"

#include "engine/base/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        tess::setLogSink([](const std::string&) {});
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;

    ThumbnailDecoder decoder;
    if (!decoder.open()) {
        std::abort();
    }
    std::string rest(reinterpret_cast<const char*>(data), size);
    for (int records = 0; records < 4 && !rest.empty(); ++records) {
        uint8_t flags = 0;
        uint32_t time = 0;
        uint32_t length = 0;
        if (!readPacketRecordHeader(rest, &flags, &time, &length)) {
            break;
        }
        std::string payload = rest.substr(kPacketRecordHeaderSize, length);
        rest.erase(0, kPacketRecordHeaderSize + length);
        if (payload.empty()) {
            continue;
        }
        t_VideoPacket packet;
        packet.type = flags;
        packet.timestamp = time;
        packet.data_size = length;
        packet.data = reinterpret_cast<uint8_t*>(&payload[0]);
        decoder.decode(
            packet,
            [](VideoDataFrame frame) {
                if (frame.width <= 0 || frame.height <= 0 ||
                    frame.data.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4) {
                    std::abort();
                }
            },
            [] { return true; });
    }
    return 0;
}
