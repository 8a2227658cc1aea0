// A command that stands for a render queue of its own: the node adds the
// group command, pushes its queue id on the renderer's group stack, adds
// its subtree's commands and pops the group again; the renderer draws the
// group's queue where the group command sorts in its parent queue.
//
// Queue ids come from the renderer's GroupCommandManager, which hands back
// released ids last-in first-out and otherwise asks the renderer for a new
// queue; queue 0 is the renderer's own. A group command reaches the
// manager through the Director's renderer, so it can only be made once
// that renderer exists (otherwise it holds no queue: id -1, and adding
// commands to it is a logged refusal). Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/RenderCommand.h"

#include <vector>

namespace tess {

class Renderer;

class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override;

    int getGroupID();
    void releaseGroupID(int groupID);
    // Called by the renderer as it goes: later requests for a new queue are
    // refused, released ids are still taken back.
    void detachRenderer() { _renderer = nullptr; }

private:
    Renderer* _renderer; // not owned: the renderer owns this manager
    std::vector<int> _unusedIDs;
};

class GroupCommand : public RenderCommand {
public:
    GroupCommand();
    // Uses the given renderer's manager instead of the Director's.
    explicit GroupCommand(Renderer* renderer);
    ~GroupCommand() override;

    // Sets the global order, gives the queue id back and takes one again
    // (the same one, since ids return last-in first-out).
    void init(float globalOrder);

    int getRenderQueueID() const { return _renderQueueID; }

private:
    GroupCommandManager* _manager = nullptr; // retained
    int _renderQueueID = -1;
};

} // namespace tess
