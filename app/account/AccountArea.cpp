// The account area's entries in the server link's registry.
#include "app/account/AccountArea.h"

#include "app/account/AccountNetHooks.h"
#include "app/net/NetHooks.h"

namespace account {

void registerAccountArea() {
    static AccountNetHooks hooks; // over AccountData::getInstance(); lives as long as the process
    netlink::registry().account = &hooks;
}

} // namespace account
