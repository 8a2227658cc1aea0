#include "app/hub/HubRegistry.h"

namespace hub {

HubRegistry& registry() {
    static HubRegistry hubRegistry;
    return hubRegistry;
}

} // namespace hub
