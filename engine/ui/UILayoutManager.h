// Layout managers: place the widget children of a layout, once per layout
// pass, from their layout parameters.
//
// The vertical manager stacks children down from the top edge, the
// horizontal one left to right from the left edge, each with its margins and
// gravity; the relative manager places children against the parent or a
// sibling named by its relative parameter, in as many passes as there are
// widgets, so a sibling is placed before those aligned to it. Managers only
// set positions: no size, scale or order changes. Children that are not
// widgets, or whose current parameter is of another kind, stay where they
// are; a cycle of sibling names leaves the widgets of the cycle unmoved.
//
// Main thread only. A manager lives for one pass (autoreleased).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/math/Geometry.h"

namespace tess {

class Node;

namespace ui {

class Widget;
class RelativeLayoutParameter;

// What a manager sees of a layout.
class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;
    virtual class LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    LinearVerticalLayoutManager() = default;
};

class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    LinearHorizontalLayoutManager() = default;
};

class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    RelativeLayoutManager() = default;

    Vector<Widget*> getAllWidgets(LayoutProtocol* layout);
    Widget* getRelativeWidget(Widget* widget);
    bool caculateFinalPositionWithRelativeWidget(LayoutProtocol* layout);
    void caculateFinalPositionWithRelativeAlign();

    ssize_t _unlayoutChildrenCount = 0;
    Vector<Widget*> _widgetChildren;
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

} // namespace ui
} // namespace tess
