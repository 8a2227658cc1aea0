// The alarm overlay over the home page: one overlay at most, SHOW_ALERM
// while it is up, its own siren output in viewer mode and the camera
// controller's in camera mode (refilled with a whole copy of the siren
// while fewer than five chunks wait), and a tap anywhere that removes it
// and asks to disarm: OK asks the security link for exactly one disarm,
// Cancel for none; only an overlay or question taken away unanswered comes
// back while the alarm lasts, and never once the server has signed the
// account out.
#include "app/alerts/AlarmScene.h"

#include "app/i18n/Language.h"
#include "app/i18n/Texts.h"
#include "app/platform/AudioController.h"
#include "app/shell/NetErrorExit.h"
#include "app/shell/ShellRegistry.h"
#include "engine/2d/Action.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/DrawnBox.h"
#include "engine/base/Director.h"
#include "engine/base/FrameDirty.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "tests/app/alerts/AlertsTestSupport.h"
#include "tests/app/cameramode/RecordingController.h"
#include "tests/app/widgets/OpenPickList.h"
#include "tests/support/SmoothStepPace.h"
#include "tests/support/TempHome.h"

#include <cmath>

namespace tess::test {
namespace alarmoverlaytest {

// The camera-mode controller whose audio controller really queues what is
// pushed (its output never starts, so nothing drains).
class QueueingController : public RecordingController {
public:
    using RecordingController::RecordingController;
    void pushAudioData(const std::string& bytes, bool isAcc) override {
        RecordingController::pushAudioData(bytes, isAcc);
        audio->pushAudioData(bytes, isAcc);
    }
    void cleanAudioData() override {
        RecordingController::cleanAudioData();
        audio->cleanAudioData();
    }
};

class AlarmOverlayInputGLTest : public AlertsWindowTest {
protected:
    void TearDown() override {
        if (!savedSearchPaths.empty()) {
            FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
            FileUtils::getInstance()->purgeCachedEntries();
        }
        AlertsWindowTest::TearDown();
    }
    Alarm* overlay() const { return dynamic_cast<Alarm*>(sceneChild(Alarm::kName)); }
    // A siren of `bytes` bytes found before the build's own.
    void useSiren(size_t bytes) {
        ASSERT_TRUE(writeFile(sirens.file(Alarm::kSirenFile), std::string(bytes, '\x11')));
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(sirens.path() + "/", true);
        FileUtils::getInstance()->purgeCachedEntries();
    }

    void key(int glfwKey) {
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), glfwKey, 0, GLFW_PRESS, 0);
        GLFWEventHandler::onGLFWKeyCallback(view->getWindow(), glfwKey, 0, GLFW_RELEASE, 0);
        frame();
    }

    TempHome sirens;
    std::vector<std::string> savedSearchPaths;
};

TEST_F(AlarmOverlayInputGLTest, ShownTwiceItIsOneOverlayWithItsOwnSirenUntilHidden) {
    AlarmHelp::ShowAlarm();
    Alarm* first = overlay();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->getAudioController(), nullptr) << "viewer mode: a siren output of its own";
    AlarmHelp::ShowAlarm();
    frames(2);
    EXPECT_EQ(sceneChildren(Alarm::kName), 1);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->getLocalZOrder(), Alarm::kZOrder);
    EXPECT_TRUE(SHOW_ALERM) << "the old overlay's exit clears it before the new one sets it";
    EXPECT_NE(overlay()->getAudioController(), nullptr);
    runFor(0.5f); // the icon pulses
    screenshot("alarm-overlay-over-home");

    AlarmHelp::HideAlarm();
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(SHOW_ALERM);
    AlarmHelp::HideAlarm(); // none left: nothing happens
    EXPECT_EQ(sceneChildren(Alarm::kName), 0);
}

// While it is up the icon's pulse wakes the window fifteen times a second
// (the siren's refill, every tick, wakes it for none) and each of its steps
// is drawn in the icon's box, not the window; the pulse keeps its time:
// 1.5 times the icon's size one second in, its own size two seconds in.
TEST_F(AlarmOverlayInputGLTest, ThePulseWakesTheWindowFifteenTimesASecondAndIsDrawnInTheIconsBox) {
    AlarmHelp::ShowAlarm();
    ASSERT_NE(overlay(), nullptr);
    Node* icon = overlay()->getChildByName("alarmIcon");
    ASSERT_NE(icon, nullptr);
    frames(2);
    // The pulse started again at a known frame, its first step drawn whole.
    icon->stopAllActions();
    icon->setScale(1.0f);
    icon->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(Alarm::kPulseSeconds, Alarm::kPulseScale),
                                                           ScaleTo::create(Alarm::kPulseSeconds, 1.0f), nullptr)));
    // The loop's ticks at the pulse's own step, fifteen a second.
    const int64_t stepMicros = std::llround(kSmoothStepSeconds * 1e6);
    constexpr int kStepsASecond = 15;
    frame(stepMicros);
    expectWakesAtTheSmoothStep();
    // At its largest the icon lies in the circle round its middle through
    // the corners of its largest box.
    const Size size = icon->getContentSize();
    const Vec2 middle = icon->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    const float reach = std::hypot(size.width, size.height) / 2 * Alarm::kPulseScale;
    const FrameRect box =
        view->windowPixelsOf(Rect(middle.x - reach, middle.y - reach, 2 * reach, 2 * reach), kDrawnBoxMargin);
    const unsigned int partial = director->getPartialFrames();
    for (int k = 1; k <= 2 * kStepsASecond; ++k) {
        SCOPED_TRACE(k);
        frame(stepMicros);
        const FrameRect shown = director->getLastFrameRect();
        EXPECT_TRUE(box.contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
        if (k == kStepsASecond) {
            EXPECT_NEAR(icon->getScale(), Alarm::kPulseScale, 1e-3f);
        }
    }
    EXPECT_NEAR(icon->getScale(), 1.0f, 1e-3f);
    EXPECT_EQ(director->getPartialFrames() - partial, 2u * kStepsASecond) << "each step drawn in the icon's box";
    expectWakesAtTheSmoothStep();
    AlarmHelp::HideAlarm();
}

TEST_F(AlarmOverlayInputGLTest, ATapAnywhereRemovesItAndOkAsksForOneDisarm) {
    struct Case {
        bool ok;
        std::vector<std::string> requests;
    };
    for (const Case& item : {Case{true, {"disarm"}}, Case{false, {}}}) {
        SCOPED_TRACE(item.ok ? "OK" : "Cancel");
        securityRequests().clear();
        AlarmHelp::ShowAlarm();
        frames(2);
        click(Vec2(40, 60)); // far from the icon
        EXPECT_EQ(overlay(), nullptr);
        EXPECT_FALSE(SHOW_ALERM);
        ASSERT_NE(box(), nullptr);
        EXPECT_TRUE(boxShows(Language::GetShowStringByKey(kTextSureToDisarm)));
        if (item.ok) {
            screenshot("alarm-disarm-question");
        }
        clickOn(item.ok ? box()->getLeftButton() : box()->getRightButton());
        frames(2);
        EXPECT_EQ(securityRequests(), item.requests);
        EXPECT_EQ(overlay(), nullptr) << "the overlay stays away";
        EXPECT_EQ(box(), nullptr);
    }
}

// The alarm over an editor's open device list: the disarm question stands
// alone, the list gone, and OK disarms.
TEST_F(AlarmOverlayInputGLTest, TheDisarmQuestionOverAnOpenPickListStandsClearOfIt) {
    securityRequests().clear();
    openPickList(30);
    frames(2);
    ASSERT_TRUE(pickListOpen());
    AlarmHelp::ShowAlarm();
    frames(2);
    click(Vec2(40, 60));
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(boxShows(Language::GetShowStringByKey(kTextSureToDisarm)));
    EXPECT_FALSE(pickListOpen()) << "the list is gone";
    EXPECT_EQ(viewsAcross(box()), "");
    screenshot("alarm-disarm-question-over-a-pick-list");
    clickOn(box()->getLeftButton());
    frames(2);
    EXPECT_EQ(securityRequests(), std::vector<std::string>{"disarm"});
    EXPECT_EQ(box(), nullptr);
    EXPECT_FALSE(pickListOpen());
}

// A tap on the overlay ends it for this alarm, whatever the question's
// answer: OK disarms, Cancel (a touch beside it, Escape) does nothing more,
// the overlay staying away until a new alarm; so it does when another box
// takes the question's place (the one in front stays readable) or the
// question goes with its page. An overlay or a question taken away
// unanswered with its scene (the re-login on the window's return) is still
// owed while the alarm lasts: the overlay comes back.
TEST_F(AlarmOverlayInputGLTest, AnAnsweredQuestionEndsTheOverlayAndOneTakenAwayUnansweredBringsItBack) {
    enum class Step {
        kOk,
        kCancel,
        kBesideTheBox,
        kEscape,
        kAnotherBox,
        kQuestionsPageReplaced,
        kQuestionsSceneReplaced,
        kNewPage,
        kNewPageAfterItsEnd
    };
    struct Case {
        const char* name;
        Step step;
        bool backAfter;
        std::vector<std::string> requests;
        const char* boxAfter; // the box in front at the end, or null: none
    };
    const Case cases[] = {
        {"OK", Step::kOk, false, {"disarm"}, nullptr},
        {"Cancel", Step::kCancel, false, {}, nullptr},
        {"a touch beside the question", Step::kBesideTheBox, false, {}, nullptr},
        {"Escape over the question", Step::kEscape, false, {}, nullptr},
        {"another box in the question's place", Step::kAnotherBox, false, {}, "The device has gone"},
        {"the question's page replaced", Step::kQuestionsPageReplaced, false, {}, nullptr},
        {"the question's scene replaced", Step::kQuestionsSceneReplaced, true, {}, nullptr},
        {"a new page", Step::kNewPage, true, {}, nullptr},
        {"a new page once the alarm ended", Step::kNewPageAfterItsEnd, false, {}, nullptr},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        securityRequests().clear();
        AccountData::getInstance()->setIsAlarm(true);
        AlarmHelp::ShowAlarm();
        frames(2);
        switch (item.step) {
        case Step::kOk:
        case Step::kCancel:
            click(Vec2(40, 60));
            ASSERT_NE(box(), nullptr);
            clickOn(item.step == Step::kOk ? box()->getLeftButton() : box()->getRightButton());
            break;
        case Step::kBesideTheBox:
            click(Vec2(40, 60));
            ASSERT_NE(box(), nullptr);
            click(Vec2(20, 20));
            break;
        case Step::kEscape:
            click(Vec2(40, 60));
            ASSERT_NE(box(), nullptr);
            key(GLFW_KEY_ESCAPE);
            break;
        case Step::kAnotherBox:
            click(Vec2(40, 60));
            ASSERT_NE(box(), nullptr);
            showMessageBox(item.boxAfter, "", nullptr);
            break;
        case Step::kQuestionsPageReplaced:
            click(Vec2(40, 60));
            ASSERT_NE(box(), nullptr);
            LoadMiddlePart(shell::registry().notificationsPage(WINSIZE), "Notifications", "Notifications", true);
            break;
        case Step::kQuestionsSceneReplaced:
            click(Vec2(40, 60));
            ASSERT_NE(box(), nullptr);
            director->replaceScene(Scene::create());
            break;
        case Step::kNewPageAfterItsEnd:
            AccountData::getInstance()->setIsAlarm(false);
            [[fallthrough]];
        case Step::kNewPage:
            director->replaceScene(Scene::create());
            break;
        }
        frames(5); // the question's work waits a frame, the overlay's return another
        EXPECT_EQ(securityRequests(), item.requests);
        if (item.backAfter) {
            ASSERT_NE(overlay(), nullptr) << "the alarm goes on";
            EXPECT_TRUE(SHOW_ALERM);
            EXPECT_NE(overlay()->getAudioController(), nullptr) << "with its siren";
        } else {
            EXPECT_EQ(overlay(), nullptr) << "the overlay stays away";
            EXPECT_FALSE(SHOW_ALERM);
        }
        if (item.boxAfter != nullptr) {
            ASSERT_NE(box(), nullptr);
            EXPECT_TRUE(boxShows(item.boxAfter));
            EXPECT_EQ(sceneChildren("PopListView"), 1) << "it stands alone";
            screenshot("alarm-a-box-in-the-questions-place");
            clickOn(box()->getLeftButton());
            frames(3);
            EXPECT_EQ(overlay(), nullptr) << "nor once it is read";
        }
        EXPECT_EQ(box(), nullptr);
        AccountData::getInstance()->setIsAlarm(false);
        AlarmHelp::HideAlarm();
        GotoBaseSence();
        frames(4);
    }
}

// The server signs the account out (its notice, code 4 to 7) while the
// alarm sounds: the alarm ends with the account. Its overlay goes and does
// not come back (neither with the question the notice takes away nor for a
// report of the alarm meanwhile), the notice's box is one tap or one Escape
// away, and no disarm goes for the signed-out account.
TEST_F(AlarmOverlayInputGLTest, TheServersSignOutEndsTheAlarmAndItsBoxIsOneTapAway) {
    enum class Before { kOverlay, kQuestion, kCancelled };
    struct Case {
        const char* name;
        Before before;
        bool escape; // else a tap on the box's OK
    };
    const Case cases[] = {
        {"over the overlay, its OK", Before::kOverlay, false},
        {"over the overlay, Escape", Before::kOverlay, true},
        {"over the disarm question, its OK", Before::kQuestion, false},
        {"over the disarm question, Escape", Before::kQuestion, true},
        {"after a Cancel, its OK", Before::kCancelled, false},
    };
    int signIns = 0;
    shell::registry().loginScene = [&signIns] {
        ++signIns;
        Scene* scene = Scene::create();
        scene->setName("sign-in");
        return scene;
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        securityRequests().clear();
        signIns = 0;
        AccountData::getInstance()->setCurMode(1);
        AccountData::getInstance()->setIsAlarm(true);
        AlarmHelp::ShowAlarm();
        frames(2);
        if (item.before != Before::kOverlay) {
            click(Vec2(40, 60));
            ASSERT_NE(box(), nullptr);
        }
        if (item.before == Before::kCancelled) {
            clickOn(box()->getRightButton());
            frames(2);
        }
        shell::actOnNetError("SecurityData", 4); // as the viewer's security state hands it on
        frames(3);
        // The panel still sounds: a report of it raises nothing.
        AlarmHelp::ShowAlarm();
        frames(3);
        EXPECT_EQ(overlay(), nullptr) << "the alarm ended with the account";
        EXPECT_FALSE(SHOW_ALERM);
        EXPECT_FALSE(AccountData::getInstance()->getIsAlarm());
        ASSERT_NE(box(), nullptr);
        EXPECT_TRUE(boxShows(Language::GetShowStringByKey(kTextLoginAgain)));
        EXPECT_EQ(sceneChildren("PopListView"), 1) << "the notice's box alone";
        if (item.before == Before::kQuestion && !item.escape) {
            screenshot("alarm-sign-out-notice-over-the-question");
        }
        if (item.escape) {
            key(GLFW_KEY_ESCAPE);
        } else {
            clickOn(box()->getLeftButton());
        }
        frames(4);
        EXPECT_EQ(signIns, 1) << "the box closed: the sign-out is done";
        EXPECT_EQ(director->getRunningScene()->getName(), "sign-in");
        EXPECT_EQ(overlay(), nullptr) << "nor on the sign-in page";
        EXPECT_TRUE(securityRequests().empty()) << "no disarm for the signed-out account";
        AlarmHelp::HideAlarm();
        GotoBaseSence();
        frames(4);
    }
}

// Escape is no answer to the alarm: over the home page or a page opened
// from it, Escapes leave the overlay and its siren up and the page under it
// where it is (no page change, no question to end the program).
TEST_F(AlarmOverlayInputGLTest, EscapeLeavesTheOverlayAndThePageUnderItAsTheyAre) {
    for (const bool onNotifications : {false, true}) {
        SCOPED_TRACE(onNotifications ? "over the notification settings" : "over the home page");
        if (onNotifications) {
            LoadMiddlePart(shell::registry().notificationsPage(WINSIZE), "Notifications", "Notifications", true);
            frames(4);
        }
        Node* under = control()->getMiddlePart()->getPage();
        ASSERT_NE(under, nullptr);
        AccountData::getInstance()->setIsAlarm(true);
        AlarmHelp::ShowAlarm();
        frames(2);
        for (int i = 0; i < 3; ++i) {
            key(GLFW_KEY_ESCAPE);
        }
        frames(4);
        ASSERT_NE(overlay(), nullptr) << "the alarm stays up";
        EXPECT_NE(overlay()->getAudioController(), nullptr) << "with its siren";
        EXPECT_EQ(control()->getMiddlePart()->getPage(), under) << "the page under it stays";
        EXPECT_EQ(box(), nullptr) << "no question";
        EXPECT_TRUE(securityRequests().empty());
        AccountData::getInstance()->setIsAlarm(false);
        AlarmHelp::HideAlarm();
        frames(2);
    }
}

TEST_F(AlarmOverlayInputGLTest, InCameraModeTheSirenGoesThroughTheCameraControllerInWholeCopies) {
    useSiren(5000);
    std::vector<std::string> calls;
    QueueingController camera(&calls);
    camera.audio->pushAudioData(std::string(2048, '\x22'), false); // talk-back still waiting
    AccountData::getInstance()->setCameraController(&camera);

    AlarmHelp::ShowAlarm();
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->getAudioController(), nullptr) << "no output of its own";
    EXPECT_EQ(calls, (std::vector<std::string>{"cleanAudioData"})) << "the talk-back is dropped";
    frame();
    const std::vector<std::string> copy = {"pushAudioData 2048 pcm", "pushAudioData 2048 pcm", "pushAudioData 904 pcm"};
    std::vector<std::string> expected = {"cleanAudioData"};
    expected.insert(expected.end(), copy.begin(), copy.end());
    EXPECT_EQ(calls, expected);
    frame(); // 3 chunks wait: below 5, another copy
    expected.insert(expected.end(), copy.begin(), copy.end());
    EXPECT_EQ(calls, expected);
    frames(3); // 6 wait: no more
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(camera.audio->getAudioDataSize(), 6);

    camera.audio->cleanAudioData(); // played out
    frame();
    expected.insert(expected.end(), copy.begin(), copy.end());
    EXPECT_EQ(calls, expected);

    AlarmHelp::HideAlarm();
    expected.push_back("cleanAudioData"); // the siren's rest is silenced
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(camera.audio->getAudioDataSize(), 0);
    AccountData::getInstance()->setCameraController(nullptr);
}

TEST_F(AlarmOverlayInputGLTest, AnExactMultipleOfTheChunkIsQueuedWithoutAnEmptyChunk) {
    useSiren(4096);
    std::vector<std::string> calls;
    QueueingController camera(&calls);
    AccountData::getInstance()->setCameraController(&camera);
    AlarmHelp::ShowAlarm();
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"cleanAudioData", "pushAudioData 2048 pcm", "pushAudioData 2048 pcm"}));
    AlarmHelp::HideAlarm();
    AccountData::getInstance()->setCameraController(nullptr);
}

using AlarmWithoutSceneInputGLTest = ShellWindowTest;

TEST_F(AlarmWithoutSceneInputGLTest, WithoutARunningSceneNothingIsMade) {
    ASSERT_EQ(director->getRunningScene(), nullptr);
    AlarmHelp::ShowAlarm();
    EXPECT_FALSE(SHOW_ALERM);
    AlarmHelp::HideAlarm();
}

} // namespace alarmoverlaytest
} // namespace tess::test
