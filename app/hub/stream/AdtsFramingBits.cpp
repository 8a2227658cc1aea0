/*
 * Reads and writes bit fields, highest bit first, and uses them to take apart an
 * AudioSpecificConfig and to carry a program config element into ADTS form. Reader and writer each
 * remember a failure once a field does not fit, and from then on yield zeros or write nothing. The
 * two parsers can therefore run straight through their fields and test for failure once at the
 * end. The configuration parser reports the bit where it stopped, from which a caller's own reader
 * goes on to the element copy.
 */
#include "app/hub/stream/AdtsFramingBits.h"

#include <cstring>

namespace adts {

namespace {

constexpr int kEscapeObjectType = 31;
constexpr int kEscapeSamplingIndex = 15;
constexpr int kObjectTypeSbr = 5;
constexpr int kObjectTypePs = 29;
constexpr int kObjectTypeErBsac = 22;

// The position in the table is the sampling index, so the order is fixed: index 4 is 44100.
constexpr int kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};
constexpr int kSampleRateCount = static_cast<int>(sizeof(kSampleRates) / sizeof(kSampleRates[0]));

int readObjectType(BitReader& bits) {
    int type = static_cast<int>(bits.read(5));
    // Type 31 is an escape to 6 more bits: 31 followed by 10 gives type 42.
    if (type == kEscapeObjectType) {
        type = 32 + static_cast<int>(bits.read(6));
    }
    return type;
}

// The sampling index and the rate it stands for (0 for the reserved ones).
int readSamplingIndex(BitReader& bits, int* rate) {
    const int index = static_cast<int>(bits.read(4));
    if (index == kEscapeSamplingIndex) {
        *rate = static_cast<int>(bits.read(24));
    } else {
        *rate = index < kSampleRateCount ? kSampleRates[index] : 0;
    }
    return index;
}

// Copies `count` bits straight across.
void copyBits(BitReader& in, BitWriter& out, int count) {
    // After a failed read this still writes zeros, so the width stays right and the caller must
    // check the reader before using the output.
    out.write(count, in.read(count));
}

} // namespace

uint32_t BitReader::read(int count) {
    // A count outside 1 to 32 returns 0 without moving the position or marking a failure.
    if (count <= 0 || count > 32) {
        return 0;
    }
    if (m_failed || bitsLeft() < static_cast<size_t>(count)) {
        m_failed = true;
        // Moving to the end leaves no bits, so a shorter field cannot succeed after a longer one
        // has failed.
        m_position = m_bits;
        return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const size_t bit = m_position + static_cast<size_t>(i);
        // Bit 13 is in byte 1 (13 >> 3), shifted down by 7 - 5 = 2.
        value = (value << 1) | ((m_data[bit >> 3] >> (7 - (bit & 7))) & 1u);
    }
    m_position += static_cast<size_t>(count);
    return value;
}

void BitReader::alignToByte() {
    // Position 13 needs 3 bits; the outer mask turns the 8 of an already aligned position into 0.
    const int rest = static_cast<int>((8 - (m_position & 7)) & 7);
    skip(rest);
}

BitWriter::BitWriter(uint8_t* out, size_t capacity) : m_out(out), m_bits(capacity * 8) {
    if (capacity > 0) {
        // write() only sets one bits, so the buffer has to start as zeros.
        std::memset(out, 0, capacity);
    }
}

void BitWriter::write(int count, uint32_t value) {
    if (count <= 0 || count > 32) {
        return;
    }
    // A field that does not fit is dropped whole; no part of it is written.
    if (m_failed || m_bits - m_position < static_cast<size_t>(count)) {
        m_failed = true;
        return;
    }
    // Only the low count bits of the value are used: write(2, 5) puts out 01.
    for (int i = count - 1; i >= 0; --i) {
        if ((value >> i) & 1u) {
            m_out[m_position >> 3] |= static_cast<uint8_t>(0x80u >> (m_position & 7));
        }
        ++m_position;
    }
}

void BitWriter::alignToByte() {
    const int rest = static_cast<int>((8 - (m_position & 7)) & 7);
    write(rest, 0);
}

bool parseAudioSpecificConfig(const uint8_t* data, size_t bytes, AudioSpecificConfig* out) {
    BitReader bits(data, bytes);
    AudioSpecificConfig config;
    config.objectType = readObjectType(bits);
    config.samplingIndex = readSamplingIndex(bits, &config.sampleRate);
    config.channelConfig = static_cast<int>(bits.read(4));
    // These types wrap a core type: an extension rate index follows, then the core type, which
    // replaces objectType, while samplingIndex stays that of the core. Type 5, index 7, channels
    // 2, extension index 4, core 2 ends as type 2 at 22050 with sbr set, after 22 bits.
    if (config.objectType == kObjectTypeSbr || config.objectType == kObjectTypePs) {
        config.sbr = true;
        int extensionRate = 0;
        config.extensionSamplingIndex = readSamplingIndex(bits, &extensionRate);
        config.objectType = readObjectType(bits);
        if (config.objectType == kObjectTypeErBsac) {
            bits.skip(4); // the extension channel configuration
        }
    }
    // Tested before the result is handed over, so a failed parse leaves *out as it was.
    if (bits.failed()) {
        return false;
    }
    config.specificConfigBit = bits.position();
    *out = config;
    return true;
}

long copyProgramConfigElement(BitReader& in, BitWriter& out) {
    // The writer may already hold bits, such as the element id; the returned count covers only
    // what is added here.
    const size_t start = out.bitsWritten();
    copyBits(in, out, 4); // element instance tag
    copyBits(in, out, 2); // object type
    copyBits(in, out, 4); // sampling frequency index
    // The counts are kept because they set the lengths of the loops below. A failed read makes
    // them 0, and their field widths bound the loops in any case.
    const int front = static_cast<int>(in.read(4));
    const int side = static_cast<int>(in.read(4));
    const int back = static_cast<int>(in.read(4));
    const int lfe = static_cast<int>(in.read(2));
    const int assocData = static_cast<int>(in.read(3));
    const int validCc = static_cast<int>(in.read(4));
    out.write(4, static_cast<uint32_t>(front));
    out.write(4, static_cast<uint32_t>(side));
    out.write(4, static_cast<uint32_t>(back));
    out.write(2, static_cast<uint32_t>(lfe));
    out.write(3, static_cast<uint32_t>(assocData));
    out.write(4, static_cast<uint32_t>(validCc));
    for (int mixdown = 0; mixdown < 2; ++mixdown) { // mono, then stereo
        const uint32_t present = in.read(1);
        out.write(1, present);
        if (present) {
            copyBits(in, out, 4);
        }
    }
    const uint32_t matrixPresent = in.read(1);
    out.write(1, matrixPresent);
    if (matrixPresent) {
        copyBits(in, out, 3); // matrix mixdown index, pseudo surround
    }
    for (int i = 0; i < front + side + back; ++i) {
        copyBits(in, out, 5); // is CPE, tag select
    }
    for (int i = 0; i < lfe + assocData; ++i) {
        copyBits(in, out, 4);
    }
    for (int i = 0; i < validCc; ++i) {
        copyBits(in, out, 5); // is independently switched, tag select
    }
    // Each side pads to its own byte boundary, and the paddings can differ. A 39-bit element read
    // from bit 16 ends at 55 and skips 1 bit; written from bit 3 it ends at 42 and gets 6.
    in.alignToByte();
    out.alignToByte();
    // The comment is at most 255 bytes, as its length is an 8-bit field.
    const int commentBytes = static_cast<int>(in.read(8));
    out.write(8, static_cast<uint32_t>(commentBytes));
    for (int i = 0; i < commentBytes; ++i) {
        copyBits(in, out, 8);
    }
    // One check covers all the copying above; on -1 the writer may hold part of an element, which
    // must not be used.
    if (in.failed() || out.failed()) {
        return -1;
    }
    return static_cast<long>(out.bitsWritten() - start);
}

} // namespace adts
