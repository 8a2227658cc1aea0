/*
 * Builds a keyboard event whose key and direction are fixed at construction.
 */
#include "engine/base/EventKeyboard.h"

namespace tess {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

EventKeyboard::~EventKeyboard() = default;

} // namespace tess
