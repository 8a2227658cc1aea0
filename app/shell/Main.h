// Main: the home page of a signed-in viewer, in the base scene's middle
// pane as part type "Main", name "Home".
//
// A title bar (menu button at the left, the account's security state as
// the title, the arm-state icon at the right, which opens the security
// page) over a scrolling grid of 180-unit tiles: one per camera (a tap
// opens its live view, or offers a firmware update when the camera's major
// version is behind the latest for its model), the Z-Wave device tiles,
// one per activated hub (opens its editing page), "Add Camera" (the page
// registered for it, when there is one) when there
// is none of these, and the "Chat" (the community page in the browser) and
// "Tutorial" shortcuts.
//
// The page is rebuilt every time it enters a running scene; 0.05 s later
// the grid is filled and a pending alarm shown. While on the stage it
// hears the server's answers of three commands (its subscriptions, all
// through onServerFrameEvent): camera-list (36) and hub-list (116) replies store
// the lists and, from the second one on, rebuild the grid; the first
// entry after start-up or sign-out asks for the latest news (180) and
// shows it in the news pop-up, whose buttons answer with command 14.
// Told to refresh (updateState), it refreshes the banner and, at the next
// frame, rebuilds the grid once when the account's lists changed (the
// account store's CameraListChange) or the Z-Wave devices no longer give
// what their tiles show (ids, names, order, kinds, stored values): a
// relogin that brings what the grid shows leaves it as it is. A rebuild
// keeps nothing of the grid it replaces.
//
// The community page's address is the setting "CommunityUrl".
//
// Main thread only. create gives null when the page cannot be set up.
#pragma once

#include "app/net/Reply.h"
#include "app/net/NetRecords.h"
#include "app/widgets/BaseLayout.h"

#include <functional>
#include <string>
#include <vector>

class MainIcon;
class TopBar;
namespace tess::ui {
class ImageView;
class ListView;
} // namespace tess::ui

class Main : public BaseLayout {
public:
    static constexpr int kAddCameraTag = 1001;
    static constexpr float kFillDelay = 0.05f; // seconds after entering
    static constexpr const char* kCommunityUrlSetting = "CommunityUrl";
    static constexpr const char* kCommunityUrlDefault = "https://www.facebook.com/groups/tessaview/";

    static Main* create(tess::Size size);

    ~Main() override = default;
    void onEnter() override;
    void onExit() override;
    void updateState() override;
    void backView() override;
    void showMenu() override;

    virtual bool init(tess::Size size);
    virtual void updateList(float dt);
    // An answer (type 1) of the news, camera-list or hub-list command.
    virtual void onServerFrameEvent(const netlink::Reply& reply);

    void loadLayer(tess::Size size);
    void updateLayout();
    tess::ui::Layout* getMenuLayout(float width, std::vector<MainIcon*> tiles);
    void cameraClickEvent(tess::Ref* tile);
    void hubClickEvent(tess::Ref* tile);
    void securityCallback(tess::Ref* sender);
    void addCameraCallback(tess::Ref* sender);

    void updateStatus();
    void updateArmedText(const std::string& text);

    // The title and arm-icon picture of a security status name; each is
    // empty where that status leaves the banner's value unchanged.
    static void statusBanner(const std::string& status, std::string* title, std::string* picture);
    // The saved preview picture of a camera, shown on its tile.
    static std::string previewFile(const strTag_Camera_Info& camera);
    // The community page in the browser.
    static void openCommunityPage();

    TopBar* getTopBar() const { return topBar; }
    tess::ui::ListView* getListView() const { return listView; }
    tess::ui::ImageView* getArmIcon() const { return armIcon; }
    int getListReplyCount() const { return listReplyCount; }

private:
    // The menu toggle of the menu button and the menu key.
    void toggleMenu(tess::ui::Widget* button);
    void openCamera(const strTag_Camera_Info& camera);
    void sendNewsRequest();
    void onNewsReply(const netlink::Reply& reply);
    void onListReply(const netlink::Reply& reply, bool cameras);

    // The home grid: columns, rows and size for a number of tiles at a
    // width, and where a tile's centre lies in it.
    struct GridShape {
        int columns = 0;
        int rows = 0;
        tess::Size size;
    };
    static GridShape gridShape(float width, int count);
    static tess::Vec2 tileCentre(const GridShape& shape, int index);
    static tess::ui::Layout* makeGrid(const GridShape& shape);
    // Builds the tiles of the rows of the grid that lie in the list's view
    // (and a row on either side) and were not built yet: an account of
    // thousands of cameras costs the tiles a person sees, not all of them.
    void buildSeenRows();

    // The lists changed since the grid was built, or its Z-Wave tiles would
    // show otherwise now.
    bool gridOutOfDate() const;

    // Makes one tile of the grid (null when it cannot be made).
    using TileMaker = std::function<MainIcon*()>;
    std::vector<TileMaker> tileMakers;  // in grid order
    std::function<bool()> zwaveTilesChanged; // made with the grid; null without the Z-Wave area
    std::vector<bool> rowBuilt;
    GridShape shownGrid;
    tess::ui::Layout* grid = nullptr;   // in the list's item; not owned

    TopBar* topBar = nullptr;              // children of the page, replaced by loadLayer
    tess::ui::ListView* listView = nullptr;
    tess::Size pageSize;
    tess::ui::ImageView* armIcon = nullptr;
    int listReplyCount = 0;
};
