// The row of the day list screens: a kind icon at the left, a title of one
// or two lines, under it a clock icon and a second line of detail, and for
// a row that opens a recording a play mark at the right. The title wraps
// to two lines when it is wider than its area, and the lines below move
// down with it. The row's name and tag carry the moment and the camera id
// to the tap handler.
//
// Main thread only; the row comes back autoreleased, or null.
#pragma once

#include "engine/base/Types.h"
#include "engine/math/Geometry.h"

#include <functional>
#include <string>

namespace tess {
class Ref;
namespace ui {
class Layout;
}
} // namespace tess

struct DayListRowSpec {
    float width = 0;
    float height = 0;            // 130 for events, 110 for recordings
    std::string icon;            // "" for none
    std::string title;
    float titleSize = 0;
    tess::Color4B titleColour = tess::Color4B::WHITE;
    std::string detail;          // the second line
    // With no detail the title stands at the row's middle and the clock
    // icon is hidden (the recording rows); otherwise both lines are shown.
    bool centreWithoutDetail = false;
    bool clickable = false;
    int tag = 0;
    std::string name;
};

[[nodiscard]] tess::ui::Layout* buildDayListRow(const DayListRowSpec& spec,
                                                const std::function<void(tess::Ref*)>& onClick);
