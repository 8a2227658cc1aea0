/*
 * Holds the one registry object, built on the first registry() call.
 */
#include "app/common/CommonRegistry.h"

namespace common {

CommonRegistry& registry() {
    static CommonRegistry instance;
    return instance;
}

} // namespace common
