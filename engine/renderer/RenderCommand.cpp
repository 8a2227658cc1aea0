/*
 * Fills in the sorting data shared by all command kinds, and offers two diagnostic printers.
 * Derived commands call init() from their own.
 */
#include "engine/renderer/RenderCommand.h"

#include "engine/2d/Camera.h"

#include <cstdio>

namespace tess {

RenderCommand::RenderCommand() = default;

RenderCommand::~RenderCommand() = default;

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags) {
    _globalOrder = globalZOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        // With no visiting camera, the depth keeps its previous value.
        if (const Camera* camera = Camera::getVisitingCamera()) {
            _depth = camera->getDepthInView(modelViewTransform);
        }
        _is3D = true;
    } else {
        _is3D = false;
        _depth = 0.0f;
    }
}

void RenderCommand::printID() {
    std::printf("Command Depth: %f\n", static_cast<double>(_globalOrder));
}

void printBits(size_t size, const void* pointer) {
    const auto* bytes = static_cast<const unsigned char*>(pointer);
    // Testing before decrementing lets the unsigned index stop at zero; the bytes 0x01, 0x80 print
    // as 1000000000000001.
    for (size_t i = size; i-- > 0;) {
        for (int bit = 7; bit >= 0; --bit) {
            std::printf("%u", static_cast<unsigned>((bytes[i] >> bit) & 1u));
        }
    }
    std::puts("");
}

} // namespace tess
