// A watch on broken preconditions, beside the log (engine/base/Log.h).
//
// The observer is called with the message (without "Assert failed: ") of
// every broken precondition that is logged, after its line is written, on
// the thread that broke it. The test programs set one to fail a test that
// breaks a precondition it did not expect; the program sets none and behaves
// the same either way: it logs and goes on. Null clears it. Any thread may
// set it, from static initialisation on.
#pragma once

namespace tess {

using AssertObserver = void (*)(const char* message);
void setAssertObserver(AssertObserver observer);

} // namespace tess
