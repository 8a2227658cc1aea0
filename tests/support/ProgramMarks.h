// The marks a test of the running program steers by (tests/support/
// ProgramSession.h): the lines the program logs when it reaches a state,
// and the points of its design space (640 units wide, origin bottom left,
// in its window of 525 x 700) where the widgets every area's tests pass
// through sit: the sign-in pages, the title bar, the side menu, the home
// page's tiles, the message boxes. A page of one area keeps its own
// points in its own tests.
//
// Constant expressions only, so a test's constants made from them are set
// before any other, whatever order a test program starts its files in.
#pragma once

#include "engine/math/Vec2.h"
#include "tests/support/ProgramSession.h"

#include <cstdint>
#include <string>

namespace tess::test::marks {

// ----- Lines the program logs --------------------------------------------------

// The home page's grid of tiles laid out (620 wide): one row (200 high),
// two rows (390 high; the back end's default account: its three cameras,
// its hub, chat and tutorial).
inline constexpr const char* kHomeGridOneRow = "111(620.000000,200.000000)";
inline constexpr const char* kHomeGridTwoRows = "111(620.000000,390.000000)";
inline constexpr const char* kHomePage = "BaseSceneControl: Main page loaded";
inline constexpr const char* kMenuIn = "BaseSceneControl: MenuLayer slid in";
inline constexpr const char* kMenuOut = "BaseSceneControl: MenuLayer slid out";
// The last busy overlay that takes the touches has gone.
inline constexpr const char* kUncovered = "LoadingLayer: no overlay takes the touches";
// A page shown in the frame, by its part name ("CameraSettingView").
inline std::string pageLoaded(const std::string& part) { return "BaseSceneControl: " + part + " page loaded"; }
// A message box up, by its whole text.
inline std::string messageBox(const std::string& text) { return "PopListView: message box \"" + text + "\""; }

// The camera view opened on a camera of a type; the back end's default
// account's "Front door" (501, type 1), and the player's first key record.
inline std::string cameraViewOpened(uint32_t camera, int type) {
    return "VideoPlayView::onEnter camera " + std::to_string(camera) + " type " + std::to_string(type);
}
inline constexpr const char* kFrontDoorOpened = "VideoPlayView::onEnter camera 501 type 1";
inline constexpr const char* kKeyRecord = "VideoKeyPacket PACKET_TYPE_KEY";
// The camera settings page's list of a camera built.
inline std::string settingsListOf(uint32_t camera) {
    return "CameraSettingView: settings list of camera " + std::to_string(camera);
}

// This computer as a camera: its page up, its bars shown after a tap, and
// the rates it logs every few seconds while it runs.
inline constexpr const char* kCameraModePage = "CameraMain: the camera-mode page is shown";
inline constexpr const char* kCameraModeBars = "CameraMain: the bars are shown";
inline constexpr const char* kCameraModeRates = "CameraMain: Fps: ";
// Device mode (camera or hub) carrying on while the window is away, and back.
inline constexpr const char* kDeviceModeInBackground = "AppDelegate: device mode keeps running in the background";
inline constexpr const char* kForeground = "AppDelegate::applicationWillEnterForeground()";

// The link: the server closed the connection, the link gave a silent
// connection up; hub mode's service started.
inline constexpr const char* kServerClosed = "recv: the server closed the connection";
inline constexpr const char* kLinkTimedOut = "iTimeout > m_iSocketTimeout";
inline constexpr const char* kHubStarts = "HubContral: the hub service starts";
// The silent re-login page opened by the session's refused relogins, and
// its attempt ended at its Try Again view with the box.
inline constexpr const char* kReloginPageOpens = "the silent re-login page opens";
inline constexpr const char* kTryAgainBox = "PopListView: message box \"Oops! Please Try Again.\"";

// ----- Points of the design space ----------------------------------------------

inline constexpr float kTop = ProgramSession::designTop();
// The title bar along the top (the program's fTopBarHeight), its buttons
// in its middle.
inline constexpr float kTitleBarHeight = 80;
inline constexpr float kTopBarY = kTop - kTitleBarHeight / 2;
inline constexpr Vec2 kMenuButton{37, kTopBarY};
inline constexpr Vec2 kBackButton{52, kTopBarY};
inline constexpr Vec2 kDoneButton{590, kTopBarY};
// The camera view's title bar: its back button at the left, its settings
// button at the right.
inline constexpr Vec2 kCameraViewBackButton{52, kTop - 35};
inline constexpr Vec2 kCameraSettingsButton{590, kTop - 35};

// The sign-in page: the two fields one above the other in the middle, the
// sign-in button below them at the right. The security code page:
// "Finish" under the code. The authorisation page: the code field in the
// middle, "Submit" below it.
inline constexpr Vec2 kEmailField{320, 496};
inline constexpr Vec2 kPasswordField{320, 421};
inline constexpr Vec2 kSignInButton{460, 326};
inline constexpr Vec2 kFinishButton{461, 63};
inline constexpr Vec2 kCodeField{320, 427};
inline constexpr Vec2 kSubmitButton{320, 180};
// The registration page, from the sign-in page's "Create Account": the
// information layer's two fields, the check layer's one, and the button
// both layers show in one place ("Next", then "Submit").
inline constexpr Vec2 kCreateAccountButton{320, 105};
inline constexpr Vec2 kRegistrationEmailField{320, 539};
inline constexpr Vec2 kRegistrationPasswordField{320, 428};
inline constexpr Vec2 kRegistrationCheckField{320, 427};
inline constexpr Vec2 kRegistrationButton{460, 178};

// The home page's grid of two rows: the first row's tiles (the default
// account's "Front door" and "Garage"), the second row's hub tile (the
// default account's "Hall hub") and tutorial tile.
inline constexpr Vec2 kFirstTile{114, 700};
inline constexpr Vec2 kSecondTile{320, 700};
inline constexpr Vec2 kHubTile{114, 511};
inline constexpr Vec2 kTutorialTile{526, 511};

// The side menu: a drag up it from near its bottom to near its top, its
// rows with it at its top, and those under them with it dragged to its end.
inline constexpr Vec2 kMenuDragFrom{146, 61};
inline constexpr Vec2 kMenuDragTo{146, 792};
inline constexpr Vec2 kMenuHomeRow{122, 751};
inline constexpr Vec2 kMenuEventsRow{122, 551};
inline constexpr Vec2 kMenuNotificationsRow{122, 455};
inline constexpr Vec2 kMenuPeopleRow{122, 51};
inline constexpr Vec2 kMenuMessagesRowAtEnd{134, 552};
inline constexpr Vec2 kMenuSettingsRowAtEnd{134, 451};
inline constexpr Vec2 kMenuAboutRowAtEnd{134, 150};

// A message box in the middle: the one button under a one-line message
// and under a two-line one, and the left ("OK") and right ("Cancel") of two.
inline constexpr Vec2 kOneLineBoxButton{320, 340};
inline constexpr Vec2 kTwoLineBoxButton{320, 330};
inline constexpr Vec2 kBoxLeftButton{186, 320};
inline constexpr Vec2 kBoxRightButton{452, 320};

} // namespace tess::test::marks
