/*
 * Builds a disc-shaped stencil for live clipping and, separately, cuts a circular picture out of a
 * node for saving. The two paths share no state: init gives the clipping node its stencil and
 * setClipNode its content, while saveCirCularPic is static and works off-screen by drawing the
 * node and then rubbing out its corners with a mask sprite.
 */
#include "app/widgets/CirCularNode.h"

#include "engine/2d/DrawNode.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/Sprite.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

#include <GL/glew.h>

#include <cmath>
#include <new>

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr float kEraserRadius = 150.0f; // the mask image's disc, in its own units
const char* const kEraserImage = "CirCularEraser.png";
const tess::Color4F kStencilGreen(0, 1, 0, 1);
} // namespace

CirCularNode* CirCularNode::create(float radius) {
    return tess::initAutoreleased(new (std::nothrow) CirCularNode(), radius);
}

// A null content is refused by setClipNode, so the caller then still gets a node, but one without
// content.
CirCularNode* CirCularNode::create(float radius, tess::Node* content) {
    CirCularNode* node = create(radius);
    if (node != nullptr) {
        node->setClipNode(content);
    }
    return node;
}

CirCularNode::~CirCularNode() { m_clipNode.reset(); }

bool CirCularNode::init(float radius) {
    if (!tess::ClippingNode::init()) {
        tess::log("CirCularNode parent init failed!");
        return false;
    }
    tess::Vec2 disc[kVertexCount];
    // One vertex per degree, counter-clockwise from (radius, 0); i = 90 gives about (0, radius).
    for (int i = 0; i < kVertexCount; ++i) {
        const float angle = static_cast<float>(i * kRadiansPerDegree);
        disc[i] = tess::Vec2(radius * std::cos(angle), radius * std::sin(angle));
    }
    tess::DrawNode* stencil = tess::DrawNode::create();
    if (stencil == nullptr) {
        return false;
    }
    stencil->drawPolygon(disc, kVertexCount, kStencilGreen, 1, kStencilGreen);
    setStencil(stencil);
    return true;
}

void CirCularNode::setClipNode(tess::Node* node) {
    TESS_CHECK(node != nullptr, "CirCularNode::setClipNode: node must not be null");
    m_clipNode = node;
    addChild(node);
}

bool CirCularNode::saveCirCularPic(tess::Node* node, std::string fileName, float radius) {
    TESS_CHECK(node != nullptr, "CirCularNode::saveCirCularPic: node must not be null", false);
    if (radius < kMinimumSaveRadius) {
        return false;
    }
    tess::Sprite* eraser = tess::Sprite::create(kEraserImage);
    if (eraser == nullptr) {
        tess::log("CirCularNode: the mask %s cannot be loaded, %s not saved", kEraserImage, fileName.c_str());
        return false;
    }
    // Each pixel already drawn is multiplied by 1 - mask alpha and the mask adds no colour of its
    // own: opaque mask areas wipe the picture to transparent, clear areas leave it as it is.
    eraser->setBlendFunc(tess::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    // Fits the mask's disc to the wanted radius: 75 gives scale 0.5, a 150 by 150 target and the
    // mask centred at (75, 75).
    eraser->setScale(radius / kEraserRadius);
    eraser->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE);
    eraser->setPosition(tess::Vec2(radius, radius));

    const int side = static_cast<int>(2 * radius);
    tess::RenderTexture* target = tess::RenderTexture::create(side, side);
    if (target == nullptr) {
        return false;
    }
    // The target starts fully transparent, and the mask must be visited after the node, since it
    // can only erase what is already there.
    target->beginWithClear(0, 0, 0, 0);
    node->visit();
    eraser->visit();
    target->end();

    const tess::RefPtr<tess::Node> hold(node);
    (void)target->saveToFile(fileName, tess::Image::Format::PNG, true, nullptr);
    return true;
}
