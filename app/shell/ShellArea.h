// The shell area's registrations with the areas below it: the shell becomes
// the server link's shell hooks (netlink::registry().shell: the part name
// of the page shown, the re-login and sign-in scenes, page refreshes, the
// link's confirm box, the browser) and the account store's camera live-view
// opener. The program's main calls it once at start-up, before the
// application runs; tests call it too. Main thread only.
#pragma once

namespace shell {

void registerShellArea();

} // namespace shell
