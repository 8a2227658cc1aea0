/*
 * Holds the single registry object, created on the first call.
 */
#include "app/shell/ShellRegistry.h"

namespace shell {

ShellRegistry& registry() {
    static ShellRegistry instance;
    return instance;
}

} // namespace shell
