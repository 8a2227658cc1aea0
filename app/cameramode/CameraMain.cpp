// The camera-mode page: its building, the two arrangements of its controls,
// the bar slides, the controls, the signal lamp and the confirm box.
#include "app/cameramode/CameraMain.h"

#include "app/account/AccountData.h"
#include "app/account/CameraParameters.h"
#include "app/cameramode/CameraController.h"
#include "app/cameramode/CameraData.h"
#include "app/cameramode/CameraModeHooks.h"
#include "app/cameramode/CameraModeLinks.h"
#include "app/cameramode/CameraPlayer.h"
#include "app/camerasettings/CameraSettingView.h"
#include "app/common/Globals.h"
#include "app/common/MYJson.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/CurrentTimeText.h"
#include "app/widgets/SelectItem.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventAcceleration.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <new>

namespace params = account::parameters;

namespace {

constexpr float kTorchSize = 80;
constexpr float kSwitchWidth = 110;
constexpr float kSwitchHeight = 64;
constexpr float kRecIconInset = 130;
constexpr float kStateTextInset = 1.2f;
constexpr float kRecIconGap = 30;
constexpr float kRateTextInset = 20;
constexpr float kRateTextY = 100;
constexpr float kUprightRateInsetX = 100;
constexpr float kUprightRateInsetY = 120;
constexpr float kLandscapeRateInset = 120;
constexpr float kLandscapeSettingsAt = 0.85f;
constexpr float kUprightSettingsAt = 0.7f;
constexpr float kLoadSwitchAt = 0.115f;
constexpr float kBoxRaise = 40;
constexpr double kAccelMove = 0.04;
constexpr double kAccelTurn = 0.9;
constexpr int kBarSlideTag = 3601;

std::string text(int key) { return Language::getInstance()->getStringByKey(key); }

CameraData* ownCamera() { return dynamic_cast<CameraData*>(AccountData::getInstance()->getCameraData()); }

tess::ui::Layout* makeBar(float width, float height) {
    tess::ui::Layout* bar = tess::ui::Layout::create();
    bar->setContentSize(tess::Size(width, height));
    bar->setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
    bar->setBackGroundColor(tess::Color3B::BLACK);
    bar->setBackGroundColorOpacity(255);
    return bar;
}

// Puts a control into a bar at (x, middle of the bar).
void place(tess::ui::Layout* bar, tess::Node* control, float x) {
    if (bar == nullptr || control == nullptr) {
        return;
    }
    control->removeFromParentAndCleanup(false);
    control->setPosition(tess::Vec2(x, bar->getContentSize().height / 2));
    bar->addChild(control);
}

// A bar's length: its longer side.
float lengthOf(tess::ui::Layout* bar) { return bar->getContentSize().width; }

float widthOf(tess::Node* node) { return node != nullptr ? node->getContentSize().width : 0.0f; }

void slideBar(tess::Node* bar, tess::Vec2 to, std::function<void()> then) {
    if (bar == nullptr) {
        return;
    }
    bar->stopAllActions();
    tess::FiniteTimeAction* move = tess::MoveTo::create(CameraMain::kBarSlideSeconds, to);
    tess::Action* action = move;
    if (then) {
        action = tess::Sequence::create(move, tess::CallFunc::create(std::move(then)), nullptr);
    }
    action->setTag(kBarSlideTag);
    bar->runAction(action);
}

} // namespace

// ----- Creation -------------------------------------------------------------

tess::Scene* CameraMain::createScene() {
    tess::Scene* scene = tess::Scene::create();
    CameraMain* page = create();
    if (scene == nullptr || page == nullptr) {
        return nullptr;
    }
    page->loadlayout();
    scene->addChild(page);
    return scene;
}

CameraMain* CameraMain::create() {
    auto* page = new (std::nothrow) CameraMain();
    if (page != nullptr && page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

bool CameraMain::init() {
    if (!BaseLayout::init()) {
        return false;
    }
    startServices();
    const tess::Size page(WINSIZE.height, WINSIZE.width);
    setContentSize(page);
    setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    setPosition(tess::Vec2(WINSIZE.width / 2, WINSIZE.height / 2));
    setRotation(90);

    controlLayer = tess::ui::Layout::create();
    controlLayer->setContentSize(page);
    controlLayer->setPosition(tess::Vec2::ZERO);
    controlLayer->setTouchEnabled(true);
    controlLayer->addClickEventListener([this](tess::Ref* sender) { playerControlCallback(sender); });
    addChild(controlLayer);

    setBackGroundColorType(tess::ui::Layout::BackGroundColorType::SOLID);
    setBackGroundColor(tess::Color3B::GRAY);

    rateText = tess::ui::Text::create("", FONT_Regular, app_size_small);
    rateText->setAnchorPoint(tess::Vec2(1, 0.5f));
    rateText->setPosition(tess::Vec2(page.width - kRateTextInset, kRateTextY));
    addChild(rateText, kRateTextZOrder);
    return true;
}

void CameraMain::loadCameraModule() {
    const tess::Size page = getContentSize();
    cameraPlayer = CameraPlayer::createLayout(page);
    if (cameraPlayer == nullptr) {
        return;
    }
    cameraPlayer->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    cameraPlayer->setPosition(tess::Vec2(page.width / 2, page.height / 2));
    addChild(cameraPlayer.get());
}

void CameraMain::loadlayout() {
    loadCameraModule();
    const tess::Size page = getContentSize();
    const float half = kBarThickness / 2;

    landscapeTopBar = makeBar(page.width, kBarThickness);
    landscapeTopBar->setPosition(tess::Vec2(0, page.height - kBarThickness));
    addChild(landscapeTopBar);
    uprightTopBar = makeBar(page.height, kBarThickness);
    uprightTopBar->setPosition(tess::Vec2(kBarThickness, 0));
    uprightTopBar->setRotation(-90);
    uprightTopBar->setVisible(false);
    addChild(uprightTopBar);

    torchToggle = SelectItem::createNoText(tess::Size(kTorchSize, kTorchSize), "torch-toggle-off.png",
                                           "torch-toggle-on.png");
    torchToggle->setHideBg(true);
    torchToggle->setAnchorPoint(tess::Vec2(0, 0.5f));
    torchToggle->addButtonCallback([this](tess::Ref* sender) { torchToggleCallback(sender); });
    torchToggle->setPosition(tess::Vec2(UI_MARGIN, half));
    landscapeTopBar->addChild(torchToggle.get());

    lensToggle = SelectItem::createNoText(tess::Size(kTorchSize, kTorchSize), "camera-back-camera-icon.png",
                                          "camera-back2-camera-icon.png");
    lensToggle->setHideBg(true);
    lensToggle->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    lensToggle->addButtonCallback([this](tess::Ref* sender) { backCameraCallback(sender); });
    lensToggle->setPosition(tess::Vec2(page.width / 2, half));
    landscapeTopBar->addChild(lensToggle.get());

    recIcon = tess::ui::ImageView::create("camera-Rec-icon.png");
    recIcon->setPosition(tess::Vec2(page.width - UI_MARGIN - kRecIconInset, half));
    landscapeTopBar->addChild(recIcon.get());

    stateText = tess::ui::Text::create(text(kTextIdle), FONT_Regular, app_size_large);
    stateText->setAnchorPoint(tess::Vec2(1, 0.5f));
    stateText->setPosition(tess::Vec2(page.width - kStateTextInset * UI_MARGIN, half));
    landscapeTopBar->addChild(stateText.get());

    landscapeBottomBar = makeBar(page.width, kBarThickness);
    landscapeBottomBar->setPosition(tess::Vec2::ZERO);
    addChild(landscapeBottomBar);
    uprightBottomBar = makeBar(page.height, kBarThickness);
    uprightBottomBar->setAnchorPoint(tess::Vec2::ZERO);
    uprightBottomBar->setPosition(tess::Vec2(page.width, 0));
    uprightBottomBar->setRotation(-90);
    uprightBottomBar->setVisible(false);
    addChild(uprightBottomBar);

    if (CurrentTimeText* clock = CurrentTimeText::create(FONT_Regular, app_size_small)) {
        clock->setName(kClockName);
        clock->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        clock->setPosition(tess::Vec2(page.width / 2, half));
        landscapeBottomBar->addChild(clock);
    }

    hubButton = tess::ui::Button::create("camera-hub-menu-icon.png", "", "");
    hubButton->addClickEventListener([this](tess::Ref* sender) { gotoHubCallback(sender); });
    hubButton->setPosition(tess::Vec2(page.width - UI_MARGIN - widthOf(hubButton.get()) / 2, half));
    landscapeBottomBar->addChild(hubButton.get());

    settingsButton = tess::ui::Button::create("video-setting-icon.png", "", "");
    settingsButton->addClickEventListener([this](tess::Ref* sender) { settingButtonCallback(sender); });
    settingsButton->setPosition(tess::Vec2(kLandscapeSettingsAt * page.width, half));
    landscapeBottomBar->addChild(settingsButton.get());

    liveSwitch = SelectItem::createNoText(tess::Size(kSwitchWidth, kSwitchHeight), "setting-switch-off-icon1.png",
                                          "setting-switch-on-icon1.png");
    liveSwitch->setHideBg(true);
    liveSwitch->setAnchorPoint(tess::Vec2(0, 0.5f));
    liveSwitch->addButtonCallback([this](tess::Ref* sender) { onOffCallback(sender); });
    liveSwitch->setPosition(tess::Vec2(kLoadSwitchAt * page.width, half));
    landscapeBottomBar->addChild(liveSwitch.get());

    const bool live = AccountData::getInstance()->getCameraInfo().isLive;
    liveSwitch->setSelStatus(live);
    shownLive = !live;
    startController();
}

// ----- Arrangements ---------------------------------------------------------

void CameraMain::emptyBars() {
    removeChildByName(kBoxName, true);
    hideMessageBox();
    for (tess::ui::Layout* bar : {landscapeTopBar, landscapeBottomBar, uprightTopBar, uprightBottomBar}) {
        if (bar != nullptr) {
            bar->removeAllChildrenWithCleanup(true);
        }
    }
}

void CameraMain::showOrientationLayout() {
    if (landscapeTopBar == nullptr) {
        return;
    }
    emptyBars();
    isLandscape = false;
    uprightTopBar->setVisible(true);
    uprightBottomBar->setVisible(true);
    landscapeTopBar->setVisible(false);
    landscapeBottomBar->setVisible(false);

    const float length = lengthOf(uprightTopBar);
    place(uprightTopBar, torchToggle.get(), UI_MARGIN);
    place(uprightTopBar, recIcon.get(), length - UI_MARGIN - kRecIconInset);
    place(uprightTopBar, stateText.get(), length - kStateTextInset * UI_MARGIN);

    const float bottom = lengthOf(uprightBottomBar);
    place(uprightBottomBar, hubButton.get(), bottom - UI_MARGIN - widthOf(hubButton.get()) / 2);
    place(uprightBottomBar, settingsButton.get(), kUprightSettingsAt * bottom);
    for (tess::ui::Button* button : {hubButton.get(), settingsButton.get()}) {
        button->setTouchEnabled(false);
        button->setTouchEnabled(true);
    }
    place(uprightBottomBar, liveSwitch.get(), UI_MARGIN);
    liveSwitch->setEnableTouch();

    const tess::Size page = getContentSize();
    rateText->setRotation(-90);
    rateText->setPosition(tess::Vec2(page.width - kUprightRateInsetX, page.height - kUprightRateInsetY));
    updateStatusPostion();
}

void CameraMain::showLandscapeLayout() {
    if (landscapeTopBar == nullptr) {
        return;
    }
    emptyBars();
    isLandscape = true;
    landscapeTopBar->setVisible(true);
    landscapeBottomBar->setVisible(true);
    uprightTopBar->setVisible(false);
    uprightBottomBar->setVisible(false);

    const tess::Size page = getContentSize();
    const float length = lengthOf(landscapeTopBar);
    place(landscapeTopBar, torchToggle.get(), UI_MARGIN);
    place(landscapeTopBar, recIcon.get(), length - UI_MARGIN - kRecIconInset);
    place(landscapeTopBar, stateText.get(), length - kStateTextInset * UI_MARGIN);
    place(landscapeTopBar, lensToggle.get(), page.width / 2);

    const float bottom = lengthOf(landscapeBottomBar);
    if (CurrentTimeText* clock = CurrentTimeText::create(FONT_Regular, app_size_small)) {
        clock->setName(kClockName);
        clock->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
        place(landscapeBottomBar, clock, bottom / 2);
        clock->setStop(!shownLive);
    }
    place(landscapeBottomBar, hubButton.get(), bottom - UI_MARGIN - widthOf(hubButton.get()) / 2);
    place(landscapeBottomBar, settingsButton.get(), kLandscapeSettingsAt * bottom);
    place(landscapeBottomBar, liveSwitch.get(), UI_MARGIN);

    rateText->setRotation(0);
    rateText->setPosition(tess::Vec2(page.width - kLandscapeRateInset, kRateTextY));
    updateStatusPostion();
}

// ----- Entering and leaving -------------------------------------------------

void CameraMain::onEnter() {
    BaseLayout::onEnter();
    if (m_frames.size() == 0) {
        // Not the screen base's subscriptions, which are heard only while on
        // the stage: these last until the page goes.
        qel::EventCustonListenerManager& bus = netlink::session().bus();
        for (const uint8_t cmd : {FRAME_CMD_PLAYER_SOUND, FRAME_CMD_CAMERA_EDIT, FRAME_CMD_NET_ERROR}) {
            m_frames.add(bus.subscribe(cmd, [this](const netlink::Reply& frame) { onServerFrameEvent(frame); }));
        }
    }
    Utils::hideSystemStatusBar(true);
    AccountData::getInstance()->setPopMessage(false);
    scheduleUpdate();
    showOrientationLayout();
    if (cameraPlayer != nullptr) {
        const tess::Size page = getContentSize();
        cameraPlayer->setRotation(-90);
        cameraPlayer->setScale(page.height / page.width);
        cameraPlayer->setPause(false);
    }
    registerEvent();
    tess::log("CameraMain: the camera-mode page is shown");
    const MYJson::Value parameters = QelUtils::getJsonFromWire(AccountData::getInstance()->getCameraInfo().parameters);
    if (params::integer(parameters, params::kUseBackCamera) != 1 || torchToggle == nullptr) {
        return;
    }
    const cameramode::CameraModeLinks& links = cameramode::links();
    if (!(links.hasTorch && links.hasTorch())) {
        torchToggle->setVisible(false);
    } else if (params::integer(parameters, params::kTorchMode) == 1) {
        torchToggle->setVisible(true);
        torchToggle->setSelStatus(false);
        torchOn = false;
        if (cameraController != nullptr) {
            cameraController->setTorchInNight(false);
        }
    } else {
        torchToggle->setVisible(false);
        if (cameraController != nullptr) {
            cameraController->setTorchInNight(true);
        }
    }
}

void CameraMain::onExit() {
    BaseLayout::onExit();
    Utils::hideSystemStatusBar(false);
    AccountData::getInstance()->setPopMessage(true);
    if (cameraPlayer != nullptr) {
        cameraPlayer->setPause(true);
    }
    iViewDirect = 4;
    removeEvent();
}

void CameraMain::registerEvent() {
    if (touchListener != nullptr) {
        return;
    }
    touchListener = tess::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](tess::Touch*, tess::Event*) {
        previewIdleTime = 0;
        return false;
    };
    touchListener->onTouchMoved = [](tess::Touch*, tess::Event*) {};
    touchListener->onTouchEnded = [](tess::Touch*, tess::Event*) {};
    getEventDispatcher()->addEventListenerWithFixedPriority(touchListener, kTouchPriority);
}

void CameraMain::removeEvent() {
    if (touchListener != nullptr) {
        getEventDispatcher()->removeEventListener(touchListener);
        touchListener = nullptr;
    }
}

// ----- Bars -----------------------------------------------------------------

void CameraMain::hidePalyerControl() {
    if (controlLayer == nullptr || landscapeTopBar == nullptr) {
        return;
    }
    const tess::Size page = getContentSize();
    if (landscapeTopBar->getPositionY() != page.height - kBarThickness) {
        return;
    }
    barsMoving = true;
    slideBar(landscapeTopBar, tess::Vec2(landscapeTopBar->getPositionX(), page.height), [this] { barsMoving = false; });
    slideBar(landscapeBottomBar,
             tess::Vec2(landscapeBottomBar->getPositionX(), -landscapeBottomBar->getContentSize().height), nullptr);
    slideBar(uprightTopBar, tess::Vec2(0, uprightTopBar->getPositionY()), [this] { barsMoving = false; });
    slideBar(uprightBottomBar,
             tess::Vec2(page.width + uprightBottomBar->getContentSize().height, uprightBottomBar->getPositionY()),
             nullptr);
}

void CameraMain::showPlayerControl() {
    if (controlLayer == nullptr || landscapeTopBar == nullptr) {
        return;
    }
    const tess::Size page = getContentSize();
    barsMoving = true;
    slideBar(landscapeTopBar, tess::Vec2(landscapeTopBar->getPositionX(), page.height - kBarThickness), [this] {
        barsMoving = false;
        tess::log("CameraMain: the bars are shown");
    });
    slideBar(landscapeBottomBar, tess::Vec2(landscapeBottomBar->getPositionX(), 0), nullptr);
    slideBar(uprightTopBar, tess::Vec2(uprightTopBar->getContentSize().height, uprightTopBar->getPositionY()),
             [this] { barsMoving = false; });
    slideBar(uprightBottomBar, tess::Vec2(page.width, uprightBottomBar->getPositionY()), nullptr);
}

void CameraMain::moveBarsShown() {
    const tess::Size page = getContentSize();
    landscapeTopBar->setPositionY(page.height - kBarThickness);
    landscapeBottomBar->setPositionY(0);
}

// ----- Controls -------------------------------------------------------------

void CameraMain::playerControlCallback(tess::Ref* /*sender*/) {
    if (barsTimeout < 0) {
        barsTimeout = kBarsUpSeconds;
        if (!barsMoving) {
            showPlayerControl();
        }
    } else {
        barsTimeout = 0;
        if (!barsMoving) {
            hidePalyerControl();
        }
    }
}

void CameraMain::torchToggleCallback(tess::Ref* /*sender*/) {
    barsTimeout = kBarsUpSeconds;
    torchOn = !torchOn;
    torchToggle->setSelStatus(torchOn);
    if (cameraController == nullptr) {
        return;
    }
    cameraController->setTorchInNight(false);
    if (torchOn) {
        cameraController->turnOnLEDLight();
    } else {
        cameraController->turnOffLEDLight();
    }
}

void CameraMain::backCameraCallback(tess::Ref* /*sender*/) {
    barsTimeout = kBarsUpSeconds;
    useBackLens = !useBackLens;
    if (CameraData* camera = ownCamera()) {
        camera->editCameraBack(useBackLens);
    }
    if (cameraController != nullptr) {
        cameraController->selectCameraByName(useBackLens ? kBackLens : kFrontLens);
        restart();
    }
    if (cameraPlayer != nullptr) {
        const bool straight = useBackLens ? (viewOrientation == 2 || viewOrientation == 4)
                                          : (viewOrientation == 1 || viewOrientation == 4);
        cameraPlayer->setRotation(straight ? 0 : 180);
    }
    lensToggle->setSelStatus(!useBackLens);
}

void CameraMain::gotoHubCallback(tess::Ref* /*sender*/) {
    barsTimeout = kBarsUpSeconds;
    moveBarsShown();
    const cameramode::CameraModeHooks& registered = cameramode::hooks();
    tess::Node* hub = registered.hubPage ? registered.hubPage(WINSIZE.width, WINSIZE.height, this) : nullptr;
    tess::Scene* scene = hub != nullptr ? tess::Scene::create() : nullptr;
    if (scene == nullptr) {
        return;
    }
    scene->addChild(hub);
    tess::Director::getInstance()->replaceScene(scene);
}

void CameraMain::settingButtonCallback(tess::Ref* /*sender*/) {
    tess::log("CameraMain: the settings button is pressed");
    barsTimeout = kBarsUpSeconds;
    moveBarsShown();
    CameraSettingView* settings =
        CameraSettingView::createLayout(WINSIZE, AccountData::getInstance()->getCameraInfo(), true, 0);
    tess::Scene* scene = settings != nullptr ? tess::Scene::create() : nullptr;
    if (scene == nullptr) {
        return;
    }
    settings->setBackView(this);
    scene->addChild(settings);
    tess::Director::getInstance()->replaceScene(scene);
}

void CameraMain::onOffCallback(tess::Ref* /*sender*/) {
    barsTimeout = kBarsUpSeconds;
    bool live = false;
    if (liveSwitch->getSelStatus()) {
        liveSwitch->setSelStatus(false);
        stop();
    } else {
        liveSwitch->setSelStatus(true);
        start();
        if (cameraController != nullptr) {
            if (audioOn) {
                cameraController->turnOnCameraAudio();
            } else {
                cameraController->turnOffCameraAudio();
            }
        }
        live = true;
    }
    tess::log("CameraMain: live switched %s", live ? "on" : "off");
    if (CameraData* camera = ownCamera()) {
        camera->editCameraOnOff(live);
    }
}

// ----- Signal lamp ----------------------------------------------------------

void CameraMain::paintLamp() {
    const strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfo();
    const cameramode::CameraModeHooks& registered = cameramode::hooks();
    const bool sound = camera.soundDetect && registered.getSoundStatus && registered.getSoundStatus();
    const bool motion = camera.motionDetect && registered.getMotionStatus && registered.getMotionStatus();
    tess::Color3B colour = tess::Color3B::WHITE;
    int key = kTextIdle;
    if (motion || sound) {
        colour = tess::Color3B::RED;
        key = motion ? kTextMotion : kTextSound;
    } else if (isRecording) {
        colour = tess::Color3B::RED;
        key = kTextRec;
    }
    recIcon->setColor(colour);
    stateText->setColor(colour);
    stateText->setString(text(key));
}

void CameraMain::updateSignalLamp() {
    if (liveSwitch == nullptr || stateText == nullptr || recIcon == nullptr) {
        return;
    }
    const uint32_t id = AccountData::getInstance()->getCameraInfo().id;
    const cameramode::CameraModeHooks& registered = cameramode::hooks();
    isRecording = registered.getIsRecording && registered.getIsRecording(id);
    const bool live = liveSwitch->getSelStatus();
    if (live) {
        paintLamp();
    }
    if (shownLive != live) {
        shownLive = live;
        if (auto* clock = dynamic_cast<CurrentTimeText*>(landscapeBottomBar->getChildByName(kClockName))) {
            clock->setStop(!shownLive);
        }
        if (!shownLive) {
            recIcon->setColor(tess::Color3B::WHITE);
            stateText->setColor(tess::Color3B::WHITE);
            stateText->setString(text(kTextStopped));
        } else {
            paintLamp();
        }
    }
    updateStatusPostion();
}

void CameraMain::updateStatusPostion() {
    if (recIcon == nullptr || stateText == nullptr) {
        return;
    }
    recIcon->setPositionX(stateText->getPositionX() - stateText->getContentSize().width - kRecIconGap);
}

// ----- Boxes ----------------------------------------------------------------

void CameraMain::showOKCancelBoxVideo(const std::string& message, const std::string& title,
                                      const std::function<void(tess::Ref*, PopListView::ButtonType)>& okAction,
                                      const std::function<void(tess::Ref*, PopListView::ButtonType)>& cancelAction) {
    removeChildByName(kBoxName, true);
    tess::log("CameraMain: asks \"%s\"", message.c_str());
    showOKCancelBox(message, title, this, okAction, cancelAction);
    tess::Node* box = getChildByName(kBoxName);
    if (box == nullptr) {
        return;
    }
    box->setAnchorPoint(tess::Vec2(0.5f, 0.5f));
    const tess::Size page = getContentSize();
    if (isLandscape) {
        box->setPosition(tess::Vec2(page.width / 2, page.height / 2 + kBoxRaise));
        box->setRotation(0);
    } else {
        box->setPosition(tess::Vec2(page.width / 2, page.height / 2));
        box->setRotation(-90);
    }
}

void CameraMain::showMessage(const std::string& message, const std::string& title) {
    if (isLandscape) {
        showMessageBox2(message, title, this, nullptr);
    } else {
        showMessageBox(message, title, nullptr);
    }
}

// ----- Members attached to nothing on this platform --------------------------

void CameraMain::onAcceleration(tess::Acceleration* acceleration, tess::Event* /*event*/) {
    if (acceleration == nullptr) {
        return;
    }
    const double readings[3] = {acceleration->x, acceleration->y, acceleration->z};
    double* last[3] = {&lastAccelX, &lastAccelY, &lastAccelZ};
    for (int axis = 0; axis < 3; ++axis) {
        if (readings[axis] - *last[axis] > kAccelMove || *last[axis] - readings[axis] > kAccelMove) {
            *last[axis] = readings[axis];
            previewIdleTime = 0;
        }
    }
    const auto turn = [this](int orientation, float page, float preview, bool landscape) {
        if (viewOrientation == orientation) {
            return;
        }
        viewOrientation = orientation;
        iViewDirect = orientation;
        setRotation(page);
        if (cameraPlayer != nullptr) {
            cameraPlayer->setRotation(preview);
        }
        if (landscape) {
            showLandscapeLayout();
        } else {
            showOrientationLayout();
        }
    };
    if (acceleration->x < -kAccelTurn || acceleration->x > kAccelTurn) {
        turn(2, 90, 180, true);
    } else if (acceleration->y > kAccelTurn) {
        turn(3, -90, 180, false);
    } else if (acceleration->y < -kAccelTurn) {
        turn(4, 90, 0, false);
    }
}

void CameraMain::backButtonCallback(tess::Ref* /*sender*/) {
    const cameramode::CameraModeHooks& registered = cameramode::hooks();
    if (registered.destroyHubService) {
        registered.destroyHubService();
    }
    // Still signed in: the chooser as a page, alone in a new scene.
    const shell::ShellRegistry& pages = shell::registry();
    if (tess::Node* chooser = pages.changeModePage ? pages.changeModePage(WINSIZE) : nullptr) {
        if (tess::Scene* scene = tess::Scene::create()) {
            scene->addChild(chooser);
            tess::Director::getInstance()->replaceScene(scene);
        }
    }
    MYJson::Value mode(MYJson::objectValue);
    mode["mode"] = 0;
    AccountData::getInstance()->setCurMode(0);
    (void)netlink::session().sendFrame(FRAME_CMD_USER_SET_MODE, FRAME_CMD_REQ, QelUtils::getFastString(mode),
                                       kCryptoAES, netlink::kServerAddress);
}

void CameraMain::loadButten() {
    tess::ui::Button* menu = tess::ui::Button::create("res/toolBar_menu.png", "", "");
    if (menu == nullptr) {
        return;
    }
    menu->setAnchorPoint(tess::Vec2(1, 0));
    menu->setPosition(tess::Vec2(getContentSize().width, 0));
    menu->addClickEventListener([](tess::Ref*) {
        tess::log("menu");
        CameraSettingView* settings =
            CameraSettingView::createLayout(WINSIZE, AccountData::getInstance()->getCameraInfo(), true, 0);
        tess::Scene* scene = settings != nullptr ? tess::Scene::create() : nullptr;
        if (scene != nullptr) {
            scene->addChild(settings);
            tess::Director::getInstance()->replaceScene(scene);
        }
    });
    addChild(menu);
}
