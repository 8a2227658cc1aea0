/*
 * Gives a node a second child list, kept apart from the ordinary one, so that ordinary child calls
 * do not touch the parts it manages itself. Adding and reordering only set a dirty flag; visit()
 * sorts both lists and then interleaves them around the node's own drawing. Life-cycle, colour,
 * opacity and camera mask calls go to the Node base first and then on to the protected list.
 */
#include "engine/2d/ProtectedNode.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/ChildVisit.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ScriptSupport.h"

#include <algorithm>
#include <new>

namespace tess {

namespace {

constexpr ssize_t kReservedProtectedChildren = 4;

// A JavaScript engine bound to the node may take the event whole; none is
// installed in this program.
bool sentToJavascript(Node* node, int scriptType, int action) {
    // The script type is tested first, so nodes of other types never reach the script engine. A
    // true result makes the calling handler return before the base class and the protected
    // children are told.
    return scriptType == kScriptTypeJavascript && ScriptEngineManager::sendNodeEventToJSExtended(node, action);
}

} // namespace

ProtectedNode* ProtectedNode::create() {
    auto* node = new (std::nothrow) ProtectedNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode() {
    for (Node* child : _protectedChildren) {
        // A child that someone else still retains would otherwise keep a pointer to a destroyed
        // parent.
        child->setParent(nullptr);
    }
    _protectedChildren.clear();
}

void ProtectedNode::addProtectedChild(Node* child) {
    FrameDirty::mark();
    TESS_CHECK(child != nullptr, "Argument must be non-nil");
    // The child's own z-order and tag are passed on, so adding it this way leaves both unchanged.
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    FrameDirty::mark();
    TESS_CHECK(child != nullptr, "Argument must be non-nil");
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int zOrder, int tag) {
    FrameDirty::mark();
    TESS_CHECK(child != nullptr, "Argument must be non-nil");
    // A node may have one parent at a time, so a child must be removed from its old parent before
    // it is added here.
    TESS_CHECK(child->getParent() == nullptr, "child already added. It can't be added again");

    if (_protectedChildren.empty()) {
        _protectedChildren.reserve(kReservedProtectedChildren);
    }
    insertProtectedChild(child, zOrder);
    child->setTag(tag);
    child->setParent(this);
    // Physics: the nearest scene above with a world takes the child's bodies.
    for (Node* node = this; node != nullptr; node = node->getParent()) {
        if (auto* scene = dynamic_cast<Scene*>(node); scene && scene->getPhysicsWorld()) {
            scene->addChildToPhysicsWorld(child);
            break;
        }
    }
    finishAddingChild(child);
}

void ProtectedNode::insertProtectedChild(Node* child, int z) {
    // The child is appended whatever its z-order, so the list may be out of order until the next
    // sortAllProtectedChildren().
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(z);
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
    TESS_CHECK(tag != INVALID_TAG, "Invalid tag", nullptr);
    for (Node* child : _protectedChildren) {
        // The first match in the list's current order wins. When several children share a tag, a
        // later sort can change which one is returned.
        if (child && child->getTag() == tag) {
            return child;
        }
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    FrameDirty::mark();
    if (_protectedChildren.empty()) {
        return;
    }
    const ssize_t index = _protectedChildren.getIndex(child);
    // A node that is not in the protected list, an ordinary child for example, gives -1 and is
    // left alone.
    if (index != -1) {
        detachChildFrom(_protectedChildren, child, index, cleanup);
    }
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    FrameDirty::mark();
    TESS_CHECK(tag != INVALID_TAG, "Invalid tag");
    // At most one child is removed per call, even if others carry the same tag; a tag that is not
    // found is only logged.
    Node* child = getProtectedChildByTag(tag);
    if (child == nullptr) {
        log("tess: removeChildByTag(tag = %d): child not found!", tag);
    } else {
        removeProtectedChild(child, cleanup);
    }
}

void ProtectedNode::removeAllProtectedChildren() { FrameDirty::mark(); removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    FrameDirty::mark();
    detachAllChildrenFrom(_protectedChildren, cleanup);
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    FrameDirty::mark();
    TESS_CHECK(child != nullptr, "Child must be non-nil");
    _reorderProtectedChildDirty = true;
    // The shared counter gives this child a higher number than those it handed out before, which
    // marks it as the latest arrival. The list itself moves only at the next sort, and the caller
    // must pass one of this node's protected children, as membership is not looked up.
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
    if (_reorderProtectedChildDirty) {
        // std::sort does not keep the order of elements that compare equal, so any tie between
        // z-orders has to be settled by nodeComparisonLess.
        std::sort(_protectedChildren.begin(), _protectedChildren.end(), nodeComparisonLess);
        _reorderProtectedChildDirty = false;
    }
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    TESS_CHECK(_director != nullptr, "Director is null when seting matrix stack");
    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // Loaded on top of a pushed copy, so the popMatrix() at the end gives the parent its matrix
    // back. The early return for an invisible node comes before the push and keeps the two
    // balanced.
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();

    // Both lists must be sorted by now, since i and j mark where the later passes resume. With
    // ordinary children at -1 and 2 and protected ones at -3 and 1, the visits run: ordinary -1,
    // protected -3, the node itself, protected 1, ordinary 2. Z-orders are not compared across the
    // lists; protected children always sit closer to the node's own drawing.
    const ssize_t i = visitChildrenBelowZero(_children, renderer, _modelViewTransform, flags);
    const ssize_t j = visitChildrenBelowZero(_protectedChildren, renderer, _modelViewTransform, flags);

    if (isVisitableByVisitingCamera()) {
        this->draw(renderer, _modelViewTransform, flags);
    }

    visitChildrenFrom(_protectedChildren, j, renderer, _modelViewTransform, flags);
    visitChildrenFrom(_children, i, renderer, _modelViewTransform, flags);

    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void ProtectedNode::onEnter() {
    if (sentToJavascript(this, _scriptType, kNodeOnEnter)) {
        return;
    }
    Node::onEnter();
    enterChildrenOf(_protectedChildren);
}

void ProtectedNode::onEnterTransitionDidFinish() {
    if (sentToJavascript(this, _scriptType, kNodeOnEnterTransitionDidFinish)) {
        return;
    }
    Node::onEnterTransitionDidFinish();
    forEachChildOf(_protectedChildren, true, &Node::onEnterTransitionDidFinish);
}

void ProtectedNode::onExitTransitionDidStart() {
    if (sentToJavascript(this, _scriptType, kNodeOnExitTransitionDidStart)) {
        return;
    }
    Node::onExitTransitionDidStart();
    forEachChildOf(_protectedChildren, true, &Node::onExitTransitionDidStart);
}

void ProtectedNode::onExit() {
    if (sentToJavascript(this, _scriptType, kNodeOnExit)) {
        return;
    }
    Node::onExit();
    forEachChildOf(_protectedChildren, false, &Node::onExit);
}

void ProtectedNode::cleanup() {
    if (sentToJavascript(this, _scriptType, kNodeOnCleanup)) {
        return;
    }
    Node::cleanup();
    forEachChildOf(_protectedChildren, true, &Node::cleanup);
}

// Protected children follow the node's displayed values whether or not
// the node cascades to its ordinary children.
void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    FrameDirty::mark();
    // The base call comes first because the loop hands down _displayedOpacity, which has to hold
    // the new value by then.
    Node::updateDisplayedOpacity(parentOpacity);
    for (Node* child : _protectedChildren) {
        child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    FrameDirty::mark();
    Node::updateDisplayedColor(parentColor);
    for (Node* child : _protectedChildren) {
        child->updateDisplayedColor(_displayedColor);
    }
}

void ProtectedNode::disableCascadeColor() {
    FrameDirty::mark();
    Node::disableCascadeColor();
    for (Node* child : _protectedChildren) {
        // White replaces the colour handed down earlier. It lasts until the next
        // updateDisplayedColor(), which passes on _displayedColor again.
        child->updateDisplayedColor(Color3B::WHITE);
    }
}

void ProtectedNode::disableCascadeOpacity() {
    FrameDirty::mark();
    Node::disableCascadeOpacity();
    for (Node* child : _protectedChildren) {
        // 255 is full opacity, the counterpart of white above, and the next
        // updateDisplayedOpacity() replaces it in the same way.
        child->updateDisplayedOpacity(255);
    }
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren) {
    FrameDirty::mark();
    Node::setCameraMask(mask, applyChildren);
    if (applyChildren) {
        for (Node* child : _protectedChildren) {
            // Passing true carries the mask through the protected child's whole subtree. Without
            // applyChildren the protected children keep the masks they have.
            child->setCameraMask(mask, true);
        }
    }
}

} // namespace tess
