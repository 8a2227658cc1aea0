/*
 * Queues the render commands that clip a subtree to the shape drawn by a stencil node. visit wraps
 * the stencil and the content in one command group, and the callbacks between them drive
 * _stencilClip when the group is rendered. The stencil is kept outside the child list, so
 * lifecycle calls and the camera mask are forwarded to it by hand.
 */
#include "engine/2d/ClippingNode.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/ChildVisit.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Renderer.h"

#include <new>

namespace tess {

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() {
    if (_stencil) {
        // Stopping the actions needs the pointer, so it comes before reset drops the reference and
        // leaves _stencil null.
        _stencil->stopAllActions();
        _stencil.reset();
    }
}

ClippingNode* ClippingNode::create() {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init(stencil)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool ClippingNode::init() {
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil) {
    _stencil = stencil;
    _alphaThreshold = 1.0f;
    _inverted = false;
    // Read (and reported when missing) once per process.
    StencilLayers::stencilBits();
    return true;
}

bool ClippingNode::hasContent() const {
    return !_children.empty();
}

void ClippingNode::setStencil(Node* stencil) { FrameDirty::mark(); _stencil = stencil; }

void ClippingNode::setCameraMask(unsigned short mask, bool applyChildren) {
    FrameDirty::mark();
    Node::setCameraMask(mask, applyChildren);
    // The stencil is not in _children, so applyChildren on this node does not reach it.
    if (_stencil) {
        _stencil->setCameraMask(mask, applyChildren);
    }
}

// ---- lifecycle: the stencil follows the node ----

void ClippingNode::onEnter() {
    Node::onEnter();
    // The stencil enters after the node and, in the exit methods, leaves before it, so the two
    // orders mirror each other.
    if (_stencil) {
        _stencil->onEnter();
    } else {
        log("ClippingNode warning: _stencil is nil.");
    }
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) {
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onExitTransitionDidStart() {
    if (_stencil) {
        _stencil->onExitTransitionDidStart();
    }
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) {
        _stencil->onExit();
    }
    Node::onExit();
}

// ---- visit ----

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !hasContent()) {
        return;
    }
    if (_stencil == nullptr) {
        // Nothing to clip to: the children are drawn as any node's are.
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // Runs before the matrix load and the visits below, which all use the _modelViewTransform it
    // brings up to date. The early returns above come before any push, so the stacks stay
    // balanced.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    TESS_CHECK(director != nullptr, "Director is null when seting matrix stack");
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    // The group has its own queue, which keeps the sequence together: prepare, stencil shape,
    // switch to content, content, restore.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
    // Runs at render time, so it reads the inversion and threshold as they are then. It captures
    // this, so the node must outlive the rendering of its commands.
    _beforeVisitCmd.func = [this] { _stencilClip.beforeStencil(_inverted, _alphaThreshold); };
    renderer->addCommand(&_beforeVisitCmd);

    // Passing this node's transform as the parent places the stencil as if it were a child.
    _stencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this] { _stencilClip.afterStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildren(renderer, flags);

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [this] { _stencilClip.afterContent(); };
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void ClippingNode::visitChildren(Renderer* renderer, uint32_t flags) {
    // The camera test governs only this node's own draw; the children are visited either way.
    const bool visibleByCamera = isVisitableByVisitingCamera();
    // Sorting must come first, because the next call stops at the first child that is not
    // negative. With z-orders -2, -1, 0, 3 it visits two and returns 2; the node then draws, and
    // the last call resumes at index 2.
    sortAllChildren();
    const ssize_t i = visitChildrenBelowZero(_children, renderer, _modelViewTransform, flags);
    if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }
    visitChildrenFrom(_children, i, renderer, _modelViewTransform, flags);
}

} // namespace tess
