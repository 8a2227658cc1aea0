// The stream header record of a live stream, as the relay, the direct link
// and the peer-to-peer road deliver it: the 589-byte t_VideoHeader
// (big-endian), the video codec set-up data (as many bytes as the header's
// video length at byte 23) and the audio set-up data (as many as its audio
// length at byte 25).
//
// The record comes from the network: a record shorter than the header and
// both set-up blocks, or stating a block longer than
// kVideoExtradataMaxLength, is refused whole and nothing of it is read
// past its end. Plain function over copies; any thread.
#pragma once

#include "app/video/StreamRecords.h"

#include <cstddef>
#include <string>

namespace streamintake {

constexpr size_t kHeaderVideoExtradataLengthOffset = 23; // big-endian u16
constexpr size_t kHeaderAudioExtradataLengthOffset = 25; // big-endian u16

struct StreamHeaderRecord {
    t_VideoHeader header{}; // host order
    std::string videoExtradata;
    std::string audioExtradata;
};

enum class HeaderRecordResult {
    Ok,
    Short,             // fewer bytes than the header and both set-up blocks
    ExtradataTooLong,  // a set-up block stated past kVideoExtradataMaxLength
};

// Reads the record at `bytes` (`length` bytes; trailing bytes are ignored)
// into `out`, which is left as it was unless the answer is Ok.
[[nodiscard]] HeaderRecordResult readStreamHeaderRecord(const char* bytes, size_t length,
                                                        StreamHeaderRecord& out);

} // namespace streamintake
