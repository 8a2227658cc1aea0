// tess::ui::LayoutComponent: a node component, named "__ui_layout", that
// keeps its owner placed and sized against the owner's parent: pinned to
// one or both edges of each axis with margins, or placed and sized in
// percent of the parent, optionally stretched between the margins.
//
// The setters update the owner at once where they can; refreshLayout
// recomputes position and size from the settings and then refreshes the
// components of the owner's children, so one refresh re-lays out a tree.
// Margins change only through their setters or the placing setters, never
// by a refresh. Percentages against a parent of zero extent are 0; a
// stretched extent is never negative. Without a parent the setters only
// store (the size and position setters apply directly to the owner) and a
// refresh does nothing.
//
// Main thread only. The component does not retain its owner.
#pragma once

#include "engine/2d/Component.h"
#include "engine/math/Geometry.h"

namespace tess {

class Node;

namespace ui {

class LayoutComponent : public Component {
public:
    enum class HorizontalEdge : int { NONE = 0, LEFT = 1, RIGHT = 2, CENTER = 3 };
    enum class VerticalEdge : int { NONE = 0, BOTTOM = 1, TOP = 2, CENTER = 3 };

    static constexpr const char* kName = "__ui_layout";

    static LayoutComponent* create();
    // The node's component of this kind, made and added when missing.
    static LayoutComponent* bindLayoutComponent(Node* node);

    bool init() override;

    Node* getOwnerParent() const;

    bool getUsingPercentContentSize() const { return _usingPercentWidth && _usingPercentHeight; }
    void setUsingPercentContentSize(bool enabled);
    Vec2 getPercentContentSize() const { return Vec2(_percentWidth, _percentHeight); }
    void setPercentContentSize(const Vec2& percent);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentWidth(float percent);
    float getPercentHeight() const { return _percentHeight; }
    void setPercentHeight(float percent);
    void setPercentWidthEnabled(bool enabled);
    bool isPercentWidthEnabled() const { return _usingPercentWidth; }
    void setPercentHeightEnabled(bool enabled);
    bool isPercentHeightEnabled() const { return _usingPercentHeight; }
    void setStretchWidthEnabled(bool enabled);
    bool isStretchWidthEnabled() const { return _usingStretchWidth; }
    void setStretchHeightEnabled(bool enabled);
    bool isStretchHeightEnabled() const { return _usingStretchHeight; }

    const Vec2& getAnchorPosition() const;
    // Moves the anchor while the owner stays where it is on screen.
    void setAnchorPosition(const Vec2& anchor);
    const Vec2& getPosition() const;
    void setPosition(const Vec2& position);
    bool isPositionPercentXEnabled() const { return _usingPositionPercentX; }
    void setPositionPercentXEnabled(bool enabled);
    bool isPositionPercentYEnabled() const { return _usingPositionPercentY; }
    void setPositionPercentYEnabled(bool enabled);
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentX(float percent);
    float getPositionPercentY() const { return _positionPercentY; }
    void setPositionPercentY(float percent);

    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setHorizontalEdge(HorizontalEdge edge);
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }
    void setVerticalEdge(VerticalEdge edge);

    float getLeftMargin() const { return _leftMargin; }
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getTopMargin() const { return _topMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }

    const Size& getSize() const;
    void setSize(const Size& size);
    float getSizeWidth() const;
    void setSizeWidth(float width);
    float getSizeHeight() const;
    void setSizeHeight(float height);

    void setActiveEnabled(bool enabled) { _active = enabled; }
    void setPercentOnlyEnabled(bool enabled) { _percentOnly = enabled; }

    void refreshLayout();

protected:
    LayoutComponent();

    void refreshHorizontalMargin();
    void refreshVerticalMargin();

    HorizontalEdge _horizontalEdge = HorizontalEdge::NONE;
    VerticalEdge _verticalEdge = VerticalEdge::NONE;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _usingStretchWidth = false;
    bool _usingStretchHeight = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
    bool _active = true;
    bool _percentOnly = false;
};

} // namespace ui
} // namespace tess
