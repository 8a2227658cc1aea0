// A GL texture made from raw pixels, a decoded image or mip levels, with its
// pixel format, size in pixels and points, filtering and premultiplied-alpha
// state.
//
// Points are pixels divided by the content scale factor, which the Director
// owns; it registers its getter here at start-up (1 until then).
#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/PixelFormat.h"

namespace tess {

class Texture2D : public Ref {
public:
    using PixelFormat = tess::PixelFormat;

    // The Director's content scale factor; null (the default) reads as 1.
    using ContentScaleFactorSource = float (*)();
    static void setContentScaleFactorSource(ContentScaleFactorSource source);
    static float getContentScaleFactor();
};

} // namespace tess
