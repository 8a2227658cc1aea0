// The sign-in screens end to end: a person types into the fields and clicks
// the buttons of the real window, the client talks to the fake back end on
// loopback, and the account store, the secret store and the fake's records
// show what happened. Screenshots go to test-artifacts/.
#include "tests/app/signin/SignInE2ESupport.h"

#include "app/shell/BaseSceneControl.h"
#include "app/i18n/Texts.h"
#include "app/signin/AuthScene.h"
#include "app/signin/AutoLogin.h"
#include "app/signin/GenAuthScene.h"
#include "app/signin/OauthHandBack.h"
#include "app/signin/OauthLogin.h"
#include "app/signin/RegisterScene.h"
#include "app/signin/SendEmail.h"
#include "app/signin/SignInLayout.h"
#include "app/signin/TutorialScene.h"
#include "app/widgets/CustomText.h"
#include "app/widgets/UITemplateLayout.h"

#include "app/widgets/UIEditInfoCellLayout.h"
#include "engine/base/RefPtr.h"
#include "tests/support/TempHome.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace {

using signintest::SignInE2E;

const std::string kAccountKey = QelUtils::HexStringtoString("00112233445566778899aabbccddeeff");
const std::string kCode = "Ab3dEf5hJk7m";

std::string devicePublicKey() { return QelUtils::UserGetStringForKey("publicKey"); }
std::string devicePrivateKey() { return QelUtils::UserGetStringForKey("privateKey"); }

// A loopback port held by a socket that never listens: connections to it
// are refused, and no other test's server can take it meanwhile.
struct RefusingPort {
    RefusingPort() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() {
        if (fd >= 0) {
            close(fd);
        }
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int fd = -1;
    uint16_t port = 0;
};

size_t countOf(const std::vector<fakeserver::WireFrame>& frames, uint8_t cmd) {
    return static_cast<size_t>(
        std::count_if(frames.begin(), frames.end(), [cmd](const fakeserver::WireFrame& f) { return f.cmd == cmd; }));
}

std::string savedAppServer() {
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    return settings->getStringForKey("AppserverIp", "") + ":" +
           std::to_string(settings->getIntegerForKey("AppserverPort", 0));
}

bool onHomePage() {
    tess::Scene* scene = tess::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return false;
    }
    for (tess::Node* child : scene->getChildren()) {
        if (dynamic_cast<BaseSceneControl*>(child) != nullptr) {
            return true;
        }
    }
    return false;
}

class SignInScreensE2E : public SignInE2E {
protected:
    // The device key the service stored (its servers share their accounts).
    static std::string storedDeviceKey() { return registration.signInAccount().deviceKey(); }
    static bool linkReadyOnRegistrationServer() {
        return ServerChangeMgr::getInstance()->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY;
    }

    void setDeviceKeyOnServers(const std::string& accountKey) {
        const std::string hex = QelUtils::aToHexString(authcode::makeDeviceKey(devicePublicKey(), accountKey));
        registration.signInAccount().setDeviceKey(hex);
    }

    // The login request sent to a server that cannot be reached: its 60 s
    // in the queue, or the login overlay's own limit of 120 s, whichever
    // ends first (frames of at most 0.2 s), end in "Oops! Please Try Again.".
    void waitOutTheLoginThere() {
        ASSERT_TRUE(runUntil([] { return AccountData::getInstance()->getAESKey().size() == 16; }, 15));
        EXPECT_TRUE(loadingShown());
        for (int i = 0; i < 620 && !boxShows(text(kTextOopsTryAgain)); ++i) {
            frame(200000);
        }
        ASSERT_TRUE(boxShows(text(kTextOopsTryAgain)));
        EXPECT_FALSE(loadingShown());
    }

    // The program started again with a saved sign-in: nothing of the
    // account in memory, the settings naming the application server
    // ("host:port"), the link pointed there as start-up points it, and the
    // silent re-login page as the first page.
    void startAgain(const std::string& token, const std::string& saved) {
        const size_t colon = saved.rfind(':');
        ASSERT_NE(colon, std::string::npos) << saved;
        const std::string host = saved.substr(0, colon);
        const int port = std::stoi(saved.substr(colon + 1));
        AccountData::getInstance()->setCurMode(0);
        AccountData::getInstance()->setSessionKey("");
        ServerChangeMgr::getInstance()->endReloginRounds(); // a new process has none
        tess::UserDefault::getInstance()->setStringForKey("AppserverIp", host);
        tess::UserDefault::getInstance()->setIntegerForKey("AppserverPort", port);
        ServerChangeMgr::getInstance()->changeServer(host, static_cast<uint16_t>(port));
        frames(3);
        show(AutoLogin::createScene(1, 42, token));
        ASSERT_NE(page<AutoLogin>(), nullptr);
    }

    LoginScene* openLoginPage() {
        show(LoginScene::createScene());
        LoginScene* login = page<LoginScene>();
        EXPECT_NE(login, nullptr);
        return login;
    }

    void signInByEmail(const std::string& email, const std::string& password) {
        LoginScene* login = openLoginPage();
        ASSERT_NE(login, nullptr);
        typeInto(login->usernameBox(), email);
        typeInto(login->passwordBox(), password);
        clickButton(text(kTextLogin));
    }
};

TEST_F(SignInScreensE2E, EmailAndPasswordSignInOpensTheHomeWithTheAccountKey) {
    setDeviceKeyOnServers(kAccountKey);
    LoginScene* login = openLoginPage();
    ASSERT_NE(login, nullptr);
    screenshot("signin-login-empty");
    typeInto(login->usernameBox(), "  user@example.com ");
    typeInto(login->passwordBox(), "secret");
    screenshot("signin-login-filled");
    clickButton(text(kTextLogin));
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(runUntil(onHomePage, 20));
    screenshot("signin-home-after-login");
    EXPECT_EQ(AccountData::getInstance()->getCameraKey(), kAccountKey);
    EXPECT_EQ(AccountData::getInstance()->getCurMode(), 1);
    // The token went to the secret store, not the plain settings.
    const std::string token = account::secrets::read("Token");
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(tess::UserDefault::getInstance()->getStringForKey("Token", ""), "");
    EXPECT_EQ(tess::UserDefault::getInstance()->getStringForKey("Username", ""), "user@example.com");
    EXPECT_FALSE(tess::UserDefault::getInstance()->getBoolForKey("isShowTutorial", true));
}

// Between two suites of one test program, gtest ends the one suite and
// begins the next: the program's singletons go on ticking on the running
// Director's scheduler, and a sign-in still opens the home.
TEST_F(SignInScreensE2E, TheSwitchToTheNextSuiteLeavesTheProgramRunningOnItsDirector) {
    TearDownTestSuite();
    SetUpTestSuite();
    ASSERT_NE(director, nullptr);
    tess::Scheduler* scheduler = director->getScheduler();
    qel::EventCustonListenerManager* bus = qel::EventCustonListenerManager::getInstance();
    EXPECT_TRUE(scheduler->isScheduled(qel::EventCustonListenerManager::kTimerKey, bus));
    EXPECT_TRUE(scheduler->isScheduled(ServerChangeMgr::kTimerKey, ServerChangeMgr::getInstance()));
    EXPECT_TRUE(scheduler->isScheduled(AccountData::kTickKey, AccountData::getInstance()));
    setDeviceKeyOnServers(kAccountKey);
    signInByEmail("user@example.com", "secret");
    ASSERT_TRUE(runUntil(onHomePage, 20));
    EXPECT_EQ(AccountData::getInstance()->getCameraKey(), kAccountKey);
}

TEST_F(SignInScreensE2E, WrongPasswordShowsTheServersMessageAndStays) {
    signInByEmail("user@example.com", "wrong");
    ASSERT_TRUE(waitForBox("Wrong e-mail address or password"));
    screenshot("signin-wrong-password");
    EXPECT_FALSE(loadingShown());
    EXPECT_NE(page<LoginScene>(), nullptr);
    closeBox();
    EXPECT_EQ(boxText(), "");
}

TEST_F(SignInScreensE2E, BlankUserNameIsRefusedBeforeAnythingIsSent) {
    const auto dispatches = [] {
        size_t count = 0;
        for (const auto& frame : registration.received()) {
            count += frame.cmd == 5 ? 1 : 0;
        }
        return count;
    };
    const size_t before = dispatches();
    signInByEmail("   ", "secret");
    ASSERT_TRUE(waitForBox(text(kTextEnterUsername)));
    EXPECT_FALSE(loadingShown());
    frames(20);
    EXPECT_EQ(dispatches(), before);
}

TEST_F(SignInScreensE2E, ServerGoneMidSignInEndsInTryAgainNotAHang) {
    // The dispatch reply names an application server that is not there.
    const RefusingPort gone;
    ASSERT_NE(gone.port, 0);
    registration.setAppServer("127.0.0.1", gone.port);
    signInByEmail("user@example.com", "secret");
    ASSERT_NO_FATAL_FAILURE(waitOutTheLoginThere());
    screenshot("signin-server-gone");
    EXPECT_NE(page<LoginScene>(), nullptr);
}

// The dispatch named a server that cannot be reached, and the sign-in there
// failed: the next press asks the registration server again (which names
// the account's server this time) instead of signing in there once more.
TEST_F(SignInScreensE2E, APressAfterASignInThatCouldNotReachItsServerAsksTheRegistrationServerAgain) {
    setDeviceKeyOnServers(kAccountKey);
    const RefusingPort gone;
    ASSERT_NE(gone.port, 0);
    registration.misdirectDispatches(1, "127.0.0.1", gone.port);
    signInByEmail("user@example.com", "secret");
    ASSERT_NO_FATAL_FAILURE(waitOutTheLoginThere());
    closeBox();
    const size_t dispatches = countOf(registration.received(), FRAME_CMD_DISPATCH);
    const size_t logins = countOf(application.received(), FRAME_CMD_USER_LOGIN);
    clickButton(text(kTextLogin));
    ASSERT_TRUE(runUntil(onHomePage, 30));
    EXPECT_EQ(countOf(registration.received(), FRAME_CMD_DISPATCH), dispatches + 1);
    EXPECT_EQ(countOf(application.received(), FRAME_CMD_USER_LOGIN), logins + 1);
    EXPECT_EQ(AccountData::getInstance()->getCameraKey(), kAccountKey);
}

TEST_F(SignInScreensE2E, RegistrationThenCodeGenerationOpensTheHome) {
    LoginScene* login = openLoginPage();
    ASSERT_NE(login, nullptr);
    clickButton(text(kTextCreateAccount));
    RegisterScene* form = waitForPage<RegisterScene>();
    ASSERT_NE(form, nullptr);
    frames(3);
    typeInto(form->emailBox(), "new@example.com");
    typeInto(form->passwordBox(), "abc1234");
    screenshot("signin-register-info");
    clickButton(text(kTextNext));
    ASSERT_TRUE(runUntil([&] { return form->step() == 2 && form->emailCheckBox() != nullptr; }));
    frames(3);
    typeInto(form->emailCheckBox(), "New@example.com");
    clickButton(text(kTextSubmit));
    ASSERT_TRUE(waitForBox(text(kTextEmailDoesNotMatch))); // case matters
    closeBox();
    clearField(form->emailCheckBox());
    EXPECT_STREQ(form->emailCheckBox()->getText(), "");
    typeInto(form->emailCheckBox(), "new@example.com");
    screenshot("signin-register-check");
    clickButton(text(kTextSubmit));
    ASSERT_TRUE(waitForBox(text(kTextRegistrationSuccessful)));
    ASSERT_EQ(registration.signInAccount().registered().count("new@example.com"), 1u);
    closeBox();

    GenAuthScene* generate = waitForPage<GenAuthScene>(20);
    ASSERT_NE(generate, nullptr);
    frames(3);
    screenshot("signin-generated-code");
    ASSERT_EQ(page<GenAuthScene>(), generate);
    std::vector<std::string> shown;
    signintest::collectTexts(generate, &shown);
    const std::string code = generate->authCode();
    EXPECT_NE(std::find(shown.begin(), shown.end(), code), shown.end());
    clickButton(text(kTextFinish));
    ASSERT_TRUE(runUntil(onHomePage, 20));

    // What the server keeps opens with the code shown and this device's key.
    const std::string copyHex = registration.signInAccount().userAuthKey();
    ASSERT_EQ(copyHex.size(), 160u);
    const authcode::OpenedKey byCode =
        authcode::openWithCode(code, QelUtils::HexStringtoString(copyHex));
    EXPECT_EQ(byCode.result, authcode::OpenResult::Opened);
    EXPECT_EQ(byCode.accountKey, AccountData::getInstance()->getCameraKey());
    const authcode::OpenedKey byDevice = authcode::openDeviceKey(devicePrivateKey(), storedDeviceKey());
    EXPECT_EQ(byDevice.accountKey, byCode.accountKey);
    EXPECT_EQ(AccountData::getInstance()->getUserAuthCode(42), code);
}

TEST_F(SignInScreensE2E, PasswordResetMailIsRequestedAndLeadsBackToSignIn) {
    openLoginPage();
    clickButton(text(kTextForgottenYourPassword));
    SendEmail* reset = waitForPage<SendEmail>();
    ASSERT_NE(reset, nullptr);
    frames(3);
    typeInto(reset->emailBox(), "user@example.com");
    screenshot("signin-password-reset");
    // The request goes straight on the link: the user sends it once the
    // link is back on the registration server.
    ASSERT_TRUE(runUntil(linkReadyOnRegistrationServer, 15));
    clickButton(text(kTextSubmit));
    ASSERT_TRUE(waitForBox(text(kTextLoginToMailboxToReset)));
    const auto mails = registration.signInAccount().resetMails();
    EXPECT_NE(std::find(mails.begin(), mails.end(), "password:user@example.com"), mails.end());
    closeBox();
    EXPECT_NE(waitForPage<LoginScene>(), nullptr);

    // An address the service does not know: its message, the page stays.
    show(SendEmail::createScene());
    reset = page<SendEmail>();
    ASSERT_NE(reset, nullptr);
    typeInto(reset->emailBox(), "nobody@example.com");
    ASSERT_TRUE(runUntil(linkReadyOnRegistrationServer, 15));
    clickButton(text(kTextSubmit));
    ASSERT_TRUE(waitForBox("No such account"));
    EXPECT_NE(page<SendEmail>(), nullptr);
}

TEST_F(SignInScreensE2E, SilentReloginWithTheSavedTokenOpensTheHome) {
    setDeviceKeyOnServers(kAccountKey);
    signInByEmail("user@example.com", "secret");
    ASSERT_TRUE(runUntil(onHomePage, 20));
    const std::string token = account::secrets::read("Token");
    ASSERT_FALSE(token.empty());
    AccountData::getInstance()->setCameraKey("");

    // The next start: the link is on the application server now; the
    // re-login moves it back to the registration server first.
    show(AutoLogin::createScene(1, 42, token));
    ASSERT_NE(page<AutoLogin>(), nullptr);
    screenshot("signin-relogin-waiting");
    ASSERT_TRUE(runUntil(onHomePage, 25));
    EXPECT_EQ(AccountData::getInstance()->getCameraKey(), kAccountKey);
    size_t relogins = 0;
    for (const auto& frame : application.received()) {
        relogins += frame.cmd == 18 ? 1 : 0;
    }
    EXPECT_GE(relogins, 1u);
}

// Signed in, the application server answers every relogin with itself as
// the server to go to: that names nowhere new, so each answer counts with
// the refusals in a row (asked again after 10 s, then 20 s); the third
// opens the silent re-login page, whose own try sends one relogin, and the
// page ends at Try Again. Before it asks again the refusals' wait runs.
TEST_F(SignInScreensE2E, AServerThatNamesItselfIsAskedAsRefusalsAreAndThePageEndsAtTryAgain) {
    setDeviceKeyOnServers(kAccountKey);
    signInByEmail("user@example.com", "secret");
    ASSERT_TRUE(runUntil(onHomePage, 20));
    fakeserver::FakeBackend::ReloginRefusal itself;
    itself.namesItself = true;
    application.refuseRelogins(100, itself);
    const size_t before = countOf(application.received(), FRAME_CMD_USER_RELOGIN);
    LinuxNetMgr::getInstance()->setIsDisConnect(true); // connected again, the link resumes with a relogin

    // 0.2 s frames; the engine second at which each relogin reached the server.
    std::vector<int64_t> arrivals;
    size_t dispatchesWhenThePageAsked = 0;
    size_t reloginsWhenThePageAsked = 0;
    const size_t dispatches = countOf(registration.received(), FRAME_CMD_DISPATCH);
    const auto pageGaveUp = [] {
        AutoLogin* relogin = page<AutoLogin>();
        return relogin != nullptr && relogin->machine().state() == signin::RetryMachine::State::TryAgain;
    };
    const auto step = [&] {
        frame(200000);
        const size_t relogins = countOf(application.received(), FRAME_CMD_USER_RELOGIN) - before;
        while (arrivals.size() < relogins) {
            arrivals.push_back(tess::Clock::wallNow().seconds);
        }
        if (dispatchesWhenThePageAsked == 0 && countOf(registration.received(), FRAME_CMD_DISPATCH) > dispatches) {
            dispatchesWhenThePageAsked = countOf(registration.received(), FRAME_CMD_DISPATCH);
            reloginsWhenThePageAsked = arrivals.size();
        }
    };
    for (int i = 0; i < 600 && !pageGaveUp(); ++i) {
        step();
    }
    ASSERT_TRUE(pageGaveUp()) << arrivals.size() << " relogins";
    EXPECT_TRUE(boxShows(text(kTextOopsTryAgain)));
    EXPECT_TRUE(page<AutoLogin>()->tryAgainButton()->isVisible());
    screenshot("signin-relogin-names-itself");
    ASSERT_EQ(arrivals.size(), 4u) << "three refusals, then the page's one try";
    EXPECT_GE(arrivals[1] - arrivals[0], 9) << "the first wait";
    EXPECT_GE(arrivals[2] - arrivals[1], 19) << "the second wait";
    EXPECT_EQ(reloginsWhenThePageAsked, 3u) << "the page asks the registration server after the third";
    EXPECT_EQ(dispatchesWhenThePageAsked, dispatches + 1);
    // The fourth refusal's wait (80 s) runs on: nothing more for a minute.
    for (int i = 0; i < 300; ++i) {
        step();
    }
    EXPECT_EQ(arrivals.size(), 4u);
    EXPECT_EQ(countOf(registration.received(), FRAME_CMD_DISPATCH), dispatches + 1);
    closeBox();
}

// Signed in, the link connects again and its relogin is refused with a
// server to sign in on ("server_ip"), however the answers name servers:
// another that accepts, two that name each other, the server in use under
// another address or spelling, one where nothing listens, two such in
// turn, a port given as text. The named server is tried (its relogin goes
// there before anything moves the link elsewhere) and signs in when it
// accepts; otherwise the re-login page that opens shows "Oops! Please Try
// Again." with Try Again within 30 whole seconds of the first answer,
// however often the answers come, with at most one relogin a connection
// but for the waits of the refusals that name the server in use exactly.
// Try Again, once the servers accept, signs in through the registration
// server afresh.
struct NamedRoundsCase {
    const char* name;
    // What the application server's refusals name, in turn, and the other
    // application server's (none: it accepts). "app" and "other" are those
    // servers, "gone" and "gone2" ports nothing listens on; a host before
    // ":app" names the application server's port on that host.
    std::vector<std::string> appNames;
    std::vector<std::string> otherNames;
    bool portAsText;
    const char* firstTried; // the server first named, as the link is pointed there
};

class NamedRoundsE2E : public SignInScreensE2E, public ::testing::WithParamInterface<NamedRoundsCase> {
protected:
    void TearDown() override {
        other.stop();
        SignInScreensE2E::TearDown();
    }

    fakeserver::FakeBackend::NamedServer named(const std::string& name) const {
        const size_t colon = name.rfind(':');
        if (colon != std::string::npos) {
            return {name.substr(0, colon), application.port()};
        }
        if (name == "other") {
            return {"127.0.0.1", other.port()};
        }
        if (name == "gone" || name == "gone2") {
            return {"127.0.0.1", (name == "gone" ? gone : gone2).port};
        }
        return {"127.0.0.1", application.port()};
    }
    fakeserver::FakeBackend::ReloginRefusal refusal(const std::vector<std::string>& names) const {
        fakeserver::FakeBackend::ReloginRefusal how;
        for (const std::string& name : names) {
            how.inTurn.push_back(named(name));
        }
        how.portAsText = GetParam().portAsText;
        return how;
    }

    fakeserver::FakeBackend other;
    const RefusingPort gone;
    const RefusingPort gone2;
};

TEST_P(NamedRoundsE2E, TheNamedServerIsTriedAndThePageReachesTryAgainWithinThirtySeconds) {
    other.shareAccountWith(registration);
    other.setAccount(registration.currentAccount());
    ASSERT_TRUE(other.start());
    ASSERT_NE(gone.port, 0);
    ASSERT_NE(gone2.port, 0);
    setDeviceKeyOnServers(kAccountKey);
    signInByEmail("user@example.com", "secret");
    ASSERT_TRUE(runUntil(onHomePage, 20));
    const bool accepts = GetParam().otherNames.empty() && GetParam().appNames == std::vector<std::string>{"other"};
    application.refuseRelogins(accepts ? 1 : 1000, refusal(GetParam().appNames));
    if (!GetParam().otherNames.empty()) {
        other.refuseRelogins(1000, refusal(GetParam().otherNames));
    }
    const fakeserver::FakeBackend::NamedServer first = named(GetParam().firstTried);
    const std::string firstTried = first.host + ":" + std::to_string(GetParam().portAsText ? 0 : first.port);
    const auto relogins = [&] {
        return countOf(application.received(), FRAME_CMD_USER_RELOGIN) + countOf(other.received(), FRAME_CMD_USER_RELOGIN);
    };
    const auto connections = [&] { return application.connectionsAccepted() + other.connectionsAccepted(); };
    const size_t reloginsBefore = relogins();
    const size_t connectionsBefore = connections();
    const size_t otherReloginsBefore = countOf(other.received(), FRAME_CMD_USER_RELOGIN);
    tess::test::LogCapture log;
    LinuxNetMgr::getInstance()->setIsDisConnect(true); // connected again, the link resumes with a relogin

    // The engine second at which the client took the first answer naming a
    // server, as every listener of the bus does.
    int64_t firstAnswerAt = 0;
    const netlink::Subscription answers = qel::EventCustonListenerManager::getInstance()->subscribe(
        FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, [&](const netlink::Reply& reply) {
            if (firstAnswerAt == 0 && reply.payload.find("server_ip") != std::string::npos) {
                firstAnswerAt = tess::Clock::wallNow().seconds;
            }
        });
    bool pageSeen = false;
    bool tried = false;
    const auto pageGaveUp = [] {
        AutoLogin* relogin = page<AutoLogin>();
        return relogin != nullptr && relogin->machine().state() == signin::RetryMachine::State::TryAgain;
    };
    for (int i = 0; i < 400 && !pageGaveUp() && !(accepts && pageSeen && onHomePage()); ++i) {
        frame(200000);
        pageSeen = pageSeen || page<AutoLogin>() != nullptr;
        tried = tried || getServerIp() + ":" + std::to_string(SERVERPORT) == firstTried;
    }
    ASSERT_NE(firstAnswerAt, 0);
    EXPECT_TRUE(tried) << firstTried;
    size_t tries = 0;
    for (const std::string& line : log.lines()) {
        tries += line == "ServerChangeMgr: the refused relogin goes again" ? 1 : 0;
    }
    EXPECT_LE(relogins() - reloginsBefore, connections() - connectionsBefore + tries)
        << "one relogin a connection, but the tries of the refusals' waits";
    if (accepts) {
        ASSERT_TRUE(pageSeen && onHomePage());
        EXPECT_GT(countOf(other.received(), FRAME_CMD_USER_RELOGIN), otherReloginsBefore);
        EXPECT_LE(tess::Clock::wallNow().seconds - firstAnswerAt, 30);
        EXPECT_EQ(AccountData::getInstance()->getCameraKey(), kAccountKey);
        return;
    }
    ASSERT_TRUE(pageGaveUp()) << relogins() - reloginsBefore << " relogins";
    EXPECT_LE(tess::Clock::wallNow().seconds - firstAnswerAt, 31) << "30 whole seconds";
    EXPECT_TRUE(boxShows(text(kTextOopsTryAgain)));
    EXPECT_TRUE(page<AutoLogin>()->tryAgainButton()->isVisible());
    screenshot(std::string("signin-relogin-rounds-") + GetParam().name);
    closeBox();

    // Try Again with the servers accepting again: through the registration
    // server, and signed in.
    application.refuseRelogins(0);
    other.refuseRelogins(0);
    const size_t dispatches = countOf(registration.received(), FRAME_CMD_DISPATCH);
    clickOn(page<AutoLogin>()->tryAgainButton());
    ASSERT_TRUE(runUntil(onHomePage, 30));
    EXPECT_EQ(countOf(registration.received(), FRAME_CMD_DISPATCH), dispatches + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NamedRoundsE2E,
    ::testing::Values(NamedRoundsCase{"AnotherServerThatAccepts", {"other"}, {}, false, "other"},
                      NamedRoundsCase{"TwoServersNamingEachOther", {"other"}, {"app"}, false, "other"},
                      NamedRoundsCase{"TheServerInUseUnderAnotherAddress", {"127.0.0.2:app"}, {}, false,
                                      "127.0.0.2:app"},
                      NamedRoundsCase{"TheServerInUseWithLeadingZeros", {"127.000.000.001:app"}, {}, false,
                                      "127.000.000.001:app"},
                      NamedRoundsCase{"TheServerInUseByNameAndAddressInTurn", {"localhost:app", "127.0.0.1:app"}, {},
                                      false, "localhost:app"},
                      NamedRoundsCase{"AServerWhereNothingListens", {"gone"}, {}, false, "gone"},
                      NamedRoundsCase{"TwoSuchInTurn", {"gone", "gone2"}, {}, false, "gone"},
                      NamedRoundsCase{"TheServerInUseWithItsPortAsText", {"app"}, {}, true, "app"}),
    [](const ::testing::TestParamInfo<NamedRoundsCase>& info) { return info.param.name; });

// A silent re-login whose relogin is refused with another server to go to
// follows it for this run: that server cannot be reached, and the page ends
// at Try Again with the settings still naming the server the dispatch gave.
// The next start goes there and signs in.
TEST_F(SignInScreensE2E, ARefusedReloginsServerIsFollowedForThisRunOnlyAndTheNextStartSignsIn) {
    setDeviceKeyOnServers(kAccountKey);
    signInByEmail("user@example.com", "secret");
    ASSERT_TRUE(runUntil(onHomePage, 20));
    const std::string token = account::secrets::read("Token");
    ASSERT_FALSE(token.empty());
    const std::string dispatched = "127.0.0.1:" + std::to_string(application.port());
    ASSERT_EQ(savedAppServer(), dispatched);

    const RefusingPort gone;
    ASSERT_NE(gone.port, 0);
    fakeserver::FakeBackend::ReloginRefusal elsewhere;
    elsewhere.serverHost = "127.0.0.1";
    elsewhere.serverPort = gone.port;
    application.refuseRelogins(1, elsewhere);
    ASSERT_NO_FATAL_FAILURE(startAgain(token, dispatched));
    AutoLogin* relogin = page<AutoLogin>();
    ASSERT_NE(relogin, nullptr);
    for (int i = 0; i < 300 && relogin->machine().state() != signin::RetryMachine::State::TryAgain; ++i) {
        frame(200000);
    }
    ASSERT_EQ(relogin->machine().state(), signin::RetryMachine::State::TryAgain);
    EXPECT_EQ(getServerIp() + ":" + std::to_string(SERVERPORT), "127.0.0.1:" + std::to_string(gone.port))
        << "followed for this run";
    EXPECT_EQ(savedAppServer(), dispatched) << "not saved";
    closeBox();

    ASSERT_NO_FATAL_FAILURE(startAgain(token, savedAppServer()));
    ASSERT_TRUE(runUntil(onHomePage, 30));
    EXPECT_EQ(AccountData::getInstance()->getCameraKey(), kAccountKey);
}

// The settings name an application server that cannot be reached (a
// port nothing listens on): the start's re-login page waits for it, then
// asks the registration server, as its Try Again would, and signs in.
TEST_F(SignInScreensE2E, AStartWhoseSavedServerCannotBeReachedSignsInThroughTheRegistrationServer) {
    setDeviceKeyOnServers(kAccountKey);
    signInByEmail("user@example.com", "secret");
    ASSERT_TRUE(runUntil(onHomePage, 20));
    const std::string token = account::secrets::read("Token");
    ASSERT_FALSE(token.empty());
    const RefusingPort gone;
    ASSERT_NE(gone.port, 0);
    const size_t dispatches = countOf(registration.received(), FRAME_CMD_DISPATCH);
    ASSERT_NO_FATAL_FAILURE(startAgain(token, "127.0.0.1:" + std::to_string(gone.port)));
    bool home = false;
    for (int i = 0; i < 300 && !(home = onHomePage()) && !boxShows(text(kTextOopsTryAgain)); ++i) {
        frame(200000);
    }
    EXPECT_TRUE(home) << boxText();
    EXPECT_EQ(countOf(registration.received(), FRAME_CMD_DISPATCH), dispatches + 1);
    EXPECT_EQ(savedAppServer(), "127.0.0.1:" + std::to_string(application.port()));
}

TEST_F(SignInScreensE2E, DeviceAuthorisationRefusesAWrongCodeAndTakesTheRightOne) {
    const std::string copy = QelUtils::aToHexString(authcode::protectWithCode(kCode, kAccountKey));
    for (fakeserver::FakeBackend* server : {&registration, &application}) {
        server->signInAccount().setRole("user");
        server->signInAccount().setUserAuthKey(copy);
    }
    signInByEmail("user@example.com", "secret");
    AuthScene* auth = waitForPage<AuthScene>(20);
    ASSERT_NE(auth, nullptr);
    frames(3);
    typeInto(auth->codeBox(), "Ab3dEf5hJk7n");
    screenshot("signin-auth-code-typed");
    clickButton(text(kTextSubmit));
    ASSERT_TRUE(waitForBox(text(kTextAuthCodeError)));
    EXPECT_TRUE(storedDeviceKey().empty());
    closeBox();

    clearField(auth->codeBox(), 1); // the last character was the wrong one
    typeInto(auth->codeBox(), "m");
    EXPECT_STREQ(auth->codeBox()->getText(), kCode.c_str());
    clickButton(text(kTextSubmit));
    ASSERT_TRUE(runUntil(onHomePage, 20));
    EXPECT_EQ(AccountData::getInstance()->getCameraKey(), kAccountKey);
    const authcode::OpenedKey device = authcode::openDeviceKey(devicePrivateKey(), storedDeviceKey());
    EXPECT_EQ(device.accountKey, kAccountKey);
    EXPECT_EQ(AccountData::getInstance()->getUserAuthCode(42), kCode);
}

// The server's code 3 on a device-authorisation page (the code typed, or
// the code made for a new master account) signs the account out of the
// application server and takes the link to the registration server, which
// answers nothing the page asks: the page ends as its back button's
// sign-out does, and the sign-in screen says to sign in again; signed in
// again, the page comes back and its request is answered.
TEST_F(SignInScreensE2E, TheServersSignOutOnAnAuthorisationPageTakesThePersonBackToTheSignInScreen) {
    struct Case {
        const char* name;
        const char* role;
        bool withCopy; // the server keeps a code-protected copy: the code is typed
    };
    const Case cases[] = {{"the-code-typed", "user", true}, {"the-code-made", "admin", false}};
    for (const Case& given : cases) {
        SCOPED_TRACE(given.name);
        const std::string copy =
            given.withCopy ? QelUtils::aToHexString(authcode::protectWithCode(kCode, kAccountKey)) : std::string();
        for (fakeserver::FakeBackend* server : {&registration, &application}) {
            server->signInAccount().setRole(given.role);
            server->signInAccount().setUserAuthKey(copy);
            server->signInAccount().setDeviceKey(""); // no key for this device yet, whatever ran before
        }
        auto onThePage = [&] {
            return given.withCopy ? page<AuthScene>() != nullptr : page<GenAuthScene>() != nullptr;
        };
        signInByEmail("user@example.com", "secret");
        ASSERT_TRUE(runUntil(onThePage, 20));
        frames(3);
        application.sendSignOut();
        ASSERT_NE(waitForPage<LoginScene>(20), nullptr) << "the sign-in screen";
        ASSERT_TRUE(waitForBox(text(kTextLoginAgain)));
        screenshot(std::string("signin-code3-on-authorisation-") + given.name);
        EXPECT_TRUE(AccountData::getInstance()->getSessionKey().empty());
        EXPECT_EQ(AccountData::getInstance()->getCurMode(), 0);
        EXPECT_TRUE(runUntil(linkReadyOnRegistrationServer, 20));
        closeBox();

        const uint8_t request = given.withCopy ? FRAME_CMD_USER_GET_INFO : FRAME_CMD_USER_SET_AUTH_KEY;
        const size_t asked = countOf(application.received(), request);
        signInByEmail("user@example.com", "secret");
        ASSERT_TRUE(runUntil(onThePage, 20)) << "signed in again";
        frames(3);
        if (given.withCopy) {
            AuthScene* auth = page<AuthScene>();
            ASSERT_NE(auth, nullptr);
            typeInto(auth->codeBox(), kCode);
            clickButton(text(kTextSubmit));
        } else {
            clickButton(text(kTextFinish));
        }
        ASSERT_TRUE(runUntil(onHomePage, 20)) << boxText();
        EXPECT_EQ(countOf(application.received(), request), asked + 1);
        signin::signOutToSignInScreen();
        ASSERT_TRUE(runUntil(linkReadyOnRegistrationServer, 20));
    }
}

TEST_F(SignInScreensE2E, SocialSignInTakesTheHandBackThroughTheSocket) {
    tess::test::TempHome runtimeHome;
    const std::string runtime = runtimeHome.file("run");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setDeviceKeyOnServers(kAccountKey);
    WEBSERVERIP = "https://web.example.test";
    std::vector<std::string> opened;
    OauthLogin::s_openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    OauthLogin::s_windowFocused = [] { return false; }; // the browser has the focus

    LoginScene* login = openLoginPage();
    ASSERT_NE(login, nullptr);
    tess::Node* google = nullptr;
    login->enumerateChildren("//google", [&](tess::Node* node) {
        google = node;
        return true;
    });
    ASSERT_NE(google, nullptr);
    clickOn(google);
    OauthLogin* social = waitForPage<OauthLogin>();
    ASSERT_NE(social, nullptr);
    ASSERT_TRUE(runUntil([&] { return social->isListening(); }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("https://web.example.test/auth/google?state=", 0), 0u);
    screenshot("signin-social-waiting");

    // The browser's hand-back starts the program again, which forwards it.
    EXPECT_TRUE(signin::OauthHandBack::forward("type=google&uuid=g-42"));
    ASSERT_TRUE(runUntil(onHomePage, 25));
    EXPECT_EQ(AccountData::getInstance()->getCameraKey(), kAccountKey);
    bool sentGift = false;
    for (const auto& frame : registration.received()) {
        if (frame.cmd == 5 && frame.payload.find("\"giftPlanId\":2") != std::string::npos) {
            sentGift = true;
        }
    }
    EXPECT_TRUE(sentGift);
    OauthLogin::s_openUrl = nullptr;
    OauthLogin::s_windowFocused = nullptr;
    WEBSERVERIP.clear();
    unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(SignInScreensE2E, SocialSignInWithNoHandBackGivesUpWhenTheWindowIsBack) {
    WEBSERVERIP = "https://web.example.test";
    bool focused = false;
    OauthLogin::s_openUrl = [](const std::string&) { return true; };
    OauthLogin::s_windowFocused = [&] { return focused; };
    show(OauthLogin::createScene("/auth/twitter"));
    frames(20);
    focused = true; // the user came back without signing in
    ASSERT_TRUE(waitForBox(text(kTextOauthFailed)));
    closeBox();
    EXPECT_NE(waitForPage<LoginScene>(), nullptr);
    OauthLogin::s_openUrl = nullptr;
    OauthLogin::s_windowFocused = nullptr;
    WEBSERVERIP.clear();
}

TEST_F(SignInScreensE2E, SocialSignInWaitingForTheWebAddressCanBeLeftAtOnce) {
    WEBSERVERIP.clear(); // the registration server has named no web server
    bool opened = false;
    OauthLogin::s_openUrl = [&](const std::string&) {
        opened = true;
        return true;
    };
    show(OauthLogin::createScene("/auth/facebook"));
    ASSERT_TRUE(runUntil([] { return loadingShown(); }));
    tess::Node* back = tess::Director::getInstance()->getRunningScene()->getChildByName(OauthLogin::kBackButtonName);
    ASSERT_NE(back, nullptr);
    screenshot("signin-social-waiting-for-web-address");
    clickOn(back);
    EXPECT_NE(waitForPage<LoginScene>(), nullptr);
    EXPECT_FALSE(loadingShown());
    EXPECT_FALSE(opened);
    OauthLogin::s_openUrl = nullptr;
}

TEST_F(SignInScreensE2E, TutorialPagesThroughAndEndsInTheGiftOffer) {
    tess::Scene* scene = tess::Scene::create();
    TutorialScene* tutorial = TutorialScene::create(WINSIZE, false);
    ASSERT_NE(tutorial, nullptr);
    scene->addChild(tutorial);
    show(scene);
    ASSERT_EQ(page<TutorialScene>(), tutorial);
    EXPECT_EQ(tutorial->curPage(), 1);
    EXPECT_EQ(tutorial->nextButton()->getTitleText(), text(kTextSkip));
    screenshot("signin-tutorial-page1");
    drag(tess::Vec2(320, 400), tess::Vec2(319, 400)); // the smallest move turns
    EXPECT_EQ(tutorial->curPage(), 2);
    for (int page = 3; page <= 5; ++page) {
        drag(tess::Vec2(500, 400), tess::Vec2(100, 420));
        EXPECT_EQ(tutorial->curPage(), page);
        screenshot("signin-tutorial-page" + std::to_string(page));
    }
    EXPECT_EQ(tutorial->nextButton()->getTitleText(), text(kTextNext));
    drag(tess::Vec2(500, 400), tess::Vec2(100, 400)); // nothing past the last page
    EXPECT_EQ(tutorial->curPage(), 5);
    click(tess::Vec2(320, 400)); // a tap does not turn
    EXPECT_EQ(tutorial->curPage(), 5);
    drag(tess::Vec2(100, 400), tess::Vec2(500, 400));
    EXPECT_EQ(tutorial->curPage(), 4);
    EXPECT_EQ(tutorial->nextButton()->getTitleText(), text(kTextSkip));
    clickOn(tutorial->nextButton());
    ASSERT_TRUE(runUntil([&] { return tutorial->swipeDisabled(); }));
    frames(3);
    screenshot("signin-gift-offer");
    EXPECT_NE(signintest::findButton(tutorial, "Claim Gift"), nullptr);
    drag(tess::Vec2(500, 400), tess::Vec2(100, 400)); // no paging any more
    clickButton(text(kTextLogin)); // "Login" in the bottom bar
    EXPECT_NE(waitForPage<LoginScene>(), nullptr);
}

TEST_F(SignInScreensE2E, TheGiftOfferStacksItsNodesWithoutOverlapInEveryBand) {
    struct Case {
        Language::LanguageType language;
        float height;
        const char* screenshot; // "" none
    };
    // The default window's height in each language; then band edges and a
    // tall screen.
    const Case cases[] = {
        {Language::LANGUAGE_ENGLISH, WINSIZE.height, "signin-gift-offer-laid-out"},
        {Language::LANGUAGE_JAPANESE, WINSIZE.height, "signin-gift-offer-laid-out-ja"},
        {Language::LANGUAGE_CHINESE, WINSIZE.height, "signin-gift-offer-laid-out-zh"},
        {Language::LANGUAGE_ENGLISH, 900.0f, ""},
        {Language::LANGUAGE_ENGLISH, 901.0f, ""},
        {Language::LANGUAGE_ENGLISH, 1130.0f, ""},
        {Language::LANGUAGE_ENGLISH, 1131.0f, ""},
        {Language::LANGUAGE_ENGLISH, 1300.0f, ""},
        {Language::LANGUAGE_ENGLISH, 1400.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " at " + std::to_string(c.height));
        Language::getInstance()->setLanguageType(c.language);
        tess::Scene* scene = tess::Scene::create();
        TutorialScene* tutorial = TutorialScene::create(tess::Size(WINSIZE.width, c.height), false);
        ASSERT_NE(tutorial, nullptr);
        scene->addChild(tutorial);
        show(scene);
        tutorial->showGift();
        frames(2);
        if (*c.screenshot != '\0') {
            screenshot(c.screenshot);
        }
        // Top to bottom in the order they were added, the background aside.
        std::vector<tess::Node*> nodes;
        for (tess::Node* child : tutorial->getChildren()) {
            if (child->getLocalZOrder() >= 0) {
                nodes.push_back(child);
            }
        }
        ASSERT_EQ(nodes.size(), 11u);
        // Text rows are 40 high with their text centred; the subtitle stands
        // only 30 below the title and may reach 10 into its row. Everything
        // else, the headlines under their pictures too, never overlaps.
        for (size_t i = 2; i < nodes.size(); ++i) {
            EXPECT_GE(nodes[i - 1]->getBoundingBox().getMinY() + 0.01f, nodes[i]->getBoundingBox().getMaxY())
                << "node " << i << " reaches into the one above";
        }
        // Each headline's letters stand clear below its picture as drawn.
        for (const size_t picture : {2u, 6u}) {
            auto* headline = dynamic_cast<UITemplateLayout*>(nodes[picture + 1]);
            ASSERT_NE(headline, nullptr);
            tess::Node* letters = headline->getCenterLabelWidget();
            ASSERT_NE(letters, nullptr);
            const float lettersTop =
                letters->convertToWorldSpace(tess::Vec2(0, letters->getContentSize().height)).y;
            const float pictureBottom = nodes[picture]->convertToWorldSpace(tess::Vec2::ZERO).y;
            EXPECT_LE(lettersTop, pictureBottom) << "the picture above headline " << picture + 1 << " runs into it";
        }
        EXPECT_GE(nodes.back()->getBoundingBox().getMinY(), 0.0f);
    }
    Language::getInstance()->setLanguageType(Language::LANGUAGE_ENGLISH);
}

TEST_F(SignInScreensE2E, InTutorialSignUpRegistersWithTheChosenGiftAndSignsIn) {
    tess::Scene* scene = tess::Scene::create();
    TutorialScene* tutorial = TutorialScene::create(WINSIZE, false);
    ASSERT_NE(tutorial, nullptr);
    scene->addChild(tutorial);
    show(scene);
    clickOn(tutorial->nextButton());
    ASSERT_TRUE(runUntil([&] { return tutorial->swipeDisabled(); }));
    frames(3);
    clickOn(signintest::findButton(tutorial, "Claim Gift")); // the first gift
    ASSERT_TRUE(runUntil([&] { return tutorial->emailCell() != nullptr; }));
    EXPECT_EQ(CUR_GIFT, 1);
    frames(3);
    // Held, so the next step's cell cannot take the freed one's address.
    const tess::RefPtr<UIEditInfoCellLayout> emailCell(tutorial->emailCell());
    typeInto(emailCell->getEditBox(), "gift@example.com");
    typeInto(tutorial->passwordCell()->getEditBox(), "short");
    clickButton(text(kTextNext));
    ASSERT_TRUE(waitForBox(text(kTextPasswordRule)));
    closeBox();
    clearField(tutorial->passwordCell()->getEditBox());
    typeInto(tutorial->passwordCell()->getEditBox(), "gift1234");
    screenshot("signin-tutorial-signup-step1");
    clickButton(text(kTextNext));
    ASSERT_TRUE(runUntil([&] { return tutorial->emailCell() != nullptr && tutorial->emailCell() != emailCell.get(); }));
    frames(3);
    typeInto(tutorial->emailCell()->getEditBox(), "gift@example.com");
    screenshot("signin-tutorial-signup-step2");
    ASSERT_TRUE(runUntil(linkReadyOnRegistrationServer, 15));
    clickButton(text(kTextSubmit));
    ASSERT_TRUE(waitForBox(text(kTextRegistrationSuccessful)));
    bool sentGift = false;
    for (const auto& frame : registration.received()) {
        if (frame.cmd == 15 && frame.payload.find("\"giftPlanId\":1") != std::string::npos &&
            frame.payload.find("gift@example.com") != std::string::npos) {
            sentGift = true;
        }
    }
    EXPECT_TRUE(sentGift);
    closeBox();
    EXPECT_NE(waitForPage<GenAuthScene>(20), nullptr); // the new master account makes its code
}

TEST_F(SignInScreensE2E, SilentReloginRefusedThenWaitedOutOffersTryAgain) {
    // A saved sign-in the service does not know: the dispatch is refused,
    // and the sign-in watch gives up after 30 whole seconds.
    show(AutoLogin::createScene(1, 7, "00112233445566778899aabbccddeeff"));
    AutoLogin* relogin = page<AutoLogin>();
    ASSERT_NE(relogin, nullptr);
    ASSERT_TRUE(waitForBox("No such account"));
    EXPECT_FALSE(relogin->tryAgainButton()->isVisible());
    for (int i = 0; i < 200 && !boxShows(text(kTextOopsTryAgain)); ++i) {
        frame(200000);
    }
    ASSERT_TRUE(boxShows(text(kTextOopsTryAgain)));
    size_t boxes = 0;
    for (tess::Node* child : running()->getChildren()) {
        boxes += child->getName() == "PopListView" ? 1 : 0;
    }
    EXPECT_EQ(boxes, 1u) << "the time-out's box takes the place of the refusal's";
    EXPECT_TRUE(relogin->tryAgainButton()->isVisible());
    EXPECT_TRUE(relogin->tryAgainButton()->isEnabled());
    EXPECT_FALSE(loadingShown());
    closeBox();
    screenshot("signin-relogin-try-again");
    clickOn(relogin->tryAgainButton());
    frames(3);
    EXPECT_FALSE(relogin->tryAgainButton()->isVisible());
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(waitForBox("No such account")); // asked again
}

// The server's sign-out notice (code 4) on the re-login page whose
// dispatch was refused: left unread until the page's 30 s watch gives up,
// its box goes for "Oops! Please Try Again." and the sign-out goes with
// it all the same: the sign-in page, telling why, and nothing saved to
// sign in again with.
TEST_F(SignInScreensE2E, TheServersSignOutOnTheReloginPageHappensWhenTheTimeOutTakesItsBox) {
    tess::UserDefault::getInstance()->setIntegerForKey("Mode", 1);
    tess::UserDefault::getInstance()->setIntegerForKey("UserId", 7);
    account::secrets::write("Token", "00112233445566778899aabbccddeeff");
    show(AutoLogin::createScene(1, 7, "00112233445566778899aabbccddeeff"));
    AutoLogin* relogin = page<AutoLogin>();
    ASSERT_NE(relogin, nullptr);
    ASSERT_TRUE(waitForBox("No such account"));
    netlink::Reply notice;
    notice.cmd = FRAME_CMD_NET_ERROR;
    notice.type = FRAME_CMD_REQ;
    notice.payload = R"({"code":4})";
    notice.json = QelUtils::getJsonFromString(notice.payload);
    relogin->onServerFrameEvent(notice);
    ASSERT_TRUE(boxShows(text(kTextLoginAgain)));
    LoginScene* signIn = nullptr;
    for (int i = 0; i < 200 && signIn == nullptr; ++i) {
        frame(200000);
        signIn = page<LoginScene>();
    }
    ASSERT_NE(signIn, nullptr) << "signed out when the time-out took the box: " << boxText();
    frames(3);
    EXPECT_TRUE(boxShows(text(kTextLoginAgain))) << boxText();
    EXPECT_EQ(tess::UserDefault::getInstance()->getIntegerForKey("Mode", -1), 0);
    EXPECT_EQ(account::secrets::read("Token"), "");
}

TEST_F(SignInScreensE2E, SocialSignInNeverWaitsForEver) {
    tess::test::TempHome runtimeHome;
    const std::string runtime = runtimeHome.file("run");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    WEBSERVERIP = "https://web.example.test";
    OauthLogin::s_openUrl = [](const std::string&) { return true; };
    OauthLogin::s_windowFocused = [] { return false; }; // the user never comes back
    show(OauthLogin::createScene("/auth/facebook"));
    OauthLogin* social = page<OauthLogin>();
    ASSERT_NE(social, nullptr);
    ASSERT_TRUE(runUntil([&] { return social->isListening(); }));
    for (int i = 0; i < 1600 && !boxShows(text(kTextOauthFailed)); ++i) {
        frame(200000);
    }
    ASSERT_TRUE(boxShows(text(kTextOauthFailed)));
    EXPECT_FALSE(social->isListening()); // the socket is gone with the wait
    EXPECT_FALSE(signin::OauthHandBack::forward("type=facebook&uuid=1"));
    closeBox();
    EXPECT_NE(waitForPage<LoginScene>(), nullptr);
    OauthLogin::s_openUrl = nullptr;
    OauthLogin::s_windowFocused = nullptr;
    WEBSERVERIP.clear();
    unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
