// A snapshot of everything the base scene's frame shows: each pane's page,
// part type, part name, place and visibility, the current part name and
// the side-pane flags. Two snapshots compare equal when nothing the user
// sees or the frame remembers has changed between them.
#pragma once

#include "app/shell/BaseSceneControl.h"

#include <array>
#include <ostream>
#include <string>
#include <tuple>

namespace tess::test {

struct PaneState {
    Node* page = nullptr;
    std::string partType;
    std::string partName;
    Vec2 position;
    bool visible = false;
    bool moving = false; // an action (a slide) is running on it

    bool operator==(const PaneState& other) const {
        return std::tie(page, partType, partName, visible, moving) ==
                   std::tie(other.page, other.partType, other.partName, other.visible, other.moving) &&
               position.equals(other.position);
    }
};

struct FrameState {
    std::array<PaneState, 6> panes; // top, middle, middle 2, right, left, left support
    std::string curPartName;
    bool menuShown = false;
    bool leftSupportShown = false;

    static FrameState of(BaseSceneControl* control) {
        FrameState state;
        PartFunc* const panes[] = {control->getTopPart(),   control->getMiddlePart(), control->getMiddlePart2(),
                                   control->getRightPart(), control->getLeftPart(),   control->getLeftSupportPart()};
        for (size_t i = 0; i < state.panes.size(); ++i) {
            PartFunc* pane = panes[i];
            state.panes[i] = {pane->getPage(),     pane->getPartType(),   pane->getPartName(),
                              pane->getPosition(), pane->isVisible(), pane->getNumberOfRunningActions() > 0};
        }
        state.curPartName = control->getCurPartName();
        state.menuShown = control->getShowMenu();
        state.leftSupportShown = control->getShowLeftSupportPart();
        return state;
    }

    bool operator==(const FrameState& other) const {
        return panes == other.panes && curPartName == other.curPartName && menuShown == other.menuShown &&
               leftSupportShown == other.leftSupportShown;
    }
};

inline std::ostream& operator<<(std::ostream& out, const FrameState& state) {
    static const char* const names[] = {"top", "middle", "middle2", "right", "left", "leftSupport"};
    out << "current \"" << state.curPartName << "\" menu " << state.menuShown << " support "
        << state.leftSupportShown;
    for (size_t i = 0; i < state.panes.size(); ++i) {
        const PaneState& pane = state.panes[i];
        out << "; " << names[i] << " " << pane.page << " " << pane.partType << "/" << pane.partName << " at ("
            << pane.position.x << "," << pane.position.y << ")" << (pane.visible ? "" : " hidden")
            << (pane.moving ? " moving" : "");
    }
    return out;
}

} // namespace tess::test
