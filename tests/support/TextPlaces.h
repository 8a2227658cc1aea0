// Where a text stands on the screen, for the tests of rows and boxes that
// show texts from outside: the box a node covers in window coordinates,
// and whether a text stays inside its row, clear of the row's buttons.
//
// Main thread; the nodes must be in a tree (a scene or a row on its own).
#pragma once

#include "engine/2d/Node.h"
#include "engine/math/Geometry.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace tess::test {

// The rectangle node covers, in the coordinates of its tree's root.
inline Rect worldBox(Node* node) {
    const Size size = node->getContentSize();
    const Vec2 low = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 high = node->convertToWorldSpace(Vec2(size.width, size.height));
    return Rect(std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                std::abs(high.y - low.y));
}

inline std::string describe(const Rect& box) {
    std::ostringstream out;
    out << "[" << box.getMinX() << ".." << box.getMaxX() << " x " << box.getMinY() << ".." << box.getMaxY() << "]";
    return out.str();
}

// "" when text stands across inside row and touches none of the others
// (its buttons, its arrow, its neighbour texts); else what is wrong.
inline std::string placeOf(Node* text, Node* row, const std::vector<Node*>& others) {
    if (text == nullptr || row == nullptr) {
        return "no text or no row";
    }
    const Rect shown = worldBox(text);
    const Rect room = worldBox(row);
    constexpr float kSlack = 0.5f; // rounding of positions
    if (shown.size.width <= 0) {
        return "the text shows nothing";
    }
    if (shown.getMinX() < room.getMinX() - kSlack || shown.getMaxX() > room.getMaxX() + kSlack) {
        return "the text " + describe(shown) + " runs out of its row " + describe(room);
    }
    for (Node* other : others) {
        if (other == nullptr || !other->isVisible()) {
            continue;
        }
        const Rect taken = worldBox(other);
        const bool acrossX = shown.getMaxX() > taken.getMinX() + kSlack && taken.getMaxX() > shown.getMinX() + kSlack;
        const bool acrossY = shown.getMaxY() > taken.getMinY() + kSlack && taken.getMaxY() > shown.getMinY() + kSlack;
        if (acrossX && acrossY) {
            return "the text " + describe(shown) + " runs under \"" + other->getName() + "\" " + describe(taken);
        }
    }
    return "";
}

} // namespace tess::test
