// The leak checker's suppressions of the test programs that open a window:
// the same list as the program's (the GL driver's, the window library's,
// fontconfig's and GLib's leaks are theirs, not ours). A test program
// returns them from its __lsan_default_suppressions.
#pragma once

#include "engine/platform/linux/LibraryLeakSuppressions.h"

namespace tess::test {

using tess::libraryLeakSuppressions;

} // namespace tess::test
