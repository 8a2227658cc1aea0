// tess::ClippingNode: shows its children only where its stencil node draws
// (or, inverted, only where it does not).
//
// The stencil node is not a child: the clipping node retains it, draws it
// with its own transform into one bit of the stencil buffer, then draws its
// children (and itself) where that bit and the bits of every enclosing
// clipped subtree are set. The bits are handed out by StencilLayers
// (engine/renderer/StencilLayers.h), shared with the stencil-clipped
// layouts, so either kind nests inside the other. With an alpha threshold
// below 1, only stencil fragments whose alpha is above it mark the shape
// (the fixed-function alpha test of the compatibility context).
//
// A clipping node without children queues nothing, not even its stencil;
// one with children but no stencil draws its children unclipped. Nesting
// deeper than the stencil buffer's bits is logged and drawn unclipped.
//
// Main (GL) thread only. The stencil node receives the clipping node's
// enter and exit calls although it is not a child.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/2d/Node.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/StencilLayers.h"

namespace tess {

class ClippingNode : public Node {
public:
    // Autoreleased, or null when init fails.
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    ~ClippingNode() override;

    virtual bool hasContent() const;
    // Retains the stencil (null allowed); threshold 1, not inverted.
    virtual bool init(Node* stencil);

    // Runs init(nullptr) through the virtual table.
    bool init() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    Node* getStencil() const { return _stencil.get(); }
    // Retains the new node before releasing the old one, so setting the
    // same node again is safe. No lifecycle calls reach either node.
    void setStencil(Node* stencil);

    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float alphaThreshold) {
        _alphaThreshold = alphaThreshold;
        FrameDirty::mark();
    }
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) {
        _inverted = inverted;
        FrameDirty::mark();
    }

    // The stencil steps of the last render pass (for tests).
    const StencilClip& getStencilClip() const { return _stencilClip; }

protected:
    ClippingNode();

private:
    void visitChildren(Renderer* renderer, uint32_t flags);

    RefPtr<Node> _stencil;
    float _alphaThreshold = 0.0f;
    bool _inverted = false;

    StencilClip _stencilClip;

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;
};

} // namespace tess
