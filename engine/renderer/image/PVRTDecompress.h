// Software decompression of one PVRTC level (2 or 4 bits a pixel) into
// width x height RGBA8888 pixels, rows from the top. Any thread.
#pragma once

namespace tess {

// `compressedData` must hold max(2, width / blockWidth) x max(2, height / 4)
// blocks of 8 bytes. False (nothing written) when that block grid is not a
// power of two each way.
[[nodiscard]] bool PVRTDecompressPVRTC(const void* compressedData, int width, int height,
                                       void* outputData, bool do2bitMode);

bool util_number_is_power_2(unsigned int value);

} // namespace tess
