#include "app/hub/upload/CloudUploader.h"

namespace hub {

HubRegistry& registry() {
    static HubRegistry hubRegistry;
    return hubRegistry;
}

} // namespace hub
