#include "app/profile/ProfileArea.h"

#include "app/shell/ShellRegistry.h"

namespace profile {

void registerProfileArea() {
    shell::ShellRegistry& pages = shell::registry();
    (void)pages;
}

} // namespace profile
