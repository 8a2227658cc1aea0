/* The FastLZ unit called from C, linked with nothing of the engine's:
 * compresses a repetitive text at both levels and decodes it again. */
#include "engine/navmesh/FastLZ.h"

#include <stdio.h>
#include <string.h>

int main(void) {
    char input[4096];
    char packed[4096 + 4096 / 32 + 1];
    char unpacked[4096];
    int level;
    for (int i = 0; i < (int)sizeof input; ++i) {
        input[i] = "navigation mesh "[i % 16];
    }
    for (level = 1; level <= 2; ++level) {
        int n = fastlz_compress_level(level, input, (int)sizeof input, packed);
        int m = fastlz_decompress(packed, n, unpacked, (int)sizeof unpacked);
        if (n <= 0 || n >= (int)sizeof input || m != (int)sizeof input || memcmp(input, unpacked, sizeof input) != 0) {
            fprintf(stderr, "level %d: packed %d, unpacked %d\n", level, n, m);
            return 1;
        }
    }
    printf("FastLZ from C: both levels round-trip\n");
    return 0;
}
