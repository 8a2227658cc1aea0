#include "engine/base/Types.h"

namespace tess {

namespace {
// A float channel as a byte: times 255, truncated. Values outside 0..1 (and
// NaN) would make the conversion undefined, so they are held to the range.
uint8_t channelToByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) {
        return 0;
    }
    if (scaled >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(scaled);
}
} // namespace

Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

Color4B::Color4B(const Color4F& color)
    : r(channelToByte(color.r)), g(channelToByte(color.g)), b(channelToByte(color.b)), a(channelToByte(color.a)) {}

bool Color4B::operator!=(const Color4F& other) const {
    return *this != Color4B(other);
}

Color4F::Color4F(const Color4B& color)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(color.a / 255.0f) {}

bool Color4F::operator!=(const Color4B& other) const {
    return *this != Color4F(other);
}

} // namespace tess
