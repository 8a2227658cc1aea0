/*
 * Queues a subtree's drawing between two callbacks, so that an active grid can act before and
 * after it. visit() records the work: it opens a render group, adds the begin command, visits the
 * target and the children, then adds the end command. The callbacks run later, when the renderer
 * executes the commands, and look at the grid again at that moment.
 */
#include "engine/2d/NodeGrid.h"

#include "engine/base/FrameDirty.h"

#include "engine/2d/Grid.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Renderer.h"

#include <new>

namespace tess {

NodeGrid* NodeGrid::create() {
    auto* node = new (std::nothrow) NodeGrid();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

NodeGrid* NodeGrid::create(const Rect& rect) {
    NodeGrid* node = create();
    if (node) {
        node->setGridRect(rect);
    }
    return node;
}

NodeGrid::~NodeGrid() {
    _nodeGrid.reset();
    _gridTarget.reset();
}

void NodeGrid::setGrid(GridBase* grid) { FrameDirty::mark(); _nodeGrid = grid; }

void NodeGrid::setTarget(Node* target) { FrameDirty::mark(); _gridTarget = target; }

void NodeGrid::onGridBeginDraw() {
    if (_nodeGrid && _nodeGrid->isActive()) {
        _nodeGrid->beforeDraw();
    }
}

void NodeGrid::onGridEndDraw() {
    if (_nodeGrid && _nodeGrid->isActive()) {
        _nodeGrid->afterDraw(this);
    }
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    // Read before _transformUpdated is cleared, because the same answer also decides the flags for
    // the target and the children. When it is false, the matrix of an earlier visit is kept.
    const bool dirty = (parentFlags & FLAGS_TRANSFORM_DIRTY) || _transformUpdated;
    if (dirty) {
        _modelViewTransform = transform(parentTransform);
    }
    _transformUpdated = false;

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    Director* director = Director::getInstance();
    TESS_CHECK(director != nullptr, "Director is null when seting matrix stack");
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    Director::Projection beforeProjectionType = Director::Projection::_3D;
    if (_nodeGrid && _nodeGrid->isActive()) {
        // The projection changes during the visit, not through a queued command, so the old one is
        // saved here and put back once the children are visited.
        beforeProjectionType = director->getProjection();
        _nodeGrid->set2DProjection();
    }

    _gridBeginCommand.init(_globalZOrder);
    // The lambda holds a bare pointer to this node, and the renderer gets the address of a member
    // command, so the node must stay alive until the queue has run.
    _gridBeginCommand.func = [this]() { onGridBeginDraw(); };
    renderer->addCommand(&_gridBeginCommand);

    const uint32_t flags = dirty ? static_cast<uint32_t>(FLAGS_TRANSFORM_DIRTY) : 0u;
    if (_gridTarget) {
        _gridTarget->visit(renderer, _modelViewTransform, flags);
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        ssize_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            // Needs the sort above: with z-orders -2, -1, 0, 3 this loop visits two children and
            // stops at i = 2, the node draws itself, and the second loop goes on with 0 and 3.
            if (child == nullptr || child->getLocalZOrder() >= 0) {
                break;
            }
            child->visit(renderer, _modelViewTransform, flags);
        }
        if (visibleByCamera) {
            draw(renderer, _modelViewTransform, flags);
        }
        for (; i < _children.size(); ++i) {
            if (Node* child = _children.at(i)) {
                child->visit(renderer, _modelViewTransform, flags);
            }
        }
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }

    if (_nodeGrid && _nodeGrid->isActive()) {
        director->setProjection(beforeProjectionType);
    }

    _gridEndCommand.init(_globalZOrder);
    _gridEndCommand.func = [this]() { onGridEndDraw(); };
    renderer->addCommand(&_gridEndCommand);

    renderer->popGroup();
    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

} // namespace tess
