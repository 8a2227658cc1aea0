// A message the program owes the user (from its start: a recording a kill
// cut short is now in the album; or the server's sign-out notice whose
// first box went unread): shown in a message box on the scene the user is on, and shown again on the next scene when a scene switch of the
// start-up (the silent sign-in handing over to the home page) takes the
// box away before the user closed it. Once closed, or replaced by another
// message box on the same scene, it is done.
//
// Main thread only; the notice keeps itself alive until it is done.
#pragma once

#include <string>

namespace shell {

void showStartNotice(const std::string& text);

} // namespace shell
