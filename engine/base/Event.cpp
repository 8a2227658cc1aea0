/*
 * Holds the event base's out-of-line members and the one process-wide converter that turns view
 * points into scene points.
 */
#include "engine/base/Event.h"

namespace tess {

namespace {
ViewToSceneConverter viewToScene = nullptr;
} // namespace

Event::Event(Type type) : _type(type) {}

Event::~Event() = default;

void setViewToSceneConverter(ViewToSceneConverter converter) {
    viewToScene = converter;
}

Vec2 convertViewToScene(const Vec2& viewPoint) {
    return viewToScene ? viewToScene(viewPoint) : viewPoint;
}

} // namespace tess
