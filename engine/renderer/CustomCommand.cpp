/*
 * Holds a callback for the render queue: the constructor tags the command type, init sets its
 * order, and execute calls func if one is set.
 */
#include "engine/renderer/CustomCommand.h"

namespace tess {

CustomCommand::CustomCommand() {
    _type = Type::CUSTOM_COMMAND;
}

CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags) {
    RenderCommand::init(globalZOrder, modelViewTransform, flags);
}

void CustomCommand::init(float globalZOrder) {
    _globalOrder = globalZOrder;
}

void CustomCommand::execute() {
    if (func) {
        func();
    }
}

} // namespace tess
