// The account area's registrations with the areas below it: the account
// store becomes the server link's account hooks (netlink::registry().account),
// reaching the process-wide store, which is made on first use. The program's
// main calls it once at start-up, before the application runs; tests call
// it too. Main thread only.
#pragma once

namespace account {

void registerAccountArea();

} // namespace account
