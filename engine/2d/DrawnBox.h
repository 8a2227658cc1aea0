// The window rectangle a node and everything under it draw in: all that a
// change of the node's own transform, colour, opacity or visibility can
// change of a frame is inside its rectangle before and after the change.
// The action manager marks that rectangle for the actions that change only
// their node (Action::isConfinedToTarget), so that a turning busy sign
// redraws its own box and not the window.
//
// The rectangle is known only when the node is on the running scene's
// stage, the scene draws through its default camera alone, no node on the
// way has a 3-D turn or depth, and every node of its tree (at most
// kMaxDrawnBoxNodes of them, protected children included) draws inside its
// content box (Node::drawsInsideContentBox). Like the player's picture
// marks, it takes the scene's points as the window's design points.
//
// Main thread only.
#pragma once

namespace tess {

class Node;
struct FrameRect;

// A tree bigger than this is drawn whole: walking it each frame would cost
// more than the frame it saves.
constexpr int kMaxDrawnBoxNodes = 64;
// Pixels added around each box: the rasteriser's rounding and smoothing.
constexpr float kDrawnBoxMargin = 1.0f;

// The window pixels (origin bottom left) the node's tree draws in; false
// when it cannot be told (a change of it may show anywhere). An empty
// rectangle with true: the tree draws nothing.
[[nodiscard]] bool drawnWindowBox(Node* node, FrameRect* box);

} // namespace tess
