// The page's frame: construction, entry and exit, the way back, the Wi-Fi
// and upgrade progress pages and the camera-mode exits.
#include "app/camerasettings/CameraSettingView.h"

#include "app/account/AccountData.h"
#include "app/camerasettings/CameraSettingCommands.h"
#include "app/camerasettings/CameraSettingFrame.h"
#include "app/camerasettings/CameraSettingRegistry.h"
#include "app/camerasettings/UpdateFirmware.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/DeviceFrames.h"
#include "app/net/Session.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/ItemPopEditBox.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"

#include <new>

namespace {

constexpr float kWifiGap = 30;
constexpr float kDoneWidth = 80;
constexpr int kLeaveModeViewer = 1;
constexpr int kCameraMode = 2;

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

void replaceSceneWith(tess::Node* node) {
    if (node == nullptr) {
        return;
    }
    tess::Scene* scene = tess::Scene::create();
    if (scene == nullptr) {
        return;
    }
    if (node->getParent() != nullptr) {
        node->retain();
        node->removeFromParent();
        scene->addChild(node);
        node->release();
    } else {
        scene->addChild(node);
    }
    tess::Director::getInstance()->replaceScene(scene);
}

void openCameraModeScene() {
    const shell::ShellRegistry& pages = shell::registry();
    tess::Scene* scene = pages.cameraModeScene ? pages.cameraModeScene() : nullptr;
    if (scene != nullptr) {
        tess::Director::getInstance()->replaceScene(scene);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

std::string CameraSettingView::cameraIdPayload(uint32_t id) {
    MYJson::Value payload(MYJson::objectValue);
    payload["cameraId"] = MYJson::Value(static_cast<MYJson::UInt>(id));
    return QelUtils::getFastString(payload);
}

CameraSettingView* CameraSettingView::createLayout(tess::Size size, strTag_Camera_Info camera, bool fromCameraMode,
                                                   int fromTag) {
    auto* page = new (std::nothrow) CameraSettingView();
    if (page != nullptr && page->init(size, std::move(camera), fromCameraMode, fromTag)) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

CameraSettingView::~CameraSettingView() = default;

bool CameraSettingView::init(tess::Size size, strTag_Camera_Info camera, bool fromCameraMode, int fromTag) {
    if (!BaseLayout::init()) {
        return false;
    }
    m_nFromTag = fromTag;
    m_cameraInfo = std::move(camera);
    setContentSize(size);
    m_bFromCameraMode = fromCameraMode;
    const MYJson::Value parameters = QelUtils::getJsonFromWire(m_cameraInfo.parameters);
    m_bHasVideoSizes = m_cameraInfo.type == 1 && parameters.isMember("cameraVideoSizes");

    camerasettings::addModeBackground(this);
    widgets::PageFrame frame(text(kTextCameraSettingsTitle), backToCallback());
    frame.right = widgets::barTextButton(text(kTextDone), kDoneWidth,
                                         [this](tess::Ref* sender) { doneCallback(sender); });
    frame.list = true;
    m_pListView = addPageFrame(frame).list;
    if (m_topBar == nullptr || m_pListView == nullptr) {
        return false;
    }
    for (const uint8_t cmd :
         {FRAME_CMD_HUB_DELETE, FRAME_CMD_CAMERA_DELETE, FRAME_CMD_CAMERA_GET, FRAME_CMD_CAMERA_EDIT,
          FRAME_CMD_STORAGE_SPACES, FRAME_CMD_CAMERA_LIST, FRAME_CMD_DEVICE_MODE, FRAME_CMD_CAMERA_COMMAND,
          FRAME_CMD_DEVICE_ANSWER, FRAME_CMD_GOOGLE_DRIVE, FRAME_CMD_GOOGLE_DRIVE_REVOKE, FRAME_CMD_FIRMWARE_VERSIONS,
          FRAME_CMD_USER_SET_MODE}) {
        hear(cmd);
    }
    return true;
}

void CameraSettingView::hear(uint8_t cmd) {
    subscribe(cmd, FRAME_CMD_RES, [this](const netlink::Reply& reply) {
        // An answer one of the page's asks waits for comes through the ask.
        if (!awaits(reply.cmd)) {
            onServerFrameEvent(reply);
        }
    });
}

bool CameraSettingView::askFor(uint8_t cmd, const std::string& payload, int crypto, uint32_t destination,
                               const AskStyle& style) {
    netlink::Request request;
    request.cmd = cmd;
    request.payload = payload;
    request.crypto = crypto;
    request.destination = destination;
    return ask(request, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); }, style);
}

void CameraSettingView::setBackView(tess::Node* node) {
    if (node == nullptr) {
        return;
    }
    m_pBackView = node;
}

// ---------------------------------------------------------------------------
// Entry and exit

void CameraSettingView::onEnter() {
    BaseLayout::onEnter();
    setTouchEnabled(false);
    setTouchEnabled(true);
    if (m_topBar != nullptr) {
        m_topBar->setButtonEnableTouch();
    }
    m_pListView->setTouchEnabled(false);
    m_pListView->setTouchEnabled(true);
    scheduleOnce([this](float dt) { sendOpeningRequests(dt); }, kOpeningDelay, kOpeningKey);
    scheduleUpdate();
}

void CameraSettingView::onExit() {
    unscheduleUpdate();
    BaseLayout::onExit();
}

void CameraSettingView::update(float) { followCameraRecord(); }

void CameraSettingView::sendOpeningRequests(float) {
    m_nPendingReplies = kOpeningReplies;
    // Each of the page's loads that goes with the connection is asked
    // again once signed in; the rows come when both answers are in.
    if (m_bFromCameraMode) {
        AskStyle cameras = AskStyle::quiet();
        // In camera mode every accepted sign-in asks for the camera list
        // itself, and the page hears that answer: not asked twice then.
        cameras.load = AccountData::getInstance()->getCurMode() != kCameraMode;
        (void)askFor(FRAME_CMD_CAMERA_LIST, "{}", kCryptoAES, netlink::kServerAddress, cameras);
    }
    const std::string payload = cameraIdPayload(m_cameraInfo.id);
    // The overlay waits for both answers (openingReplyCounted), so it is
    // not the ask's; either ask ending without its answer ends the wait.
    AskStyle plans = AskStyle::quiet();
    plans.onUnanswered = [this](netlink::Unanswered why) { openingUnanswered(why); };
    plans.load = true;
    (void)askFor(FRAME_CMD_STORAGE_SPACES, payload, kCryptoAES, netlink::kServerAddress, plans);
    AskStyle record = AskStyle::loading();
    record.overlay = false;
    record.onUnanswered = plans.onUnanswered;
    if (askFor(FRAME_CMD_CAMERA_GET, payload, kCryptoAES, netlink::kServerAddress, record)) {
        ShowLoading(false, true, kBusySeconds);
        m_openingOverlay = true;
    }
    tess::log("CameraSettingView: asked for camera %u", m_cameraInfo.id);
}

// ---------------------------------------------------------------------------
// The way back

void CameraSettingView::backCallback(tess::Ref*) {
    if (m_nLayoutType == kLayoutWifi) {
        restoreListRows();
        return;
    }
    if (m_nLayoutType == kLayoutUpgrade) {
        GotoMainView();
        return;
    }
    const shell::ShellRegistry& pages = shell::registry();
    if (AccountData::getInstance()->getCurMode() == 1) {
        if (m_nFromTag == 0) {
            if (m_cameraInfo.id == 0) {
                GotoMainView();
                return;
            }
            tess::Node* view = pages.videoPlayView ? pages.videoPlayView(WINSIZE, m_cameraInfo, false, 0, false)
                                                   : nullptr;
            LoadMiddlePart(view, "VideoPlayView", "Video", true);
            return;
        }
        if (m_nFromTag == 1) {
            const strTag_Hub_Info hub = AccountData::getInstance()->getHubInfoByID(m_cameraInfo.hubId);
            if (hub.id > 0 && pages.editHubPage) {
                LoadMiddlePart(pages.editHubPage(WINSIZE, hub), "EditHubView", "EditHub", true);
                return;
            }
        }
        GotoMainView();
        return;
    }
    if (m_pBackView != nullptr) {
        replaceSceneWith(m_pBackView.get());
        return;
    }
    openCameraModeScene();
}

void CameraSettingView::leaveToBackView() {
    if (m_pBackView != nullptr) {
        replaceSceneWith(m_pBackView.get());
    } else if (m_bFromCameraMode) {
        openCameraModeScene();
    }
}

// ---------------------------------------------------------------------------
// The Wi-Fi page

void CameraSettingView::keepListRows() {
    m_keptRows.clear();
    for (tess::ui::Widget* row : m_pListView->getItems()) {
        m_keptRows.emplace_back(row);
    }
    // Kept rows come back as they are: their actions and timers stay.
    m_pListView->removeAllChildrenWithCleanup(false);
}

void CameraSettingView::restoreListRows() {
    if (m_keptRows.empty()) {
        loadLayout();
        return;
    }
    m_nLayoutType = kLayoutSettings;
    m_topBar->setRightButtonVisiable(true);
    m_topBar->setTitle(text(kTextCameraSettingsTitle));
    m_pListView->removeAllChildren();
    m_pWifiName = nullptr;
    m_pWifiPassword = nullptr;
    for (const tess::RefPtr<tess::ui::Widget>& row : m_keptRows) {
        m_pListView->pushBackCustomItem(row.get());
    }
    m_keptRows.clear();
    m_pListView->refreshView();
    tess::log("CameraSettingView: settings list of camera %u, as it was left", m_cameraInfo.id);
}

void CameraSettingView::showLayout3() {
    m_nLayoutType = kLayoutWifi;
    m_topBar->setRightButtonVisiable(false);
    keepListRows();
    const float width = getContentSize().width;
    tess::ui::Layout* container = UIUtils::createLayout(tess::Size(width, 0));
    if (container == nullptr) {
        return;
    }
    m_pWifiName = ItemPopEditBox::createItem(text(kTextWifiAP), Utils::getWifiName(), " ");
    if (m_pWifiName != nullptr) {
        container->addChild(m_pWifiName);
    }
    m_pWifiPassword = ItemPopEditBox::createItem(text(kTextWifiPassword), "", " ");
    if (m_pWifiPassword != nullptr) {
        m_pWifiPassword->setPasswordMode(true);
        m_pWifiPassword->setPasswordShow(true);
        container->addChild(m_pWifiPassword);
    }
    if (tess::ui::Layout* gap = UIUtils::createLayout(tess::Size(width, kWifiGap))) {
        container->addChild(gap);
    }
    if (BottomButton* next = BottomButton::create(tess::Size(width, static_cast<float>(BUTTON_HIGHT)), "",
                                                  text(kTextNext), nullptr,
                                                  [this](tess::Ref*) { sendWifi(); })) {
        container->addChild(next);
    }
    UIUtils::checkLayoutContextSize(container);
    m_pListView->addChild(container);
    m_pListView->refreshView();
    tess::log("CameraSettingView: Wi-Fi page");
}

void CameraSettingView::sendWifi() {
    const std::string name = m_pWifiName != nullptr ? m_pWifiName->getString() : std::string();
    const std::string password = m_pWifiPassword != nullptr ? m_pWifiPassword->getString() : std::string();
    if (name.empty()) {
        showMessageBox(text(kTextInputWifiSsid), "", nullptr);
        return;
    }
    if (password.empty()) {
        showMessageBox(text(kTextInputPassword), "", nullptr);
        return;
    }
    MYJson::Value payload(MYJson::objectValue);
    payload["command"] = camerasettings::kDeviceWifi;
    payload["wifissid"] = name;
    payload["wifipassword"] = password;
    sendDeviceCommand(QelUtils::getFastString(payload));
}

// ---------------------------------------------------------------------------
// The upgrade progress page

void CameraSettingView::showLayout4() {
    m_nLayoutType = kLayoutUpgrade;
    m_topBar->setRightButtonVisiable(false);
    m_pListView->removeAllChildren();
    m_topBar->setTitle(text(kTextUpdateFirmwareTitle));
    tess::ui::Layout* container =
        UpdateFirmware::createProgressContent(getContentSize(), m_pListView->getContentSize().width);
    if (container == nullptr) {
        return;
    }
    m_pListView->addChild(container);
    m_pListView->refreshView();
    tess::log("CameraSettingView: upgrade progress page");
}

// ---------------------------------------------------------------------------
// Device commands

void CameraSettingView::sendDeviceCommand(int command) {
    MYJson::Value payload(MYJson::objectValue);
    payload["command"] = command;
    sendDeviceCommand(QelUtils::getFastString(payload));
}

void CameraSettingView::sendDeviceCommand(const std::string& payload) {
    // Some answers keep the overlay up for the next step of a chain
    // (onDeviceCommand), so it is not the ask's.
    AskStyle style;
    style.overlay = false;
    if (askFor(FRAME_CMD_CAMERA_COMMAND, payload, netlink::deviceFrameCrypto(), m_cameraInfo.addrId, style)) {
        ShowLoading(false, true, kBusySeconds);
    }
}

// ---------------------------------------------------------------------------
// Camera-mode exits

void CameraSettingView::switchAppCallback(tess::Ref*) {
    showOKCancelBox(
        text(kTextSureToExitCameraMode), "", this,
        [this](tess::Ref* sender, PopListView::ButtonType) { backButtonCallback(sender); }, nullptr);
}

void CameraSettingView::backButtonCallback(tess::Ref*) {
    // With the link down nothing is stopped or changed: the user is told,
    // stays in camera mode and may try again.
    MYJson::Value payload(MYJson::objectValue);
    payload["mode"] = kLeaveModeViewer;
    AskStyle style;
    style.seconds = kBusySeconds;
    if (!askFor(FRAME_CMD_USER_SET_MODE, QelUtils::getFastString(payload), kCryptoAES, netlink::kServerAddress,
                style)) {
        tess::log("CameraSettingView: cannot leave camera mode, the link is down");
        return;
    }
    const camerasettings::CameraSettingRegistry& camera = camerasettings::registry();
    if (camera.restartCameraStreams) {
        camera.restartCameraStreams();
    }
    AccountData* account = AccountData::getInstance();
    m_nModeBeforeLeave = account->getCurMode();
    account->setCurMode(kLeaveModeViewer);
    tess::log("CameraSettingView: leaving camera mode");
}

void CameraSettingView::logoutCallback(tess::Ref*) {
    const camerasettings::CameraSettingRegistry& camera = camerasettings::registry();
    if (camera.restartCameraStreams) {
        camera.restartCameraStreams();
    }
    (void)camerasettings::sendFrame(FRAME_CMD_USER_LOGOUT, "{}", kCryptoNone, netlink::kServerAddress);
    AccountData::getInstance()->resetAccountData();
    netlink::session().changeRegisterServer();
    const shell::ShellRegistry& pages = shell::registry();
    if (pages.setLoginMode) {
        pages.setLoginMode(1);
    }
    tess::Scene* login = pages.loginScene ? pages.loginScene() : nullptr;
    tess::log("CameraSettingView: signing out");
    if (login == nullptr) {
        return;
    }
    tess::Director* director = tess::Director::getInstance();
    director->popToRootScene();
    director->replaceScene(login);
}
