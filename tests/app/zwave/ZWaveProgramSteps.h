// What the Z-Wave program tests share, beside the marks every area's tests
// steer by (tests/support/ProgramMarks.h): the lines and points of the
// Z-Wave pages against the fake back end's Z-Wave account script (its home
// page's grid of six rows, the side menu's "Zwave Device" row, a screen's
// list rows, the hub's controller), and a click that waits for the line it
// leads to. One thread uses these.
#pragma once

#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramSession.h"

#include <gtest/gtest.h>

#include <string>

namespace zwaveprogram {

namespace marks = tess::test::marks;

// The checked-in Z-Wave account script of the fake back end.
inline std::string accountScript() { return tess::test::sourceRoot() + "/tests/support/fakeserver/accounts/zwave.json"; }

namespace logged {
// The home page's grid with the script's three cameras, its twelve devices,
// its hub, chat and tutorial (three columns, six rows); the first line of
// any grid.
inline constexpr const char* kHomeGrid = "111(620.000000,1150.000000)";
inline constexpr const char* kAnyGrid = "111(620.000000,";
// The controller list with the script's one hub, and its controller
// answering the check the settings page sends.
inline constexpr const char* kListShown = "ZWaveControllerList: 1 controllers shown";
inline constexpr const char* kReachable = "ZWaveControllerSettings: controller 3001 reachable";
// The back end's: the controller checked, a device saved at the hub (153).
inline constexpr const char* kChecked = "zwave controller 3001: 4 reachable";
inline constexpr const char* kSavedAtHub = "zwave hub 3001 answered 153 status 1";
} // namespace logged

// Points of the program's design space (640 wide, origin bottom left).
namespace design {
using marks::kBackButton;
using marks::kDoneButton; // the forms' "Done"
using marks::kMenuButton;
using marks::kTop;
using marks::kTopBarY;
// The fifth menu row, "Zwave Device" (rows of 100 and their separators).
inline constexpr tess::Vec2 kZWaveRow{122, 51 + 3 * 101};
// Row i of a screen's list under the title bar (rows of 100).
inline tess::Vec2 listRow(int i) { return tess::Vec2(320, kTop - marks::kTitleBarHeight - 100 * i - 50); }
// Tile i of the home page's grid (three columns, the rows 191.67 apart):
// as it opens, and scrolled to its end.
inline tess::Vec2 homeTile(int i) {
    const float columns[] = {110, 310, 510};
    return tess::Vec2(columns[i % 3], 320 + (2 - i / 3) * 191.67f);
}
inline tess::Vec2 homeTileAtEnd(int i) { return tess::Vec2(homeTile(i).x, homeTile(i).y + 377); }
// Outside every box: a tap there closes a message box as its button does.
inline constexpr tess::Vec2 kOutside{320, 30};
} // namespace design

// A click, then the program's line it leads to (a failure when none comes).
inline void step(tess::test::ProgramSession& session, tess::Vec2 at, const std::string& line) {
    const size_t from = session.program().output().size();
    session.click(at);
    ASSERT_TRUE(session.program().waitFor(line, from)) << line << "\n" << session.program().output();
}

// From the home page through the side menu's "Zwave Device" row to the
// hub's controller settings, the controller checked at the hub.
inline void openController(tess::test::ProgramSession& session) {
    ASSERT_NO_FATAL_FAILURE(step(session, design::kMenuButton, marks::kMenuIn));
    const size_t menuFrom = session.program().output().size();
    ASSERT_NO_FATAL_FAILURE(step(session, design::kZWaveRow, logged::kListShown));
    ASSERT_TRUE(session.program().waitFor(marks::kMenuOut, menuFrom)) << session.program().output();
    const size_t from = session.backend().output().size();
    ASSERT_NO_FATAL_FAILURE(step(session, design::listRow(0), logged::kReachable));
    EXPECT_TRUE(session.backend().waitFor(logged::kChecked, from)) << session.backend().output();
}

} // namespace zwaveprogram
