// tess::ProtectedNode: a node with a second, protected list of children.
//
// Composite controls keep their inner parts (a button's state images and
// title, a scroll view's bars) in the protected list, so that operations on
// the ordinary children neither see nor disturb them. The protected list
// takes part in drawing, the enter and exit lifecycle, cleanup, the colour
// and opacity cascade and camera masks. Drawing order, back to front:
// ordinary children below z-order 0, protected children below 0, the node,
// protected children at 0 or more, ordinary children at 0 or more; the two
// lists are not merged.
//
// Main thread only. A broken precondition logs "Assert failed: %s" and the
// call returns without effect.
#pragma once

#include "engine/2d/Node.h"

namespace tess {

class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    // Overrides of Node, in its slot order.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void cleanup() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeColor() override;
    void disableCascadeOpacity() override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    // The protected list's own operations.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

protected:
    ProtectedNode() = default;
    ~ProtectedNode() override;

    void insertProtectedChild(Node* child, int z);

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
};

} // namespace tess
