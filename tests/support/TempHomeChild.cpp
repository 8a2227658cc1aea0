// Tests that end the ways a test process ends, for
// tests/support/selftest/TempHomeTest.cpp to run one at a time in a process
// of its own, with a temporary folder and a home of its choosing, and look
// at what they left there.
#include "engine/base/UserDefault.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Settings changed up to the test's last step: the store's writer thread is
// still saving them while the program ends.
TEST(HomeChild, ChangesSettingsUpToItsEnd) {
    const std::string value(64 * 1024, 'v');
    for (int i = 0; i < 40; ++i) {
        tess::UserDefault::getInstance()->setStringForKey("HomeChildValue", value + std::to_string(i));
    }
}

} // namespace
