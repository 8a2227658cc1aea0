/*
 * Installs a factory in the shell's registry that creates the cloud storage screen on request and
 * sets its back view when creation succeeds.
 */
#include "app/plans/PlansArea.h"

#include "app/plans/CloudStorage.h"
#include "app/shell/ShellRegistry.h"

namespace plans {

void registerPlansArea() {
    shell::registry().cloudStoragePage = [](const tess::Size& size, tess::Node* backView) -> tess::Node* {
        CloudStorage* screen = CloudStorage::create(size);
        if (screen != nullptr) {
            screen->setBackView(backView);
        }
        return screen;
    };
}

} // namespace plans
