// The visibility test of nodes that draw one quad-sized command (sprites,
// colour layers): whether the node's content, under its transform, is inside
// the view of the camera being visited. Under the default camera the answer
// is kept until the node or the view moves; other cameras always test again.
//
// Main thread only, during a visit.
#pragma once

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/renderer/Renderer.h"

namespace tess {

// Updates insideBounds for this frame and returns whether the node is drawn:
// inside the view and, in a frame drawn in part, meeting its rectangle.
inline bool updateInsideBounds(bool& insideBounds, Renderer* renderer, const Mat4& transform,
                               const Size& contentSize, uint32_t flags) {
    const Camera* camera = Camera::getVisitingCamera();
    if (camera != nullptr && camera == Camera::getDefaultCamera()) {
        if ((flags & Node::FLAGS_TRANSFORM_DIRTY) != 0 || camera->isViewProjectionUpdated()) {
            insideBounds = renderer->checkVisibility(transform, contentSize);
        }
    } else {
        insideBounds = renderer->checkVisibility(transform, contentSize);
    }
    return insideBounds && renderer->meetsFrameRect(transform, contentSize);
}

} // namespace tess
