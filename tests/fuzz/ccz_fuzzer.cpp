// CCZ containers, plain and encoded (with a key set half of the time).
#include "engine/base/ZipUtils.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The key is global: clear it again for even inputs, so each input is
    // read the same way whatever ran before it.
    if (size > 0 && (data[0] & 1)) {
        tess::ZipUtils::setPvrEncryptionKey(0x11111111, 0x22222222, 0x33333333, 0x44444444);
    } else {
        tess::ZipUtils::setPvrEncryptionKey(0, 0, 0, 0);
    }
    std::vector<unsigned char> copy(data, data + size);
    unsigned char* out = nullptr;
    (void)tess::ZipUtils::inflateCCZBuffer(copy.data(), static_cast<ssize_t>(copy.size()), &out);
    std::free(out);
    return 0;
}
