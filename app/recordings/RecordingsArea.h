// The recordings area's entries in the shell's page registry: the side
// menu's events page. The program's main calls it at start-up after the
// shell's own registrations; tests call it too. Main thread.
#pragma once

namespace recordings {

void registerRecordingsArea();

} // namespace recordings
