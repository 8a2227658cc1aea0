// Files a program run makes from its arguments alone (a clip made by
// gst-launch-1.0 from test sources), made once per test run: with
// TESS_TEST_MADE_FILES naming a folder (./test makes one for the run), a
// run whose arguments were seen before gets copies of the files that run
// made, instead of running the program again. Without the variable every
// call runs the program, as before.
//
// The arguments name the outputs among them (whole, or inside one, as in
// "location=<path>"); they are the key with the outputs' paths taken out, so
// the same clip asked for at another path is found. A run that fails keeps
// nothing. Files are stored under a temporary name and renamed into place,
// so test processes side by side never read half of one.
//
// No dependencies beyond the standard library: the fake back end program
// uses it too.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tess::test {

constexpr const char* kMadeFilesVariable = "TESS_TEST_MADE_FILES";

// Runs `run` with argv unless the files of an earlier run with the same
// arguments can be copied to `outputs`; true when every output is there
// (copied, or made by a run that said it succeeded).
bool makeFilesOnce(const std::vector<std::string>& argv, const std::vector<std::string>& outputs,
                   const std::function<bool(const std::vector<std::string>&)>& run);

} // namespace tess::test
