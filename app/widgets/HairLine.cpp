/*
 * Fits a thin line to the pixel grid each time it is drawn. visit asks drawnSpan which part of the
 * height to fill, moves and resizes the drawing child (the picture or the background colour layer)
 * to it, and then lets the base class draw. The line's own content size is only read in this, so
 * the fitting does not build up from frame to frame.
 */
#include "app/widgets/HairLine.h"

#include "engine/2d/Camera.h"
#include "engine/2d/Layer.h"
#include "engine/base/CreateAutoreleased.h"
#include "engine/base/Director.h"

#include <cmath>
#include <new>

namespace {

// Where a point of the line lands on the window, in pixels: through the
// projection being drawn with and the viewport as GL takes it (whole pixels).
tess::Vec2 windowPixel(const tess::Mat4& toClip, tess::Vec2 local) {
    tess::Vec4 clip;
    toClip.transformVector(tess::Vec4(local.x, local.y, 0, 1), &clip);
    const tess::experimental::Viewport& viewport = tess::Camera::getDefaultViewport();
    // Clip coordinates are divided by w; a zero w is replaced by 1 to keep the division defined.
    const float w = clip.w != 0 ? clip.w : 1.0f;
    // Maps -1..1 to the viewport: clip.x / w = 0.5 in a viewport 800 wide from 0 gives 1.5 / 2 *
    // 800 = 600.
    return tess::Vec2(std::trunc(viewport._left) + (clip.x / w + 1) / 2 * std::trunc(viewport._width),
                      std::trunc(viewport._bottom) + (clip.y / w + 1) / 2 * std::trunc(viewport._height));
}

} // namespace

HairLine* HairLine::create() { return tess::initAutoreleased(new (std::nothrow) HairLine()); }

HairLine* HairLine::createWithPicture(const std::string& picture, float width) {
    HairLine* line = create();
    tess::ui::ImageView* image = line != nullptr ? tess::ui::ImageView::create(picture) : nullptr;
    // A line made before the picture failed is already autoreleased, so it needs no delete here.
    if (image == nullptr) {
        return nullptr;
    }
    image->ignoreContentAdaptWithSize(false);
    // With the anchor at the bottom left, the position visit sets is the lower edge of the span.
    image->setAnchorPoint(tess::Vec2::ZERO);
    const float height = image->getVirtualRendererSize().height;
    image->setContentSize(tess::Size(width, height));
    line->setContentSize(tess::Size(width, height));
    line->addChild(image);
    line->_picture = image;
    return line;
}

void HairLine::drawnSpan(const tess::Mat4& world, float* bottom, float* height) const {
    const tess::Size size = getContentSize();
    *bottom = 0;
    *height = size.height;
    if (size.height <= 0) {
        return;
    }
    const tess::Mat4 toClip =
        tess::Director::getInstance()->getMatrix(tess::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION) * world;
    // The bottom and top edges at mid-width, projected; their difference is the thickness in
    // pixels, with its direction.
    const tess::Vec2 from = windowPixel(toClip, tess::Vec2(size.width / 2, 0));
    const tess::Vec2 across = windowPixel(toClip, tess::Vec2(size.width / 2, size.height)) - from;
    if (across.length() >= kFitBelowPixels) {
        return;
    }
    // The thickness runs along the window's rows or along its columns.
    const bool rows = std::fabs(across.y) >= std::fabs(across.x);
    const float start = rows ? from.y : from.x;
    const float span = rows ? across.y : across.x;
    // A thickness that projects to nothing cannot be divided by, so the full height stands.
    if (span == 0) {
        return;
    }
    // With height 1, start 10.3 and span 0.6 the middle is 10.6, in pixel 10. Then a = -0.5 and b
    // = 1.17, so the span starts below the line and is 1.67 high, which is just 10 to 11 on the
    // window. A line turned over has a negative span and a above b, hence fmin and fabs.
    const float pixel = std::floor(start + span / 2);
    const float a = (pixel - start) / span * size.height;
    const float b = (pixel + 1 - start) / span * size.height;
    *bottom = std::fmin(a, b);
    *height = std::fabs(b - a);
}

void HairLine::visit(tess::Renderer* renderer, const tess::Mat4& parentTransform, uint32_t parentFlags) {
    if (isVisible()) {
        float bottom = 0;
        float height = 0;
        drawnSpan(parentTransform * getNodeToParentTransform(), &bottom, &height);
        const float width = getContentSize().width;
        tess::Node* drawn = _picture;
        if (drawn == nullptr) {
            drawn = getBackGroundColorLayer();
        }
        // A line that has not moved is left untouched; a width changed by the caller is picked up
        // here as well.
        if (drawn != nullptr && (drawn->getPositionY() != bottom || drawn->getContentSize().height != height ||
                                 drawn->getContentSize().width != width)) {
            drawn->setPosition(tess::Vec2(drawn->getPositionX(), bottom));
            drawn->setContentSize(tess::Size(width, height));
        }
    }
    // Comes last so that the new span is drawn in this same frame.
    tess::ui::Layout::visit(renderer, parentTransform, parentFlags);
}
