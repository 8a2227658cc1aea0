// What the fuzzers over app code share: a temporary home of the process's
// own (HOME and the XDG folders under a fresh folder in $TMPDIR, else /tmp,
// removed at exit), so nothing a handler saves reaches the user's files, and
// a quiet log.
//
//     extern "C" int LLVMFuzzerInitialize(int*, char***) {
//         tess::fuzz::useTemporaryHome("tess-fuzz-profile");
//         ...
//
// Call once, before anything reads the environment.
#pragma once

#include "engine/base/Log.h"
#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tess::fuzz {

inline void useTemporaryHome(const std::string& prefix) {
    (void)tess::test::useScratchHome(prefix);
    unsetenv("DBUS_SESSION_BUS_ADDRESS"); // the file secret store, never a keyring
    tess::setLogSink([](const std::string&) {});
}

} // namespace tess::fuzz
