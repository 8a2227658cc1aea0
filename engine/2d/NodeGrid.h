// tess::NodeGrid: the node through which grid effects deform a subtree.
//
// It holds at most one grid and an optional target node, drawn before its
// children without being one (the target gets no life-cycle calls from
// it). While the grid is active everything the node draws in a frame goes
// through the grid pass: into the grid's texture, then back onto the screen
// through the grid's mesh; otherwise it draws like a plain node.
//
// Grid and target are retained. Main thread only; nothing here fails.
#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/2d/Node.h"
#include "engine/math/Geometry.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"

namespace tess {

class GridBase;

class NodeGrid : public Node {
public:
    static NodeGrid* create();
    static NodeGrid* create(const Rect& rect);

    ~NodeGrid() override;

    GridBase* getGrid() { return _nodeGrid.get(); }
    const GridBase* getGrid() const { return _nodeGrid.get(); }
    void setGrid(GridBase* grid);
    void setTarget(Node* target);
    Node* getTarget() const { return _gridTarget.get(); }
    // The rectangle of grids made for this node afterwards; zero for the
    // whole grid texture.
    void setGridRect(const Rect& gridRect) {
        _gridRect = gridRect;
        FrameDirty::mark();
    }
    const Rect& getGridRect() const { return _gridRect; }

    void onGridBeginDraw();
    void onGridEndDraw();

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    NodeGrid() = default;

    RefPtr<Node> _gridTarget;
    RefPtr<GridBase> _nodeGrid;
    GroupCommand _groupCommand;
    CustomCommand _gridBeginCommand;
    CustomCommand _gridEndCommand;
    Rect _gridRect = Rect::ZERO;
};

} // namespace tess
