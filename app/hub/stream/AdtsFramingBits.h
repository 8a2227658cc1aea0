// The bit-level pieces under the ADTS framing of AAC sound: a bounded
// MSB-first bit reader and writer, the reader of an MPEG-4 audio
// AudioSpecificConfig (ISO/IEC 14496-3, 1.6.2.1) up to its object-type
// specific part, and the copier of a program config element (4.4.1.1).
//
// Every read is checked against the bytes given: a reader that runs out
// stays failed and yields zeros, and the parsers report that as a failure.
// A writer never writes past its buffer; it fails instead. Plain values,
// no threads of their own: any thread may use its own instances.
#pragma once

#include <cstddef>
#include <cstdint>

namespace adts {

class BitReader {
public:
    BitReader(const uint8_t* data, size_t bytes) : m_data(data), m_bits(bytes * 8) {}

    // The next `count` (0 to 32) bits, most significant first; 0 and the
    // reader failed when fewer remain.
    uint32_t read(int count);
    void skip(int count) { (void)read(count); }
    // Skips to the next whole byte counted from the start of the data.
    void alignToByte();
    size_t position() const { return m_position; }
    size_t bitsLeft() const { return m_bits - m_position; }
    bool failed() const { return m_failed; }

private:
    const uint8_t* m_data;
    size_t m_bits;
    size_t m_position = 0;
    bool m_failed = false;
};

class BitWriter {
public:
    // Writes into `capacity` bytes at `out`; the bytes are cleared first.
    BitWriter(uint8_t* out, size_t capacity);

    // The low `count` (0 to 32) bits of `value`, most significant first;
    // the writer fails, writing nothing, when they do not fit.
    void write(int count, uint32_t value);
    // Fills the current byte with zero bits.
    void alignToByte();
    size_t bitsWritten() const { return m_position; }
    bool failed() const { return m_failed; }

private:
    uint8_t* m_out;
    size_t m_bits;
    size_t m_position = 0;
    bool m_failed = false;
};

// What the configuration says; `specificConfigBit` is the bit offset of the
// object-type specific configuration (for AAC the GASpecificConfig) from
// the start of the bytes.
struct AudioSpecificConfig {
    int objectType = 0;        // the MPEG-4 audio object type (1 = AAC Main, 2 = AAC LC, ...)
    int samplingIndex = 0;     // 0 to 15; 15 means an explicit frequency follows
    int sampleRate = 0;        // from the table, or the explicit frequency
    int channelConfig = 0;     // 0: the layout is given by a program config element
    bool sbr = false;          // explicit SBR or PS signalling (object type 5 or 29)
    int extensionSamplingIndex = -1;
    size_t specificConfigBit = 0;
};

// Reads the configuration up to its specific part. For explicit SBR or PS
// signalling the object type and sampling index are the core coder's.
// False when the bytes end first.
[[nodiscard]] bool parseAudioSpecificConfig(const uint8_t* data, size_t bytes, AudioSpecificConfig* out);

// Copies one program config element from `in` to `out`, field by field,
// each byte alignment taken on its own side (the reader's from the start of
// its data, the writer's from the start of its buffer), the comment bytes
// included. Returns the number of bits written, or -1 when the element is
// cut short or does not fit the writer.
[[nodiscard]] long copyProgramConfigElement(BitReader& in, BitWriter& out);

} // namespace adts
