// The sign-in area's registrations with the shell: the silent re-login,
// the e-mail sign-in page, the requested mode and the first-start tutorial
// become the shell's makers. The program's main calls it once at start-up,
// before the application runs; tests call it too.
//
// Also the second start of the program that carries a social sign-in's
// hand-back: forwardHandBack hands the argument to the waiting program.
// Main thread only.
#pragma once

namespace signin {

void registerSignInArea();

// When an argument is a social sign-in hand-back ("type=...&uuid=..." or an
// address ending in that query), forwards it to the program that waits for
// it and returns true: the caller then exits without opening a window.
bool forwardHandBack(int argc, char** argv);

} // namespace signin
