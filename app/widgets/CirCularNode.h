// CirCularNode: circular pictures.
//
// As a node it is a clipping node whose stencil is a filled 360-vertex disc
// of the given radius centred on its own origin, so its content shows
// inside the disc only; the content is positioned relative to that centre.
//
// saveCirCularPic renders any node through a circular mask into a 2r by 2r
// off-screen texture (the node must lie in the square (0, 0) to (2r, 2r),
// normally centred at (r, r)) and queues it to be written as a PNG with
// transparent corners under the writable directory; the renderer writes it
// in its next pass. It returns false, and writes nothing, for a radius
// below 16 or when the mask image "CirCularEraser.png" (opaque outside a
// centred disc of diameter 300, transparent inside) cannot be loaded; a
// file that cannot be written is reported by the engine's own log only.
//
// Main thread only. create returns an autoreleased node, or null when the
// clipping node cannot be initialised.
#pragma once

#include "engine/2d/ClippingNode.h"
#include "engine/base/RefPtr.h"

#include <string>

class CirCularNode : public tess::ClippingNode {
public:
    static constexpr int kVertexCount = 360;
    static constexpr float kMinimumSaveRadius = 16.0f;

    [[nodiscard]] static CirCularNode* create(float radius);
    [[nodiscard]] static CirCularNode* create(float radius, tess::Node* content);
    [[nodiscard]] static bool saveCirCularPic(tess::Node* node, std::string fileName, float radius);

    ~CirCularNode() override;
    virtual bool init(float radius);

    // Holds (retains) the node and adds it as a child; a node held before
    // is released but stays among the children. Null is refused.
    void setClipNode(tess::Node* node);
    tess::Node* getClipNode() const { return m_clipNode.get(); }

protected:
    CirCularNode() = default;
    using tess::ClippingNode::init;

    tess::RefPtr<tess::Node> m_clipNode;
};
