// The FastLZ block format: a greedy one-pass compressor over a hash of
// three-byte prefixes, and a bounded decoder of both levels. See FastLZ.h
// for the stream's layout.
// Beside its header, so the unit compiles with no include path at all.
#include "FastLZ.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// ----- The format's numbers ----------------------------------------------------

constexpr unsigned kLevelShift = 5;           // the first byte's level bits
constexpr unsigned kLiteralMax = 32;          // bytes one literal instruction copies
constexpr std::size_t kMatchMin = 3;          // the shortest match
constexpr unsigned kLengthExtended = 7;       // top bits that announce extra length bytes
constexpr std::size_t kLevel1MatchMax = 264;  // 3 + 6 + 255
constexpr std::size_t kLevel1DistanceMax = 8192;
constexpr std::size_t kLevel2NearMax = 8191;  // 8192 back is the escape to a far distance
constexpr std::size_t kLevel2FarBase = 8192;  // a far distance counts from here
constexpr std::size_t kLevel2DistanceMax = kLevel2FarBase + 65535;
constexpr std::size_t kLevel2FarMatchMin = 5; // shorter far matches would not pay

// ----- The compressor's own numbers --------------------------------------------

constexpr std::size_t kTrailingLiterals = 1;  // bytes a match never covers at the end
constexpr unsigned kHashBits = 13;
constexpr std::size_t kHashSize = std::size_t{1} << kHashBits;

unsigned hashOf(const std::uint8_t* p) {
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16);
    return static_cast<unsigned>((v * 2654435761u) >> (32 - kHashBits));
}

// Writes literals [from, to) as runs of at most 32 bytes.
std::uint8_t* putLiterals(std::uint8_t* op, const std::uint8_t* from, const std::uint8_t* to) {
    while (from < to) {
        std::size_t run = static_cast<std::size_t>(to - from);
        if (run > kLiteralMax) {
            run = kLiteralMax;
        }
        *op++ = static_cast<std::uint8_t>(run - 1);
        std::memcpy(op, from, run);
        op += run;
        from += run;
    }
    return op;
}

// The length part of a match instruction: the top bits of the instruction
// byte, and the extra length bytes when the length does not fit them.
std::uint8_t* putMatch(std::uint8_t* op, int level, std::size_t length, std::size_t distance) {
    const std::size_t extra = length - kMatchMin;  // 0 .. ; 6 or more is extended
    const bool far = level == 2 && distance > kLevel2NearMax;
    const std::size_t code = far ? 0 : distance - 1;  // the 13-bit near distance
    const unsigned top = extra < kLengthExtended - 1 ? static_cast<unsigned>(extra + 1) : kLengthExtended;
    const unsigned high = far ? 31u : static_cast<unsigned>(code >> 8);
    *op++ = static_cast<std::uint8_t>((top << kLevelShift) | high);
    if (top == kLengthExtended) {
        std::size_t rest = extra - (kLengthExtended - 1);
        if (level == 2) {
            while (rest >= 255) {
                *op++ = 255;
                rest -= 255;
            }
        }
        *op++ = static_cast<std::uint8_t>(rest);  // level 1 keeps rest under 256
    }
    if (far) {
        const std::size_t farDistance = distance - kLevel2FarBase;
        *op++ = 255;
        *op++ = static_cast<std::uint8_t>(farDistance >> 8);
        *op++ = static_cast<std::uint8_t>(farDistance & 255);
    } else {
        *op++ = static_cast<std::uint8_t>(code & 255);
    }
    return op;
}

int compress(int level, const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    // Positions plus one, so that 0 means "none yet".
    std::uint32_t table[kHashSize];
    std::memset(table, 0, sizeof table);

    const std::size_t distanceMax = level == 1 ? kLevel1DistanceMax : kLevel2DistanceMax;
    // A stream ends with a literal run, as the format's streams always do:
    // no match reaches the last input byte, so strict decoders, which stop
    // only after a literal run, read every stream written here.
    const std::size_t matchEnd = n - kTrailingLiterals;
    std::uint8_t* op = out;
    std::size_t ip = 0;
    std::size_t anchor = 0;
    while (n > kTrailingLiterals && ip + kMatchMin <= matchEnd) {
        const unsigned h = hashOf(in + ip);
        const std::uint32_t candidate = table[h];
        table[h] = static_cast<std::uint32_t>(ip + 1);
        if (candidate != 0) {
            const std::size_t ref = candidate - 1;
            const std::size_t distance = ip - ref;
            if (distance <= distanceMax && std::memcmp(in + ref, in + ip, kMatchMin) == 0) {
                std::size_t lengthMax = matchEnd - ip;
                if (level == 1 && lengthMax > kLevel1MatchMax) {
                    lengthMax = kLevel1MatchMax;
                }
                std::size_t length = kMatchMin;
                while (length < lengthMax && in[ref + length] == in[ip + length]) {
                    ++length;
                }
                if (!(level == 2 && distance > kLevel2NearMax && length < kLevel2FarMatchMin)) {
                    op = putLiterals(op, in + anchor, in + ip);
                    op = putMatch(op, level, length, distance);
                    // Index a few positions inside the match so that repeats of
                    // it are found again.
                    const std::size_t end = ip + length;
                    for (std::size_t p = ip + 1; p + kMatchMin <= matchEnd && p < end && p < ip + 4; ++p) {
                        table[hashOf(in + p)] = static_cast<std::uint32_t>(p + 1);
                    }
                    ip = end;
                    anchor = ip;
                    continue;
                }
            }
        }
        ++ip;
    }
    op = putLiterals(op, in + anchor, in + n);
    // The stream opens with a literal run; its top bits carry the level.
    out[0] = static_cast<std::uint8_t>(out[0] | ((level - 1) << kLevelShift));
    return static_cast<int>(op - out);
}

}  // namespace

extern "C" int fastlz_bound(int length) {
    if (length < 0) {
        return 0;
    }
    const long long bound = static_cast<long long>(length) + length / kLiteralMax + 1;
    return bound > INT_MAX ? 0 : static_cast<int>(bound);
}

extern "C" int fastlz_compress_level(int level, const void* input, int length, void* output) {
    if ((level != 1 && level != 2) || length <= 0 || input == nullptr || output == nullptr) {
        return 0;
    }
    return compress(level, static_cast<const std::uint8_t*>(input), static_cast<std::size_t>(length),
                    static_cast<std::uint8_t*>(output));
}

extern "C" int fastlz_compress(const void* input, int length, void* output) {
    return fastlz_compress_level(length < 65536 ? 1 : 2, input, length, output);
}

extern "C" int fastlz_decompress(const void* input, int length, void* output, int maxout) {
    if (length <= 0 || maxout < 0 || input == nullptr || (output == nullptr && maxout > 0)) {
        return 0;
    }
    const std::uint8_t* ip = static_cast<const std::uint8_t*>(input);
    const std::uint8_t* const ipEnd = ip + length;
    std::uint8_t* const opBegin = static_cast<std::uint8_t*>(output);
    std::uint8_t* op = opBegin;
    std::uint8_t* const opEnd = opBegin + maxout;

    const unsigned level = (ip[0] >> kLevelShift) + 1u;
    if (level != 1 && level != 2) {
        return 0;
    }
    unsigned ctrl = *ip++ & 31u;
    for (;;) {
        if (ctrl >= 32) {
            std::size_t length = (ctrl >> kLevelShift) - 1;
            const std::size_t high = static_cast<std::size_t>(ctrl & 31u) << 8;
            if (length == kLengthExtended - 1) {
                if (level == 1) {
                    if (ip >= ipEnd) {
                        return 0;
                    }
                    length += *ip++;
                } else {
                    unsigned code;
                    do {
                        if (ip >= ipEnd) {
                            return 0;
                        }
                        code = *ip++;
                        length += code;
                        if (length > static_cast<std::size_t>(opEnd - op)) {
                            return 0;
                        }
                    } while (code == 255);
                }
            }
            if (ip >= ipEnd) {
                return 0;
            }
            const unsigned low = *ip++;
            std::size_t distance = high + low + 1;
            if (level == 2 && low == 255 && high == (31u << 8)) {
                if (ipEnd - ip < 2) {
                    return 0;
                }
                distance = ((static_cast<std::size_t>(ip[0]) << 8) | ip[1]) + kLevel2FarBase;
                ip += 2;
            }
            length += kMatchMin;
            if (distance > static_cast<std::size_t>(op - opBegin) ||
                length > static_cast<std::size_t>(opEnd - op)) {
                return 0;
            }
            // Byte by byte: a match may overlap what it writes.
            const std::uint8_t* ref = op - distance;
            for (std::size_t i = 0; i < length; ++i) {
                op[i] = ref[i];
            }
            op += length;
        } else {
            const std::size_t run = ctrl + 1u;
            if (run > static_cast<std::size_t>(ipEnd - ip) || run > static_cast<std::size_t>(opEnd - op)) {
                return 0;
            }
            std::memcpy(op, ip, run);
            ip += run;
            op += run;
        }
        if (ip >= ipEnd) {
            break;
        }
        ctrl = *ip++;
    }
    return static_cast<int>(op - opBegin);
}
