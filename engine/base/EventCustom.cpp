/*
 * Builds a custom event that keeps its own name copy.
 */
#include "engine/base/EventCustom.h"

namespace tess {

EventCustom::EventCustom(const std::string& eventName)
    : Event(Type::CUSTOM), _eventName(eventName) {}

EventCustom::~EventCustom() = default;

} // namespace tess
