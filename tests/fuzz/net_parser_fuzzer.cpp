// Received server bytes through the frame parser, fed whole and in chunks cut
// where the input's first byte says. Whatever arrives, the parser must keep
// at most the front of one frame (starting at the start byte, shorter than
// the largest frame) and hand on only inner blocks longer than the header.
#include "app/net/ServerFrame.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kAccountKey("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16);

void checkPending(const serverframe::FrameParser& parser) {
    const std::string& pending = parser.pending();
    if (pending.empty()) {
        return;
    }
    if (static_cast<uint8_t>(pending[0]) != serverframe::kStartByte ||
        pending.size() >= serverframe::kMaxBodyLength + serverframe::kFrameOverhead) {
        std::abort();
    }
}

void feed(const std::string& bytes, size_t step) {
    serverframe::FrameParser parser;
    const auto sink = [](uint8_t cryptoByte, const std::string& block) {
        if ((cryptoByte != kCryptoAES && cryptoByte != kCryptoNone) ||
            block.size() <= serverframe::heardSize2) {
            std::abort();
        }
        serverframe::InnerHeader header;
        std::string payload;
        if (!serverframe::parseInnerBlock(block, header, payload) ||
            payload.size() > block.size() - serverframe::heardSize2) {
            std::abort();
        }
    };
    for (size_t at = 0; at < bytes.size(); at += step) {
        parser.onSocketData(bytes.substr(at, step), kAccountKey, sink);
        checkPending(parser);
    }
    parser.clear();
    if (!parser.pending().empty()) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t split = static_cast<size_t>(data[0] % 32) + 1;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    feed(bytes, bytes.size() + 1); // one chunk
    feed(bytes, 1);                // byte by byte
    feed(bytes, split);
    return 0;
}
