// The link and the session manager against the fake back end on loopback:
// a registration server and an application server, each a FakeBackend.
#include "tests/app/net/SignInFixture.h"

#include "app/net/DeviceFrames.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace {

using nettest::countReceived;
class LinuxNetMgrE2E : public nettest::SignInFixture {
protected:
    // How one of the big frames fares: refused at the link, or taken as the
    // bytes it is and never read as JSON (a stream record).
    enum class Fate { Refused, TakenUnread };
    // Sends from `server` a notice, ten frames of 4 MiB (`address` gives
    // each its command, type, ids and crypto byte, and says how it fares)
    // and another notice, all at once.
    void expectTenBigFramesAndTheNoticesAroundThemRead(fakeserver::FakeBackend& server,
                                                      const std::function<Fate(int, fakeserver::WireFrame&)>& address);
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

TEST_F(LinuxNetMgrE2E, AReloginAnswerOfAConnectionLeftBeforeItIsTakenSignsNothingIn) {
    signIn();
    account.setCurMode(1);
    const size_t before = recorder.frames.size();
    application.dropConnections();
    // The link reconnects and signs in again on its own; its answer waits
    // on the bus while the session moves to the registration server.
    ASSERT_TRUE(tess::test::waitUntil([&] {
        return countReceived(application, 18) == 1 && link->getIsLoginSuccess() && bus.queuedCount() > 0;
    }));
    session->changeRegisterServer();
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    EXPECT_EQ(link->getCurrentPort(), registration.port());
    EXPECT_FALSE(link->getIsLoginSuccess());
    for (size_t i = before; i < recorder.frames.size(); ++i) {
        EXPECT_NE(recorder.frames[i].getCmd(), 18) << "the answer of the connection left was taken";
    }
    EXPECT_EQ(account.locked([&] { return account.relogins; }), 0);

    // The sign-in that follows on the next connection is taken as always.
    session->changeServer("127.0.0.1", static_cast<uint16_t>(application.port()));
    session->sendFrame(18, 0, LinuxNetMgr::reloginPayload(), 255, 0xFFFFFFFF);
    ASSERT_TRUE(pumpUntil([&] { return account.locked([&] { return account.relogins; }) == 1; }));
    EXPECT_TRUE(link->getIsLoginSuccess());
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
    registration.setKeepAliveInterval(std::chrono::milliseconds(0)); // silent: not even the keep-alive byte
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

// Frames of 4 MiB, the most a frame may carry, each holding more values
// than a payload may: read to their end and refused one by one, or taken
// unread, and the notices before and behind them arrive whole and in order.
void LinuxNetMgrE2E::expectTenBigFramesAndTheNoticesAroundThemRead(
    fakeserver::FakeBackend& server, const std::function<Fate(int, fakeserver::WireFrame&)>& address) {
    std::string values = "[1";
    while (values.size() + 3 < serverframe::kMaxBodyLength - serverframe::heardSize2 - 16) {
        values += ",1";
    }
    values += "]"; // under the key the padding takes the last block
    fakeserver::WireFrame first;
    first.cmd = 0x33;
    first.type = 1;
    first.payload = "{\"n\":\"first\"}";
    fakeserver::WireFrame behind = first;
    behind.cmd = 0x32;
    behind.payload = "{\"n\":\"behind the big ones\",\"status\":1}";
    std::string stream = fakeserver::encode(first, "");
    std::vector<uint8_t> refusedOnes;
    std::vector<uint8_t> takenOnes;
    for (int i = 0; i < 10; ++i) {
        fakeserver::WireFrame big;
        big.payload = values;
        (address(i, big) == Fate::Refused ? refusedOnes : takenOnes).push_back(big.cmd);
        const std::string bigFrame = fakeserver::encode(big, account.getAESKey());
        ASSERT_GE(bigFrame.size(), serverframe::kMaxBodyLength - 32 + serverframe::kFrameOverhead);
        ASSERT_LE(bigFrame.size(), serverframe::kMaxBodyLength + serverframe::kFrameOverhead);
        stream += bigFrame;
    }
    stream += fakeserver::encode(behind, "");
    // What a reader of the command is handed: no JSON read from the bytes.
    std::vector<std::pair<bool, size_t>> handed; // JSON read, payload size
    std::vector<netlink::Subscription> readers;
    for (const uint8_t cmd : std::set<uint8_t>(takenOnes.begin(), takenOnes.end())) {
        readers.push_back(bus.subscribe(cmd, [&handed](const netlink::Reply& reply) {
            handed.emplace_back(!reply.json.isNull(), reply.payload.size());
        }));
    }
    tess::test::LogCapture log;
    server.sendRawToAll(stream);
    ASSERT_TRUE(pumpUntil([&] { return recorder.has(0x32); }, 120));
    for (const uint8_t cmd : refusedOnes) {
        EXPECT_FALSE(recorder.has(cmd)) << int(cmd);
    }
    size_t refused = 0;
    for (const std::string& line : log.lines()) {
        refused += line.find("; not taken") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(refused, refusedOnes.size());
    std::vector<int> order;
    size_t taken = 0;
    for (const auto& frame : recorder.frames) {
        if (frame.getCmd() == 0x33 || frame.getCmd() == 0x32) {
            order.push_back(frame.getCmd());
        }
        if (frame.getCmd() == 0x32) {
            EXPECT_EQ(frame.getPayload(), behind.payload);
        }
        if (std::find(takenOnes.begin(), takenOnes.end(), frame.getCmd()) != takenOnes.end()) {
            ++taken;
            EXPECT_EQ(frame.getPayload(), values) << "taken whole";
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0x33, 0x32}));
    EXPECT_EQ(taken, takenOnes.size());
    const std::vector<std::pair<bool, size_t>> unread(takenOnes.size(), {false, values.size()});
    EXPECT_EQ(handed, unread) << "a stream record's bytes are not read as JSON";
    EXPECT_EQ(link->GetConnectState(), 1);
}

TEST_F(LinuxNetMgrE2E, TheNoticeBehindTenRefusedFourMebibyteNoticesIsReadWholeAndInOrder) {
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    expectTenBigFramesAndTheNoticesAroundThemRead(registration, [](int, fakeserver::WireFrame& big) {
        big.cmd = 0x31;
        big.type = 1;
        return Fate::Refused;
    });
}

// A viewer's requests for a camera in the clear, each of the device
// commands in turn: a talk-back sound is refused for its size, the others
// for their values.
TEST_F(LinuxNetMgrE2E, TheNoticeBehindTenRefusedFourMebibyteDeviceFramesIsReadWholeAndInOrder) {
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    expectTenBigFramesAndTheNoticesAroundThemRead(registration, [](int i, fakeserver::WireFrame& big) {
        big.cmd = netlink::kDeviceCommands[i % std::size(netlink::kDeviceCommands)];
        big.type = FRAME_CMD_REQ;
        big.src = 1001;
        big.dst = 2001;
        return Fate::Refused;
    });
}

// Signed in, on the application server: stream records and recording
// lists, in the clear and under the key, as requests for a device, as
// answers and as requests to no one. A recording list is refused for its
// values, in the clear as under the key; a stream record is taken as the
// bytes it is.
TEST_F(LinuxNetMgrE2E, TheNoticeBehindTenFourMebibyteStreamRecordsAndRecordingListsIsReadWholeAndInOrder) {
    signIn();
    recorder.onFrame = nullptr; // the sign-in's replies are read; these are not replies to it
    expectTenBigFramesAndTheNoticesAroundThemRead(application, [](int i, fakeserver::WireFrame& big) {
        big.cmd = i % 2 == 0 ? FRAME_CMD_VIDEO_DATA : FRAME_CMD_ARCHIVE;
        big.crypto = (i / 2) % 2 == 0 ? kCryptoNone : kCryptoAES;
        big.type = i % 3 == 0 ? FRAME_CMD_REQ : FRAME_CMD_RES;
        big.src = 1002;
        big.dst = i % 3 == 1 ? serverframe::kNoDestination : 2001;
        return big.cmd == FRAME_CMD_VIDEO_DATA ? Fate::TakenUnread : Fate::Refused;
    });
}

// Signed in, on the application server: a recording list reaches the
// screens that listen for it whether the service sends it in the clear or
// under the account's key.
TEST_F(LinuxNetMgrE2E, ARecordingListInTheClearReachesItsSubscribersOnceSignedIn) {
    signIn();
    ASSERT_FALSE(account.getSessionKey().empty());
    recorder.onFrame = nullptr; // the sign-in's replies are read; these are not replies to it
    std::vector<std::string> heard;
    const netlink::Subscription reader = bus.subscribe(FRAME_CMD_ARCHIVE, FRAME_CMD_RES,
                                                       [&heard](const netlink::Reply& reply) {
        heard.push_back(reply.json["tag"].asString());
    });
    tess::test::LogCapture log;
    std::string stream;
    for (const uint8_t crypto : {kCryptoNone, kCryptoAES}) {
        fakeserver::WireFrame list;
        list.crypto = crypto;
        list.cmd = FRAME_CMD_ARCHIVE;
        list.type = FRAME_CMD_RES;
        list.payload = std::string(R"({"status":1,"tag":")") + (crypto == kCryptoNone ? "clear" : "key") +
                       R"(","data":{"Items":[{"start":1,"end":2}]}})";
        stream += fakeserver::encode(list, account.getAESKey());
    }
    application.sendRawToAll(stream);
    ASSERT_TRUE(pumpUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"clear", "key"}));
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("not taken"), std::string::npos) << line;
    }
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
    EXPECT_EQ(registration.streamFaults(), 0u);
    EXPECT_GT(countReceived(registration, 0x60), 0u);
    EXPECT_GT(countReceived(registration, 0x61), 0u);
}

TEST_F(LinuxNetMgrE2E, AnUnknownAccountOrAWrongPasswordGivesNoSession) {
    ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    recorder.onFrame = [this](const EventCustonServerFrame& frame) { onReply(frame); };
    struct Case {
        const char* email;
        const char* password;
        uint8_t refusedCommand; // the reply that says no
    };
    const Case cases[] = {
        {"nobody@example.com", "secret", 5},
        {"user@example.com", "wrong", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        recorder.frames.clear();
        MYJson::Value dispatch(MYJson::objectValue);
        dispatch["email"] = c.email;
        dispatch["password"] = c.password;
        session->sendFrame(5, 0, QelUtils::getFastString(dispatch), 255, 0xFFFFFFFF);
        ASSERT_TRUE(pumpUntil([&] { return recorder.has(c.refusedCommand); }));
        for (const auto& frame : recorder.frames) {
            if (frame.getCmd() == c.refusedCommand) {
                EXPECT_EQ(QelUtils::getJsonFromString(frame.getPayload())["status"].asInt(), 0);
            }
        }
        EXPECT_FALSE(link->getIsLoginSuccess());
        EXPECT_TRUE(account.getSessionKey().empty());
    }
    // The unknown account never left the registration server.
    EXPECT_EQ(countReceived(application, 5), 0u);
    EXPECT_EQ(countReceived(application, 17), 1u);
}

} // namespace
