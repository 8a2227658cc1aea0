/*
 * Lends render queue ids to group commands, which take one when constructed, return it when
 * destroyed and retain the manager in between, so that an id can go back even after the renderer
 * has detached.
 */
#include "engine/renderer/GroupCommand.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Renderer.h"

namespace tess {

GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::getGroupID() {
    if (!_unusedIDs.empty()) {
        const int groupID = _unusedIDs.back();
        _unusedIDs.pop_back();
        return groupID;
    }
    // Reached only with the free list empty, so a detached manager still serves returned ids and
    // refuses just new queues.
    TESS_CHECK(_renderer != nullptr, "GroupCommandManager has no renderer", -1);
    return _renderer->createRenderQueue();
}

void GroupCommandManager::releaseGroupID(int groupID) {
    // Keeps out -1, held by a command without a queue, and 0, the renderer's own queue.
    if (groupID > 0) {
        _unusedIDs.push_back(groupID);
    }
}

GroupCommand::GroupCommand() : GroupCommand(Director::getInstance()->getRenderer()) {}

GroupCommand::GroupCommand(Renderer* renderer) {
    _type = Type::GROUP_COMMAND;
    if (renderer) {
        _manager = renderer->getGroupCommandManager();
    }
    if (_manager) {
        _manager->retain();
        _renderQueueID = _manager->getGroupID();
    }
}

GroupCommand::~GroupCommand() {
    if (_manager) {
        // Comes before release, which may destroy the manager.
        _manager->releaseGroupID(_renderQueueID);
        _manager->release();
    }
}

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    if (_manager) {
        _manager->releaseGroupID(_renderQueueID);
        _renderQueueID = _manager->getGroupID();
    }
}

} // namespace tess
