// The direct link's stream cutter and the set-up reply cutter, fed in
// chunks whose size the input's first byte gives. The cutter takes one
// header, hands on only whole records within the limit, never buffers a
// refused body and never holds more than one record's head and body; the
// reply cutter takes only whole replies.
#include "app/lan/LanStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t step = 1 + data[0] % 64;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    lanstream::StreamCutter cutter;
    int headers = 0;
    size_t delivered = 0;
    bool refused = false;
    for (size_t at = 0; at < bytes.size() && !refused; at += step) {
        const size_t length = std::min(step, bytes.size() - at);
        const auto result = cutter.feed(
            bytes.data() + at, length, [&](const std::string&) { ++headers; },
            [&](uint8_t, const std::string& body) {
                if (body.size() > lanstream::kMaxRecordBody) {
                    std::abort();
                }
                delivered += lanstream::kRecordHeadSize + body.size();
            });
        refused = result == lanstream::StreamCutter::Result::TooLarge;
        if (refused && cutter.buffered() != 0) {
            std::abort();
        }
        if (cutter.buffered() > lanstream::kRecordHeadSize + lanstream::kMaxRecordBody + 65537) {
            std::abort();
        }
    }
    if (headers > 1 || delivered > bytes.size()) {
        std::abort();
    }

    std::string replies = bytes;
    std::string reply;
    while (lanstream::takeReply(replies, reply)) {
        if (reply.size() > 65535) {
            std::abort();
        }
    }
    return 0;
}
