// Reading a node tree the way a person reads the screen: the texts its text
// widgets show, and the nodes of a type found by a walk. For the tests of
// every area that builds screens (the widgets, the shell, the sign-in
// pages...), so none keeps a tree walk of its own.
//
// Main thread: the tree must not change during a walk. Nothing returned is
// owned by the caller.
#pragma once

#include "engine/2d/Node.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <functional>
#include <string>

namespace tess::test {

// The texts inside node (node included), joined in tree order, each
// followed by `after` (a separator makes two adjacent texts tell apart);
// "" for a null node.
inline std::string textsIn(Node* node, const std::string& after = "") {
    if (node == nullptr) {
        return "";
    }
    std::string shown;
    if (auto* label = dynamic_cast<ui::Text*>(node)) {
        shown = label->getString() + after;
    }
    for (Node* child : node->getChildren()) {
        shown += textsIn(child, after);
    }
    return shown;
}

// The first node of type T in tree order under root (root included) that
// match accepts, or null.
template <typename T>
T* findInTree(Node* root, const std::function<bool(T*)>& match = [](T*) { return true; }) {
    if (root == nullptr) {
        return nullptr;
    }
    if (auto* node = dynamic_cast<T*>(root); node != nullptr && match(node)) {
        return node;
    }
    for (Node* child : root->getChildren()) {
        if (T* found = findInTree<T>(child, match)) {
            return found;
        }
    }
    return nullptr;
}

// Whether the texts inside node show text, however their lines were
// wrapped (blanks and line breaks are not compared).
inline bool nodeShows(Node* node, const std::string& text) {
    auto letters = [](std::string value) {
        value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == ' ' || c == '\n'; }),
                    value.end());
        return value;
    };
    return letters(textsIn(node)).find(letters(text)) != std::string::npos;
}

} // namespace tess::test
