// The FastLZ block format, both levels: the compression of the navigation
// mesh's tile-cache layers in its tile-set files.
//
// A stream is a run of instructions. The first byte's top three bits carry
// the level (0 for level 1, 1 for level 2) and are masked off before the
// first instruction is read. An instruction byte below 32 copies that many
// plus one literal bytes that follow it; any other names a match: its top
// three bits give the length (an extra byte follows when they are all set;
// level 2 chains extra bytes while they are 255), its low five bits and the
// next byte a distance back into what was already written. Level 1 reaches
// 8,192 bytes back and copies at most 264 bytes a match; level 2 reaches
// 73,727 bytes back through a 16-bit far distance and has no length limit.
//
// This unit includes no engine header and builds on its own (plain C
// linkage), so the format can be checked apart from the engine. Every
// function is re-entrant and keeps no state; any thread may call it.
#ifndef TESS_NAVMESH_FASTLZ_H
#define TESS_NAVMESH_FASTLZ_H

#ifdef __cplusplus
extern "C" {
#endif

/* Compresses length bytes of input into output at the given level (1 or 2)
 * and returns the number of bytes written; 0 for an empty input, a negative
 * length or a level other than 1 and 2. output must hold at least
 * fastlz_bound(length) bytes. */
int fastlz_compress_level(int level, const void* input, int length, void* output);

/* Level 1 for inputs under 65,536 bytes, level 2 for larger ones. */
int fastlz_compress(const void* input, int length, void* output);

/* Decodes a stream of either level into output, writing at most maxout
 * bytes, and returns the number of bytes written. Never reads past length
 * bytes of input or writes past maxout bytes of output. Returns 0 for an
 * empty, corrupt or truncated stream and for one that does not fit. */
int fastlz_decompress(const void* input, int length, void* output, int maxout);

/* The most bytes fastlz_compress_level can write for length bytes of input
 * (a literal instruction for every 32 bytes); 0 for a negative length. */
int fastlz_bound(int length);

#ifdef __cplusplus
}
#endif

#endif
