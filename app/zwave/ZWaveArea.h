// The Z-Wave area's registration: the Z-Wave model becomes the shell's
// start-up model (`shell::registry().startZWaveModel`), made by the
// network set-up before the first scene so that it joins the server-frame
// bus ahead of every screen, and its device tiles the home page's
// (`shell::registry().zwaveTileMakers`); the account's security state
// (SecurityData) is the account store's (`account::registry().securityData`),
// so main calls this before the store is first made. The program's main calls it after the hub
// area; tests call it too (keep the registry with ScopedRegistration).
// Main thread only.
#pragma once

namespace zwave {

void registerZWaveArea();

} // namespace zwave
