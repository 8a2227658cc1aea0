// Software decoders of the 4 x 4 block formats S3TC (DXT1/3/5) and ATC.
// Each writes width x height 32-bit pixels (R, G, B, A bytes in memory);
// pixels outside whole blocks are left as the caller filled them. The
// caller guarantees (width / 4) x (height / 4) blocks of input. Any thread.
#pragma once

#include <cstdint>

namespace tess {

enum class S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };
enum class ATITCDecodeFlag { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Bytes of one block of each kind.
constexpr int kBlockBytesNoAlpha = 8;
constexpr int kBlockBytesWithAlpha = 16;

void s3tc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth,
                 int pixelsHeight, S3TCDecodeFlag decodeFlag);
void atitc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth,
                  int pixelsHeight, ATITCDecodeFlag decodeFlag);

} // namespace tess
