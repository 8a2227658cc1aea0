// The last step of the widgets' create functions: a newly made node is
// initialised and handed to the autorelease pool, or deleted when its
// init fails. Main thread only, like every node.
#pragma once

#include <utility>

namespace widgets {

// The node, initialised with the given arguments and autoreleased; null
// when node is null (out of memory) or its init failed.
template <typename Node, typename... Args>
Node* initAutoreleased(Node* node, Args&&... args) {
    if (node == nullptr) {
        return nullptr;
    }
    if (!node->init(std::forward<Args>(args)...)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

} // namespace widgets
