// The video connection stepped by hand, without its threads: the receive
// step connects to a loopback listener (SERVERIP and SERVERPORT point at
// it), frames written are read back raw on the listener's side, and
// received inner blocks go straight to onFrameEvent.
#include "app/net/LinuxNetConnect.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommand.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/PayloadBounds.h"
#include "tests/support/LoopbackListener.h"
#include "tests/app/net/NetTestKeys.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingCameraView.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

namespace {

class SessionAccount : public netlink::AccountHooks {
public:
    std::string getAESKey() override { return aesKey; }
    std::string getSessionKey() override { return sessionKey; }
    std::string getSocketId() override { return socketId; }
    int getContactNbr() override { return 42; }
    int getCurMode() override { return mode; }
    std::string aesKey;
    std::string sessionKey;
    std::string socketId;
    int mode = 0;
};

using RecordingView = tess::test::RecordingCameraView; // camera 7

class BusRecorder : public qel::EventCustomDelegate {
public:
    void onServerFrameEvent(EventCustonServerFrame* frame) override { frames.push_back(*frame); }
    std::vector<EventCustonServerFrame> frames;
};

// Lines written with a trailing line break of their own are matched by
// their text.
bool hasLine(const tess::test::LogCapture& log, const std::string& text) {
    for (const std::string& line : log.lines()) {
        if (line.rfind(text, 0) == 0 && line.find_first_not_of('\n', text.size()) == std::string::npos) {
            return true;
        }
    }
    return false;
}

uint32_t u32At(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<uint8_t>(bytes.at(offset + i));
    }
    return value;
}

// A 0x54 payload: sub-type, camera id, then `rest` bytes of filler.
std::string videoPayload(uint8_t subType, uint32_t cameraId, size_t totalSize) {
    std::string payload(1, static_cast<char>(subType));
    payload += QelUtils::uint32ToNetworkString(cameraId);
    for (size_t i = payload.size(); i < totalSize; ++i) {
        payload += static_cast<char>(i);
    }
    return payload.substr(0, totalSize);
}

class LinuxNetConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(listener.port, 0);
        SRCADDRID = 1001;
        setServerEndpoint("127.0.0.1", listener.port);
        netlink::registry().account = &account;
        owner = std::make_unique<LinuxNetMgr>(&bus);
        connection = std::make_unique<LinuxNetConnect>(owner.get(), &bus);
        bus.addEventCustonListener(&recorder);
    }
    void TearDown() override {
        connection.reset();
        owner.reset();
        setServerEndpoint("", 0);
        SRCADDRID = 0;
    }

    // The receive step connects (to SERVERIP:SERVERPORT, the listener),
    // marks the connection and reads the byte the listener greets it with.
    void connectByReceiveStep(tess::test::LoopbackListener& server) {
        std::thread greeter([&] {
            server.peer = accept(server.fd, nullptr, nullptr);
            (void)!::send(server.peer, "\xFE", 1, MSG_NOSIGNAL);
        });
        char buffer[64];
        const int n = connection->__ReadPack(buffer, sizeof buffer);
        greeter.join();
        EXPECT_EQ(n, 1);
        ASSERT_EQ(connection->GetConnectState(), 1);
    }

    // A new connection, connected by its receive step to `server`.
    void connectAfresh(tess::test::LoopbackListener& server) {
        connection = std::make_unique<LinuxNetConnect>(owner.get(), &bus);
        setServerEndpoint("127.0.0.1", server.port);
        connectByReceiveStep(server);
    }

    // A refused viewer login as the bus hands it on: one stream reply
    // (0x53) with the answer's header and `payload`.
    static void expectRefusalPosted(const std::vector<EventCustonServerFrame>& posted, const std::string& payload) {
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].getCmd(), 0x53);
        EXPECT_EQ(posted[0].getType(), 1);
        EXPECT_EQ(posted[0].getSeq(), 9u);
        EXPECT_EQ(posted[0].getSrc(), 5u);
        EXPECT_EQ(posted[0].getDst(), 1001u);
        EXPECT_EQ(posted[0].getPayload(), payload);
        EXPECT_EQ(posted[0].getCry(), EventCustonServerFrame::CRYPTO_NONE);
    }

    // One more receive step, with a keep-alive byte waiting so the read
    // does not wait out its time.
    int step() {
        (void)!::send(listener.peer, "\xFE", 1, MSG_NOSIGNAL);
        char buffer[64];
        return connection->__ReadPack(buffer, sizeof buffer);
    }

    void deliver(uint8_t cmd, uint8_t type, const std::string& payload) {
        connection->onFrameEvent(serverframe::buildInnerBlock({9, 5, 1001, cmd, type}, payload));
    }

    std::vector<EventCustonServerFrame> drainBus() {
        recorder.frames.clear();
        bus.update(0.1f);
        return recorder.frames;
    }

    tess::test::ScopedRegistration<netlink::NetRegistry> savedHooks{netlink::registry()};
    tess::test::LoopbackListener listener;
    SessionAccount account;
    qel::EventCustonListenerManager bus{nullptr};
    BusRecorder recorder;
    std::unique_ptr<LinuxNetMgr> owner;
    std::unique_ptr<LinuxNetConnect> connection;
};

TEST(LinuxNetConnectSequence, CountsFromOneAndWrapsPastTheLimit) {
    struct Case {
        uint32_t current;
        uint32_t next;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {99999999, 100000000}, {100000000, 1}, {0xFFFFFFFF, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(LinuxNetConnect::nextSequence(c.current), c.next) << c.current;
    }
}

TEST_F(LinuxNetConnectTest, RefusesToSendUntilTheReceiveStepMarksItConnected) {
    tess::test::LogCapture log;
    EXPECT_FALSE(connection->sendFrame(0x54, 0, "{}", 253, 1));
    const std::string name = getCMDName(0x54) + "," + getCMDType(0);
    EXPECT_TRUE(hasLine(log, "LinuxNetConnect::sendFrame error (" + name + ") m_socket:-1 m_nConnectState:0"));
    // Connected at the socket level, but the receive step has not yet
    // marked it: still connecting.
    ASSERT_TRUE(connection->Connect("127.0.0.1", listener.port));
    EXPECT_EQ(connection->GetConnectState(), 3);
    log.clear();
    EXPECT_FALSE(connection->sendFrame(0x54, 0, "{}", 253, 1));
    bool sawState3 = false;
    for (const std::string& line : log.lines()) {
        sawState3 = sawState3 || line.find("m_nConnectState:3") != std::string::npos;
    }
    EXPECT_TRUE(sawState3);
}

TEST_F(LinuxNetConnectTest, FramesAreNumberedFromOneAndAFailedProtectionUsesANumber) {
    connectByReceiveStep(listener);
    tess::test::LogCapture log;
    EXPECT_TRUE(connection->sendFrame(0x54, 0, "abc", 253, 77));
    EXPECT_FALSE(connection->sendFrame(0x54, 0, "abc", 254, 77)); // no account key
    EXPECT_TRUE(log.contains("EncodeAES(AccountData::getInstance()->getAESKey(),data2);"));
    account.aesKey = nettest::accountKey();
    EXPECT_TRUE(connection->sendFrame(0x54, 0, "abc", 254, 77));
    EXPECT_TRUE(connection->sendFrame(0x54, 1, "abcdefg", 0, 77));

    const std::string bytes = listener.read((7 + 21) + (7 + 32) + (7 + 25));
    ASSERT_EQ(bytes.size(), (7u + 21) + (7 + 32) + (7 + 25));
    // Plain: the sequence number and the header are readable.
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFD);
    EXPECT_EQ(u32At(bytes, 6 + serverframe::kSequenceOffset), 1u);
    EXPECT_EQ(u32At(bytes, 6 + serverframe::kSourceOffset), 1001u);
    EXPECT_EQ(u32At(bytes, 6 + serverframe::kDestinationOffset), 77u);
    // AES: 21 bytes padded to 32.
    EXPECT_EQ(static_cast<uint8_t>(bytes[28 + 1]), 0xFE);
    EXPECT_EQ(u32At(bytes, 28 + 2), 32u);
    // The refused frame took number 2, the AES one 3, so this is 4.
    const size_t third = 28 + 39;
    EXPECT_EQ(static_cast<uint8_t>(bytes[third + 1]), 0xFD);
    EXPECT_EQ(u32At(bytes, third + 6 + serverframe::kSequenceOffset), 4u);
}

TEST_F(LinuxNetConnectTest, LoginWaitsForTheSessionAndTheServerKeyAndMasksTheToken) {
    account.aesKey = nettest::accountKey();
    tess::test::LogCapture log;
    connectByReceiveStep(listener); // no session: no login
    // A session without the server key: the login waits, and is tried again
    // before the next read.
    account.sessionKey = "session";
    account.socketId = "socket-1";
    account.mode = 1;
    EXPECT_EQ(step(), 1);
    EXPECT_TRUE(log.contains("LinuxNetConnect: no server key yet, the login waits"));
    ASSERT_FALSE(nettest::serverKeys().publicPem.empty());
    setServerRsaKey(nettest::serverKeys().publicPem);
    EXPECT_EQ(step(), 1);
    // Sent once: later steps do not send it again before an answer.
    EXPECT_EQ(step(), 1);

    const std::string bytes = listener.read(1000);
    ASSERT_EQ(bytes.size(), 7u + 128);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFF);
    bool logged = false;
    for (const std::string& line : log.lines()) {
        if (line.rfind("LinuxNetConnect::sendFrame(" + getCMDName(0x5B), 0) == 0) {
            logged = true;
            EXPECT_EQ(line.find(QelUtils::aToHexString(account.aesKey)), std::string::npos) << line;
            EXPECT_NE(line.find("socket-1"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(logged);
    EXPECT_FALSE(connection->IsLoginSuccess());
}

TEST_F(LinuxNetConnectTest, LoginAnswersSetTheFlagOrDisconnect) {
    struct Case {
        uint8_t cmd;
        uint8_t type;
        const char* payload;
        bool accepted;
        bool postsRefusal; // a refused viewer login reaches the bus as 0x53
        bool disconnects;
    };
    const Case cases[] = {
        {0x5A, 1, "{\"status\":1}", true, false, false},
        {0x5B, 1, "{\"status\":1}", true, false, false},
        {0x5A, 1, "{\"status\":0}", false, false, true},
        {0x5B, 1, "{\"status\":2}", false, true, true},
        {0x5B, 1, "{\"status\":\"1\"}", false, true, true},
        {0x5B, 1, "not json", false, true, true},
        {0x5A, 1, "[1]", false, false, true},
        {0x5A, 0, "{\"status\":0}", false, false, false},
        {0x5B, 0, "{\"status\":1}", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cmd) + " " + std::to_string(c.type) + " " + c.payload);
        tess::test::LoopbackListener server;
        connectAfresh(server);
        deliver(c.cmd, c.type, c.payload);
        EXPECT_EQ(connection->IsLoginSuccess(), c.accepted);
        EXPECT_EQ(connection->GetConnectState(), c.disconnects ? 2 : 1);
        EXPECT_EQ(connection->GetIsStop(), c.disconnects);
        const auto posted = drainBus();
        if (c.postsRefusal) {
            expectRefusalPosted(posted, c.payload);
        } else {
            EXPECT_TRUE(posted.empty());
        }
    }
}

// A login answer is read on the receive thread: one past the bounds of a
// payload is never read, so it is refused at once as an answer that is no
// JSON object, even when it begins with an accepting "status". A refused
// viewer login reaches the camera view's stream replies as always, with
// none of the answer's bytes.
TEST_F(LinuxNetConnectTest, ALoginAnswerPastTheBoundsOfAPayloadIsARefusal) {
    std::string many = "{\"status\":1,\"list\":[0";
    for (size_t i = 0; i < netlink::kMaxPayloadValues; ++i) {
        many += ",0";
    }
    many += "]}";
    const std::string deep = "{\"status\":1,\"a\":" + std::string(netlink::kMaxPayloadDepth, '[') +
                             std::string(netlink::kMaxPayloadDepth, ']') + "}";
    struct Case {
        uint8_t cmd;
        const std::string* payload;
        bool postsRefusal;
    };
    const Case cases[] = {{0x5A, &many, false}, {0x5B, &many, true}, {0x5B, &deep, true}};
    std::vector<std::pair<int, bool>> heard; // "status", an object
    const netlink::Subscription streamReplies =
        bus.subscribe(0x53, 1, [&heard](const netlink::Reply& reply) {
            heard.emplace_back(reply.status, reply.json.isObject());
        });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cmd) + " of " + std::to_string(c.payload->size()) + " bytes");
        heard.clear();
        tess::test::LoopbackListener server;
        connectAfresh(server);
        tess::test::LogCapture log;
        deliver(c.cmd, 1, *c.payload);
        EXPECT_FALSE(connection->IsLoginSuccess());
        EXPECT_EQ(connection->GetConnectState(), 2);
        EXPECT_TRUE(connection->GetIsStop());
        EXPECT_TRUE(log.contains("LinuxNetConnect::OnFrame(" + getCMDName(c.cmd) + "," + getCMDType(1) + "): " +
                                 std::to_string(c.payload->size()) +
                                 " bytes past the bounds of a payload; read as a refusal"));
        const auto posted = drainBus();
        if (c.postsRefusal) {
            expectRefusalPosted(posted, "");
            EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{0, false}}));
        } else {
            EXPECT_TRUE(posted.empty());
        }
    }
}

TEST_F(LinuxNetConnectTest, VideoGoesToTheCameraViewOfItsCamera) {
    RecordingView view;
    struct Case {
        const char* what;
        std::string payload;
        bool viewRegistered;
        int packetSize; // -1: nothing handed to the view
        bool isKey;
        bool toBus;
    };
    const Case cases[] = {
        {"key packet", videoPayload(2, 7, 100), true, 91, true, false},
        {"other packet", videoPayload(3, 7, 100), true, 95, false, false},
        {"stream header", videoPayload(1, 7, 100), true, -1, false, true},
        {"another camera", videoPayload(2, 8, 100), true, -1, false, false},
        {"no camera view", videoPayload(3, 7, 100), false, -1, false, false},
        {"key packet of 7 bytes", videoPayload(2, 7, 7), true, -1, false, false},
        {"4 bytes", videoPayload(3, 7, 4), true, -1, false, false},
        {"key packet of exactly 9 bytes", videoPayload(2, 7, 9), true, 0, true, false},
        {"unknown sub-type", videoPayload(9, 7, 100), true, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.clear();
        owner->setVideoPlayView(c.viewRegistered ? &view : nullptr);
        deliver(0x54, 0, c.payload);
        const auto packets = view.taken();
        if (c.packetSize >= 0) {
            ASSERT_EQ(packets.size(), 1u);
            EXPECT_EQ(packets[0].bytes, c.payload.substr(c.payload.size() - static_cast<size_t>(c.packetSize)));
            EXPECT_EQ(packets[0].isKey, c.isKey);
        } else {
            EXPECT_TRUE(packets.empty());
        }
        const auto posted = drainBus();
        ASSERT_EQ(posted.size(), c.toBus ? 1u : 0u);
        if (c.toBus) {
            EXPECT_EQ(posted[0].getCmd(), 0x54);
            EXPECT_EQ(posted[0].getPayload(), c.payload);
            EXPECT_EQ(posted[0].getCry(), EventCustonServerFrame::CRYPTO_NONE);
        }
    }
    owner->setVideoPlayView(nullptr);
}

TEST_F(LinuxNetConnectTest, RecordedVideoRepliesReachTheBusAndOtherFramesDoNot) {
    deliver(0x5D, 1, "{\"list\":[]}");
    deliver(0x5D, 0, "{\"list\":[]}");
    deliver(0x24, 1, "{\"status\":1}");
    const auto posted = drainBus();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].getCmd(), 0x5D);
    EXPECT_EQ(posted[0].getPayload(), "{\"list\":[]}");
}

TEST_F(LinuxNetConnectTest, ReceivedStreamIsCutIntoFramesAcrossChunks) {
    RecordingView view;
    owner->setVideoPlayView(&view);
    const std::string block = serverframe::buildInnerBlock({1, 2, 3, 0x54, 0}, videoPayload(3, 7, 40));
    const std::string frame = serverframe::wrapBody(kCryptoNone, block);
    const std::string stream = "\xFE" + frame + "\xFE\xFE" + frame;
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        view.clear();
        connection->onSocketData(stream.substr(0, cut));
        connection->onSocketData(stream.substr(cut));
        EXPECT_EQ(view.taken().size(), 2u) << "cut at " << cut;
    }
    owner->setVideoPlayView(nullptr);
}

TEST_F(LinuxNetConnectTest, KeepAliveLeavesAboveFourSecondsWhileTheSocketIsOpen) {
    connection->Process(10.0f); // no socket: the timer stands still
    ASSERT_TRUE(connection->Connect("127.0.0.1", listener.port));
    connection->SendKeepaliveRpt();
    EXPECT_EQ(listener.read(1).size(), 0u);
    connection->Process(4.0f);
    connection->SendKeepaliveRpt(); // exactly 4.0 s: not yet
    EXPECT_EQ(listener.read(1).size(), 0u);
    connection->Process(0.1f);
    connection->SendKeepaliveRpt();
    connection->SendKeepaliveRpt(); // the timer went back to 0
    EXPECT_EQ(listener.read(2), "\xFE");
}

TEST_F(LinuxNetConnectTest, IdleTimeOutFiresAtTwentyOneWholeSeconds) {
    connectByReceiveStep(listener);
    char buffer[64];
    tess::test::LogCapture log;
    for (int i = 0; i < 209; ++i) {
        connection->Process(0.1f);
    }
    EXPECT_FALSE(log.contains("LinuxNetConnect socket timeout"));
    EXPECT_EQ(connection->GetConnectState(), 1);
    connection->Process(0.15f);
    EXPECT_TRUE(log.contains("LinuxNetConnect socket timeout"));
    EXPECT_TRUE(log.contains("LinuxNetConnect::Disconnect start"));
    EXPECT_TRUE(log.contains("LinuxNetConnect::Disconnect OK"));
    EXPECT_EQ(connection->GetConnectState(), 2);
    EXPECT_TRUE(connection->GetIsStop());
    EXPECT_EQ(connection->getSocketId(), -1);
    // Stopped: the receive step neither connects nor reads until start.
    EXPECT_EQ(connection->__ReadPack(buffer, sizeof buffer), 0);
    EXPECT_EQ(connection->getSocketId(), -1);
}

TEST_F(LinuxNetConnectTest, TheServerClosingEndsTheConnectionAtOnce) {
    connectByReceiveStep(listener);
    char buffer[64];
    close(listener.peer);
    listener.peer = -1;
    EXPECT_EQ(connection->__ReadPack(buffer, sizeof buffer), 0);
    EXPECT_EQ(connection->GetConnectState(), 2);
    EXPECT_TRUE(connection->GetIsStop());
    EXPECT_EQ(connection->getSocketId(), -1);
}

TEST_F(LinuxNetConnectTest, DisconnectWithoutASocketOnlyLogs) {
    tess::test::LogCapture log;
    connection->stop();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"LinuxNetConnect::Disconnect start"});
    EXPECT_FALSE(connection->GetIsStop());
    EXPECT_EQ(connection->GetConnectState(), 0);
}

TEST_F(LinuxNetConnectTest, RefusedPortsAndUnknownHostsDoNotConnect) {
    tess::test::LogCapture log;
    for (unsigned port : {0u, 65536u}) {
        EXPECT_FALSE(connection->Connect("127.0.0.1", port)) << port;
    }
    EXPECT_FALSE(connection->Connect("no-such-host.invalid", listener.port));
    EXPECT_TRUE(log.contains("getaddrinfo != 0"));
    EXPECT_NE(connection->GetConnectState(), 1);
    // A port nobody listens on: the attempt fails and the connection stops.
    tess::test::LoopbackListener closed;
    const uint16_t deadPort = closed.port;
    close(closed.fd);
    closed.fd = -1;
    EXPECT_FALSE(connection->Connect("127.0.0.1", deadPort));
    EXPECT_EQ(connection->GetConnectState(), 2);
    EXPECT_TRUE(connection->GetIsStop());
}

// With its threads: init leaves it idle, start connects, a stop from this
// thread ends the traffic at once and the receive thread closes the socket,
// and the next start connects again.
TEST_F(LinuxNetConnectTest, StartConnectsStopClosesOnTheReceiveThreadAndStartAgainReconnects) {
    auto waitFor = [](const std::function<bool()>& condition) {
        for (int i = 0; i < 150 && !condition(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    };
    auto acceptWithin = [&](int milliseconds) {
        pollfd readable{listener.fd, POLLIN, 0};
        return poll(&readable, 1, milliseconds) > 0 ? accept(listener.fd, nullptr, nullptr) : -1;
    };
    ASSERT_TRUE(connection->init());
    EXPECT_TRUE(connection->IsRunning());
    EXPECT_TRUE(connection->IsRunning2());
    EXPECT_EQ(acceptWithin(1200), -1); // stopped: no attempt
    EXPECT_EQ(connection->GetConnectState(), 0);

    connection->start();
    const int first = acceptWithin(2000);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(waitFor([&] { return connection->GetConnectState() == 1; }));

    connection->stop();
    EXPECT_EQ(connection->GetConnectState(), 2);
    EXPECT_TRUE(connection->GetIsStop());
    EXPECT_TRUE(waitFor([&] { return connection->getSocketId() == -1; }));
    char byte = 0;
    EXPECT_EQ(recv(first, &byte, 1, 0), 0); // the server side sees the end
    close(first);
    EXPECT_EQ(acceptWithin(1200), -1); // stays stopped

    connection->start();
    const int second = acceptWithin(2000);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(waitFor([&] { return connection->GetConnectState() == 1; }));
    close(second);
    // The server closing its side ends the connection without a time-out.
    EXPECT_TRUE(waitFor([&] { return connection->GetConnectState() == 2 && connection->getSocketId() == -1; }));
}

} // namespace
