/*
 * Plays a person's taps and the server's replies into the home page, Main, and checks which tiles,
 * pages and message boxes come of them. SetUp empties the account, registers page factories that
 * only record their arguments and opens the base scene, so a test begins on the home page of an
 * empty account. Tests that want tiles fill AccountData first and then call GotoMainView, which
 * builds a new page from it. Replies take another path: deliver feeds them in as the server would
 * send them, and the page already shown updates itself. The firmware announcement, isFirstLoad and
 * the account lists are shared by the process, so TearDown resets them.
 */
#include "app/shell/Main.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/MainIcon.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "engine/ui/UIListView.h"
#include "tests/app/shell/FrameState.h"
#include "tests/app/shell/HomeGrid.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tess::test {
namespace {

// The parameters travel as JSON text inside the record and not as a nested object; the firmware
// tests put the serial number and version there. addr_id follows from the id, 5011 for camera 11,
// so the two cannot be mistaken for each other in a check.
MYJson::Value cameraRecord(int id, const std::string& name, const std::string& parameters = "") {
    MYJson::Value camera;
    camera["id"] = id;
    camera["name"] = name;
    camera["addr_id"] = 5000 + id;
    camera["parameters"] = parameters;
    return camera;
}

// An activated value of 1 gives the hub a tile; with 0 it stays out of the grid.
MYJson::Value hubRecord(int id, const std::string& name, int activated) {
    MYJson::Value hub;
    hub["id"] = id;
    hub["name"] = name;
    hub["is_activated"] = activated;
    return hub;
}

MYJson::Value listOf(std::initializer_list<MYJson::Value> records) {
    // Starting from an explicit array keeps a list without records an empty array instead of a
    // null value.
    MYJson::Value list(MYJson::arrayValue);
    for (const MYJson::Value& record : records) {
        list.append(record);
    }
    return list;
}

// With status 1 the page stores the list. With status 0 it keeps the list it had and shows the
// message.
std::string replyText(int status, const MYJson::Value& list, const std::string& message = "") {
    MYJson::Value reply;
    reply["status"] = status;
    reply["list"] = list;
    reply["message"] = message;
    return QelUtils::getFastString(reply);
}

class MainInputGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // Emptied before GotoBaseSence, because the first grid is built from whatever the account
        // holds at that moment.
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        AccountData::getInstance()->setHubList(MYJson::Value(MYJson::arrayValue));
        // Both factories return a bare layout, so the page change runs to its end without a real
        // camera view or tutorial.
        shell::registry().videoPlayView = [this](const Size&, const strTag_Camera_Info& camera, bool, long long,
                                                 bool) -> Node* {
            openedCameras.push_back(camera.id);
            return ui::Layout::create();
        };
        shell::registry().tutorialPage = [this](const Size&, bool fromMenu) -> Node* {
            tutorialFromMenu.push_back(fromMenu);
            return ui::Layout::create();
        };
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    void TearDown() override {
        // An announced version left behind would turn camera taps in later tests into update
        // offers, and a cleared isFirstLoad would carry over in the same way.
        Current_Firmware = MYJson::Value("");
        isFirstLoad = true;
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        AccountData::getInstance()->setHubList(MYJson::Value(MYJson::arrayValue));
        ShellWindowTest::TearDown();
    }

    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    // Null when the middle pane shows another page. It reads through the frame without a check, so
    // a base scene has to exist; SetUp sees to that.
    Main* home() const { return dynamic_cast<Main*>(control()->getMiddlePart()->getPage()); }

    // The tiles of the home page's grid, in grid order.
    std::vector<MainIcon*> tiles() const { return homegrid::tiles(home()); }
    std::vector<std::string> tileNames() const { return homegrid::names(home()); }
    void deliver(uint8_t cmd, const std::string& payload) { serverSends(cmd, payload); }
    // Looks only at the direct children of the running scene, by name. The tests take null to mean
    // that no box is up.
    Node* popup() const { return director->getRunningScene()->getChildByName("PopListView"); }
    bool popupShows(const std::string& text) const { return nodeShows(popup(), text); }
    // A camera whose major version is behind the announced 2.0.1, its tile
    // tapped: the update box is up.
    void offerTheUpdate() {
        // Registered here and not in SetUp, since only the tests that go through the update box
        // need a progress page.
        shell::registry().updateFirmwarePage = [this](const Size&, const strTag_Camera_Info& camera) -> Node* {
            firmwarePages.push_back(camera.id);
            return ui::Layout::create();
        };
        Current_Firmware = MYJson::Value(MYJson::objectValue);
        Current_Firmware["TV"] = "2.0.1";
        AccountData::getInstance()->setCameraList(
            listOf({cameraRecord(21, "Old", "{\"serial_number\":\"TV-0001\",\"firmware\":\"1.0.5\"}")}));
        // The page already on screen was built before the account changed, so a new one is opened
        // to get the camera's tile.
        GotoMainView();
        frames(3);
        ASSERT_FALSE(tiles().empty());
        clickOn(tiles()[0]);
        ASSERT_NE(popup(), nullptr);
    }

    std::vector<uint32_t> openedCameras;
    std::vector<uint32_t> firmwarePages;
    std::vector<bool> tutorialFromMenu;
};

TEST_F(MainInputGLTest, EmptyAccountShowsAddCameraChatAndTutorialInOneRow) {
    ASSERT_NE(home(), nullptr);
    // With no camera and no hub the grid is not empty: Add Camera stands where the devices would
    // be, followed by the two fixed tiles.
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"Add Camera", "Chat", "Tutorial"}));
    EXPECT_EQ(home()->getTopBar()->getTitleText()->getString(), "DISARMED");
    screenshot("shell-home-empty");
}

TEST_F(MainInputGLTest, CamerasAndActivatedHubsGetTilesAndAddCameraGoes) {
    AccountData::getInstance()->setCameraList(listOf({cameraRecord(11, "Front door"), cameraRecord(12, "Garage")}));
    AccountData::getInstance()->setHubList(listOf({hubRecord(3, "Hall hub", 1), hubRecord(4, "Old hub", 0)}));
    GotoMainView();
    frames(3);
    // Cameras come first, then activated hubs, each in list order, then Chat and Tutorial. "Old
    // hub" has no tile because it is not activated, and Add Camera is gone now that there are
    // devices.
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"Front door", "Garage", "Hall hub", "Chat", "Tutorial"}));
    const std::vector<MainIcon*> grid = tiles();
    ASSERT_EQ(grid.size(), 5u);
    // A tile's tag is the id of its record, for cameras and hubs alike.
    EXPECT_EQ(grid[0]->getTag(), 11);
    EXPECT_EQ(grid[2]->getTag(), 3);
    // Three columns fit, so the fourth tile starts the second row. Columns are 200 apart, which
    // gives x 110 and then 310. The y axis points up, so the lower row has the smaller y.
    EXPECT_EQ(grid[3]->getPosition(), Vec2(110, 100));
    EXPECT_EQ(grid[4]->getPosition(), Vec2(310, 100));
    EXPECT_TRUE(grid[0]->getParent()->getContentSize().equals(Size(620, 390)));
    screenshot("shell-home-five-tiles");

    // The second tile is "Garage", so its id 12 is expected and not the 11 of the first.
    clickOn(grid[1]);
    EXPECT_EQ(openedCameras, std::vector<uint32_t>{12});
    EXPECT_EQ(control()->getCurPartName(), "Video");
}

TEST_F(MainInputGLTest, UnactivatedHubAloneStillLeavesAddCamera) {
    AccountData::getInstance()->setHubList(listOf({hubRecord(4, "Old hub", 0)}));
    GotoMainView();
    frames(3);
    // A hub that is not activated does not count as a device, so the grid is the same as for an
    // empty account.
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"Add Camera", "Chat", "Tutorial"}));
}

TEST_F(MainInputGLTest, GridColumnsFollowThePageWidth) {
    Main* page = home();
    // Only the size of the layout is wanted. It is never added to the page, so the grid on screen
    // stays as it is.
    auto sized = [page](float width, int count) {
        std::vector<MainIcon*> icons;
        for (int i = 0; i < count; ++i) {
            icons.push_back(MainIconImage::craeteIcon("x", "camera-list-icon.png", ""));
        }
        return page->getMenuLayout(width, icons)->getContentSize();
    };
    // The grid is 200 wide per column plus 20, and 190 high per row plus 10. Two tiles make one
    // row of two, 420 by 200; five fill two rows of up to three, 620 by 390.
    EXPECT_TRUE(sized(640, 2).equals(Size(420, 200)));
    EXPECT_TRUE(sized(640, 5).equals(Size(620, 390)));
    // With a single column the two tiles stand one above the other: two rows of 190 plus 10 make
    // 390.
    EXPECT_TRUE(sized(100, 2).equals(Size(220, 390))) << "a narrow page is laid out 220 wide: one column";
}

TEST_F(MainInputGLTest, FirmwareAMajorVersionBehindOffersTheUpdateInstead) {
    Current_Firmware = MYJson::Value(MYJson::objectValue);
    Current_Firmware["TV"] = "2.0.1";
    // Against the announced 2.0.1, firmware 1.0.5 has the lower major number and 2.1.0 the same
    // one. Only the first camera may get the offer.
    AccountData::getInstance()->setCameraList(
        listOf({cameraRecord(21, "Old", "{\"serial_number\":\"TV-0001\",\"firmware\":\"1.0.5\"}"),
                cameraRecord(22, "Minor", "{\"serial_number\":\"TV-0002\",\"firmware\":\"2.1.0\"}")}));
    GotoMainView();
    frames(3);
    const std::vector<MainIcon*> grid = tiles();
    ASSERT_GE(grid.size(), 2u);

    clickOn(grid[0]);
    EXPECT_TRUE(openedCameras.empty());
    ASSERT_NE(popup(), nullptr);
    screenshot("shell-home-firmware-offer");
    // The box lies over the page, so it is taken down, and a frame run, before the next tile is
    // tapped.
    hideMessageBox();
    frame();

    clickOn(grid[1]);
    EXPECT_EQ(openedCameras, std::vector<uint32_t>{22}) << "a minor difference opens the view";
}

TEST_F(MainInputGLTest, FirmwareAheadOfTheAnnouncementOpensTheView) {
    Current_Firmware = MYJson::Value(MYJson::objectValue);
    Current_Firmware["TV"] = "2.0.1";
    // Major number 3 differs from the announced 2 just as 1 does. This case tells a test for
    // "behind" from a test for "different", which would offer the update here too.
    AccountData::getInstance()->setCameraList(
        listOf({cameraRecord(23, "Beta", "{\"serial_number\":\"TV-0003\",\"firmware\":\"3.0.0\"}")}));
    GotoMainView();
    frames(3);
    ASSERT_FALSE(tiles().empty());
    clickOn(tiles()[0]);
    EXPECT_EQ(popup(), nullptr) << "no offer to go back to an older version";
    EXPECT_EQ(openedCameras, std::vector<uint32_t>{23});
}

TEST_F(MainInputGLTest, UpdateNowOpensTheProgressPageWhileTheLinkIsUp) {
    // What the button does depends on the link at the moment of the click, so the link is brought
    // up before the box is opened.
    ASSERT_TRUE(waitForLink(true));
    offerTheUpdate();
    clickOn(dynamic_cast<PopListView*>(popup())->getLeftButton());
    frames(2);
    EXPECT_EQ(firmwarePages, std::vector<uint32_t>{21});
    EXPECT_EQ(control()->getCurPartName(), "Video") << "the progress page takes the camera view's place";
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(MainInputGLTest, UpdateNowWithTheLinkDownSaysSoAtOnce) {
    holdLinkDown();
    offerTheUpdate();
    // Kept for a comparison by address: a home page built anew would also be a Main, but not this
    // one.
    Main* page = home();
    clickOn(dynamic_cast<PopListView*>(popup())->getLeftButton());
    EXPECT_TRUE(popupShows(Language::GetShowStringByKey(kTextCannotConnect))) << "on the click, not after a time-out";
    EXPECT_TRUE(firmwarePages.empty());
    EXPECT_EQ(home(), page) << "the home page stays";
    screenshot("shell-home-firmware-link-down");
}

TEST_F(MainInputGLTest, BannerFollowsTheSecurityStatus) {
    struct Row {
        const char* status;
        const char* title;
        const char* picture;
    };
    // The title and the picture are chosen separately: armed_away and armed_night share a picture
    // under different titles, while the two exit delays share a title over different pictures.
    // Each row therefore checks both.
    const Row rows[] = {
        {"disarmed", "DISARMED", "main-arm-disarm-icon.png"},
        {"armed_away", "ARMED AWAY", "main-arm-away-icon.png"},
        {"armed_stay_protest", "ARMED STAY", "main-arm-stay-icon.png"},
        {"armed_night", "Armed Night", "main-arm-away-icon.png"},
        {"exit_delay_away", "EXIT DELAY", "main-exit-delay.png"},
        {"exit_delay_stay", "EXIT DELAY", "main-entry-delay.png"},
        {"entry_delay", "ENTRY DELAY", "main-entry-alarm.png"},
        {"arming_protest", "", "main-arm-disarm-icon.png"},
        {"alarm", "ALARM", "main-alarm-white.png"},
        {"offline", "OFFLINE", "main-arm-disarm-icon.png"},
        {"all_off", "", ""},
        {"Disarmed", "", ""},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        // Declared inside the loop so that a value written for an earlier status cannot pass for
        // this one's.
        std::string title;
        std::string picture;
        Main::statusBanner(row.status, &title, &picture);
        EXPECT_EQ(title, row.title) << row.status;
        EXPECT_EQ(picture, row.picture) << row.status;
    }
    // Some titles are fixed and others are looked up in the language tables. "ALARM" stays as it
    // is in Japanese, while the title for armed_away follows kTextArmedAwayCaps.
    Language::getInstance()->setLanguageType(Language::LANGUAGE_JAPANESE);
    std::string title;
    std::string picture;
    Main::statusBanner("alarm", &title, &picture);
    EXPECT_EQ(title, "ALARM") << "the fixed texts stand in every language";
    Main::statusBanner("armed_away", &title, &picture);
    EXPECT_EQ(title, Language::GetShowStringByKey(kTextArmedAwayCaps));
    // Other tests compare with English tile names, so the language is put back.
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

TEST_F(MainInputGLTest, ListRepliesRebuildTheGridFromTheSecondOn) {
    // The first reply only updates the account. The page waits for a second one before it
    // rebuilds, so the grid changes once, with the camera and the hub together.
    deliver(FRAME_CMD_CAMERA_LIST, replyText(1, listOf({cameraRecord(31, "Attic")})));
    EXPECT_EQ(AccountData::getInstance()->getCameraList().size(), 1u) << "stored at once";
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"Add Camera", "Chat", "Tutorial"})) << "not rebuilt yet";
    deliver(FRAME_CMD_HUB_LIST, replyText(1, listOf({hubRecord(8, "Den hub", 1)})));
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"Attic", "Den hub", "Chat", "Tutorial"}));
    EXPECT_EQ(home()->getListReplyCount(), 2);

    // A failed reply is counted like any other, which takes the counter from 2 to 3. Its empty
    // list must not replace the stored camera.
    deliver(FRAME_CMD_CAMERA_LIST, replyText(0, MYJson::Value(MYJson::arrayValue), "x"));
    EXPECT_EQ(home()->getListReplyCount(), 3);
    EXPECT_EQ(AccountData::getInstance()->getCameraList().size(), 1u) << "a failed reply keeps the list";
    ASSERT_NE(popup(), nullptr) << "the server's message is shown";
    screenshot("shell-home-list-failed");
}

TEST_F(MainInputGLTest, NewsReplyShowsOnlyTheFirstItemAndEndsTheNewsRequests) {
    std::vector<std::string> shown;
    shell::registry().showNews = [&shown](const std::string& title, const std::string& content,
                                          std::function<void()>, std::function<void()>, std::function<void()>) {
        shown.push_back(title + ": " + content);
    };
    // Set by hand so that the check after the reply proves that the reply cleared it. An empty
    // news list is enough for that.
    isFirstLoad = true;
    deliver(FRAME_CMD_NEWS, "{\"status\":1,\"type\":\"latest\",\"list\":[]}");
    EXPECT_FALSE(isFirstLoad);
    EXPECT_TRUE(shown.empty());
    deliver(FRAME_CMD_NEWS,
            "{\"status\":1,\"type\":\"latest\",\"list\":[{\"id\":1,\"title\":\"A\",\"content\":\"first\",\"url\":\"\"},"
            "{\"id\":2,\"title\":\"B\",\"content\":\"second\",\"url\":\"\"}]}");
    // This reply has an item too, but its type is not "latest", so nothing is shown for it. Of the
    // two items before it only "A" was shown, which leaves a single entry in the record.
    deliver(FRAME_CMD_NEWS, "{\"status\":1,\"type\":\"other\",\"list\":[{\"id\":3,\"title\":\"C\"}]}");
    EXPECT_EQ(shown, std::vector<std::string>{"A: first"});
}

TEST_F(MainInputGLTest, MenuButtonOpensTheMenuAndClosesItOnceShown) {
    ui::Widget* button = home()->getTopBar()->getLeftButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getName(), "hide");
    clickOn(button);
    // The button's name holds its state and changes with the tap itself, while the panes need time
    // to move. The name is therefore read at once and the positions only after runFor.
    EXPECT_EQ(button->getName(), "hideTwo");
    runFor(0.625f);
    EXPECT_TRUE(control()->getShowMenu());
    // The middle pane moves aside by exactly the menu's width and returns to 0 when the menu
    // closes.
    EXPECT_EQ(control()->getMiddlePart()->getPositionX(), fMenuLayerWidth);
    screenshot("shell-home-menu-open");
    clickOn(button);
    EXPECT_EQ(button->getName(), "hide");
    runFor(0.625f);
    EXPECT_FALSE(control()->getShowLeftPart());
    EXPECT_EQ(control()->getMiddlePart()->getPositionX(), 0);
}

TEST_F(MainInputGLTest, BackClosesWhatIsOpenFirstThenAsksToExit) {
    // Each step back undoes one thing: the open menu first, then, with nothing open, the exit
    // question comes up, and the next one takes that question away again.
    home()->showMenu();
    runFor(0.625f);
    ASSERT_TRUE(control()->getShowMenu());
    home()->backView();
    EXPECT_FALSE(control()->getShowMenu());
    // Lets the menu finish closing, so that the next step back meets a page with nothing open.
    runFor(0.625f);
    home()->backView();
    ASSERT_NE(popup(), nullptr) << "the exit question";
    home()->backView();
    EXPECT_EQ(popup(), nullptr) << "a second back closes the box";
}

TEST_F(MainInputGLTest, TutorialTileOpensTheTutorialFromTheMenuForm) {
    const std::vector<MainIcon*> grid = tiles();
    ASSERT_EQ(grid.size(), 3u);
    // Index 2 is the Tutorial tile because the empty account's grid reads Add Camera, Chat,
    // Tutorial.
    clickOn(grid[2]);
    EXPECT_EQ(tutorialFromMenu, std::vector<bool>{true});
    EXPECT_EQ(control()->getCurPartName(), "Tutorial");
}

TEST_F(MainInputGLTest, CameraTileWithoutACameraViewLeavesTheHomePageAsItWas) {
    // SetUp registered a recorder for this page; with the entry empty, the shell has no camera
    // view to open.
    shell::registry().videoPlayView = nullptr;
    AccountData::getInstance()->setCameraList(listOf({cameraRecord(11, "Front door")}));
    GotoMainView();
    frames(3);
    Main* page = home();
    ASSERT_NE(page, nullptr);
    const std::vector<MainIcon*> grid = tiles();
    // The camera's tile takes the place of Add Camera, so the count stays at three and the
    // Tutorial tile is still at index 2.
    ASSERT_EQ(grid.size(), 3u);
    const FrameState before = FrameState::of(control());
    LogCapture logs;
    clickOn(grid[0]);
    // Gives a slide or page change started by mistake time to show before the frame is compared
    // with its earlier state.
    runFor(0.625f);
    EXPECT_EQ(home(), page) << "the home page stays";
    EXPECT_EQ(FrameState::of(control()), before);
    EXPECT_EQ(control()->getCurPartName(), "Home");
    EXPECT_TRUE(logs.contains("VideoPlayView is not available"));
    EXPECT_TRUE(openedCameras.empty());

    // The home page still answers: the tutorial tile opens its page.
    clickOn(tiles()[2]);
    EXPECT_EQ(tutorialFromMenu, std::vector<bool>{true});
}

} // namespace
// An account of thousands of cameras: the page builds the tiles of the rows
// in view (and a row on either side), logs one line for the grid and none
// per tile; the rows come as the list moves to them.
TEST_F(MainInputGLTest, ALargeAccountBuildsTheRowsInViewAndMoreAsTheListMoves) {
    MYJson::Value cameras(MYJson::arrayValue);
    // With Chat and Tutorial the 20,000 cameras make 20,002 tiles. In rows of three that is 6,668
    // rows, the last holding one tile, Tutorial. Ids start at 100000, so a tag tells a camera's
    // place in the list: the first tile must carry 100000.
    for (int i = 0; i < 20000; ++i) {
        cameras.append(cameraRecord(100000 + i, "Camera " + std::to_string(i)));
    }
    AccountData::getInstance()->setCameraList(cameras);
    // Has to exist before GotoMainView, because the line about the grid is logged while the page
    // is built.
    tess::test::LogCapture log;
    GotoMainView();
    frames(3);
    const size_t built = tiles().size();
    EXPECT_GE(built, 3u);
    EXPECT_LE(built, 30u) << "only the rows a person can see";
    EXPECT_EQ(tiles()[0]->getTag(), 100000);
    size_t gridLines = 0;
    for (const std::string& line : log.lines()) {
        // Searching backwards from position 0 can match only at the start of the line, so a result
        // of 0 means that the line begins with the text.
        EXPECT_NE(line.rfind("(", 0), 0u) << "a line per tile: " << line;
        // The prefix includes 620, the width of three columns, so other log lines are not counted.
        gridLines += line.rfind("111(620.000000,", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(gridLines, 1u) << "one line for the grid of 6,668 rows";
    home()->getListView()->jumpToBottom();
    frames(2);
    const std::vector<MainIcon*> afterScroll = tiles();
    // Rows built earlier stay when the list moves, so the count grows. The limit below shows that
    // the jump did not build the thousands of rows it passed over.
    EXPECT_GT(afterScroll.size(), built);
    EXPECT_LE(afterScroll.size(), built + 30u);
    std::vector<std::string> names = tileNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Tutorial"), names.end()) << "the last row came with the move";
}

} // namespace tess::test
