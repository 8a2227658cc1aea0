// Feeds arbitrary bytes to Image::initWithImageData: every container and
// codec, packed or not. Software decoding paths are the default.
#include "engine/renderer/Image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* image = new tess::Image();
    (void)image->initWithImageData(data, static_cast<ssize_t>(size));
    image->release();
    return 0;
}
