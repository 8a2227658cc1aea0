// The face cascade check and the face search over arbitrary cascade bytes:
// the first byte picks the window turn and the smallest window, the second
// the picture, the rest is the cascade. A cascade that passes the check is
// searched over a picture whose rows are longer than its width, then the
// detections are merged.
#include "app/cameramode/facecascade.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 2) {
        return 0;
    }
    const uint8_t* cascade = bytes + 2;
    const size_t cascadeSize = size - 2;
    // The runtime reads the cascade in place: give it bytes of its own,
    // exactly as long as the input says.
    std::vector<uint8_t> owned(cascade, cascade + cascadeSize);
    if (!cascade_fits(owned.data(), owned.size())) {
        return 0;
    }
    constexpr int kRows = 40;
    constexpr int kColumns = 48;
    constexpr int kStride = 50;
    std::vector<uint8_t> picture(static_cast<size_t>(kRows) * kStride);
    for (size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<uint8_t>(i * (bytes[1] | 1u) + (i >> 5));
    }
    const float angles[] = {0.0f, 0.125f, 0.3f, 0.99f, 1.5f, -0.25f, 7.0f, 0.5f};
    const float angle = angles[bytes[0] & 7];
    const float minsize = static_cast<float>(4 + (bytes[0] >> 3));
    float detections[4 * 64];
    const int found = find_objects(detections, 64, owned.data(), angle, picture.data(), kRows,
                                   kColumns, kStride, 1.2f, 0.2f, minsize, kRows);
    cluster_detections(detections, found);
    return 0;
}
