// The last step of the widgets' create functions: a newly made node is
// initialised and handed to the autorelease pool, or deleted when its
// init fails. Main thread only, like every node.
#pragma once

namespace widgets {

// The node, initialised and autoreleased; null when node is null (out of
// memory) or its init failed.
template <typename Node>
Node* initAutoreleased(Node* node) {
    if (node == nullptr) {
        return nullptr;
    }
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

} // namespace widgets
