// The marks the program tests steer by (tests/support/ProgramMarks.h) are
// constant expressions of their own; they must stay the program's.
#include "app/common/Globals.h"
#include "tests/support/ProgramMarks.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramMarksTest, TheTitleBarIsAsHighAsTheProgramDrawsIt) {
    EXPECT_EQ(tess::test::marks::kTitleBarHeight, fTopBarHeight);
}

} // namespace
