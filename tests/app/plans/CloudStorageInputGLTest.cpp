// The cloud storage screen in the real window: the list page built from
// the storage reply, a storage space's editor opened by a click on its
// row, and the requests its buttons send, caught by the recording session
// where they leave the program and compared byte for byte with what
// Python's compact sorted JSON writes for the same object. Replies come
// through the server-frame bus as the link delivers them.
#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/plans/CloudStorage.h"
#include "app/plans/GoogleDriveOauth.h"
#include "app/plans/PlansArea.h"
#include "app/shell/BaseSceneControl.h"
#include "app/widgets/BottomButton.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIListView.h"
#include "tests/app/camerasettings/SettingsProgramSteps.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "app/common/Globals.h"
#include "app/signin/OauthHandBack.h"
#include "app/signin/OauthLogin.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LostAnswer.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/TempHome.h"
#include "tests/support/RunProgram.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tess::test {
namespace cloud_storage_gl_test {

// json.dumps(<python literal>, separators=(',', ':'), sort_keys=True) + "\n"
std::string python(const std::string& literal) {
    // The literal travels as an argument and is not pasted into the script, so its quotes need no
    // escaping. It is written in Python's spelling, with True and single quotes, and its keys may
    // stand in any order because the dump sorts them. The final newline is part of what the
    // payloads are compared with.
    const RunResult result = runPython(R"(import json, sys
sys.stdout.write(json.dumps(eval(sys.argv[1]), separators=(',', ':'), sort_keys=True) + "\n"))",
                                       {literal});
    // A function that returns a value cannot use ASSERT, so a failed run is noted here and the
    // caller's comparison goes on with whatever was printed.
    EXPECT_EQ(result.exitCode, 0) << literal;
    return result.output;
}

// The json delimiter is needed because names such as "...(Const.)" contain a closing bracket
// followed by a quote, which would end a plain raw string. The 7-day plan's price (4.99) and
// amount (9.98) differ so that a test can tell the price row from the total. The plan priced 0 is
// the one the plan page must leave out.
const char* const kPlans = R"json({"status":1,"list":[
  {"plan_id":"norvale_24h_const","plan_name":"Free 24 HRs Video History(Const.)","plan_period":24,
   "billing_circle":"Monthly","price":0,"amount":0,"currency":"USD"},
  {"plan_id":"norvale_7d","plan_name":"7 Days Video History","plan_period":168,
   "billing_circle":"Monthly","price":4.99,"amount":9.98,"currency":"USD"},
  {"plan_id":"norvale_e2ee_const","plan_name":"Encrypted 30 Days History(Const.)","plan_period":720,
   "billing_circle":"Monthly","price":2.5,"amount":2.5,"currency":"USD"}]})json";

// One space for each kind of editor. Space 1 is a running subscription held by camera 501. Space 2
// names camera 999, which the account does not have, so its row shows "None". Space 3 has a group
// and a product in place of a subscription id and opens the purchase group's editor.
const char* const kSpaces = R"({"status":1,"list":[
  {"id":1,"camera_id":501,"plan":"norvale_7d","billing_expired":"2019-03-05T00:00:00","active":1,
   "subscription_id":"sub-1","type":"General","sub_type":""},
  {"id":2,"camera_id":999,"plan":"norvale_24h_const","billing_expired":"9999-12-31T00:00:00","active":0,
   "subscription_id":"","type":"Ostrel_type","sub_type":"ABC"},
  {"id":3,"camera_id":0,"plan":"norvale_7d","billing_expired":"2030-01-01T00:00:00","active":1,
   "group_id":"A","product_id":"store.7d","type":"Mobile","sub_type":""}]})";

// The base of the fixtures below. It fills the account store, opens the shell's base scene and
// gives the tests helpers that press real widgets. The recording session keeps what the screen
// sends; here nothing is answered until a test delivers a reply, so a test can look at the state
// between a request and its answer.
class CloudStorageInputGLTest : public ShellWindowTest {
protected:
    // The window comes first, and the plans area has to be registered before a test asks the
    // registry for the storage page. The account is filled before the base scene is shown.
    void SetUp() override {
        ShellWindowTest::SetUp();
        plans::registerPlansArea();
        AccountData* account = AccountData::getInstance();
        // Each camera has a part to play. Front door is held by space 1, Garage has a serial of
        // the ABC series, and Porch's ABCD serial only looks like one. Vault has its encrypted
        // storage on. Shed's parameters do not mention encrypted storage, so it counts as off
        // although the device list below has an entry for E2E-2.
        account->setCameraList(MYJson::Value(QelUtils::getJsonFromString(R"([
          {"id":501,"name":"Front door","type":1,"parameters":"{\"cameraVideoSizes\":[1],\"serial_number\":\"ABC-1\"}"},
          {"id":502,"name":"Garage","type":1,"parameters":"{\"cameraVideoSizes\":[1],\"serial_number\":\"ABC-123\"}"},
          {"id":503,"name":"Porch","type":1,"parameters":"{\"cameraVideoSizes\":[1],\"serial_number\":\"ABCD-1\"}"},
          {"id":504,"name":"Vault","type":1,"parameters":"{\"cameraVideoSizes\":[1],\"serial_number\":\"E2E-1\",\"e2ee_storage\":true}"},
          {"id":505,"name":"Shed","type":1,"parameters":"{\"serial_number\":\"E2E-2\"}"}])")));
        account->updatePlanInfo(kPlans);
        // The engine clock stands at 1700000000: Vault's continuous plan runs.
        account->updateE2EEStorageSpaceList(R"({"info":[
          {"DID":"E2E-1","const_start":1690000000,"const_plan_id":"norvale_e2ee_const",
           "motion_start":1709985600,"motion_plan_id":"norvale_7d","end":1720008000},
          {"DID":"E2E-2","const_start":1690000000,"const_plan_id":"norvale_e2ee_const",
           "motion_start":1709985600,"motion_plan_id":"norvale_7d","end":1720008000}]})");
        // The stored list starts out empty, so rows of storage spaces seen in a test come from the
        // reply it delivered and not from an earlier test.
        account->setStorageSpaceData(R"({"status":1,"list":[]})");
        account->setCurMode(1);
        run(Scene::create());
        GotoBaseSence();
        frames(4);
    }
    // AccountData is one object shared by the tests of this program, so the lists are emptied
    // here. The plans are left as they are, because SetUp() writes them again.
    void TearDown() override {
        AccountData* account = AccountData::getInstance();
        account->setStorageSpaceData(R"({"status":1,"list":[]})");
        account->updateE2EEStorageSpaceList(R"({"info":[]})");
        account->setCameraList(MYJson::Value(MYJson::arrayValue));
        ShellWindowTest::TearDown();
    }

    Node* scene() const { return director->getRunningScene(); }
    // Looks the page up at each call, since tests replace scenes and panes. The isRunning()
    // condition passes over a page that is no longer on show; the result is null when there is
    // none.
    CloudStorage* screen() const {
        return findInTree<CloudStorage>(scene(), [](CloudStorage* page) { return page->isRunning(); });
    }

    // The screen in the middle pane, its first list request answered.
    void openScreen(const std::string& spaces = kSpaces) {
        // Clearing first makes the count of one below mean the page's own request. The session is
        // cleared again at the end, so a test that starts with openScreen() counts its requests
        // from zero. Being a void function with ASSERTs, it has to be called inside
        // ASSERT_NO_FATAL_FAILURE for a failure to stop the test.
        session.clear();
        LoadMiddlePart(shell::registry().cloudStoragePage(WINSIZE, nullptr), "CloudStorage", "Cloud Storage", true);
        frames(3);
        ASSERT_NE(screen(), nullptr);
        ASSERT_EQ(session.size(), 1u);
        EXPECT_EQ(session.last().cmd, FRAME_CMD_STORAGE_SPACES);
        EXPECT_EQ(session.last().payload, "{}");
        EXPECT_EQ(session.last().crypto, kCryptoAES);
        EXPECT_EQ(session.last().destination, 0xFFFFFFFFu);
        EXPECT_TRUE(busy());
        deliver(FRAME_CMD_STORAGE_SPACES, spaces);
        EXPECT_FALSE(busy());
        session.clear();
    }

    // Pushing only queues the frame on the bus, and draining hands it to the handlers. The frames
    // after that let the page rebuild its list before the test looks at it.
    void deliver(uint8_t cmd, const std::string& payload) {
        session.push(cmd, payload, FRAME_CMD_RES, 0, 1);
        session.drain();
        frames(3);
    }

    // Gives the cell rows in list order and skips other items, such as the spacers and the button
    // row. The pointers are good until the page rebuilds its list, so tests call this again after
    // a reply or a change of page.
    std::vector<UIEditCellButton*> rows() const {
        std::vector<UIEditCellButton*> found;
        for (ui::Widget* item : screen()->getListView()->getItems()) {
            if (auto* row = dynamic_cast<UIEditCellButton*>(item)) {
                found.push_back(row);
            }
        }
        return found;
    }
    // Joins a row's name and value with a bar, so one comparison covers order, number and content:
    // the editor's first row reads "Camera: |Front door". The name is the text as drawn, which may
    // be shortened.
    std::vector<std::string> rowTexts() const {
        std::vector<std::string> texts;
        for (UIEditCellButton* row : rows()) {
            texts.push_back(row->getTextName() + "|" + row->getTextValue());
        }
        return texts;
    }
    // Rows of spaces carry the space's id as their tag, so clickRow(3) opens space 3 wherever it
    // stands. It returns straight after the click, because the click may rebuild the list and
    // leave the collected row pointers stale.
    void clickRow(int tag) {
        for (UIEditCellButton* row : rows()) {
            if (row->getTag() == tag) {
                clickOn(row);
                frames(3);
                return;
            }
        }
        ADD_FAILURE() << "no row " << tag;
    }
    void clickSave() {
        // The buttons stand at the end of the list and may be out of view, where a click at their
        // position would miss them. The list is moved to its end and given two frames to settle
        // before the button is looked up.
        screen()->getListView()->jumpToBottom();
        frames(2);
        auto* buttons = findInTree<BottomButton>(screen()->getListView());
        ASSERT_NE(buttons, nullptr);
        clickOn(buttons->getRightButton());
        frames(2);
    }
    void clickBack() {
        clickOn(screen()->getTopBar()->getLeftButton());
        frames(3);
    }
    // Null when no message box is up, which is why tests compare it with nullptr to show that
    // nothing was said to the user.
    Node* box() const { return scene()->getChildByName("PopListView"); }
    bool boxShows(const std::string& text) const { return box() != nullptr && nodeShows(box(), text); }
    // The waiting overlay is a direct child of the running scene, so its name is enough to find
    // it. This says whether one is there, not how many.
    bool busy() const { return scene()->getChildByName("loading") != nullptr; }
    // The button is found by its title inside the box, so a button of the page with the same title
    // is not pressed by mistake. The two assertions give the title, which tells apart a missing
    // box and a box with other buttons.
    void clickBoxButton(const std::string& title) {
        ASSERT_NE(box(), nullptr) << title;
        auto* button = findInTree<ui::Button>(box(), [&](ui::Button* b) { return b->getTitleText() == title; });
        ASSERT_NE(button, nullptr) << title;
        clickOn(button);
        frames(2);
    }
    // A missing right button and a hidden one both mean that Unsubscribe is not offered.
    bool unsubscribeShown() const {
        ui::Widget* right = screen()->getTopBar()->getRightButton();
        return right != nullptr && right->isVisible();
    }

    RecordingSession session;
};

TEST_F(CloudStorageInputGLTest, TheListShowsEverySpaceAndEachEncryptedDeviceThatHasItOn) {
    ASSERT_NO_FATAL_FAILURE(openScreen());
    EXPECT_EQ(screen()->getPageState(), CloudStorage::kListPage);
    // Three spaces and one device make four rows. Camera 999 is unknown, so the second row says
    // "None". The long names are shortened in the middle and keep their "(Const.)" ending. Shed's
    // device E2E-2 is in the reply too but gets no row, as its camera does not have encrypted
    // storage on.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"7 Days Video History|Front door",
                                                     "Free 24 HRs Video ...(Const.)|None",
                                                     "7 Days Video History|None",
                                                     "Encrypted 30 Days ...(Const.)|Vault"}));
    const std::vector<UIEditCellButton*> shown = rows();
    EXPECT_EQ(shown[0]->getTag(), 1);
    EXPECT_EQ(shown[1]->getTag(), 2);
    EXPECT_EQ(shown[1]->getName(), "Free 24 HRs Video History(Const.)") << "the row keeps the whole name";
    EXPECT_EQ(shown[3]->getTag(), CloudStorage::kE2EERowTag);
    EXPECT_EQ(shown[3]->getName(), "E2E-1");
    EXPECT_EQ(screen()->getListView()->getItems().size(), 6u) << "two spacers end the list";
    EXPECT_FALSE(unsubscribeShown());
    screenshot("cloud-storage-list");
}

TEST_F(CloudStorageInputGLTest, AnAccountOfManySpacesBuildsTheRowsOnViewAndReachesEveryOneByScrolling) {
    constexpr int kMany = 400;
    std::string spaces = R"({"status":1,"list":[)";
    // Ids run from 1 to 400 in the order sent, so the tags read while scrolling can be checked for
    // both completeness and order.
    for (int id = 1; id <= kMany; ++id) {
        spaces += std::string(id > 1 ? "," : "") + R"({"id":)" + std::to_string(id) +
                  R"(,"camera_id":0,"plan":"norvale_7d","billing_expired":"2030-01-01T00:00:00","active":1,)" +
                  R"("subscription_id":"sub","type":"General","sub_type":""})";
    }
    ASSERT_NO_FATAL_FAILURE(openScreen(spaces + "]}"));
    ui::ListView* list = screen()->getListView();
    // The number of rows that fit into the view, plus one for a row cut off at an edge. The limits
    // below are multiples of it, so they follow the size of the window and not the number of
    // spaces.
    const size_t screenRows = static_cast<size_t>(list->getContentSize().height / CloudStorage::kRowHeight) + 1;
    EXPECT_GE(rows().size(), screenRows);
    EXPECT_LE(list->getItems().size(), 4 * screenRows) << "a few screens of rows, not every space";
    std::vector<int> seen;
    // The guard ends the loop even if the list does not reach its end; scrolling a whole view at a
    // time needs far fewer than 400 steps.
    for (int guard = 0; guard < kMany; ++guard) {
        for (UIEditCellButton* row : rows()) {
            // Only a tag higher than the last one is taken, so a row seen in two steps counts
            // once. A row that came out of order would be passed over, and the total would then
            // fall short of 400.
            if (row->getTag() >= 1 && (seen.empty() || row->getTag() > seen.back())) seen.push_back(row->getTag());
        }
        EXPECT_LE(list->getItems().size(), 8 * screenRows);
        // The inner container starts below zero and reaches 0 when the list's end is in view. The
        // rows are read before this check, so the last screen of them is counted as well.
        if (list->getInnerContainerPosition().y >= 0) break;
        list->scrollChildren(0, list->getContentSize().height);
        frames(2);
    }
    ASSERT_EQ(seen.size(), size_t(kMany)) << "every space once, in the server's order";
    EXPECT_EQ(seen.back(), kMany);
    // The encrypted device's row after the last space's, and the two
    // spacers still end the list.
    const auto& items = list->getItems();
    // Counting back from the end there are two spacers, the device's row and the last space, which
    // puts that space at size - 4. The check comes first because subtracting from a smaller
    // unsigned size would wrap round.
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items.at(items.size() - 4)->getTag(), kMany);
    EXPECT_EQ(items.at(items.size() - 3)->getTag(), CloudStorage::kE2EERowTag);
    clickRow(kMany);
    EXPECT_EQ(screen()->getPageState(), CloudStorage::kEditorPage) << "the last space's row opens its editor";
}

TEST_F(CloudStorageInputGLTest, AFailedFirstListLeavesTheListEmptyAndAnErrorBox) {
    session.clear();
    LoadMiddlePart(shell::registry().cloudStoragePage(WINSIZE, nullptr), "CloudStorage", "Cloud Storage", true);
    frames(3);
    ASSERT_NE(screen(), nullptr);
    // Status 0 refuses the request. The page then builds no list at all, not even the two spacers,
    // and its state stays at the value for no page.
    deliver(FRAME_CMD_STORAGE_SPACES, R"({"status":0})");
    EXPECT_TRUE(boxShows("Error"));
    EXPECT_FALSE(busy());
    EXPECT_TRUE(screen()->getListView()->getItems().empty());
    EXPECT_EQ(screen()->getPageState(), CloudStorage::kNoPage);
}

// The storage list, the screen's load, gone with the connection or refused
// by a link that is down: the "Cannot connect" box and no overlay left
// behind it; once signed in again the screen asks for it again, the same
// request under its overlay, and builds its rows. Asked once.
TEST_F(CloudStorageInputGLTest, AStorageListGoneWithTheConnectionIsAskedAgainOnceSignedIn) {
    struct Case {
        const char* name;
        bool linkDown; // refused at once; else sent, then the connection left
    };
    const Case cases[] = {{"gone with the connection", false}, {"the link down", true}};
    // Plays the reply to a new sign-in, which is what makes the screen repeat a load it has lost.
    // A plain new connection does not do it: the request is expected only after this.
    const auto signIn = [this] {
        session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
        session.drain();
        frames(2);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.clear();
        // Each case begins on a connection of its own, so nothing left from the case before can be
        // taken for its answer.
        lostanswer::enterNewConnection(session);
        session.setLinked(!c.linkDown);
        LoadMiddlePart(shell::registry().cloudStoragePage(WINSIZE, nullptr), "CloudStorage", "Cloud Storage", true);
        frames(3);
        ASSERT_NE(screen(), nullptr);
        if (!c.linkDown) {
            ASSERT_EQ(session.count(FRAME_CMD_STORAGE_SPACES), 1u);
            EXPECT_TRUE(busy());
            // The request went out on the connection that now ends, so its answer can no longer
            // come. The new connection is entered before draining, and the page learns of the loss
            // while a link is there again but not yet signed in.
            session.bus().leaveConnection(lostanswer::connectionInUse());
            lostanswer::enterNewConnection(session);
            session.drain();
            frames(2);
        }
        EXPECT_TRUE(boxShows(Language::GetShowStringByKey(kTextCannotConnect)));
        EXPECT_FALSE(busy()) << "no overlay left behind the box";
        clickBoxButton("OK");
        EXPECT_TRUE(rows().empty());
        session.setLinked(true);
        // The count is taken after the failure, so both cases can share the checks below, whether
        // or not the first request was recorded.
        const size_t before = session.count(FRAME_CMD_STORAGE_SPACES);

        signIn();
        ASSERT_EQ(session.count(FRAME_CMD_STORAGE_SPACES), before + 1) << "asked again";
        EXPECT_EQ(session.last().payload, "{}");
        EXPECT_EQ(session.last().crypto, kCryptoAES);
        EXPECT_EQ(session.last().destination, 0xFFFFFFFFu);
        EXPECT_TRUE(busy()) << "under its overlay";
        deliver(FRAME_CMD_STORAGE_SPACES, kSpaces);
        EXPECT_FALSE(busy());
        EXPECT_EQ(box(), nullptr);
        EXPECT_EQ(rows().size(), 4u);
        // By now the list has been answered, so a second sign-in must leave the count alone. A
        // page that kept its lost request on record would ask here again.
        signIn();
        EXPECT_EQ(session.count(FRAME_CMD_STORAGE_SPACES), before + 1) << "once";
    }
}

TEST_F(CloudStorageInputGLTest, TheEditorOfASubscriptionSavesThePickedCameraAndRefreshesTheList) {
    ASSERT_NO_FATAL_FAILURE(openScreen());
    clickRow(1);
    ASSERT_EQ(screen()->getPageState(), CloudStorage::kEditorPage);
    EXPECT_EQ(screen()->getSelectedSpace().id, 1);
    EXPECT_TRUE(nodeShows(screen()->getTopBar(), "DETAIL"));
    EXPECT_TRUE(unsubscribeShown());
    // The rows put the reply and the plan together: price and currency give "USD
    // 4.99/Camera/Month", and billing_expired 2019-03-05 is shown as 03/05/19. The name is whole
    // here, unlike a long name in the list.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Camera: |Front door", "Plan: |7 Days Video History",
                                                     "Recording Type: |Motion Alert",
                                                     "Price: |USD 4.99/Camera/Month", "Billing cycle: |Monthly",
                                                     "Next Billing: |03/05/19", "Type: |Any Camera"}));
    // Every camera no space holds: Front door is this space's own.
    std::vector<std::string> offered;
    // Vault (504) is missing as well, although no space holds it: its storage is encrypted.
    for (const PopItemData& item : screen()->getCameraCell()->getPopItems()) {
        offered.push_back(item.key + " " + item.text);
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"0 None", "502 Garage", "503 Porch", "505 Shed"}));
    // The key "-1" means that nothing was picked, while "0" is the choice "None". Save needs the
    // difference: the first sends nothing, the second detaches the camera.
    EXPECT_EQ(screen()->getCameraCell()->getPopItemData().key, "-1") << "nothing picked yet";
    screenshot("cloud-storage-editor");

    clickSave();
    EXPECT_TRUE(boxShows("Camera information without modification."));
    EXPECT_EQ(session.size(), 0u) << "nothing picked, nothing sent";
    clickBoxButton("OK");

    // Sets the pick directly on the cell without opening its list; the Save after it is a real
    // click.
    screen()->getCameraCell()->setSelectPopItem("502");
    clickSave();
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session.last().cmd, FRAME_CMD_STORAGE_BIND);
    EXPECT_EQ(session.last().crypto, kCryptoAES);
    EXPECT_EQ(session.last().destination, 0xFFFFFFFFu);
    EXPECT_EQ(session.last().payload, python("{'billingId': 1, 'cameraId': 502}"));
    EXPECT_TRUE(busy());

    // A refusal that carries a message shows that message in the box. The editor stays open with
    // its space selected, so the next Save can try another pick for the same billing id.
    deliver(FRAME_CMD_STORAGE_BIND, R"({"status":0,"message":"Camera busy"})");
    EXPECT_TRUE(boxShows("Camera busy"));
    EXPECT_FALSE(busy());
    EXPECT_EQ(screen()->getPageState(), CloudStorage::kEditorPage) << "a failure leaves the editor";
    clickBoxButton("OK");

    screen()->getCameraCell()->setSelectPopItem("0");
    clickSave();
    // The session was not cleared, so this is the refused request and the new one. The list
    // request after the success makes three.
    ASSERT_EQ(session.size(), 2u);
    EXPECT_EQ(session.last().payload, python("{'billingId': 1, 'cameraId': 0}")) << "None detaches";
    deliver(FRAME_CMD_STORAGE_BIND, R"({"status":1})");
    ASSERT_EQ(session.size(), 3u);
    EXPECT_EQ(session.last().cmd, FRAME_CMD_STORAGE_SPACES) << "a success asks for the list again";
    // The reply holds one space where there were three, and with few fields. The rows then show
    // that space alone plus the encrypted device, so a new list replaces the old one and is not
    // merged into it.
    deliver(FRAME_CMD_STORAGE_SPACES, R"({"status":1,"list":[{"id":1,"camera_id":0,"plan":"norvale_7d"}]})");
    EXPECT_EQ(screen()->getPageState(), CloudStorage::kListPage);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"7 Days Video History|None",
                                                     "Encrypted 30 Days ...(Const.)|Vault"}));
}

TEST_F(CloudStorageInputGLTest, UnsubscribeAsksFirstAndOnlyOKCancelsTheSubscription) {
    ASSERT_NO_FATAL_FAILURE(openScreen());
    clickRow(1);
    ASSERT_TRUE(unsubscribeShown());
    clickOn(screen()->getTopBar()->getRightButton());
    frames(2);
    // The date in the question is space 1's billing_expired, 2019-03-05, in the same form as the
    // editor's "Next Billing" row.
    EXPECT_TRUE(boxShows("Are you sure to unsubscribe this storage? It will expired at 03/05/19 once unsubscription"));
    clickBoxButton("Cancel");
    // Cancel closes the question and leaves the subscription alone. The button is pressed again
    // afterwards to show that the question can be asked a second time.
    EXPECT_EQ(session.size(), 0u);

    clickOn(screen()->getTopBar()->getRightButton());
    frames(2);
    clickBoxButton("OK");
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session.last().cmd, FRAME_CMD_STORAGE_CANCEL);
    EXPECT_EQ(session.last().payload, python("{'subscriptionId': 'sub-1'}"));
    EXPECT_TRUE(busy());
    deliver(FRAME_CMD_STORAGE_CANCEL, R"({"status":1})");
    // After the success an overlay may be up again, this time for the list request. It would be
    // wrong only if it were still there with no second request sent, and that is the combination
    // ruled out here.
    EXPECT_FALSE(busy() && session.size() < 2u);
    ASSERT_EQ(session.size(), 2u);
    EXPECT_EQ(session.last().cmd, FRAME_CMD_STORAGE_SPACES);
}

TEST_F(CloudStorageInputGLTest, ANameWithRoomBesideItsValueIsWholeAndALongerOneIsShortenedToItsRoom) {
    // These plans replace the fixture's for this test; the next SetUp() puts the usual ones back.
    AccountData::getInstance()->updatePlanInfo(R"json({"status":1,"list":[
      {"plan_id":"p30c","plan_name":"30 Days Video History(Const.)","plan_period":720},
      {"plan_id":"pfam","plan_name":"Family Pack Video History For Every Camera Of The House(Const.)",
       "plan_period":720}]})json");
    ASSERT_NO_FATAL_FAILURE(openScreen(R"({"status":1,"list":[{"id":1,"camera_id":0,"plan":"p30c"},)"
                                       R"({"id":2,"camera_id":504,"plan":"pfam"}]})"));
    const std::vector<UIEditCellButton*> shown = rows();
    ASSERT_EQ(shown.size(), 3u); // and Vault's encrypted storage
    EXPECT_EQ(shown[0]->getTextName(), "30 Days Video History(Const.)") << "it has the room: nothing is cut";
    const std::string cut = shown[1]->getTextName();
    // Where the name is cut depends on the measured width of the text, so the test looks for the
    // dots and not for an exact string. The row's getName() still has to hold the full name.
    EXPECT_NE(cut.find("..."), std::string::npos) << cut;
    EXPECT_EQ(shown[1]->getName(), "Family Pack Video History For Every Camera Of The House(Const.)");
    // The check runs over the uncut name too, since a name judged to have room must really end
    // before its value begins.
    for (UIEditCellButton* row : shown) {
        SCOPED_TRACE(row->getTextName());
        const Rect name = row->getNameText()->getBoundingBox();
        const Rect value = row->getValueText()->getBoundingBox();
        EXPECT_LT(name.getMaxX(), value.getMinX()) << "the name stays clear of the value";
    }
    screenshot("cloud-storage-whole-names");
}

TEST_F(CloudStorageInputGLTest, AFreeTrialShowsItsExpiryAndTheSpaceTypeAndOffersOnlyMatchingSerials) {
    ASSERT_NO_FATAL_FAILURE(openScreen());
    clickRow(2);
    ASSERT_EQ(screen()->getPageState(), CloudStorage::kEditorPage);
    EXPECT_FALSE(unsubscribeShown());
    // A free trial has no price or billing rows, so the editor shows five rows where a
    // subscription has seven. The last one takes its text from the space's sub_type, "ABC".
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Camera: |None", "Plan: |Free 24 HRs Video History(Const.)",
                                                     "Recording Type: |Continuous", "Expired: |Free trial",
                                                     "Type: |ABC"}));
    std::vector<std::string> offered;
    // The series has to match the whole part before the dash, so "ABC" takes ABC-123 but not
    // ABCD-1. Front door's ABC-1 would match as well, but space 1 holds that camera.
    for (const PopItemData& item : screen()->getCameraCell()->getPopItems()) {
        offered.push_back(item.key);
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"0", "502"})) << "ABC-123 only; ABCD-1 is another series";

    // The session is cleared so that the zero below covers the Back click. All four rows return
    // from the stored reply.
    session.clear();
    clickBack();
    EXPECT_EQ(screen()->getPageState(), CloudStorage::kListPage);
    EXPECT_EQ(session.size(), 0u) << "back rebuilds from the store without asking";
    EXPECT_EQ(rows().size(), 4u);
}

TEST_F(CloudStorageInputGLTest, BackFromTheListShowsTheBackViewAndRowsWithoutASpaceDoNothing) {
    // The back view is what Back on the list page returns to. It is named so that it can be found
    // in the scene afterwards.
    auto* back = ui::Layout::create();
    back->setName("settings page");
    back->setContentSize(WINSIZE);
    Node* page = shell::registry().cloudStoragePage(WINSIZE, back);
    ASSERT_NE(page, nullptr);
    static_cast<CloudStorage*>(page)->setBackView(nullptr);
    EXPECT_EQ(static_cast<CloudStorage*>(page)->getBackView(), back) << "null keeps the back view";
    // The page stands in a scene of its own here, outside the shell's middle pane, so Back has to
    // put the back view into the scene itself.
    Scene* alone = Scene::create();
    alone->addChild(page);
    director->replaceScene(alone);
    frames(3);
    deliver(FRAME_CMD_STORAGE_SPACES, kSpaces);
    // Calls the row handler directly with the list's last item. Its tag 0 belongs to no space, and
    // the list page has to stay.
    screen()->storageSpaceCallback(screen()->getListView()->getItems().back()); // a spacer, tag 0
    EXPECT_EQ(screen()->getPageState(), CloudStorage::kListPage);

    // A camera edit's success with no editor open releases nothing.
    session.clear();
    deliver(FRAME_CMD_CAMERA_EDIT, R"({"status":1})");
    EXPECT_EQ(session.size(), 0u);

    clickBack();
    EXPECT_EQ(scene()->getChildByName("settings page"), back);
}

TEST_F(CloudStorageInputGLTest, APurchaseGroupSpaceTakesAnyCloudCameraAndSavesOnlyAChange) {
    ASSERT_NO_FATAL_FAILURE(openScreen());
    clickRow(3);
    ASSERT_EQ(screen()->getPageState(), CloudStorage::kEditorPage);
    EXPECT_FALSE(unsubscribeShown());
    // The group's editor has no price, billing or expiry rows, since such a space is managed in
    // the store; the note checked below tells the user so.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Camera: |None", "Plan: |7 Days Video History",
                                                     "Recording Type: |Motion Alert", "Type: |Any Camera"}));
    EXPECT_TRUE(nodeShows(screen()->getListView(), "Please manage this subscription in an iOS device."));
    std::vector<std::string> offered;
    for (const PopItemData& item : screen()->getCameraCell()->getPopItems()) {
        offered.push_back(item.key);
    }
    // Not the "Mobile" rule: sized cameras that save to the cloud are taken too.
    EXPECT_EQ(offered, (std::vector<std::string>{"0", "502", "503", "505"}));
    screenshot("cloud-storage-group-editor");

    // Unlike the subscription's editor, this one stays silent when nothing was picked.
    clickSave();
    EXPECT_EQ(session.size(), 0u);
    EXPECT_EQ(box(), nullptr) << "no message without a pick";
    // The space's camera_id is already 0, so picking "None" asks for what is there. No request
    // goes out and no overlay is left waiting for an answer.
    screen()->getCameraCell()->setSelectPopItem("0");
    clickSave();
    EXPECT_EQ(session.size(), 0u) << "None on a space without a camera changes nothing";
    EXPECT_FALSE(busy());
    screen()->getCameraCell()->setSelectPopItem("503");
    clickSave();
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session.last().cmd, FRAME_CMD_STORAGE_BIND);
    EXPECT_EQ(session.last().payload, python("{'billingId': 3, 'cameraId': 503}"));
    EXPECT_TRUE(busy());
    deliver(FRAME_CMD_STORAGE_BIND, R"({"status":1})");
    EXPECT_EQ(session.last().cmd, FRAME_CMD_STORAGE_SPACES);
}

TEST_F(CloudStorageInputGLTest, AnEncryptedDeviceShowsThePlanInForceAndBothPeriodsEnds) {
    ASSERT_NO_FATAL_FAILURE(openScreen());
    clickRow(CloudStorage::kE2EERowTag);
    ASSERT_EQ(screen()->getPageState(), CloudStorage::kEditorPage);
    // The engine clock, 1700000000, lies between const_start (1690000000) and motion_start
    // (1709985600), so the continuous plan is the one named. It ends where the motion plan begins,
    // on 03/09/24, and the motion plan ends at 1720008000, on 07/03/24. Both times are noon UTC,
    // which keeps the dates the same in nearly every time zone.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Camera: |Vault", "Plan: |Encrypted 30 Days History(Const.)",
                                                     "Recording Type: |Continuous", "Subscription End: |03/09/24",
                                                     "Recording Type: |Motion Alert", "Subscription End: |07/03/24",
                                                     "Type: |E2E-1"}));
    screenshot("cloud-storage-e2ee-editor");
    clickSave();
    EXPECT_TRUE(boxShows("Camera information without modification."));
    EXPECT_EQ(session.size(), 0u) << "the camera row is inert: nothing changes";
    clickBoxButton("OK");

    // The switch behind it: on for a device whose storage is off; the edit's
    // success releases the camera's storage space, here none, so the list is asked.
    screen()->showE2EEEditStorageSpaceLayout("", "E2E-2");
    frames(2);
    EXPECT_EQ(rowTexts().front(), "Camera: |None") << "its storage is off";
    screen()->getCameraCell()->setSelectPopItem("505");
    clickSave();
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session.last().cmd, FRAME_CMD_CAMERA_EDIT);
    // The camera's parameters are a JSON text inside the JSON payload, so the request is parsed
    // and the inner text compared by itself. The serial number has to survive the edit, with
    // e2ee_storage and video_save_local added beside it.
    const MYJson::Value edit = QelUtils::getJsonFromString(session.last().payload);
    EXPECT_EQ(edit["cameraId"].asUInt(), 505u);
    EXPECT_EQ(edit["parameters"].asString(),
              python("{'serial_number': 'E2E-2', 'e2ee_storage': True, 'video_save_local': 0}"));
    // Writing the parsed request out again must give the same text, which shows that the outer
    // object is in the compact form too.
    EXPECT_EQ(session.last().payload, QelUtils::getFastString(edit));
    deliver(FRAME_CMD_CAMERA_EDIT, R"({"status":1})");
    ASSERT_EQ(session.size(), 2u);
    EXPECT_EQ(session.last().cmd, FRAME_CMD_STORAGE_SPACES);

    session.clear();
    screen()->showE2EEEditStorageSpaceLayout("", "E2E-1");
    screen()->getCameraCell()->setSelectPopItem("504");
    clickSave();
    // Vault already has encrypted storage on, so Save finds nothing to change and no camera edit
    // is sent.
    EXPECT_EQ(session.size(), 0u) << "already on: nothing to switch";
}

TEST_F(CloudStorageInputGLTest, ThePlanPageOffersPricedPlansAndAFailedPaymentEndsAtTheAbsentDropIn) {
    ASSERT_NO_FATAL_FAILURE(openScreen());
    screen()->showPayLayout();
    frames(2);
    ASSERT_EQ(screen()->getPageState(), CloudStorage::kPurchasePage);
    std::vector<std::string> offered;
    for (const PopItemData& item : screen()->getPlanCell()->getPopItems()) {
        offered.push_back(item.key);
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"norvale_7d", "norvale_e2ee_const"})) << "plans priced 0 are not offered";
    // Called directly with no plan chosen. It must return before asking anything, as there is no
    // plan to name in the question.
    screen()->payNowCallback(nullptr);
    EXPECT_EQ(box(), nullptr) << "no plan chosen: nothing";
    screen()->getPlanCell()->setSelectPopItem("norvale_7d");
    // Setting the pick does not fill the other cells, so the handler is called by hand as well. It
    // looks the plan up and writes its price, billing cycle and total.
    screen()->selectStorageSpace(screen()->getPlanCell());
    frames(2);
    EXPECT_EQ(screen()->getPriceCell()->getTextValue(), "USD 4.99/Camera/Month");
    EXPECT_EQ(screen()->getBillingCycleCell()->getTextValue(), "Monthly");
    EXPECT_EQ(screen()->getTotalAmountCell()->getTextValue(), "USD 9.98");
    screenshot("cloud-storage-plan-page");

    screen()->getListView()->jumpToBottom();
    frames(2);
    clickOn(findInTree<BottomButton>(screen()->getListView())->getRightButton());
    frames(2);
    // The question names the amount (9.98), which is what will be paid, and not the price per
    // camera (4.99).
    EXPECT_TRUE(boxShows("Are you sure you want to spend USD 9.98 for the 7 Days Video History"));
    clickBoxButton("OK");
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session.last().cmd, FRAME_CMD_PLAN_PAY);
    EXPECT_EQ(session.last().payload, python("{'planId': 'norvale_7d'}"));
    EXPECT_TRUE(busy());

    clickBack(); // the page goes; the plan is kept for the card payment
    // A declined payment does not end in an error box. The page goes on to ask for a client token
    // for the same plan, although Back has already closed the plan page. This is why the chosen
    // plan has to outlive the cells it was picked from.
    deliver(FRAME_CMD_PLAN_PAY, R"({"status":0,"message":"Declined"})");
    ASSERT_EQ(session.size(), 2u);
    EXPECT_EQ(session.last().cmd, FRAME_CMD_PAY_CLIENT_TOKEN);
    EXPECT_EQ(session.last().payload, python("{'customer_id': '', 'planId': 'norvale_7d'}"));
    EXPECT_TRUE(screen()->showsDropInOnToken());
    // The token is stored in the account and the chain ends there: no further request follows, and
    // the overlay has to be taken down all the same.
    deliver(FRAME_CMD_PAY_CLIENT_TOKEN, R"({"status":1,"client_token":"tok-1"})");
    EXPECT_EQ(AccountData::getInstance()->getPayToken(), "tok-1");
    EXPECT_FALSE(busy()) << "the absent drop-in leaves no overlay";
    EXPECT_EQ(session.size(), 2u);

    // A later bind reply is still handled: nothing is pending.
    deliver(FRAME_CMD_STORAGE_BIND, R"({"status":1})");
    EXPECT_EQ(session.last().cmd, FRAME_CMD_STORAGE_SPACES);
    // The token lives in the shared account object, so it is cleared for the tests that follow.
    AccountData::getInstance()->setPayToken("");
}

TEST_F(CloudStorageInputGLTest, PayNowForAPlanThatHasVanishedIsRefused) {
    ASSERT_NO_FATAL_FAILURE(openScreen());
    screen()->showPayLayout();
    screen()->getPlanCell()->setSelectPopItem("norvale_e2ee_const");
    // The plan list changes between the pick and the payment. Pay Now has to look the plan up
    // again by its id, and when it is gone it says so and sends nothing.
    AccountData::getInstance()->updatePlanInfo(R"({"status":1,"list":[{"plan_id":"norvale_7d","plan_name":"7 Days","price":4.99,"amount":9.98,"currency":"USD"}]})");
    screen()->payNowCallback(nullptr);
    frames(2);
    EXPECT_TRUE(boxShows("Oops! Please Try Again."));
    EXPECT_EQ(session.size(), 0u);
    AccountData::getInstance()->updatePlanInfo(kPlans);
}

TEST_F(CloudStorageInputGLTest, ThePurchaseGroupPageHasNoProductsHereAndPayNowDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(openScreen());
    screen()->showIosPayLayout();
    frames(2);
    EXPECT_EQ(screen()->getPageState(), CloudStorage::kPurchasePage);
    // Plan and price stay blank because there is no product to show, while the renewal row has its
    // fixed text.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Plan: |", "Price: |", "Renew: |Auto"}));
    screenshot("cloud-storage-group-purchase-page");
    // With no product to buy, the callback must return without an overlay or a pending purchase,
    // since no answer would come to end either of them.
    screen()->iosPayNowCallback(nullptr);
    frames(2);
    EXPECT_FALSE(busy());
    EXPECT_FALSE(screen()->isStorePurchasePending());
    EXPECT_EQ(session.size(), 0u);
    clickBack();
    EXPECT_EQ(screen()->getPageState(), CloudStorage::kListPage);
}

// The browser's hand-back reaches the screen over this user's socket in a
// runtime directory of the test's own.
class CloudStorageDriveInputGLTest : public CloudStorageInputGLTest {
protected:
    // The directory and the server address are set before the base fixture builds the window and
    // scene, so whatever starts there already sees the test's own values.
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime = old != nullptr;
        // The value is copied because setenv may change or free the text that getenv pointed to.
        savedRuntime = old != nullptr ? old : "";
        const std::string runtime = home.file("run");
        // A runtime directory has to be open to its owner alone, hence mode 0700.
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        savedWebServer = WEBSERVERIP;
        WEBSERVERIP = ""; // no http address: the browser is not started
        CloudStorageInputGLTest::SetUp();
    }
    void TearDown() override {
        // The window and its page go first, while the runtime directory they used is still the one
        // in the environment. Only then are the saved values put back.
        CloudStorageInputGLTest::TearDown();
        WEBSERVERIP = savedWebServer;
        oauthInfo.clear();
        // An unset variable and an empty one are different states, so hadRuntime remembers which
        // it was and the variable is removed again if it was not there.
        if (hadRuntime) {
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    // Starts the authorisation and makes sure the wait is armed, which is the condition for a
    // hand-back to be read. It is used again for each case, as a finished wait has to be started
    // anew.
    void startWait() {
        screen()->googleDriveOauth();
        frames(1);
        ASSERT_TRUE(screen()->isWaitingOauth());
    }

    TempHome home;
    bool hadRuntime = false;
    std::string savedRuntime;
    std::string savedWebServer;
};

TEST_F(CloudStorageDriveInputGLTest, TheAuthorisationAddressCarriesTheAccountId) {
    AccountData::getInstance()->setAccountId(1234);
    ASSERT_NO_FATAL_FAILURE(openScreen());
    // The stub takes the place of the browser and writes down the address it was given. It has to
    // stand before the wait starts, because the address is opened at that moment.
    const settingstest::BrowserStub browser(home, home.file("opened"));
    // Overrides the empty address from SetUp(), so here the browser is started. TearDown()
    // restores the saved one.
    WEBSERVERIP = "https://web.example.test";
    ASSERT_NO_FATAL_FAILURE(startWait());
    EXPECT_EQ(browser.recorded(), settingstest::BrowserStub::opened("https://web.example.test/auth/google?state=1234"));
    // Nothing comes back: after 15 seconds the wait ends in "Oauth Failed".
    idle(16);
    EXPECT_FALSE(screen()->isWaitingOauth());
    EXPECT_TRUE(boxShows("Oauth Failed"));
    // forward() returns false when no listener takes the text, so this shows that the socket was
    // closed when the wait ran out.
    EXPECT_FALSE(signin::OauthHandBack::forward("type=a&uuid=b")) << "nobody listens after the wait";
    AccountData::getInstance()->setAccountId(0);
}

TEST_F(CloudStorageDriveInputGLTest, HandBacksAreReadOnlyWhileTheWaitIsArmed) {
    ASSERT_NO_FATAL_FAILURE(openScreen());
    // A hand-back succeeds when it brings both a type and a uuid. "type=" gives an empty type and
    // fails; "type" without the sign gives none and fails in the same way. A repeated key does no
    // harm, since "type=a&type=c" still leaves a type.
    struct Case {
        const char* handBack;
        bool failed;
    } cases[] = {
        {"type=a&uuid=b", false},
        {"type=&uuid=b", true},
        {"type&uuid=b", true},          // a part without "=" is skipped
        {"type=a&type=c&uuid=b", false},
    };
    for (const Case& c : cases) {
        // A box left from the case before would make the "Oauth Failed" check pass for the wrong
        // reason, so it is closed first.
        hideMessageBox();
        frames(1);
        ASSERT_NO_FATAL_FAILURE(startWait());
        ASSERT_TRUE(signin::OauthHandBack::forward(c.handBack)) << c.handBack;
        frames(3);
        EXPECT_FALSE(screen()->isWaitingOauth()) << c.handBack;
        EXPECT_EQ(boxShows("Oauth Failed"), c.failed) << c.handBack;
        // The values received are kept in a global, which has to be emptied once read so that the
        // next wait does not find them there.
        EXPECT_TRUE(oauthInfo.empty()) << c.handBack;
    }

    // The page leaves while waiting: its listener goes with it.
    hideMessageBox();
    ASSERT_NO_FATAL_FAILURE(startWait());
    // Another page takes over the middle pane while the wait is still armed. If the listener
    // outlived the page, a late hand-back would reach an object that is gone.
    LoadMiddlePart(ui::Layout::create(), "Other", "Other", true);
    frames(3);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_FALSE(signin::OauthHandBack::forward("type=a&uuid=b")) << "nobody listens";
}

// The full-window link page, opened on an address no browser takes (so
// the page counts itself back in the window at once), the window's focus
// played by the test.
class GoogleDriveOauthInputGLTest : public CloudStorageDriveInputGLTest {
protected:
    void SetUp() override {
        CloudStorageDriveInputGLTest::SetUp();
        // The function reads a member of this fixture, so it must not stay registered after the
        // test. The savedFocus member keeps the one that was there before.
        OauthLogin::s_windowFocused = [this] { return focused; };
    }
    GoogleDriveOauth* page() const {
        return findInTree<GoogleDriveOauth>(scene(), [](GoogleDriveOauth* found) { return found->isRunning(); });
    }
    void openPage() {
        // "drive-link" is not an address a browser can open, so the page takes itself to be back
        // in the window straight away. The session is cleared after the page is up, so later
        // counts leave out what its entry sent.
        director->replaceScene(GoogleDriveOauth::createScene("drive-link"));
        frames(3);
        session.clear();
        ASSERT_NE(page(), nullptr);
        ASSERT_TRUE(page()->isListening());
    }
    // Counts overlays where busy() only finds one. Two of them stacked would share the name, and
    // closing one would leave the page blocked by the other.
    int overlays() const {
        int count = 0;
        for (Node* child : scene()->getChildren()) {
            count += child->getName() == "loading" ? 1 : 0;
        }
        return count;
    }
    bool tryAgainShown() const {
        return page()->tryAgainButton()->isVisible() && page()->tryAgainButton()->isEnabled();
    }

    bool focused = true;
    // A member is built before SetUp() runs, so this holds the function from before the test put
    // its own in place.
    ScopedRegistration<std::function<bool()>> savedFocus{OauthLogin::s_windowFocused};
};

TEST_F(GoogleDriveOauthInputGLTest, BackWithoutAResultSaysOauthFailedAndALateHandBackStillSwitches) {
    // The capture begins before the page opens, because the line about the address is logged while
    // it opens.
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(openPage());
    EXPECT_EQ(page()->url(), "drive-link");
    EXPECT_TRUE(log.contains("GoogleDriveOauth: the authorisation cannot open drive-link"));
    EXPECT_EQ(overlays(), 1);
    EXPECT_TRUE(page()->loadingText()->isVisible());
    EXPECT_FALSE(page()->tryAgainButton()->isVisible());
    screenshot("google-drive-waiting");

    // While the browser has the focus the page waits, however long.
    focused = false;
    runFor(5);
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(overlays(), 1);
    // Back in the window: more than a second later, "Oauth Failed".
    focused = true;
    // The page gives a hand-back a moment to arrive after the focus returns. One second in there
    // is no box yet; after 2.5 seconds in all there is.
    runFor(1);
    EXPECT_EQ(box(), nullptr);
    runFor(1.5f);
    EXPECT_TRUE(boxShows("Oauth Failed"));
    EXPECT_EQ(overlays(), 0);
    EXPECT_FALSE(page()->tryAgainButton()->isVisible()) << "no Try Again after Oauth Failed";
    EXPECT_FALSE(page()->watchesForeground());
    hideMessageBox();
    frames(1);

    // A hand-back after that is still read, and with both values the link
    // moves to the registration server.
    ASSERT_TRUE(signin::OauthHandBack::forward("state=9&type=google&uuid=u-1"));
    frames(3);
    EXPECT_EQ(page()->type(), "google");
    EXPECT_EQ(page()->uuid(), "u-1");
    EXPECT_TRUE(oauthInfo.empty());
    EXPECT_TRUE(log.contains("GoogleDriveOauth:tryNetWork"));
    // The link was not on the registration server, so the switch is counted as a change of server.
    // The machine then waits for a sign-in under a single overlay.
    EXPECT_EQ(session.registerServerChanges(), 1);
    EXPECT_EQ(page()->machine().state(), signin::RetryMachine::State::WaitingForSignIn);
    EXPECT_EQ(overlays(), 1);
    EXPECT_EQ(session.size(), 0u) << "nothing carries the values on";
    // Nothing completes the link: 30 seconds on, Try Again.
    idle(31);
    EXPECT_TRUE(boxShows("Oops! Please Try Again."));
    EXPECT_TRUE(tryAgainShown());
    EXPECT_FALSE(page()->loadingText()->isVisible());
    EXPECT_EQ(overlays(), 0);
    screenshot("google-drive-try-again");
}

TEST_F(GoogleDriveOauthInputGLTest, ThePageOpensItsAddressAndWaitsWhileTheBrowserHasTheFocus) {
    // With a stub that takes the address the page does not count itself back at once; it depends
    // on the focus played by the test.
    const settingstest::BrowserStub browser(home, home.file("opened"));
    director->replaceScene(GoogleDriveOauth::createScene("https://web.example.test/auth/google?state=7"));
    frames(3);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(browser.recorded(), settingstest::BrowserStub::opened("https://web.example.test/auth/google?state=7"));
    focused = false;
    runFor(5);
    EXPECT_EQ(box(), nullptr);
    focused = true;
    // Well past the second the page allows after the focus returns, so the failure must be on show
    // by now, with no overlay left behind it.
    runFor(2.5f);
    EXPECT_TRUE(boxShows("Oauth Failed"));
    EXPECT_EQ(overlays(), 0);
}

TEST_F(GoogleDriveOauthInputGLTest, AnEarlyResultReplacesTheEntryOverlaySoNoneIsLeftOverTryAgain) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    session.setRegisterServer(true); // already there: the link reconnects in place
    // The result comes while the entry overlay is still up and nothing has failed. The switch has
    // to replace that overlay: adding its own on top would leave two, and one would remain over
    // Try Again.
    ASSERT_TRUE(signin::OauthHandBack::forward("type=google&type=drive&uuid=u-2"));
    frames(3);
    EXPECT_EQ(page()->type(), "drive") << "the later type wins";
    EXPECT_FALSE(page()->watchesForeground()) << "the result ends the foreground watch";
    EXPECT_EQ(overlays(), 1) << "the switch's overlay in place of the entry's";
    // Being on the registration server already, the link is only connected again, so the reconnect
    // counter moves and the server counter does not.
    EXPECT_EQ(session.reconnects(), 1);
    EXPECT_EQ(session.registerServerChanges(), 0);
    idle(31);
    EXPECT_TRUE(tryAgainShown());
    EXPECT_EQ(overlays(), 0);
}

TEST_F(GoogleDriveOauthInputGLTest, AnIncompleteResultFailsAndTryAgainWaitsForTheLink) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    // An empty type is an incomplete result, so the page reports the failure and leaves the link
    // where it is. It still listens, which the next hand-back relies on.
    ASSERT_TRUE(signin::OauthHandBack::forward("type=&uuid=u-3"));
    frames(3);
    EXPECT_TRUE(boxShows("Oauth Failed"));
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(session.registerServerChanges(), 0);
    hideMessageBox();
    frames(1);

    // A complete one while the link is down: Try Again at once, no box.
    session.setLinked(false);
    ASSERT_TRUE(signin::OauthHandBack::forward("type=google&uuid=u-3"));
    frames(3);
    EXPECT_EQ(box(), nullptr);
    EXPECT_TRUE(tryAgainShown());
    EXPECT_EQ(overlays(), 0);
    // Try Again waits for the link under one overlay, then switches.
    clickOn(page()->tryAgainButton());
    frames(2);
    EXPECT_EQ(page()->machine().state(), signin::RetryMachine::State::WaitingForLink);
    EXPECT_EQ(overlays(), 1);
    EXPECT_FALSE(page()->tryAgainButton()->isVisible());
    // The link coming back is all the machine waits for. It moves on to the sign-in by itself,
    // without another click, and keeps the one overlay.
    session.setLinked(true);
    frames(2);
    EXPECT_EQ(page()->machine().state(), signin::RetryMachine::State::WaitingForSignIn);
    EXPECT_EQ(session.registerServerChanges(), 1);
    EXPECT_EQ(overlays(), 1);

    // Leaving the page stops its listener.
    director->replaceScene(Scene::create());
    frames(3);
    EXPECT_FALSE(signin::OauthHandBack::forward("type=google&uuid=u-3"));
}

// The screen against the fake back end's storage: every request the screen
// sends is answered by the back end's own storage service, and its replies
// and pushes come through the bus as the link delivers them.
const char* const kBackendAccount = R"json({
  "cameras":[
    {"id":501,"name":"Front door","type":1,"parameters":"{\"cameraVideoSizes\":[1],\"serial_number\":\"ABC-1\"}"},
    {"id":502,"name":"Garage","type":1,"parameters":"{\"cameraVideoSizes\":[1],\"serial_number\":\"ABC-123\"}"}],
  "storageSpaces":[{"id":8,"camera_id":0,"plan":"norvale_7d","type":"General","active":1,
                    "billing_expired":"2030-01-05T00:00:00","subscription_id":"sub-8"}],
  "purchaseGroups":[{"id":9,"camera_id":0,"plan":"norvale_7d","type":"General","active":1,
                     "billing_expired":"2030-02-01T00:00:00","group_id":"A","product_id":"store.7d"}],
  "e2eeSpaces":[{"DID":"E2E-1","const_start":1690000000,"const_plan_id":"norvale_e2ee_const",
                 "motion_start":1709985600,"motion_plan_id":"norvale_7d","end":1720008000}],
  "plans":[{"plan_id":"norvale_7d","plan_name":"7 Days Video History","plan_period":168,
            "billing_circle":"Monthly","price":4.99,"amount":9.98,"currency":"USD"},
           {"plan_id":"norvale_e2ee_const","plan_name":"Encrypted 30 Days History(Const.)","plan_period":720,
            "billing_circle":"Monthly","price":2.5,"amount":2.5,"currency":"USD"}]})json";

class CloudStorageBackendInputGLTest : public CloudStorageInputGLTest {
protected:
    void SetUp() override {
        // The base fixture fills the account with its own plans and devices first. The calls below
        // then overwrite them with what the back end holds, so the order matters.
        CloudStorageInputGLTest::SetUp();
        ASSERT_TRUE(backend().loadAccount(kBackendAccount));
        session.replyWith([this](const RecordingSession::Frame& sent) -> std::optional<std::string> {
            Json::Value pushed;
            const Json::Value answer =
                backend().answerStorageRequest(sent.cmd, fakeserver::parseJson(sent.payload), &pushed);
            // A null answer means that the storage service has nothing to say to this command, and
            // returning nullopt leaves the request unanswered.
            if (answer.isNull()) {
                return std::nullopt;
            }
            if (pushed.isNull()) {
                return fakeserver::compactJson(answer);
            }
            // The store's result follows the answer: both go out here, in
            // that order.
            session.push(sent.cmd, fakeserver::compactJson(answer), FRAME_CMD_RES, 0, 1);
            session.push(FRAME_CMD_STORE_PURCHASE, fakeserver::compactJson(pushed), FRAME_CMD_RES, 0, 2);
            return std::nullopt;
        });
        // The encrypted storage as the sign-in's request for it brings it.
        Json::Value none;
        AccountData::getInstance()->updateE2EEStorageSpaceList(
            fakeserver::compactJson(backend().answerStorageRequest(FRAME_CMD_E2EE_LIST, Json::Value(), &none)));
        // And the plan list (135) as the back end answers it.
        Json::Value plans;
        ASSERT_TRUE(fakeserver::answerPlanList(backend().currentAccount(), plans));
        AccountData::getInstance()->updatePlanInfo(fakeserver::compactJson(plans));
    }
    void TearDown() override {
        // The reply function refers to this fixture, so it is removed before anything else is
        // taken down. The account and payment values set by the test are reset after it, as they
        // live in shared objects.
        session.replyWith(nullptr);
        backend().setAccount(fakeserver::Account());
        AccountData::getInstance()->updatePlanInfo(kPlans);
        AccountData::getInstance()->setPayToken("");
        AccountData::getInstance()->setPaymentNonce("");
        AccountData::getInstance()->setPaymentType("");
        CloudStorageInputGLTest::TearDown();
    }
    // Hands out the replies the recording session queued on the bus, and the
    // replies to what those replies sent on: frames stepped, no waiting.
    void deliverReplies() {
        // Each round can set off the next: a change's reply makes the page ask for the list, and
        // that reply is queued for the round after. Four rounds cover the longest chain used here.
        for (int round = 0; round < 4; ++round) {
            session.drain();
            frames(2);
        }
    }
    void open() {
        LoadMiddlePart(shell::registry().cloudStoragePage(WINSIZE, nullptr), "CloudStorage", "Cloud Storage", true);
        frames(3);
        ASSERT_NE(screen(), nullptr);
        deliverReplies();
        ASSERT_EQ(screen()->getPageState(), CloudStorage::kListPage);
    }
    // The commands as decimal text, so that a mismatch prints as readable numbers and a whole
    // exchange can be compared at once, order included.
    std::vector<std::string> sentCommands() const {
        std::vector<std::string> sent;
        for (const RecordingSession::Frame& frame : session.frames()) {
            sent.push_back(std::to_string(frame.cmd));
        }
        return sent;
    }
    // Pay Now on the plan page for the plan, confirmed.
    void payFor(const std::string& planId) {
        screen()->showPayLayout();
        frames(2);
        screen()->getPlanCell()->setSelectPopItem(planId);
        screen()->selectStorageSpace(screen()->getPlanCell());
        screen()->getListView()->jumpToBottom();
        frames(2);
        clickOn(findInTree<BottomButton>(screen()->getListView())->getRightButton());
        frames(2);
        clickBoxButton("OK");
    }
};

TEST_F(CloudStorageBackendInputGLTest, SpacesAreAttachedCancelledAndBoughtAsTheBackEndKeepsThem) {
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"7 Days Video History|None", "7 Days Video History|None",
                                                     "Encrypted 30 Days ...(Const.)|Vault"}))
        << "the space, the purchase group's space, the encrypted device";

    // The editor attaches Garage; the refreshed list shows it.
    clickRow(8);
    screen()->getCameraCell()->setSelectPopItem("502");
    clickSave();
    deliverReplies();
    // The row shows what the refreshed list brought, and the next line looks at the back end's own
    // account. Together they show that the change was kept there and not just drawn.
    EXPECT_EQ(rowTexts()[0], "7 Days Video History|Garage");
    EXPECT_EQ(backend().currentAccount().storageSpaces[0]["camera_id"].asUInt(), 502u);

    // The purchase group's space takes Front door.
    clickRow(9);
    screen()->getCameraCell()->setSelectPopItem("501");
    clickSave();
    deliverReplies();
    EXPECT_EQ(rowTexts()[1], "7 Days Video History|Front door");

    // Unsubscribe: the space runs on, and its editor says when it ends.
    clickRow(8);
    clickOn(screen()->getTopBar()->getRightButton());
    frames(2);
    clickBoxButton("OK");
    deliverReplies();
    clickRow(8);
    EXPECT_FALSE(unsubscribeShown());
    // The sixth row, which showed "Next Billing" while a subscription was running, now gives its
    // end: 2030-01-05 becomes 01/05/30. The space stays in the list until then.
    EXPECT_EQ(rowTexts()[5], "Subscription End: |01/05/30");
    clickBack();

    // A paid plan: a new space, then the store's result asks again.
    session.clear();
    ASSERT_NO_FATAL_FAILURE(payFor("norvale_7d"));
    deliverReplies();
    // 134 is the payment. The first 131 follows its answer and the second follows the store's
    // result pushed after it, so asking for the list twice is the expected course.
    EXPECT_EQ(sentCommands(), (std::vector<std::string>{"134", "131", "131"}));
    EXPECT_EQ(screen()->getPageState(), CloudStorage::kListPage);
    EXPECT_EQ(rows().size(), 4u) << "the bought space joins the list";
    EXPECT_FALSE(busy());

    // A declined payment turns to the card: the back end's token reaches the
    // store and the chain stops at the absent drop-in.
    fakeserver::Account declined = backend().currentAccount();
    declined.payment = 0;
    backend().setAccount(declined);
    session.clear();
    ASSERT_NO_FATAL_FAILURE(payFor("norvale_7d"));
    deliverReplies();
    // The refused payment leads to the token request and nothing more. No list is asked for, since
    // nothing was bought.
    EXPECT_EQ(sentCommands(), (std::vector<std::string>{"134", "128"}));
    EXPECT_EQ(AccountData::getInstance()->getPayToken(), "fake-client-token-norvale_7d");
    EXPECT_FALSE(busy());
    // A drop-in elsewhere would leave its nonce: the card payment buys the space.
    AccountData::getInstance()->setPaymentNonce("nonce-1");
    AccountData::getInstance()->setPaymentType("card");
    // The nonce and the payment type are put into the account by hand, and updateState() is what
    // makes the screen notice them and send the card payment.
    screen()->updateState();
    deliverReplies();
    EXPECT_EQ(sentCommands(), (std::vector<std::string>{"134", "128", "129", "131", "131"}));
    // The first space and two bought ones. The group's space is not counted here, as the back end
    // keeps it in a list of its own.
    EXPECT_EQ(backend().currentAccount().storageSpaces.size(), 3u);
    EXPECT_FALSE(busy());
    screenshot("cloud-storage-bought");
}

// The screen's changes with their answers lost (tests/support/LostAnswer.h):
// once signed in again the screen reads the storage list (or, for the
// encrypted-storage switch, the camera list) and shows what the server
// holds, saying the change failed only when it was not made; nothing is sent
// twice. The server here keeps both lists and carries the change out or not.
class CloudStorageLostAnswerInputGLTest : public CloudStorageInputGLTest {
protected:
    void SetUp() override {
        CloudStorageInputGLTest::SetUp();
        // The server's lists begin equal to what the client was given, so a difference seen later
        // comes from a change that was carried out.
        spaces = QelUtils::getJsonFromString(kSpaces)["list"];
        for (const strTag_Camera_Info& camera : AccountData::getInstance()->getCameraList()) {
            cameras.append(QelUtils::getJsonFromString(camera.json));
        }
    }
    void TearDown() override {
        // The reply function uses the lists of this fixture, so it goes before they do.
        session.replyWith(nullptr);
        CloudStorageInputGLTest::TearDown();
    }

    // One change to run through the table of lost answers. The press has to send exactly one
    // request of the given command. carryOut changes the fixture's lists as a server would, and
    // expectShown checks the page after a read-back that found the change made.
    struct Change {
        uint8_t cmd;
        std::function<void()> press;                              // from the list page to the change sent
        std::function<void(const MYJson::Value& request)> carryOut; // on the server's lists
        std::function<void()> expectShown;                        // the page once the change is read as made
    };

    lostanswer::Page page() {
        return lostanswer::onTheRunningScene(
            session, [this](double seconds) { idle(seconds); }, [this] { frame(); });
    }
    void answerAsTheServer(bool carriedOut, const Change& change) {
        // The change is captured by value, because the function stays installed after the caller's
        // object may be gone. Each command is recorded before it is decided whether to answer, so
        // requests left unanswered count as well.
        session.replyWith([this, carriedOut, change](const RecordingSession::Frame& sent) -> std::optional<std::string> {
            asked.push_back(sent.cmd);
            MYJson::Value answer(MYJson::objectValue);
            answer["status"] = 1;
            // Lets a test lose a chosen number of list reads while the rest are answered. A count
            // of 1 swallows the next read only.
            if (sent.cmd == FRAME_CMD_STORAGE_SPACES && unansweredReads > 0) {
                --unansweredReads;
                return std::nullopt;
            }
            if (sent.cmd == FRAME_CMD_STORAGE_SPACES) {
                answer["list"] = spaces;
                return QelUtils::getFastString(answer);
            }
            if (sent.cmd == FRAME_CMD_CAMERA_LIST) {
                answer["list"] = cameras;
                return QelUtils::getFastString(answer);
            }
            // The server may carry the change out and still not answer. This gives the two
            // situations the page cannot tell apart until it reads the list back.
            if (sent.cmd == change.cmd && carriedOut) {
                change.carryOut(QelUtils::getJsonFromString(sent.payload));
            }
            return std::nullopt; // the change's answer goes with the connection, or never comes
        });
    }
    void openOnTheList() {
        LoadMiddlePart(shell::registry().cloudStoragePage(WINSIZE, nullptr), "CloudStorage", "Cloud Storage", true);
        // The replies come from the installed function, so a few rounds of draining are enough to
        // get from the page's first request to its finished list.
        for (int round = 0; round < 3; ++round) {
            session.drain();
            frames(2);
        }
        ASSERT_NE(screen(), nullptr);
        ASSERT_EQ(screen()->getPageState(), CloudStorage::kListPage);
    }
    void runTable(const Change& change) {
        // Copies of both lists, put back before each case; otherwise a change carried out in one
        // case would already be there in the next.
        const MYJson::Value spacesAtFirst = spaces;
        const MYJson::Value camerasAtFirst = cameras;
        for (const lostanswer::Case& c : lostanswer::kCases) {
            SCOPED_TRACE(c.name);
            spaces = spacesAtFirst;
            cameras = camerasAtFirst;
            AccountData::getInstance()->setCameraList(camerasAtFirst); // as a read-back before left it
            answerAsTheServer(c.carriedOut, change);
            lostanswer::enterNewConnection(session);
            ASSERT_NO_FATAL_FAILURE(openOnTheList());
            // Cleared once the page is open, so asked[0] is the change itself and asked[1] the
            // read that follows the loss.
            asked.clear();
            ASSERT_NO_FATAL_FAILURE(change.press());
            ASSERT_EQ(asked, std::vector<uint8_t>{change.cmd});
            ASSERT_TRUE(busy());
            // Kept because the changes start from different pages, an editor or the plan page, and
            // a change that was not made must leave the user on that one.
            const int pageState = screen()->getPageState();

            lostanswer::loseTheAnswer(c, session, page());

            ASSERT_GE(asked.size(), 2u);
            // The encrypted storage switch is part of a camera's parameters, so only the camera
            // list can tell whether it was made. The other changes show in the storage list.
            EXPECT_EQ(asked[1], change.cmd == FRAME_CMD_CAMERA_EDIT ? FRAME_CMD_CAMERA_LIST : FRAME_CMD_STORAGE_SPACES)
                << "the list read back";
            // Repeating the request could pay or cancel twice, so the page has to find out by
            // reading and may not send the change again by itself.
            EXPECT_EQ(std::count(asked.begin(), asked.end(), change.cmd), 1) << "nothing sent again";
            if (c.carriedOut) {
                EXPECT_EQ(box(), nullptr) << "no word of failure";
                EXPECT_EQ(screen()->getPageState(), CloudStorage::kListPage) << "as after its success";
                change.expectShown();
            } else {
                EXPECT_EQ(screen()->getPageState(), pageState) << "the page stays";
                EXPECT_TRUE(boxShows(text(kTextOopsTryAgain))) << "the server has just answered";
                clickBoxButton("OK");
            }
        }
    }
    // Pay Now on the plan page for 7 Days, confirmed.
    void payForSevenDays() {
        payForSevenDaysPage();
        clickPayNow();
        clickBoxButton("OK");
    }
    // The plan page with 7 Days chosen.
    void payForSevenDaysPage() {
        screen()->showPayLayout();
        frames(2);
        screen()->getPlanCell()->setSelectPopItem("norvale_7d");
        screen()->selectStorageSpace(screen()->getPlanCell());
    }
    // Pay Now for 7 Days, the server buying a space of the plan when it
    // carries the payment out.
    Change purchase() {
        // The server's side adds a fourth space without a camera, taking the plan from the
        // request. With the three spaces there at first and Vault's device, this makes the five
        // rows expected.
        return {FRAME_CMD_PLAN_PAY, [this] { payForSevenDays(); },
                [this](const MYJson::Value& request) {
                    MYJson::Value bought(MYJson::objectValue);
                    bought["id"] = 4;
                    bought["camera_id"] = 0;
                    bought["plan"] = request["planId"];
                    bought["active"] = 1;
                    bought["subscription_id"] = "sub-4";
                    spaces.append(bought);
                },
                [this] { EXPECT_EQ(rows().size(), 5u) << "the bought space joins the list"; }};
    }
    // A purchase on the list as it was at first whose answer, and then the
    // read-back at its time-out, go unanswered while the link holds: the
    // page takes presses again, nothing told of it.
    void loseThePurchaseAndItsReadBack(bool carriedOut, const MYJson::Value& spacesAtFirst) {
        // The server's list goes back to its first state, so a purchase from an earlier case
        // cannot be taken for this one. The reply function is then told whether this purchase is
        // made.
        spaces = spacesAtFirst;
        answerAsTheServer(carriedOut, purchase());
        lostanswer::enterNewConnection(session);
        ASSERT_NO_FATAL_FAILURE(openOnTheList());
        asked.clear();
        ASSERT_NO_FATAL_FAILURE(payForSevenDays());
        ASSERT_EQ(asked, std::vector<uint8_t>{FRAME_CMD_PLAN_PAY});
        // Set only after the page has opened, since opening reads the list too and that read has
        // to be answered.
        unansweredReads = 1;
        page().wait(lostanswer::kPastTheAsk); // no answer: read back at once, the link signed in
        ASSERT_EQ(asked, (std::vector<uint8_t>{FRAME_CMD_PLAN_PAY, FRAME_CMD_STORAGE_SPACES}));
        page().wait(60);
        // The overlay may be gone by now while the read-back is still out. The click therefore
        // reaches the button, and it is the page itself that has to refuse it.
        clickPayNow();
        EXPECT_EQ(box(), nullptr) << "while the read-back is out: refused under the checking sign, without a word";
        page().wait(60.5); // the read-back's own time
        ASSERT_FALSE(busy());
        ASSERT_EQ(box(), nullptr) << "nothing told of the purchase";
    }
    // Pay Now again for 7 Days, its question answered OK.
    void payAgain() {
        // The press has to get as far as its question, which shows that the page no longer refuses
        // payments. What follows depends on the OK given at the end.
        clickPayNow();
        EXPECT_FALSE(boxShows(text(kTextCannotConnect))) << "the press is taken";
        ASSERT_TRUE(boxShows("Are you sure you want to spend"));
        screenshot("cloud-storage-pay-again-question");
        clickBoxButton("OK");
    }
    // After the read at the press: made, nothing paid again and the list
    // shown with the bought space; not made, paid once more under its
    // overlay, which its answer takes down.
    void expectPaidOnce(bool carriedOut) {
        for (int round = 0; round < 3; ++round) {
            page().wait(0.25);
        }
        EXPECT_FALSE(boxShows(text(kTextCannotConnect)));
        // The record still holds the first payment, so one payment in all means that none was
        // added, and two means that the first was found missing and paid once more.
        EXPECT_EQ(std::count(asked.begin(), asked.end(), FRAME_CMD_PLAN_PAY), carriedOut ? 1 : 2) << "paid once";
        ASSERT_FALSE(asked.empty());
        if (carriedOut) {
            EXPECT_EQ(box(), nullptr);
            EXPECT_EQ(screen()->getPageState(), CloudStorage::kListPage) << "shown as paid";
            purchase().expectShown();
            return;
        }
        EXPECT_EQ(asked.back(), FRAME_CMD_PLAN_PAY) << "after the read";
        EXPECT_TRUE(busy()) << "under its overlay";
        // A second way to pay is tried while the payment is out. The last command must still be
        // the plan payment, or the user could be charged by both.
        screen()->payputNoce(0); // a card payment's nonce meanwhile
        frames(2);
        EXPECT_EQ(asked.back(), FRAME_CMD_PLAN_PAY) << "no other payment while this one is out";
        // The installed function leaves payments unanswered, so the success is pushed by hand. It
        // has to take the overlay down and bring the list page back.
        session.push(FRAME_CMD_PLAN_PAY, "{\"status\":1}", FRAME_CMD_RES);
        for (int round = 0; round < 3; ++round) {
            page().wait(0.25);
        }
        EXPECT_FALSE(busy());
        EXPECT_EQ(screen()->getPageState(), CloudStorage::kListPage);
    }
    void clickPayNow() {
        screen()->getListView()->jumpToBottom();
        frames(2);
        clickOn(findInTree<BottomButton>(screen()->getListView())->getRightButton());
        frames(2);
    }
    static std::string text(int key) { return Language::GetShowStringByKey(key); }

    MYJson::Value spaces;                   // the server's storage list
    MYJson::Value cameras{MYJson::arrayValue}; // and its camera list
    std::vector<uint8_t> asked;             // the commands sent, in order
    int unansweredReads = 0;                // the next storage lists asked that get no answer
};

TEST_F(CloudStorageLostAnswerInputGLTest, ASpacesCameraChangedWithItsAnswerLostIsReadBackFromTheStorageList) {
    // Space 1 is the first in the server's list, so carrying the change out writes to spaces[0].
    // Garage in its row then shows that the page drew what it read back.
    runTable({FRAME_CMD_STORAGE_BIND,
              [this] {
                  clickRow(1);
                  screen()->getCameraCell()->setSelectPopItem("502");
                  clickSave();
              },
              [this](const MYJson::Value& request) { spaces[0]["camera_id"] = request["cameraId"]; },
              [this] { EXPECT_EQ(rowTexts()[0], "7 Days Video History|Garage"); }});
}

TEST_F(CloudStorageLostAnswerInputGLTest, APurchaseGroupsCameraChangedWithItsAnswerLostIsReadBack) {
    // The same table for the group's editor, which saves by its own rules. Space 3 is the third in
    // the list, hence index 2.
    runTable({FRAME_CMD_STORAGE_BIND,
              [this] {
                  clickRow(3);
                  screen()->getCameraCell()->setSelectPopItem("503");
                  clickSave();
              },
              [this](const MYJson::Value& request) { spaces[2]["camera_id"] = request["cameraId"]; },
              [this] { EXPECT_EQ(rowTexts()[2], "7 Days Video History|Porch"); }});
}

TEST_F(CloudStorageLostAnswerInputGLTest, AnUnsubscribeWithItsAnswerLostIsReadBackFromTheStorageList) {
    // A cancelled space stays in the list with active at 0, so the list row looks the same as
    // before. The editor has to be opened to see the difference: Unsubscribe is no longer offered.
    runTable({FRAME_CMD_STORAGE_CANCEL,
              [this] {
                  clickRow(1);
                  clickOn(screen()->getTopBar()->getRightButton());
                  frames(2);
                  clickBoxButton("OK");
              },
              [this](const MYJson::Value&) { spaces[0]["active"] = 0; },
              [this] {
                  clickRow(1);
                  EXPECT_FALSE(unsubscribeShown()) << "the subscription runs to its end";
              }});
}

TEST_F(CloudStorageLostAnswerInputGLTest, APaymentWithItsAnswerLostIsReadBackFromTheStorageList) {
    runTable(purchase());
}

TEST_F(CloudStorageLostAnswerInputGLTest, AnEncryptedStorageSwitchWithItsAnswerLostIsReadBackFromTheCameraList) {
    // Shed's row is not in the list at first, as its storage is off. Once the camera list read
    // back has the new parameters, the row appears after Vault's and so is the last one.
    runTable({FRAME_CMD_CAMERA_EDIT,
              [this] {
                  screen()->showE2EEEditStorageSpaceLayout("", "E2E-2");
                  frames(2);
                  screen()->getCameraCell()->setSelectPopItem("505");
                  clickSave();
              },
              [this](const MYJson::Value& request) {
                  for (MYJson::Value& camera : cameras) {
                      if (camera["id"].asUInt() == request["cameraId"].asUInt()) {
                          camera["parameters"] = request["parameters"];
                      }
                  }
              },
              [this] {
                  EXPECT_EQ(rowTexts().back(), "Encrypted 30 Days ...(Const.)|Shed") << "its encrypted storage is on";
              }});
}

// A second Pay Now while the first payment's outcome is unknown pays
// nothing and asks nothing: past the overlay's time before the next sign-in
// with the "Cannot connect" box (the link is to sign in again), in the
// second between the overlay's end and the ask's own without a word (its
// answer, or the read-back, is still to come on a live link).
TEST_F(CloudStorageLostAnswerInputGLTest, ASecondPayNowWhileTheFirstIsUnknownSendsNothing) {
    // This test presses the buttons itself and does not go through runTable(), so the press and
    // the final check are left empty. The server does not make the purchase either.
    const Change pay{FRAME_CMD_PLAN_PAY, nullptr, [](const MYJson::Value&) {}, nullptr};
    for (const bool connectionLeft : {true, false}) {
        SCOPED_TRACE(connectionLeft ? "the connection left" : "never answered");
        answerAsTheServer(false, pay);
        lostanswer::enterNewConnection(session);
        ASSERT_NO_FATAL_FAILURE(openOnTheList());
        asked.clear();
        ASSERT_NO_FATAL_FAILURE(payForSevenDays());
        ASSERT_EQ(asked, std::vector<uint8_t>{FRAME_CMD_PLAN_PAY});
        if (connectionLeft) {
            session.bus().leaveConnection(lostanswer::connectionInUse());
            lostanswer::enterNewConnection(session);
            page().wait(lostanswer::kPastTheAsk);
        } else {
            // Just past the overlay's time but before the request's own time is up, so the page
            // can be clicked while it still does not know how the payment ended.
            page().wait(lostanswer::kOverlaySeconds + 0.25);
        }
        ASSERT_FALSE(busy()) << "the overlay has gone";
        ASSERT_EQ(box(), nullptr);
        clickPayNow();
        EXPECT_FALSE(boxShows("Are you sure you want to spend")) << "refused before any question";
        if (connectionLeft) {
            EXPECT_TRUE(boxShows(text(kTextCannotConnect)));
            clickBoxButton("OK");
        } else {
            EXPECT_EQ(box(), nullptr) << "the link is up: no word";
        }
        EXPECT_EQ(asked, std::vector<uint8_t>{FRAME_CMD_PLAN_PAY}) << "nothing sent";
        if (connectionLeft) {
            session.push(FRAME_CMD_USER_RELOGIN, "{\"status\":1}", FRAME_CMD_RES);
        }
        // Two seconds in all. On the live link this takes the request past its own time, and after
        // the new sign-in it leaves room for the read and its answer.
        for (int round = 0; round < 4; ++round) {
            page().wait(0.5);
        }
        // The list is read once although Pay Now was pressed twice, and it shows no new space, so
        // the box below reports the failure.
        EXPECT_EQ(asked, (std::vector<uint8_t>{FRAME_CMD_PLAN_PAY, FRAME_CMD_STORAGE_SPACES})) << "read back once";
        EXPECT_TRUE(boxShows(text(kTextOopsTryAgain))) << "not made, the server answering";
        clickBoxButton("OK");
    }
}

// A purchase whose answer and read-back both went unanswered while the link
// kept answering: the page takes presses again, and a second Pay Now (through
// its question's OK) reads the storage list first, at the press, and pays only
// when the first is not in it, never saying the server cannot be reached while
// the link is up. With the link down the OK is refused with "Cannot connect".
TEST_F(CloudStorageLostAnswerInputGLTest, APayNowAfterAPurchaseAndItsReadBackWentUnansweredReadsFirstAndPaysOnce) {
    struct PayAgain {
        const char* name;
        bool carriedOut; // the server made the first purchase
        bool linkUp;     // at the second Pay Now
    };
    const PayAgain cases[] = {
        {"made, the link up", true, true},
        {"never got, the link up", false, true},
        {"never got, the link down", false, false},
    };
    const MYJson::Value spacesAtFirst = spaces;
    for (const PayAgain& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(loseThePurchaseAndItsReadBack(c.carriedOut, spacesAtFirst));
        // A copy of all commands so far. The refused case is compared with it whole, which would
        // show any payment or read that slipped out.
        const std::vector<uint8_t> before = asked;
        if (!c.linkUp) {
            // The link goes down only now, after the purchase and its read-back were lost, so it
            // is the second payment alone that meets a dead link.
            session.setLinked(false);
        }
        ASSERT_NO_FATAL_FAILURE(payAgain());
        if (!c.linkUp) {
            EXPECT_TRUE(boxShows(text(kTextCannotConnect))) << "the link refuses it";
            EXPECT_EQ(asked, before) << "nothing sent, nothing read";
            clickBoxButton("OK");
            // Put back before the next case, which could not open its page without a link.
            session.setLinked(true);
            continue;
        }
        // One command more than before the press, and it is the read. The payment may follow only
        // once the list has been answered.
        ASSERT_EQ(asked.size(), before.size() + 1);
        EXPECT_EQ(asked.back(), FRAME_CMD_STORAGE_SPACES) << "read at the press";
        expectPaidOnce(c.carriedOut);
        screenshot(c.carriedOut ? "cloud-storage-paid-once-read" : "cloud-storage-paid-after-read");
    }
}

// The same lost purchase, then another change made meanwhile (a space's
// camera), whose own read and answer end the page's wait without telling of
// the purchase: Pay Now still reads the storage list first and pays only
// when the first purchase is not in it.
TEST_F(CloudStorageLostAnswerInputGLTest, APayNowAfterAnotherChangeEndedTheWaitStillReadsFirst) {
    const MYJson::Value spacesAtFirst = spaces;
    for (const bool carriedOut : {true, false}) {
        SCOPED_TRACE(carriedOut ? "made" : "never got");
        ASSERT_NO_FATAL_FAILURE(loseThePurchaseAndItsReadBack(carriedOut, spacesAtFirst));
        // Leaves the plan page for the list, from which space 1's editor is opened. The purchase
        // is still unsettled at this point.
        clickBack();
        clickRow(1);
        screen()->getCameraCell()->setSelectPopItem("502");
        clickSave();
        page().wait(0.25);
        ASSERT_EQ(asked.back(), FRAME_CMD_STORAGE_BIND) << "sent once read as not made";
        // The reply function carries out and knows only the purchase, so the camera change is
        // answered by hand. Its success makes the page read the list, and that read must not
        // settle the purchase silently.
        session.push(FRAME_CMD_STORAGE_BIND, "{\"status\":1}", FRAME_CMD_RES);
        for (int round = 0; round < 3; ++round) {
            page().wait(0.25);
        }
        ASSERT_EQ(screen()->getPageState(), CloudStorage::kListPage);
        ASSERT_EQ(box(), nullptr);

        ASSERT_NO_FATAL_FAILURE(payForSevenDaysPage());
        // Other requests have gone out since the purchase, so the count is taken right before the
        // press to show that exactly one read comes from it.
        const size_t sent = asked.size();
        ASSERT_NO_FATAL_FAILURE(payAgain());
        ASSERT_EQ(asked.size(), sent + 1);
        EXPECT_EQ(asked.back(), FRAME_CMD_STORAGE_SPACES) << "read at the press";
        expectPaidOnce(carriedOut);
    }
}

} // namespace cloud_storage_gl_test
} // namespace tess::test
