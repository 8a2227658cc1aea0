// The hub screen's frame and main page: construction, entry and exit, the
// camera rows and their status words, row taps, the camera list exchange,
// the way back and the frame dispatch.
#include "app/hub/screens/HubLayout.h"

#include "app/account/AccountData.h"
#include "app/cameramode/CameraModeHooks.h"
#include "app/cameramode/HubData.h"
#include "app/camerasettings/CameraSettingView.h"
#include "app/camerasettings/UpdateCameraInfo.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/hub/HubRegistry.h"
#include "app/hub/ftp/CameraFtp.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/Session.h"
#include "app/net/FrameCommands.h"
#include "app/shell/SceneSwap.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UITemplateLayout.h"
#include "app/widgets/UIUtils.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"
#include "engine/base/Log.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

constexpr int kOwnCameraType = 1;
constexpr int kRelayedCameraType = 2;
constexpr int kHubMode = 3;

std::string text(int tag) { return Language::GetShowStringByKey(tag); }

HubData* ownHub() { return dynamic_cast<HubData*>(AccountData::getInstance()->getHubData()); }

std::string ownHubName() {
    HubData* holder = ownHub();
    return holder != nullptr ? holder->getHubName() : std::string();
}

} // namespace

// ---------------------------------------------------------------------------
// Registration and rules

namespace hub {

void registerHubScreen() {
    shell::registry().hubModePage = [](const tess::Size& size) -> tess::Node* { return HubLayout::create(size); };
    cameramode::hooks().hubPage = [](float width, float height, tess::Node* backView) -> tess::Node* {
        HubLayout* screen = HubLayout::create(tess::Size(width, height));
        if (screen != nullptr) {
            screen->setBackView(backView);
        }
        return screen;
    };
}

int hubRowStatusText(const HubRowFacts& facts) {
    if (facts.inAlarm) {
        // Without a local detector the alarm's kind is not known: Motion.
        return facts.ownCamera && facts.motionKnown && !facts.motion ? kTextSound : kTextMotion;
    }
    if (facts.recording) {
        return kTextRec;
    }
    if (facts.mode == kHubMode && facts.accountType == kOwnCameraType) {
        return kTextOfflineLabel;
    }
    return kTextIdle;
}

std::vector<MobileCameraData2> servedCameras(const std::string& payload, uint32_t ownAddressId) {
    std::vector<MobileCameraData2> served;
    const MYJson::Value root = QelUtils::getJsonFromWire(payload);
    if (!root.isObject() || !root["list"].isArray()) {
        return served;
    }
    for (const MYJson::Value& element : root["list"]) {
        if (!element.isObject()) {
            continue;
        }
        const int type = element["type"].asInt();
        if (type != kOwnCameraType && type != kRelayedCameraType) {
            continue;
        }
        if (element["addr_id"].asUInt() != ownAddressId) {
            continue;
        }
        MobileCameraData2 camera;
        camera.id = element["id"].asInt();
        camera.addr_id = element["addr_id"].asInt();
        camera.type = type;
        camera.name = element["name"].asString();
        camera.ip_address = element["ip_address"].asString();
        served.push_back(std::move(camera));
    }
    return served;
}

} // namespace hub

// ---------------------------------------------------------------------------
// Construction

HubLayout* HubLayout::create(tess::Size size) {
    auto* screen = new (std::nothrow) HubLayout();
    if (screen != nullptr && screen->init(size)) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

HubLayout::HubLayout() { Utils::startCrashService(); }

HubLayout::~HubLayout() { Utils::stopCrashService(); }

bool HubLayout::init(tess::Size size) {
    if (!BaseLayout::init()) {
        return false;
    }
    if (const hub::HubRegistry& hooks = hub::registry(); hooks.startService) {
        hooks.startService();
    }
    setContentSize(size);
    removeAllChildren();

    if (tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround)) {
        background->setPosition(tess::Vec2(size.width / 2, size.height / 2));
        addChild(background, -1);
    }
    m_titleName = ownHubName();
    widgets::PageFrame frame(m_titleName, backToCallback());
    frame.right = widgets::barImageButton(
        "video-setting-icon.png", [this](tess::Ref*) { loadHubSettingLayout(); }, kSettingsButtonName);
    frame.list = true;
    m_listView = addPageFrame(frame).list;
    m_cameraList.clear();
    if (m_listView == nullptr) {
        return false;
    }
    loadLayout();
    hear(FRAME_CMD_CAMERA_LIST);
    hear(FRAME_CMD_HUB_UPDATE, FRAME_CMD_RES);
    hear(FRAME_CMD_HUB_RECORD);
    hear(FRAME_CMD_NET_ERROR);
    return true;
}

void HubLayout::setBackView(tess::Node* node) {
    if (node == nullptr) {
        return;
    }
    m_backView = node;
}

// ---------------------------------------------------------------------------
// The main page

void HubLayout::loadLayout() {
    m_pageType = kPageMain;
    m_listView->removeAllChildren();
    m_cameraLayout = nullptr;
    m_itemList.clear();
    const float width = getContentSize().width;

    if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(width, kTopSpacer))) {
        m_listView->pushBackCustomItem(spacer);
    }
    if (tess::ui::ImageView* picture = tess::ui::ImageView::create("camera-hub-main-icon.png")) {
        const float pictureHeight = picture->getContentSize().height;
        if (tess::ui::Layout* holder = UIUtils::createLayout(tess::Size(width, pictureHeight))) {
            picture->setPosition(tess::Vec2(width / 2, pictureHeight / 2));
            holder->addChild(picture);
            m_listView->pushBackCustomItem(holder);
        }
    }
    if (UITemplateLayout* status = UITemplateLayout::create()) {
        status->loadCenterLayout(tess::Size(width, kStatusLineHeight), text(kTextOnline), 0);
        status->setCenterLabelSize(static_cast<int>(app_size_large));
        m_listView->pushBackCustomItem(status);
    }
    m_cameraLayout = UIUtils::createLayout(tess::Size(width, kEmptyContainerHeight));
    if (m_cameraLayout != nullptr) {
        m_listView->pushBackCustomItem(m_cameraLayout);
    }
    m_listView->refreshView();
}

void HubLayout::loadCameraList() {
    if (m_cameraLayout == nullptr) {
        return;
    }
    m_cameraLayout->removeAllChildren();
    m_itemList.clear();
    const float width = m_cameraLayout->getContentSize().width;
    for (MobileCameraData2& camera : m_cameraList) {
        HubListItem* row = HubListItem::create(tess::Size(width, kRowHeight));
        if (row == nullptr) {
            continue;
        }
        row->setName(camera.name);
        row->setStatus(text(kTextIdle));
        row->setTag(camera.id);
        row->setTouchEnabled(true);
        row->addClickEventListener([this](tess::Ref* sender) {
            if (auto* tapped = dynamic_cast<tess::Node*>(sender)) {
                openCamera(static_cast<uint32_t>(tapped->getTag()));
            }
        });
        row->setTypeString(camera.type == kOwnCameraType ? text(kTextThisDevice) : camera.ip_address);
        m_cameraLayout->addChild(row);
        m_itemList.push_back(row);
    }
    if (m_cameraList.empty()) {
        const float pageWidth = getContentSize().width;
        if (tess::ui::Layout* spacer = UIUtils::createLayout(tess::Size(pageWidth, kEmptyNoteGap))) {
            m_cameraLayout->addChild(spacer);
        }
        if (UITemplateLayout* note = UITemplateLayout::create()) {
            note->loadLeftLayout3(tess::Size(pageWidth, app_size_small + 2), text(kTextHubMakesCamerasPrivate), 0);
            m_cameraLayout->addChild(note);
        }
    }
    UIUtils::checkLayoutContextSize(m_cameraLayout);
    m_listView->refreshView();
}

void HubLayout::loadHubLayout() {
    // A save whose outcome the settings page waits for is that page's: the
    // main page takes presses, and the outcome is told when it comes.
    changedViewLeft();
    m_listView->removeAllChildren();
    if (m_topBar != nullptr) {
        if (AccountData::getInstance()->getCurMode() == kHubMode) {
            m_topBar->setLeftButtonVisiable(false);
        }
        m_topBar->setRightButtonVisiable(true);
    }
    loadLayout();
    loadCameraList();
}

void HubLayout::openCamera(uint32_t cameraId) {
    const strTag_Camera_Info record = AccountData::getInstance()->getCameraInfoByID(cameraId);
    tess::Node* screen = nullptr;
    if (record.type == kOwnCameraType) {
        if (CameraSettingView* settings = CameraSettingView::createLayout(WINSIZE, record, false, 0)) {
            settings->setBackView(this);
            screen = settings;
        }
    } else if (UpdateCameraInfo* editor = UpdateCameraInfo::create(WINSIZE, record.id, 0)) {
        editor->setBackView(this);
        screen = editor;
    }
    tess::Scene* scene = screen != nullptr ? tess::Scene::create() : nullptr;
    if (scene == nullptr) {
        return;
    }
    scene->addChild(screen);
    tess::Director::getInstance()->replaceScene(scene);
}

// ---------------------------------------------------------------------------
// Entry, exit and the status words

void HubLayout::onEnter() {
    BaseLayout::onEnter();
    scheduleUpdate();
    if (m_backView == nullptr && m_topBar != nullptr) {
        m_topBar->setLeftButtonVisiable(false);
    }
    requestCameraList();
}

void HubLayout::onExit() {
    BaseLayout::onExit();
    unscheduleUpdate();
}

void HubLayout::update(float /*dt*/) {
    followHubRecord();
    if (m_pageType != kPageMain) {
        return;
    }
    refreshStatus();
    raisePendingAlarm();
}

void HubLayout::refreshStatus() {
    const hub::HubRegistry& hooks = hub::registry();
    const cameramode::CameraModeHooks& camera = cameramode::hooks();
    AccountData* account = AccountData::getInstance();
    for (HubListItem* row : m_itemList) {
        const auto id = static_cast<uint32_t>(row->getTag());
        hub::HubRowFacts facts;
        facts.inAlarm = hooks.cameraInAlarm && hooks.cameraInAlarm(id);
        if (facts.inAlarm) {
            facts.ownCamera = account->getCameraInfo().id == id;
            facts.motionKnown = static_cast<bool>(camera.getMotionStatus);
            facts.motion = facts.motionKnown && camera.getMotionStatus();
        } else {
            facts.recording = hooks.cameraRecording && hooks.cameraRecording(id);
            if (!facts.recording) {
                facts.mode = account->getCurMode();
                facts.accountType = facts.mode == kHubMode ? account->getCameraInfoByID(id).type : 0;
            }
        }
        const std::string status = text(hub::hubRowStatusText(facts));
        tess::ui::Text* shown = row->getStatusText();
        if (shown != nullptr && shown->getString() != status) {
            tess::log("HubLayout: camera %u reads %s", id, status.c_str());
        }
        row->setStatus(status);
    }
}

void HubLayout::raisePendingAlarm() {
    AccountData* account = AccountData::getInstance();
    account::SecurityDataLink* security = account->getSecurityData();
    if (!account->getIsAlarm() && security != nullptr && security->getIsAlarm()) {
        account->setIsAlarm(true);
        security->setIsAlarm(false);
        if (const std::function<void()>& showAlarm = shell::registry().showAlarm) {
            showAlarm();
        }
    }
}

// ---------------------------------------------------------------------------
// The way back

void HubLayout::backCallback(tess::Ref* /*sender*/) {
    if (m_pageType != kPageMain) {
        loadHubLayout();
        return;
    }
    if (m_backView != nullptr) {
        shell::showAloneInNewScene(m_backView.get());
        return;
    }
    // Without a back view this is hub mode's own home: the way out is the
    // hub mode's exit to the mode chooser (a camera-mode page here would
    // serve no camera of this computer).
    switchAppCallback(nullptr);
}

void HubLayout::backView() {
    tess::Scene* running = tess::Director::getInstance()->getRunningScene();
    if (running != nullptr && running->getChildByName("loading") != nullptr) {
        return;
    }
    // As on every screen: the box closes as a tap beside it would, read.
    if (closeMessageBoxAsTapped()) {
        return;
    }
    // The exit question stands on this screen, not on the scene: it goes
    // as its Cancel would, and never gets a second one on top of it.
    if (closeOwnPopUp()) {
        return;
    }
    backCallback(nullptr);
}

// ---------------------------------------------------------------------------
// The camera list and the frame dispatch

void HubLayout::hear(uint8_t cmd) {
    subscribe(cmd, [this](const netlink::Reply& frame) {
        // An answer one of the screen's asks waits for comes through the ask.
        if (!(frame.isAnswer() && awaits(frame.cmd))) {
            onServerFrameEvent(frame);
        }
    });
}

void HubLayout::hear(uint8_t cmd, uint8_t type) {
    subscribe(cmd, type, [this](const netlink::Reply& frame) {
        if (!(frame.isAnswer() && awaits(frame.cmd))) {
            onServerFrameEvent(frame);
        }
    });
}

bool HubLayout::askFor(const netlink::Request& request, const AskStyle& style) {
    return ask(request, [this](const netlink::Reply& frame) { onServerFrameEvent(frame); }, style);
}

void HubLayout::requestCameraList() {
    netlink::Request list;
    list.cmd = FRAME_CMD_CAMERA_LIST;
    list.payload = "{}";
    list.road = netlink::Request::Road::Queue;
    AskStyle style = AskStyle::loading();
    style.overlay = false;
    (void)askFor(list, style);
}

void HubLayout::cameraListReply(const netlink::Reply& reply) {
    HideLoading();
    if (reply.ok()) {
        updateCameraList(reply.payload);
        return;
    }
    showMessageBox(reply.message, "", nullptr);
}

void HubLayout::updateCameraList(const std::string& payload) {
    AccountData::getInstance()->setCameraList(payload);
    m_cameraList = hub::servedCameras(payload, SRCADDRID.load());
    if (m_pageType == kPageMain) {
        loadCameraList();
    }
}

void HubLayout::onServerFrameEvent(const netlink::Reply& frame) {
    const uint8_t cmd = frame.cmd;
    const uint8_t type = frame.type;
    if (cmd == FRAME_CMD_CAMERA_LIST && type == FRAME_CMD_RES) {
        cameraListReply(frame);
    } else if (cmd == FRAME_CMD_CAMERA_LIST && type == FRAME_CMD_REQ) {
        updateCameraList(frame.payload);
    } else if (cmd == FRAME_CMD_HUB_UPDATE && type == FRAME_CMD_RES) {
        hubUpdateReply(frame);
    } else if (cmd == FRAME_CMD_HUB_RECORD) {
        hubRecordReceived(frame.payload);
    } else if (cmd == FRAME_CMD_NET_ERROR) {
        networkError(frame.payload);
    }
}
