// A pick list left open on the running scene, as a name/value cell opens
// it, for the tests of what a box shown meanwhile does with it; and the
// check that a box stands clear of every other view on the scene.
#pragma once

#include "app/widgets/PopListView.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "tests/support/TextPlaces.h"

#include <string>
#include <vector>

namespace tess::test {

// The cell's list of `rows` entries, open on the running scene; the cell
// stands on the scene too.
inline UIEditCellButton* openPickList(int rows) {
    Scene* running = Director::getInstance()->getRunningScene();
    UIEditCellButton* cell = UIEditCellButton::create3(Size(600, 100), "Device", "", nullptr, true);
    std::vector<PopItemData> entries;
    for (int i = 0; i < rows; ++i) {
        entries.push_back(PopItemData{std::to_string(i), "Device " + std::to_string(i)});
    }
    cell->setPopItemData(entries);
    running->addChild(cell);
    cell->showCallback(nullptr);
    return cell;
}

inline bool pickListOpen() {
    return Director::getInstance()->getRunningScene()->getChildByName(UIEditCellButton::kListName) != nullptr;
}

// "" when no other view of the running scene stands across the box's
// list; else the names of those that do.
inline std::string viewsAcross(PopListView* box) {
    std::string across;
    const Rect shown = worldBox(box->getListView());
    for (Node* child : Director::getInstance()->getRunningScene()->getChildren()) {
        auto* other = dynamic_cast<PopListView*>(child);
        if (other != nullptr && other != box && worldBox(other->getListView()).intersectsRect(shown)) {
            across += other->getName() + " ";
        }
    }
    return across;
}

} // namespace tess::test
