// The profile area's registrations: the side menu's pages of the account's
// people (the administrator's user list, everyone else's own contact page).
// Called once by the program's main before the application runs, and by
// the area's tests.
#pragma once

namespace profile {

void registerProfileArea();

} // namespace profile
