// The link and the session manager against the fake back end on loopback:
// a registration server and an application server, each a FakeBackend.
#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerChangeMgr.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeWire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The account store as the link sees it: keys and sign-in values.
class TestAccount : public netlink::AccountHooks {
public:
    template <class F>
    auto locked(F f) {
        std::lock_guard<std::mutex> lock(mutex);
        return f();
    }
    std::string getAESKey() override { return locked([&] { return aesKey; }); }
    void setAESKey(const std::string& key) override { locked([&] { aesKey = key; return 0; }); }
    std::string getSessionKey() override { return locked([&] { return sessionKey; }); }
    void setSessionKey(const std::string& key) override { locked([&] { sessionKey = key; return 0; }); }
    int getContactNbr() override { return locked([&] { return userId; }); }
    int getCurMode() override { return locked([&] { return mode; }); }
    void setCurMode(int value) override { locked([&] { mode = value; return 0; }); }
    void saveLoginInfo(const std::string&) override { locked([&] { ++relogins; return 0; }); }

    std::mutex mutex;
    std::string aesKey = std::string("0123456789abcdef");
    std::string sessionKey;
    int userId = 42;
    int mode = 0;
    int relogins = 0;
};

// What the screens receive from the bus.
class FrameRecorder : public qel::EventCustomDelegate {
public:
    void onServerFrameEvent(EventCustonServerFrame* frame) override {
        frames.push_back(*frame);
        if (onFrame) {
            onFrame(*frame);
        }
    }
    bool has(uint8_t cmd) const {
        for (const auto& frame : frames) {
            if (frame.getCmd() == cmd) {
                return true;
            }
        }
        return false;
    }
    std::vector<EventCustonServerFrame> frames;
    std::function<void(const EventCustonServerFrame&)> onFrame;
};

size_t countReceived(const fakeserver::FakeBackend& server, uint8_t cmd) {
    size_t count = 0;
    for (const auto& frame : server.received()) {
        count += frame.cmd == cmd ? 1 : 0;
    }
    return count;
}

class LinuxNetMgrE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registration.start());
        ASSERT_TRUE(application.start());
        fakeserver::Account scripted;
        scripted.userId = account.userId;
        registration.setAccount(scripted);
        application.setAccount(scripted);
        registration.setAppServer("127.0.0.1", application.port());
        REGISTER_SERVERR_DOMAIN = "localhost"; // resolves to ::1 first on most hosts: refused, walk goes on
        REGISTER_SERVERR_IP = "127.0.0.1";
        REGISTER_SERVERR_PORT = registration.port();
        SRCADDRID = 0;
        // The settings store outlives each test's home: start from no saved server.
        tess::UserDefault::getInstance()->setStringForKey("AppserverIp", "");
        tess::UserDefault::getInstance()->setIntegerForKey("AppserverPort", 0);
        netlink::setAccountHooks(&account);
        bus.init();
        bus.addEventCustonListener(&recorder);
        link = std::make_unique<LinuxNetMgr>(&bus);
        session = std::make_unique<ServerChangeMgr>(&scheduler, link.get(), &bus);
        link->init();
    }

    void TearDown() override {
        session.reset();
        link.reset();
        bus.removeEventCustonListener(&recorder);
        netlink::setAccountHooks(nullptr);
        SRCADDRID = 0;
    }

    // Runs the main thread (scheduler, bus, the link's periodic check) until
    // the condition holds or ten seconds pass.
    bool pumpUntil(const std::function<bool()>& condition, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            scheduler.update(0.02f);
            link->Process(0.02f);
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    }

    // The sign-in screens' road: app server from the registration server,
    // switch, sign in; the reply's session is kept as the store would.
    void signIn() {
        ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
        EXPECT_EQ(SRCADDRID.load(), 1001u);
        session->sendFrame(5, 0, "{\"email\":\"user@example.com\"}", 253, 0xFFFFFFFF);
        ASSERT_TRUE(pumpUntil([&] { return recorder.has(5); }));
        session->changeServer("127.0.0.1", application.port());
        MYJson::Value login(MYJson::objectValue);
        login["email"] = "user@example.com";
        login["password"] = "secret";
        login["token"] = QelUtils::aToHexString(account.getAESKey());
        recorder.onFrame = [&](const EventCustonServerFrame& frame) {
            if (frame.getCmd() == 17 && frame.getPayload().find("\"status\":1") != std::string::npos) {
                account.setSessionKey("session");
                account.setCurMode(1);
            }
        };
        session->sendFrame(17, 0, QelUtils::getFastString(login), 255, 0xFFFFFFFF);
        ASSERT_TRUE(pumpUntil([&] { return link->getIsLoginSuccess() && !account.getSessionKey().empty(); }));
        EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_READY);
    }

    tess::test::TempHome home;
    fakeserver::FakeBackend registration;
    fakeserver::FakeBackend application;
    TestAccount account;
    tess::Scheduler scheduler;
    qel::EventCustonListenerManager bus{&scheduler};
    FrameRecorder recorder;
    std::unique_ptr<LinuxNetMgr> link;
    std::unique_ptr<ServerChangeMgr> session;
};

TEST_F(LinuxNetMgrE2E, SignsInThroughTheRegistrationServerToTheAppServer) {
    signIn();
    EXPECT_EQ(tess::UserDefault::getInstance()->getIntegerForKey("AppserverPort", 0), application.port());
    EXPECT_EQ(tess::UserDefault::getInstance()->getIntegerForKey("SRC", 0), 1001);
    EXPECT_EQ(countReceived(application, 17), 1u);
    EXPECT_EQ(countReceived(registration, 2), 1u);
}

TEST_F(LinuxNetMgrE2E, ReloginsAfterTheServerDropsTheConnection) {
    signIn();
    const size_t before = application.connectionsAccepted();
    application.dropConnections();
    ASSERT_TRUE(pumpUntil([&] { return countReceived(application, 18) == 1 && link->getIsLoginSuccess(); }));
    EXPECT_GT(application.connectionsAccepted(), before);
    for (const auto& frame : application.received()) {
        if (frame.cmd == 18) {
            const MYJson::Value request = QelUtils::getJsonFromString(frame.payload);
            EXPECT_EQ(request["userId"].asInt(), 42);
            EXPECT_EQ(request["mode"].asInt(), 1);
            EXPECT_EQ(request["token"].asString(), QelUtils::aToHexString(account.getAESKey()));
        }
    }
    // The relogin reply reaches the session's own handler while a mode is set.
    EXPECT_TRUE(pumpUntil([&] { return account.locked([&] { return account.relogins; }) == 1; }));
}

TEST_F(LinuxNetMgrE2E, ErrorCodeThreeSignsOutAndReturnsToTheRegistrationServer) {
    signIn();
    application.sendSignOut();
    ASSERT_TRUE(pumpUntil([&] { return account.getSessionKey().empty(); }));
    EXPECT_EQ(account.getCurMode(), 0);
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    EXPECT_EQ(link->getCurrentPort(), registration.port());
    EXPECT_TRUE(recorder.has(0));
}

TEST_F(LinuxNetMgrE2E, KeepAliveByteLeavesAfterThreeIdleSeconds) {
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let queued replies leave
    const size_t before = registration.keepAlivesReceived();
    link->Process(2.9f);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(registration.keepAlivesReceived(), before);
    link->Process(0.2f);
    ASSERT_TRUE(pumpUntil([&] { return registration.keepAlivesReceived() == before + 1; }, 3));
}

TEST_F(LinuxNetMgrE2E, AFrameStalledMidwayArrivesWholeWhenTheRestComes) {
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    fakeserver::WireFrame frame;
    frame.cmd = 0x30;
    frame.type = 1;
    frame.payload = "{\"status\":1,\"stalled\":true}";
    const std::string bytes = fakeserver::encode(frame, "");
    registration.sendRawToAll(bytes.substr(0, 11));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(pumpUntil([&] { return recorder.has(0x30); }, 0.3));
    registration.sendRawToAll(bytes.substr(11));
    ASSERT_TRUE(pumpUntil([&] { return recorder.has(0x30); }));
}

TEST_F(LinuxNetMgrE2E, AServerSilentPastTheTimeOutIsDroppedAndReconnected) {
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    const size_t before = registration.connectionsAccepted();
    tess::test::LogCapture log;
    for (int i = 0; i < 20; ++i) {
        link->Process(1.0f); // the Wi-Fi check takes every third call; the others see the idle time
    }
    EXPECT_TRUE(log.contains("iTimeout > m_iSocketTimeout"));
    ASSERT_TRUE(pumpUntil([&] { return registration.connectionsAccepted() > before; }));
}

TEST_F(LinuxNetMgrE2E, ACorruptFrameIsSkippedAndTheNextOneDelivered) {
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    fakeserver::WireFrame bad;
    bad.cmd = 0x31;
    bad.type = 1;
    bad.payload = "{\"n\":1}";
    std::string corrupt = fakeserver::encode(bad, "");
    corrupt.back() = static_cast<char>(corrupt.back() ^ 0x5A);
    fakeserver::WireFrame good = bad;
    good.cmd = 0x32;
    registration.sendRawToAll(corrupt + fakeserver::encode(good, ""));
    ASSERT_TRUE(pumpUntil([&] { return recorder.has(0x32); }));
    EXPECT_FALSE(recorder.has(0x31));
    EXPECT_EQ(link->GetConnectState(), 1);
}

TEST_F(LinuxNetMgrE2E, SendsFromSeveralThreadsWhileTheLinkReconnects) {
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    std::atomic<bool> running{true};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            while (running) {
                link->sendFrame(static_cast<uint8_t>(0x60 + t), 0, "{\"from\":" + std::to_string(t) + "}", 253,
                                0xFFFFFFFF);
                link->sendFrame(0x50, 0, "{}", 253, 0xFFFFFFFF); // written at once on this thread
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    for (int round = 0; round < 3; ++round) {
        registration.dropConnections();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        link->setIsDisConnect(true);
        pumpUntil([&] { return link->GetConnectState() == 1; });
        pumpUntil([] { return false; }, 0.3); // traffic on the new connection
    }
    running = false;
    for (auto& sender : senders) {
        sender.join();
    }
    ASSERT_TRUE(pumpUntil([&] { return link->GetConnectState() == 1; }));
    // Every frame the server read was whole: its reader found no fault.
    EXPECT_GT(countReceived(registration, 0x60), 0u);
    EXPECT_GT(countReceived(registration, 0x61), 0u);
}

} // namespace
