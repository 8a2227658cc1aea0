#include "engine/renderer/Texture2D.h"

#include <atomic>

namespace tess {

namespace {
std::atomic<Texture2D::ContentScaleFactorSource> contentScaleFactorSource{nullptr};
} // namespace

void Texture2D::setContentScaleFactorSource(ContentScaleFactorSource source) {
    contentScaleFactorSource.store(source);
}

float Texture2D::getContentScaleFactor() {
    ContentScaleFactorSource source = contentScaleFactorSource.load();
    return source != nullptr ? source() : 1.0f;
}

} // namespace tess
