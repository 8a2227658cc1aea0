/*
 * Builds the page in two stages: loadLayer makes the bar and an empty list, and updateLayout later
 * puts one item holding the grid into that list. updateLayout turns the account's lists into
 * tile-making closures in grid order and sizes the grid from their number; buildSeenRows then runs
 * the closures of rows near the view, again as the list scrolls. The closures, the shape and the
 * built-row flags describe one grid and must be replaced together. Pointers to child widgets do
 * not own them, so they are cleared when the children go and tested before use.
 */
#include "app/shell/Main.h"

#include "app/account/AccountData.h"
#include "app/account/CameraThumbnail.h"
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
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

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace {

// The name the menu button starts with; backView puts it back when it closes the side menu, so the
// button's name and the menu agree.
constexpr const char* kMenuClosedName = "hide";
// Names the one pending grid check, so updateState can tell that it is already scheduled.
constexpr const char* kRebuildKey = "rebuildGrid";

// The narrowest width gridShape works with: (220 - 20) / 200 gives exactly one column, so a page
// with tiles has at least one.
constexpr float kMinGridWidth = 220.0f;
// A pitch is the tile side plus the gap: 180 + 20 = 200 across and 180 + 10 = 190 down. Change the
// side, a gap or a pitch and the others must follow, as must the offsets in tileCentre.
constexpr int kCellPitch = 200;   // horizontal distance of tile centres
constexpr int kRowPitch = 190;    // vertical distance of tile centres
constexpr float kColumnGap = 20.0f;
constexpr float kRowGap = 10.0f;
// The bar is drawn above the rest of the page.
constexpr int kBarZOrder = 100;

std::string text(int key) { return Language::GetShowStringByKey(key); }

// Looked up at each call and possibly null, so callers test the result.
BaseSceneControl* frame() { return GlobalMethod::getInstance()->getBaseSceneControl(); }

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

Main* Main::create(tess::Size size) {
    // Two-step construction: a page whose init fails is deleted here and never handed out. A page
    // that succeeds is autoreleased, so the caller must add it to a parent or retain it to keep
    // it.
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
    // Subscribed here and not in loadLayer, which runs again at every entry and would add the same
    // handlers each time. The three commands share one handler, which tells them apart by the
    // reply's command.
    for (const uint8_t cmd : {FRAME_CMD_NEWS, FRAME_CMD_CAMERA_LIST, FRAME_CMD_HUB_LIST}) {
        subscribe(cmd, FRAME_CMD_RES, [this](const netlink::Reply& reply) { onServerFrameEvent(reply); });
    }
    return true;
}

// The frame is built at once and the grid after kFillDelay. isFirstLoad is cleared by the news
// answer and not by sending, so the request goes out again at each entry until an answer has come.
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
    // Removing the children above may have freed these widgets, so every pointer to them is
    // cleared before anything below can fail or return to a caller.
    topBar = nullptr;
    m_topBar = nullptr;
    listView = nullptr;
    grid = nullptr;
    armIcon = nullptr;

    if (tess::ui::ImageView* background = tess::ui::ImageView::create(AppBackGround)) {
        background->setPosition(tess::Vec2(size.width / 2, size.height / 2));
        addChild(background, -1);
    }
    setContentSize(size);
    setTouchEnabled(true);

    // The title starts as disarmed whatever the account says; updateStatus corrects it when the
    // grid is filled.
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
    // The qualified call registers with the scroll view, whose events include INNER_MOVED,
    // whatever the list view itself declares under that name.
    if (listView != nullptr) {
        // Rows come into view as the list moves: their tiles are built then.
        listView->tess::ui::ScrollView::addEventListener([this](tess::Ref*, tess::ui::ScrollView::EventType event) {
            if (event == tess::ui::ScrollView::EventType::INNER_MOVED) {
                buildSeenRows();
            }
        });
    }
    if (topBar == nullptr) {
        armIcon = nullptr; // it went with the bar that could not be made
    }
}

void Main::updateList(float) {
    // Counting starts over with each entry, so onListReply waits for two replies that arrive after
    // this fill.
    listReplyCount = 0;
    updateLayout();
    AccountData* account = AccountData::getInstance();
    account::SecurityDataLink* security = account->getSecurityData();
    // The alarm moves from the security data to the account before the pop-up is called. With the
    // account's flag set, another run of this method does not show it a second time.
    if (!account->getIsAlarm() && security != nullptr && security->getIsAlarm()) {
        account->setIsAlarm(true);
        security->setIsAlarm(false);
        if (shell::registry().showAlarm) {
            shell::registry().showAlarm();
        }
    }
}

void Main::updateState() {
    // With a list change pending the banner is left to updateLayout, which refreshes it as part of
    // the rebuild.
    if (!AccountData::getInstance()->getCameraListChange()) {
        updateStatus();
    }
    // What one server frame tells is one rebuild: a sign-in tells its
    // devices (the Z-Wave model) and its cameras and hubs (the account
    // store) apart, in one delivery, and the session manager asks the page
    // to refresh after a relogin whatever it brought. The grid is looked at
    // the next frame, against the lists and devices as they then stand.
    if (!isScheduled(kRebuildKey)) {
        scheduleOnce(
            [this](float) {
                // Tested when the callback runs, not when it is scheduled: if a list reply has
                // rebuilt the grid in between, the change flag is already clear and this does
                // nothing.
                if (gridOutOfDate()) {
                    updateLayout();
                }
            },
            0.0f, kRebuildKey);
    }
}

bool Main::gridOutOfDate() const {
    return AccountData::getInstance()->getCameraListChange() || (zwaveTilesChanged && zwaveTilesChanged());
}

std::string Main::previewFile(const strTag_Camera_Info& camera) {
    return cameraThumbnailPath(camera.id, camera.addrId);
}

// Replaces the whole grid. Without a list it returns before touching the account's flags, so a
// pending change stays pending.
void Main::updateLayout() {
    if (listView == nullptr) {
        return;
    }
    // Cleared before the items are removed, so a scroll event raised during the removal finds no
    // grid in buildSeenRows and cannot run makers that are about to be replaced.
    grid = nullptr; // goes with the list's items
    listView->removeAllItems();
    AccountData* account = AccountData::getInstance();
    account->setIsFirstLogin(false);
    updateStatus();
    account->setFirstLoad(false);
    // The grid is made from the lists as they stand: a change told before
    // this one is shown by it.
    account->setCameraListChange(false);

    tileMakers.clear();
    // Renewed with every grid, so that gridOutOfDate compares against the tiles made below and not
    // those of an earlier grid.
    zwaveTilesChanged = shell::registry().zwaveTileRoll ? shell::registry().zwaveTileRoll() : nullptr;
    for (const strTag_Camera_Info& camera : account->getCameraList()) {
        // The closure keeps the name, preview path and id, not a reference to the record, because
        // its row may be built long after this loop. Whether the preview file exists is checked
        // only when the tile is made.
        tileMakers.push_back([this, name = camera.name, preview = previewFile(camera), id = camera.id]() -> MainIcon* {
            MainIconImage* tile = MainIconImage::craeteIcon(name, "camera-list-icon.png", preview);
            if (tile != nullptr) {
                tile->setTag(static_cast<int>(id));
                tile->addClickEventListener([this](tess::Ref* sender) { cameraClickEvent(sender); });
            }
            return tile;
        });
    }
    if (shell::registry().zwaveTileMakers) {
        // The Z-Wave area's: a tile that asks its hub for a reading is made
        // at once (and held until its row is built), the others with their row.
        for (TileMaker& make : shell::registry().zwaveTileMakers()) {
            // Empty makers are dropped here because buildSeenRows calls each entry without testing
            // it.
            if (make) {
                tileMakers.push_back(std::move(make));
            }
        }
    }
    for (const strTag_Hub_Info& hub : account->getHubList()) {
        // Hubs that are not activated get no closure and so leave no gap in the grid.
        if (hub.isActivated == 0) {
            continue;
        }
        tileMakers.push_back([this, name = hub.name, id = hub.id]() -> MainIcon* {
            MainIconImage* tile = MainIconImage::craeteIcon(name, "main-list-hub-icon.png", "");
            if (tile != nullptr) {
                tile->setTag(id);
                tile->addClickEventListener([this](tess::Ref* sender) { hubClickEvent(sender); });
            }
            return tile;
        });
    }
    // This test must come before the chat and tutorial makers are added; after them the vector is
    // never empty and the add tile would not appear.
    if (tileMakers.empty()) {
        tileMakers.push_back([this]() -> MainIcon* {
            MainIconImage* tile = MainIconImage::craeteIcon(text(kTextAddCamera), "camera-add-icon.png", "");
            if (tile != nullptr) {
                tile->setTag(kAddCameraTag);
                tile->addClickEventListener([this](tess::Ref* sender) { addCameraCallback(sender); });
            }
            return tile;
        });
    }
    tileMakers.push_back([]() -> MainIcon* {
        MainIconImage* chat = MainIconImage::craeteIcon(text(kTextChat), "main_icon_group.png", "");
        if (chat != nullptr) {
            chat->addClickEventListener([](tess::Ref*) { openCommunityPage(); });
        }
        return chat;
    });
    tileMakers.push_back([]() -> MainIcon* {
        MainIconImage* tutorial = MainIconImage::craeteIcon(text(kTextTutorial), "main_icon_tutorial.png", "");
        if (tutorial != nullptr) {
            tutorial->addClickEventListener([](tess::Ref*) {
                shell::ShellRegistry& pages = shell::registry();
                LoadMiddlePart(pages.tutorialPage ? pages.tutorialPage(WINSIZE, true) : nullptr, "TutorialScene",
                               "Tutorial", true);
            });
        }
        return tutorial;
    });

    // Taken once all makers are in, since their number decides the rows. Four cameras, one active
    // hub and the two shortcuts make 7 tiles: at width 640 that is 3 columns and 3 rows, the last
    // holding one tile.
    shownGrid = gridShape(getContentSize().width, static_cast<int>(tileMakers.size()));
    tess::ui::Layout* made = makeGrid(shownGrid);
    // On failure grid stays null, so scrolling builds nothing until a later rebuild succeeds.
    if (made == nullptr) {
        return;
    }
    const tess::Size gridSize = made->getContentSize();
    tess::log("111(%f,%f)", static_cast<double>(gridSize.width), static_cast<double>(gridSize.height));
    made->setAnchorPoint(tess::Vec2::ANCHOR_MIDDLE_TOP);
    // Anchored at its top and placed at its own height, the grid exactly fills the container from
    // bottom to top, as the container gets the same height.
    made->setPosition(tess::Vec2(WINSIZE.width * 0.5f, gridSize.height));
    made->setName("CameraList");

    tess::ui::Layout* container = tess::ui::Layout::create();
    if (container == nullptr) {
        return;
    }
    container->setTouchEnabled(true);
    container->setContentSize(tess::Size(getContentSize().width, gridSize.height));
    container->addChild(made);
    listView->pushBackCustomItem(container);
    // The list is laid out before the rows are looked at, because buildSeenRows reads their world
    // positions.
    listView->refreshView();
    grid = made;
    // Sized to the new shape before the first look at the rows, which indexes it by row number.
    rowBuilt.assign(static_cast<size_t>(shownGrid.rows), false);
    buildSeenRows();
}

// Runs after each rebuild and on each scroll step. Rows are only ever added: one that scrolls out
// keeps its tiles until the next rebuild.
void Main::buildSeenRows() {
    if (grid == nullptr || listView == nullptr) {
        return;
    }
    // The list's view and the rows, both in world space (the page may be
    // sliding sideways: only heights are compared).
    const float viewBottom = listView->convertToWorldSpace(tess::Vec2::ZERO).y;
    float viewHeight = listView->getContentSize().height;
    // A list without a height yet is taken to be as tall as the window, so that the first rows are
    // still built.
    if (viewHeight <= 0) {
        viewHeight = WINSIZE.height;
    }
    const float margin = static_cast<float>(kRowPitch);
    for (int row = 0; row < shownGrid.rows; ++row) {
        if (rowBuilt[static_cast<size_t>(row)]) {
            continue;
        }
        const int first = row * shownGrid.columns;
        // All tiles of a row share one height, so the first stands for the row.
        const float y = grid->convertToWorldSpace(tileCentre(shownGrid, first)).y;
        // Centres are compared, with one row pitch to spare. With the view from 0 to 800, centres
        // from -190 to 990 are built; a tile reaches 90 from its centre, so its row is made about
        // 100 units before it shows.
        if (y < viewBottom - margin || y > viewBottom + viewHeight + margin) {
            continue;
        }
        // Marked before its makers run, so each row is tried once per grid. A maker that gives
        // null leaves its place empty, as positions come from the index.
        rowBuilt[static_cast<size_t>(row)] = true;
        // The last row may be short: with 7 tiles in 3 columns, row 2 starts at 6 and ends at 7
        // instead of 9.
        const int end = std::min(first + shownGrid.columns, static_cast<int>(tileMakers.size()));
        for (int i = first; i < end; ++i) {
            if (MainIcon* tile = tileMakers[static_cast<size_t>(i)]()) {
                tile->setPosition(tileCentre(shownGrid, i));
                grid->addChild(tile);
            }
        }
    }
}

// At width 640 with 7 tiles: (640 - 20) / 200 gives 3 columns, 7 / 3 rounds up to 3 rows, and the
// size is 3 * 180 + 4 * 20 = 620 by 3 * 180 + 4 * 10 = 580.
Main::GridShape Main::gridShape(float width, int count) {
    if (width < kMinGridWidth) {
        width = kMinGridWidth;
    }
    GridShape shape;
    shape.columns = (static_cast<int>(width) - 20) / kCellPitch;
    // Fewer tiles than columns narrow the grid to the tiles, which keeps a short row centred. No
    // tiles give 0 columns, and the division below is skipped.
    if (count < shape.columns) {
        shape.columns = count;
    }
    shape.rows = shape.columns > 0 ? static_cast<int>(std::ceil(static_cast<float>(count) / shape.columns)) : 0;
    shape.size = tess::Size(shape.columns * MainIcon::kSide + (shape.columns + 1) * kColumnGap,
                            shape.rows * MainIcon::kSide + (shape.rows + 1) * kRowGap);
    return shape;
}

// Rows count down from the top while y grows upward. In the 620 by 580 grid, index 4 is column 1,
// row 1, so its centre is (310, 290). The shape must have at least one column, since the index is
// divided by it.
tess::Vec2 Main::tileCentre(const GridShape& shape, int index) {
    const int column = index % shape.columns;
    const int row = index / shape.columns;
    return tess::Vec2(static_cast<float>(column * kCellPitch + 110),
                      shape.size.height - static_cast<float>(row * kRowPitch + 100));
}

tess::ui::Layout* Main::makeGrid(const GridShape& shape) {
    tess::ui::Layout* made = tess::ui::Layout::create();
    if (made == nullptr) {
        return nullptr;
    }
    made->setTouchEnabled(true);
    made->setContentSize(shape.size);
    return made;
}

// Places ready-made tiles all at once, with the same geometry as the home grid but without its
// row-by-row building. Every pointer in the vector must be non-null.
tess::ui::Layout* Main::getMenuLayout(float width, std::vector<MainIcon*> tiles) {
    const int count = static_cast<int>(tiles.size());
    const GridShape shape = gridShape(width, count);
    tess::ui::Layout* made = makeGrid(shape);
    if (made == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        tiles[i]->setPosition(tileCentre(shape, i));
        made->addChild(tiles[i]);
    }
    return made;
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
    // The id travels through the signed tag and back unchanged: 4294967295 is stored as -1 and
    // returns as 4294967295. It is set here whatever the lookup gave.
    camera.id = static_cast<uint32_t>(tag);
    if (tag == 0) {
        return;
    }
    // Without a table of latest versions there is nothing to compare, so the live view opens
    // directly.
    if (!Current_Firmware.isObject()) {
        openCamera(camera);
        return;
    }
    const MYJson::Value parameters = QelUtils::getJsonFromWire(camera.parameters);
    const std::string serial = parameters["serial_number"].asString();
    const std::vector<std::string> serialParts = QelUtils::split(serial, "-");
    // The model is the serial number's part before the first dash: "AB12-0034" gives "AB12".
    const std::string modelKey = serialParts.empty() ? std::string() : serialParts.front();
    const std::string firmware = parameters["firmware"].asString();
    // Read through a const reference: a missing model adds no member.
    const MYJson::Value& firmwareTable = Current_Firmware;
    const std::string latest = firmwareTable[modelKey].asString();
    const std::string message =
        text(kTextCurrentFirmware) + firmware + "\n" + text(kTextLatestFirmware) + latest + " ";
    // Only a result of 1 leads to the update offer; any other opens the live view.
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
            // The firmware page opens only when the request could be sent.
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
    // A record without a positive id opens no page.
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
    // Stops here when no page is registered, where the other tile actions pass null to
    // LoadMiddlePart.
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

// Closes one thing per press, topmost first: an overlay, the page's own pop-up, then the side
// menu. Only when none is open does it ask about ending the program.
void Main::backView() {
    if (overlayTakesBack() || closeOwnPopUp()) {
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
    askToEndTheProgram();
}
