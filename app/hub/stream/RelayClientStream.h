// The pieces of a LAN camera stream connection that do not touch a socket:
// the stream header as a relayed stream carries it, the header block body
// sent to a viewer, the choice of which video key frames start a new
// cipher chain, and packet times in milliseconds. Plain functions and
// values; the connection's own thread uses them.
#pragma once

#include "app/video/StreamRecords.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/rational.h>
}

constexpr size_t kStreamHeaderBodyMin = 708;       // shorter bodies are filled up to this
constexpr uint32_t kKeyRecordMinGapMs = 1000;      // key frames closer than this stay ordinary records
constexpr uint32_t kStreamTimeLimitMs = 4200000000u; // later packet times end the stream
constexpr size_t kStreamExtradataMax = 0xFFFF;     // the header's 16-bit length fields

// The header as the stream carries it, built from one whose codec fields
// (tags, size, channels, rate and the two extradata lengths) are in host
// order, which is left as it is: lead bytes F1 00 02 00, time scale 1000,
// no index entries, the multi-byte fields big-endian, the first index table
// cleared.
[[nodiscard]] t_VideoHeader completeStreamHeader(const t_VideoHeader& host);

// The header block body: the 589 header bytes as stored, the video
// extradata, the audio extradata (when not empty), filled to 708 bytes
// with pseudo-random bytes. Empty when an extradata block is longer than
// the header's 16-bit length field can say.
[[nodiscard]] std::string streamHeaderBody(const t_VideoHeader& header, const std::string& videoExtradata,
                                           const std::string& audioExtradata);

// Which video key frames become key records (a new chain): the first, and
// then one in another second more than 1000 ms (as a 32-bit difference)
// after the last; a first key record below 1000 ms leaves the next free.
class KeyRecordChooser {
public:
    [[nodiscard]] bool take(uint32_t timeMs);

private:
    uint32_t m_lastTime = 0;
    uint32_t m_lastSecond = 0;
};

// A packet time in the stream's time base as milliseconds (rounded to
// nearest, halfway away from zero), cut to 32 bits.
uint32_t streamTimeMs(int64_t time, AVRational timeBase);

// The header's codec tag of a codec: the MOV table of its kind, then the RIFF one.
uint32_t streamCodecTag(AVMediaType type, AVCodecID id);

// A stream's codec set-up data; "" when it has none.
std::string streamExtradata(const AVCodecParameters* par);

// Which video key frames begin a group of a cloud recording: the first,
// and then one in another second later than the last by more than 1000 ms
// (a time that went back begins none); a first group below 1000 ms leaves
// the next free.
class GroupStartChooser {
public:
    [[nodiscard]] bool take(uint32_t timeMs);

private:
    uint32_t m_lastTime = 0;
    uint32_t m_lastSecond = 0;
};
