// The security screen, its tiles, the delay settings page and the PIN
// keypad in the shell's window: the state arrives as the server's pushes on
// the program's server-frame bus; what the pages send is kept by the
// session's recording double, which also answers the delay page's request
// as the server would.
#include "app/account/AccountData.h"
#include "app/account/AccountSecrets.h"
#include "app/i18n/Texts.h"
#include "app/net/FrameCommands.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "app/widgets/ItemButtonStd.h"
#include "app/widgets/LoadingLayer.h"
#include "app/widgets/ItemSwitchButtonStd.h"
#include "app/widgets/PopListView.h"
#include "app/widgets/TopBar.h"
#include "app/zwave/ZWaveArea.h"
#include "app/zwave/security/SecurityData.h"
#include "app/zwave/security/SecurityItem.h"
#include "app/zwave/security/SecurityKeyBoard.h"
#include "app/zwave/security/SecurityLayer.h"
#include "app/zwave/security/SecuritySettingLayer.h"
#include "engine/base/DoubleClick.h"
#include "engine/base/EventKeyboard.h"
#include "engine/2d/Action.h"
#include "engine/base/FrameDirty.h"
#include "engine/math/AffineTransform.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/ui/UIListView.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/SmoothStepPace.h"
#include "tests/support/LostAnswer.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"

#include <cmath>
#include <string>
#include <vector>

namespace tess::test {
namespace security_screens_gl_test {

// The exact text an arm or disarm request carries while no other PIN has been stored. The closing
// newline belongs to the payload, and the checks compare whole strings, so a change to how the
// state writes its request shows up here first.
const std::string kDefaultPinPayload = "{\"pin\":\"3916\"}\n";

// Serves the checks that name a message by its number, such as 166 and 167 for the two disarm
// questions. Other checks here compare English words directly, so they hold only while the
// language in use is English.
std::string text(int key) { return Language::GetShowStringByKey(key); }

// Fixture that stands between a simulated server and the real pages. A test pushes a frame through
// the recording session, steps frames so that the state takes it and the page refreshes, then
// clicks a tile and reads from the same session what was sent. Counts in the session add up until
// `clear()`, so a test clears it before the step it wants to measure. Time passes only as frames
// are stepped, which is what makes the double-click and time-out cases exact.
class SecurityScreensInputGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        zwave::registerZWaveArea(); // the store that the window's start-up makes holds the state
        ShellWindowTest::SetUp();
        // Set through a static call, so it would outlast this fixture. TearDown puts null back
        // before the window is taken down.
        qel::EventCustonListenerManager::setDefaultScheduler(director->getScheduler());
        zwave::registerZWaveArea();
        // Two counters take the place of the alarm overlay. An alarm state then adds no overlay
        // above the tiles, and a test can check how many times it was asked for and taken away.
        shell::registry().showAlarm = [this] { ++overlaysShown; };
        shell::registry().hideAlarm = [this] { ++overlaysHidden; };
        // The PIN lives in the secrets store, and the keypad test writes a new one there.
        // Overwriting it before each test keeps the requests of the other tests equal to
        // `kDefaultPinPayload`.
        account::secrets::write(SecurityData::kPinSecret, "");
        // Mode 1 is the one that shows the base scene, so it is set before that scene is opened.
        // The state is active only while the base scene is there, as the assertion at the end of
        // this method requires.
        AccountData::getInstance()->setCurMode(1);
        AccountData::getInstance()->setIsAlarm(false);
        run(Scene::create());
        GotoBaseSence();
        frames(4);
        // The account hands out the state by its link interface, while the tests need the getters
        // for level and status as well, hence the cast. The pointer is borrowed: nothing in the
        // fixture deletes it.
        state = dynamic_cast<SecurityData*>(AccountData::getInstance()->getSecurityData());
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(state->getActive()) << "the base scene watches the state";
    }
    void TearDown() override {
        qel::EventCustonListenerManager::setDefaultScheduler(nullptr);
        ShellWindowTest::TearDown();
    }

    // Steps no frame itself, so the caller decides how much time passes before the frame is taken.
    // `answer` and `pushState` run two whole frames, while `doubleClickAcrossReport` goes on in
    // hundredths of a second.
    void pushFrame(uint8_t cmd, uint8_t type, const std::string& payload) {
        seam.push(cmd, payload, type, netlink::kServerAddress);
    }
    // The panel's acceptance of an arm or disarm request.
    void answer(uint8_t cmd) {
        pushFrame(cmd, FRAME_CMD_RES, R"({"status":1})");
        frames(2);
    }
    // The server's push of a pair, taken by the state and the pages.
    void pushState(int level, int status) {
        // A report is something the server starts, so it goes as a request frame, whereas `answer`
        // sends a response frame. The pair reads as level 1 disarmed, 2 stay, 3 away, and status 0
        // settled, 1 exit delay, 2 entry delay, 9 alarm; so 3 and 1 mean the exit delay of arming
        // away.
        pushFrame(FRAME_CMD_SECURITY_STATUS_BROADCAST, FRAME_CMD_REQ,
                  "{\"arm_level\":" + std::to_string(level) + ",\"arm_status\":" + std::to_string(status) + "}");
        frames(2);
    }
    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }
    // Null when there is no base scene or when the page shown is of another type, so the same call
    // both fetches a page and tells which one is open. A pointer from it belongs to the page shown
    // at that moment and has to be fetched again after another page is loaded.
    template <class Page>
    Page* page() const {
        return control() != nullptr ? dynamic_cast<Page*>(control()->getMiddlePart()->getPage()) : nullptr;
    }
    // Asks the registry for a page and loads it directly, without going through the menu. The
    // return value is read back from the middle part after three frames, so it is null if some
    // other page ended up there.
    SecurityLayer* openScreen() {
        LoadMiddlePart(shell::registry().securityPage(WINSIZE), "SecurityLayer", "Security", true);
        frames(3);
        return page<SecurityLayer>();
    }
    // Looks among the direct children of the running scene each time, so it follows boxes as they
    // come and go. It is null when no box is up, and tests use that to show that nothing was asked
    // or told.
    PopListView* box() const {
        return dynamic_cast<PopListView*>(director->getRunningScene()->getChildByName("PopListView"));
    }
    // Gives an empty string when the security screen is not the page shown, so a wrong page fails
    // the comparison instead of dereferencing null.
    std::string title() const {
        SecurityLayer* screen = page<SecurityLayer>();
        return screen != nullptr ? screen->getTopBar()->getTitleText()->getString() : "";
    }
    // Opens the delay page from the screen and answers its 53 with `reply`.
    SecuritySettingLayer* openDelays(const std::string& reply) {
        // The reply has to be in place before the click, because the page sends its request as it
        // opens. The count below must come to one, so a caller that has already caused such a
        // request clears the session first. Replying is stopped afterwards, leaving any later
        // request of this kind unanswered unless the test arranges it. A failing reply still
        // returns the page, only without its rows.
        seam.reply(FRAME_CMD_GET_TIMEZONE, reply);
        clickOn(page<SecurityLayer>()->getTopBar()->getRightButton());
        frames(2);
        EXPECT_EQ(seam.count(FRAME_CMD_GET_TIMEZONE), 1u);
        seam.stopReplying(FRAME_CMD_GET_TIMEZONE);
        frames(3);
        return page<SecuritySettingLayer>();
    }
    // A click as fast as a person's second click of a double click: the
    // clock stepped by a hundredth of a second, not by a whole frame.
    static constexpr int64_t kStepMicros = 10000;
    void quickClickOn(Node* node) {
        ASSERT_NE(node, nullptr);
        // The point is worked out once, before the press, so the release lands on the same spot
        // even if the node is changed or hidden by the frame in between.
        const Vec2 at = node->convertToWorldSpace(Vec2(node->getContentSize() / 2));
        press(at);
        frame(kStepMicros);
        release(at);
        frame(kStepMicros);
    }
    // A double click on a tile across the panel's answers: the first click,
    // its request answered (when it sent one), the server's report of a
    // pair with the clock stepped until the state has taken it, then the
    // second click about 80 ms after the first.
    void doubleClickAcrossReport(SecurityItem* tile, uint8_t firstSends, int level, int status) {
        // The time between the two presses is 20 ms for this click, 10 ms for each step of the
        // loop and 20 ms before the second click. With four steps in the loop that makes 20 + 40 +
        // 20 = 80 ms.
        quickClickOn(tile);
        // Zero stands for a first click that sends nothing, as on a second tile that is still
        // hidden. There is then no request to answer, and only the report is pushed.
        if (firstSends != 0) {
            ASSERT_EQ(seam.count(firstSends), 1u) << "the first click";
            pushFrame(firstSends, FRAME_CMD_RES, R"({"status":1})");
        }
        pushFrame(FRAME_CMD_SECURITY_STATUS_BROADCAST, FRAME_CMD_REQ,
                  "{\"arm_level\":" + std::to_string(level) + ",\"arm_status\":" + std::to_string(status) + "}");
        // Stops at the first step on which both numbers have arrived, so no more time is spent
        // than the state needs. The limit of 20 steps, 200 ms, keeps a report that never arrives
        // from hanging the test; the assertion after the loop then fails.
        for (int step = 0; step < 20 && !(state->getArmLevel() == level && state->getArmStatus() == status); ++step) {
            frame(kStepMicros);
        }
        ASSERT_EQ(state->getArmStatus(), status) << "the report was taken";
        frame(2 * kStepMicros);
        quickClickOn(tile);
    }
    // A person's tap on a tile that has stood still for longer than a
    // double click.
    void tapTile(SecurityItem* tile) {
        // The wait comes before the click, since a tile that has just taken a new role ignores a
        // click that could be the second of a double click. Without it, a tap straight after
        // `pushState` would be dropped. Nothing is waited for afterwards.
        runFor(DoubleClick::kSeconds);
        clickOn(tile);
    }
    void escape() {
        // The key goes in through the window's own key callback, so the whole path from the
        // keyboard to the page is used. A frame between press and release lets the press be
        // handled on its own, and four more let a page change finish.
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
        frame();
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
        frames(4);
    }

    tess::test::ScopedRegistration<account::AccountRegistry> savedAccount{account::registry()};
    // As a member it is built before SetUp runs and destroyed after TearDown, so it is in place
    // for the window's whole life within a test.
    RecordingSession seam;
    // Null until SetUp has opened the base scene and fetched it from the account.
    SecurityData* state = nullptr;
    int overlaysShown = 0;
    int overlaysHidden = 0;
};

TEST_F(SecurityScreensInputGLTest, BeforeAnyReportTheScreenOffersBothTilesWhichDoNothing) {
    SecurityLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(title(), "DISARMED");
    SecurityItem* first = screen->getFirstItem();
    SecurityItem* second = screen->getSecondItem();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getName(), "");
    EXPECT_EQ(first->getText1()->getString(), "Arm Stay");
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(first->getPosition(), Vec2(0.5f * WINSIZE.width, 0.66f * WINSIZE.height));
    EXPECT_EQ(second->getPosition(), Vec2(0.5f * WINSIZE.width + 1, 0.4f * WINSIZE.height));
    // The checks above read the page alone. Clearing here makes the zero below count just the two
    // clicks: the tiles look ready to arm, but with no report taken yet a click on either sends
    // nothing.
    seam.clear();
    clickOn(first);
    clickOn(second);
    EXPECT_EQ(seam.size(), 0u);
}

// The rows run in order on one page, so each also tests the change from the row before it. The
// last row repeats the first to show that a disarm after the alarm brings back both tiles, stops
// the blink and hides the overlay. An empty `shot` means that no picture is taken.
TEST_F(SecurityScreensInputGLTest, EachStateHasItsTitleTileAndAnimation) {
    struct Case {
        int level, status;
        const char* title;
        const char* name;
        const char* label;
        const char* icon;
        bool secondShown;
        int arrow; // -1 hidden, else its rotation
        bool blinking;
        const char* shot;
    } cases[] = {
        {1, 0, "DISARMED", "Arm Stay", "Arm Stay", "icon-stay-white.png", true, -1, false, "security-disarmed"},
        {2, 0, "ARMED STAY", "Armed Stay", "Armed Stay", "icon-stay-white.png", false, -1, false, "security-armed-stay"},
        {3, 0, "ARMED AWAY", "Armed Away", "Armed Away", "icon-away-white.png", false, -1, false, "security-armed-away"},
        {2, 1, "EXIT DELAY", "Exit Delay", "Exit Delay", "icon-exit-delay-white.png", false, 180, true,
         "security-exit-delay-stay"},
        {3, 1, "EXIT DELAY", "Exit Delay", "Exit Delay", "icon-exit-delay-white.png", false, 0, true,
         "security-exit-delay-away"},
        {3, 2, "ENTRY DELAY", "Entry Delay", "Entry Delay", "icon-entry-alarm.png", false, -1, true,
         "security-entry-delay"},
        {3, 9, "ALARM", "Alarm", "Alarm", "icon-alarm-white.png", false, -1, true, "security-alarm"},
        {1, 0, "DISARMED", "Arm Stay", "Arm Stay", "icon-stay-white.png", true, -1, false, ""},
    };
    SecurityLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        pushState(c.level, c.status);
        ASSERT_EQ(page<SecurityLayer>(), screen) << "the page is refreshed, not replaced";
        SecurityItem* first = screen->getFirstItem();
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(first->getName(), c.name);
        EXPECT_EQ(first->getText1()->getString(), c.label);
        EXPECT_EQ(first->getIconFile(), c.icon);
        EXPECT_TRUE(first->isVisible());
        // The second tile offers arming away, which makes sense only while disarmed. In all the
        // other states of the table the first tile stands alone.
        EXPECT_EQ(screen->getSecondItem()->isVisible(), c.secondShown);
        if (c.secondShown) {
            EXPECT_EQ(screen->getSecondItem()->getName(), "Arm Away");
        }
        EXPECT_EQ(first->getArrow()->isVisible(), c.arrow >= 0);
        if (c.arrow >= 0) {
            // The same arrow serves both exit delays, turned by 180 degrees for stay and left at 0
            // for away. The two rows follow each other, so the second also shows that the turn is
            // undone.
            EXPECT_EQ(first->getArrow()->getRotation(), static_cast<float>(c.arrow));
            EXPECT_EQ(first->getArrow()->getNumberOfRunningActions(), 1);
        }
        // Exactly one, not merely some: starting a blink does not stop one that is running, so
        // going from one blinking state to the next without stopping the old one would leave two
        // actions here.
        EXPECT_EQ(first->getIcon()->getNumberOfRunningActions(), c.blinking ? 1 : 0) << "one animation at a time";
        EXPECT_EQ(first->getText1()->getNumberOfRunningActions(), c.blinking ? 1 : 0);
        // A blink is stopped wherever it happens to be, and the quarter of a second run below
        // leaves it partly faded. The next still state therefore has to set full opacity itself,
        // or the icon would stay pale.
        if (!c.blinking) {
            EXPECT_EQ(first->getIcon()->getOpacity(), 255);
        }
        if (*c.shot != '\0') {
            runFor(0.25f); // half way through a blink
            screenshot(c.shot);
        }
    }
    // One alarm row followed by one disarmed row gives one show and one hide. The other six
    // reports must ask for neither.
    EXPECT_EQ(overlaysShown, 1);
    EXPECT_EQ(overlaysHidden, 1);
}

// The window pixels a node covers, a pixel more on each side.
FrameRect windowBox(Node* node) {
    // The rectangle begins at the node's own origin because the transform to world space already
    // holds its position, anchor and scale along with those of its parents.
    const Size size = node->getContentSize();
    const Rect world = RectApplyTransform(Rect(0, 0, size.width, size.height), node->getNodeToWorldTransform());
    return Director::getInstance()->getOpenGLView()->windowPixelsOf(world, 1.0f);
}

// In the alarm the tile's icon and line fade out over half a second and
// back over the next, for as long as the alarm lasts; every frame of it is
// drawn in their boxes alone (with the frame check on: each looks as the
// whole frame would), never the whole window.
TEST_F(SecurityScreensInputGLTest, TheAlarmsBlinkIsDrawnInTheIconAndLineAloneAndKeepsItsTiming) {
    SecurityLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    pushState(3, 9);
    ASSERT_EQ(title(), "ALARM");
    SecurityItem* tile = screen->getFirstItem();
    runFor(1.0f);
    // The blink started again at a known frame, as each state's view starts
    // it (its first step, at full opacity, is drawn whole with the restart),
    // then the loop's ticks at the blink's own step, fifteen a second.
    const int64_t stepMicros = std::llround(kSmoothStepSeconds * 1e6);
    // Hidden first because a second show would add another pair of actions to the running one, and
    // the opacity would then follow no single curve.
    tile->hideEntryDelay();
    tile->showEntryDelay();
    frame(stepMicros);
    EXPECT_EQ(tile->getIcon()->getOpacity(), 255);
    // Taken once for the whole loop, as a fade changes the opacity of the nodes but not their size
    // or place.
    const FrameRect blinking = windowBox(tile->getIcon()).unite(windowBox(tile->getText1()));
    director->setFrameCheck(true);
    // The counters run on from earlier frames, so their values are kept here and the differences
    // are compared after the loop.
    const unsigned int drawn = director->getTotalFrames();
    const unsigned int partial = director->getPartialFrames();
    constexpr int kSteps = 30; // two seconds, two blinks
    for (int k = 1; k <= kSteps; ++k) {
        SCOPED_TRACE(k);
        frame(stepMicros);
        // The expected curve falls from 255 to 0 in the first half of each second and climbs back
        // in the second half. At step 4, t is 0.267 and the opacity 255 × (1 − 0.533) = 119; at
        // step 8, t is 0.533 and it is back up to 17. The tolerance of 1 covers opacity being held
        // as a whole number.
        const double t = std::fmod(static_cast<double>(k * stepMicros) / 1e6, 1.0);
        const double opacity = t < 0.5 ? 255.0 * (1.0 - t / 0.5) : 255.0 * (t - 0.5) / 0.5;
        EXPECT_NEAR(tile->getIcon()->getOpacity(), opacity, 1.0);
        EXPECT_NEAR(tile->getText1()->getOpacity(), opacity, 1.0);
        const FrameRect shown = director->getLastFrameRect();
        EXPECT_TRUE(blinking.contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
    }
    // Both counters must grow by 30. The first shows that no step of the blink was left undrawn,
    // the second that none of them fell back to drawing the whole window.
    EXPECT_EQ(director->getTotalFrames() - drawn, static_cast<unsigned>(kSteps)) << "each step of the blink drawn";
    EXPECT_EQ(director->getPartialFrames() - partial, static_cast<unsigned>(kSteps)) << "each in its boxes";
    EXPECT_EQ(director->getFrameCheckPartialMisses(), 0u);
    expectWakesAtTheSmoothStep();
    director->setFrameCheck(false);
    screenshot("security-alarm-blink");
}

TEST_F(SecurityScreensInputGLTest, TapsArmAtOnceAndDisarmAfterTheQuestionsTheStateAsks) {
    SecurityLayer* screen = openScreen();
    pushState(1, 0);
    seam.clear();
    tapTile(screen->getFirstItem());
    ASSERT_EQ(seam.count(FRAME_CMD_SECURITY_STAY), 1u);
    EXPECT_EQ(seam.last().payload, kDefaultPinPayload);
    EXPECT_EQ(title(), "DISARMED") << "nothing changes until the server reports";
    // The request waits under the busy overlay for the panel's answer.
    EXPECT_NE(director->getRunningScene()->getChildByName("loading"), nullptr);
    // Tapped while the first request still waits. The busy overlay lies above the tiles, so this
    // tap must reach neither of them; the same tap is repeated once the answer has removed the
    // overlay.
    tapTile(screen->getSecondItem());
    EXPECT_EQ(seam.count(FRAME_CMD_SECURITY_AWAY), 0u) << "the overlay takes the tap";
    answer(FRAME_CMD_SECURITY_STAY);
    EXPECT_EQ(director->getRunningScene()->getChildByName("loading"), nullptr) << "the answer ends the wait";
    // Two taps on the same tile, each answered before the next. With the double-click time between
    // them, and the first wait ended, neither may be swallowed.
    tapTile(screen->getSecondItem());
    answer(FRAME_CMD_SECURITY_AWAY);
    tapTile(screen->getSecondItem());
    answer(FRAME_CMD_SECURITY_AWAY);
    EXPECT_EQ(seam.count(FRAME_CMD_SECURITY_AWAY), 2u) << "two taps, two requests";

    pushState(3, 1);
    tapTile(screen->getFirstItem());
    EXPECT_EQ(seam.count(FRAME_CMD_SECURITY_DISARM), 1u) << "an exit delay disarms without asking";
    EXPECT_EQ(box(), nullptr);
    answer(FRAME_CMD_SECURITY_DISARM);

    // An armed panel asks question 166 at either level, and an alarm asks 167 instead. The delays
    // are missing from this table because they disarm without a question, as the checks before and
    // after the loop show.
    struct Question {
        int level, status;
        int text;
    } questions[] = {{3, 0, 166}, {2, 0, 166}, {2, 9, 167}};
    for (const Question& q : questions) {
        SCOPED_TRACE(q.text);
        pushState(q.level, q.status);
        seam.clear();
        tapTile(screen->getFirstItem());
        ASSERT_NE(box(), nullptr);
        EXPECT_TRUE(nodeShows(box(), text(q.text)));
        clickOn(box()->getRightButton()); // Cancel
        frames(2);
        EXPECT_EQ(box(), nullptr);
        EXPECT_EQ(seam.size(), 0u) << "Cancel sends nothing";
        // Asked a second time because Cancel closed the first box. The tile has to be just as
        // ready after a refusal as before it.
        tapTile(screen->getFirstItem());
        ASSERT_NE(box(), nullptr);
        if (q.status == 9) {
            screenshot("security-alarm-question");
        }
        clickOn(box()->getLeftButton()); // OK
        frames(2);
        ASSERT_EQ(seam.count(FRAME_CMD_SECURITY_DISARM), 1u);
        EXPECT_EQ(seam.last().payload, kDefaultPinPayload);
        // Ends the wait of this disarm. Left unanswered, its overlay could take the next
        // question's tap.
        answer(FRAME_CMD_SECURITY_DISARM);
    }

    pushState(3, 2);
    seam.clear();
    tapTile(screen->getFirstItem());
    EXPECT_EQ(seam.count(FRAME_CMD_SECURITY_DISARM), 1u) << "an entry delay disarms without asking";
}

// A request whose answer is lost while the panel's pushes come: a report
// of the arm level it asked for ends its wait as the answer would, the page
// taking taps at once, and its time-out tells no failure of a change made.
// A report of another level is no outcome of the request: the wait goes on
// to its "Oops! Please Try Again.".
TEST_F(SecurityScreensInputGLTest, AReportOfTheLevelAskedForEndsTheWaitOfARequestWhoseAnswerIsLost) {
    // For arming, a report of the right level is enough whatever its status: after Arm Away, level
    // 3 in its exit delay already ends the wait. The last row reports level 2 for a request that
    // wanted 3, so the wait runs out and the failure is shown.
    struct Case {
        const char* what;
        int fromLevel, fromStatus;
        bool secondTile;
        bool confirm; // the tile asks first; its OK sends
        uint8_t sends;
        std::vector<std::pair<int, int>> pushes;
        bool waitEnds;
        const char* title; // once the pushes are in
    } cases[] = {
        {"Arm Away", 1, 0, true, false, FRAME_CMD_SECURITY_AWAY, {{3, 1}, {3, 0}}, true, "ARMED AWAY"},
        {"Arm Stay", 1, 0, false, false, FRAME_CMD_SECURITY_STAY, {{2, 1}, {2, 0}}, true, "ARMED STAY"},
        {"the exit delay's disarm", 3, 1, false, false, FRAME_CMD_SECURITY_DISARM, {{1, 0}}, true, "DISARMED"},
        {"Armed Away's disarm", 3, 0, false, true, FRAME_CMD_SECURITY_DISARM, {{1, 0}}, true, "DISARMED"},
        {"the alarm's disarm", 2, 9, false, true, FRAME_CMD_SECURITY_DISARM, {{1, 0}}, true, "DISARMED"},
        {"Arm Away, another level reported", 1, 0, true, false, FRAME_CMD_SECURITY_AWAY, {{2, 1}}, false,
         "EXIT DELAY"},
    };
    SecurityLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    // The busy overlay is known by its name in the running scene, so this tells whether some wait
    // is up, not whose it is.
    const auto waiting = [this] { return director->getRunningScene()->getChildByName("loading") != nullptr; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pushState(c.fromLevel, c.fromStatus);
        seam.clear();
        tapTile(c.secondTile ? screen->getSecondItem() : screen->getFirstItem());
        if (c.confirm) {
            ASSERT_NE(box(), nullptr);
            clickOn(box()->getLeftButton());
            frames(2);
        }
        ASSERT_EQ(seam.count(c.sends), 1u);
        EXPECT_TRUE(waiting());
        // No answer: only the panel's reports come.
        for (const auto& [level, status] : c.pushes) {
            pushState(level, status);
        }
        EXPECT_EQ(title(), c.title);
        EXPECT_EQ(waiting(), !c.waitEnds);
        if (c.waitEnds) {
            // Shows that the page is free again. What the tap does depends on the state reached:
            // an armed tile opens its question, a disarmed one sends a new request. A request sent
            // here is answered at once, since its own time-out would otherwise fall within the
            // long idle below and show a failure that is not this case's.
            seam.clear();
            tapTile(screen->getFirstItem()); // a tap is taken at once: it asks, or sends
            EXPECT_TRUE(box() != nullptr || seam.size() == 1u) << "the tile acted";
            if (seam.size() == 1u) {
                answer(seam.last().cmd);
            }
            hideMessageBox();
            seam.clear();
            frames(2);
        }
        // Passed in the ended cases as well: their time-out must have been called off together
        // with the overlay, or the failure box would appear after a change that was made.
        idle(125); // past the wait's 120 s
        EXPECT_FALSE(waiting());
        // Compares two truths: the failure box is up exactly when the wait did not end early. The
        // null check comes first, so `nodeShows` is never handed a missing box.
        EXPECT_EQ(box() != nullptr && nodeShows(box(), text(kTextOopsTryAgain)), !c.waitEnds)
            << "a failure is told only for a change not made";
        EXPECT_EQ(title(), c.title);
        if (!c.waitEnds) {
            screenshot("security-arm-lost-answer-other-level");
        } else if (c.sends == FRAME_CMD_SECURITY_AWAY) {
            screenshot("security-arm-away-lost-answer-armed");
        }
        hideMessageBox();
        frames(2);
    }
}

// The wait's own overlay ends, never another: an answer or report after
// the wait's time-out leaves the busy overlay of a later request up.
TEST_F(SecurityScreensInputGLTest, AnOutcomeAfterTheWaitsTimeOutLeavesAnotherOverlayUp) {
    SecurityLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    pushState(1, 0);
    tapTile(screen->getSecondItem());
    ASSERT_EQ(seam.count(FRAME_CMD_SECURITY_AWAY), 1u);
    idle(125);
    ASSERT_NE(box(), nullptr) << "nothing came: the time-out says so";
    hideMessageBox();
    frames(2);
    // The next overlay is found under the same name, so the old one must be gone first. Otherwise
    // the last check could pass on the leftover of the request that timed out.
    ASSERT_EQ(director->getRunningScene()->getChildByName("loading"), nullptr);
    ShowLoading(false, true, 60); // another page's wait
    // Both outcomes that would end a running wait are tried in turn: the answer to the request and
    // a report of the level it asked for.
    answer(FRAME_CMD_SECURITY_AWAY);
    pushState(3, 1);
    EXPECT_NE(director->getRunningScene()->getChildByName("loading"), nullptr) << "not the security page's";
    HideLoading();
    frames(2);
}

// The second click of a double click comes about 80 ms after the first; the
// panel's answer and report may have come between them and given the tile a
// new role.
TEST_F(SecurityScreensInputGLTest, ADoubleClickAsATileTakesANewRoleActsOnceButATapAfterItIsTaken) {
    // In the last row the level changes from 1 to 3 while status 2 keeps the tile an entry delay.
    // Its role stays the same, so the second click counts and two disarm requests go out. In the
    // other rows the role changes, or the tile has only just appeared, and the second click is
    // dropped.
    struct Case {
        const char* what;
        int fromLevel, fromStatus;
        int toLevel, toStatus;
        bool secondTile;
        uint8_t first;  // what the first click sends (0: nothing)
        uint8_t soon;   // what the second click sends (0: nothing, no box)
        uint8_t later;  // what a tap after the double-click time sends (0: it asks first)
    } cases[] = {
        {"Arm Stay becomes Exit Delay", 1, 0, 2, 1, false, FRAME_CMD_SECURITY_STAY, 0, FRAME_CMD_SECURITY_DISARM},
        {"Arm Stay becomes the away Exit Delay", 1, 0, 3, 1, false, FRAME_CMD_SECURITY_STAY, 0,
         FRAME_CMD_SECURITY_DISARM},
        {"Exit Delay becomes Armed Away", 3, 1, 3, 0, false, FRAME_CMD_SECURITY_DISARM, 0, 0},
        {"Entry Delay becomes Alarm", 3, 2, 3, 9, false, FRAME_CMD_SECURITY_DISARM, 0, 0},
        {"Exit Delay becomes Arm Stay", 3, 1, 1, 0, false, FRAME_CMD_SECURITY_DISARM, 0, FRAME_CMD_SECURITY_STAY},
        {"Arm Away appears", 3, 1, 1, 0, true, 0, 0, FRAME_CMD_SECURITY_AWAY},
        {"a report that keeps the tile's role", 1, 2, 3, 2, false, FRAME_CMD_SECURITY_DISARM,
         FRAME_CMD_SECURITY_DISARM, FRAME_CMD_SECURITY_DISARM},
    };
    SecurityLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pushState(c.fromLevel, c.fromStatus);
        // `pushState` itself may just have given the tile a new role. Waiting here makes sure that
        // the first click is taken, so that only the report pushed between the clicks can matter.
        runFor(DoubleClick::kSeconds);
        seam.clear();
        SecurityItem* tile = c.secondTile ? screen->getSecondItem() : screen->getFirstItem();
        // An assertion that fails inside a helper leaves just the helper. This wrapper also ends
        // the test, so the checks below never run on half a double click.
        ASSERT_NO_FATAL_FAILURE(doubleClickAcrossReport(tile, c.first, c.toLevel, c.toStatus));
        if (c.soon == 0) {
            EXPECT_EQ(seam.size(), c.first != 0 ? 1u : 0u) << "the second click of a double click";
            EXPECT_EQ(box(), nullptr);
        } else {
            // The session is not cleared between the two clicks. When both send the same command
            // the count is therefore 2, and the answer that follows ends the second wait.
            EXPECT_EQ(seam.count(c.soon), c.soon == c.first ? 2u : 1u);
            answer(c.soon);
        }
        seam.clear();
        // The same pointer is used after the reports because a report refreshes the page and its
        // tiles in place.
        tapTile(tile);
        if (c.later != 0) {
            EXPECT_EQ(seam.count(c.later), 1u) << "a tap of its own";
            answer(c.later);
        } else {
            EXPECT_NE(box(), nullptr) << "a tap of its own asks";
            hideMessageBox();
            frames(2);
        }
    }

    // A page opened under the pointer by the first click: the tiles it
    // shows are new too.
    pushState(1, 0);
    runFor(DoubleClick::kSeconds);
    seam.clear();
    quickClickOn(screen->getFirstItem());
    pushFrame(FRAME_CMD_SECURITY_STAY, FRAME_CMD_RES, R"({"status":1})");
    // Loaded by hand rather than through `openScreen`, whose three whole frames would take too
    // much of the double-click time. The answer pushed just before ends the first click's wait, so
    // that no overlay takes the second click and hides what the new tile does with it.
    LoadMiddlePart(shell::registry().securityPage(WINSIZE), "SecurityLayer", "Security", true);
    frame(kStepMicros);
    // The page was replaced this time, not refreshed, so the old pointer and its tiles must not be
    // used any more.
    screen = page<SecurityLayer>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(seam.count(FRAME_CMD_SECURITY_STAY), 1u) << "the first click";
    seam.clear();
    quickClickOn(screen->getFirstItem());
    EXPECT_EQ(seam.size(), 0u);
    tapTile(screen->getFirstItem());
    EXPECT_EQ(seam.count(FRAME_CMD_SECURITY_STAY), 1u);
}

TEST_F(SecurityScreensInputGLTest, ARequestTheLinkRefusesSaysSo) {
    SecurityLayer* screen = openScreen();
    pushState(1, 0);
    // The link is taken down after the report has come in. The tap then has nothing to wait for,
    // and the refusal is shown at once by message 611, the one the delay page uses as well.
    seam.setLinked(false);
    tapTile(screen->getSecondItem());
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(nodeShows(box(), text(611)));
}

// The alarm overlay's OK disarms through the state's link in every mode;
// camera and hub mode show no base scene, so the state is not active there.
TEST_F(SecurityScreensInputGLTest, TheAlarmOverlaysDisarmWaitsForNothingInEveryMode) {
    struct Case {
        int mode;
        const char* answer;
        const char* box; // what the answer shows (null: nothing)
    } cases[] = {
        {1, R"({"status":1})", nullptr},
        {1, R"({"status":0,"message":"Wrong PIN"})", "Wrong PIN"},
        {2, R"({"status":1})", nullptr},
        {3, R"({"status":1})", nullptr},
        {2, R"({"status":0,"message":"Wrong PIN"})", "Wrong PIN"},
        {3, R"({"status":0,"message":"Wrong PIN"})", "Wrong PIN"},
    };
    // The call goes through the account's link interface, as no page takes part. That is why it
    // has to work where the base scene, and with it the active state, is gone.
    account::SecurityDataLink* link = AccountData::getInstance()->getSecurityData();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.answer);
        AccountData::getInstance()->setCurMode(c.mode);
        // The base scene is replaced here and never opened again in this test, so the rows in mode
        // 1 have to come first in the table. Any row in mode 1 placed after a row in mode 2 or 3
        // would fail the active check below.
        if (c.mode != 1) {
            director->replaceScene(Scene::create()); // the mode's own screen in place of the base scene
            frames(2);
        }
        ASSERT_EQ(state->getActive(), c.mode == 1);
        seam.clear();
        link->sendFrameByMappings("disarm"); // the overlay's OK
        frames(2);
        ASSERT_EQ(seam.count(FRAME_CMD_SECURITY_DISARM), 1u);
        EXPECT_EQ(seam.last().payload, kDefaultPinPayload);
        EXPECT_EQ(director->getRunningScene()->getChildByName("loading"), nullptr) << "nothing waits for the answer";
        // The refusal arrives although nothing waits for it: the state listens for the answer
        // itself, also when it is not active, and shows the server's message.
        pushFrame(FRAME_CMD_SECURITY_DISARM, FRAME_CMD_RES, c.answer);
        frames(3);
        EXPECT_EQ(director->getRunningScene()->getChildByName("loading"), nullptr);
        if (c.box != nullptr) {
            ASSERT_NE(box(), nullptr) << "a refusal is told in every mode";
            EXPECT_TRUE(nodeShows(box(), c.box));
            hideMessageBox();
            frames(1);
        } else {
            EXPECT_EQ(box(), nullptr);
        }
    }
    AccountData::getInstance()->setCurMode(1);
}

TEST_F(SecurityScreensInputGLTest, TheMenuButtonTogglesTheSideMenuAndBackLeavesForTheHomePage) {
    SecurityLayer* screen = openScreen();
    ui::Widget* menu = screen->getTopBar()->getLeftButton();
    ASSERT_NE(menu, nullptr);
    // The button's name doubles as the record of the menu's position: "hide" while it is closed
    // and "hideTwo" while it is open. It must follow the menu on both ways of closing it, by back
    // and by the button.
    EXPECT_EQ(menu->getName(), "hide");
    clickOn(menu);
    runFor(1);
    EXPECT_TRUE(control()->getShowMenu());
    EXPECT_EQ(menu->getName(), "hideTwo");
    screenshot("security-menu");
    escape();
    EXPECT_FALSE(control()->getShowMenu()) << "back closes the menu first";
    EXPECT_EQ(menu->getName(), "hide");
    EXPECT_EQ(page<SecurityLayer>(), screen);
    // This time the button closes the menu itself, so the next back finds nothing open and leaves
    // the page.
    clickOn(menu);
    runFor(1);
    clickOn(menu);
    runFor(1);
    EXPECT_FALSE(control()->getShowMenu());
    escape();
    EXPECT_NE(page<Main>(), nullptr) << "back from the screen opens the home page";
}

TEST_F(SecurityScreensInputGLTest, TilesLayOutTheirTextsAndStopWhatTheyStarted) {
    // The three tiles cover the three layouts. On a tile 220 high, a single line puts the icon at
    // 143 and the text at 22; without texts the icon sits in the middle at 110; with a second line
    // the two lines stand at 66 and 33.
    SecurityItem* one = SecurityItem::createLayout(Size(220, 220), Color3B::BLACK, "icon-stay-white.png", "Arm Stay", "");
    SecurityItem* none = SecurityItem::createLayout(Size(220, 220), Color3B::BLACK, "icon-away-white.png", "", "");
    SecurityItem* two = SecurityItem::createLayout(Size(220, 220), Color3B::BLACK, "icon-alarm-white.png", "", "Two");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(none, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->getIcon()->getPosition(), Vec2(110, 0.65f * 220));
    EXPECT_EQ(one->getText1()->getPosition(), Vec2(110, 22));
    EXPECT_EQ(one->getText1()->getFontSize(), app_size_large);
    EXPECT_EQ(one->getText2(), nullptr);
    one->updateText2("ignored"); // no second line: nothing
    EXPECT_EQ(none->getIcon()->getPosition(), Vec2(110, 110));
    EXPECT_EQ(none->getText1(), nullptr);
    ASSERT_NE(two->getText1(), nullptr) << "the first line is made even when empty";
    EXPECT_EQ(two->getText1()->getPosition(), Vec2(110, 0.3f * 220));
    EXPECT_EQ(two->getText2()->getPosition(), Vec2(110, 0.15f * 220));
    EXPECT_EQ(two->getText2()->getFontSize(), app_size_small);
    EXPECT_EQ(one->getBackGroundColorOpacity(), 0);

    // Actions advance only on nodes in a running scene, so the tile needs one before its
    // animations can be tested.
    Scene* scene = Scene::create();
    scene->addChild(one);
    director->replaceScene(scene);
    frames(2);
    one->showExitDelay(false);
    runFor(0.3f);
    // Stopped in the middle of a fade. The hide has to bring back full opacity and end the arrow's
    // action, but it leaves the arrow turned, so whoever shows it again must set the direction.
    one->hideExitDelay();
    EXPECT_FALSE(one->getArrow()->isVisible());
    EXPECT_EQ(one->getArrow()->getRotation(), 180.0f) << "still turned";
    EXPECT_EQ(one->getArrow()->getNumberOfRunningActions(), 0);
    EXPECT_EQ(one->getIcon()->getOpacity(), 255);
    EXPECT_EQ(one->getText1()->getOpacity(), 255);
    // Starting twice puts two actions on the icon and two on the text, which is why a change of
    // state has to stop the old animation first. A single hide clears them all.
    one->showEntryDelay();
    one->showEntryDelay();
    EXPECT_EQ(one->getIcon()->getNumberOfRunningActions(), 2) << "a start does not stop one running";
    EXPECT_EQ(one->getText1()->getNumberOfRunningActions(), 2);
    one->hideEntryDelay();
    EXPECT_EQ(one->getIcon()->getNumberOfRunningActions(), 0);
    EXPECT_EQ(one->getText1()->getNumberOfRunningActions(), 0);
}

TEST_F(SecurityScreensInputGLTest, TheDelayPageShowsWhatItReadAndSavesItsControls) {
    openScreen();
    seam.clear();
    // The settings come as JSON text inside a JSON string, hence the doubled quoting. The values
    // are chosen for their edges: 150 lies above the slider's range, −5 below it, and `entryDelay`
    // is text where a switch expects a flag or number.
    SecuritySettingLayer* delays =
        openDelays(R"({"status":1,"parameters":"{\"exitDelay\":true,\"exitDelayTime\":150,\"entryDelay\":\"1\",\"entryDelayTime\":-5}"})");
    ASSERT_NE(delays, nullptr);
    EXPECT_EQ(seam.frames(FRAME_CMD_GET_TIMEZONE).at(0).payload, "{\"parameters\":true}\n");
    EXPECT_EQ(seam.frames(FRAME_CMD_GET_TIMEZONE).at(0).road, RecordingSession::Road::QueuedIfLinked);
    EXPECT_EQ(director->getRunningScene()->getChildByName("loading"), nullptr) << "the reply took the overlay away";
    EXPECT_EQ(delays->getListView()->getItems().size(), 7u) << "six rows and the PIN row";
    EXPECT_TRUE(delays->getExitDelaySwitch()->getState());
    EXPECT_FALSE(delays->getEntryDelaySwitch()->getState()) << "text reads as off";
    // The label shows the number as it was read, while the slider holds it within 0 to 120. Until
    // the slider is moved the two can differ.
    EXPECT_EQ(delays->getExitDelayText()->getString(), "150");
    EXPECT_EQ(delays->getExitDelaySlider()->getPercent(), 120);
    EXPECT_EQ(delays->getEntryDelayText()->getString(), "-5");
    EXPECT_EQ(delays->getEntryDelaySlider()->getPercent(), 0);
    ASSERT_NE(delays->getTopBar()->getRightButton(), nullptr) << "Done";
    screenshot("security-delays");

    // Dragging the entry slider follows in whole numbers; the exit text stays.
    ui::Slider* entry = delays->getEntryDelaySlider();
    const Size bar = entry->getContentSize();
    // Gives a point at half the bar's height, a fraction of the way along. As the range is 120, a
    // quarter of the width stands for 30 and half of it for 60.
    auto along = [&](float fraction) { return entry->convertToWorldSpace(Vec2(fraction * bar.width, bar.height / 2)); };
    press(along(0.0f));
    frame();
    moveTo(along(0.25f));
    frame();
    EXPECT_EQ(delays->getEntryDelayText()->getString(), "30");
    moveTo(along(0.5f));
    frame();
    release(along(0.5f));
    frame();
    EXPECT_EQ(delays->getEntryDelayText()->getString(), "60");
    EXPECT_EQ(delays->getEntryDelaySlider()->getPercent(), 60);
    EXPECT_EQ(delays->getExitDelayText()->getString(), "150");

    clickOn(delays->getExitDelaySwitch()->getSwitch()); // off: the time still goes
    frame();
    EXPECT_EQ(delays->getExitDelayText()->getString(), "150");
    seam.clear();
    clickOn(delays->getTopBar()->getRightButton());
    frames(2);
    ASSERT_EQ(seam.count(FRAME_CMD_SET_TIMEZONE), 1u);
    const RecordingSession::Frame saved = seam.frames(FRAME_CMD_SET_TIMEZONE).at(0);
    EXPECT_EQ(saved.road, RecordingSession::Road::Sent);
    // The time saved is the slider's, so the exit delay goes out as 120 although its label still
    // reads 150. A switch that is off sends 0 for itself and leaves its time in the request.
    EXPECT_EQ(saved.payload,
              SecuritySettingLayer::saveRequest(SecuritySettingLayer::DelaySettings{0, 120, 0, 60}));
    // Spells out part of the text as well, since the comparison above uses the page's own writer
    // and would not notice a mistake made there. The inner object is a string of its own, with its
    // quotes escaped and a newline at its end.
    EXPECT_NE(saved.payload.find("\"parameters\":\"{\\\"entryDelay\\\":0,\\\"entryDelayTime\\\":60,"
                                 "\\\"exitDelay\\\":0,\\\"exitDelayTime\\\":120}\\n\""),
              std::string::npos)
        << saved.payload;
    EXPECT_NE(page<SecurityLayer>(), nullptr) << "Done goes back at once";
}

TEST_F(SecurityScreensInputGLTest, TheDelayPageFailsQuietlyAndBackSendsNothing) {
    openScreen();
    seam.clear();
    // The page opens all the same and shows the server's message. With no settings read there is
    // nothing to save, so neither rows nor a Done button are made.
    SecuritySettingLayer* delays = openDelays(R"({"status":0,"message":"Panel offline"})");
    ASSERT_NE(delays, nullptr);
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(nodeShows(box(), "Panel offline"));
    EXPECT_EQ(delays->getListView()->getItems().size(), 0u);
    EXPECT_EQ(delays->getTopBar()->getRightButton(), nullptr) << "no Done without the settings";
    hideMessageBox();
    frame();
    // A late reply of another kind changes nothing.
    pushFrame(FRAME_CMD_GET_TIMEZONE, FRAME_CMD_REQ, R"({"status":1,"parameters":"{}"})");
    pushFrame(FRAME_CMD_SET_TIMEZONE, FRAME_CMD_RES, R"({"status":1})");
    frames(2);
    EXPECT_EQ(delays->getListView()->getItems().size(), 0u);
    seam.clear();
    // The left button leaves without saving, so no frame at all may go out, not even for settings
    // that were never read.
    clickOn(delays->getTopBar()->getLeftButton());
    frames(2);
    EXPECT_EQ(seam.size(), 0u);
    EXPECT_NE(page<SecurityLayer>(), nullptr);

    // With the link down the request cannot leave, so the page tells it at once and must not leave
    // a busy overlay waiting for a reply.
    seam.setLinked(false);
    clickOn(page<SecurityLayer>()->getTopBar()->getRightButton());
    frames(2);
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(nodeShows(box(), text(611)));
    EXPECT_EQ(director->getRunningScene()->getChildByName("loading"), nullptr);
}

// The save awaits no answer: one the link cannot take is not told, and
// Done returns to the security screen as ever.
TEST_F(SecurityScreensInputGLTest, DoneThatCannotBeSentReturnsWithoutAWord) {
    // The two failures differ in how far the save gets. With the link down it never reaches the
    // session's record; when the link refuses the frame, the attempt is recorded first and then
    // turned down.
    const struct {
        const char* name;
        bool linked;   // false: the link is down
        size_t tried;  // the saves the link kept before it refused
    } cases[] = {
        {"the link is down", false, 0},
        {"the link refuses the frame", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the case before set. This has to come before the pages are opened, because
        // the delay page needs a working link to read its settings.
        seam.setLinked(true);
        seam.answerWith(nullptr);
        hideMessageBox(); // what a case before left, so each starts clean
        openScreen();
        // The inner text is not JSON. The reply still counts as a success, so the page is built
        // with its rows, and the time it could not read shows as 0.
        SecuritySettingLayer* delays = openDelays(R"({"status":1,"parameters":"nested?"})");
        ASSERT_NE(delays, nullptr);
        EXPECT_EQ(delays->getExitDelayText()->getString(), "0");
        seam.clear();
        seam.setLinked(c.linked);
        // Refuses the save alone, so other frames still pass. It is set after the page has been
        // read, which leaves the opening untouched.
        seam.answerWith([](const RecordingSession::Frame& frame) { return frame.cmd != FRAME_CMD_SET_TIMEZONE; });
        clickOn(delays->getTopBar()->getRightButton());
        frames(2);
        EXPECT_EQ(seam.count(FRAME_CMD_SET_TIMEZONE), c.tried);
        EXPECT_EQ(box(), nullptr) << "nothing told";
        EXPECT_EQ(director->getRunningScene()->getChildByName("loading"), nullptr);
        EXPECT_NE(page<SecurityLayer>(), nullptr) << "Done returns all the same";
        EXPECT_EQ(page<SecuritySettingLayer>(), nullptr);
    }
    seam.setLinked(true);
    seam.answerWith(nullptr);
}

TEST_F(SecurityScreensInputGLTest, ThePinRowsKeypadStoresANewPin) {
    openScreen();
    SecuritySettingLayer* delays = openDelays(R"({"status":1,"parameters":"{}"})");
    ASSERT_NE(delays, nullptr);
    ASSERT_NE(delays->getPinRow(), nullptr);
    EXPECT_TRUE(nodeShows(delays->getPinRow(), "Security PIN"));
    clickOn(delays->getPinRow());
    KeyBoard* keys = delays->getKeyBoard();
    ASSERT_NE(keys, nullptr);
    // Writes the four places as one string, with an underscore for an empty place. The places show
    // a star for a typed digit, so this tells how many digits are in but not which ones.
    auto places = [keys] {
        std::string shown;
        for (int i = 0; i < 4; ++i) {
            shown += keys->getPlace(i)->getString().empty() ? "_" : keys->getPlace(i)->getString();
        }
        return shown;
    };
    // The star key takes back one digit, not all of them: after 1, 2 and star the 1 remains. The
    // three digits typed further down complete it to 1705.
    for (const char* key : {"1", "2", "*"}) {
        clickOn(keys->getKey(key));
    }
    EXPECT_EQ(places(), "*___");
    clickOn(keys->getKey("#"));
    EXPECT_EQ(delays->getKeyBoard(), keys) << "three digits short: Enter does nothing";
    for (const char* key : {"7", "0", "5"}) {
        clickOn(keys->getKey(key));
    }
    EXPECT_EQ(places(), "****");
    screenshot("security-keypad");
    // A row behind the keypad, above its panel: the keypad takes the touch.
    const Size list = delays->getListView()->getContentSize();
    // The point lies over the list but outside the keypad's panel. The open keypad must neither
    // pass the click on to a row nor take it as a wish to close.
    click(delays->getListView()->convertToWorldSpace(Vec2(list.width / 2, 0.93f * list.height)));
    EXPECT_EQ(delays->getKeyBoard(), keys);
    // Keys are looked up by one-character strings, so each digit is turned into a string of its
    // own. After a full typing the keypad is emptied or closed by the page, so the next call
    // starts from nothing.
    auto typeAndEnter = [&](const char* digits) {
        for (const char* key = digits; *key != '\0'; ++key) {
            clickOn(keys->getKey(std::string(1, *key)));
        }
        clickOn(keys->getKey("#"));
        frames(2);
    };
    clickOn(keys->getKey("#"));
    frames(2);
    // Typed once the PIN is not taken: it is asked again, and two PINs
    // unlike change nothing.
    EXPECT_EQ(delays->getKeyBoard(), keys);
    EXPECT_EQ(places(), "____") << "emptied for the second typing";
    EXPECT_TRUE(nodeShows(box(), "Enter the new PIN again."));
    EXPECT_EQ(SecurityData::defaultPin(), "3916");
    hideMessageBox();
    // Two typings that differ throw away the first one as well. The change starts from the
    // beginning, and that is why 1705 has to be typed twice more below.
    typeAndEnter("1706");
    EXPECT_TRUE(nodeShows(box(), "The two PINs differ. Start again."));
    EXPECT_EQ(delays->getKeyBoard(), keys);
    EXPECT_EQ(SecurityData::defaultPin(), "3916");
    hideMessageBox();
    typeAndEnter("1705");
    EXPECT_TRUE(nodeShows(box(), "Enter the new PIN again."));
    hideMessageBox();
    typeAndEnter("1705");
    EXPECT_TRUE(nodeShows(box(), "Operation is successful!")) << "the change is told";
    hideMessageBox();
    // The keypad is taken away once the PIN is stored, so `keys` and the helpers that hold it must
    // not be used from here on.
    EXPECT_EQ(delays->getKeyBoard(), nullptr);
    EXPECT_EQ(delays->getChildByName(SecuritySettingLayer::kKeyBoardName), nullptr) << "taken away";
    // Checked in two places: the value the state hands out for its requests, and the one kept in
    // the secrets store.
    EXPECT_EQ(SecurityData::defaultPin(), "1705");
    EXPECT_EQ(account::secrets::read(SecurityData::kPinSecret), "1705");

    // Back with the keypad open closes it and stores nothing.
    clickOn(delays->getPinRow());
    ASSERT_NE(delays->getKeyBoard(), nullptr);
    clickOn(delays->getKeyBoard()->getKey("9"));
    // Back is taken in two steps. The first press closes just the keypad and drops the digit
    // typed; the second, further down, leaves the page.
    clickOn(delays->getTopBar()->getLeftButton());
    frames(2);
    EXPECT_EQ(delays->getKeyBoard(), nullptr);
    EXPECT_EQ(page<SecuritySettingLayer>(), delays);
    EXPECT_EQ(SecurityData::defaultPin(), "1705");

    clickOn(delays->getTopBar()->getLeftButton());
    frames(2);
    pushState(1, 0);
    seam.clear();
    // The security screen is a new page by now, and its request must carry the PIN stored on the
    // page before it.
    tapTile(page<SecurityLayer>()->getSecondItem());
    ASSERT_EQ(seam.count(FRAME_CMD_SECURITY_AWAY), 1u);
    EXPECT_EQ(seam.last().payload, "{\"pin\":\"1705\"}\n");
}

TEST_F(SecurityScreensInputGLTest, TheKeypadTakesFourDigitsAndBlocksOnlyWhenAsked) {
    std::vector<std::string> handed;
    int behind = 0;
    Scene* scene = Scene::create();
    // A button as large as the window lies behind the keypad, so any touch that the keypad lets
    // through is counted in `behind`.
    ui::Button* under = ui::Button::create("res/pub_bu_gray.png", "", "");
    ASSERT_NE(under, nullptr);
    under->setScale9Enabled(true);
    under->setContentSize(WINSIZE);
    under->setPosition(Vec2(WINSIZE.width / 2, WINSIZE.height / 2));
    under->addClickEventListener([&behind](Ref*) { ++behind; });
    scene->addChild(under);
    // The keypad only hands over what was typed. Collecting each hand-over in a list shows both
    // the digits and how often the callback ran.
    KeyBoard* keys = KeyBoard::create(WINSIZE, [&handed](const std::string& pin) { handed.push_back(pin); });
    ASSERT_NE(keys, nullptr);
    scene->addChild(keys);
    director->replaceScene(scene);
    frames(2);
    const Vec2 outside(WINSIZE.width / 2, WINSIZE.height * 0.9f); // above the keypad's panel

    click(outside);
    EXPECT_EQ(behind, 1) << "without registerEvent touches pass";
    keys->registerEvent();
    runFor(DoubleClick::kSeconds); // each a click of its own, not a double click
    click(outside);
    EXPECT_EQ(behind, 1) << "registered, it takes every touch";
    keys->removeEvent();
    runFor(DoubleClick::kSeconds);
    click(outside);
    EXPECT_EQ(behind, 2);

    clickOn(keys->getKey("*"));
    EXPECT_EQ(keys->typedLength(), 0u) << "Clear on nothing";
    // Enter is pressed after one, two and three digits. None of these may call the callback, and
    // none may lose the digits already typed.
    for (const char* key : {"4", "8", "1"}) {
        clickOn(keys->getKey(key));
        clickOn(keys->getKey("#"));
    }
    EXPECT_TRUE(handed.empty()) << "Enter short of four digits";
    clickOn(keys->getKey("6"));
    clickOn(keys->getKey("#"));
    // A second Enter hands over the same four digits again: the keypad keeps them after a
    // hand-over, and emptying it is left to its owner through `clearAllPin`.
    clickOn(keys->getKey("#"));
    EXPECT_EQ(handed, (std::vector<std::string>{"4816", "4816"}));
    // The places are full, so the 2 is not stored. The press acts like Enter instead, and the four
    // digits typed before go out unchanged.
    clickOn(keys->getKey("2"));
    EXPECT_EQ(handed.size(), 3u) << "a fifth digit hands the four over";
    EXPECT_EQ(handed.back(), "4816");
    EXPECT_EQ(keys->typedLength(), 4u);
    EXPECT_EQ(keys->getPlace(3)->getString(), "*");
    keys->clearAllPin();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(keys->getPlace(i)->getString(), "");
    }
    // After the clearing, typing starts at the first place again, which shows that the count of
    // digits was reset along with the places.
    clickOn(keys->getKey("0"));
    EXPECT_EQ(keys->getPlace(0)->getString(), "*");
    EXPECT_EQ(keys->getPlace(1)->getString(), "");
    EXPECT_EQ(behind, 2) << "the keys take their own touches";
}

// The delay page's settings gone with the connection: the "Cannot
// connect" box at the drop; once signed in again while the page is shown
// they are asked again and the rows come, once.
TEST_F(SecurityScreensInputGLTest, TheDelaysGoneWithTheConnectionAreAskedAgainOnceSignedIn) {
    openScreen();
    seam.clear();
    lostanswer::enterNewConnection(seam);
    // Opened by hand instead of with `openDelays`, which would answer the request. Here it has to
    // be still open when its connection is left.
    clickOn(page<SecurityLayer>()->getTopBar()->getRightButton());
    frames(3);
    SecuritySettingLayer* delays = page<SecuritySettingLayer>();
    ASSERT_NE(delays, nullptr);
    ASSERT_EQ(seam.count(FRAME_CMD_GET_TIMEZONE), 1u);
    seam.bus().leaveConnection(lostanswer::connectionInUse());
    lostanswer::enterNewConnection(seam);
    seam.drain();
    frames(3);
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(nodeShows(box(), Language::GetShowStringByKey(kTextCannotConnect)));
    hideMessageBox();
    frames(2);
    EXPECT_TRUE(delays->getListView()->getItems().empty());
    // Arranged before the sign-in is reported, as that report is what makes the page ask again.
    seam.reply(FRAME_CMD_GET_TIMEZONE, R"({"status":1,"parameters":"{\"exitDelay\":true,\"exitDelayTime\":150}"})");
    pushFrame(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, R"({"status":1})");
    seam.drain();
    frames(3);
    EXPECT_EQ(seam.count(FRAME_CMD_GET_TIMEZONE), 2u) << "asked again";
    EXPECT_EQ(seam.frames(FRAME_CMD_GET_TIMEZONE).at(1).payload, "{\"parameters\":true}\n");
    EXPECT_EQ(delays->getListView()->getItems().size(), 7u);
    EXPECT_EQ(delays->getExitDelayText()->getString(), "150");
    EXPECT_EQ(director->getRunningScene()->getChildByName("loading"), nullptr);
    // A further sign-in must not cause a third request: the settings have arrived by now, and
    // asking again could overwrite what the user has changed on the page.
    pushFrame(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, R"({"status":1})");
    seam.drain();
    frames(3);
    EXPECT_EQ(seam.count(FRAME_CMD_GET_TIMEZONE), 2u) << "once";
}

} // namespace security_screens_gl_test
} // namespace tess::test
