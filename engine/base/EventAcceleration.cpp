/*
 * Builds an acceleration event around its own copy of the reading.
 */
#include "engine/base/EventAcceleration.h"

namespace tess {

EventAcceleration::EventAcceleration(const Acceleration& acc)
    : Event(Type::ACCELERATION), _acc(acc) {}

EventAcceleration::~EventAcceleration() = default;

} // namespace tess
