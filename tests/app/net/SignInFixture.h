// The link and the session manager against the fake back end on loopback:
// a registration server and an application server, each a FakeBackend,
// with the account store and the screens played by small doubles. The
// fixture drives the main thread (scheduler, bus, the link's tick) and
// signs in the way the sign-in screens do.
#pragma once

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/common/Utils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerChangeMgr.h"
#include "engine/base/Scheduler.h"
#include "engine/base/UserDefault.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeBackend.h"
#include "tests/support/fakeserver/FakeWire.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace nettest {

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
    std::string getSocketId() override { return locked([&] { return socketId; }); }
    void setSocketId(const std::string& id) override { locked([&] { socketId = id; return 0; }); }

    std::mutex mutex;
    std::string aesKey = std::string("0123456789abcdef");
    std::string sessionKey;
    std::string socketId;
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

inline size_t countReceived(const fakeserver::FakeBackend& server, uint8_t cmd) {
    size_t count = 0;
    for (const auto& frame : server.received()) {
        count += frame.cmd == cmd ? 1 : 0;
    }
    return count;
}

class SignInFixture : public ::testing::Test {
protected:
    void SetUp() override {
        application.shareAccountWith(registration);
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
        netlink::registry().account = accountHooks();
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
        SRCADDRID = 0;
    }

    // The account hooks the link is made with: the test account, or one a
    // fixture puts in front of it.
    virtual netlink::AccountHooks* accountHooks() { return &account; }

    // Runs the main thread (scheduler, bus, the link's periodic check) until
    // the condition holds or ten seconds pass.
    bool pumpUntil(const std::function<bool()>& condition, double seconds = 10) {
        const auto deadline =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
        return tess::test::waitUntil(condition, deadline, [this] {
            scheduler.update(0.02f);
            link->Process(0.02f);
        }, std::chrono::milliseconds(20));
    }

    // The sign-in page's road, request for request: the dispatch request
    // (command 5, RSA) on the registration server; on its reply the switch
    // to the application server it names and the login request (17, RSA)
    // with a fresh AES key as its token; on the login reply what the
    // account store keeps of the session. The replies are handled on the
    // main thread as the bus hands them out, as the page's reply routine
    // does; a relogin reply after a reconnect refreshes the session too.
    void signIn(const std::string& email = "user@example.com", const std::string& password = "secret") {
        ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
        EXPECT_EQ(SRCADDRID.load(), expectedAddressId);
        recorder.onFrame = [this](const EventCustonServerFrame& frame) { onReply(frame); };
        MYJson::Value dispatch(MYJson::objectValue);
        dispatch["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
        dispatch["email"] = email;
        dispatch["password"] = password;
        session->sendFrame(5, 0, QelUtils::getFastString(dispatch), 255, 0xFFFFFFFF);
        ASSERT_TRUE(pumpUntil([&] { return link->getIsLoginSuccess() && !account.getSessionKey().empty(); }));
        EXPECT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_READY);
        EXPECT_EQ(account.getCurMode(), signInMode);
    }

    void onReply(const EventCustonServerFrame& frame) {
        if (frame.getType() != 1) {
            return;
        }
        const MYJson::Value reply = QelUtils::getJsonFromString(frame.getPayload());
        if (frame.getCmd() == 5 && reply["status"].asInt() == 1 && reply.isMember("serverInfo")) {
            const std::string email = reply["email"].asString();
            const std::string password = reply["password"].asString();
            if (email.empty() || password.empty()) {
                return;
            }
            session->changeServer(reply["serverInfo"]["server_ip"].asString(),
                                  reply["serverInfo"]["server_port"].asUInt() & 0xFFFF);
            emailLogin(email, password);
        } else if ((frame.getCmd() == 17 || frame.getCmd() == 18) && reply["status"].asInt() == 1) {
            account.setSessionKey("session");
            account.setCurMode(reply["mode"].asInt());
            account.setSocketId(reply["socketId"].asString());
        }
    }

    void emailLogin(const std::string& email, const std::string& password) {
        const std::string key = QelUtils::getRandKey(16);
        MYJson::Value login(MYJson::objectValue);
        login["publicKey"] = QelUtils::UserGetStringForKey("publicKey");
        login["email"] = email;
        login["password"] = password;
        login["timezone"] = Utils::getTimeZone();
        login["mode"] = signInMode;
        login["token"] = QelUtils::aToHexString(key);
        account.setAESKey(key);
        session->sendFrame(17, 0, MYJson::FastWriter().write(login), 255, 0xFFFFFFFF);
    }

    tess::test::TempHome home;
    tess::test::ScopedRegistration<netlink::NetRegistry> savedHooks{netlink::registry()};
    fakeserver::FakeBackend registration;
    fakeserver::FakeBackend application;
    TestAccount account;
    tess::Scheduler scheduler;
    qel::EventCustonListenerManager bus{&scheduler};
    FrameRecorder recorder;
    int signInMode = 1; // 1 viewer, 2 camera, 3 hub
    uint32_t expectedAddressId = 1001; // the scripted account's
    std::unique_ptr<LinuxNetMgr> link;
    std::unique_ptr<ServerChangeMgr> session;
};

} // namespace nettest
