// Where a test finds its inputs and puts what it writes. The build root is
// the nearest folder above the test program holding a CMakeCache.txt, the
// source root is read from that cache; TESS_BUILD_ROOT and TESS_SOURCE_ROOT
// override them.
#pragma once

#include <string>

namespace tess::test {

std::string sourceRoot();
std::string buildRoot();
// A file under tests/<area>/inputs, e.g. inputPath("engine/base", "a.plist").
std::string inputPath(const std::string& area, const std::string& name);
// Where tests put screenshots and other files for a person to look at:
// $TESS_TEST_ARTIFACTS, else <build>/test-artifacts (made on demand).
std::string artifactPath(const std::string& name);

} // namespace tess::test
