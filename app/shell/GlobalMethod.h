// How pages open pages: the one holder of the base scene's pane frame
// (GlobalMethod) and the free functions that forward a page load, a pane
// slide or a refresh to the frame it holds, with the scene switches of the
// application (sign-in, silent re-login, a new base scene with the home
// page, back to the home page, the camera a doorbell ring opens).
//
// Pages never keep the frame: they call these functions, which do nothing
// while no frame is held (before the first GotoBaseSence, or after a page
// that leaves the viewer clears the holder). A page passed to a load is
// autoreleased; the frame's pane retains it, and a page that is not loaded
// goes with its autorelease pool. A null page (its area has not landed)
// leaves the frame as it is, with one log line naming the part type.
//
// Part types and names are strings: "Main"/"Home" for the home page,
// "VideoPlayView"/"Video" for the camera view.
//
// Main thread only.
#pragma once

#include <string>

class BaseSceneControl;
namespace tess {
class Node;
}

class GlobalMethod {
public:
    static GlobalMethod* getInstance();
    virtual bool init() { return true; }

    BaseSceneControl* getBaseSceneControl() const { return baseSceneControl; }
    // Releases the frame held so far and retains the new one (null clears).
    void setBaseSceneControl(BaseSceneControl* control);

    static GlobalMethod* m_pGlobalMethod;

protected:
    GlobalMethod() = default;
    virtual ~GlobalMethod();

private:
    BaseSceneControl* baseSceneControl = nullptr; // retained
};

void LoadTopPart(tess::Node* page, const std::string& partType);
void LoadMiddlePart(tess::Node* page, const std::string& partType, const std::string& partName, bool hideSides);
// The same as LoadMiddlePart with hideSides set.
void LoadMiddlePart2(tess::Node* page, const std::string& partType, const std::string& partName);
void LoadRightPart(tess::Node* page, const std::string& partType, const std::string& partName);
void LoadLeftPart(tess::Node* page, const std::string& partType, const std::string& partName);
void LoadLeftSupportPart(tess::Node* page, const std::string& partType, const std::string& partName);
void HideLeftPart();
void HideLeftSupportPart();
void HideRightPart();
void MoveMiddlePart();
void ResetMiddlePart();
void MoveToLeftMiddlePart();
void MoveToRightMiddlePart();
void MoveTopPart(bool show, float duration);
void setHoldTopPart(bool hold);
void UpdateState(const std::string& partType);
void UpdateAllState();

// The sign-in scene replaces the running scene; the holder keeps its frame.
void GotoLoginScene();
// The silent re-login with the saved "Mode", "UserId" and token when all
// three are set, else the sign-in scene.
void GotoReloginScene();
// A new scene with a new frame (held from now on, the old one released),
// run or put in place of the running scene, with a new home page.
void GotoBaseSence();
// A new home page in the middle pane.
void GotoMainView();
// The live view of the camera CAMERAID names, when the account has it.
void GotoCameraPlayView();
