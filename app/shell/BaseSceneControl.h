// BaseSceneControl: the sliding-pane frame of the signed-in viewer, the
// root of the base scene.
//
// Six panes (PartFunc) hold the pages: the middle pane the current page,
// the left pane the side menu (it slides in from the left while the middle
// pane is pushed right), a right pane and a left support pane sliding in
// over the middle, a top pane and a second middle pane. A pane shows at
// most one page, its child with tag 1, filed under a part type (by
// convention the page's class name) and a part name (a short title).
// Loading a page into a pane releases the page it showed before. A null
// page (one whose area has not landed) loads nothing: every pane, slide
// and name stays as it was, and the log says "<part type> is not
// available". Every
// slide is a linear 0.5 s move; delayed swaps run on the running scene.
//
// A transparent touch layer (BaseSceneTouchLayout) lies above the panes:
// with a side pane open it claims touches outside it, and a tap (under 8
// units) or a horizontal drag (over 30 units across, under 14 down) closes
// the pane again; a closed menu loses its page 0.5 s later. With the side
// panes closed, touches pass to the pages below.
//
// Entering the scene watches the account's security state and asks for its
// status (command 49); leaving stops watching.
//
// Pages reach the frame only through GlobalMethod and the navigation
// functions (GlobalMethod.h). Main thread only. create gives null when
// the layout cannot be set up.
#pragma once

#include "engine/ui/UILayout.h"

#include <string>

class BaseSceneControl;

// One pane of the frame.
class PartFunc : public tess::ui::Layout {
public:
    static PartFunc* create();

    virtual std::string getPartType() const { return partType; }
    virtual void setPartType(const std::string& type) { partType = type; }
    virtual std::string getPartName() const { return partName; }
    virtual void setPartName(const std::string& name) { partName = name; }

    // The page shown, or null.
    tess::Node* getPage() const;

private:
    std::string partType;
    std::string partName;
};

// The transparent layer that hands the frame its touches.
class BaseSceneTouchLayout : public tess::ui::Layout {
public:
    static BaseSceneTouchLayout* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void setCurOrderView(BaseSceneControl* control) { curOrderView = control; }
    void registerEvent();
    void removeEvent();

private:
    BaseSceneControl* curOrderView = nullptr; // not owned: the frame is the parent
};

class BaseSceneControl : public tess::ui::Layout {
public:
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kTopPartRetrySeconds = 2.0f;
    static constexpr float kTapLimit = 8.0f;        // units each way
    static constexpr float kDragAcross = 30.0f;     // units
    static constexpr float kDragDownLimit = 14.0f;  // units
    static constexpr int kPageTag = 1;
    static constexpr int kTouchLayerZ = 50;
    static constexpr const char* kMenuPartType = "MenuLayer";
    static constexpr const char* kRemoveLeftKey = "removeLeftPart";
    static constexpr const char* kRemoveRightKey = "removeRightPart";

    static BaseSceneControl* create();
    bool init() override;
    void initPart();
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void loadPart(PartFunc* pane, tess::Node* page, const std::string& partType);
    void loadTopPart(tess::Node* page, const std::string& partType);
    void loadMiddlePart(tess::Node* page, const std::string& partType, const std::string& partName, bool hideSides);
    void loadMiddlePart2(tess::Node* page, const std::string& partType, const std::string& partName);
    void loadRightPart(tess::Node* page, const std::string& partType, const std::string& partName);
    void loadLeftPart(tess::Node* page, const std::string& partType, const std::string& partName);
    void loadLeftSupportPart(tess::Node* page, const std::string& partType, const std::string& partName);

    void hideLeftPart(bool immediately);
    void hideRightPart();
    void hideLeftSupportPart();
    void moveToRightMiddlePart();
    void resetMiddlePart(bool immediately);
    void moveMiddlePart();
    void moveToLeftMiddlePart();
    void moveTopPart(bool show, float duration);
    void setHoldTopPart(bool hold) { holdTopPart = hold; }

    void removeLeftPart(float dt);
    void removeRightPart(float dt);
    void removePart(PartFunc* pane);
    void stopRemovePart();

    bool getShowLeftPart() const;
    bool getShowMenu() const { return menuShown; }
    bool getShowLeftSupportPart() const { return leftSupportShown; }
    virtual std::string getCurPartName() const { return curPartName; }
    virtual void setCurPartName(const std::string& name) { curPartName = name; }

    void updateState(const std::string& partType);
    void updateState(PartFunc* pane);
    void updateAllState();

    bool onTouchBegan(tess::Touch* touch, tess::Event* event) override;
    void onTouchMoved(tess::Touch* touch, tess::Event* event) override;
    void onTouchEnded(tess::Touch* touch, tess::Event* event) override;

    PartFunc* getTopPart() const { return topPart; }
    PartFunc* getMiddlePart() const { return middlePart; }
    PartFunc* getMiddlePart2() const { return middlePart2; }
    PartFunc* getRightPart() const { return rightPart; }
    PartFunc* getLeftPart() const { return leftPart; }
    PartFunc* getLeftSupportPart() const { return leftSupportPart; }

private:
    // The six panes are children of the frame for its whole life.
    PartFunc* topPart = nullptr;
    PartFunc* middlePart = nullptr;
    PartFunc* middlePart2 = nullptr;
    PartFunc* rightPart = nullptr;
    PartFunc* leftPart = nullptr;
    PartFunc* leftSupportPart = nullptr;
    bool leftSupportShown = false;
    bool menuShown = false;
    tess::Vec2 touchStartPoint;
    bool touchTracking = false;
    bool holdTopPart = false;
    std::string curPartName;

    // Moves the pane to the target in a 0.5 s slide, placing it exactly
    // there at the end and then running `done` (may be empty).
    void slideIn(PartFunc* pane, const tess::Vec2& target, const std::function<void()>& done);
    // After 0.5 s on the running scene: empties the pane, loads the page,
    // lets it go and runs `slide`.
    void swapLater(PartFunc* pane, tess::Node* page, const std::string& partType, const std::function<void()>& slide);
    void closeMenuByTouch();
    void closeRightByTouch();
    float menuWidth() const;
    bool leftFullyHidden() const;
    bool rightFullyHidden() const;
    bool rightShown() const;
};
