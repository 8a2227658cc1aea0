// The two halves of the usual visit order over a sorted child list: the
// children of negative local z-order come before the node draws itself, the
// rest after it. Node::visit and the nodes that visit in their own way
// (protected children, clipping, labels, nine-slice sprites) walk their
// lists with these.
//
// Main thread only, during a visit.
#pragma once

#include "engine/2d/Node.h"

#include <cstdint>

namespace tess {

// Visits the list's children from the start while their local z-order is
// below 0 (a null entry ends the run); answers the index of the first one
// not visited.
inline ssize_t visitChildrenBelowZero(const Vector<Node*>& list, Renderer* renderer, const Mat4& transform,
                                      uint32_t flags) {
    ssize_t i = 0;
    for (; i < list.size(); ++i) {
        Node* child = list.at(i);
        if (child == nullptr || child->getLocalZOrder() >= 0) {
            break;
        }
        child->visit(renderer, transform, flags);
    }
    return i;
}

// Visits the list's children from index on.
inline void visitChildrenFrom(const Vector<Node*>& list, ssize_t index, Renderer* renderer, const Mat4& transform,
                              uint32_t flags) {
    for (; index < list.size(); ++index) {
        list.at(index)->visit(renderer, transform, flags);
    }
}

} // namespace tess
