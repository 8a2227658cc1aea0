// The ETC1 block codec (4 x 4 RGB pixels in 8 bytes) and the PKM header.
// Pure functions; any thread. Sizes are trusted: callers check them against
// their buffers (the image readers do).
#pragma once

#include <cstdint>

extern "C" {

constexpr uint32_t ETC1_ENCODED_BLOCK_SIZE = 8;
constexpr uint32_t ETC1_DECODED_BLOCK_SIZE = 48;
constexpr uint32_t ETC_PKM_HEADER_SIZE = 16;

// One block to 4 x 4 RGB bytes, pixel (x, y) at (x + 4y) x 3.
void etc1_decode_block(const uint8_t* pIn, uint8_t* pOut);
// One block of the pixels marked in validPixelMask (bit x + 4y).
void etc1_encode_block(const uint8_t* pIn, uint32_t validPixelMask, uint8_t* pOut);
// Whole images of pixel size 2 (RGB565, low byte first) or 3 (RGB); -1
// for any other pixel size, 0 on success.
int etc1_encode_image(const uint8_t* pIn, uint32_t width, uint32_t height, uint32_t pixelSize,
                      uint32_t stride, uint8_t* pOut);
int etc1_decode_image(const uint8_t* pIn, uint8_t* pOut, uint32_t width, uint32_t height,
                      uint32_t pixelSize, uint32_t stride);
uint32_t etc1_get_encoded_data_size(uint32_t width, uint32_t height);

void etc1_pkm_format_header(uint8_t* pHeader, uint32_t width, uint32_t height);
// Non-zero when the 16 bytes hold a valid ETC1 PKM header.
int etc1_pkm_is_valid(const uint8_t* pHeader);
uint32_t etc1_pkm_get_width(const uint8_t* pHeader);
uint32_t etc1_pkm_get_height(const uint8_t* pHeader);
}
