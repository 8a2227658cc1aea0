#include "app/platform/PlatformRegistry.h"

#include <opencv2/core/mat.hpp>

namespace platform {

PlatformRegistry& registry() {
    static PlatformRegistry instance;
    return instance;
}

} // namespace platform
