// The home page's grid as the window tests read it: the page in the base
// scene's middle pane, the tiles built so far (the rows that have come into
// view) in grid order, and the name under a tile. Main thread only.
#pragma once

#include "app/shell/BaseSceneControl.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/Main.h"
#include "app/shell/MainIcon.h"
#include "engine/ui/UIListView.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tess::test::homegrid {

// The page shown in the middle pane, when it is the home page; else null.
inline Main* page() {
    BaseSceneControl* control = GlobalMethod::getInstance()->getBaseSceneControl();
    if (control == nullptr || control->getMiddlePart() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<Main*>(control->getMiddlePart()->getPage());
}

inline std::vector<MainIcon*> tiles(Main* home = page()) {
    std::vector<MainIcon*> found;
    if (home == nullptr || home->getListView() == nullptr || home->getListView()->getItems().empty()) {
        return found;
    }
    Node* grid = home->getListView()->getItems().at(0)->getChildByName("CameraList");
    if (grid == nullptr) {
        return found;
    }
    for (Node* child : grid->getChildren()) {
        if (auto* tile = dynamic_cast<MainIcon*>(child)) {
            found.push_back(tile);
        }
    }
    // Rows are built as they come into view, in any order: row by row from
    // the top, each from the left.
    std::stable_sort(found.begin(), found.end(), [](const MainIcon* a, const MainIcon* b) {
        const Vec2 pa = a->getPosition();
        const Vec2 pb = b->getPosition();
        return pa.y != pb.y ? pa.y > pb.y : pa.x < pb.x;
    });
    return found;
}

// The tile's own label (a value a Z-Wave tile shows is a named one).
inline std::string nameOf(Node* tile) {
    for (Node* child : tile->getChildren()) {
        if (auto* text = dynamic_cast<ui::Text*>(child); text != nullptr && text->getName().empty()) {
            return text->getString();
        }
    }
    return "";
}

inline std::vector<std::string> names(Main* home = page()) {
    std::vector<std::string> found;
    for (MainIcon* tile : tiles(home)) {
        found.push_back(nameOf(tile));
    }
    return found;
}

} // namespace tess::test::homegrid
