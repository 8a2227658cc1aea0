// Showing a page as a scene of its own: camera and hub mode have no base
// scene with panes, so their pages replace the running scene instead.
//
// Main thread only.
#pragma once

namespace tess {
class Node;
}

namespace shell {

// Puts node alone into a new scene that replaces the running one; a node
// still in the old scene is taken out of it first (kept alive meanwhile).
// Null does nothing.
void showAloneInNewScene(tess::Node* node);

} // namespace shell
