#include "app/recordings/MotionThumbnailFetch.h"

// The recording playlist's thumbnail source has not landed in this area
// yet: every request is refused, so cells keep their placeholder.
bool requestMotionThumbnail(uint32_t /*addressId*/, const std::string& /*host*/, const std::string& /*url*/,
                            int /*offset*/, std::function<void(NetCameraFileV3*, std::string)> /*callback*/) {
    return false;
}
