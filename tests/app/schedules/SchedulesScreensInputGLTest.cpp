// The schedule list and the schedule editor in the real window, clicked as
// a person would, in both of their frames: pages of the middle pane in
// viewer mode, scenes of their own in camera mode. Their requests are
// caught by the recording session where they leave the program; replies
// come through the server-frame bus as the link delivers them. The pages
// they lead to (camera settings, information editor, camera view, the
// camera-mode page) are stand-ins that only say they were asked for.
#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/net/FrameCommands.h"
#include "app/schedules/EditScheduleView.h"
#include "app/schedules/ScheduleEditItem.h"
#include "app/schedules/ScheduleListView.h"
#include "app/schedules/ScheduleRules.h"
#include "app/schedules/SchedulesArea.h"
#include "app/shell/BaseSceneControl.h"
#include "app/widgets/EditDateView.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/SelectItem.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "app/common/SGTime.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LostAnswer.h"
#include "tests/support/RecordingSession.h"

#include <GLFW/glfw3.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// In the camera list SetUp stores, 501 is of type 1 and 502 of type 2. The list's Back goes by
// that type, so the two ids cannot be swapped freely.
constexpr uint32_t kCamera = 501;
constexpr uint32_t kOtherCamera = 502;
constexpr uint32_t kOwnCamera = 742; // camera mode's own record

// A page that only records that it was made.
class StandIn : public ui::Layout {
public:
    // The page covers the whole design size as a real one would. It is autoreleased, so a caller
    // that wants it beyond the current frame has to add it to a parent or hand it to something
    // that retains it.
    static StandIn* make(const std::string& name) {
        auto* page = new StandIn();
        page->init();
        page->setName(name);
        page->setContentSize(WINSIZE);
        page->autorelease();
        return page;
    }
};

// The data goes in as it stands and must already be JSON text, such as "[]" for an account without
// schedules. Status 1 is the accepted answer; the tests write refusals out by hand with status 0.
std::string scheduleReply(const std::string& data) { return R"({"status":1,"data":)" + data + "}"; }

// Camera 501 owns 11, 13 and 14, so rows()[0], [1] and [2] are these in this order; 12 belongs to
// 502 and must not appear. Record 13 has an empty name and "Evening" is not a generated one, which
// covers both kinds of foreign name. The mask 64 of 14 is Sunday alone.
const std::string kStoredSchedules = scheduleReply(R"([
  {"id":11,"account_id":42,"camera_id":501,"from":"0000","to":"2400","name":"00:00 - 24:00\nMON,TUE,WEB,THU,FRI","schedule_mask":32799},
  {"id":12,"account_id":42,"camera_id":502,"from":"0100","to":"0200","name":"01:00 - 02:00\nSAT","schedule_mask":32800},
  {"id":13,"account_id":42,"camera_id":501,"from":"0800","to":"0900","name":"","schedule_mask":1},
  {"id":14,"account_id":42,"camera_id":501,"from":"2000","to":"2200","name":"Evening","schedule_mask":64}])");

// Each test drives the real list and editor against two records: `session` holds the requests that
// went out and feeds replies in, `opened` holds the other pages asked for through the shell
// registry. SetUp ends in viewer mode with the base scene on stage; a camera-mode test switches
// the mode itself and then opens the list in a scene of its own.
class SchedulesScreensInputGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // openList and openListAlone take the list page from the shell registry, so the area has
        // to be registered before a test opens one.
        schedules::registerSchedulesArea();
        shell::ShellRegistry& pages = shell::registry();
        pages.cameraSettingPage = [this](const Size&, const strTag_Camera_Info& camera, bool fromCameraMode,
                                         int tag) -> Node* {
            opened.push_back("settings " + std::to_string(camera.id) + " " + std::to_string(fromCameraMode) + " " +
                             std::to_string(tag));
            return StandIn::make("settings");
        };
        pages.updateCameraInfoPage = [this](const Size&, uint32_t id, int tag) -> Node* {
            opened.push_back("info " + std::to_string(id) + " " + std::to_string(tag));
            return StandIn::make("info");
        };
        // The line holds the camera id, the history flag, the start and the ring flag, so a plain
        // live view of camera 501 reads "view 501 0 0 0".
        pages.videoPlayView = [this](const Size&, const strTag_Camera_Info& camera, bool history, long long start,
                                     bool ring) -> Node* {
            opened.push_back("view " + std::to_string(camera.id) + " " + std::to_string(history) + " " +
                             std::to_string(start) + " " + std::to_string(ring));
            return StandIn::make("view");
        };
        // Unlike the entries above, this one must return a whole scene, because in camera mode
        // pages replace the scene instead of a pane's content.
        pages.cameraModeScene = [this]() -> Scene* {
            opened.push_back("camera mode");
            Scene* scene = Scene::create();
            scene->addChild(StandIn::make("camera mode"));
            return scene;
        };
        AccountData* account = AccountData::getInstance();
        account->setCameraList(MYJson::Value(QelUtils::getJsonFromString(R"([
          {"id":501,"name":"Front door","type":1},{"id":502,"name":"Garage","type":2}])")));
        account->setCameraScheduleData(kStoredSchedules);
        // Mode 1 is the viewer and 2 the camera. It is set before the base scene is built, and the
        // cameras and schedules are in the account store by then as well.
        account->setCurMode(1);
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    void TearDown() override {
        // The account store and the user defaults outlive a test, so the mode, schedules, cameras
        // and the stored "Mode" value are reset here. Otherwise a camera-mode test would hand its
        // mode and records to the next one.
        AccountData* account = AccountData::getInstance();
        account->setCurMode(1);
        account->setCameraScheduleData(scheduleReply("[]"));
        account->setCameraList(MYJson::Value(MYJson::arrayValue));
        UserDefault::getInstance()->setIntegerForKey("Mode", 0);
        ShellWindowTest::TearDown();
    }

    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    // Null when there is no base scene, as in camera mode; shown() then falls back to the scene's
    // tree.
    Node* middlePage() const { return control() ? control()->getMiddlePart()->getPage() : nullptr; }
    Node* scene() const { return director->getRunningScene(); }
    // The list or the editor, wherever it is shown.
    template <typename T>
    T* shown() const {
        // Only a running page counts. An editor keeps the list that opened it as its back view,
        // and that list still exists while it is off the stage. The middle pane is asked first,
        // then the whole scene, which is how the same helper serves both modes.
        if (auto* page = dynamic_cast<T*>(middlePage()); page != nullptr && page->isRunning()) {
            return page;
        }
        return findInTree<T>(scene(), [](T* page) { return page->isRunning(); });
    }
    // The page is looked up afresh on each call, since a click on Back or Save may replace it. A
    // pointer kept from before such a click may no longer be valid.
    SchedulesList* list() const { return shown<SchedulesList>(); }
    EditScheduleView* editor() const { return shown<EditScheduleView>(); }

    void openList(uint32_t camera) {
        // Cleared before the page is made, so that the counts a test reads afterwards include the
        // requests the list sends on entry and nothing older. The assertion below ends only this
        // helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE before using list().
        session.clear();
        LoadMiddlePart(shell::registry().schedulesListPage(WINSIZE, camera, nullptr), "SchedulesList",
                       "SchedulesList", true);
        frames(3);
        ASSERT_NE(list(), nullptr);
    }
    // In camera mode the camera settings page opens it in a scene of its own
    // with itself as the back view.
    void openListAlone(uint32_t camera, Node* backView) {
        // As in openList, the record is cleared before the page exists, so the requests sent on
        // entry are counted. The page gets a scene of its own because camera mode has no middle
        // pane to load it into.
        session.clear();
        Node* page = shell::registry().schedulesListPage(WINSIZE, camera, backView);
        ASSERT_NE(page, nullptr);
        Scene* alone = Scene::create();
        alone->addChild(page);
        director->replaceScene(alone);
        frames(3);
        ASSERT_NE(list(), nullptr);
    }

    void deliver(uint8_t cmd, const std::string& payload, uint8_t type = FRAME_CMD_RES) {
        // The frame is queued, then drain hands it to the listeners, and the frames after that let
        // the page rebuild or change before the caller looks. The type is a parameter because some
        // replies are also taken as requests and others are not.
        session.push(cmd, payload, type, 0, 1);
        session.drain();
        frames(3);
    }

    // The rows built, from the top of the list.
    std::vector<ScheduleEditItem*> rows() const {
        std::vector<ScheduleEditItem*> found;
        if (list() == nullptr) {
            return found;
        }
        // The list view's items also hold spacers and, for an empty list, a text line, so anything
        // that is not a schedule row is left out. Only the rows built for the part on view are
        // found, not one for every schedule.
        for (ui::Widget* item : list()->getListView()->getItems()) {
            if (auto* row = dynamic_cast<ScheduleEditItem*>(item)) {
                found.push_back(row);
            }
        }
        return found;
    }
    // The schedule rows anywhere in the page's tree.
    static size_t rowsMade(Node* node) {
        // Counts the node itself and everything below it, so rows kept in the tree outside the
        // list view's items count too. This is what bounds how many rows a long list builds.
        size_t made = dynamic_cast<ScheduleEditItem*>(node) != nullptr ? 1 : 0;
        for (Node* child : node->getChildren()) {
            made += rowsMade(child);
        }
        return made;
    }
    TopBar* bar(Node* page) const { return findInTree<TopBar>(page); }
    void clickAdd() {
        // The bar's right button is the "+" on the list and Delete in the editor, so this needs
        // the list to be the page shown.
        clickOn(bar(list())->getRightButton());
        frames(3);
    }
    void clickBack(Node* page) {
        clickOn(bar(page)->getLeftButton());
        frames(3);
    }
    void clickSave() {
        // Save is the last thing in the form, so the list is scrolled to its end first and given
        // frames to lay out; clicked earlier, the point could lie outside the view. The button is
        // found by its node name, which does not change with the language.
        editor()->getListView()->jumpToBottom();
        frames(2);
        auto* save = findInTree<ui::Button>(editor(), [](ui::Button* b) { return b->getName() == "NextButton"; });
        ASSERT_NE(save, nullptr);
        clickOn(save);
        frames(2);
    }
    void clickDay(int day) {
        // An earlier clickSave leaves the form at its end, so it is brought back to the top before
        // the day is clicked. Days run from 1 for Monday to 7 for Sunday.
        editor()->getListView()->jumpToTop();
        frames(2);
        ASSERT_NE(editor()->getDayItem(day), nullptr);
        clickOn(editor()->getDayItem(day)->getButton());
        frames(2);
    }
    // A cell's picker, set to the time and closed by a tap outside its panel.
    void pickTime(UIEditCellButton* cell, int hour, int minute) {
        // Sets the picker's value directly instead of turning its wheels, then closes it as a
        // person would. The cell takes the time when the picker closes, so the name and the cell's
        // text are right only after this returns.
        ASSERT_NE(cell, nullptr);
        editor()->getListView()->jumpToTop();
        frames(2);
        clickOn(cell);
        frames(2);
        auto* picker = findInTree<EditDateView>(editor());
        ASSERT_NE(picker, nullptr) << "the picker opens";
        SGTime time;
        time.init();
        time.setHour(static_cast<unsigned short>(hour));
        time.setMinute(static_cast<unsigned short>(minute));
        // Hour 24 with minute 0 is a time the picker accepts, and it is how the end of the day is
        // chosen.
        picker->setTime(&time);
        picker->updateLayout();
        frames(2);
        click(Vec2(320, 60));
        frames(2);
        // The next click must reach the form, so a picker still open here would spoil every step
        // that follows.
        ASSERT_EQ(findInTree<EditDateView>(editor()), nullptr) << "the picker closes";
    }

    // Both the message box and the busy overlay are direct children of the running scene, whatever
    // page is below them. That makes these checks work in both modes, and after a page change as
    // well.
    Node* box() const { return scene()->getChildByName("PopListView"); }
    bool boxShows(const std::string& text) const { return box() != nullptr && nodeShows(box(), text); }
    bool busy() const { return scene()->getChildByName("loading") != nullptr; }
    void clickBoxButton(const std::string& title) {
        ASSERT_NE(box(), nullptr) << title;
        // The button is chosen by its title, so a two-button question is answered with "OK" or
        // "Cancel" by name and not by position.
        auto* button = findInTree<ui::Button>(box(), [&](ui::Button* b) { return b->getTitleText() == title; });
        ASSERT_NE(button, nullptr) << title;
        clickOn(button);
        frames(2);
    }

    std::vector<RecordingSession::Frame> requests() const { return session.frames(); }

    RecordingSession session;
    std::vector<std::string> opened;
};

TEST_F(SchedulesScreensInputGLTest, TheViewerListShowsTheCamerasSchedulesAndAsksOnlyForThePlans) {
    ASSERT_NO_FATAL_FAILURE(openList(kCamera));
    std::vector<std::string> names;
    for (ScheduleEditItem* row : rows()) {
        names.push_back(row->getString());
    }
    // Shown texts, not stored ones: WEB is displayed as WED, the empty name as "Unknow", and
    // another client's name as it stands. Record 12 of camera 502 is absent.
    EXPECT_EQ(names, (std::vector<std::string>{"00:00 - 24:00\nMON,TUE,WED,THU,FRI", "Unknow", "Evening"}));
    // A row carries its schedule's id as its tag, which other tests use to look the record up in
    // the account store.
    EXPECT_EQ(rows()[0]->getTag(), 11);
    const Vector<ui::Widget*>& items = list()->getListView()->getItems();
    ASSERT_EQ(items.size(), 5u) << "the rows, the content's spacer and the list view's";
    for (size_t i : {size_t(3), size_t(4)}) {
        EXPECT_FLOAT_EQ(items.at(i)->getContentSize().height, 20) << i;
        EXPECT_EQ(dynamic_cast<ScheduleEditItem*>(items.at(i)), nullptr) << i;
    }
    // Half a second gives a delayed request or overlay time to appear before the test states that
    // there is one request in all and no overlay.
    runFor(0.5f);
    ASSERT_EQ(session.size(), 1u) << "no schedule request in viewer mode";
    const RecordingSession::Frame plans = session.last();
    EXPECT_EQ(plans.cmd, FRAME_CMD_STORAGE_SPACES);
    EXPECT_EQ(plans.type, FRAME_CMD_REQ);
    EXPECT_EQ(plans.payload, "{}");
    EXPECT_EQ(plans.crypto, kCryptoAES);
    EXPECT_EQ(plans.destination, 0xFFFFFFFFu);
    EXPECT_FALSE(busy());
    screenshot("schedules-viewer-list");

    // The server's notice of a new schedule refreshes the page filed under
    // "SchedulesList"; one of another camera changes nothing shown.
    AccountData::getInstance()->updateScheduleData(QelUtils::getJsonFromString(
        R"({"id":15,"camera_id":501,"from":"0600","to":"0700","name":"06:00 - 07:00\nSUN","schedule_mask":32832})"));
    AccountData::getInstance()->updateScheduleData(QelUtils::getJsonFromString(
        R"({"id":16,"camera_id":502,"from":"0600","to":"0700","name":"06:00 - 07:00\nSUN","schedule_mask":32832})"));
    UpdateState("SchedulesList");
    frames(2);
    // Three rows from the stored list and the new 15. Record 16 went into the same store but
    // belongs to camera 502.
    ASSERT_EQ(rows().size(), 4u);
    EXPECT_EQ(rows()[3]->getString(), "06:00 - 07:00\nSUN");
}

TEST_F(SchedulesScreensInputGLTest, ACameraWithoutSchedulesShowsTheWholeWeek) {
    // Camera 503 is in neither the camera list nor the schedules, so the list page has to cope
    // with an id it finds nothing for.
    ASSERT_NO_FATAL_FAILURE(openList(503));
    EXPECT_TRUE(rows().empty());
    const Vector<ui::Widget*>& items = list()->getListView()->getItems();
    ASSERT_EQ(static_cast<int>(items.size()), 2) << "the line, then the list view's spacer: no spacer of its own";
    EXPECT_TRUE(nodeShows(items.at(0), "24 hours a day, 7 days a week"));
    EXPECT_FLOAT_EQ(items.at(0)->getContentSize().height, 100);
    EXPECT_FLOAT_EQ(items.at(1)->getContentSize().height, 20);
    EXPECT_EQ(items.at(1)->getChildrenCount(), 0u);
    screenshot("schedules-viewer-none");
}

TEST_F(SchedulesScreensInputGLTest, ALongListBuildsTheRowsOnViewReachesEveryOneAndLeavesAtOnce) {
    // 600 schedules of the camera between those of another, as the server
    // may list them.
    constexpr int kSchedules = 600;
    std::string data = "[";
    std::vector<int> expected;
    // Even positions belong to camera 501 and odd ones to 502, so the ids expected are 3000, 3002
    // and so on up to 4198. A list that took the store's neighbours, or lost count between them,
    // would fail the comparison of ids below.
    for (int i = 0; i < 2 * kSchedules; ++i) {
        const bool ours = i % 2 == 0;
        const int id = 3000 + i;
        if (ours) expected.push_back(id);
        data += (i > 0 ? "," : "") + std::string(R"({"id":)") + std::to_string(id) +
                R"(,"account_id":42,"camera_id":)" + (ours ? "501" : "502") +
                R"(,"from":"0800","to":"0900","name":"08:00 - 09:00\nMON )" + std::to_string(i) +
                R"(","schedule_mask":1})";
    }
    AccountData::getInstance()->setCameraScheduleData(scheduleReply(data + "]"));

    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "back arrow");
        opened.clear();
        ASSERT_NO_FATAL_FAILURE(openList(kCamera));
        ui::ListView* listView = list()->getListView();
        // 600 rows of 100 and two spacers of 20 make 60040. The scroll range is that of the full
        // list although few rows exist, so the bar and the end of the list stay right.
        EXPECT_FLOAT_EQ(listView->getInnerContainerSize().height, kSchedules * 100 + 2 * 20) << "as long as every row";
        // Rows that fit the view, with one more for a row cut by an edge: a view 1000 high would
        // give 11, and so a limit of 44 rows on opening.
        const size_t screen = static_cast<size_t>(listView->getContentSize().height / 100) + 1;
        EXPECT_LE(rowsMade(list()), 4 * screen) << "a few screens of rows, not every schedule";
        // Every schedule once, in the store's order, scrolling a screen at a
        // time; the row shows its own schedule's name.
        std::vector<int> seen;
        // The guard ends the loop even if scrolling does not move the list; the comparison of
        // `seen` then fails instead of the test hanging.
        for (int guard = 0; guard < kSchedules; ++guard) {
            for (ScheduleEditItem* row : rows()) {
                // Successive screens can overlap, and ids grow down the list, so a tag no greater
                // than the last one seen has been recorded already. A row that was skipped stays
                // missing from `seen`.
                if (seen.empty() || row->getTag() > seen.back()) {
                    seen.push_back(row->getTag());
                    EXPECT_EQ(row->getString(), "08:00 - 09:00\nMON " + std::to_string(row->getTag() - 3000));
                }
            }
            EXPECT_LE(rowsMade(list()), 8 * screen);
            // The inner container starts below zero and reaches 0 when the end of the list is on
            // view. The check comes after the rows are read, so the last screen is counted too.
            if (listView->getInnerContainerPosition().y >= 0) break;
            listView->scrollChildren(0, listView->getContentSize().height);
            frame();
        }
        EXPECT_EQ(seen, expected);
        // Opening a row is tried in the first pass only. The second goes straight from scrolling
        // to Escape, so the key is tested on the list that was scrolled.
        if (!escape) {
            // The last row, on view at the bottom, opens its schedule.
            ASSERT_FALSE(rows().empty());
            ScheduleEditItem* last = rows().back();
            ASSERT_EQ(last->getTag(), expected.back());
            clickOn(last);
            frames(3);
            ASSERT_NE(editor(), nullptr);
            EXPECT_TRUE(editor()->isEdit());
            EXPECT_EQ(editor()->getNameText()->getString(),
                      "08:00 - 09:00\nMON " + std::to_string(expected.back() - 3000));
            clickBack(editor());
            ASSERT_NE(list(), nullptr) << "the editor's back is the list";
            EXPECT_LE(rowsMade(list()), 4 * screen);
        }
        // Emptied just before leaving, so the comparison below sees only the page that this one
        // press asked for.
        opened.clear();
        if (escape) {
            // Press and release go through the window's own key callback, the way GLFW delivers a
            // real key.
            GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
            GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
            frames(2);
        } else {
            clickBack(list());
        }
        EXPECT_EQ(list(), nullptr) << "left in the frames after the press";
        EXPECT_EQ(opened, (std::vector<std::string>{"settings 501 0 0"})) << "the camera's settings in its place";
    }
}

TEST_F(SchedulesScreensInputGLTest, ANewScheduleSavedUnchangedSends96AndReturnsToTheList) {
    ASSERT_NO_FATAL_FAILURE(openList(kCamera));
    clickAdd();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor(), middlePage()) << "a page of the middle pane";
    EXPECT_FALSE(editor()->isEdit());
    EXPECT_EQ(editor()->getNameText()->getString(), "00:00 - 24:00\nMON,TUE,WED,THU,FRI");
    EXPECT_EQ(editor()->getStartTimeCell()->getTextValue(), "00:00");
    EXPECT_EQ(editor()->getEndTimeCell()->getTextValue(), "24:00");
    for (int day = 1; day <= 7; ++day) {
        // The toggles follow the mask 0x1F: days 1 to 5 on, Saturday and Sunday off.
        EXPECT_EQ(editor()->getDayItem(day)->getSelStatus(), day <= 5) << day;
    }
    EXPECT_EQ(bar(editor())->getRightButton(), nullptr) << "nothing to delete yet";
    screenshot("schedules-viewer-editor-new");

    // The list's request for the plans is dropped from the record, so last() and the counts below
    // speak of the save alone.
    session.clear();
    clickSave();
    ASSERT_EQ(session.count(FRAME_CMD_SCHEDULE_ADD), 1u);
    EXPECT_EQ(session.last().payload,
              "{\"cameraId\":501,\"from\":\"0000\",\"input_data\":\"\",\"lua_script\":\"\",\"name\":\"00:00 - "
              "24:00\\nMON,TUE,WEB,THU,FRI\",\"schedule_mask\":32799,\"to\":\"2400\"}\n");
    EXPECT_EQ(session.last().crypto, kCryptoAES);
    EXPECT_TRUE(busy());

    // A refusal shows the server's message and keeps the editor; a
    // request (type 0) of the same command is not a reply.
    deliver(FRAME_CMD_SCHEDULE_ADD, R"({"status":1})", FRAME_CMD_REQ);
    EXPECT_TRUE(busy());
    // Status 0 ends the wait, shows the server's own message and leaves the editor in place, so
    // the same form can be saved again.
    deliver(FRAME_CMD_SCHEDULE_ADD, R"({"status":0,"message":"Too many schedules"})");
    EXPECT_FALSE(busy());
    EXPECT_TRUE(boxShows("Too many schedules"));
    ASSERT_NE(editor(), nullptr);
    // The box lies over the page and has to go before Save can be clicked a second time.
    clickBoxButton("OK");
    clickSave();
    deliver(FRAME_CMD_SCHEDULE_ADD, R"({"status":1})");
    frames(6);
    ASSERT_NE(list(), nullptr) << "back to the list";
    EXPECT_EQ(control()->getMiddlePart()->getPartType(), "SchedulesList");
    EXPECT_EQ(list()->getCameraId(), kCamera);
}

// Scrolled to its end, the form shows the Save button whole, inside the
// window and inside the list that holds it.
TEST_F(SchedulesScreensInputGLTest, TheEditorsSaveButtonIsWhollyShownAtTheEndOfTheForm) {
    ASSERT_NO_FATAL_FAILURE(openList(kCamera));
    clickAdd();
    ASSERT_NE(editor(), nullptr);
    editor()->getListView()->jumpToBottom();
    frames(2);
    auto* save = findInTree<ui::Button>(editor(), [](ui::Button* b) { return b->getName() == "NextButton"; });
    ASSERT_NE(save, nullptr);
    // Both corners are converted to world space and the size is taken from their difference, so
    // any scaling of the parents is included. The button and the list can then be compared in the
    // same coordinates.
    auto onScreen = [](Node* node) {
        const Vec2 low = node->convertToWorldSpace(Vec2::ZERO);
        const Vec2 high = node->convertToWorldSpace(Vec2(node->getContentSize().width, node->getContentSize().height));
        return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    };
    const Rect button = onScreen(save);
    const Rect shownList = onScreen(editor()->getListView());
    screenshot("schedules-viewer-editor-save");
    EXPECT_GE(button.getMinY(), 0) << "the window's bottom edge";
    EXPECT_LE(button.getMaxY(), WINSIZE.height);
    // Being inside the window is not enough: the part of a button beyond the list's edge would be
    // cut off, so it is compared with the list that clips it as well.
    EXPECT_GE(button.getMinY(), shownList.getMinY()) << "the list's bottom edge";
    EXPECT_LE(button.getMaxY(), shownList.getMaxY());
    EXPECT_GE(button.getMinX(), 0);
    EXPECT_LE(button.getMaxX(), WINSIZE.width);
    EXPECT_GE(shownList.getMinY(), 0) << "the list ends inside the window";
}

TEST_F(SchedulesScreensInputGLTest, TheEditorChecksTheTimesAndNamesTheDays) {
    ASSERT_NO_FATAL_FAILURE(openList(kCamera));
    clickAdd();
    ASSERT_NE(editor(), nullptr);
    session.clear();

    // Start and end are both set to 08:00, the boundary case: equal times are refused, not only
    // reversed ones.
    ASSERT_NO_FATAL_FAILURE(pickTime(editor()->getStartTimeCell(), 8, 0));
    ASSERT_NO_FATAL_FAILURE(pickTime(editor()->getEndTimeCell(), 8, 0));
    // The stored name has WEB; the text shown further down has WED for the same day. Requests are
    // built from the first.
    EXPECT_EQ(editor()->getScheduleName(), "08:00 - 08:00\nMON,TUE,WEB,THU,FRI");
    EXPECT_EQ(editor()->getStartTimeCell()->getTextValue(), "08:00");
    clickSave();
    EXPECT_TRUE(boxShows("The end time must be later than the start time!"));
    EXPECT_EQ(session.size(), 0u) << "nothing sent";
    // Bit 15 is added to the request, not to the editor's record, so a refused save leaves 0x1F
    // and not 0x801F.
    EXPECT_EQ(editor()->getScheduleData().schedule_mask, 0x1F) << "the mask keeps its bits";
    clickBoxButton("OK");

    // One minute before the end of the day is the latest start that 24:00 still follows, 2359
    // against 2400.
    ASSERT_NO_FATAL_FAILURE(pickTime(editor()->getStartTimeCell(), 23, 59));
    ASSERT_NO_FATAL_FAILURE(pickTime(editor()->getEndTimeCell(), 24, 0));
    clickDay(7);
    EXPECT_EQ(editor()->getScheduleName(), "23:59 - 24:00\nMON,TUE,WEB,THU,FRI,SUN");
    EXPECT_EQ(editor()->getNameText()->getString(), "23:59 - 24:00\nMON,TUE,WED,THU,FRI,SUN");
    EXPECT_TRUE(editor()->getDayItem(7)->getSelStatus());
    clickDay(1);
    EXPECT_EQ(editor()->getScheduleName(), "23:59 - 24:00\nTUE,WEB,THU,FRI,SUN");
    EXPECT_FALSE(editor()->getDayItem(1)->getSelStatus());
    screenshot("schedules-viewer-editor-changed");
    clickSave();
    ASSERT_EQ(session.count(FRAME_CMD_SCHEDULE_ADD), 1u);
    const MYJson::Value sent = QelUtils::getJsonFromString(session.last().payload);
    EXPECT_EQ(sent["from"].asString(), "2359");
    EXPECT_EQ(sent["to"].asString(), "2400");
    // Tuesday to Friday are 2 + 4 + 8 + 16 = 0x1E, Sunday adds 0x40 for 0x5E, and the save sets
    // bit 15: 0x805E.
    EXPECT_EQ(sent["schedule_mask"].asInt(), 0x805E);
}

TEST_F(SchedulesScreensInputGLTest, AStoredScheduleIsChangedAndDeletedAfterTheQuestion) {
    // A name written by another client is shown as it stands and rebuilt
    // whole once the days change.
    ASSERT_NO_FATAL_FAILURE(openList(kCamera));
    ASSERT_EQ(rows().size(), 3u);
    // The third row is record 14, "Evening", 20:00 to 22:00 with mask 64, Sunday alone.
    clickOn(rows()[2]);
    frames(3);
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(editor()->isEdit());
    EXPECT_EQ(editor()->getNameText()->getString(), "Evening");
    ASSERT_NE(bar(editor())->getRightButton(), nullptr);
    clickDay(6);
    // Saturday (32) joins Sunday (64) for 96, sent as 32768 + 96 = 32864. As "Evening" has no time
    // line to keep, the name is built from the record's times and days.
    EXPECT_EQ(editor()->getScheduleName(), "20:00 - 22:00\nSAT,SUN");
    session.clear();
    clickSave();
    ASSERT_EQ(session.count(FRAME_CMD_SCHEDULE_EDIT), 1u);
    EXPECT_EQ(session.last().payload,
              "{\"cameraId\":501,\"from\":\"2000\",\"input_data\":\"\",\"lua_script\":\"\",\"name\":\"20:00 - "
              "22:00\\nSAT,SUN\",\"scheduleId\":14,\"schedule_mask\":32864,\"to\":\"2200\"}\n");
    deliver(FRAME_CMD_SCHEDULE_EDIT, R"({"status":1})");
    frames(6);
    ASSERT_NE(list(), nullptr);

    // Delete: asked first; Cancel keeps it, OK sends 100 with the record's
    // own camera, and a reply of either type is taken.
    clickOn(rows()[0]);
    frames(3);
    ASSERT_NE(editor(), nullptr);
    session.clear();
    clickOn(bar(editor())->getRightButton());
    frames(2);
    EXPECT_TRUE(boxShows("Are you sure to delete this schedule?"));
    screenshot("schedules-viewer-delete-question");
    // Cancel must send nothing and leave the editor open, because the next step presses the same
    // Delete button again.
    clickBoxButton("Cancel");
    EXPECT_EQ(session.size(), 0u);
    clickOn(bar(editor())->getRightButton());
    frames(2);
    clickBoxButton("OK");
    ASSERT_EQ(session.count(FRAME_CMD_SCHEDULE_DELETE), 1u);
    EXPECT_EQ(session.last().payload, "{\"cameraId\":501,\"scheduleId\":11}\n");
    EXPECT_TRUE(busy());
    deliver(FRAME_CMD_SCHEDULE_DELETE, R"({"status":1})", FRAME_CMD_REQ);
    frames(6);
    EXPECT_FALSE(busy());
    ASSERT_NE(list(), nullptr);
}

// The open schedule changed on another device of the account (made
// 10:00-11:00 Monday to Wednesday) while its editor is open here: the list a
// sign-in brings, or the server's schedule notice, reaches the account
// store, and the editor follows it. The times and days the person has not
// changed show the record's, an open time picker not turned shows its time,
// and Save sends the person's own changes over the record as held at the
// press, never the schedule the editor opened with.
TEST_F(SchedulesScreensInputGLTest, AScheduleChangedElsewhereShowsInTheFieldsLeftAndSaveSendsNoStaleField) {
    // The record as the editor opens it, mask 32768 + 3 for Monday and Tuesday. `elsewhere` is the
    // same id with both times changed and Wednesday added, 32768 + 7. This local name hides the
    // fixture's `opened`, which this test does not use.
    const std::string opened =
        R"({"id":15,"account_id":42,"camera_id":501,"from":"0800","to":"0900","name":"08:00 - 09:00\nMON,TUE","schedule_mask":32771})";
    const std::string elsewhere =
        R"({"id":15,"account_id":42,"camera_id":501,"from":"1000","to":"1100","name":"10:00 - 11:00\nMON,TUE,WEB","schedule_mask":32775})";
    // The change can reach the store in two ways, the whole list replaced or one record updated by
    // its id, and the open editor has to follow it in both.
    struct Road {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Road> roads = {
        // The server link hands the sign-in's 102 to the store whole.
        {"a sign-in's schedule list",
         [&] {
             AccountData::getInstance()->setCameraScheduleData(scheduleReply("[" + elsewhere + "]"));
             frames(2);
         }},
        {"the schedule edit notice",
         [&] {
             AccountData::getInstance()->updateScheduleData(QelUtils::getJsonFromString(elsewhere));
             frames(2);
         }},
    };
    // The edit runs before the change arrives. The remaining fields are what Save must then send:
    // the person's value where one was set, the record's new value elsewhere.
    struct Case {
        const char* name;
        std::function<void()> edit; // the person's, before the change
        bool pickerOpen;            // the start picker open at the change, then closed untouched
        const char* from;
        const char* to;
        int mask;
        const char* sentName;
    };
    // A start of 07:30 is kept while the end moves to 11:00 with the record. Sunday added to the
    // new days gives 32775 + 64 = 32839, which keeps the Wednesday that came from elsewhere.
    const std::vector<Case> cases = {
        {"nothing changed", [] {}, false, "1000", "1100", 32775, "10:00 - 11:00\nMON,TUE,WEB"},
        {"the start picked", [this] { pickTime(editor()->getStartTimeCell(), 7, 30); }, false, "0730", "1100", 32775,
         "07:30 - 11:00\nMON,TUE,WEB"},
        {"Sunday added", [this] { clickDay(7); }, false, "1000", "1100", 32839, "10:00 - 11:00\nMON,TUE,WEB,SUN"},
        {"the start picker open at the change", [] {}, true, "1000", "1100", 32775, "10:00 - 11:00\nMON,TUE,WEB"},
    };
    for (const Road& road : roads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.name) + ", " + c.name);
            // Each case begins from the old record again, since the previous one left the changed
            // record in the store.
            AccountData::getInstance()->setCameraScheduleData(scheduleReply("[" + opened + "]"));
            ASSERT_NO_FATAL_FAILURE(openList(kCamera));
            ASSERT_EQ(rows().size(), 1u);
            clickOn(rows()[0]);
            frames(3);
            ASSERT_NE(editor(), nullptr);
            ASSERT_EQ(editor()->getScheduleName(), "08:00 - 09:00\nMON,TUE");
            c.edit();
            EditDateView* picker = nullptr;
            if (c.pickerOpen) {
                editor()->getListView()->jumpToTop();
                frames(2);
                clickOn(editor()->getStartTimeCell());
                frames(2);
                picker = findInTree<EditDateView>(editor());
                ASSERT_NE(picker, nullptr);
                ASSERT_EQ(picker->getTime()->getHour(), 8);
            }

            road.change();
            frames(2);
            if (picker != nullptr) {
                // The picker was opened at 8 and not turned, so it follows the record to 10. Had
                // it kept 8, closing it would have put the old start back as if the person had
                // picked it.
                EXPECT_EQ(picker->getTime()->getHour(), 10) << "the open picker shows the record's start";
                EXPECT_EQ(picker->getTime()->getMinute(), 0);
                click(Vec2(320, 60)); // closed untouched
                frames(2);
                ASSERT_EQ(findInTree<EditDateView>(editor()), nullptr);
            }
            // The fields are checked before the save, so what the person sees is known to agree
            // with what is sent.
            EXPECT_EQ(editor()->getStartTimeCell()->getTextValue(), schedules::shownTime(c.from));
            EXPECT_EQ(editor()->getEndTimeCell()->getTextValue(), "11:00");
            EXPECT_TRUE(editor()->getDayItem(3)->getSelStatus()) << "Wednesday, added elsewhere";
            EXPECT_EQ(editor()->getDayItem(7)->getSelStatus(), (c.mask & 64) != 0);

            session.clear();
            clickSave();
            ASSERT_EQ(session.count(FRAME_CMD_SCHEDULE_EDIT), 1u);
            const MYJson::Value sent = QelUtils::getJsonFromString(session.last().payload);
            EXPECT_EQ(sent["scheduleId"].asInt(), 15);
            EXPECT_EQ(sent["from"].asString(), c.from);
            EXPECT_EQ(sent["to"].asString(), c.to);
            EXPECT_EQ(sent["schedule_mask"].asInt(), c.mask);
            EXPECT_EQ(sent["name"].asString(), c.sentName);
            // The accepted save returns to the list, which ends this case's editor before the next
            // one begins.
            deliver(FRAME_CMD_SCHEDULE_EDIT, R"({"status":1})");
            frames(6);
            ASSERT_NE(list(), nullptr);
        }
    }
}

TEST_F(SchedulesScreensInputGLTest, BackInViewerModeGoesByTheCameraType) {
    struct Case {
        uint32_t camera;
        const char* opened;
        const char* partType;
    };
    // Type 1 goes to the camera's settings and type 2 to its information page. An id that the
    // account does not have asks for no page and leaves the pane on "Main".
    const Case cases[] = {
        {kCamera, "settings 501 0 0", "CameraSettingView"},
        {kOtherCamera, "info 502 0", "UpdateCameraInfo"},
        {999, nullptr, "Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        opened.clear();
        ASSERT_NO_FATAL_FAILURE(openList(c.camera));
        clickBack(list());
        frames(4);
        EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
        EXPECT_EQ(control()->getMiddlePart()->getPartType(), c.partType);
    }
    // The editor's Back: a list again for a schedule from the list, the
    // camera view for a new schedule that carries a camera id.
    ASSERT_NO_FATAL_FAILURE(openList(kCamera));
    // A schedule started from the list has camera id 0 in its record, as newSchedule makes it, and
    // that is what sends Back to the list.
    clickAdd();
    clickBack(editor());
    ASSERT_NE(list(), nullptr);
    CameraScheduleData carried = schedules::newSchedule();
    // With a camera id in the new record Back goes to that camera's view instead. The editor is
    // made directly here because the list's "+" does not produce such a record.
    carried.camera_id = kCamera;
    opened.clear();
    LoadMiddlePart(EditScheduleView::create(WINSIZE, carried, false, kCamera), "SchedulesList", "Schedules", true);
    frames(3);
    clickBack(editor());
    EXPECT_EQ(opened, (std::vector<std::string>{"view 501 0 0 0"}));
    // The id is looked up in the account's cameras when Back is pressed; 999 is not among them, so
    // a message takes the place of the view.
    carried.camera_id = 999;
    LoadMiddlePart(EditScheduleView::create(WINSIZE, carried, false, kCamera), "SchedulesList", "Schedules", true);
    frames(3);
    clickBack(editor());
    EXPECT_TRUE(boxShows("Not found this camera!"));
}

TEST_F(SchedulesScreensInputGLTest, InCameraModeBothScreensStandAloneAndReturnToTheirBackViews) {
    // SetUp built the viewer's base scene, so the mode is switched before the list is made.
    // openListAlone then replaces that scene.
    AccountData::getInstance()->setCurMode(2);
    Node* settings = StandIn::make("own settings");
    ASSERT_NO_FATAL_FAILURE(openListAlone(kOwnCamera, settings));
    EXPECT_EQ(list()->getParent(), scene()) << "the only page of its scene";
    EXPECT_EQ(list()->getBackView(), settings);
    std::vector<uint8_t> asked;
    for (const RecordingSession::Frame& frame : requests()) {
        asked.push_back(frame.cmd);
    }
    // The plans are asked first and the schedules second. The viewer's list sends only the plans,
    // as it reads the schedules from the account store.
    EXPECT_EQ(asked, (std::vector<uint8_t>{FRAME_CMD_STORAGE_SPACES, FRAME_CMD_SCHEDULE_LIST}));
    EXPECT_EQ(session.last().payload, "{}");
    EXPECT_TRUE(busy()) << "0.1 s after entry";
    EXPECT_TRUE(rows().empty());

    // The reply replaces the store's schedules and the list; a bad one only
    // takes the overlay away.
    deliver(FRAME_CMD_SCHEDULE_LIST, scheduleReply(R"([
      {"id":31,"account_id":42,"camera_id":742,"from":"0900","to":"1700","name":"09:00 - 17:00\nMON,WEB,FRI","schedule_mask":32789}])"));
    EXPECT_FALSE(busy());
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0]->getString(), "09:00 - 17:00\nMON,WED,FRI");
    // Record 11 came from SetUp's list. An id of -1 is what the store returns for a schedule it
    // does not hold, so the reply replaced the old list and was not merged into it.
    EXPECT_EQ(AccountData::getInstance()->getCameraScheduleData(11).id, -1) << "the store was replaced";
    // Neither the status 0 nor the request type disturbs the row shown: a refused list leaves the
    // earlier schedules in place.
    deliver(FRAME_CMD_SCHEDULE_LIST, R"({"status":0})", FRAME_CMD_REQ);
    EXPECT_EQ(rows().size(), 1u);
    screenshot("schedules-camera-mode-list");

    // The editor replaces the scene and returns to the list after a save.
    clickOn(rows()[0]);
    frames(3);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->getParent(), scene());
    EXPECT_NE(dynamic_cast<SchedulesList*>(editor()->getBackView()), nullptr) << "the list is its back view";
    screenshot("schedules-camera-mode-editor");
    session.clear();
    ASSERT_NO_FATAL_FAILURE(pickTime(editor()->getEndTimeCell(), 18, 30));
    // The days are the record's mask, 32789 = 32768 + 1 + 4 + 16, and only the end's digits change
    // in the name.
    EXPECT_EQ(editor()->getScheduleName(), "09:00 - 18:30\nMON,WEB,FRI");
    clickSave();
    ASSERT_EQ(session.count(FRAME_CMD_SCHEDULE_EDIT), 1u);
    EXPECT_EQ(QelUtils::getJsonFromString(session.last().payload)["cameraId"].asUInt(), kOwnCamera);
    deliver(FRAME_CMD_SCHEDULE_EDIT, R"({"status":1})");
    frames(4);
    ASSERT_NE(list(), nullptr) << "the list that opened it";
    // The record was cleared in the editor, so this one request is the list's own on coming back
    // to the stage. It is answered below, which takes the overlay off before Back is clicked.
    EXPECT_EQ(session.count(FRAME_CMD_SCHEDULE_LIST), 1u) << "entered again, it asks again";
    EXPECT_TRUE(busy());
    deliver(FRAME_CMD_SCHEDULE_LIST, scheduleReply("[]"));

    // Back shows the settings page that opened the list.
    clickBack(list());
    frames(3);
    // The very page that was handed in as the back view is on stage again, and `opened` is empty
    // because no new settings page was made.
    EXPECT_EQ(settings->getParent(), scene());
    EXPECT_TRUE(opened.empty());
}

// On a busy machine a frame over 0.2 s counts as a 60th of a second, so
// the list's reply can come before the overlay's delay has run out: the
// overlay then never shows, where shown after the reply it would stay up
// (and take every touch) until its time-out.
TEST_F(SchedulesScreensInputGLTest, InCameraModeAReplyBeforeTheOverlaysDelayLeavesNoOverlay) {
    // The steps of openListAlone are written out here because it runs three frames, which could
    // use up the overlay's delay. One frame is enough to enter the page and send the request.
    AccountData::getInstance()->setCurMode(2);
    session.clear();
    Node* page = shell::registry().schedulesListPage(WINSIZE, kOwnCamera, nullptr);
    ASSERT_NE(page, nullptr);
    Scene* alone = Scene::create();
    alone->addChild(page);
    director->replaceScene(alone);
    frames(1);
    ASSERT_EQ(session.count(FRAME_CMD_SCHEDULE_LIST), 1u) << "entered";
    ASSERT_FALSE(busy()) << "still within the delay";
    // The reply comes before the delay has run out.
    session.push(FRAME_CMD_SCHEDULE_LIST, scheduleReply("[]"), FRAME_CMD_RES, 0, 1);
    session.drain();
    // A full second is well past the delay, so an overlay still scheduled after the reply would be
    // up by now.
    runFor(1.0f);
    EXPECT_FALSE(busy()) << "no overlay after the reply";
    EXPECT_NE(list(), nullptr);
}

TEST_F(SchedulesScreensInputGLTest, InCameraModeARefusedRequestSaysSoAndBackWithoutBackViewGoesHome) {
    AccountData::getInstance()->setCurMode(2);
    // The link is down before the list opens, so its request on entry is refused at once and no
    // answer is to be waited for.
    session.setLinked(false);
    ASSERT_NO_FATAL_FAILURE(openListAlone(kOwnCamera, nullptr));
    runFor(0.5f);
    EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
    EXPECT_FALSE(busy()) << "no overlay for a request never sent";
    screenshot("schedules-camera-mode-refused");
    clickBoxButton("OK");

    clickAdd();
    ASSERT_NE(editor(), nullptr);
    clickSave();
    EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
    // A save that could not be sent shows the box alone. An overlay would have no reply to end it
    // and would block the form.
    EXPECT_FALSE(busy());
    clickBoxButton("OK");
    clickBack(editor());
    ASSERT_NE(list(), nullptr);
    frames(2);
    EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!")) << "entered again, it asks again";
    clickBoxButton("OK");
    clickBack(list());
    frames(3);
    // With no back view to return to, the list asks the registry for the camera-mode scene.
    EXPECT_EQ(opened, (std::vector<std::string>{"camera mode"})) << "the mode's home page";
}

// A save or a delete whose answer went with the connection, the server
// having carried it out or not, settled once signed in again, within the
// overlay's 120 s and past them (the clock stepped): the list shows what
// the server holds, the editor says it failed only when the server does not
// hold it (the edits kept), and nothing is stored twice.
TEST_F(SchedulesScreensInputGLTest, AChangeWhoseAnswerIsLostIsShownAsTheServerHoldsIt) {
    // The server's schedules, kept as the service keeps them.
    MYJson::Value held = QelUtils::getJsonFromString(kStoredSchedules)["data"];
    // New ids start at 100, above those of the schedules used here (11 to 15), so an added record
    // is not mistaken for a stored one.
    int nextId = 100;
    // Plays the server on `held`, rebuilding the list for each request. A record whose id is not
    // the request's is kept, an edited one is copied with the new fields, and a deleted one is
    // left out. An add has no scheduleId, which reads as 0 and matches no record, so everything is
    // kept and the new one is appended.
    const auto serve = [&](const RecordingSession::Frame& frame) -> std::optional<std::string> {
        const MYJson::Value request = QelUtils::getJsonFromString(frame.payload);
        const int id = request["scheduleId"].asInt();
        MYJson::Value kept(MYJson::arrayValue);
        for (const MYJson::Value& schedule : held) {
            if (frame.cmd == FRAME_CMD_SCHEDULE_LIST || schedule["id"].asInt() != id) {
                kept.append(schedule);
            } else if (frame.cmd == FRAME_CMD_SCHEDULE_EDIT) {
                MYJson::Value changed = schedule;
                // Only these members are taken from the request, so the record keeps its id,
                // account and camera.
                for (const char* member : {"from", "to", "name", "schedule_mask"}) {
                    changed[member] = request[member];
                }
                kept.append(changed);
            }
        }
        if (frame.cmd == FRAME_CMD_SCHEDULE_ADD) {
            MYJson::Value added(MYJson::objectValue);
            added["id"] = nextId++;
            added["camera_id"] = request["cameraId"];
            for (const char* member : {"from", "to", "name", "schedule_mask"}) {
                added[member] = request[member];
            }
            kept.append(added);
        }
        held = kept;
        // A list request is answered with the schedules held, anything else with a bare status 1,
        // whether or not a record matched.
        return frame.cmd == FRAME_CMD_SCHEDULE_LIST ? scheduleReply(QelUtils::getFastString(held))
                                                    : std::string(R"({"status":1})");
    };
    // Counts in the server's own list, so a schedule stored twice is seen even if the page were to
    // show it once.
    const auto heldOf = [&](const std::function<bool(const MYJson::Value&)>& is) {
        int count = 0;
        for (const MYJson::Value& schedule : held) {
            count += is(schedule) ? 1 : 0;
        }
        return count;
    };
    // The name is captured by value, as the returned function is called after this one has ended.
    const auto named = [](const std::string& name) {
        return [name](const MYJson::Value& schedule) { return schedule["name"].asString() == name; };
    };
    const std::string saturday = "00:00 - 24:00\nMON,TUE,WEB,THU,FRI,SAT";
    const std::string evening = "20:00 - 22:00\nSAT,SUN";
    // A case loses the answer to one command. `carriedOut` says whether the server acted on it
    // before the connection went, and `settled` checks the server's list and the page once signed
    // in again.
    struct Case {
        const char* name;
        uint8_t lost;
        bool carriedOut;
        std::function<void()> change; // from the list
        std::function<void()> settled;
        bool alsoPastTheOverlay = false;
        // A schedule the server holds besides the usual ones.
        const char* alsoStored = nullptr;
    };
    // A schedule stored before with the very fields the new one is saved with.
    const char* sameAsSaturday =
        R"({"id":15,"account_id":42,"camera_id":501,"from":"0000","to":"2400","name":"00:00 - 24:00\nMON,TUE,WEB,THU,FRI,SAT","schedule_mask":32831})";
    // Three steps from the list: a new schedule, Saturday added to Monday to Friday, and Save. The
    // mask sent is 32768 + 63 = 32831, the same as in `sameAsSaturday`.
    const auto addSaturday = [&] {
        clickAdd();
        clickDay(6);
        clickSave();
    };
    const auto editEvening = [&] {
        clickOn(rows()[2]); // "Evening", id 14
        frames(3);
        clickDay(6);
        clickSave();
    };
    const auto deleteFirst = [&] {
        clickOn(rows()[0]); // id 11
        frames(3);
        clickOn(bar(editor())->getRightButton());
        frames(2);
        clickBoxButton("OK");
    };
    // Names are read from the account store by each row's tag, because the row's own text is
    // translated and shows WED for WEB. A fatal assertion in here ends only this function, not the
    // test.
    const auto listShows = [&](const std::string& name, int times) {
        ASSERT_NE(list(), nullptr) << "back to the list, as on the answer";
        int shown = 0;
        for (ScheduleEditItem* row : rows()) {
            shown += row->getTag() >= 0 && AccountData::getInstance()->getCameraScheduleData(row->getTag()).name == name;
        }
        EXPECT_EQ(shown, times);
        EXPECT_EQ(box(), nullptr) << "no word of failure";
    };
    // The text differs from "Cannot connect": by now the server has answered the read-back, and
    // its answer shows that the change was not made.
    const auto editorSaysFailed = [&] {
        ASSERT_NE(editor(), nullptr) << "the editor stays, its edits kept";
        EXPECT_TRUE(boxShows("Oops! Please Try Again.")) << "the server has just answered";
    };
    // The pairs with a schedule stored before are the hard ones. Record 15 equals the new schedule
    // in every field sent, so finding such a record does not prove that the save was made: the
    // list must show two when it was, and the editor must report failure when only the old one is
    // there.
    const Case cases[] = {
        {"a new schedule, made", FRAME_CMD_SCHEDULE_ADD, true, addSaturday,
         [&] {
             EXPECT_EQ(heldOf(named(saturday)), 1) << "stored once";
             listShows(saturday, 1);
         },
         true},
        {"a new schedule, never got", FRAME_CMD_SCHEDULE_ADD, false, addSaturday,
         [&] {
             EXPECT_EQ(heldOf(named(saturday)), 0);
             editorSaysFailed();
             EXPECT_EQ(editor()->getScheduleName(), saturday);
         }},
        {"a new schedule as one stored before, made", FRAME_CMD_SCHEDULE_ADD, true, addSaturday,
         [&] {
             EXPECT_EQ(heldOf(named(saturday)), 2) << "stored once more";
             listShows(saturday, 2);
         },
         false, sameAsSaturday},
        {"a new schedule as one stored before, never got", FRAME_CMD_SCHEDULE_ADD, false, addSaturday,
         [&] {
             EXPECT_EQ(heldOf(named(saturday)), 1) << "only the one stored before";
             editorSaysFailed();
             EXPECT_EQ(editor()->getScheduleName(), saturday);
         },
         true, sameAsSaturday},
        {"an edit, made", FRAME_CMD_SCHEDULE_EDIT, true, editEvening,
         [&] {
             EXPECT_EQ(heldOf(named(evening)), 1);
             listShows(evening, 1);
         }},
        {"an edit, never got", FRAME_CMD_SCHEDULE_EDIT, false, editEvening,
         [&] {
             EXPECT_EQ(heldOf(named(evening)), 0);
             editorSaysFailed();
             EXPECT_EQ(editor()->getScheduleName(), evening);
         },
         true},
        {"a delete, made", FRAME_CMD_SCHEDULE_DELETE, true, deleteFirst,
         [&] {
             EXPECT_EQ(heldOf([](const MYJson::Value& s) { return s["id"].asInt() == 11; }), 0);
             ASSERT_NE(list(), nullptr);
             // Records 13 and 14 are left of the camera's three.
             EXPECT_EQ(rows().size(), 2u);
             EXPECT_EQ(box(), nullptr);
         },
         true},
        {"a delete, never got", FRAME_CMD_SCHEDULE_DELETE, false, deleteFirst,
         [&] {
             EXPECT_EQ(heldOf([](const MYJson::Value& s) { return s["id"].asInt() == 11; }), 1);
             editorSaysFailed();
         }},
    };
    qel::EventCustonListenerManager& bus = session.bus();
    // Raised for each connection entered, so no two in this test share a number and a request can
    // be tied to the one it went out on.
    uint64_t connection = 700;
    for (const bool pastTheOverlay : {false, true}) {
        for (const Case& c : cases) {
            if (pastTheOverlay && !c.alsoPastTheOverlay) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + (pastTheOverlay ? ", past the overlay's time" : ", within it"));
            // The server's list starts afresh in each case and is copied into the account store
            // below, so both sides agree before the change is made.
            held = QelUtils::getJsonFromString(kStoredSchedules)["data"];
            if (c.alsoStored != nullptr) {
                held.append(QelUtils::getJsonFromString(c.alsoStored));
            }
            AccountData::getInstance()->setCameraScheduleData(scheduleReply(QelUtils::getFastString(held)));
            ASSERT_NO_FATAL_FAILURE(openList(kCamera));
            // Until it is replaced, the server answers everything except the lost command. That
            // one is carried out or ignored as the case says, and gets no reply either way.
            session.replyWith([&](const RecordingSession::Frame& frame) -> std::optional<std::string> {
                if (frame.cmd != c.lost) {
                    return serve(frame);
                }
                if (c.carriedOut) {
                    (void)serve(frame);
                }
                return std::nullopt; // sent on the connection about to be left
            });
            // The connection is entered before the change, so that the request belongs to it and
            // its wait ends when that connection is left.
            bus.enterConnection(++connection);
            c.change();
            ASSERT_EQ(session.count(c.lost), 1u);
            // Leaving one connection and entering the next ends the request without an answer. The
            // editor cannot tell yet whether the change was made, so it must neither report
            // failure nor return to the list.
            bus.leaveConnection(connection);
            bus.enterConnection(++connection);
            session.drain();
            frames(3);
            EXPECT_TRUE(busy()) << "the overlay stays while the outcome is unknown";
            EXPECT_EQ(box(), nullptr);
            if (pastTheOverlay) {
                // One second more than the overlay's 120 s. Its time-out takes the overlay away
                // but decides nothing; the editor goes on waiting for the sign-in.
                idle(121);
                session.drain();
                EXPECT_FALSE(busy()) << "gone at its time-out";
                EXPECT_EQ(box(), nullptr) << "without saying the change failed";
            }
            // The server must answer normally before the sign-in is announced, because the sign-in
            // makes the editor ask for the schedules at once.
            session.replyWith(serve);
            session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
            for (int round = 0; round < 3; ++round) { // the sign-in, then the read-back's answer
                session.drain();
                frames(2);
            }
            EXPECT_FALSE(busy());
            c.settled();
            // Counted since openList cleared the record, so this is the person's own request and
            // no repeat after the sign-in. A repeat could store a new schedule twice.
            EXPECT_EQ(session.count(c.lost), 1u) << "nothing sent again";
            EXPECT_EQ(session.count(FRAME_CMD_SCHEDULE_LIST), 1u) << "read back once";
            // The failing cases leave a box open, which would cover the list the next case clicks
            // on.
            hideMessageBox();
            frames(2);
        }
    }
    session.replyWith(nullptr); // the server above goes with this test
}

// Camera mode's list whose schedules went with the connection, or could
// not go at all: the "Cannot connect" box and no overlay left behind it.
// Every accepted sign-in asks for the account's schedules itself (the
// account store's step, made here as the session manager makes it), and
// the list waits for that answer under its overlay and shows it: the
// schedules are asked once.
TEST_F(SchedulesScreensInputGLTest, InCameraModeSchedulesThatCouldNotComeAreShownFromTheSignInsOwnAsk) {
    AccountData::getInstance()->setCurMode(2);
    // The accepted sign-in is queued first and the request for the schedules is sent before drain
    // delivers it, so the list finds that request already under way when it learns of the sign-in.
    const auto signIn = [this] {
        session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
        (void)session.sendFrame(FRAME_CMD_SCHEDULE_LIST, FRAME_CMD_REQ, "{}", kCryptoAES, netlink::kServerAddress);
        session.drain();
        frames(3);
    };
    for (const bool linkDown : {false, true}) {
        SCOPED_TRACE(linkDown ? "the link down on entry" : "gone with the connection");
        // A new connection is entered before the list opens, so its request belongs to a
        // connection that can be left below.
        lostanswer::enterNewConnection(session);
        session.setLinked(!linkDown);
        ASSERT_NO_FATAL_FAILURE(openListAlone(kOwnCamera, nullptr));
        if (!linkDown) {
            ASSERT_EQ(session.count(FRAME_CMD_SCHEDULE_LIST), 1u);
            EXPECT_TRUE(busy());
            session.bus().leaveConnection(lostanswer::connectionInUse());
            lostanswer::enterNewConnection(session);
            session.drain();
        }
        // Long enough for the overlay's delay to pass, so an overlay that was still due would show
        // behind the box.
        runFor(0.5f);
        EXPECT_TRUE(boxShows("Cannot connect to server. Please try again Later!"));
        EXPECT_FALSE(busy()) << "no overlay left behind";
        clickBoxButton("OK");
        session.setLinked(true);
        // Later counts are taken relative to this one, since the two ways in do not have to leave
        // the same number of requests behind.
        const size_t before = session.count(FRAME_CMD_SCHEDULE_LIST);
        signIn();
        EXPECT_EQ(session.count(FRAME_CMD_SCHEDULE_LIST), before + 1) << "the sign-in's own, and only that";
        runFor(0.5f);
        // The list sent nothing itself, yet it shows its overlay: it waits for the answer to the
        // request the sign-in made.
        EXPECT_TRUE(busy()) << "under its overlay";
        deliver(FRAME_CMD_SCHEDULE_LIST, scheduleReply(R"([
          {"id":31,"account_id":42,"camera_id":742,"from":"0900","to":"1700","name":"09:00 - 17:00\nMON,WEB,FRI","schedule_mask":32789}])"));
        EXPECT_FALSE(busy());
        EXPECT_EQ(rows().size(), 1u);
        EXPECT_EQ(box(), nullptr);
        // By now the list has its schedules. A further sign-in adds its own request only, so the
        // total is two more than before and the list is not asking alongside it.
        signIn();
        EXPECT_EQ(session.count(FRAME_CMD_SCHEDULE_LIST), before + 2) << "nothing more of the list's";
        deliver(FRAME_CMD_SCHEDULE_LIST, scheduleReply("[]"));
    }
}

} // namespace
} // namespace tess::test
