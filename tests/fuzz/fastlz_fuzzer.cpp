// The FastLZ decoder fed any bytes, with an output limit taken from the
// input; and any bytes compressed at both levels and decoded back.
#include "engine/navmesh/FastLZ.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) {
        return 0;
    }
    // The decoder: the first two bytes choose how much room it gets.
    const int maxout = (data[0] << 8 | data[1]) * 4;
    std::vector<uint8_t> out(static_cast<size_t>(maxout));
    const int n = fastlz_decompress(data + 2, static_cast<int>(size - 2), out.data(), maxout);
    if (n < 0 || n > maxout) {
        std::abort();
    }
    // The compressor: both levels must give back what they were given.
    for (int level = 1; level <= 2; ++level) {
        std::vector<uint8_t> packed(static_cast<size_t>(fastlz_bound(static_cast<int>(size))));
        const int p = fastlz_compress_level(level, data, static_cast<int>(size), packed.data());
        if (p <= 0 || p > static_cast<int>(packed.size())) {
            std::abort();
        }
        std::vector<uint8_t> back(size);
        if (fastlz_decompress(packed.data(), p, back.data(), static_cast<int>(size)) != static_cast<int>(size) ||
            std::memcmp(back.data(), data, size) != 0) {
            std::abort();
        }
    }
    return 0;
}
