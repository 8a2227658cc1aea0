/*
 * Drives the shell's free navigation functions in a test window and checks what the
 * BaseSceneControl held by GlobalMethod shows afterwards. The fixture puts recording factories
 * into the shell registry, so a test learns which sign-in scene was asked for without building a
 * real one. The saved sign-in, CAMERAID and the account's camera list are shared by the whole
 * process, so TearDown clears them. A test that needs the frame calls GotoBaseSence and runs two
 * frames before it reads control().
 */
#include "app/shell/GlobalMethod.h"

#include "app/account/AccountData.h"
#include "app/account/AccountSecrets.h"
#include "app/shell/BaseSceneControl.h"
#include "app/shell/Main.h"
#include "engine/base/UserDefault.h"
#include "engine/ui/UILayout.h"
#include "tests/app/shell/FrameState.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tess::test {
namespace {

// Records which sign-in scene the shell asked for.
struct SceneLog {
    int loginScenes = 0;
    // One entry per call, joined as mode/userId/token: mode 1, user 5 and token t0k give
    // "1/5/t0k".
    std::vector<std::string> autoLogins;
};

class GlobalMethodGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        shell::ShellRegistry& pages = shell::registry();
        // Both factories return an empty scene, so the scene change goes through and the only
        // trace of the request is in the log.
        pages.loginScene = [this] {
            ++log.loginScenes;
            return Scene::create();
        };
        pages.autoLoginScene = [this](int mode, int userId, const std::string& token) {
            log.autoLogins.push_back(std::to_string(mode) + "/" + std::to_string(userId) + "/" + token);
            return Scene::create();
        };
        // Gives the director a running scene that is no base scene, so control() stays null until
        // a test calls GotoBaseSence.
        run(Scene::create());
    }
    void TearDown() override {
        // These values outlive the fixture. A complete sign-in left here would send a later
        // GotoReloginScene down the silent path instead of to the sign-in scene.
        UserDefault::getInstance()->setIntegerForKey("Mode", 0);
        UserDefault::getInstance()->setIntegerForKey("UserId", 0);
        account::secrets::write("Token", "");
        CAMERAID = 0;
        AccountData::getInstance()->setCameraList(MYJson::Value(MYJson::arrayValue));
        ShellWindowTest::TearDown();
    }

    // The mode and user id go to UserDefault but the token goes to the secrets store.
    // GotoReloginScene depends on the three together, so a test writes them in one call.
    static void saveSignIn(int mode, int userId, const std::string& token) {
        UserDefault::getInstance()->setIntegerForKey("Mode", mode);
        UserDefault::getInstance()->setIntegerForKey("UserId", userId);
        account::secrets::write("Token", token);
    }

    // Asked afresh on each call, because a second GotoBaseSence puts another frame in place. A
    // pointer kept across that call needs its own retain.
    BaseSceneControl* control() const { return GlobalMethod::getInstance()->getBaseSceneControl(); }

    SceneLog log;
};

TEST_F(GlobalMethodGLTest, ForwardingBeforeAnyBaseSceneDoesNothing) {
    ASSERT_EQ(control(), nullptr);
    ui::Layout* page = ui::Layout::create();
    // create() hands out an autoreleased node with a count of 1, and this makes it 2. A count of 3
    // below would mean that a forwarding call had kept the page although there is no frame to show
    // it.
    page->retain();
    LoadMiddlePart(page, "Main", "Home", true);
    LoadLeftPart(page, "MenuLayer", "");
    UpdateState("Main");
    GotoMainView();
    EXPECT_EQ(page->getParent(), nullptr);
    EXPECT_EQ(page->getReferenceCount(), 2u) << "held by this test and its autorelease pool alone";
    page->release();
}

TEST_F(GlobalMethodGLTest, BaseSceneRunsWithAFreshHomePage) {
    GotoBaseSence();
    // The scene change takes effect in the director's loop, so the running scene is read only
    // after frames have passed.
    frames(2);
    ASSERT_NE(control(), nullptr);
    EXPECT_EQ(director->getRunningScene(), control()->getParent());
    EXPECT_EQ(control()->getCurPartName(), "Home");
    EXPECT_EQ(control()->getMiddlePart()->getPartType(), "Main");
    // The part name and type are only strings given with the page; the cast shows that the page
    // itself is a Main.
    EXPECT_NE(dynamic_cast<Main*>(control()->getMiddlePart()->getPage()), nullptr);
    screenshot("shell-base-scene-home");
}

TEST_F(GlobalMethodGLTest, SecondBaseSceneReplacesAndReleasesTheFirstFrame) {
    GotoBaseSence();
    frames(2);
    BaseSceneControl* first = control();
    // Keeps the first frame alive past its replacement, so that its count can be read. It also
    // keeps its address in use: otherwise the new frame could be allocated at the same place and
    // the comparison of pointers would mean nothing.
    first->retain();
    GotoBaseSence();
    frames(2);
    EXPECT_NE(control(), first);
    EXPECT_EQ(first->getReferenceCount(), 1u) << "only this test still holds the first frame";
    first->release();
}

TEST_F(GlobalMethodGLTest, GoingHomeTwiceLeavesOneHomePage) {
    GotoBaseSence();
    frames(2);
    GotoMainView();
    // No frame runs between the two calls, so the second load meets a page that was put in a
    // moment ago. One child in the pane shows that the earlier page was taken out and not just
    // covered.
    GotoMainView();
    frame();
    EXPECT_EQ(control()->getMiddlePart()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<Main*>(control()->getMiddlePart()->getPage()), nullptr);
}

TEST_F(GlobalMethodGLTest, SecondMiddleLoadIsTheFirstWithSidesClosed) {
    GotoBaseSence();
    frames(2);
    // Both loading functions go through the same checks on the same frame. The menu is opened
    // again in each round, so the second cannot pass on the closed state that the first left
    // behind.
    for (int form = 0; form < 2; ++form) {
        ui::Layout* menu = ui::Layout::create();
        LoadLeftPart(menu, "MenuLayer", "");
        runFor(0.625f);
        ASSERT_TRUE(control()->getShowMenu());
        ui::Layout* page = ui::Layout::create();
        if (form == 0) {
            LoadMiddlePart(page, "Other", "Other", true);
        } else {
            LoadMiddlePart2(page, "Other", "Other");
        }
        // The menu flag must drop within the load call itself, while getShowLeftPart is read only
        // after the panes have had time to close.
        EXPECT_FALSE(control()->getShowMenu()) << form;
        EXPECT_EQ(control()->getMiddlePart()->getPage(), page) << form;
        // LoadMiddlePart2 fills the same pane as LoadMiddlePart; the pane that getMiddlePart2
        // returns stays hidden in both rounds.
        EXPECT_FALSE(control()->getMiddlePart2()->isVisible()) << form;
        runFor(0.625f);
        EXPECT_FALSE(control()->getShowLeftPart()) << form;
    }
}

TEST_F(GlobalMethodGLTest, ReloginNeedsModeUserAndToken) {
    struct Saved {
        int mode;
        int userId;
        const char* token;
        // True when the silent sign-in scene is expected, false when the person has to sign in.
        bool silent;
    };
    // The silent row has to stay last: the log is emptied in each round, and the check after the
    // loop calls front() on what the last round recorded. With another row last, the vector would
    // be empty there.
    const Saved cases[] = {{1, 5, "", false}, {0, 5, "t0k", false}, {1, 0, "t0k", false}, {1, 5, "t0k", true}};
    for (const Saved& saved : cases) {
        log = SceneLog();
        saveSignIn(saved.mode, saved.userId, saved.token);
        GotoReloginScene();
        frame();
        EXPECT_EQ(log.loginScenes, saved.silent ? 0 : 1) << saved.mode << "/" << saved.userId << "/" << saved.token;
        EXPECT_EQ(log.autoLogins.size(), saved.silent ? 1u : 0u);
    }
    EXPECT_EQ(log.autoLogins.front(), "1/5/t0k");
}

TEST_F(GlobalMethodGLTest, SignInSceneLeavesTheFrameHeld) {
    GotoBaseSence();
    frames(2);
    BaseSceneControl* frameBefore = control();
    GotoLoginScene();
    frames(2);
    EXPECT_EQ(log.loginScenes, 1);
    // Leaving for the sign-in scene does not clear the frame in GlobalMethod. A control() that is
    // not null is therefore no proof that the base scene is on screen; a null parent tells that it
    // is not.
    EXPECT_EQ(control(), frameBefore);
    EXPECT_EQ(frameBefore->getParent(), nullptr) << "its scene is gone, the frame is kept";
}

TEST_F(GlobalMethodGLTest, DoorbellCameraOpensOnlyForAnAccountCamera) {
    std::vector<std::string> opened;
    shell::registry().videoPlayView = [&opened](const Size&, const strTag_Camera_Info& camera, bool history,
                                                long long start, bool ring) -> Node* {
        // Camera 77 opened live from 0 by the bell is noted as "77 live 0 ring".
        opened.push_back(std::to_string(camera.id) + (history ? " history" : " live") + " " + std::to_string(start) +
                         (ring ? " ring" : ""));
        return ui::Layout::create();
    };
    MYJson::Value list(MYJson::arrayValue);
    MYJson::Value camera;
    camera["id"] = 77;
    camera["name"] = "Porch";
    list.append(camera);
    AccountData::getInstance()->setCameraList(list);
    GotoBaseSence();
    frames(2);

    // Neither 78 nor 0 is in the account's list, so neither may reach the factory. They are tried
    // before the valid id, while an empty record can still prove it.
    CAMERAID = 78;
    GotoCameraPlayView();
    CAMERAID = 0;
    GotoCameraPlayView();
    EXPECT_TRUE(opened.empty());

    // The menu is opened first so that the camera view has something to close. From a closed frame
    // the position checks below could pass without any work done.
    LoadLeftPart(ui::Layout::create(), "MenuLayer", "");
    MoveToRightMiddlePart();
    runFor(0.625f);
    ASSERT_TRUE(control()->getShowMenu());
    CAMERAID = 77;
    GotoCameraPlayView();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "77 live 0 ring");
    // No frame has been run since GotoCameraPlayView, so a slide that had only been started would
    // still show the open positions.
    EXPECT_EQ(control()->getLeftPart()->getPositionX(), -fMenuLayerWidth) << "closed at once, no slide";
    EXPECT_EQ(control()->getMiddlePart()->getPositionX(), 0);
    EXPECT_EQ(control()->getCurPartName(), "Video");
    EXPECT_EQ(control()->getMiddlePart()->getPartType(), "VideoPlayView");
}

TEST_F(GlobalMethodGLTest, DoorbellWithoutACameraViewLeavesTheMenuAndThePage) {
    MYJson::Value list(MYJson::arrayValue);
    MYJson::Value camera;
    camera["id"] = 77;
    list.append(camera);
    AccountData::getInstance()->setCameraList(list);
    GotoBaseSence();
    frames(2);
    LoadLeftPart(ui::Layout::create(), "MenuLayer", "");
    MoveToRightMiddlePart();
    runFor(0.625f);
    ASSERT_TRUE(control()->getShowMenu());
    // Taken with the menu open. Equality after the call means that the missing view was noticed
    // before the menu was closed or the page replaced.
    const FrameState before = FrameState::of(control());
    LogCapture logs;
    CAMERAID = 77;
    GotoCameraPlayView();
    EXPECT_EQ(FrameState::of(control()), before);
    EXPECT_NE(dynamic_cast<Main*>(control()->getMiddlePart()->getPage()), nullptr);
    EXPECT_TRUE(logs.contains("VideoPlayView is not available"));
}

TEST_F(GlobalMethodGLTest, CameraSettingsPagesWithoutTheirAreaLeaveTheHomePage) {
    GotoBaseSence();
    frames(2);
    strTag_Camera_Info camera;
    camera.id = 77;
    const shell::ShellRegistry& pages = shell::registry();
    struct Load {
        const char* partType;
        std::function<Node*()> page;
    };
    // As the camera view opens them: the settings page for a camera of
    // type 1, the information editor for the others.
    const Load loads[] = {
        {"CameraSettingView",
         [&] { return pages.cameraSettingPage ? pages.cameraSettingPage(WINSIZE, camera, false, 0) : nullptr; }},
        {"UpdateCameraInfo",
         [&] { return pages.updateCameraInfoPage ? pages.updateCameraInfoPage(WINSIZE, camera.id, 0) : nullptr; }},
    };
    for (const Load& load : loads) {
        const FrameState before = FrameState::of(control());
        LogCapture logs;
        // With no factory set, the page is null. The call also passes true, as the loads that
        // close the side panes do, yet the null page must be refused before anything is touched.
        // The wait gives a wrongly started slide time to show in the comparison.
        LoadMiddlePart(load.page(), load.partType, "Camera Setting", true);
        runFor(0.625f);
        EXPECT_EQ(FrameState::of(control()), before) << load.partType;
        EXPECT_NE(dynamic_cast<Main*>(control()->getMiddlePart()->getPage()), nullptr) << load.partType;
        EXPECT_TRUE(logs.contains(std::string(load.partType) + " is not available"));
    }
}

} // namespace
} // namespace tess::test
