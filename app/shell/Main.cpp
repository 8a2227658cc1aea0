#include "app/shell/Main.h"

#include "app/account/AccountData.h"
#include "app/account/CameraThumbnail.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/DeviceFrames.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/GlobalMethod.h"
#include "app/shell/MainIcon.h"
#include "app/shell/MenuLayer.h"
#include "app/shell/ShellRegistry.h"
#include "app/widgets/PageFrame.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/Application.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImageView.h"
#include "engine/ui/UIListView.h"

#include <cmath>
#include <new>

namespace {

constexpr const char* kMenuClosedName = "hide";

constexpr float kMinGridWidth = 220.0f;
constexpr int kCellPitch = 200;   // horizontal distance of tile centres
constexpr int kRowPitch = 190;    // vertical distance of tile centres
constexpr float kColumnGap = 20.0f;
constexpr float kRowGap = 10.0f;
// The bar is drawn above the rest of the page.
constexpr int kBarZOrder = 100;

std::string text(int key) { return Language::GetShowStringByKey(key); }

BaseSceneControl* frame() { return GlobalMethod::getInstance()->getBaseSceneControl(); }

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

Main* Main::create(tess::Size size) {
    auto* page = new (std::nothrow) Main();
    if (page != nullptr && page->init(size)) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

bool Main::init(tess::Size size) {
    if (!BaseLayout::init()) {
        return false;
    }
    listView = nullptr;
    pageSize = size;
    loadLayer(pageSize);
    for (const uint8_t cmd : {FRAME_CMD_NEWS, FRAME_CMD_CAMERA_LIST, FRAME_CMD_HUB_LIST}) {
        subscribe(cmd, FRAME_CMD_RES, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
    }
    return true;
}

void Main::onEnter() {
    BaseLayout::onEnter();
    loadLayer(pageSize);
    scheduleOnce([this](float dt) { updateList(dt); }, kFillDelay, "updateList");
    if (isFirstLoad) {
        sendNewsRequest();
    }
}

void Main::onExit() { BaseLayout::onExit(); }

// ---------------------------------------------------------------------------
// Page and grid

void Main::loadLayer(tess::Size size) {
    tess::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    removeAllChildren();
    topBar = nullptr;
    m_topBar = nullptr;
    listView = nullptr;
    armIcon = nullptr;

    if (tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround)) {
        background->setPosition(tess::Vec2(size.width / 2, size.height / 2));
        addChild(background, -1);
    }
    setContentSize(size);
    setTouchEnabled(true);

    widgets::PageFrame page(text(kTextDisarmedCaps));
    page.left = widgets::barImageButton(
        "toolBar_menu.png", [this](tess::Ref* sender) { toggleMenu(static_cast<tess::ui::Widget*>(sender)); },
        kMenuClosedName);
    armIcon = tess::ui::ImageView::create("main-arm-disarm-icon.png");
    if (armIcon != nullptr) {
        armIcon->setName("Arrow");
        armIcon->setTouchEnabled(true);
        armIcon->addClickEventListener([this](tess::Ref* sender) { securityCallback(sender); });
    }
    page.right = armIcon;
    page.list = true;
    page.barZOrder = kBarZOrder;
    const widgets::FrameParts parts = addPageFrame(page);
    topBar = parts.bar;
    listView = parts.list;
    if (topBar == nullptr) {
        armIcon = nullptr; // it went with the bar that could not be made
    }
}

void Main::updateList(float) {
    listReplyCount = 0;
    updateLayout();
    AccountData* account = AccountData::getInstance();
    account::SecurityDataLink* security = account->getSecurityData();
    if (!account->getIsAlarm() && security != nullptr && security->getIsAlarm()) {
        account->setIsAlarm(true);
        security->setIsAlarm(false);
        if (shell::registry().showAlarm) {
            shell::registry().showAlarm();
        }
    }
}

void Main::updateState() {
    AccountData* account = AccountData::getInstance();
    if (account->getCameraListChange()) {
        updateLayout();
        account->setCameraListChange(false);
    } else {
        updateStatus();
    }
}

std::string Main::previewFile(const strTag_Camera_Info& camera) {
    return cameraThumbnailPath(camera.id, camera.addrId);
}

void Main::updateLayout() {
    if (listView == nullptr) {
        return;
    }
    listView->removeAllItems();
    AccountData* account = AccountData::getInstance();
    account->setIsFirstLogin(false);
    updateStatus();
    account->setFirstLoad(false);

    std::vector<MainIcon*> tiles;
    for (const strTag_Camera_Info& camera : account->getCameraList()) {
        MainIconImage* tile = MainIconImage::craeteIcon(camera.name, "camera-list-icon.png", previewFile(camera));
        if (tile != nullptr) {
            tile->setTag(static_cast<int>(camera.id));
            tile->addClickEventListener([this](tess::Ref* sender) { cameraClickEvent(sender); });
            tiles.push_back(tile);
        }
    }
    if (shell::registry().zwaveTiles) {
        for (MainIcon* tile : shell::registry().zwaveTiles()) {
            if (tile != nullptr) {
                tiles.push_back(tile);
            }
        }
    }
    for (const strTag_Hub_Info& hub : account->getHubList()) {
        if (hub.isActivated == 0) {
            continue;
        }
        MainIconImage* tile = MainIconImage::craeteIcon(hub.name, "main-list-hub-icon.png", "");
        if (tile != nullptr) {
            tile->setTag(hub.id);
            tile->addClickEventListener([this](tess::Ref* sender) { hubClickEvent(sender); });
            tiles.push_back(tile);
        }
    }
    if (tiles.empty()) {
        if (MainIconImage* tile = MainIconImage::craeteIcon(text(kTextAddCamera), "camera-add-icon.png", "")) {
            tile->setTag(kAddCameraTag);
            tile->addClickEventListener([this](tess::Ref* sender) { addCameraCallback(sender); });
            tiles.push_back(tile);
        }
    }
    if (MainIconImage* chat = MainIconImage::craeteIcon(text(kTextChat), "main_icon_group.png", "")) {
        chat->addClickEventListener([](tess::Ref*) { openCommunityPage(); });
        tiles.push_back(chat);
    }
    if (MainIconImage* tutorial = MainIconImage::craeteIcon(text(kTextTutorial), "main_icon_tutorial.png", "")) {
        tutorial->addClickEventListener([](tess::Ref*) {
            shell::ShellRegistry& pages = shell::registry();
            LoadMiddlePart(pages.tutorialPage ? pages.tutorialPage(WINSIZE, true) : nullptr, "TutorialScene",
                           "Tutorial", true);
        });
        tiles.push_back(tutorial);
    }

    tess::ui::Layout* grid = getMenuLayout(getContentSize().width, tiles);
    if (grid == nullptr) {
        return;
    }
    const tess::Size gridSize = grid->getContentSize();
    tess::log("111(%f,%f)", static_cast<double>(gridSize.width), static_cast<double>(gridSize.height));
    grid->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_TOP);
    grid->setPosition(tess::Vec2(WINSIZE.width * 0.5f, gridSize.height));
    grid->setName("CameraList");

    tess::ui::Layout* container = tess::ui::Layout::create();
    if (container == nullptr) {
        return;
    }
    container->setTouchEnabled(true);
    container->setContentSize(tess::Size(getContentSize().width, gridSize.height));
    container->addChild(grid);
    listView->pushBackCustomItem(container);
    listView->refreshView();
}

tess::ui::Layout* Main::getMenuLayout(float width, std::vector<MainIcon*> tiles) {
    if (width < kMinGridWidth) {
        width = kMinGridWidth;
    }
    const int count = static_cast<int>(tiles.size());
    int columns = (static_cast<int>(width) - 20) / kCellPitch;
    if (count < columns) {
        columns = count;
    }
    const int rows = columns > 0 ? static_cast<int>(std::ceil(static_cast<float>(count) / columns)) : 0;
    const float gridWidth = columns * MainIcon::kSide + (columns + 1) * kColumnGap;
    const float gridHeight = rows * MainIcon::kSide + (rows + 1) * kRowGap;

    tess::ui::Layout* grid = tess::ui::Layout::create();
    if (grid == nullptr) {
        return nullptr;
    }
    grid->setTouchEnabled(true);
    grid->setContentSize(tess::Size(gridWidth, gridHeight));
    for (int i = 0; i < count; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        const tess::Vec2 centre(static_cast<float>(column * kCellPitch + 110),
                                gridHeight - static_cast<float>(row * kRowPitch + 100));
        tess::log("(%f,%f)", static_cast<double>(centre.x), static_cast<double>(centre.y));
        tiles[i]->setPosition(centre);
        grid->addChild(tiles[i]);
    }
    return grid;
}

// ---------------------------------------------------------------------------
// Tile and button actions

void Main::openCamera(const strTag_Camera_Info& camera) {
    shell::ShellRegistry& pages = shell::registry();
    tess::Node* view = pages.videoPlayView ? pages.videoPlayView(WINSIZE, camera, false, 0, false) : nullptr;
    LoadMiddlePart(view, "VideoPlayView", "Video", true);
}

void Main::cameraClickEvent(tess::Ref* sender) {
    auto* tile = dynamic_cast<tess::Node*>(sender);
    if (tile == nullptr) {
        return;
    }
    const int tag = tile->getTag();
    strTag_Camera_Info camera = AccountData::getInstance()->getCameraInfoByID(static_cast<uint32_t>(tag));
    camera.id = static_cast<uint32_t>(tag);
    if (tag == 0) {
        return;
    }
    if (!Current_Firmware.isObject()) {
        openCamera(camera);
        return;
    }
    const MYJson::Value parameters = QelUtils::getJsonFromString(camera.parameters);
    const std::string serial = parameters["serial_number"].asString();
    const std::vector<std::string> serialParts = QelUtils::split(serial, "-");
    const std::string modelKey = serialParts.empty() ? std::string() : serialParts.front();
    const std::string firmware = parameters["firmware"].asString();
    // Read through a const reference: a missing model adds no member.
    const MYJson::Value& firmwareTable = Current_Firmware;
    const std::string latest = firmwareTable[modelKey].asString();
    const std::string message =
        text(kTextCurrentFirmware) + firmware + "\n" + text(kTextLatestFirmware) + latest + " ";
    if (AccountData::getInstance()->checkCameraVersion(firmware, modelKey) != 1) {
        openCamera(camera);
        return;
    }
    // The page is held for the box's answer; the firmware page that
    // follows takes the camera's reply.
    showMessageBox4(
        message, "",
        [self = tess::RefPtr<Main>(this), camera](tess::Ref*, PopListView::ButtonType) {
            netlink::Request request;
            request.cmd = FRAME_CMD_CAMERA_COMMAND;
            request.payload = "{\"command\":2}";
            request.crypto = netlink::deviceFrameCrypto();
            request.destination = camera.addrId;
            AskStyle style;
            style.overlay = false;
            if (!self->ask(request, [](const netlink::Reply&) {}, style)) {
                return; // the "Cannot connect" box
            }
            shell::ShellRegistry& pages = shell::registry();
            LoadMiddlePart(pages.updateFirmwarePage ? pages.updateFirmwarePage(WINSIZE, camera) : nullptr,
                           "VideoPlayView", "Video", true);
        },
        text(kTextUpdateNow));
}

void Main::hubClickEvent(tess::Ref* sender) {
    auto* tile = dynamic_cast<tess::Node*>(sender);
    if (tile == nullptr) {
        return;
    }
    const strTag_Hub_Info hub = AccountData::getInstance()->getHubInfoByID(tile->getTag());
    if (hub.id <= 0) {
        return;
    }
    shell::ShellRegistry& pages = shell::registry();
    LoadMiddlePart(pages.editHubPage ? pages.editHubPage(WINSIZE, hub) : nullptr, "EditHubView", "EditHub", true);
}

void Main::securityCallback(tess::Ref*) {
    shell::ShellRegistry& pages = shell::registry();
    LoadMiddlePart(pages.securityPage ? pages.securityPage(WINSIZE) : nullptr, "SecurityLayer", "Security", true);
}

void Main::addCameraCallback(tess::Ref*) {
    shell::ShellRegistry& pages = shell::registry();
    if (!pages.addCameraPage) {
        return;
    }
    LoadMiddlePart(pages.addCameraPage(WINSIZE), "UpdateCameraInfo", "CameraInfo", true);
}

void Main::openCommunityPage() {
    const std::string url = tess::UserDefault::getInstance()->getStringForKey(kCommunityUrlSetting, kCommunityUrlDefault);
    if (tess::Application* application = tess::Application::getInstance()) {
        application->openURL(url);
    }
}

void Main::toggleMenu(tess::ui::Widget* button) { toggleSideMenu(button); }

void Main::showMenu() { toggleMenu(topBar != nullptr ? topBar->getLeftButton() : nullptr); }

void Main::backView() {
    if (overlayTakesBack()) {
        return;
    }
    BaseSceneControl* control = frame();
    if (control != nullptr && control->getShowMenu()) {
        if (topBar != nullptr && topBar->getLeftButton() != nullptr) {
            topBar->getLeftButton()->setName(kMenuClosedName);
        }
        HideLeftPart();
        ResetMiddlePart();
        return;
    }
    showOKCancelBox(
        text(kTextSureToExitApp), "", nullptr,
        [](tess::Ref*, PopListView::ButtonType) {
            Utils::stopCrashService();
            tess::Director::getInstance()->end();
        },
        nullptr);
}
