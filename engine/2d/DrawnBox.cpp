#include "engine/2d/DrawnBox.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/ProtectedNode.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/FrameDirty.h"
#include "engine/math/AffineTransform.h"
#include "engine/platform/GLView.h"

#include <cmath>

namespace tess {
namespace {

// What a 3-D turn, a depth or a perspective would leave in a transform that
// stays in the plane of the scene; rounding leaves less.
constexpr float kFlatTolerance = 1e-4f;

// Points of the plane z = 0 stay in it, with no perspective.
bool staysFlat(const Mat4& transform) {
    const float* m = transform.m;
    return std::fabs(m[2]) < kFlatTolerance && std::fabs(m[6]) < kFlatTolerance &&
           std::fabs(m[14]) < kFlatTolerance && std::fabs(m[3]) < kFlatTolerance &&
           std::fabs(m[7]) < kFlatTolerance && std::fabs(m[15] - 1.0f) < kFlatTolerance;
}

class TreeBox {
public:
    explicit TreeBox(const GLView& view) : _view(view) {}

    // Adds the node and its tree under the world transform of its parent.
    bool add(const Node* node, const Mat4& parentToWorld) {
        if (++_nodes > kMaxDrawnBoxNodes || !node->drawsInsideContentBox()) {
            return false;
        }
        const Mat4 toWorld = parentToWorld * node->getNodeToParentTransform();
        if (!staysFlat(toWorld)) {
            return false;
        }
        const Size size = node->getContentSize();
        if (size.width > 0 && size.height > 0) {
            const Rect world = RectApplyTransform(Rect(0.0f, 0.0f, size.width, size.height), toWorld);
            const FrameRect pixels = _view.windowPixelsOf(world, kDrawnBoxMargin);
            if (pixels.empty()) {
                return false; // not finite
            }
            _box = _box.unite(pixels);
        }
        for (const Node* child : node->getChildren()) {
            if (!add(child, toWorld)) {
                return false;
            }
        }
        if (const auto* protectedNode = dynamic_cast<const ProtectedNode*>(node)) {
            for (const Node* child : protectedNode->getProtectedChildren()) {
                if (!add(child, toWorld)) {
                    return false;
                }
            }
        }
        return true;
    }

    const FrameRect& box() const { return _box; }

private:
    const GLView& _view;
    FrameRect _box;
    int _nodes = 0;
};

} // namespace

bool drawnWindowBox(Node* node, FrameRect* box) {
    Director* director = Director::getInstance();
    GLView* view = director != nullptr ? director->getOpenGLView() : nullptr;
    Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    if (node == nullptr || box == nullptr || view == nullptr || scene == nullptr) {
        return false;
    }
    const std::vector<Camera*>& cameras = scene->getCameras();
    if (cameras.size() != 1 || cameras.front() != scene->getDefaultCamera()) {
        return false;
    }
    const Node* root = node;
    while (root->getParent() != nullptr) {
        root = root->getParent();
    }
    if (root != scene) {
        return false; // off the stage, or under the notification node
    }
    const Node* parent = node->getParent();
    TreeBox tree(*view);
    if (!tree.add(node, parent != nullptr ? parent->getNodeToWorldTransform() : Mat4::IDENTITY)) {
        return false;
    }
    *box = tree.box();
    return true;
}

} // namespace tess
