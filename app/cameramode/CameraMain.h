// CameraMain: the screen of camera mode, its driver and its server-command
// listener, in one class as the rest of the program expects it
// (AccountData::getCameraMain, the camera settings page's links).
//
// The page (CameraMain.cpp) is laid out landscape and turned a quarter turn
// to fill the portrait window: the live preview (CameraPlayer) over the
// whole page, a status bar (torch toggle, Rec icon, the signal-lamp text)
// and a control bar (live switch, settings, hub), which slide away a moment
// after they were last used and come back on a tap, and the frame-rate and
// bit-rate text.
//
// The driver (CameraMainDriver.cpp) starts the device-side service and the
// stream fan-out's slots 0 and 1, makes the capture controller on the
// preview and applies the own camera's parameters to it; its per-frame tick
// hides the bars, pauses the preview after a minute without a touch, paints
// the rate text and the lamp, sends the camera-edit notice a second after a
// start and announces the camera on the local network once a second. The
// destructor tears capture down, clearing the account store's page and
// controller only while they are still this page's.
//
// The listener (CameraMainCommands.cpp) takes talk-back sound (80), edits
// of the own camera (34) and the link's error notices (0) from the event
// bus: the page subscribes to those commands when it first enters and
// stays subscribed until it goes, so it hears them also while another page
// (the hub screen, the camera settings) is in front. Commands 34 and 80 are taken only from the signed-in server link,
// and an edit only for the own camera's id.
//
// What the page reaches outside camera mode goes through cameramode::links()
// (sends, the signed-in check, the controller maker) and
// cameramode::hooks() (the device-side service, the local-event statuses,
// the hub page), each with a default or a null that does nothing.
//
// Main thread only.
#pragma once

#include "app/net/Reply.h"
#include "app/widgets/BaseLayout.h"
#include "app/widgets/PopListView.h"
#include "engine/base/RefPtr.h"

#include <functional>
#include <string>

namespace tess {
class EventListenerTouchOneByOne;
class Scene;
class Acceleration;
class Event;
namespace ui {
class Button;
class ImageView;
class Text;
} // namespace ui
} // namespace tess

class CameraController;
class CameraPlayer;
class SelectItem;

class CameraMain : public BaseLayout {
public:
    // ----- fixed values
    static constexpr float kBarThickness = 80;
    static constexpr float kBarSlideSeconds = 0.5f;
    static constexpr float kBarsUpSeconds = 5;
    static constexpr float kPreviewIdleSeconds = 60;
    static constexpr float kEditNoticeDelay = 1.0f;
    static constexpr float kAnnounceInterval = 1.0f;
    static constexpr int kDetectionDelay = 3;
    static constexpr int kAudioSensitivityRatio = 4;
    static constexpr int kVideoSensitivityRatio = 15;
    static constexpr int kAutoMaxHeight = 720;
    static constexpr int kAutoFrameRate = 10;
    static constexpr int kBitRateTierFactor = 1024;
    static constexpr int kTouchPriority = -136;
    static constexpr int kRateTextZOrder = 100;
    static constexpr int kBoxZOrder = 1000;
    static constexpr const char* kBackLens = "Back Camera";
    static constexpr const char* kFrontLens = "Front Camera";
    static constexpr const char* kBoxName = "PopListView";
    static constexpr const char* kClockName = "CurrentTimeText";
    // The local-network announcement: command 2, type 3, flag 253.
    static constexpr uint8_t kAnnounceCommand = 2;
    static constexpr uint8_t kAnnounceType = 3;
    static constexpr uint8_t kAnnounceFlag = 253;
    // The announcement's payload for this computer's camera id.
    [[nodiscard]] static std::string announcement(uint32_t cameraId);

    // A new scene holding a new page; null when the page cannot be made.
    [[nodiscard]] static tess::Scene* createScene();
    [[nodiscard]] static CameraMain* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void backView() override;
    // A frame of 80, 34 or 0, any type.
    virtual void onServerFrameEvent(const netlink::Reply& frame);

    // ----- the page (CameraMain.cpp)
    void loadlayout();
    void loadCameraModule();
    void showOrientationLayout();
    void showLandscapeLayout();
    void showPlayerControl();
    void hidePalyerControl();
    void updateSignalLamp();
    void updateStatusPostion();
    void showOKCancelBoxVideo(const std::string& message, const std::string& title,
                              const std::function<void(tess::Ref*, PopListView::ButtonType)>& okAction,
                              const std::function<void(tess::Ref*, PopListView::ButtonType)>& cancelAction);
    void showMessage(const std::string& message, const std::string& title);
    void registerEvent();
    void removeEvent();
    void torchToggleCallback(tess::Ref* sender);
    void backCameraCallback(tess::Ref* sender);
    void gotoHubCallback(tess::Ref* sender);
    void settingButtonCallback(tess::Ref* sender);
    void onOffCallback(tess::Ref* sender);
    void playerControlCallback(tess::Ref* sender);
    void onAcceleration(tess::Acceleration* acceleration, tess::Event* event);
    void backButtonCallback(tess::Ref* sender);
    void loadButten();

    // ----- the driver (CameraMainDriver.cpp)
    void setCameraParameters();
    void start();
    void stop();
    void restart();
    // The page's end without its scene's: the controller stopped and
    // deleted, the hub service destroyed. Draws nothing.
    void endServices();
    void setLiveCamera(bool on);
    void updateFrameRate();
    void endController();

    // ----- fields, in the page's order
    tess::EventListenerTouchOneByOne* touchListener = nullptr;
    tess::RefPtr<tess::ui::ImageView> recIcon;
    tess::RefPtr<tess::ui::Text> stateText;
    tess::ui::Text* rateText = nullptr;       // child
    tess::RefPtr<CameraPlayer> cameraPlayer;
    CameraController* cameraController = nullptr; // owned
    tess::ui::Layout* controlLayer = nullptr;
    tess::ui::Layout* landscapeTopBar = nullptr;
    tess::ui::Layout* landscapeBottomBar = nullptr;
    tess::ui::Layout* uprightTopBar = nullptr;
    tess::ui::Layout* uprightBottomBar = nullptr;
    tess::RefPtr<SelectItem> torchToggle;
    tess::RefPtr<SelectItem> lensToggle;
    tess::RefPtr<tess::ui::Button> hubButton;
    tess::RefPtr<tess::ui::Button> settingsButton;
    tess::RefPtr<SelectItem> liveSwitch;
    bool shownLive = false;
    bool isRecording = false;
    bool useBackLens = true;
    bool torchOn = false;
    bool audioOn = false;
    bool barsMoving = false;
    float barsTimeout = 0;
    int viewOrientation = 0;
    bool isLandscape = true;
    double lastAccelX = 0;
    double lastAccelY = 0;
    double lastAccelZ = 0;
    float previewIdleTime = 0;
    float editNoticeDelay = 0;
    float announceTimer = 0;

protected:
    CameraMain() = default;
    ~CameraMain() override;

private:
    // Driver steps of start-up (CameraMainDriver.cpp).
    void startServices();
    void startController();
    // Command handlers (CameraMainCommands.cpp).
    void onTalkBack(const std::string& payload);
    void onCameraEdit(const netlink::Reply& frame);
    void onNetError(const std::string& payload);
    // The page's arrangement helpers.
    void emptyBars();
    void paintLamp();
    void moveBarsShown();

    // The subscriptions to 80, 34 and 0, from the first entry on.
    netlink::Subscriptions m_frames;
};
