#include "app/hub/HubArea.h"

#include "app/hub/CloudUploader.h"

namespace hub {

void registerHubArea() {
    (void)registry();
}

} // namespace hub
