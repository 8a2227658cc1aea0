// The notification settings page in the window: the options asked for on
// entry (53 with the busy overlay), the rows built from the reply (option
// sets as JSON texts), the explanation rows under "When" on "By System Arm
// Status", the interval slider and its label, "Done" sending the rows'
// values (54) and going home, and a failed reply shown in a box.
#include "app/alerts/Notifications.h"

#include "app/alerts/NotificationOptions.h"
#include "app/common/QelUtils.h"
#include "app/i18n/Language.h"
#include "app/shell/Main.h"
#include "app/widgets/ItemSelectListStd.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/TopBar.h"
#include "app/widgets/UIEditCellButton.h"
#include "engine/ui/UIText.h"
#include "tests/app/alerts/AlertsTestSupport.h"

namespace tess::test {
namespace notificationsinputtest {

// A reply to 53 with the three sets as JSON texts.
std::string reply(const std::string& push, const std::string& alert, const std::string& notification) {
    // The sets are stored as string values, not as objects, so the writer escapes them. A test can
    // thus pass a text that is empty or no JSON at all and the outer reply still parses.
    MYJson::Value root(MYJson::objectValue);
    root["status"] = 1;
    root["push_option"] = push;
    root["alert_option"] = alert;
    root["notification_option"] = notification;
    return QelUtils::getFastString(root);
}


// Opens the page over a recorded link for each test and offers shortcuts to its rows, its top bar
// and its "When" list. The tests begin with the request sent and no reply given; answer() plays
// the server.
class NotificationsInputGLTest : public AlertsWindowTest {
protected:
    void SetUp() override {
        AlertsWindowTest::SetUp();
        // The link has to be up before the page is loaded, since entering the page is what sends
        // the request.
        ASSERT_TRUE(waitForLink(true)) << "the page asks the server on entry";
        LoadMiddlePart(shell::registry().notificationsPage(WINSIZE), "Notifications", "Notifications", true);
        frames(2);
        ASSERT_NE(settings(), nullptr);
    }
    Notifications* settings() const { return page<Notifications>(); }
    std::vector<std::string> names() const { return itemNames(settings()->getListView()); }
    ui::Widget* done() const { return settings()->getTopBar()->getRightButton(); }
    // The reply carries the same command number as the request. settle() then lets the page take
    // it in before the caller looks at the rows.
    void answer(const std::string& payload) {
        pushReply(FRAME_CMD_GET_TIMEZONE, payload);
        settle();
    }
    // Opens the popup from the "When" row and clicks the entry at this index: 0 takes the
    // explanation away, 1 brings it in. The popup hangs in the scene and not in the page, hence
    // the lookup by its list name. The run of half a second gives the choice time to take effect.
    void pick(int index) {
        clickOn(settings()->whenItem());
        // The cast gives null both when no popup opened and when the child is of another type. The
        // assertion then leaves only this helper, and the test goes on with a failure noted.
        auto* picks = dynamic_cast<PopListView*>(sceneChild(UIEditCellButton::kListName));
        ASSERT_NE(picks, nullptr);
        clickOn(picks->getItemList()[static_cast<size_t>(index)]);
        runFor(0.5f);
    }
    // Where the explanation rows stand, -1 for each one missing.
    std::vector<int> explanationAt() const {
        std::vector<int> at;
        const std::vector<std::string> all = names();
        // The names stand in the order of the rows from top to bottom, not of their numbers. A
        // complete explanation right after the "When" row therefore reads 3, 4, 5, 6.
        for (const char* name : {"push3", "push2", "push4", "push1"}) {
            const auto found = std::find(all.begin(), all.end(), name);
            at.push_back(found == all.end() ? -1 : static_cast<int>(found - all.begin()));
        }
        return at;
    }
};

TEST_F(NotificationsInputGLTest, EnteringAsksForTheThreeSetsOnceAndWaits) {
    // The exact count also guards against a second request while the page loads, as two frames
    // have been drawn by now.
    ASSERT_EQ(seam.count(FRAME_CMD_GET_TIMEZONE), 1u);
    const RecordingSession::Frame asked = seam.frames(FRAME_CMD_GET_TIMEZONE)[0];
    EXPECT_EQ(asked.payload, "{\"alert_option\":true,\"notification_option\":true,\"push_option\":true}\n");
    EXPECT_EQ(asked.crypto, kCryptoAES);
    EXPECT_EQ(asked.destination, netlink::kServerAddress);
    EXPECT_NE(sceneChild("loading"), nullptr);
    EXPECT_TRUE(settings()->getListView()->getItems().empty());
    EXPECT_EQ(done(), nullptr) << "no Done before the options";
}

TEST_F(NotificationsInputGLTest, ARepliedSetShowsOnItsOwnRowsAndARebuildDropsChanges) {
    // The push set names only motion and arm; the keys it lacks must not keep the rows from being
    // built. Motion is 0 for push and 1 for email, so a mix-up of the two sets would show.
    answer(reply(R"({"motion":0,"arm":1})", R"({"motion":1,"sound":0,"sensor":0,"device":0,"arm":0})",
                 R"({"activated":true,"when":0,"interval":15})"));
    EXPECT_EQ(sceneChild("loading"), nullptr);
    ASSERT_TRUE(settings()->hasRows());
    EXPECT_EQ(settings()->getListView()->getItems().size(), 17u); // switch, line, When, caption, slider, 2 x (header, 5)
    EXPECT_EQ(explanationAt(), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_TRUE(settings()->activatedItem()->getState());
    EXPECT_TRUE(settings()->alertItem(0)->getState()) << "Email: motion";
    EXPECT_FALSE(settings()->pushItem(0)->getState()) << "Push: motion";
    EXPECT_TRUE(settings()->pushItem(4)->getState()) << "Push: arm";
    EXPECT_EQ(settings()->intervalText()->getString(), "15");
    EXPECT_EQ(settings()->intervalSlider()->getPercent(), 15);
    ASSERT_NE(done(), nullptr);
    screenshot("notifications-when-all-the-time");

    // A change made by hand but not sent, there to be lost when the next reply arrives.
    clickOn(settings()->pushItem(1)->getSwitch());
    EXPECT_TRUE(settings()->pushItem(1)->getState());
    // Three ways of missing data at once: an empty text, a text that is not JSON and a set without
    // "activated". Each must leave its switches off and still give a full list of rows.
    answer(reply("", "not json", R"({"when":1,"interval":75})")); // a second reply rebuilds every row
    EXPECT_FALSE(settings()->pushItem(1)->getState());
    EXPECT_FALSE(settings()->alertItem(0)->getState());
    EXPECT_FALSE(settings()->activatedItem()->getState());
    EXPECT_EQ(settings()->intervalText()->getString(), "75") << "the label shows the number received";
    EXPECT_EQ(settings()->intervalSlider()->getPercent(), 60) << "the slider keeps to 0..60";
    EXPECT_EQ(explanationAt(), (std::vector<int>{3, 4, 5, 6}));
    // The 17 rows of before plus the four of the explanation.
    EXPECT_EQ(settings()->getListView()->getItems().size(), 21u);
}

TEST_F(NotificationsInputGLTest, TheExplanationFollowsTheWhenChoiceAndIsAddedOnce) {
    answer(reply("{}", "{}", R"({"when":1})"));
    EXPECT_EQ(explanationAt(), (std::vector<int>{3, 4, 5, 6})) << "space, explanation, space, line";
    EXPECT_EQ(settings()->whenItem()->getState(), 1);
    runFor(0.3f);
    screenshot("notifications-when-by-arm-status");
    pick(0);
    EXPECT_EQ(explanationAt(), (std::vector<int>{-1, -1, -1, -1}));
    pick(1);
    // Choosing the entry that is already chosen must not add the four rows again, which would make
    // 25 instead of 21.
    pick(1);
    EXPECT_EQ(explanationAt(), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(settings()->getListView()->getItems().size(), 21u);
}

TEST_F(NotificationsInputGLTest, DoneSendsTheRowsAsTheyStandAndGoesHome) {
    // Everything starts off and at 0, so each value in the saved request has to come from a click
    // or from the slider.
    answer(reply("{}", "{}", R"({"activated":false,"when":0,"interval":0})"));
    clickOn(settings()->activatedItem()->getSwitch());
    pick(1);
    // The slider dragged along its track: the label follows every step.
    ui::Slider* slider = settings()->intervalSlider();
    // Both ends of the track are taken in world coordinates, because the press and the moves are
    // given in the window and not in the slider's own space.
    const Vec2 left = slider->convertToWorldSpace(Vec2(0, 2));
    const Vec2 right = slider->convertToWorldSpace(Vec2(slider->getContentSize().width, 2));
    press(left);
    frame();
    for (int step = 1; step <= 8; ++step) {
        // The factor comes to step / 16: step 4 lies a quarter along the track and step 8 at half
        // of it, which is where the button is released.
        moveTo(left + (right - left) * (step / 32.0f * 2.0f));
        frame();
        EXPECT_EQ(settings()->intervalText()->getString(), QelUtils::itoa(slider->getPercent(), 0));
    }
    release(left + (right - left) * 0.5f);
    frame();
    EXPECT_EQ(settings()->intervalText()->getString(), QelUtils::itoa(slider->getPercent(), 0));
    // Where the drag ends depends on pixels, so the value is set outright for the comparison with
    // the probe.
    slider->setPercent(15); // the probe's interval exactly
    clickOn(settings()->pushItem(0)->getSwitch());
    // A click has to land inside the window, so the list is scrolled first and one frame is drawn
    // with the rows in their new place.
    settings()->getListView()->jumpToBottom(); // the arm row lies below the window
    frame();
    clickOn(settings()->pushItem(4)->getSwitch());
    screenshot("notifications-scrolled-to-email");

    clickOn(done());
    frames(3);
    ASSERT_EQ(seam.count(FRAME_CMD_SET_TIMEZONE), 1u);
    alerts::NotificationValues probe;
    probe.activated = true;
    probe.when = 1;
    probe.interval = 15;
    probe.push = {true, false, false, false, true};
    // The expected bytes come from the same function that the page's values should pass through,
    // so this checks the values gathered from the rows; the format itself is checked byte for byte
    // in the notification bodies test.
    EXPECT_EQ(seam.frames(FRAME_CMD_SET_TIMEZONE)[0].payload, alerts::saveRequest(probe));
    // No reply to the save has been pushed, so going home cannot depend on one.
    EXPECT_NE(page<Main>(), nullptr) << "home at once";
}

TEST_F(NotificationsInputGLTest, AFailedReplyShowsItsMessageAndBackGoesHomeWithoutSaving) {
    // Status 0 marks the failure. The overlay must go all the same, and with no options there are
    // no rows to build.
    answer("{\"status\":0,\"message\":\"x\"}");
    EXPECT_EQ(sceneChild("loading"), nullptr);
    EXPECT_TRUE(boxShows("x"));
    EXPECT_TRUE(settings()->getListView()->getItems().empty());
    hideMessageBox();
    frame();
    clickOn(settings()->getTopBar()->getLeftButton());
    frames(3);
    EXPECT_NE(page<Main>(), nullptr);
    // Leaving by the left button sends nothing; only "Done" saves.
    EXPECT_EQ(seam.count(FRAME_CMD_SET_TIMEZONE), 0u);
}

} // namespace notificationsinputtest
} // namespace tess::test
