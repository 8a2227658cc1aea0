// What the Z-Wave program tests share: points of the program's design
// space (640 wide, origin bottom left) on the title bar, the side menu and
// a screen's list, and a click that waits for the line it leads to.
#pragma once

#include "app/common/Globals.h"
#include "tests/support/ProgramSession.h"

#include <gtest/gtest.h>

#include <string>

namespace zwaveprogram {

namespace design {
// Each made from constants only: the order in which a program sets up
// inline variables that depend on one another is not the same under every
// compiler.
inline constexpr float kTop = tess::test::ProgramSession::designTop();
inline const float kTopBarY = kTop - fTopBarHeight / 2;
inline const tess::Vec2 kMenuButton(37, kTop - fTopBarHeight / 2);
inline const tess::Vec2 kBackButton(37, kTop - fTopBarHeight / 2);
inline const tess::Vec2 kDoneButton(600, kTop - fTopBarHeight / 2); // the forms' "Done"
// The fifth menu row, "Zwave Device" (rows of 100 and their separators).
inline const tess::Vec2 kZWaveRow(122, 51 + 3 * 101);
// Row i of a screen's list under the title bar (rows of 100).
inline tess::Vec2 listRow(int i) { return tess::Vec2(320, kTop - fTopBarHeight - 100 * i - 50); }
} // namespace design

// A click, then the program's line it leads to (a failure when none comes).
inline void step(tess::test::ProgramSession& session, tess::Vec2 at, const std::string& line) {
    const size_t from = session.program().output().size();
    session.click(at);
    ASSERT_TRUE(session.program().waitFor(line, from)) << line << "\n" << session.program().output();
}

} // namespace zwaveprogram
