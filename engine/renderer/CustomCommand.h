// A command whose callback the renderer runs in its place in the queue,
// after drawing any pending batch. An empty callback does nothing. Main
// thread only; the callback may not add commands (the renderer refuses
// them while it renders).
#pragma once

#include "engine/renderer/RenderCommand.h"

#include <functional>

namespace tess {

class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    // Exactly RenderCommand::init.
    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags);
    // Sets only the global order; the 3D flag and the depth stay.
    void init(float globalZOrder);

    void execute();

    std::function<void()> func;
    // Set by a node whose callback only draws colour inside the node's box
    // and leaves no state but what the GL state cache tracks: where an
    // opaque quad drawn later covers the rectangle of a frame drawn in part,
    // it need not run.
    bool drawsColorOnly = false;
};

} // namespace tess
