// The account store over the real server link and session manager against
// the fake back end on loopback: the store's tick drives the link, the
// sign-in reply arrives through the link, and the follow-up requests of the
// reply and of the mode leave in order and reach the server.
#include "tests/app/account/AccountTestSupport.h"

#include "app/account/AccountNetHooks.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerChangeMgr.h"
#include "app/net/Session.h"
#include "engine/base/Scheduler.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/Wait.h"
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeWire.h"

#include <algorithm>
#include <chrono>
#include <functional>

using namespace accounttest;

namespace {

// The store's per-tick link work on this test's own link (its frames go
// through a session over that link and session manager).
class LoopbackLink : public account::AccountLink {
public:
    LinuxNetMgr* link = nullptr;
    void process(float dt) override { link->Process(dt); }
    void setP2PType(uint8_t) override {}
    void stopP2P() override {}
};

// The sign-in screen: hands an accepted sign-in reply (command 17) to the
// store and sets the mode, as the screens do; it hears the bus's sign-in
// answers while it lives.
class SignInScreen final {
public:
    SignInScreen(qel::EventCustonListenerManager& bus, AccountData* store)
        : store(store), answers(bus.subscribe(17, FRAME_CMD_RES, [this](const netlink::Reply& reply) {
              if (reply.ok()) {
                  this->store->saveLoginInfo(reply.payload);
                  this->store->setFirstLoad(true);
                  this->store->setCurMode(1);
                  signedIn = true;
              }
          })) {}
    AccountData* store;
    bool signedIn = false;

private:
    netlink::Subscription answers; // last: ends before the screen's state goes
};

class AccountDataE2E : public AccountStoreTest {
protected:
    void SetUp() override {
        AccountStoreTest::SetUp();
        tess::Clock::useSystem(); // real sockets, real waits
        application.shareAccountWith(registration);
        ASSERT_TRUE(registration.start());
        ASSERT_TRUE(application.start());
        fakeserver::Account scripted;
        scripted.userId = 42;
        registration.setAccount(scripted);
        application.setAccount(scripted);
        registration.setAppServer("127.0.0.1", application.port());
        REGISTER_SERVERR_DOMAIN = "localhost";
        REGISTER_SERVERR_IP = "127.0.0.1";
        REGISTER_SERVERR_PORT = registration.port();
        SRCADDRID = 0;
        store = std::make_unique<AccountData>(&loopback);
        store->init(nullptr);
        store->setAESKey("0123456789abcdef");
        hooks = std::make_unique<account::AccountNetHooks>(store.get());
        netlink::registry().account = hooks.get();
        bus.init();
        screen = std::make_unique<SignInScreen>(bus, store.get());
        link = std::make_unique<LinuxNetMgr>(&bus);
        session = std::make_unique<ServerChangeMgr>(&scheduler, link.get(), &bus);
        loopback.link = link.get();
        over = netlink::makeLinkSession(link.get(), session.get(), &bus, &scheduler);
        netlink::registry().session = over.get();
        link->init();
    }
    void TearDown() override {
        netlink::registry().session = nullptr;
        over.reset();
        session.reset();
        link.reset();
        screen.reset();
        SRCADDRID = 0;
        AccountStoreTest::TearDown();
    }
    // The main thread: the scheduler (bus delivery, session tick) and the
    // store's own tick, which drives the link.
    bool pumpUntil(const std::function<bool()>& condition, std::chrono::seconds deadline = std::chrono::seconds(10)) {
        return tess::test::waitUntil(condition, deadline, [this] {
            scheduler.update(0.02f);
            store->update(0.02f);
        }, std::chrono::milliseconds(20));
    }
    std::vector<int> receivedAfterSignIn() {
        std::vector<int> commands;
        bool after = false;
        for (const fakeserver::WireFrame& frame : application.received()) {
            after = after || frame.cmd == 17;
            // The viewer's own sign-in goes over the second connection, which
            // races the session link's requests to the server.
            if (after && frame.cmd != 17 && frame.cmd != FRAME_CMD_VIEWER_LOGIN) {
                commands.push_back(frame.cmd);
            }
        }
        return commands;
    }

    fakeserver::FakeBackend registration;
    fakeserver::FakeBackend application;
    LoopbackLink loopback;
    tess::test::ScopedRegistration<netlink::NetRegistry> savedHooks{netlink::registry()};
    std::unique_ptr<account::AccountNetHooks> hooks;
    std::unique_ptr<SignInScreen> screen;
    tess::Scheduler scheduler;
    qel::EventCustonListenerManager bus{&scheduler};
    std::unique_ptr<LinuxNetMgr> link;
    std::unique_ptr<ServerChangeMgr> session;
    std::unique_ptr<netlink::Session> over; // the store's sends, over link and session
};

TEST_F(AccountDataE2E, ASignInThroughTheLinkFillsTheStoreAndItsRequestsReachTheServer) {
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    session->sendFrame(5, 0, "{\"email\":\"user@example.com\"}", 253, 0xFFFFFFFF);
    ASSERT_TRUE(pumpUntil([&] { return tess::UserDefault::getInstance()->getIntegerForKey("AppserverPort", 0) != 0; }));
    session->changeServer("127.0.0.1", application.port());
    MYJson::Value login(MYJson::objectValue);
    login["email"] = "user@example.com";
    login["password"] = "secret";
    login["token"] = QelUtils::aToHexString(store->getAESKey());
    session->sendFrame(17, 0, QelUtils::getFastString(login), 255, 0xFFFFFFFF);
    ASSERT_TRUE(pumpUntil([&] { return screen->signedIn; }));

    EXPECT_EQ(store->getUserId(), 42);
    EXPECT_EQ(store->getContactNbr(), 42);
    EXPECT_EQ(store->getCurMode(), 1);
    EXPECT_EQ(store->getSocketId().rfind("socket-", 0), 0u);
    EXPECT_EQ(intSetting("Mode"), 0); // the fake's reply carries no mode
    EXPECT_EQ(intSetting("UserId"), 42);
    // The reply's requests (plans, schedules, firmware) and the viewer
    // mode's encrypted-storage request, in that order.
    ASSERT_TRUE(pumpUntil([&] { return receivedAfterSignIn().size() >= 4; }));
    EXPECT_EQ(receivedAfterSignIn(), (std::vector<int>{135, 102, 8, 179}));
}

// A name cut between the two UTF-16 halves of an emoji, as a service or
// another client that cuts names by UTF-16 units stores it, reaches the
// program as the lone half's escape ("Kids room \ud83d"): in the sign-in
// reply, in the relogin answer after the link falls, and in a device
// notice. Each is taken whole, the name with U+FFFD in the half's place.
enum class CutRoad { SignIn, Relogin, Notice };

struct CutNameCase {
    const char* name;
    CutRoad road;
};

class AccountDataCutNameE2E : public AccountDataE2E, public ::testing::WithParamInterface<CutNameCase> {
protected:
    static constexpr uint32_t kFrontDoor = 501;
    const std::string cut = std::string("Kids room \xed\xa0\xbd"); // the high half's own three bytes
    const std::string taken = std::string("Kids room \xef\xbf\xbd");

    Json::Value camerasWithTheCut() const {
        Json::Value cameras = fakeserver::Account::defaultCameras();
        cameras[0]["name"] = cut;
        return cameras;
    }
    void signIn() {
        ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
        session->sendFrame(5, 0, "{\"email\":\"user@example.com\"}", 253, 0xFFFFFFFF);
        ASSERT_TRUE(
            pumpUntil([&] { return tess::UserDefault::getInstance()->getIntegerForKey("AppserverPort", 0) != 0; }));
        session->changeServer("127.0.0.1", application.port());
        MYJson::Value login(MYJson::objectValue);
        login["email"] = "user@example.com";
        login["password"] = "secret";
        login["mode"] = 1; // a viewer: the answer holds the account's lists
        login["token"] = QelUtils::aToHexString(store->getAESKey());
        session->sendFrame(17, 0, QelUtils::getFastString(login), 255, 0xFFFFFFFF);
        ASSERT_TRUE(pumpUntil([&] { return screen->signedIn; }));
    }
    std::string frontDoorName() { return store->getCameraInfoByID(kFrontDoor).name; }
    size_t reloginsReceived() {
        const std::vector<fakeserver::WireFrame> frames = application.received();
        return static_cast<size_t>(std::count_if(frames.begin(), frames.end(),
                                                 [](const fakeserver::WireFrame& frame) { return frame.cmd == 18; }));
    }
};

TEST_P(AccountDataCutNameE2E, TheCutNameIsTakenWithTheReplacementCharacter) {
    // What the servers write: the half's escape alone.
    Json::Value record = camerasWithTheCut()[0];
    ASSERT_NE(fakeserver::compactJson(record).find("\"Kids room \\ud83d\""), std::string::npos)
        << fakeserver::compactJson(record);
    tess::test::LogCapture log;
    fakeserver::Account scripted;
    scripted.userId = 42;
    if (GetParam().road == CutRoad::SignIn) {
        scripted.cameras = camerasWithTheCut();
        registration.setAccount(scripted);
        application.setAccount(scripted);
    }
    signIn();
    if (GetParam().road == CutRoad::SignIn) {
        EXPECT_EQ(frontDoorName(), taken);
    } else {
        ASSERT_EQ(frontDoorName(), "Front door");
    }
    if (GetParam().road == CutRoad::Relogin) {
        // Renamed elsewhere while the link is away: the relogin answer
        // brings the name.
        scripted.cameras = camerasWithTheCut();
        registration.setAccount(scripted);
        application.setAccount(scripted);
        application.dropConnections();
        ASSERT_TRUE(pumpUntil([&] { return reloginsReceived() >= 1 && frontDoorName() == taken; }))
            << frontDoorName();
        EXPECT_TRUE(link->getIsLoginSuccess());
        EXPECT_FALSE(log.contains("the relogin was refused"));
    }
    if (GetParam().road == CutRoad::Notice) {
        application.pushAccountNotice("camera edit", record);
        ASSERT_TRUE(pumpUntil([&] { return frontDoorName() == taken; })) << frontDoorName();
    }
    // The rest of the answer is taken with it.
    EXPECT_EQ(store->getCameraList().size(), 3u);
    EXPECT_EQ(store->getCameraInfoByID(502).name, "Garage");
    EXPECT_EQ(store->getUserId(), 42);
}

INSTANTIATE_TEST_SUITE_P(Roads, AccountDataCutNameE2E,
                         ::testing::Values(CutNameCase{"SignIn", CutRoad::SignIn},
                                           CutNameCase{"Relogin", CutRoad::Relogin},
                                           CutNameCase{"Notice", CutRoad::Notice}),
                         [](const ::testing::TestParamInfo<CutNameCase>& info) { return info.param.name; });

} // namespace
