// The session manager stepped by hand: a test scheduler, a manual clock, hook
// doubles that record what they are told, and a real link connected to a
// loopback listener that never answers (frames it accepts wait in its send
// queue, which no thread drains).
#include "app/net/ServerChangeMgr.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerFrame.h"
#include "app/net/Session.h"
#include "engine/base/Clock.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "tests/support/FullSocket.h"
#include "tests/support/LoopbackListener.h"
#include "tests/app/net/NetTestKeys.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int64_t kStartMicros = 1800000000LL * 1000000LL;

// Every hook call the session manager makes, as "name:argument".
struct Calls {
    std::vector<std::string> list;
    void add(const std::string& call) { list.push_back(call); }
};

class RecordingAccount : public netlink::AccountHooks {
public:
    explicit RecordingAccount(Calls& calls) : calls(calls) {}
    int getCurMode() override { return mode; }
    void setCurMode(int value) override { mode = value; }
    void setAESKey(const std::string& key) override { aesKey = key; }
    std::string getAESKey() override { return aesKey; }
    std::string getSessionKey() override { return sessionKey; }
    int getContactNbr() override { return contact; }
    void saveLoginInfo(const std::string& p) override { calls.add("saveLoginInfo:" + p); }
    void resetAccountData() override { calls.add("resetAccountData"); }
    // What the store's reset does to the account: signed out.
    void signOut() {
        mode = 0;
        sessionKey.clear();
        contact = -1;
    }
    void setCameraScheduleData(const std::string& p) override { calls.add("setCameraScheduleData:" + p); }
    void updatePlanInfo(const std::string& p) override { calls.add("updatePlanInfo:" + p); }
    void setCameraList(const std::string& p) override { calls.add("setCameraList:" + p); }
    void setStorageSpaceData(const std::string& p) override { calls.add("setStorageSpaceData:" + p); }
    void updateE2EEStorageSpaceList(const std::string& p) override { calls.add("updateE2EEStorageSpaceList:" + p); }
    void setCurIosVersion(unsigned v) override { iosVersion = v; calls.add("setCurIosVersion:" + std::to_string(v)); }
    unsigned getCurIosVersion() override { return iosVersion; }
    void setCurAndroidVersion(unsigned v) override { calls.add("setCurAndroidVersion:" + std::to_string(v)); }
    void setUpgradeUrl(const std::string& url) override { upgradeUrl = url; calls.add("setUpgradeUrl:" + url); }
    std::string getUpgradeUrl() override { return upgradeUrl; }
    void updateRegionServiceList(const MYJson::Value& v) override { calls.add("updateRegionServiceList:" + text(v)); }
    void updateCameraData(const MYJson::Value& v) override { calls.add("updateCameraData:" + text(v)); }
    void removeCameraData(int id) override { calls.add("removeCameraData:" + std::to_string(id)); }
    void setCameraListChange(bool c) override { calls.add(std::string("setCameraListChange:") + (c ? "1" : "0")); }
    void updateScheduleData(const MYJson::Value& v) override { calls.add("updateScheduleData:" + text(v)); }
    void removeScheduleData(int id) override { calls.add("removeScheduleData:" + std::to_string(id)); }
    void updateHubData(const MYJson::Value& v) override { calls.add("updateHubData:" + text(v)); }
    void removeHubData(int id) override { calls.add("removeHubData:" + std::to_string(id)); }
    void updateStorageSpaceData(const MYJson::Value& v) override { calls.add("updateStorageSpaceData:" + text(v)); }
    void updateE2EEStorageSpaceData(const MYJson::Value& v) override { calls.add("updateE2EEStorageSpaceData:" + text(v)); }
    void setSecretAccessKey(const std::string& v) override { calls.add("setSecretAccessKey:" + v); }
    void setAccessKeyId(const std::string& v) override { calls.add("setAccessKeyId:" + v); }
    void setS3UserName(const std::string& v) override { calls.add("setS3UserName:" + v); }
    void setS3Region(const std::string& v) override { calls.add("setS3Region:" + v); }
    void setS3Bucket(const std::string& v) override { calls.add("setS3Bucket:" + v); }

    static std::string text(const MYJson::Value& v) {
        std::string out = QelUtils::getFastString(v);
        if (!out.empty() && out.back() == '\n') {
            out.pop_back();
        }
        return out;
    }

    Calls& calls;
    int contact = 42;
    int mode = 0;
    unsigned iosVersion = 0;
    std::string upgradeUrl;
    std::string aesKey;
    std::string sessionKey;
};

class RecordingShell : public netlink::ShellHooks {
public:
    explicit RecordingShell(Calls& calls) : calls(calls) {}
    void GotoReloginScene() override { calls.add("GotoReloginScene"); }
    void GotoLoginScene() override { calls.add("GotoLoginScene"); }
    bool signOutIfAsked() override {
        calls.add("signOutIfAsked");
        if (signOut) {
            signOut();
        }
        return true;
    }
    void UpdateState(const std::string& part) override { calls.add("UpdateState:" + part); }
    void showOKCancelBox(int tag, const std::function<void()>& ok, const std::function<void()>& cancel) override {
        calls.add("showOKCancelBox:" + std::to_string(tag));
        onOk = ok;
        onCancel = cancel;
    }
    void openURL(const std::string& url) override { calls.add("openURL:" + url); }
    Calls& calls;
    std::function<void()> onOk;
    std::function<void()> onCancel;
    std::function<void()> signOut; // what the shell's sign-out does to the account
};

class RecordingStorage : public netlink::StorageHooks {
public:
    explicit RecordingStorage(Calls& calls) : calls(calls) {}
    void setGoogleToken(const std::string& v) override { calls.add("setGoogleToken:" + v); }
    void setGoogleRefreshToken(const std::string& v) override { calls.add("setGoogleRefreshToken:" + v); }
    void setCurFolderID(const std::string& v) override { calls.add("setCurFolderID:" + v); }
    Calls& calls;
};

class ServerChangeMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(listener.port, 0);
        tess::Clock::setManual(kStartMicros, 0);
        REGISTER_SERVERR_DOMAIN = "127.0.0.1";
        REGISTER_SERVERR_IP = "127.0.0.1";
        REGISTER_SERVERR_PORT = listener.port;
        SRCADDRID = 0;
        {
            std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
            SERVERRSAKEY.clear();
        }
        tess::UserDefault::getInstance()->setStringForKey("AppserverIp", "");
        tess::UserDefault::getInstance()->setIntegerForKey("AppserverPort", 0);
        for (const char* key : {"version_0", "version_1", "version_2"}) {
            tess::UserDefault::getInstance()->setIntegerForKey(key, 0);
        }
        netlink::NetRegistry& hooks = netlink::registry();
        hooks.account = &account;
        hooks.shell = &shell;
        hooks.storage = &storage;
        link = std::make_unique<LinuxNetMgr>(&bus);
        session = std::make_unique<ServerChangeMgr>(&scheduler, link.get(), &bus);
    }

    void TearDown() override {
        session.reset();
        link.reset();
        SRCADDRID = 0;
        tess::Clock::useSystem();
    }

    // The link on the listener; the registration server when `registration`.
    void connect(bool registration) {
        if (!registration) {
            REGISTER_SERVERR_PORT = 1;
        }
        ASSERT_TRUE(link->Connect("127.0.0.1", listener.port));
        ASSERT_EQ(link->GetConnectState(), 1);
        ASSERT_EQ(session->isRegisterServer(), registration);
    }

    void advanceSeconds(int64_t seconds) { tess::Clock::advance(seconds * 1000000); }

    // The next tick sends the request; it goes out again only once `interval`
    // seconds have passed.
    void expectAskedAgainAfter(int64_t interval) {
        session->update();
        EXPECT_EQ(link->queuedFrameCount(), 1u);
        advanceSeconds(interval - 1);
        session->update();
        EXPECT_EQ(link->queuedFrameCount(), 1u);
        advanceSeconds(1);
        session->update();
        EXPECT_EQ(link->queuedFrameCount(), 2u);
    }

    void deliver(uint8_t cmd, uint8_t type, const std::string& payload) {
        EventCustonServerFrame frame(EventCustonServerFrame::CRYPTO_NONE, 1, 0, 0, cmd, type, payload);
        session->onServerFrameEvent(&frame);
    }

    std::string serverKey() {
        std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
        return SERVERRSAKEY;
    }

    tess::test::ScopedRegistration<netlink::NetRegistry> savedHooks{netlink::registry()};
    tess::test::LoopbackListener listener;
    Calls calls;
    RecordingAccount account{calls};
    RecordingShell shell{calls};
    RecordingStorage storage{calls};
    tess::Scheduler scheduler;
    qel::EventCustonListenerManager bus{nullptr};
    std::unique_ptr<LinuxNetMgr> link;
    std::unique_ptr<ServerChangeMgr> session;
};

TEST_F(ServerChangeMgrTest, QueuedFrameLivesSixtySecondsAndExpiresAfter) {
    session->sendFrame(36, 0, "{}", 253, 0xFFFFFFFF);
    advanceSeconds(60);
    session->update();
    EXPECT_EQ(session->queuedCount(), 1u);
    tess::test::LogCapture log;
    advanceSeconds(1);
    session->update();
    EXPECT_EQ(session->queuedCount(), 0u);
    EXPECT_TRUE(log.contains("超时Frame[cmd=36,type=0]"));
}

TEST_F(ServerChangeMgrTest, FrameRefusedByTheLinkStaysQueuedUntilExpiry) {
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_READY);
    // SRCADDRID 0: the link refuses every command but the address-id request.
    session->sendFrame(17, 0, "{}", 253, 0xFFFFFFFF);
    for (int second = 0; second < 60; ++second) {
        session->update();
        advanceSeconds(1);
    }
    session->update();
    EXPECT_EQ(session->queuedCount(), 1u);
    EXPECT_EQ(link->queuedFrameCount(), 0u);
    advanceSeconds(1);
    session->update();
    EXPECT_EQ(session->queuedCount(), 0u);
}

TEST_F(ServerChangeMgrTest, OnlyTheHeadExpiresInOneTick) {
    session->sendFrame(36, 0, "{}", 253, 0xFFFFFFFF);
    session->sendFrame(37, 0, "{}", 253, 0xFFFFFFFF);
    advanceSeconds(61);
    session->update();
    EXPECT_EQ(session->queuedCount(), 1u);
    session->update();
    EXPECT_EQ(session->queuedCount(), 0u);
}

TEST_F(ServerChangeMgrTest, SendIfLinkedQueuesOnlyWhileTheLinkIsUp) {
    auto attempt = [this] { return session->sendFrameIfLinked(36, 0, "{}", 254, 0xFFFFFFFF); };
    {
        tess::test::LogCapture log;
        EXPECT_FALSE(attempt()) << "never connected";
        EXPECT_TRUE(log.contains("sendFrame[cmd=36,type=0]: the link is down, not queued"));
    }
    EXPECT_EQ(session->queuedCount(), 0u);
    connect(false);
    EXPECT_TRUE(attempt());
    EXPECT_EQ(session->queuedCount(), 1u);
    link->setIsDisConnect(true); // a drop asked for and not yet made
    EXPECT_FALSE(attempt());
    link->SetConnectState(1);
    EXPECT_TRUE(attempt());
    for (int state : {0, 2, 3, 4}) {
        link->SetConnectState(state);
        EXPECT_FALSE(attempt()) << "state " << state;
    }
    EXPECT_EQ(session->queuedCount(), 2u);
    // The plain call goes on queueing whatever the link does.
    EXPECT_TRUE(session->sendFrame(36, 0, "{}", 254, 0xFFFFFFFF));
    EXPECT_EQ(session->queuedCount(), 3u);
}

TEST_F(ServerChangeMgrTest, SignInGateHoldsCommandsThatNeedASession) {
    SRCADDRID = 1001;
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_READY);
    session->sendFrame(36, 0, "{}", 253, 0xFFFFFFFF);
    session->update();
    session->update();
    EXPECT_EQ(session->queuedCount(), 1u);
    EXPECT_EQ(link->queuedFrameCount(), 0u);

    // The link's dispatch marks the accepted sign-in.
    std::string block = serverframe::buildInnerBlock({1, 0, 1001, 0x11, 1}, "{\"status\":1}");
    link->onFrameEvent(kCryptoNone, block);
    ASSERT_TRUE(link->getIsLoginSuccess());
    session->update();
    EXPECT_EQ(session->queuedCount(), 0u);
    EXPECT_EQ(link->queuedFrameCount(), 1u);
}

TEST_F(ServerChangeMgrTest, SignInGateLetsTheSignInCommandsThrough) {
    SRCADDRID = 1001;
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_READY);
    const std::vector<uint8_t> open = {3, 5, 15, 16, 17, 18, 28};
    for (uint8_t cmd : open) {
        EXPECT_FALSE(ServerChangeMgr::checkNeedLoginFrame(cmd)) << int(cmd);
        session->sendFrame(cmd, 0, "{}", 253, 0xFFFFFFFF);
    }
    for (size_t i = 0; i < open.size(); ++i) {
        session->update();
    }
    EXPECT_EQ(session->queuedCount(), 0u);
    EXPECT_EQ(link->queuedFrameCount(), open.size());
    for (uint8_t cmd : {2, 4, 19, 36, 64, 177}) {
        EXPECT_TRUE(ServerChangeMgr::checkNeedLoginFrame(static_cast<uint8_t>(cmd))) << cmd;
    }
}

TEST_F(ServerChangeMgrTest, RegistrationServerReleasesOneFramePerTickWithoutSignIn) {
    SRCADDRID = 1001;
    connect(true);
    session->setChangeStatus(ServerChangeMgr::REGISTER_SERVER_READY);
    session->sendFrame(36, 0, "{}", 253, 0xFFFFFFFF);
    session->sendFrame(37, 0, "{}", 253, 0xFFFFFFFF);
    session->update();
    EXPECT_EQ(link->queuedFrameCount(), 1u);
    session->update();
    EXPECT_EQ(link->queuedFrameCount(), 2u);
}

TEST_F(ServerChangeMgrTest, SwitchingToTheWorkingServerWarnsAndKeepsTheQueue) {
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_READY);
    session->sendFrame(36, 0, "{}", 253, 0xFFFFFFFF);
    tess::test::LogCapture log;
    EXPECT_TRUE(session->changeServer("127.0.0.1", listener.port));
    EXPECT_TRUE(log.contains("warning 2356: Because the Server is working, the server is not switched."));
    EXPECT_EQ(session->queuedCount(), 1u);
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_READY);
    EXPECT_EQ(link->GetConnectState(), 1);
}

TEST_F(ServerChangeMgrTest, SwitchingToAnotherServerEmptiesTheQueueAndDropsTheLink) {
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_READY);
    session->sendFrame(36, 0, "{}", 253, 0xFFFFFFFF);
    EXPECT_TRUE(session->changeServer("127.0.0.2", 18005));
    EXPECT_EQ(session->queuedCount(), 0u);
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_CONNECT);
    EXPECT_EQ(link->GetConnectState(), 2);
    std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
    EXPECT_EQ(SERVERIP, "127.0.0.2");
    EXPECT_EQ(SERVERPORT.load(), 18005);
}

// Before the link's first connect attempt the sign-in page must still know
// where it is going: a sign-in clicked then asks the registration server
// for the application server instead of signing in at the registration
// server.
TEST_F(ServerChangeMgrTest, BeforeTheFirstConnectTheEndpointSaysWhichServer) {
    ASSERT_EQ(link->getCurrentHost(), "");
    {
        std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
        SERVERIP = REGISTER_SERVERR_DOMAIN;
    }
    SERVERPORT = REGISTER_SERVERR_PORT;
    EXPECT_TRUE(session->isRegisterServer());
    SERVERPORT = static_cast<uint16_t>(listener.port + 1);
    EXPECT_FALSE(session->isRegisterServer()) << "another port";
    {
        std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
        SERVERIP = "127.0.0.2";
    }
    SERVERPORT = REGISTER_SERVERR_PORT;
    EXPECT_FALSE(session->isRegisterServer()) << "another host";
    connect(false);
    EXPECT_FALSE(session->isRegisterServer()) << "once connected, the link's own host holds";
}

TEST_F(ServerChangeMgrTest, SwitchingToTheRegistrationServerInUseWarns) {
    connect(true);
    session->setChangeStatus(ServerChangeMgr::REGISTER_SERVER_READY);
    session->sendFrame(36, 0, "{}", 253, 0xFFFFFFFF);
    tess::test::LogCapture log;
    EXPECT_TRUE(session->changeRegisterServer());
    EXPECT_TRUE(log.contains("warning 2848: Because the RegisterServer is working, the server is not switched."));
    EXPECT_EQ(session->queuedCount(), 1u);
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_READY);
}

// Signing out queues command 29 and then at once switches to the
// registration server: the frame reaches the server it was meant for,
// whether it still waits in this queue or already on the link.
class SignOutBeforeTheSwitchTest : public ServerChangeMgrTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SignOutBeforeTheSwitchTest, ReachesTheServerLeft) {
    const bool onTheLink = GetParam();
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_READY);
    SRCADDRID = 1001;
    std::string signedIn = serverframe::buildInnerBlock({1, 0, 1001, 0x11, 1}, "{\"status\":1}");
    link->onFrameEvent(kCryptoNone, signedIn);
    ASSERT_TRUE(link->getIsLoginSuccess());
    if (onTheLink) {
        ASSERT_TRUE(link->sendFrame(29, 0, "{}", 253, 0xFFFFFFFF));
    } else {
        ASSERT_TRUE(session->sendFrame(29, 0, "{}", 253, 0xFFFFFFFF));
    }
    EXPECT_TRUE(session->changeRegisterServer());
    EXPECT_EQ(session->queuedCount(), 0u);
    EXPECT_EQ(link->queuedFrameCount(), 0u);
    const size_t frameSize = serverframe::kFrameOverhead + serverframe::heardSize2 + 2;
    const std::string bytes = listener.read(frameSize);
    ASSERT_EQ(bytes.size(), frameSize);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFD);
    EXPECT_EQ(static_cast<uint8_t>(bytes[6 + serverframe::kCommandOffset]), 29);
    EXPECT_EQ(bytes.substr(serverframe::heardSize + serverframe::heardSize2, 2), "{}");
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_CONNECT);
}

INSTANTIATE_TEST_SUITE_P(QueuedHereOrOnTheLink, SignOutBeforeTheSwitchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OnTheLink") : std::string("Here");
                         });

// At start with a saved application server but no session (its token lost)
// the link is still on the registration server while a reconnect to the
// application server is pending; the sign-in page's switch to the
// registration server must not be taken as done, or the dispatch request
// reaches the application server.
TEST_F(ServerChangeMgrTest, SwitchingToTheRegistrationServerWhileLeavingItSwitches) {
    connect(true);
    {
        std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
        SERVERIP = "127.0.0.1";
    }
    SERVERPORT = static_cast<uint16_t>(listener.port + 1);
    link->setIsDisConnect(true); // the reconnect elsewhere, as asked at start
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_CONNECT);
    tess::test::LogCapture log;
    EXPECT_TRUE(session->changeRegisterServer());
    EXPECT_FALSE(log.contains("warning 2848: Because the RegisterServer is working, the server is not switched."));
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_CONNECT);
    EXPECT_EQ(SERVERPORT.load(), REGISTER_SERVERR_PORT);
    EXPECT_EQ(getServerIp(), REGISTER_SERVERR_DOMAIN);
}

TEST_F(ServerChangeMgrTest, ServerSignOutSwitchesBackOnTheMainThread) {
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_READY);
    account.mode = 1;
    std::string block = serverframe::buildInnerBlock({1, 0, 0, 0x00, 1}, "{\"code\":3}");
    link->onFrameEvent(kCryptoNone, block);
    // Queued for the main thread, not run on the caller's.
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_READY);
    EXPECT_EQ(account.mode, 1);
    scheduler.update(0.01f);
    EXPECT_EQ(account.mode, 0);
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_CONNECT);
}

TEST_F(ServerChangeMgrTest, AddressIdIsAskedAgainEverySixteenSeconds) {
    connect(true);
    session->update(); // connected to the registration server
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_GET_ADDR_ID);
    expectAskedAgainAfter(16);
}

TEST_F(ServerChangeMgrTest, ServerKeyIsAskedAgainEveryFourSeconds) {
    SRCADDRID = 1001;
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_CONNECT);
    session->update();
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
    expectAskedAgainAfter(4);
}

TEST_F(ServerChangeMgrTest, WrongServerInRegistrationStateReconnectsAtMostEveryFifteenSeconds) {
    connect(false);
    {
        std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
        SERVERIP = REGISTER_SERVERR_DOMAIN;
    }
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_CONNECT);
    session->update();
    EXPECT_EQ(link->GetConnectState(), 2); // the first such tick asks for the drop
    link->SetConnectState(1);
    advanceSeconds(15);
    session->update();
    EXPECT_EQ(link->GetConnectState(), 1);
    advanceSeconds(1);
    session->update();
    EXPECT_EQ(link->GetConnectState(), 2);
}

TEST_F(ServerChangeMgrTest, LostLinkFallsBackToTheConnectStateAndKeepsTheQueue) {
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_READY);
    session->sendFrame(36, 0, "{}", 253, 0xFFFFFFFF);
    link->SetConnectState(0);
    session->update();
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_CONNECT);
    EXPECT_EQ(session->queuedCount(), 1u);
}

// The link, signed in to the application server, comes back after the
// server went away, and resumes the session with its relogin under the
// server key it knows; the sign-in gate holds a camera-list request behind
// it. What the server answers, if anything, decides what happens next.
struct ReloginAnswerCase {
    const char* name;
    const char* answer; // the relogin's reply; null: none comes
    bool keyAskedAgain;
};

class ReloginAnswerTest : public ServerChangeMgrTest, public ::testing::WithParamInterface<ReloginAnswerCase> {};

TEST_P(ReloginAnswerTest, OnlyAnUnansweredReloginAsksForTheServersKeyAgain) {
    const ReloginAnswerCase& given = GetParam();
    account.sessionKey = "session";
    account.mode = 1;
    account.aesKey = std::string(16, '\x5a');
    SRCADDRID = 1001;
    REGISTER_SERVERR_PORT = 1; // the listener is an application server
    setServerEndpoint("127.0.0.1", listener.port);
    setServerRsaKey(nettest::serverKeys().publicPem);
    session->checkVersion(); // this build is current: the gate opens
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_CONNECT);
    session->sendFrame(36, 0, "{}", 254, 0xFFFFFFFF);

    char buffer[64];
    (void)link->__ReadPack(buffer, sizeof buffer); // the receive thread's reconnect
    ASSERT_EQ(link->GetConnectState(), 1);
    ASSERT_EQ(link->reloginsSent(), 1u);
    ASSERT_EQ(link->queuedFrameCount(), 1u) << "the relogin waits for the sender";
    session->update();
    session->update();
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_READY);
    if (given.answer != nullptr) {
        deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, given.answer);
    }
    advanceSeconds(ServerChangeMgr::kReloginAnswerWait);
    session->update();
    EXPECT_EQ(serverKey(), nettest::serverKeys().publicPem) << "not yet";

    tess::test::LogCapture log;
    advanceSeconds(1);
    session->update();
    if (!given.keyAskedAgain) {
        EXPECT_EQ(serverKey(), nettest::serverKeys().publicPem);
        EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_READY);
        EXPECT_EQ(session->queuedCount(), 1u);
        return;
    }
    EXPECT_TRUE(log.contains("ServerChangeMgr: the relogin got no answer in 6 s; the server's key is asked for again"));
    EXPECT_EQ(serverKey(), "");
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
    ASSERT_EQ(session->queuedCount(), 2u) << "a relogin ahead of the camera list";
    session->update();
    EXPECT_EQ(link->queuedFrameCount(), 2u) << "the key request went out";

    // The new server's key: the relogin leaves first, under it; the camera
    // list waits for its answer.
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["info"]["public_key"] = nettest::serverKeys().publicPem;
    deliver(FRAME_CMD_GET_SERVER_KEY, FRAME_CMD_RES, QelUtils::getFastString(reply));
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_READY);
    session->update();
    session->update();
    EXPECT_TRUE(log.contains("(App)发送Frame[cmd=18,type=0]"));
    EXPECT_FALSE(log.contains("(App)发送Frame[cmd=36,type=0]"));
    EXPECT_EQ(session->queuedCount(), 1u);
    EXPECT_EQ(link->queuedFrameCount(), 3u);

    // That relogin is watched in turn.
    advanceSeconds(ServerChangeMgr::kReloginAnswerWait + 1);
    session->update();
    EXPECT_EQ(serverKey(), "") << "unanswered again: the key is asked for again";
}

INSTANTIATE_TEST_SUITE_P(Answers, ReloginAnswerTest,
                         ::testing::Values(ReloginAnswerCase{"None", nullptr, true},
                                           ReloginAnswerCase{"Accepted", "{\"status\":1}", false},
                                           ReloginAnswerCase{"Refused", "{\"status\":0,\"code\":5}", false}),
                         [](const ::testing::TestParamInfo<ReloginAnswerCase>& info) { return info.param.name; });

// A relogin lost with its connection is not waited for: the next connect
// sends another.
TEST_F(ServerChangeMgrTest, AReloginLostWithTheLinkIsNotWaitedFor) {
    account.sessionKey = "session";
    account.aesKey = std::string(16, '\x5a');
    SRCADDRID = 1001;
    REGISTER_SERVERR_PORT = 1;
    setServerEndpoint("127.0.0.1", listener.port);
    setServerRsaKey(nettest::serverKeys().publicPem);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_CONNECT);
    char buffer[64];
    (void)link->__ReadPack(buffer, sizeof buffer);
    ASSERT_EQ(link->reloginsSent(), 1u);
    session->update();
    link->Disconnect();
    session->update();
    advanceSeconds(ServerChangeMgr::kReloginAnswerWait + 1);
    session->update();
    EXPECT_EQ(serverKey(), nettest::serverKeys().publicPem);
}

TEST_F(ServerChangeMgrTest, SavedApplicationServerIsUsedAtStartWithAReloginQueued) {
    session.reset();
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    settings->setStringForKey("AppserverIp", "127.0.0.9");
    settings->setIntegerForKey("AppserverPort", 18005);
    settings->setIntegerForKey("Mode", 1);
    settings->setIntegerForKey("UserId", 42);
    settings->setStringForKey("Token", "00112233445566778899aabbccddeeff");
    session = std::make_unique<ServerChangeMgr>(&scheduler, link.get(), &bus);
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_CONNECT);
    EXPECT_EQ(session->queuedCount(), 1u);
    EXPECT_EQ(account.aesKey, std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16));
    {
        std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
        EXPECT_EQ(SERVERIP, "127.0.0.9");
    }
    EXPECT_EQ(SERVERPORT.load(), 18005);

    // Without a saved sign-in nothing is queued.
    session.reset();
    settings->setIntegerForKey("Mode", 0);
    session = std::make_unique<ServerChangeMgr>(&scheduler, link.get(), &bus);
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_CONNECT);
    EXPECT_EQ(session->queuedCount(), 0u);
    for (const char* key : {"AppserverIp", "Token"}) {
        settings->setStringForKey(key, "");
    }
    settings->setIntegerForKey("AppserverPort", 0);
    settings->setIntegerForKey("UserId", 0);
}

// The race at start: the link reached the registration server before the
// manager moved the endpoint to the saved application server. The relogin
// must leave at once, with no idle time-out of the link in between.
TEST_F(ServerChangeMgrTest, AStartWithASavedSessionReconnectsToTheAppServerAtOnce) {
    tess::test::LoopbackListener appServer;
    ASSERT_NE(appServer.port, 0);
    SRCADDRID = 1001; // an installation that registered before
    connect(true);
    session.reset();
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    settings->setStringForKey("AppserverIp", "127.0.0.1");
    settings->setIntegerForKey("AppserverPort", appServer.port);
    settings->setIntegerForKey("Mode", 1);
    settings->setIntegerForKey("UserId", 42);
    settings->setStringForKey("Token", "00112233445566778899aabbccddeeff");
    tess::test::LogCapture log;
    session = std::make_unique<ServerChangeMgr>(&scheduler, link.get(), &bus);
    ASSERT_EQ(session->queuedCount(), 1u);

    // Tenth-second ticks on the engine clock, with the receive thread's
    // reconnect step done by hand, until the queue is empty.
    int ticks = 0;
    const int limit = 10 * (link->getSocketTimeout() - 1);
    for (; ticks < limit && session->queuedCount() > 0; ++ticks) {
        tess::Clock::advance(100000);
        link->Process(0.1f);
        if (link->getIsDisConnect()) {
            link->Disconnect();
            ASSERT_TRUE(link->Connect(getServerIp().c_str(), SERVERPORT));
        }
        session->update();
        if (session->getStatus() == ServerChangeMgr::APP_SERVER_GET_RSA_KEY && serverKey().empty() &&
            link->getCurrentPort() == appServer.port) {
            MYJson::Value reply(MYJson::objectValue);
            reply["status"] = 1;
            reply["info"]["public_key"] = nettest::serverKeys().publicPem;
            deliver(3, 1, QelUtils::getFastString(reply));
        }
    }
    EXPECT_LT(ticks, limit) << "the relogin waited for the link's idle time-out";
    EXPECT_EQ(session->queuedCount(), 0u);
    EXPECT_EQ(link->getCurrentPort(), appServer.port);
    EXPECT_FALSE(log.contains("iTimeout > m_iSocketTimeout"));
    for (const char* key : {"AppserverIp", "Token"}) {
        settings->setStringForKey(key, "");
    }
    settings->setIntegerForKey("AppserverPort", 0);
    settings->setIntegerForKey("UserId", 0);
    settings->setIntegerForKey("Mode", 0);
}

// Later, the link found on the registration server while the manager waits
// for the application server's key asks for the reconnect itself.
TEST_F(ServerChangeMgrTest, WaitingForTheAppServersKeyOnTheRegistrationServerReconnects) {
    connect(true);
    {
        std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
        SERVERIP = "127.0.0.1";
    }
    SERVERPORT = static_cast<uint16_t>(listener.port + 1);
    tess::test::LogCapture log;
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_CONNECT);
    session->update();
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
    session->update();
    EXPECT_TRUE(link->getIsDisConnect());
    EXPECT_TRUE(log.contains("error 2449\n"));
}

// Waiting states log when they are entered and then at most every few
// seconds, not on every tick.
TEST_F(ServerChangeMgrTest, WaitingStatesLogOnEntryAndThenEveryFewSeconds) {
    connect(true);
    session->update();
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_GET_ADDR_ID);
    session->update(); // asks for the address id
    tess::test::LogCapture log;
    for (int tick = 0; tick < 100; ++tick) { // ten seconds
        tess::Clock::advance(100000);
        session->update();
    }
    size_t waiting = 0;
    for (const auto& line : log.lines()) {
        waiting += line == "等待获取原地址..." ? 1 : 0;
    }
    EXPECT_GE(waiting, 1u);
    EXPECT_LE(waiting, 10u / ServerChangeMgr::kWaitingLogInterval + 1);
}

// --- replies -------------------------------------------------------------

struct ReplyCase {
    const char* name;
    uint8_t cmd;
    uint8_t type;
    int mode;
    const char* payload;
    std::vector<std::string> expected; // "=" stands for the payload
};

class ServerChangeMgrReplyTest : public ServerChangeMgrTest,
                                 public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ServerChangeMgrReplyTest, CallsTheHooksTheReplyNames) {
    const ReplyCase& c = GetParam();
    account.mode = c.mode;
    deliver(c.cmd, c.type, c.payload);
    std::vector<std::string> expected;
    for (const std::string& call : c.expected) {
        expected.push_back(call.back() == '=' ? call.substr(0, call.size() - 1) + c.payload : call);
    }
    EXPECT_EQ(calls.list, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ServerChangeMgrReplyTest,
    ::testing::Values(
        ReplyCase{"ScheduleListAnyType", 102, 0, 0, "{\"a\":1}", {"setCameraScheduleData:="}},
        ReplyCase{"ReloginAccepted", 18, 1, 1, "{\"status\":1}", {"saveLoginInfo:=", "UpdateState:Main"}},
        ReplyCase{"ReloginElsewhere", 18, 1, 2, "{\"status\":0,\"server_ip\":\"h\"}", {"GotoReloginScene"}},
        ReplyCase{"ReloginReset", 18, 1, 3, "{\"status\":0,\"code\":102}", {"resetAccountData", "GotoLoginScene"}},
        ReplyCase{"ReloginElsewhereWinsOverReset", 18, 1, 1, "{\"status\":0,\"server_ip\":\"h\",\"code\":102}",
                  {"GotoReloginScene"}},
        ReplyCase{"ReloginOtherFailure", 18, 1, 1, "{\"status\":0,\"code\":7}", {}},
        ReplyCase{"ReloginBeforeSignIn", 18, 1, 0, "{\"status\":1}", {}},
        ReplyCase{"PlanOffersWhateverStatus", 135, 1, 0, "{\"status\":0}", {"updatePlanInfo:="}},
        ReplyCase{"PlanOffersRequestIgnored", 135, 0, 0, "{\"status\":1}", {}},
        ReplyCase{"CameraList", 36, 1, 0, "{\"status\":1,\"list\":[]}", {"setCameraList:="}},
        ReplyCase{"CameraListFailed", 36, 1, 0, "{\"status\":0}", {}},
        ReplyCase{"CameraListRequestIgnored", 36, 0, 0, "{\"status\":1}", {}},
        ReplyCase{"GoogleDrive", 136, 1, 0,
                  "{\"status\":1,\"accessToken\":\"a\",\"refreshToken\":\"r\",\"folderId\":\"f\"}",
                  {"setGoogleToken:a", "setGoogleRefreshToken:r", "setCurFolderID:f"}},
        ReplyCase{"StorageSpaces", 131, 1, 0, "{\"status\":1}", {"setStorageSpaceData:="}},
        ReplyCase{"StorageSpacesFailed", 131, 1, 0, "{\"status\":2}", {}},
        ReplyCase{"StorageCredentials", 177, 1, 0,
                  "{\"status\":1,\"SecretAccessKey\":\"s\",\"AccessKeyId\":\"i\",\"UserName\":\"u\","
                  "\"region\":\"g\",\"bucket\":\"b\"}",
                  {"setSecretAccessKey:s", "setAccessKeyId:i", "setS3UserName:u", "setS3Region:g",
                   "setS3Bucket:b"}},
        ReplyCase{"E2EEList", 179, 1, 0, "{\"status\":1}", {"updateE2EEStorageSpaceList:="}},
        ReplyCase{"E2EEListFailed", 179, 1, 0, "{}", {}},
        ReplyCase{"BroadcastCameraEdit", 64, 0, 0, "{\"type\":\"camera edit\",\"info\":{\"id\":4}}",
                  {"updateCameraData:{\"id\":4}", "setCameraListChange:1", "UpdateState:Main"}},
        ReplyCase{"BroadcastCameraAdd", 64, 0, 0, "{\"type\":\"camera add\",\"info\":{\"id\":4}}",
                  {"updateCameraData:{\"id\":4}", "setCameraListChange:1", "UpdateState:Main"}},
        ReplyCase{"BroadcastCameraRemove", 64, 0, 0, "{\"type\":\"camera remove\",\"info\":{\"id\":4}}",
                  {"removeCameraData:4", "setCameraListChange:1", "UpdateState:Main"}},
        ReplyCase{"BroadcastScheduleAdd", 64, 1, 0, "{\"type\":\"schedule add\",\"info\":{\"id\":5}}",
                  {"updateScheduleData:{\"id\":5}", "UpdateState:SchedulesList"}},
        ReplyCase{"BroadcastScheduleRemove", 64, 0, 0, "{\"type\":\"schedule remove\",\"info\":{\"id\":5}}",
                  {"removeScheduleData:5", "UpdateState:SchedulesList"}},
        ReplyCase{"BroadcastHubEdit", 64, 0, 0, "{\"type\":\"hub edit\",\"info\":{\"id\":6}}",
                  {"updateHubData:{\"id\":6}", "setCameraListChange:1", "UpdateState:Main"}},
        ReplyCase{"BroadcastHubRemove", 64, 0, 0, "{\"type\":\"hub remove\",\"info\":{\"id\":6}}",
                  {"removeHubData:6", "setCameraListChange:1", "UpdateState:Main"}},
        ReplyCase{"BroadcastBilling", 64, 0, 0, "{\"type\":\"billing edit\",\"info\":{\"p\":1}}",
                  {"updateStorageSpaceData:{\"p\":1}"}},
        ReplyCase{"BroadcastE2EEPlan", 64, 0, 0, "{\"type\":\"Add E2EE_Plan\",\"info\":{\"p\":2}}",
                  {"updateE2EEStorageSpaceData:{\"p\":2}"}},
        ReplyCase{"BroadcastUnknownType", 64, 0, 0, "{\"type\":\"Camera Edit\",\"info\":{}}", {}},
        ReplyCase{"BroadcastRemoveWithoutInfo", 64, 0, 0, "{\"type\":\"camera remove\"}", {}},
        ReplyCase{"BroadcastWithoutInfo", 64, 0, 0, "{\"type\":\"camera edit\"}", {}},
        ReplyCase{"NotJson", 36, 1, 0, "not json", {}}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(ServerChangeMgrTest, AddressIdReplyTakesIdKeyWebAddressAndVersions) {
    connect(true);
    session->setChangeStatus(ServerChangeMgr::REGISTER_SERVER_GET_ADDR_ID);
    WEBSERVERIP = "unchanged";
    deliver(2, 1, "{\"status\":0,\"addrId\":5}");
    EXPECT_EQ(SRCADDRID.load(), 0u);
    EXPECT_EQ(WEBSERVERIP, "unchanged");
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_GET_ADDR_ID);

    deliver(2, 1,
            "{\"status\":1,\"addrId\":4000000000,\"publicKey\":\"PEM\",\"web_protocol\":\"https\","
            "\"web_domain\":\"w.example\",\"versionInfo\":{\"ios\":{\"ios_current_version_number\":0},"
            "\"android\":{\"android_current_version_number\":9},\"app_upgrade_url\":\"https://u\"}}");
    EXPECT_EQ(SRCADDRID.load(), 4000000000u);
    EXPECT_EQ(serverKey(), "PEM");
    EXPECT_EQ(WEBSERVERIP, "https://w.example");
    EXPECT_EQ(static_cast<uint32_t>(tess::UserDefault::getInstance()->getIntegerForKey("SRC", 0)), 4000000000u);
    EXPECT_EQ(calls.list, (std::vector<std::string>{"setCurIosVersion:0", "setCurAndroidVersion:9",
                                                    "setUpgradeUrl:https://u"}));
    EXPECT_TRUE(session->isVersionChecked());
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_READY);
}

TEST_F(ServerChangeMgrTest, ServerKeyReplyTakesKeyTimeoutsAndAdvancesOnlyFromKeyStates) {
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
    deliver(3, 1,
            "{\"status\":1,\"info\":{\"public_key\":\"APPKEY\"},\"regionName\":[{\"r\":1}],"
            "\"socketTimeout\":30000,\"heartBeatTimeout\":999}");
    EXPECT_EQ(serverKey(), "APPKEY");
    EXPECT_EQ(link->getSocketTimeout(), 30);
    EXPECT_EQ(link->getHeartBeatTimeout(), LinuxNetMgr::kDefaultHeartBeatTimeout);
    EXPECT_EQ(calls.list.back(), "updateRegionServiceList:[{\"r\":1}]");
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_READY);

    session->setChangeStatus(ServerChangeMgr::REGISTER_SERVER_GET_RSA_KEY);
    deliver(3, 1, "{\"status\":1,\"info\":{\"public_key\":\"REGKEY\"},\"heartBeatTimeout\":7000}");
    EXPECT_EQ(link->getHeartBeatTimeout(), 7);
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_READY);

    session->setChangeStatus(ServerChangeMgr::APP_SERVER_READY);
    deliver(3, 1, "{\"status\":1,\"info\":{\"public_key\":\"K3\"}}");
    EXPECT_EQ(serverKey(), "K3");
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_READY);

    deliver(3, 1, "{\"status\":0,\"info\":{\"public_key\":\"K4\"}}");
    EXPECT_EQ(serverKey(), "K3");
}

// The application server's key reply read just before a switch to the
// registration server reaches the manager after it: it is not taken for the
// registration server's key, which is asked for once the link is there (the
// sign-in's dispatch request went out under the wrong key, and the
// registration server, unable to read it, never answered). The reply's
// other fields still apply.
TEST_F(ServerChangeMgrTest, AKeyReplyFromTheServerLeftBehindIsNotTheNextServersKey) {
    SRCADDRID = 1001;
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
    EXPECT_TRUE(session->changeRegisterServer());
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_CONNECT);
    for (ServerChangeMgr::Status waiting : {ServerChangeMgr::REGISTER_SERVER_CONNECT, ServerChangeMgr::APP_SERVER_CONNECT}) {
        session->setChangeStatus(waiting);
        tess::test::LogCapture log;
        deliver(3, 1, "{\"status\":1,\"info\":{\"public_key\":\"APPKEY\"},\"socketTimeout\":30000}");
        EXPECT_EQ(serverKey(), "") << waiting;
        EXPECT_EQ(link->getSocketTimeout(), 30) << waiting;
        EXPECT_EQ(session->getStatus(), waiting);
        EXPECT_TRUE(log.contains("ServerChangeMgr: a server key from the server left behind is not taken"));
    }
    // On the registration server the manager asks it for its own key.
    session->setChangeStatus(ServerChangeMgr::REGISTER_SERVER_CONNECT);
    REGISTER_SERVERR_PORT = listener.port;
    link->Disconnect(); // the drop the switch asked for
    ASSERT_TRUE(link->Connect("127.0.0.1", listener.port));
    session->update();
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_GET_ADDR_ID);
    session->update();
    session->update();
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_GET_RSA_KEY);
    EXPECT_EQ(link->queuedFrameCount(), 1u) << "the key request to the registration server";
}

TEST_F(ServerChangeMgrTest, AppServerReplyStoresAddressWithThePortsLowBits) {
    deliver(5, 1, "{\"status\":1,\"serverInfo\":{\"server_ip\":\"10.0.0.9\",\"server_port\":83541}}");
    EXPECT_EQ(tess::UserDefault::getInstance()->getStringForKey("AppserverIp", ""), "10.0.0.9");
    EXPECT_EQ(tess::UserDefault::getInstance()->getIntegerForKey("AppserverPort", 0), 83541 & 0xFFFF);
    deliver(5, 1, "{\"status\":0,\"serverInfo\":{\"server_ip\":\"x\",\"server_port\":1}}");
    EXPECT_EQ(tess::UserDefault::getInstance()->getStringForKey("AppserverIp", ""), "10.0.0.9");
}

TEST_F(ServerChangeMgrTest, FirmwareReplyMapsTypesToVersions) {
    Current_Firmware = MYJson::Value();
    deliver(8, 1,
            "{\"status\":1,\"versions\":[{\"type\":\"cam\",\"version_number\":\"1.2\"},"
            "{\"type\":\"hub\",\"version_number\":\"3.4\"}]}");
    ASSERT_TRUE(Current_Firmware.isObject());
    EXPECT_EQ(Current_Firmware["cam"].asString(), "1.2");
    EXPECT_EQ(Current_Firmware["hub"].asString(), "3.4");
}

TEST_F(ServerChangeMgrTest, FirmwareReplyKeepsTheLastOfATypeAndIgnoresTypedReplies) {
    Current_Firmware = MYJson::Value();
    deliver(8, 1,
            "{\"status\":1,\"versions\":[{\"type\":\"A\",\"version_number\":\"1.0\"},"
            "{\"type\":\"A\",\"version_number\":\"1.1\"}]}");
    EXPECT_EQ(Current_Firmware["A"].asString(), "1.1");
    deliver(8, 1, "{\"status\":1,\"type\":\"A\",\"versions\":[]}");
    EXPECT_EQ(Current_Firmware["A"].asString(), "1.1");
    deliver(8, 1, "{\"status\":1}");
    EXPECT_TRUE(Current_Firmware.isNull());
}

TEST_F(ServerChangeMgrTest, ServerKeyReplyWhenReadyKeepsStateAndIgnoresNegativeTimeouts) {
    connect(true);
    session->setChangeStatus(ServerChangeMgr::REGISTER_SERVER_READY);
    deliver(3, 1, "{\"status\":1,\"info\":{\"public_key\":\"NEW\"},\"socketTimeout\":-25000}");
    EXPECT_EQ(serverKey(), "NEW");
    EXPECT_EQ(link->getSocketTimeout(), LinuxNetMgr::kDefaultSocketTimeout);
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_READY);
}

TEST_F(ServerChangeMgrTest, UpgradeQuestionOpensOnlyWebAddresses) {
    connect(true);
    for (const std::string& base : {std::string("https://up.example/get"), std::string("file:///etc/passwd")}) {
        session.reset(); // a fresh run has not checked the version yet
        session = std::make_unique<ServerChangeMgr>(&scheduler, link.get(), &bus);
        calls.list.clear();
        account.iosVersion = 0;
        session->setChangeStatus(ServerChangeMgr::REGISTER_SERVER_GET_ADDR_ID);
        deliver(2, 1,
                "{\"status\":1,\"addrId\":7,\"publicKey\":\"P\",\"versionInfo\":{\"ios\":"
                "{\"ios_current_version_number\":5},\"app_upgrade_url\":\"" + base + "\"}}");
        EXPECT_FALSE(session->isVersionChecked());
        ASSERT_EQ(calls.list.back(), "showOKCancelBox:648");
        ASSERT_TRUE(shell.onOk);
        shell.onOk();
        EXPECT_TRUE(session->isVersionChecked());
        const bool web = base.rfind("https://", 0) == 0;
        EXPECT_EQ(calls.list.back() == "openURL:" + base + "?device_type=ios&version_0=0&version_1=0&version_2=0",
                  web)
            << base;
    }
}

} // namespace

// A request the manager will never send ends its ask: the change of server
// empties the queue, or the frame waits past its time in it. The answer a
// later request of the command gets is that request's, not the old one's.
TEST_F(ServerChangeMgrTest, AQueuedRequestThatWillNeverGoEndsItsAsk) {
    const std::unique_ptr<netlink::Session> through = netlink::makeLinkSession(link.get(), session.get(), &bus);
    std::vector<std::string> heard;
    auto ask = [&](const std::string& name) {
        netlink::Request request = netlink::requestOn(netlink::Request::Road::Queue, 36, "{}");
        request.answerWithin = 0; // only the queue ends it here
        return through->ask(
            request, [&heard, name](const netlink::Reply& reply) { heard.push_back(name + ":" + reply.payload); },
            [&heard, name](netlink::Unanswered why) {
                heard.push_back(name + (why == netlink::Unanswered::Dropped ? " dropped" : " ended"));
            });
    };
    connect(false);
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_READY);
    netlink::Subscription cleared = ask("cleared");
    ASSERT_TRUE(cleared.active());
    EXPECT_TRUE(session->changeServer("127.0.0.2", 18005));
    bus.update(0);
    ASSERT_EQ(heard, (std::vector<std::string>{"cleared dropped"}));

    netlink::Subscription expired = ask("expired");
    netlink::Subscription next = bus.expect(36, [&heard](const netlink::Reply& reply) { heard.push_back("next:" + reply.payload); });
    advanceSeconds(61);
    session->update();
    bus.update(0);
    ASSERT_EQ(heard, (std::vector<std::string>{"cleared dropped", "expired dropped"}));
    bus.pushNetworkRecData(EventCustonServerFrame::CRYPTO_AES, 1, 0, 0, 36, FRAME_CMD_RES, "late");
    bus.update(0);
    EXPECT_EQ(heard, (std::vector<std::string>{"cleared dropped", "expired dropped", "next:late"}));
}

// Not signed in, on the registration server again after a reconnection,
// under the key learned before it: a dispatch the server leaves unanswered
// was not readable to it (a restarted server holds a new key). The key is
// forgotten and asked for again, and the dispatch goes again under the new
// one. A dispatch sent under a key of this connection, or answered, is
// not sent twice.
struct SignInAnswerCase {
    const char* name;
    bool keyOfThisConnection;
    const char* answer; // null: none comes
    bool keyAskedAgain;
};

class SignInAnswerTest : public ServerChangeMgrTest, public ::testing::WithParamInterface<SignInAnswerCase> {};

TEST_P(SignInAnswerTest, OnlyAnUnansweredSignInUnderAnOldKeyAsksForTheKeyAgain) {
    const SignInAnswerCase& given = GetParam();
    SRCADDRID = 1001;
    setServerRsaKey(nettest::serverKeys().publicPem);
    session->checkVersion();
    connect(true);
    session->update(); // the connection made
    session->update(); // the address id is known
    if (given.keyOfThisConnection) {
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["info"]["public_key"] = nettest::serverKeys().publicPem;
        deliver(FRAME_CMD_GET_SERVER_KEY, FRAME_CMD_RES, QelUtils::getFastString(reply));
    }
    session->update();
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_READY);
    session->sendFrame(FRAME_CMD_DISPATCH, FRAME_CMD_REQ, "{\"email\":\"a\"}", kCryptoRSA, 0xFFFFFFFF);
    session->update();
    ASSERT_EQ(session->queuedCount(), 0u) << "the dispatch went";
    if (given.answer != nullptr) {
        deliver(FRAME_CMD_DISPATCH, FRAME_CMD_RES, given.answer);
    }
    advanceSeconds(ServerChangeMgr::kReloginAnswerWait);
    session->update();
    EXPECT_EQ(serverKey(), nettest::serverKeys().publicPem) << "not yet";

    tess::test::LogCapture log;
    advanceSeconds(1);
    session->update();
    if (!given.keyAskedAgain) {
        EXPECT_EQ(serverKey(), nettest::serverKeys().publicPem);
        EXPECT_EQ(session->queuedCount(), 0u);
        return;
    }
    EXPECT_TRUE(log.contains("ServerChangeMgr: the request of command " + std::to_string(FRAME_CMD_DISPATCH) +
                             " got no answer in 6 s; the server's key is asked for again"));
    EXPECT_EQ(serverKey(), "");
    ASSERT_EQ(session->queuedCount(), 1u) << "the dispatch waits for the new key";
    session->update(); // the address id is known
    session->update(); // the key is asked for
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["info"]["public_key"] = nettest::serverKeys().publicPem;
    deliver(FRAME_CMD_GET_SERVER_KEY, FRAME_CMD_RES, QelUtils::getFastString(reply));
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_READY);
    session->update();
    EXPECT_EQ(session->queuedCount(), 0u) << "the dispatch went again";
    EXPECT_TRUE(log.contains("(Reg)发送Frame[cmd=" + std::to_string(FRAME_CMD_DISPATCH) + ",type=0]"));
    advanceSeconds(ServerChangeMgr::kReloginAnswerWait + 1);
    session->update();
    EXPECT_EQ(serverKey(), nettest::serverKeys().publicPem) << "under a key of this connection it is not watched";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SignInAnswerTest,
    ::testing::Values(SignInAnswerCase{"NoneUnderAnOldKey", false, nullptr, true},
                      SignInAnswerCase{"AnsweredUnderAnOldKey", false, "{\"status\":0}", false},
                      SignInAnswerCase{"NoneUnderThisConnectionsKey", true, nullptr, false}),
    [](const ::testing::TestParamInfo<SignInAnswerCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// A silent application server, of any length, then its answer.

namespace {

// How often a line stands among the captured ones.
size_t countLines(const tess::test::LogCapture& log, const std::string& line) {
    const std::vector<std::string> lines = log.lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

class ServerSilenceTest : public ServerChangeMgrTest {
protected:
    // Signed in on the application server (the listener, whose backlog
    // takes every connect of a long silence), under the key it gave: the
    // link has just connected again after losing its connection, and its
    // relogin went out. Camera list requests wait behind it.
    void startReconnected() {
        ASSERT_NE(appServer.port, 0);
        account.sessionKey = "session";
        account.mode = 1;
        account.aesKey = std::string(16, '\x5a');
        SRCADDRID = 1001;
        REGISTER_SERVERR_PORT = 1; // the listener is an application server
        setServerEndpoint("127.0.0.1", appServer.port);
        setServerRsaKey(nettest::serverKeys().publicPem);
        session->checkVersion();
        session->setChangeStatus(ServerChangeMgr::APP_SERVER_CONNECT);
        session->sendFrame(36, 0, "{}", 254, 0xFFFFFFFF);
        reconnectIfAsked(true);
        ASSERT_EQ(link->reloginsSent(), 1u);
    }

    // The receive thread's step, by hand: a drop asked for is carried out
    // and the link connects again at once (its relogin, when it can, with it).
    void reconnectIfAsked(bool always = false) {
        if (!always && !link->getIsDisConnect()) {
            return;
        }
        link->Disconnect();
        char buffer[64];
        (void)link->__ReadPack(buffer, sizeof buffer);
        ASSERT_EQ(link->GetConnectState(), 1);
    }

    // Tenth-second ticks of the engine clock and of the link's idle time,
    // with nothing received: the link drops the connection once its idle
    // time passes the socket time-out and connects again.
    void silence(int64_t seconds) {
        for (int64_t tick = 0; tick < seconds * 10; ++tick) {
            tess::Clock::advance(100000);
            link->Process(0.1f);
            ASSERT_NO_FATAL_FAILURE(reconnectIfAsked());
            session->update();
        }
    }

    // Ticks with bytes arriving all the while (the server's keep-alive
    // bytes keep the link's idle time at 0), nothing else answered.
    void keepAliveOnly(int64_t seconds) {
        for (int64_t tick = 0; tick < seconds * 10; ++tick) {
            tess::Clock::advance(100000);
            session->update();
            if (link->getIsDisConnect()) {
                return;
            }
        }
    }

    void deliverServerKey() {
        MYJson::Value reply(MYJson::objectValue);
        reply["status"] = 1;
        reply["info"]["public_key"] = nettest::serverKeys().publicPem;
        deliver(FRAME_CMD_GET_SERVER_KEY, FRAME_CMD_RES, QelUtils::getFastString(reply));
    }

    tess::test::LoopbackListener appServer{256};
};

struct SilenceCase {
    const char* name;
    int64_t seconds;
};

class ServerSilenceLengthTest : public ServerSilenceTest, public ::testing::WithParamInterface<SilenceCase> {};

// Whatever the length of the silence, the server's first answer with its
// key is followed by one relogin under it, ahead of the requests that wait
// for the sign-in.
TEST_P(ServerSilenceLengthTest, TheKeyThatEndsTheSilenceIsFollowedByTheRelogin) {
    ASSERT_NO_FATAL_FAILURE(startReconnected());
    tess::test::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(silence(GetParam().seconds));
    EXPECT_TRUE(log.contains("ServerChangeMgr: the relogin got no answer in 6 s; the server's key is asked for again"));
    ASSERT_EQ(serverKey(), "") << "the key is being asked for";
    // The link's next step connects it if it is between connections.
    ASSERT_NO_FATAL_FAILURE(reconnectIfAsked(link->GetConnectState() != 1));
    for (int tick = 0; tick < 3 && session->getStatus() != ServerChangeMgr::APP_SERVER_GET_RSA_KEY; ++tick) {
        session->update();
    }
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_GET_RSA_KEY);

    log.clear();
    deliverServerKey();
    for (int tick = 0; tick < 10; ++tick) {
        tess::Clock::advance(100000);
        session->update();
    }
    EXPECT_EQ(countLines(log, "(App)发送Frame[cmd=18,type=0]"), 1u) << "one relogin, under the new key";
    EXPECT_EQ(countLines(log, "(App)发送Frame[cmd=36,type=0]"), 0u) << "what needs the sign-in waits for it";
}

INSTANTIATE_TEST_SUITE_P(Lengths, ServerSilenceLengthTest,
                         ::testing::Values(SilenceCase{"HalfAMinute", 30}, SilenceCase{"TwoMinutes", 130},
                                           SilenceCase{"TenMinutes", 600}),
                         [](const ::testing::TestParamInfo<SilenceCase>& info) { return info.param.name; });

// A connect while the key is being learned again cannot carry the
// relogin; it goes as soon as the key comes, once: a refusal is the
// server's answer and is not taken for a relogin it could not read.
TEST_F(ServerSilenceTest, AReloginThatCouldNotGoForWantOfTheKeyGoesWhenTheKeyComes) {
    ASSERT_NO_FATAL_FAILURE(startReconnected());
    setServerRsaKey("");
    tess::test::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(reconnectIfAsked(true));
    EXPECT_EQ(link->reloginsSent(), 1u) << "nothing could read it";
    EXPECT_TRUE(log.contains("LinuxNetMgr: the relogin waits for the server's key"));
    EXPECT_FALSE(log.contains("加密 错误"));
    session->update();
    session->update();
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
    deliverServerKey();
    session->update();
    EXPECT_TRUE(log.contains("(App)发送Frame[cmd=18,type=0]"));
    deliver(FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES, "{\"status\":0,\"code\":5}");
    // Up to the refusal's own turn to be tried again, nothing more.
    for (int tick = 0; tick < (ServerChangeMgr::kReloginRetryFirst - 1) * 10; ++tick) {
        tess::Clock::advance(100000);
        session->update();
    }
    EXPECT_EQ(countLines(log, "(App)发送Frame[cmd=18,type=0]"), 1u);
    EXPECT_EQ(serverKey(), nettest::serverKeys().publicPem);
}

// A connection that keeps receiving (keep-alive bytes) but never brings
// the key: the key state ends after its limit, the link connects again and
// the states are walked anew; the key asked for on the new connection.
TEST_F(ServerSilenceTest, AKeyStateWithoutAnswerEndsAndTheStatesAreWalkedAgain) {
    ASSERT_NO_FATAL_FAILURE(startReconnected());
    setServerRsaKey("");
    session->setChangeStatus(ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
    tess::test::LogCapture log;
    keepAliveOnly(ServerChangeMgr::kKeyWaitLimit);
    EXPECT_FALSE(link->getIsDisConnect()) << "not yet";
    keepAliveOnly(2);
    ASSERT_TRUE(link->getIsDisConnect());
    EXPECT_TRUE(log.contains("ServerChangeMgr: no answer with the server's key in 20 s; connecting again"));
    session->update();
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_CONNECT);
    ASSERT_NO_FATAL_FAILURE(reconnectIfAsked());
    const size_t before = link->queuedFrameCount();
    session->update();
    session->update();
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
    EXPECT_EQ(link->queuedFrameCount(), before + 1) << "the key asked for on the new connection";
    deliverServerKey();
    session->update();
    EXPECT_TRUE(log.contains("(App)发送Frame[cmd=18,type=0]"));
}

// ---------------------------------------------------------------------------
// The requests the sign-in, registration and password pages send before a
// session, under the registration server's key from before a reconnection:
// each one the server leaves unanswered (a restarted server holds a new
// key) has the key asked for again and goes again under the new one.
struct PreSessionCase {
    const char* name;
    uint8_t cmd;
    bool onTheLink; // written on the link by the page, not queued
};

class PreSessionRequestTest : public ServerChangeMgrTest, public ::testing::WithParamInterface<PreSessionCase> {};

TEST_P(PreSessionRequestTest, AnUnansweredRequestUnderAnOldKeyGoesAgainUnderTheNewOne) {
    const PreSessionCase& given = GetParam();
    SRCADDRID = 1001;
    setServerRsaKey(nettest::serverKeys().publicPem);
    session->checkVersion();
    connect(true);
    session->update(); // the connection made
    session->update(); // the address id is known
    session->update();
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_READY);
    const std::string payload = "{\"email\":\"a@example.com\"}";
    const std::unique_ptr<netlink::Session> through = netlink::makeLinkSession(link.get(), session.get(), &bus);
    if (given.onTheLink) {
        ASSERT_TRUE(through->sendFrame(given.cmd, FRAME_CMD_REQ, payload, kCryptoRSA, 0xFFFFFFFF));
    } else {
        session->sendFrame(given.cmd, FRAME_CMD_REQ, payload, kCryptoRSA, 0xFFFFFFFF);
        session->update();
    }
    ASSERT_EQ(session->queuedCount(), 0u) << "the request went";

    tess::test::LogCapture log;
    advanceSeconds(ServerChangeMgr::kReloginAnswerWait + 1);
    session->update();
    EXPECT_TRUE(log.contains("ServerChangeMgr: the request of command " + std::to_string(given.cmd) +
                             " got no answer in 6 s; the server's key is asked for again"));
    EXPECT_EQ(serverKey(), "");
    ASSERT_EQ(session->queuedCount(), 1u) << "the request waits for the new key";
    session->update(); // the address id is known
    session->update(); // the key is asked for
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["info"]["public_key"] = nettest::serverKeys().publicPem;
    deliver(FRAME_CMD_GET_SERVER_KEY, FRAME_CMD_RES, QelUtils::getFastString(reply));
    session->update();
    EXPECT_EQ(session->queuedCount(), 0u);
    EXPECT_TRUE(log.contains("(Reg)发送Frame[cmd=" + std::to_string(given.cmd) + ",type=0]")) << "it went again";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, PreSessionRequestTest,
    ::testing::Values(PreSessionCase{"Dispatch", FRAME_CMD_DISPATCH, false},
                      PreSessionCase{"Registration", FRAME_CMD_REGISTER, false},
                      PreSessionCase{"SocialSignIn", FRAME_CMD_SOCIAL_LOGIN, false},
                      PreSessionCase{"EmailSignIn", FRAME_CMD_USER_LOGIN, false},
                      PreSessionCase{"ForgottenPasswordOnTheLink", FRAME_CMD_USER_FORGOT_PASSWORD, true}),
    [](const ::testing::TestParamInfo<PreSessionCase>& info) { return info.param.name; });

// What leaves only after the sign-in, or in the clear, is never taken for
// a request that a restarted server could not read.
TEST_F(ServerChangeMgrTest, RequestsAfterTheSignInOrInTheClearAreNotWatchedForTheKey) {
    SRCADDRID = 1001;
    setServerRsaKey(nettest::serverKeys().publicPem);
    session->checkVersion();
    connect(true);
    session->update();
    session->update();
    session->update();
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_READY);
    const std::unique_ptr<netlink::Session> through = netlink::makeLinkSession(link.get(), session.get(), &bus);
    ASSERT_TRUE(through->sendFrame(FRAME_CMD_CAMERA_LIST, FRAME_CMD_REQ, "{}", kCryptoRSA, 0xFFFFFFFF));
    ASSERT_TRUE(through->sendFrame(FRAME_CMD_USER_FORGOT_PASSWORD, FRAME_CMD_REQ, "{}", kCryptoNone, 0xFFFFFFFF));
    session->sendFrame(FRAME_CMD_USER_LOGOUT, FRAME_CMD_REQ, "{}", kCryptoNone, 0xFFFFFFFF);
    session->update();
    advanceSeconds(ServerChangeMgr::kReloginAnswerWait + 1);
    session->update();
    EXPECT_EQ(serverKey(), nettest::serverKeys().publicPem);
    EXPECT_EQ(session->getStatus(), ServerChangeMgr::REGISTER_SERVER_READY);
}

} // namespace

// ---------------------------------------------------------------------------
// A relogin the application server refuses (with no code, with a code that
// neither names another server nor signs the account out, or in bytes that
// do not read as JSON): tried again after waits that double, however often
// the connection is made again, the third refusal in a row also opening
// the silent re-login page.

namespace {

constexpr const char* kRefusedForAMoment = "{\"status\":0}";
constexpr const char* kAccepted = "{\"status\":1}";
constexpr const char* kReloginQueuedOut = "(App)发送Frame[cmd=18,type=0]";
// A refusal that sends the client to the server it came from.
constexpr const char* kNamesItself = "{\"status\":0,\"server_ip\":\"127.0.0.1\",\"server_port\":{port}}";

class ReloginRefusalTest : public ServerSilenceTest {
protected:
    // Signed in before in that mode; the link connected again, its relogin
    // out, and the application server ready.
    void startRefusable(int mode = 1) {
        ASSERT_NO_FATAL_FAILURE(startReconnected());
        account.mode = mode;
        ASSERT_NO_FATAL_FAILURE(readyAgain());
    }

    void readyAgain() {
        for (int tick = 0; tick < 3 && session->getStatus() != ServerChangeMgr::APP_SERVER_READY; ++tick) {
            session->update();
        }
        ASSERT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_READY);
    }

    // The server's answer to the relogin as the link reads it on the
    // connection of the moment, handed on by the bus; "{port}" in it is
    // the application server's port.
    void answer(const char* reply = kRefusedForAMoment) {
        std::string text = reply;
        for (size_t at = text.find("{port}"); at != std::string::npos; at = text.find("{port}")) {
            text.replace(at, 6, std::to_string(appServer.port));
        }
        link->onFrameEvent(kCryptoAES, serverframe::buildInnerBlock(
                                           {answerSequence++, 0, 1001, FRAME_CMD_USER_RELOGIN, FRAME_CMD_RES}, text));
        bus.update(0.1f);
    }

    // The server closes the connection and the link makes it again at once.
    void closedAndMadeAgain() {
        link->Disconnect();
        session->update();
        closeServerSides();
        ASSERT_NO_FATAL_FAILURE(reconnectIfAsked(true));
    }

    // The server's side of the connections closed: taken off the
    // listener's backlog, so that connections made again find room.
    void closeServerSides() {
        pollfd waiting{appServer.fd, POLLIN, 0};
        while (poll(&waiting, 1, 0) > 0) {
            const int fd = accept(appServer.fd, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            close(fd);
        }
    }

    // Tenth-second ticks of the engine clock until the session sends a
    // relogin of its own: the tenths that took, or -1 when none went
    // within `seconds`. With `reconnectEvery`, the connection is closed and
    // made again that many seconds apart, starting a second in.
    int64_t tenthsUntilRelogin(int64_t seconds, int64_t reconnectEvery = 0) {
        tess::test::LogCapture log;
        for (int64_t tick = 1; tick <= seconds * 10; ++tick) {
            tess::Clock::advance(100000);
            if (reconnectEvery > 0 && tick % (reconnectEvery * 10) == 10) {
                closedAndMadeAgain();
            }
            session->update();
            if (log.contains(kReloginQueuedOut)) {
                return tick;
            }
        }
        return -1;
    }

    // The next try comes within the whole second that ends `wait` seconds
    // after the refusal (the session reads whole seconds).
    void expectTriedAgainAfter(int64_t wait, int64_t reconnectEvery = 0) {
        const int64_t tenths = tenthsUntilRelogin(ServerChangeMgr::kReloginRetryLimit + 1, reconnectEvery);
        EXPECT_GT(tenths, (wait - 1) * 10) << "tried again after " << tenths / 10.0 << " s, not " << wait;
        EXPECT_LE(tenths, wait * 10) << "tried again after " << tenths / 10.0 << " s, not " << wait;
    }

    size_t pagesOpened() const {
        return static_cast<size_t>(std::count(calls.list.begin(), calls.list.end(), "GotoReloginScene"));
    }

    uint32_t answerSequence = 500;
};

struct RefusalScheduleCase {
    const char* name;
    int mode;
    const char* reply;      // the refusal, each time
    int64_t reconnectEvery; // seconds between the connections made again (0: one connection)
};

class ReloginRefusalScheduleTest : public ReloginRefusalTest,
                                   public ::testing::WithParamInterface<RefusalScheduleCase> {};

// 10 s, doubling with each refusal in a row up to five minutes, whatever
// the connections made meanwhile (their own relogins wait for the turn);
// the page opens once, at the third refusal; an accepted relogin ends the
// tries.
TEST_P(ReloginRefusalScheduleTest, ARefusalIsTriedAgainAfterAWaitThatDoublesToFiveMinutes) {
    ASSERT_NO_FATAL_FAILURE(startRefusable(GetParam().mode));
    const uint64_t linkRelogins = link->reloginsSent();
    const int64_t waits[] = {10, 20, 40, 80, 160, 300, 300};
    size_t refusals = 0;
    for (const int64_t wait : waits) {
        answer(GetParam().reply);
        ++refusals;
        EXPECT_EQ(pagesOpened(), refusals >= 3 ? 1u : 0u) << "after refusal " << refusals;
        SCOPED_TRACE("refusal " + std::to_string(refusals));
        ASSERT_NO_FATAL_FAILURE(expectTriedAgainAfter(wait, GetParam().reconnectEvery));
    }
    EXPECT_EQ(link->reloginsSent(), linkRelogins) << "none but the session's, one a turn";
    answer(kAccepted);
    EXPECT_EQ(tenthsUntilRelogin(ServerChangeMgr::kReloginRetryLimit + 1), -1) << "signed in: nothing more";
    EXPECT_EQ(pagesOpened(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ReloginRefusalScheduleTest,
    ::testing::Values(RefusalScheduleCase{"ViewerWithoutACode", 1, kRefusedForAMoment, 0},
                      RefusalScheduleCase{"CameraModeWithoutACode", 2, kRefusedForAMoment, 0},
                      RefusalScheduleCase{"HubModeWithoutACode", 3, kRefusedForAMoment, 0},
                      RefusalScheduleCase{"WithACode", 1, "{\"status\":0,\"code\":101}", 0},
                      RefusalScheduleCase{"WithAnotherCode", 3, "{\"status\":0,\"code\":5,\"message\":\"m\"}", 0},
                      RefusalScheduleCase{"NotJson", 2, "<html>503 Service Unavailable</html>", 0},
                      RefusalScheduleCase{"JsonButNoObject", 1, "[1]", 0},
                      RefusalScheduleCase{"ClosingTheConnectionAfterEach", 1, kRefusedForAMoment, 2},
                      RefusalScheduleCase{"WithACodeClosingTheConnection", 2, "{\"status\":0,\"code\":101}", 2},
                      RefusalScheduleCase{"NotJsonClosingTheConnection", 3, "not json", 2},
                      RefusalScheduleCase{"NamingTheServerInUse", 1, kNamesItself, 0},
                      RefusalScheduleCase{"NamingTheServerInUseClosingTheConnection", 2, kNamesItself, 2}),
    [](const ::testing::TestParamInfo<RefusalScheduleCase>& info) { return info.param.name; });

enum class CountRestart { AcceptedRelogin, AcceptedSignIn, AnotherServer };

struct RefusalRestartCase {
    const char* name;
    CountRestart restart;
};

class ReloginRefusalRestartTest : public ReloginRefusalTest,
                                  public ::testing::WithParamInterface<RefusalRestartCase> {
protected:
    // A sign-in accepted on this connection; later the connection is made
    // again and the link's own relogin goes on it.
    void acceptedThenConnectedAgain(uint8_t cmd) {
        link->onFrameEvent(kCryptoAES, serverframe::buildInnerBlock({answerSequence++, 0, 1001, cmd, FRAME_CMD_RES},
                                                                    kAccepted));
        bus.update(0.1f);
        ASSERT_TRUE(link->getIsLoginSuccess());
        session->update();
        const uint64_t relogins = link->reloginsSent();
        ASSERT_NO_FATAL_FAILURE(closedAndMadeAgain());
        ASSERT_EQ(link->reloginsSent(), relogins + 1) << "the link's own relogin on the new connection";
        ASSERT_NO_FATAL_FAILURE(readyAgain());
    }

    // The endpoint moves to another application server, whose key is
    // learned on the connection made to it; the relogin goes there.
    void movedToAnotherServer() {
        ASSERT_TRUE(session->changeServer("127.0.0.1", otherServer.port));
        ASSERT_NO_FATAL_FAILURE(reconnectIfAsked());
        session->update();
        session->update();
        ASSERT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
        deliverServerKey();
        tess::test::LogCapture log;
        session->update();
        ASSERT_TRUE(log.contains(kReloginQueuedOut)) << "the relogin owed to the new server";
    }

    tess::test::LoopbackListener otherServer{256};
};

// Two refusals, then an accepted sign-in or another server: the next
// refusal waits the first wait again, and the page needs three in a row.
TEST_P(ReloginRefusalRestartTest, TheCountStartsAgain) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    answer();
    ASSERT_NO_FATAL_FAILURE(expectTriedAgainAfter(ServerChangeMgr::kReloginRetryFirst));
    answer();
    switch (GetParam().restart) {
    case CountRestart::AcceptedRelogin:
        ASSERT_NO_FATAL_FAILURE(acceptedThenConnectedAgain(FRAME_CMD_USER_RELOGIN));
        break;
    case CountRestart::AcceptedSignIn:
        ASSERT_NO_FATAL_FAILURE(acceptedThenConnectedAgain(FRAME_CMD_USER_LOGIN));
        break;
    case CountRestart::AnotherServer:
        ASSERT_NO_FATAL_FAILURE(movedToAnotherServer());
        break;
    }
    answer();
    ASSERT_NO_FATAL_FAILURE(expectTriedAgainAfter(10));
    answer();
    ASSERT_NO_FATAL_FAILURE(expectTriedAgainAfter(20));
    EXPECT_EQ(pagesOpened(), 0u);
    answer();
    EXPECT_EQ(pagesOpened(), 1u);
}

INSTANTIATE_TEST_SUITE_P(After, ReloginRefusalRestartTest,
                         ::testing::Values(RefusalRestartCase{"AnAcceptedRelogin", CountRestart::AcceptedRelogin},
                                           RefusalRestartCase{"AnAcceptedSignIn", CountRestart::AcceptedSignIn},
                                           RefusalRestartCase{"AnotherServer", CountRestart::AnotherServer}),
                         [](const ::testing::TestParamInfo<RefusalRestartCase>& info) { return info.param.name; });

struct RefusalKeptCase {
    const char* name;
    const char* reply; // the answer to the relogin tried again
    std::vector<std::string> calls;
};

class ReloginRefusalKeptTest : public ReloginRefusalTest, public ::testing::WithParamInterface<RefusalKeptCase> {};

// A refusal that signs the account out keeps its own way and ends the
// tries: a connection made again sends the link's own relogin once more.
// (One that names another server is tried there: NamedServerTest.)
TEST_P(ReloginRefusalKeptTest, ARefusalThatSignsOutIsNotTriedAgain) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    answer();
    ASSERT_NO_FATAL_FAILURE(expectTriedAgainAfter(ServerChangeMgr::kReloginRetryFirst));
    calls.list.clear();
    answer(GetParam().reply);
    EXPECT_EQ(calls.list, GetParam().calls);
    EXPECT_EQ(tenthsUntilRelogin(ServerChangeMgr::kReloginRetryLimit + 1), -1);
    const uint64_t relogins = link->reloginsSent();
    ASSERT_NO_FATAL_FAILURE(closedAndMadeAgain());
    EXPECT_EQ(link->reloginsSent(), relogins + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReloginRefusalKeptTest,
    ::testing::Values(RefusalKeptCase{"SignedOut", "{\"status\":0,\"code\":102}", {"resetAccountData", "GotoLoginScene"}},
                      RefusalKeptCase{"SignedOutByTheServerInUse",
                                      "{\"status\":0,\"code\":102,\"server_ip\":\"127.0.0.1\",\"server_port\":{port}}",
                                      {"resetAccountData", "GotoLoginScene"}}),
    [](const ::testing::TestParamInfo<RefusalKeptCase>& info) { return info.param.name; });

struct KeptServerCase {
    const char* name;
    const char* reply; // to the relogin on the application server in use
    bool kept;
};

class KeptServerTest : public ReloginRefusalTest, public ::testing::WithParamInterface<KeptServerCase> {};

// The settings name the server the last dispatch named; the link is on
// another (one a refused relogin sent it to): that one is the next start's
// only once a sign-in there has been accepted.
TEST_P(KeptServerTest, OnlyAServerThatAcceptedTheSignInIsKeptForTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    tess::UserDefault* settings = tess::UserDefault::getInstance();
    settings->setStringForKey("AppserverIp", "10.0.0.5");
    settings->setIntegerForKey("AppserverPort", 8080);
    answer(GetParam().reply);
    session->update();
    session->update();
    const std::string kept = settings->getStringForKey("AppserverIp", "") + ":" +
                             std::to_string(settings->getIntegerForKey("AppserverPort", 0));
    EXPECT_EQ(kept, GetParam().kept ? "127.0.0.1:" + std::to_string(appServer.port) : "10.0.0.5:8080");
}

INSTANTIATE_TEST_SUITE_P(Answers, KeptServerTest,
                         ::testing::Values(KeptServerCase{"Accepted", kAccepted, true},
                                           KeptServerCase{"Refused", kRefusedForAMoment, false},
                                           KeptServerCase{"NamingTheServerInUse", kNamesItself, false},
                                           KeptServerCase{"NamingAnotherServer",
                                                          "{\"status\":0,\"server_ip\":\"10.0.0.6\"}", false}),
                         [](const ::testing::TestParamInfo<KeptServerCase>& info) { return info.param.name; });

struct RefusalConnectionLeftCase {
    const char* name;
    int64_t closedAfterTenths; // after the refusal
    int64_t downForSeconds;    // before the connection is made again
};

class ReloginRefusalConnectionLeftTest : public ReloginRefusalTest,
                                         public ::testing::WithParamInterface<RefusalConnectionLeftCase> {};

// The connection closes before the try is due, or after the try went and
// before its answer: the try goes once on the connection made next, and
// the link sends none of its own there.
TEST_P(ReloginRefusalConnectionLeftTest, TheTryGoesOnceOnTheNextConnection) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    const uint64_t linkRelogins = link->reloginsSent();
    answer();
    tess::test::LogCapture log;
    for (int64_t tick = 0; tick < GetParam().closedAfterTenths; ++tick) {
        tess::Clock::advance(100000);
        session->update();
    }
    const size_t triesBefore = countLines(log, kReloginQueuedOut);
    link->Disconnect();
    for (int64_t tick = 0; tick < GetParam().downForSeconds * 10; ++tick) {
        tess::Clock::advance(100000);
        session->update();
    }
    ASSERT_NO_FATAL_FAILURE(reconnectIfAsked(true));
    ASSERT_NO_FATAL_FAILURE(readyAgain());
    session->update();
    EXPECT_EQ(countLines(log, kReloginQueuedOut), triesBefore + 1) << "the try, on the new connection";
    EXPECT_EQ(link->reloginsSent(), linkRelogins);
    answer();
    ASSERT_NO_FATAL_FAILURE(expectTriedAgainAfter(20));
}

INSTANTIATE_TEST_SUITE_P(
    Closed, ReloginRefusalConnectionLeftTest,
    ::testing::Values(RefusalConnectionLeftCase{"BeforeTheTryIsDue", 50, 10},
                      RefusalConnectionLeftCase{"AfterTheTryWent", 105, 0}),
    [](const ::testing::TestParamInfo<RefusalConnectionLeftCase>& info) { return info.param.name; });

// A refused relogin that names a server other than the one in use,
// spelled exactly (another server, the one in use under another address or
// spelling, a port given as text, which reads as 0), is the session's to
// try: at the next tick, after every listener has heard the answer, the
// link moves there with one relogin queued for it; a signed-in account's
// re-login page opens to wait for it, and at mode 0 (the start's re-login
// page sent the relogin) the page already waits. The rounds count from
// that answer. A refusal naming no host moves nothing.
struct NamedServerCase {
    const char* name;
    int mode;
    const char* reply;
    const char* endpoint; // where the link goes ("{port}": the application server's)
    bool reloginQueued;
};

// Relogins handed to the session's queue (the line ends in a line break of its own).
size_t reloginsQueued(const tess::test::LogCapture& log) {
    const std::vector<std::string> lines = log.lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("sendFrame[cmd=18,type=0]", 0) == 0;
    }));
}

class NamedServerTest : public ReloginRefusalTest, public ::testing::WithParamInterface<NamedServerCase> {
protected:
    std::string withPort(std::string text) const {
        for (size_t at = text.find("{port}"); at != std::string::npos; at = text.find("{port}")) {
            text.replace(at, 6, std::to_string(appServer.port));
        }
        return text;
    }
};

TEST_P(NamedServerTest, IsTriedAtTheNextTickWithOneRelogin) {
    ASSERT_NO_FATAL_FAILURE(startRefusable(GetParam().mode));
    calls.list.clear();
    tess::test::LogCapture log;
    const int64_t answeredAt = tess::Clock::wallNow().seconds;
    answer(GetParam().reply);
    EXPECT_EQ(getServerIp() + ":" + std::to_string(SERVERPORT), "127.0.0.1:" + std::to_string(appServer.port))
        << "not moved while the listeners hear the answer";
    EXPECT_EQ(session->reloginRoundsSince(), answeredAt);
    session->update();
    EXPECT_EQ(getServerIp() + ":" + std::to_string(SERVERPORT), withPort(GetParam().endpoint));
    EXPECT_EQ(reloginsQueued(log), GetParam().reloginQueued ? 1u : 0u);
    EXPECT_EQ(calls.list, GetParam().mode != 0 ? std::vector<std::string>{"GotoReloginScene"}
                                               : std::vector<std::string>{});
    session->update();
    EXPECT_EQ(reloginsQueued(log), GetParam().reloginQueued ? 1u : 0u) << "one a round";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NamedServerTest,
    ::testing::Values(
        NamedServerCase{"AnotherServer", 1, R"({"status":0,"server_ip":"10.0.0.6","server_port":8080})",
                        "10.0.0.6:8080", true},
        NamedServerCase{"AnotherServerWhateverTheCode", 2,
                        R"({"status":0,"code":102,"server_ip":"10.0.0.6","server_port":73616})", "10.0.0.6:8080",
                        true},
        NamedServerCase{"TheServerInUseUnderAnotherAddress", 1,
                        R"({"status":0,"server_ip":"127.0.0.2","server_port":{port}})", "127.0.0.2:{port}", true},
        NamedServerCase{"TheServerInUseWithLeadingZeros", 3,
                        R"({"status":0,"server_ip":"127.000.000.001","server_port":{port}})",
                        "127.000.000.001:{port}", true},
        NamedServerCase{"TheServerInUseByName", 1, R"({"status":0,"server_ip":"localhost","server_port":{port}})",
                        "localhost:{port}", true},
        NamedServerCase{"TheServerInUseWithItsPortAsText", 1,
                        R"({"status":0,"server_ip":"127.0.0.1","server_port":"{port}"})", "127.0.0.1:0", true},
        NamedServerCase{"AtModeZero", 0, R"({"status":0,"server_ip":"10.0.0.6","server_port":8080})",
                        "10.0.0.6:8080", true},
        NamedServerCase{"NoHost", 1, R"({"status":0,"server_ip":"","server_port":8080})", "127.0.0.1:{port}",
                        false}),
    [](const ::testing::TestParamInfo<NamedServerCase>& info) { return info.param.name; });

// Two servers that name each other: each answer is followed with one
// relogin to the other while the rounds' 30 s from the first answer last,
// and not after; the page opens once. Once the page's Try Again has ended
// the rounds an answer begins new ones (the page is up: not opened again),
// and an accepted sign-in ends them.
TEST_F(ReloginRefusalTest, TwoServersNamingEachOtherAreFollowedForTheRoundsWaitOnly) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    tess::test::LoopbackListener otherServer{256};
    const auto naming = [](uint16_t port) {
        return R"({"status":0,"server_ip":"127.0.0.1","server_port":)" + std::to_string(port) + "}";
    };
    // The link connects to the server named, learns its key there, and the
    // relogin queued for it goes.
    const auto arrive = [this] {
        ASSERT_NO_FATAL_FAILURE(reconnectIfAsked());
        session->update();
        session->update();
        ASSERT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
        deliverServerKey();
        session->update();
    };
    const int64_t first = tess::Clock::wallNow().seconds;
    uint16_t named = otherServer.port;
    tess::test::LogCapture log;
    int rounds = 0;
    // An answer every 4 s: the last one followed comes 28 s after the first.
    for (; tess::Clock::wallNow().seconds - first <= ServerChangeMgr::kReloginRoundsWait; ++rounds) {
        answer(naming(named).c_str());
        session->update();
        ASSERT_EQ(SERVERPORT, named) << "round " << rounds;
        ASSERT_NO_FATAL_FAILURE(arrive());
        named = named == otherServer.port ? appServer.port : otherServer.port;
        tess::Clock::advance(4000000);
    }
    EXPECT_EQ(rounds, 8);
    EXPECT_EQ(countLines(log, kReloginQueuedOut), static_cast<size_t>(rounds)) << "one relogin a round";
    EXPECT_EQ(pagesOpened(), 1u);
    const uint16_t inUse = SERVERPORT;
    answer(naming(named).c_str());
    session->update();
    EXPECT_EQ(SERVERPORT, inUse) << "past the wait: not followed";
    EXPECT_EQ(reloginsQueued(log), static_cast<size_t>(rounds));

    session->endReloginRounds(); // the page's Try Again
    EXPECT_EQ(session->reloginRoundsSince(), 0);
    answer(naming(named).c_str());
    EXPECT_EQ(session->reloginRoundsSince(), tess::Clock::wallNow().seconds);
    session->update();
    EXPECT_EQ(SERVERPORT, named) << "afresh";
    EXPECT_EQ(pagesOpened(), 1u);
    ASSERT_NO_FATAL_FAILURE(arrive());
    answer(kAccepted);
    EXPECT_EQ(session->reloginRoundsSince(), 0);
}

// The link's relogin on a new connection answered before a tick of the
// session saw it go (a near server answers within milliseconds): the
// answer counts for it, and it is not taken for one the server could not read.
TEST_F(ReloginRefusalTest, TheLinksReloginAnsweredBeforeATickSawItGoIsNotWaitedFor) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    ASSERT_NO_FATAL_FAILURE(reconnectIfAsked(true));
    tess::test::LogCapture log;
    answer();
    ASSERT_NO_FATAL_FAILURE(readyAgain());
    ASSERT_NO_FATAL_FAILURE(expectTriedAgainAfter(ServerChangeMgr::kReloginRetryFirst));
    EXPECT_FALSE(log.contains("ServerChangeMgr: the relogin got no answer in 6 s; the server's key is asked for again"));
    EXPECT_EQ(serverKey(), nettest::serverKeys().publicPem);
}

} // namespace

// ---------------------------------------------------------------------------
// Relogins the server leaves unanswered on a connection where it answers
// the key, and the re-login page's Try Again view, which ends its attempt.

namespace {

constexpr const char* kCountedAsRefused =
    "ServerChangeMgr: the relogin got no answer from a server that answers the link; counted as refused ";

// A refusal naming the server that listens on port.
std::string namingServerAt(uint16_t port) {
    return R"({"status":0,"server_ip":"127.0.0.1","server_port":)" + std::to_string(port) + "}";
}

class ReloginPageTest : public ReloginRefusalTest {
public:
    using ReloginRefusalTest::answer;
    using ReloginRefusalTest::closedAndMadeAgain;
    // Tenth-second ticks of the engine clock: a drop asked for is carried
    // out and the connection made again, and the server answers its key
    // whenever asked; `atTenth` runs before each tick's update.
    void answeringTheKey(int64_t seconds, const std::function<void(int64_t)>& atTenth = nullptr) {
        for (int64_t tenth = 1; tenth <= seconds * 10; ++tenth) {
            tess::Clock::advance(100000);
            if (atTenth) {
                atTenth(tenth);
            }
            ASSERT_NO_FATAL_FAILURE(reconnectIfAsked());
            session->update();
            if (session->getStatus() == ServerChangeMgr::APP_SERVER_GET_RSA_KEY && serverKey().empty()) {
                deliverServerKey();
            }
        }
    }
    // The application server answers the relogin with another command's
    // answer: the registration server's dispatch answer.
    void answerADispatchInstead() {
        const std::string text = R"({"status":1,"serverInfo":{"server_ip":"127.0.0.1","server_port":)" +
                                 std::to_string(appServer.port) + "}}";
        link->onFrameEvent(kCryptoAES, serverframe::buildInnerBlock(
                                           {answerSequence++, 0, 1001, FRAME_CMD_DISPATCH, FRAME_CMD_RES}, text));
        bus.update(0.1f);
    }
    void queueTheAttemptsRelogin() {
        session->sendFrame(FRAME_CMD_USER_RELOGIN, FRAME_CMD_REQ, LinuxNetMgr::reloginPayload(), kCryptoRSA,
                           serverframe::kNoDestination);
    }
    tess::test::LoopbackListener otherServer{256};
};

struct UnansweredCase {
    const char* name;
    bool dispatchInstead; // each relogin answered with a dispatch answer, not its own
};

class UnansweredReloginTest : public ReloginPageTest, public ::testing::WithParamInterface<UnansweredCase> {};

// The relogin goes again at once under the key asked anew, as for a
// replaced server; but the server reads the connection (it answers the
// key there), so each one it leaves unanswered counts as a refusal, and
// the third opens the re-login page, once: within 30 s of the first.
TEST_P(UnansweredReloginTest, TheThirdOpensTheReloginPage) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    tess::test::LogCapture log;
    size_t out = 0;
    int64_t openedAtTenth = -1;
    ASSERT_NO_FATAL_FAILURE(answeringTheKey(60, [&](int64_t tenth) {
        if (openedAtTenth < 0 && pagesOpened() == 1) {
            openedAtTenth = tenth;
        }
        const size_t now = countLines(log, kReloginQueuedOut);
        if (now != out && GetParam().dispatchInstead) {
            answerADispatchInstead();
        }
        out = now;
    }));
    EXPECT_EQ(pagesOpened(), 1u);
    EXPECT_GT(openedAtTenth, 0);
    EXPECT_LE(openedAtTenth, 30 * 10) << "the page opened " << openedAtTenth / 10.0 << " s after the first relogin";
    EXPECT_EQ(countLines(log, "ServerChangeMgr: the relogin was refused 3 times in a row; the silent re-login page "
                              "opens"),
              1u);
    EXPECT_EQ(countLines(log, "saveLoginInfo"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Servers, UnansweredReloginTest,
                         ::testing::Values(UnansweredCase{"AnswersLostOnThePath", false},
                                           UnansweredCase{"AnsweringADispatchInstead", true}),
                         [](const ::testing::TestParamInfo<UnansweredCase>& info) { return info.param.name; });

struct EarlierKeyCase {
    const char* name;
    bool sameKey; // the key asked anew is the one the relogin went under
    size_t counted;
};

class EarlierKeyTest : public ReloginPageTest, public ::testing::WithParamInterface<EarlierKeyCase> {};

// The link's relogin on a connection made again goes under the key of an
// earlier connection: left unanswered, it counts as refused only once the
// key asked anew shows the server could read it (a replaced server gives a
// new key, and its silence is no refusal).
TEST_P(EarlierKeyTest, AnUnansweredReloginUnderItCountsWhenTheSameKeyComesBack) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    tess::test::LogCapture log;
    for (int tenth = 0; tenth < (ServerChangeMgr::kReloginAnswerWait + 1) * 10; ++tenth) {
        tess::Clock::advance(100000);
        session->update();
    }
    ASSERT_TRUE(log.contains("ServerChangeMgr: the relogin got no answer in 6 s; the server's key is asked for again"));
    EXPECT_EQ(countLines(log, kCountedAsRefused + std::string("(1 in a row)")), 0u) << "not before the key";
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["info"]["public_key"] = GetParam().sameKey ? nettest::serverKeys().publicPem : std::string("another key");
    deliver(FRAME_CMD_GET_SERVER_KEY, FRAME_CMD_RES, QelUtils::getFastString(reply));
    EXPECT_EQ(countLines(log, kCountedAsRefused + std::string("(1 in a row)")), GetParam().counted);
}

INSTANTIATE_TEST_SUITE_P(Keys, EarlierKeyTest,
                         ::testing::Values(EarlierKeyCase{"TheSameServer", true, 1},
                                           EarlierKeyCase{"AReplacedServer", false, 0}),
                         [](const ::testing::TestParamInfo<EarlierKeyCase>& info) { return info.param.name; });

// The session forgotten meanwhile (the server's code 3 has the page sign
// in again with a relogin of its own): the key known again, the link has
// none to send, and says so rather than that one goes.
TEST_F(ReloginPageTest, TheKeyKnownAgainWithNoSessionOfItsOwnSendsAndPromisesNoRelogin) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    account.sessionKey.clear();
    tess::test::LogCapture log;
    for (int tenth = 0; tenth < (ServerChangeMgr::kReloginAnswerWait + 1) * 10; ++tenth) {
        tess::Clock::advance(100000);
        session->update();
    }
    ASSERT_TRUE(log.contains("ServerChangeMgr: the relogin got no answer in 6 s; the server's key is asked for again"));
    MYJson::Value reply(MYJson::objectValue);
    reply["status"] = 1;
    reply["info"]["public_key"] = nettest::serverKeys().publicPem;
    deliver(FRAME_CMD_GET_SERVER_KEY, FRAME_CMD_RES, QelUtils::getFastString(reply));
    const size_t before = countLines(log, kReloginQueuedOut);
    for (int tenth = 0; tenth < 20; ++tenth) {
        tess::Clock::advance(100000);
        session->update();
    }
    EXPECT_EQ(countLines(log, "ServerChangeMgr: the server's key is known again; the relogin goes now"), 0u);
    EXPECT_EQ(countLines(log, kReloginQueuedOut), before) << "nothing of the link's own to send";
}

// The Try Again view ends the rounds' wait with its box: a page opened
// after it (a notice's sign-in again, a restored window) waits afresh.
TEST_F(ReloginPageTest, TheTryAgainViewEndsTheRoundsItsBoxEnded) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    answer(namingServerAt(otherServer.port).c_str());
    ASSERT_NE(session->reloginRoundsSince(), 0);
    answeringTheKey(ServerChangeMgr::kReloginRoundsWait + 1);
    session->holdReloginsUntilTryAgain(true); // "Oops! Please Try Again."
    EXPECT_EQ(session->reloginRoundsSince(), 0) << "no page opened later gives up at once";
}

struct HeldCase {
    const char* name;
    // What of the attempt is due when the page says Try Again, and what
    // comes 2 s after.
    std::function<void(ReloginPageTest&)> due;
    std::function<void(ReloginPageTest&)> late;
};

class TryAgainHoldTest : public ReloginPageTest, public ::testing::WithParamInterface<HeldCase> {};

// For three minutes after the box, with the server answering its key and
// the connection made again every 40 s, no relogin leaves the session or
// the link, and no page opens; at the press the next attempt's relogin
// goes, once.
TEST_P(TryAgainHoldTest, NothingOfTheAttemptGoesUntilTryAgain) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    GetParam().due(*this);
    tess::test::LogCapture log;
    const uint64_t linkRelogins = link->reloginsSent();
    const size_t pages = pagesOpened();
    session->holdReloginsUntilTryAgain(true); // "Oops! Please Try Again."
    ASSERT_NO_FATAL_FAILURE(answeringTheKey(3 * 60, [&](int64_t tenth) {
        if (tenth == 20 && GetParam().late) {
            GetParam().late(*this);
        }
        if (tenth % 400 == 0) {
            closedAndMadeAgain();
        }
    }));
    EXPECT_EQ(countLines(log, kReloginQueuedOut), 0u) << "none from the session";
    EXPECT_EQ(link->reloginsSent(), linkRelogins) << "none of the link's own";
    EXPECT_EQ(pagesOpened(), pages);

    session->holdReloginsUntilTryAgain(false); // Try Again: the next attempt
    queueTheAttemptsRelogin();
    bool answered = false;
    ASSERT_NO_FATAL_FAILURE(answeringTheKey(60, [&](int64_t) {
        if (!answered && countLines(log, kReloginQueuedOut) == 1) {
            answered = true;
            answer(kAccepted);
        }
    }));
    EXPECT_TRUE(answered);
    EXPECT_EQ(countLines(log, kReloginQueuedOut), 1u) << "one attempt at the press";
    EXPECT_EQ(link->reloginsSent(), linkRelogins);
}

INSTANTIATE_TEST_SUITE_P(
    Due, TryAgainHoldTest,
    ::testing::Values(
        HeldCase{"AReloginWaitingForItsAnswer", [](ReloginPageTest& test) { test.answeringTheKey(5); }, nullptr},
        HeldCase{"ARefusedReloginsTry", [](ReloginPageTest& test) { test.answer(kRefusedForAMoment); }, nullptr},
        HeldCase{"ARoundsReloginToTheServerNamed",
                 [](ReloginPageTest& test) {
                     test.answer(namingServerAt(test.otherServer.port).c_str());
                     test.answeringTheKey(1);
                 },
                 nullptr},
        HeldCase{"AnAnswerNamingAServerLater", [](ReloginPageTest&) {},
                 [](ReloginPageTest& test) { test.answer(namingServerAt(test.otherServer.port).c_str()); }},
        HeldCase{"AReloginTheEndedAttemptQueuesLater", [](ReloginPageTest&) {},
                 [](ReloginPageTest& test) { test.queueTheAttemptsRelogin(); }}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

} // namespace

// ---------------------------------------------------------------------------
// A relogin answered after its 6 s: the server was slow, not replaced. The
// relogin queued again under the key asked for anew is no second sign-in,
// whichever of the two answers comes first.

namespace {

struct LateAnswerCase {
    const char* name;
    bool keyFirst; // the key's answer comes before the late relogin's
    // Counted as unanswered: only while it still was, when the key came.
    size_t counted;
};

class LateReloginAnswerTest : public ReloginRefusalTest, public ::testing::WithParamInterface<LateAnswerCase> {};

TEST_P(LateReloginAnswerTest, OneSignInForTheRound) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    tess::test::LogCapture log;
    for (int tick = 0; tick < (ServerChangeMgr::kReloginAnswerWait + 1) * 10; ++tick) {
        tess::Clock::advance(100000);
        session->update();
    }
    ASSERT_TRUE(log.contains("ServerChangeMgr: the relogin got no answer in 6 s; the server's key is asked for again"));
    ASSERT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
    if (GetParam().keyFirst) {
        deliverServerKey();
        session->update();
        ASSERT_EQ(countLines(log, kReloginQueuedOut), 1u) << "the relogin queued again went";
    }
    answer(kAccepted); // the first relogin's, late
    if (!GetParam().keyFirst) {
        deliverServerKey();
    } else {
        answer(kAccepted); // the second one's
    }
    for (int tick = 0; tick < 20; ++tick) {
        tess::Clock::advance(100000);
        session->update();
    }
    EXPECT_EQ(std::count(calls.list.begin(), calls.list.end(), "saveLoginInfo:" + std::string(kAccepted)), 1)
        << "one sign-in, so the sign-in's loads are asked once";
    EXPECT_EQ(countLines(log, kReloginQueuedOut), GetParam().keyFirst ? 1u : 0u)
        << "answered before it went, the relogin queued again does not go";
    EXPECT_EQ(countLines(log, "(App)发送Frame[cmd=36,type=0]"), 1u) << "what waited for the sign-in goes once";
    EXPECT_EQ(session->queuedCount(), 0u);
    EXPECT_EQ(pagesOpened(), 0u);
    EXPECT_EQ(countLines(log, kCountedAsRefused + std::string("(1 in a row)")), GetParam().counted)
        << "an answered relogin is no unanswered one";
}

INSTANTIATE_TEST_SUITE_P(Orders, LateReloginAnswerTest,
                         ::testing::Values(LateAnswerCase{"ReloginAnsweredFirst", false, 0},
                                           LateAnswerCase{"KeyAnsweredFirst", true, 1}),
                         [](const ::testing::TestParamInfo<LateAnswerCase>& info) { return info.param.name; });

// The server's sign-out owed (its notice's box still up): wherever a
// relogin would go, the account signs out instead, and none goes.
struct OwedSignOutCase {
    const char* name;
    std::function<void(ReloginRefusalTest&)> reloginDue;
};

class OwedSignOutTest : public ReloginRefusalTest, public ::testing::WithParamInterface<OwedSignOutCase> {
public:
    using ReloginRefusalTest::answer;
    using ReloginRefusalTest::readyAgain;
    using ServerSilenceTest::deliverServerKey;
    void connectAgain() { ASSERT_NO_FATAL_FAILURE(reconnectIfAsked(true)); }
    // Connected again, the link's relogin out, the server ready.
    void outOnANewConnection() {
        ASSERT_NO_FATAL_FAILURE(connectAgain());
        ASSERT_NO_FATAL_FAILURE(readyAgain());
    }
    void owed() { link->setSignOutOwed(true); }
    void tick(int64_t seconds) {
        for (int64_t tenth = 0; tenth < seconds * 10; ++tenth) {
            tess::Clock::advance(100000);
            session->update();
        }
    }
};

TEST_P(OwedSignOutTest, SignsOutWhereAReloginWouldGo) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    answer(kAccepted);
    shell.signOut = [this] {
        account.sessionKey.clear();
        link->setSignOutOwed(false);
    };
    tess::test::LogCapture log;
    GetParam().reloginDue(*this);
    const uint64_t linkRelogins = link->reloginsSent();
    const size_t queuedOut = countLines(log, kReloginQueuedOut);
    tick(ServerChangeMgr::kReloginRetryLimit);
    EXPECT_EQ(link->reloginsSent(), linkRelogins) << "no relogin of the link's own";
    EXPECT_EQ(countLines(log, kReloginQueuedOut), queuedOut) << "none from the queue";
    EXPECT_EQ(std::count(calls.list.begin(), calls.list.end(), "signOutIfAsked"), 1) << "signed out instead";
    EXPECT_EQ(std::count(calls.list.begin(), calls.list.end(), "saveLoginInfo:" + std::string(kAccepted)), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Relogins, OwedSignOutTest,
    ::testing::Values(
        OwedSignOutCase{"TheLinkConnectsAgain",
                        [](ReloginRefusalTest& test) {
                            auto& given = static_cast<OwedSignOutTest&>(test);
                            given.owed();
                            given.connectAgain();
                        }},
        OwedSignOutCase{"TheRefusedReloginsTry",
                        [](ReloginRefusalTest& test) {
                            auto& given = static_cast<OwedSignOutTest&>(test);
                            given.outOnANewConnection();
                            given.answer(kRefusedForAMoment);
                            given.owed();
                        }},
        OwedSignOutCase{"TheUnansweredReloginSentAgain",
                        [](ReloginRefusalTest& test) {
                            auto& given = static_cast<OwedSignOutTest&>(test);
                            given.outOnANewConnection();
                            given.owed();
                            given.tick(ServerChangeMgr::kReloginAnswerWait + 1);
                            given.deliverServerKey();
                        }}),
    [](const ::testing::TestParamInfo<OwedSignOutCase>& info) { return info.param.name; });

} // namespace

// ---------------------------------------------------------------------------
// A box's own request (the camera's reboot, say) made while the link cannot
// take it, or queued and then cleared by a change of server: it goes once
// the link is signed in again, once, and only for the same account, and
// not at all once that account has signed out meanwhile.

namespace {

constexpr const char* kRebootOut = "(App)发送Frame[cmd=88,type=0]";
constexpr const char* kOwedToSignedOut =
    "ServerChangeMgr: Frame[cmd=88,type=0] is not sent: the account it was owed to has signed out";
constexpr const char* kOwedToNoOne = "ServerChangeMgr: Frame[cmd=88,type=0] is not sent: no account is signed in";

struct OwedRequestCase {
    const char* name;
    // From signed in: whatever takes the link away, with the request made
    // at its moment; true when the request went at once.
    std::function<bool(class OwedRequestFixture&)> lose;
    // What comes between the loss and the link signed in again.
    std::function<void(class OwedRequestFixture&)> meanwhile;
    size_t reboots;         // sent after the sign-in
    const char* notSentLine; // the log's line for one not sent (nullptr: none)
};

class OwedRequestFixture : public ReloginRefusalTest {
public:
    // True when it went at once.
    bool reboot() {
        return session->sendWhenSignedIn(88, 0, "{\"command\":3}", 253, 3001) == netlink::OwedRequest::Sent;
    }
    void leaveForTheRegistrationServer() { session->changeRegisterServer(); }
    void connectedAgainAndAnswered(const char* reply) {
        ASSERT_NO_FATAL_FAILURE(reconnectIfAsked(true));
        ASSERT_NO_FATAL_FAILURE(readyAgain());
        answer(reply);
    }
    void connectedAgainAndRefused() { connectedAgainAndAnswered(kRefusedForAMoment); }
    void down() {
        link->Disconnect();
        session->update();
    }
    // Signed out (the side menu's Logout, the server's sign-out): the
    // store forgets the session; later the same account signs in again.
    void signedOutThenInAgain() {
        account.signOut();
        tick(1);
        signedInAgainAs42();
    }
    // The store holds the account's session again (the sign-in pages).
    void signedInAgainAs42() {
        account.mode = 1;
        account.sessionKey = "session";
        account.contact = 42;
    }
    void tick(int64_t seconds) {
        for (int64_t tenth = 0; tenth < seconds * 10; ++tenth) {
            tess::Clock::advance(100000);
            session->update();
        }
    }
    // The link back on the application server, the relogin accepted.
    void signedInAgain() {
        if (session->getStatus() != ServerChangeMgr::APP_SERVER_CONNECT &&
            session->getStatus() != ServerChangeMgr::APP_SERVER_GET_RSA_KEY) {
            session->changeServer("127.0.0.1", appServer.port);
        }
        closeServerSides();
        ASSERT_NO_FATAL_FAILURE(reconnectIfAsked(true));
        session->update();
        if (serverKey().empty()) {
            session->update();
            deliverServerKey();
        }
        ASSERT_NO_FATAL_FAILURE(readyAgain());
        tick(1);
        answer(kAccepted);
    }
    using ReloginRefusalTest::answer;
    using ReloginRefusalTest::account;
};

class OwedRequestTest : public OwedRequestFixture, public ::testing::WithParamInterface<OwedRequestCase> {};

TEST_P(OwedRequestTest, GoesOnceWhenSignedInAgain) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    answer(kAccepted);
    tick(1);
    tess::test::LogCapture log;
    const bool atOnce = GetParam().lose(*this);
    EXPECT_FALSE(atOnce) << "the link could not take it";
    EXPECT_EQ(countLines(log, kRebootOut), 0u);
    if (GetParam().meanwhile) {
        GetParam().meanwhile(*this);
    }
    ASSERT_NO_FATAL_FAILURE(signedInAgain());
    tick(2);
    EXPECT_EQ(countLines(log, kRebootOut), GetParam().reboots) << "once, after the sign-in";
    EXPECT_EQ(session->owedCount(), 0u);
    down();
    ASSERT_NO_FATAL_FAILURE(signedInAgain());
    tick(2);
    EXPECT_EQ(countLines(log, kRebootOut), GetParam().reboots) << "and not again";
    for (const char* line : {kOwedToSignedOut, kOwedToNoOne}) {
        EXPECT_EQ(countLines(log, line), GetParam().notSentLine == line ? 1u : 0u) << line;
    }
}

bool rebootWithTheLinkDown(OwedRequestFixture& test) {
    test.down();
    return test.reboot();
}

INSTANTIATE_TEST_SUITE_P(
    Losses, OwedRequestTest,
    ::testing::Values(
        OwedRequestCase{"TheLinkDown", rebootWithTheLinkDown, nullptr, 1, nullptr},
        OwedRequestCase{"TheLinkDownForMinutes",
                        [](OwedRequestFixture& test) {
                            const bool sent = rebootWithTheLinkDown(test);
                            test.tick(3 * 60);
                            return sent;
                        },
                        nullptr, 1, nullptr},
        OwedRequestCase{"NotSignedInAndTheReloginPageMovesTheLink",
                        [](OwedRequestFixture& test) {
                            test.connectedAgainAndRefused();
                            const bool sent = test.reboot();
                            test.leaveForTheRegistrationServer();
                            return sent;
                        },
                        nullptr, 1, nullptr},
        OwedRequestCase{"ForAnotherAccount", rebootWithTheLinkDown,
                        [](OwedRequestFixture& test) { test.account.contact = 77; }, 0, kOwedToSignedOut},
        // The server's code 3: the same account is to sign in again (the
        // link forgets the session and the mode, the store keeps the
        // account's contact number).
        OwedRequestCase{"TheServerAsksTheSameAccountToSignInAgain",
                        [](OwedRequestFixture& test) {
                            const bool sent = rebootWithTheLinkDown(test);
                            test.account.mode = 0;
                            test.account.sessionKey.clear();
                            test.tick(1);
                            return sent;
                        },
                        [](OwedRequestFixture& test) { test.signedInAgainAs42(); }, 1, nullptr},
        OwedRequestCase{"SignedOutTheSameAccountSignsIn", rebootWithTheLinkDown,
                        [](OwedRequestFixture& test) { test.signedOutThenInAgain(); }, 0, kOwedToSignedOut},
        // The relogin of the connection made again answered with code 102:
        // the saved sign-in forgotten; the same account signs in later.
        OwedRequestCase{"SignedOutByARelogin102TheSameAccountSignsIn",
                        [](OwedRequestFixture& test) {
                            const bool sent = rebootWithTheLinkDown(test);
                            test.connectedAgainAndAnswered("{\"status\":0,\"code\":102}");
                            test.account.signOut(); // the store's reset
                            test.tick(1);
                            return sent;
                        },
                        [](OwedRequestFixture& test) { test.signedInAgainAs42(); }, 0, kOwedToSignedOut},
        // The server's code 3 (the link forgets the session and the mode),
        // then the re-login page's relogin answered with code 102: the page
        // keeps the saved sign-in and goes to the sign-in page, where the
        // same account signs in again.
        OwedRequestCase{"TheReloginPagesReloginAnswered102TheSameAccountSignsIn",
                        [](OwedRequestFixture& test) {
                            const bool sent = rebootWithTheLinkDown(test);
                            test.account.mode = 0;
                            test.account.sessionKey.clear();
                            test.tick(1);
                            test.connectedAgainAndAnswered("{\"status\":0,\"code\":102}");
                            test.tick(1);
                            return sent;
                        },
                        [](OwedRequestFixture& test) { test.signedInAgainAs42(); }, 0, kOwedToSignedOut},
        // The box's work done after the account signed out (its box taken
        // by the sign-out): owed to no one, not to "another account".
        OwedRequestCase{"MadeWhenSignedOutTheSameAccountSignsIn",
                        [](OwedRequestFixture& test) {
                            test.down();
                            test.account.signOut();
                            return test.reboot();
                        },
                        [](OwedRequestFixture& test) { test.signedInAgainAs42(); }, 0, kOwedToNoOne}),
    [](const ::testing::TestParamInfo<OwedRequestCase>& info) { return info.param.name; });

struct OwedAtTheEndCase {
    const char* name;
    // From signed in: the request made, and what follows before the end.
    std::function<void(OwedRequestFixture&)> before;
    bool sent;
    const char* line;
};

class OwedAtTheEndTest : public OwedRequestFixture, public ::testing::WithParamInterface<OwedAtTheEndCase> {};

// The program ends before a tick lets the request out (its box ended with
// the program): it is written on the link at once while the link is up
// and signed in; where it cannot go the log says so.
TEST_P(OwedAtTheEndTest, GoesBeforeTheProgramEndsOrTheLogSaysSo) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    answer(kAccepted);
    tick(1);
    tess::test::LogCapture log;
    GetParam().before(*this);
    session->endWithTheProgram();
    EXPECT_EQ(log.contains("ServerChangeMgr: Frame[cmd=88,type=0] goes before the program ends"), GetParam().sent);
    EXPECT_EQ(countLines(log, GetParam().line), 1u) << GetParam().line;
    if (GetParam().sent) {
        EXPECT_EQ(link->queuedFrameCount(), 0u) << "written now, not left to a sender pass";
    }
    EXPECT_EQ(session->owedCount(), 0u);
    EXPECT_EQ(session->queuedCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OwedAtTheEndTest,
    ::testing::Values(OwedAtTheEndCase{"SignedIn", [](OwedRequestFixture& test) { ASSERT_TRUE(test.reboot()); }, true,
                                       "ServerChangeMgr: Frame[cmd=88,type=0] goes before the program ends"},
                      OwedAtTheEndCase{"TheLinkDown", [](OwedRequestFixture& test) { (void)rebootWithTheLinkDown(test); },
                                       false,
                                       "ServerChangeMgr: Frame[cmd=88,type=0] is not sent: the program ends before "
                                       "the link is signed in again"},
                      OwedAtTheEndCase{"SignedOutMeanwhile",
                                       [](OwedRequestFixture& test) {
                                           ASSERT_TRUE(test.reboot());
                                           test.account.signOut();
                                       },
                                       false, kOwedToSignedOut}),
    [](const ::testing::TestParamInfo<OwedAtTheEndCase>& info) { return info.param.name; });

// Every road a request can take at the program's end, before it (waiting
// in the link's queue or in the session's, which no sender pass or tick
// lets out any more) or as it ends (a box's close work): each request is
// written on the link before it ends, once, and a box's request is said to
// have gone only once it is written.
struct EndRoadCase {
    const char* name;
    bool asItEnds; // made after the end began, else before
    // Sends the request of that command by its road; what a box's road answered.
    std::function<netlink::OwedRequest(netlink::Session&, uint8_t)> send;
};

netlink::OwedRequest sentAlways(bool) { return netlink::OwedRequest::Sent; }

netlink::Request boxRequest(netlink::Request::Road road, uint8_t cmd) {
    return netlink::requestOn(road, cmd, "{}", kCryptoAES, netlink::kServerAddress);
}

class EndRoadTest : public OwedRequestFixture, public ::testing::WithParamInterface<EndRoadCase> {
protected:
    // The commands of the frames that reached the server, in order: read
    // until the box's command has come (or 2 s have passed), and then what
    // else was written with it.
    std::vector<uint8_t> arrived() {
        serverframe::FrameParser parser;
        std::vector<uint8_t> commands;
        auto take = [&](const std::string& bytes) {
            parser.onSocketData(bytes, account.aesKey, [&](uint8_t, const std::string& inner) {
                serverframe::InnerHeader header;
                std::string payload;
                if (serverframe::parseInnerBlock(inner, header, payload)) {
                    commands.push_back(header.command);
                }
            });
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::find(commands.begin(), commands.end(), kBoxCommand) == commands.end() &&
               std::chrono::steady_clock::now() < deadline) {
            take(appServer.read(1));
        }
        char buffer[4096];
        for (ssize_t n = 0; appServer.peer >= 0 && (n = recv(appServer.peer, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
            take(std::string(buffer, static_cast<size_t>(n)));
        }
        return commands;
    }
    static constexpr uint8_t kBoxCommand = 147;
};

TEST_P(EndRoadTest, IsWrittenOnceBeforeTheLinkEnds) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    answer(kAccepted);
    tick(1);
    const std::unique_ptr<netlink::Session> seam = netlink::makeLinkSession(link.get(), session.get(), &bus);
    tess::test::LogCapture log;
    if (GetParam().asItEnds) {
        session->endWithTheProgram(); // the boxes end next
    }
    EXPECT_EQ(GetParam().send(*seam, kBoxCommand), netlink::OwedRequest::Sent);
    if (GetParam().asItEnds) {
        EXPECT_EQ(link->queuedFrameCount(), 0u) << "written before its send answered";
    }
    session->endWithTheProgram(); // the link's end
    EXPECT_EQ(link->queuedFrameCount(), 0u);
    EXPECT_EQ(session->queuedCount(), 0u);
    const std::vector<uint8_t> commands = arrived();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kBoxCommand), 1) << "written once";
    EXPECT_FALSE(log.contains("is not sent")) << "nothing owed is dropped";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, EndRoadTest,
    ::testing::Values(
        EndRoadCase{"OnTheLink", false,
                    [](netlink::Session& seam, uint8_t cmd) {
                        return sentAlways(seam.sendFrame(cmd, 0, "{}", kCryptoAES, netlink::kServerAddress));
                    }},
        EndRoadCase{"OnTheLinkEchoed", false,
                    [](netlink::Session& seam, uint8_t cmd) {
                        int sequence = 0;
                        return sentAlways(
                            seam.sendFrame2(cmd, 0, "{}", &sequence, kCryptoAES, netlink::kServerAddress));
                    }},
        EndRoadCase{"QueuedForTheTick", false,
                    [](netlink::Session& seam, uint8_t cmd) {
                        return sentAlways(seam.queueFrame(cmd, 0, "{}", kCryptoAES, netlink::kServerAddress));
                    }},
        EndRoadCase{"QueuedIfLinked", false,
                    [](netlink::Session& seam, uint8_t cmd) {
                        return sentAlways(
                            seam.queueFrameIfLinked(cmd, 0, "{}", kCryptoAES, netlink::kServerAddress));
                    }},
        EndRoadCase{"ABoxsRequestOnTheLink", false,
                    [](netlink::Session& seam, uint8_t cmd) {
                        return seam.sendOrOwe(boxRequest(netlink::Request::Road::Send, cmd));
                    }},
        EndRoadCase{"ABoxsRequestQueued", false,
                    [](netlink::Session& seam, uint8_t cmd) {
                        return seam.sendOrOwe(boxRequest(netlink::Request::Road::Queue, cmd));
                    }},
        EndRoadCase{"ABoxsRequestOnTheLinkAsTheProgramEnds", true,
                    [](netlink::Session& seam, uint8_t cmd) {
                        return seam.sendOrOwe(boxRequest(netlink::Request::Road::Send, cmd));
                    }},
        EndRoadCase{"ABoxsRequestQueuedAsTheProgramEnds", true,
                    [](netlink::Session& seam, uint8_t cmd) {
                        return seam.sendOrOwe(boxRequest(netlink::Request::Road::Queue, cmd));
                    }},
        EndRoadCase{"QueuedForTheTickAsTheProgramEnds", true,
                    [](netlink::Session& seam, uint8_t cmd) {
                        return sentAlways(seam.queueFrame(cmd, 0, "{}", kCryptoAES, netlink::kServerAddress));
                    }},
        EndRoadCase{"OnTheLinkAsTheProgramEnds", true,
                    [](netlink::Session& seam, uint8_t cmd) {
                        return sentAlways(seam.sendFrame(cmd, 0, "{}", kCryptoAES, netlink::kServerAddress));
                    }}),
    [](const ::testing::TestParamInfo<EndRoadCase>& info) { return info.param.name; });

// At the end with the link down, the box's request is not promised to a
// next sign-in that never comes: one line says it is not sent.
TEST_F(OwedRequestTest, AsTheProgramEndsWithTheLinkDownOnlyTheLineThatItIsNotSent) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    answer(kAccepted);
    tick(1);
    down();
    tess::test::LogCapture log;
    session->endWithTheProgram(); // the boxes end next
    EXPECT_EQ(session->sendWhenSignedIn(88, 0, "{\"command\":3}", 253, 3001), netlink::OwedRequest::Dropped);
    session->endWithTheProgram(); // the link's end
    EXPECT_FALSE(log.contains("ServerChangeMgr: Frame[cmd=88,type=0] goes once the link is signed in again"));
    EXPECT_EQ(countLines(log, "ServerChangeMgr: Frame[cmd=88,type=0] is not sent: the program ends before the link "
                              "is signed in again"),
              1u);
    EXPECT_EQ(session->owedCount(), 0u);
}

// A server that stopped reading, its socket full: the end's writes end
// within their budget however many frames are left, each one named as not
// sent, whatever road it took (the link's queue, the session's, one owed,
// one made as the end runs).
TEST_F(OwedRequestTest, WithTheSocketFullTheEndIsBoundedAndEachFrameLeftIsLogged) {
    ASSERT_TRUE(tess::test::takeLittle(appServer.fd));
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    answer(kAccepted);
    tick(1);
    (void)appServer.read(0); // taken, and never read again
    ASSERT_GE(link->GetSocket(), 0);
    ASSERT_TRUE(tess::test::fillUntilFull(link->GetSocket()));
    // Frames larger than the trickle the socket lets through, which a
    // write waiting for progress took seconds each for.
    const std::string payload = "{\"pad\":\"" + std::string(16384, 'p') + "\"}";
    const std::vector<uint8_t> onTheLink = {FRAME_CMD_CAMERA_LIST, FRAME_CMD_HUB_LIST, FRAME_CMD_USER_DEVICE_LIST};
    for (uint8_t cmd : onTheLink) {
        ASSERT_TRUE(link->sendFrame(cmd, FRAME_CMD_REQ, payload, kCryptoAES, netlink::kServerAddress));
    }
    const std::vector<int> ofTheSession = {FRAME_CMD_SCHEDULE_LIST, FRAME_CMD_PLAN_LIST};
    for (int cmd : ofTheSession) {
        session->sendFrame(static_cast<uint8_t>(cmd), FRAME_CMD_REQ, payload, kCryptoAES, netlink::kServerAddress);
    }
    ASSERT_EQ(session->sendWhenSignedIn(88, 0, payload, 253, 3001), netlink::OwedRequest::Sent);
    tess::test::LogCapture log;
    const auto began = std::chrono::steady_clock::now();
    session->endWithTheProgram(); // the boxes end next
    EXPECT_EQ(session->sendWhenSignedIn(89, 0, payload, 253, 3001), netlink::OwedRequest::Dropped);
    session->endWithTheProgram(); // the link's end
    const auto took = std::chrono::steady_clock::now() - began;
    // Before, each frame waited 5 s for a socket that took nothing.
    EXPECT_LT(took, std::chrono::milliseconds(LinuxNetMgr::kEndWriteBudgetMs + 3000))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(countLines(log, "LinuxNetMgr: the socket took nothing for the " +
                                  std::to_string(LinuxNetMgr::kEndWriteBudgetMs) +
                                  " ms the program's end writes in; what is left is not sent"),
              1u);
    for (uint8_t cmd : onTheLink) {
        EXPECT_EQ(countLines(log, "sendFrame(" + getCMDName(cmd) + ",FRAME_CMD_REQ): not written before the link ends"),
                  1u)
            << static_cast<int>(cmd);
    }
    // A frame of the session's is named by it too, as not sent (or cleared,
    // once a frame the socket took in part has lost the stream); none as gone.
    for (int cmd : {ofTheSession[0], ofTheSession[1], 88, 89}) {
        const std::string frame = "Frame[cmd=" + std::to_string(cmd) + ",type=0]";
        size_t notSent = 0;
        for (const std::string& line : log.lines()) {
            notSent += line.find(frame + " is not sent") != std::string::npos ||
                               line == "清空" + frame
                           ? 1
                           : 0;
        }
        EXPECT_EQ(notSent, 1u) << cmd;
        EXPECT_FALSE(log.contains("ServerChangeMgr: " + frame + " goes before the program ends")) << cmd;
    }
    EXPECT_EQ(link->queuedFrameCount(), 0u);
    EXPECT_EQ(session->queuedCount(), 0u);
}

// Signed in, the request is queued at once; a change of server before it
// leaves (a re-login page) keeps it for the next sign-in.
TEST_F(OwedRequestTest, QueuedAndClearedByAChangeOfServerGoesAfterTheNextSignIn) {
    ASSERT_NO_FATAL_FAILURE(startRefusable());
    answer(kAccepted);
    tick(1);
    tess::test::LogCapture log;
    ASSERT_TRUE(reboot());
    link->setIsDisConnect(true); // the link falls before the tick sends it
    session->changeRegisterServer();
    tick(1);
    EXPECT_EQ(countLines(log, kRebootOut), 0u);
    EXPECT_FALSE(log.contains("清空Frame[cmd=88,type=0]"));
    EXPECT_EQ(session->owedCount(), 1u);
    ASSERT_NO_FATAL_FAILURE(signedInAgain());
    tick(2);
    EXPECT_EQ(countLines(log, kRebootOut), 1u);
}

} // namespace
