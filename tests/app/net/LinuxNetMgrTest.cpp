// The link stepped by hand, without its threads: connected to a loopback
// listener, frames are queued by sendFrame, written by SendFrame and read
// back raw on the listener's side; received blocks go straight to
// onFrameEvent.
#include "app/net/LinuxNetMgr.h"

#include "app/common/Globals.h"
#include "app/common/QelUtils.h"
#include "app/net/DeviceFrames.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommand.h"
#include "app/net/FrameCommands.h"
#include "app/net/NetHooks.h"
#include "app/platform/AudioController.h"
#include "engine/base/Clock.h"
#include "tests/support/FullSocket.h"
#include "tests/support/LoopbackListener.h"
#include "tests/app/net/NetTestKeys.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingCameraView.h"
#include "tests/support/ScopedRegistration.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class KeyAccount : public netlink::AccountHooks {
public:
    std::string getAESKey() override { return aesKey; }
    std::string getSessionKey() override { return sessionKey; }
    std::string aesKey;
    std::string sessionKey;
};

uint32_t u32At(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<uint8_t>(bytes.at(offset + i));
    }
    return value;
}

// One frame as the wire carries it, cut by hand.
struct WireFrame {
    uint8_t cryptoByte = 0;
    std::string body;
};

std::vector<WireFrame> cutFrames(const std::string& bytes) {
    std::vector<WireFrame> frames;
    size_t at = 0;
    while (at + 6 <= bytes.size() && static_cast<uint8_t>(bytes[at]) == 0xFF) {
        const uint32_t length = u32At(bytes, at + 2);
        if (at + 7 + length > bytes.size()) {
            break;
        }
        frames.push_back({static_cast<uint8_t>(bytes[at + 1]), bytes.substr(at + 6, length)});
        at += 7 + length;
    }
    return frames;
}

class LinuxNetMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(listener.port, 0);
        SRCADDRID = 1001;
        {
            std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
            SERVERRSAKEY.clear();
        }
        netlink::registry().account = &account;
        link = std::make_unique<LinuxNetMgr>(&bus);
    }
    void TearDown() override {
        link.reset();
        SRCADDRID = 0;
    }

    void connect() {
        ASSERT_TRUE(link->Connect("127.0.0.1", listener.port));
        ASSERT_EQ(link->GetConnectState(), 1);
    }

    // Sends through sendFrame2 and gives the number it took, -1 if refused.
    int send(uint8_t cmd, int crypto) {
        int sequence = -1;
        return link->sendFrame2(cmd, 0, "{\"a\":1}", &sequence, crypto, 0xFFFFFFFF) ? sequence : -1;
    }

    std::vector<WireFrame> flushAndRead(size_t expectedBytes) {
        link->SendFrame();
        return cutFrames(listener.read(expectedBytes));
    }

    void deliver(uint8_t cmd, const std::string& payload) {
        link->onFrameEvent(kCryptoNone,
                           serverframe::buildInnerBlock({9, 1, 1001, cmd, 1}, payload));
    }

    tess::test::ScopedRegistration<netlink::NetRegistry> savedHooks{netlink::registry()};
    tess::test::LoopbackListener listener;
    KeyAccount account;
    qel::EventCustonListenerManager bus{nullptr};
    std::unique_ptr<LinuxNetMgr> link;
};

TEST_F(LinuxNetMgrTest, RefusesWhileNotConnectedAndTakesNoNumber) {
    tess::test::LogCapture log;
    EXPECT_FALSE(link->sendFrame(36, 0, "{\"password\":\"pw\"}", 253, 0xFFFFFFFF));
    const std::string line = "sendFrame(" + getCMDName(36) + "," + getCMDType(0) + "):";
    bool found = false;
    for (const std::string& l : log.lines()) {
        if (l.rfind(line, 0) == 0) {
            found = true;
            EXPECT_NE(l.find("   error"), std::string::npos) << l;
            EXPECT_EQ(l.find("pw"), std::string::npos) << "a password reached the log: " << l;
        }
    }
    EXPECT_TRUE(found);

    connect();
    const int first = send(36, 253);
    ASSERT_GE(first, 0);
    link->SetConnectState(2);
    EXPECT_EQ(send(36, 253), -1);
    link->SetConnectState(1);
    EXPECT_EQ(send(36, 253), first + 1);
}

TEST_F(LinuxNetMgrTest, WithoutAddressIdOnlyTheAddressRequestGoesOut) {
    connect();
    SRCADDRID = 0;
    EXPECT_EQ(send(36, 253), -1);
    const int addressRequest = send(2, 253);
    ASSERT_GE(addressRequest, 0);
    EXPECT_EQ(link->queuedFrameCount(), 1u);
    const auto frames = flushAndRead(7 + 18 + 7);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(u32At(frames[0].body, serverframe::kSourceOffset), 0u);
    EXPECT_EQ(u32At(frames[0].body, serverframe::kSequenceOffset), static_cast<uint32_t>(addressRequest));
}

TEST_F(LinuxNetMgrTest, CryptoValuesOtherThanRsaAndAesGoOutPlain) {
    connect();
    std::vector<int> numbers;
    for (int crypto : {0, 1, 253, 7, -1}) {
        numbers.push_back(send(0x24, crypto));
        ASSERT_GE(numbers.back(), 0) << crypto;
    }
    const auto frames = flushAndRead(5 * (7 + 18 + 7));
    ASSERT_EQ(frames.size(), 5u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].cryptoByte, 0xFD);
        EXPECT_EQ(frames[i].body.substr(18), "{\"a\":1}");
        EXPECT_EQ(u32At(frames[i].body, serverframe::kSequenceOffset), static_cast<uint32_t>(numbers[i]));
        EXPECT_EQ(u32At(frames[i].body, serverframe::kSourceOffset), 1001u);
    }
}

TEST_F(LinuxNetMgrTest, MissingKeyRefusesTheFrameAndLeavesAGapInTheNumbers) {
    connect();
    tess::test::LogCapture log;
    const int before = send(0x24, 253);
    EXPECT_FALSE(link->sendFrame(0x24, 0, "{}", 255, 0xFFFFFFFF)); // no server key
    EXPECT_TRUE(log.contains("加密 错误"));
    EXPECT_EQ(send(0x24, 254), -1); // no account key
    EXPECT_TRUE(log.contains("EncodeAES(AccountData::getInstance()->getAESKey(),data2);"));
    EXPECT_EQ(send(0x24, 253), before + 3);
    EXPECT_EQ(link->queuedFrameCount(), 2u);
}

TEST_F(LinuxNetMgrTest, KeysPresentProtectTheBody) {
    connect();
    account.aesKey = nettest::accountKey();
    ASSERT_FALSE(nettest::serverKeys().publicPem.empty());
    {
        std::lock_guard<std::mutex> lock(SERVER_ENDPOINT_LOCK);
        SERVERRSAKEY = nettest::serverKeys().publicPem;
    }
    ASSERT_GE(send(0x24, 255), 0);
    ASSERT_GE(send(0x24, 254), 0);
    const auto frames = flushAndRead((7 + 128) + (7 + 32));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].cryptoByte, 0xFF);
    EXPECT_EQ(frames[0].body.size(), 128u);
    EXPECT_EQ(frames[1].cryptoByte, 0xFE);
    EXPECT_EQ(frames[1].body.size(), 32u); // 25 bytes padded to two blocks
    EXPECT_EQ(frames[1].body.find("{\"a\":1}"), std::string::npos);
}

// The crypto byte a frame travels with, and whether its send leaves a log
// line: requests for a camera device go plain and unlogged, everything
// else as before.
TEST_F(LinuxNetMgrTest, DeviceBoundFramesGoPlainAndNeverReachTheLog) {
    constexpr uint32_t kCamera = 4321;
    constexpr uint32_t kServer = serverframe::kNoDestination;
    struct Case {
        uint8_t cmd;
        uint8_t type;
        uint32_t destination;
        int crypto;
        uint8_t wireByte;
        bool logged;
    };
    const int device = netlink::deviceFrameCrypto();
    const Case cases[] = {
        {FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, kCamera, device, 0xFD, false},
        {FRAME_CMD_CAMERA_PAN_TILT, FRAME_CMD_REQ, kCamera, device, 0xFD, false},
        {FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, kCamera, device, 0xFD, false}, // written at once
        {FRAME_CMD_CAMERA_COMMAND, FRAME_CMD_REQ, kCamera, device, 0xFD, false},
        // The same commands for the server, and a camera's replies, log as before.
        {FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, kServer, kCryptoAES, 0xFE, true},
        {FRAME_CMD_CAMERA_COMMAND, FRAME_CMD_RES, kCamera, kCryptoNone, 0xFD, true},
        {FRAME_CMD_CAMERA_LIST, FRAME_CMD_REQ, kServer, kCryptoAES, 0xFE, true},
        {FRAME_CMD_PLAY_REQUEST, FRAME_CMD_REQ, kServer, kCryptoAES, 0xFE, true},
    };
    EXPECT_EQ(device, kCryptoNone) << "the cameras' firmware reads plain frames only";
    account.aesKey = nettest::accountKey();
    {
        // Refused while the link is down: still no line for a device frame.
        tess::test::LogCapture log;
        EXPECT_FALSE(link->sendFrame(FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, "voice", device, kCamera));
        EXPECT_TRUE(log.lines().empty());
    }
    connect();
    for (const Case& c : cases) {
        const std::string marker = "row-" + std::to_string(c.cmd) + "-" + std::to_string(c.type) + "-" +
                                   std::to_string(c.destination);
        const std::string payload = "{\"is_live\":1,\"note\":\"" + marker + "\"}";
        tess::test::LogCapture log;
        ASSERT_TRUE(link->sendFrame(c.cmd, c.type, payload, c.crypto, c.destination)) << marker;
        link->SendFrame();
        std::string bytes = listener.read(serverframe::heardSize);
        ASSERT_GE(bytes.size(), serverframe::heardSize) << marker;
        const size_t whole = serverframe::kFrameOverhead + u32At(bytes, 2);
        if (bytes.size() < whole) {
            bytes += listener.read(whole - bytes.size());
        }
        const auto frames = cutFrames(bytes);
        ASSERT_EQ(frames.size(), 1u) << marker;
        EXPECT_EQ(frames[0].cryptoByte, c.wireByte) << marker;
        if (c.wireByte == kCryptoNone) {
            EXPECT_EQ(frames[0].body.substr(serverframe::heardSize2), payload) << marker;
            EXPECT_EQ(u32At(frames[0].body, serverframe::kDestinationOffset), c.destination) << marker;
        }
        const std::string named = "sendFrame(" + getCMDName(c.cmd) + "," + getCMDType(c.type) + "):";
        bool lineFound = false;
        bool payloadFound = false;
        for (const std::string& line : log.lines()) {
            lineFound = lineFound || line.rfind(named, 0) == 0;
            payloadFound = payloadFound || line.find(marker) != std::string::npos;
        }
        EXPECT_EQ(lineFound, c.logged) << marker;
        EXPECT_EQ(payloadFound, c.logged) << marker;
    }

    // Received: a viewer's request for this computer as a camera leaves no
    // line either; the camera's reply to this viewer does.
    tess::test::LogCapture log;
    link->onFrameEvent(kCryptoNone, serverframe::buildInnerBlock({9, kCamera, 1001, FRAME_CMD_CAMERA_PAN_TILT,
                                                                  FRAME_CMD_REQ},
                                                                 "{\"direction\":\"pan-secret\"}"));
    EXPECT_TRUE(log.lines().empty());
    link->onFrameEvent(kCryptoNone, serverframe::buildInnerBlock({10, kCamera, 1001, FRAME_CMD_CAMERA_COMMAND,
                                                                  FRAME_CMD_RES},
                                                                 "{\"status\":1}"));
    EXPECT_TRUE(log.contains("OnFrame(" + getCMDName(FRAME_CMD_CAMERA_COMMAND) + ",FRAME_CMD_RES):{\"status\":1}"));
    EXPECT_EQ(bus.queuedCount(), 2u) << "both reach the bus";
}

TEST_F(LinuxNetMgrTest, VideoCommandsWithoutAVideoConnectionAreRefusedSilently) {
    connect();
    const int before = send(0x24, 253);
    tess::test::LogCapture log;
    EXPECT_FALSE(link->sendFrame(0x54, 0, "{}", 253, 0xFFFFFFFF));
    EXPECT_FALSE(link->sendFrame(0x5B, 0, "{}", 253, 0xFFFFFFFF));
    EXPECT_EQ(send(0x54, 253), -1);
    EXPECT_TRUE(log.lines().empty());
    // The second send call keeps 0x5B on this link.
    EXPECT_EQ(send(0x5B, 253), before + 1);
}

// The camera-channel frame is written at once; a write that breaks off
// logs what the write achieved, not a fixed number.
TEST_F(LinuxNetMgrTest, ABrokenImmediateWriteLogsHowFarItGot) {
    connect();
    const int peer = accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    tess::test::LogCapture log;
    // Far more than the two sockets' buffers hold while the peer reads nothing.
    const std::string payload(4 << 20, 'v');
    std::atomic<bool> sent{true};
    std::thread writer([&] {
        int sequence = -1;
        sent = link->sendFrame2(FRAME_CMD_PLAYER_CAMERA_CHANNEL, FRAME_CMD_REQ, payload, &sequence, kCryptoNone,
                                0xFFFFFFFF);
    });
    // Once bytes arrive the write is under way; a reset stops it halfway.
    pollfd readable{peer, POLLIN, 0};
    const bool writing = poll(&readable, 1, 60000) == 1;
    const linger reset{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(peer);
    writer.join();
    ASSERT_TRUE(writing);
    EXPECT_FALSE(sent);
    const std::string prefix = "FRAME_CMD_PLAYER_CAMERA_CHANNEL send error ";
    int reported = 0;
    for (const std::string& line : log.lines()) {
        if (line.rfind(prefix, 0) == 0) {
            reported = std::stoi(line.substr(prefix.size()));
        }
    }
    EXPECT_GT(reported, 0) << "the log names the bytes written before the write broke off";
    EXPECT_LT(reported, static_cast<int>(payload.size()));
    // Half a frame on the stream: the link asks for a reconnect.
    EXPECT_TRUE(link->getIsDisConnect());
}

TEST_F(LinuxNetMgrTest, AnImmediateWriteThatFailsAtOnceLogsMinusOne) {
    connect();
    const int peer = accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    const linger reset{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(peer);
    tess::test::LogCapture log;
    int sequence = -1;
    EXPECT_FALSE(link->sendFrame2(FRAME_CMD_PLAYER_CAMERA_CHANNEL, FRAME_CMD_REQ, "{}", &sequence, kCryptoNone,
                                  0xFFFFFFFF));
    EXPECT_TRUE(log.contains("FRAME_CMD_PLAYER_CAMERA_CHANNEL send error -1"));
    EXPECT_FALSE(link->getIsDisConnect()); // nothing of the frame went out
}

TEST_F(LinuxNetMgrTest, UploadRepliesSetTheRecordAndNeverReachTheBus) {
    FTP_UPLOAD_DATA record;
    record.fileId = 7;
    link->pushUploadFile(&record);
    struct Case {
        const char* payload;
        int status;
    };
    const Case cases[] = {
        {"{\"sequence\":5,\"fileId\":7,\"status\":1}", 0},
        {"{\"fileId\":7,\"status\":1}", 0},
        {"[1,2]", 0},
        {"not json", 0},
        {"{\"sequence\":0,\"fileId\":7,\"status\":1}", 1},
        {"{\"sequence\":0,\"fileId\":7,\"status\":0}", -1},
        {"{\"sequence\":0,\"fileId\":7,\"status\":2}", -1},
    };
    for (const Case& c : cases) {
        deliver(0x43, c.payload);
        EXPECT_EQ(record.status, c.status) << c.payload;
    }
    EXPECT_EQ(bus.queuedCount(), 0u);
    link->removeUploadFile(7);
    EXPECT_EQ(link->getUploadFile(7), nullptr);
}

TEST_F(LinuxNetMgrTest, VideoAndArchiveFramesReachTheBusWithoutALogLine) {
    tess::test::LogCapture log;
    deliver(0x54, "video bytes");
    deliver(0x52, "archive bytes");
    EXPECT_EQ(bus.queuedCount(), 2u);
    EXPECT_TRUE(log.lines().empty());
    deliver(0x24, "{}");
    EXPECT_EQ(bus.queuedCount(), 3u);
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(LinuxNetMgrTest, AcceptedSignInIsMarkedUntilTheNextDisconnect) {
    connect();
    for (uint8_t cmd : {0x10, 0x11, 0x12}) {
        deliver(cmd, "not json");
        EXPECT_FALSE(link->getIsLoginSuccess()) << int(cmd);
        deliver(cmd, "{\"status\":0}");
        EXPECT_FALSE(link->getIsLoginSuccess()) << int(cmd);
    }
    // Refused replies still reach the screens; unparsed ones do not, but
    // the relogin's, which the session manager counts as a refusal.
    EXPECT_EQ(bus.queuedCount(), 4u);
    deliver(0x12, "{\"status\":1}");
    EXPECT_TRUE(link->getIsLoginSuccess());
    ASSERT_GE(send(0x24, 253), 0);
    link->Disconnect();
    EXPECT_FALSE(link->getIsLoginSuccess());
    EXPECT_EQ(link->GetSocket(), -1);
    EXPECT_EQ(link->queuedFrameCount(), 0u);
    EXPECT_EQ(link->getCurrentHost(), "");
    EXPECT_EQ(link->getCurrentPort(), 0u);
    EXPECT_EQ(send(0x24, 253), -1);
}

TEST_F(LinuxNetMgrTest, PortsOutsideTheRangeAreRefused) {
    for (unsigned port : {0u, 65536u, 70000u}) {
        EXPECT_FALSE(link->Connect("127.0.0.1", port)) << port;
    }
    EXPECT_NE(link->GetConnectState(), 1);
}

// A server whose backlog is full: a connect to it waits, its SYN dropped,
// until the filler connection is accepted; the retried SYN (about a second
// after the first) then completes it.
class FullBacklogListener {
public:
    FullBacklogListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(server.port);
        filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (server.port != 0 && filler >= 0 &&
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            port = server.port;
        }
    }
    ~FullBacklogListener() {
        if (filler >= 0) {
            close(filler);
        }
    }
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;

    void makeRoom() { server.peer = accept(server.fd, nullptr, nullptr); }

    tess::test::LoopbackListener server{0};
    int filler = -1;
    uint16_t port = 0;
};

// At start the session manager moves the endpoint from the registration
// server to the saved application server and asks for a reconnect, which
// may come while the link is still connecting to the registration server.
// That connection must not count as the link: every caller would take the
// old server for the new one (the sign-in's dispatch request went to the
// application server, whose error showed in a box). It is dropped as soon
// as made, and the next read connects where the endpoint now points.
TEST_F(LinuxNetMgrTest, AReconnectAskedForWhileConnectingHoldsForTheConnectionMade) {
    SRCADDRID = 0; // no peer-to-peer client on connecting
    FullBacklogListener old;
    ASSERT_NE(old.port, 0);
    setServerEndpoint("127.0.0.1", old.port);
    std::thread mover([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((link->GetConnectState() != netlink::kConnecting || link->getCurrentPort() != old.port) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        setServerEndpoint("127.0.0.1", listener.port);
        link->setIsDisConnect(true);
        old.makeRoom();
    });
    char buffer[64];
    (void)link->__ReadPack(buffer, sizeof buffer);
    mover.join();
    EXPECT_NE(link->GetConnectState(), netlink::kConnected) << "the old server's connection is not the link";
    EXPECT_TRUE(link->CheckIsDisconnect());
    (void)link->__ReadPack(buffer, sizeof buffer);
    EXPECT_EQ(link->GetConnectState(), netlink::kConnected);
    EXPECT_EQ(link->getCurrentPort(), listener.port) << "on the server the endpoint names";
}

using P2PView = tess::test::RecordingCameraView; // camera 7

// A media record: type, camera id, body length (not checked), body.
std::string mediaRecord(uint8_t type, uint32_t cameraId, const std::string& body) {
    return std::string(1, static_cast<char>(type)) + QelUtils::uint32ToNetworkString(cameraId) +
           QelUtils::uint32ToNetworkString(static_cast<uint32_t>(body.size())) + body;
}

TEST_F(LinuxNetMgrTest, PeerToPeerRecordsReachTheCameraViewOfTheirCamera) {
    P2PView view;
    EXPECT_FALSE(link->recvP2PFrame(mediaRecord(3, 7, "x"))); // no view
    link->setVideoPlayView(&view);
    struct Case {
        std::string record;
        bool result;
        const char* handed; // "" when nothing reaches the view
    };
    const Case cases[] = {
        {mediaRecord(3, 7, "x"), true, "frame:x"},
        {mediaRecord(2, 7, "kf"), true, "key:kf"},
        {mediaRecord(1, 7, "hdr"), true, "header:hdr"},
        {mediaRecord(3, 8, "x"), true, ""},   // another camera
        {mediaRecord(5, 7, "x"), true, ""},   // unknown type
        {mediaRecord(3, 7, ""), false, ""},   // 9 bytes: too short
    };
    for (const Case& c : cases) {
        view.clear();
        EXPECT_EQ(link->recvP2PFrame(c.record), c.result) << c.handed;
        EXPECT_EQ(view.peerLog(), std::string(c.handed).empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{c.handed});
    }
    EXPECT_FALSE(link->sendP2PFrame2(1, "data")); // the view's own answer
    link->setVideoPlayView(nullptr);
    EXPECT_EQ(link->getVideoPlayView(), nullptr);
}

class RecordingLan : public netlink::LanUdpLink {
public:
    bool init() override { return ++inits > 0; }
    void disConnect() override { ++disconnects; }
    bool getIsIpv6() override { return true; }
    void sendFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload) override {
        std::lock_guard<std::mutex> lock(mutex);
        sent.push_back(std::to_string(cmd) + "/" + std::to_string(type) + "/" + std::to_string(crypto) + "/" + payload);
    }
    void sendFrame(uint8_t cmd, uint8_t type, uint8_t crypto, const std::string& payload,
                   const std::string& destination) override {
        sendFrame(cmd, type, crypto, payload + "@" + destination);
    }
    std::atomic<int> inits{0};
    std::atomic<int> disconnects{0};
    std::mutex mutex;
    std::vector<std::string> sent;
};

TEST(LinuxNetMgrLan, TheDiscoverySocketIsMadeAtStartAndFollowsTheLinksAddressFamily) {
    qel::EventCustonListenerManager bus{nullptr};
    {
        LinuxNetMgr withoutLan(&bus);
        withoutLan.sendUDPFrame(1, 0, 0xFD, "{}"); // no socket object: nothing happens
    }
    RecordingLan* made = nullptr;
    tess::test::ScopedRegistration savedHooks(netlink::registry());
    netlink::registry().lanUdpFactory = [&] {
        auto lan = std::make_unique<RecordingLan>();
        made = lan.get();
        return lan;
    };
    tess::test::LoopbackListener listener;
    setServerEndpoint("127.0.0.1", listener.port);
    {
        LinuxNetMgr link(&bus);
        ASSERT_TRUE(link.init());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->inits.load(), 1);
        link.sendUDPFrame(0x21, 0, 0xFD, "{\"a\":1}");
        link.sendUDPFrame(0x22, 1, 0xFE, "{}", "192.168.1.20");
        {
            std::lock_guard<std::mutex> lock(made->mutex);
            EXPECT_EQ(made->sent, (std::vector<std::string>{"33/0/253/{\"a\":1}", "34/1/254/{}@192.168.1.20"}));
        }
        // The link came up over IPv4 while the socket says IPv6: reopened.
        for (int i = 0; i < 100 && made->disconnects.load() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(made->disconnects.load(), 1);
    }
    setServerEndpoint("", 0);
}

class CountingFtpControl : public netlink::FtpControlHooks {
public:
    void checkFtpConnect() override { ++passes; }
    std::atomic<int> passes{0};
};

TEST(LinuxNetMgrFtpControl, TheReceiverCheckRunsOnceASecondWhileTheLinkRuns) {
    CountingFtpControl control;
    tess::test::ScopedRegistration savedHooks(netlink::registry());
    netlink::registry().ftpControl = &control;
    qel::EventCustonListenerManager bus{nullptr};
    {
        LinuxNetMgr link(&bus);
        ASSERT_TRUE(link.init());
        EXPECT_TRUE(link.IsRunning3());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(control.passes.load(), 2); // at start and a second later
        link.stopThreads();
        EXPECT_FALSE(link.IsRunning3());
        const int stopped = control.passes.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        EXPECT_EQ(control.passes.load(), stopped);
    }
}

} // namespace

// The program's end while the sender's pass is writing to a server that
// stopped reading: the write under way learns of the end's budget and gives
// up by it, so the end's own writes follow within it too.
TEST_F(LinuxNetMgrTest, TheEndCutsAWriteUnderWayOnTheSenderToItsBudget) {
    ASSERT_TRUE(tess::test::takeLittle(listener.fd));
    connect();
    (void)listener.read(0);
    ASSERT_TRUE(tess::test::fillUntilFull(link->GetSocket()));
    const std::string payload = "{\"pad\":\"" + std::string(16384, 'p') + "\"}";
    ASSERT_TRUE(link->sendFrame(FRAME_CMD_CAMERA_LIST, FRAME_CMD_REQ, payload, kCryptoNone, 0xFFFFFFFF));
    ASSERT_TRUE(link->sendFrame(FRAME_CMD_HUB_LIST, FRAME_CMD_REQ, payload, kCryptoNone, 0xFFFFFFFF));
    tess::test::LogCapture log;
    const auto began = std::chrono::steady_clock::now();
    std::atomic<bool> passEnded{false};
    std::thread sender([&] {
        (void)link->SendFrame(); // the sender thread's pass
        passEnded = true;
    });
    // The pass has taken the batch and writes it.
    ASSERT_TRUE(tess::test::waitUntil([&] { return link->queuedFrameCount() == 0; }));
    link->writeFramesAtOnce();
    EXPECT_FALSE(link->sendFrame(FRAME_CMD_USER_DEVICE_LIST, FRAME_CMD_REQ, payload, kCryptoNone, 0xFFFFFFFF))
        << "written at once now, and the socket takes nothing";
    sender.join();
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_TRUE(passEnded);
    EXPECT_LT(took, std::chrono::milliseconds(LinuxNetMgr::kEndWriteBudgetMs + 3000))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_TRUE(log.contains("LinuxNetMgr::SendFrame() Timeout "));
    EXPECT_TRUE(log.contains("sendFrame(" + getCMDName(FRAME_CMD_USER_DEVICE_LIST) +
                             ",FRAME_CMD_REQ): not written before the link ends"));
}

// Signed in on the application server: a command the server sends under the
// account's key is not taken in the clear (anyone on the path could send
// it); under the key, or a command that travels in the clear, it is.
TEST_F(LinuxNetMgrTest, OnTheApplicationServerAProtectedCommandInTheClearIsNotTaken) {
    const uint16_t registrationPort = REGISTER_SERVERR_PORT;
    REGISTER_SERVERR_PORT = 1; // the listener is an application server
    connect();
    account.sessionKey = "session";
    account.aesKey = std::string(16, '\x5a');
    auto inTheClear = [&](uint8_t cmd) {
        link->onFrameEvent(kCryptoNone, serverframe::buildInnerBlock({9, 1, 1001, cmd, 1}, "{\"status\":1}"));
    };
    tess::test::LogCapture log;
    inTheClear(FRAME_CMD_CAMERA_LIST);
    inTheClear(FRAME_CMD_USER_RELOGIN);
    inTheClear(FRAME_CMD_ZWAVE_PUSH); // a hub's value push, which the server sends under the key
    EXPECT_EQ(bus.queuedCount(), 0u);
    EXPECT_TRUE(log.contains(
        "OnFrame(FRAME_CMD_UNKNOW(0x90),FRAME_CMD_RES): in the clear, but the server sends it under the account's key; not taken"));
    EXPECT_TRUE(log.contains(
        "OnFrame(FRAME_CMD_CAMERA_LIST,FRAME_CMD_RES): in the clear, but the server sends it under the account's key; not taken"));
    link->onFrameEvent(kCryptoAES,
                       serverframe::buildInnerBlock({9, 1, 1001, FRAME_CMD_CAMERA_LIST, 1}, "{\"status\":1}"));
    inTheClear(FRAME_CMD_CAMERA_EDIT);
    inTheClear(FRAME_CMD_GET_SERVER_KEY);
    link->onFrameEvent(kCryptoAES,
                       serverframe::buildInnerBlock({10, 1, 1001, FRAME_CMD_ZWAVE_PUSH, 0}, "{\"type\":2}"));
    inTheClear(FRAME_CMD_SECURITY_STATUS_BROADCAST); // an alarm panel's
    inTheClear(FRAME_CMD_ARCHIVE);                   // a recording list, however the service sends it
    EXPECT_EQ(bus.queuedCount(), 6u);
    account.sessionKey.clear();
    inTheClear(FRAME_CMD_USER_LOGIN);
    EXPECT_EQ(bus.queuedCount(), 7u) << "before the session the sign-in's reply is taken as it comes";
    REGISTER_SERVERR_PORT = registrationPort;
}

// A flood of frames refused in the clear (anyone on the path may send them
// as fast as the link reads) leaves one line a command a second, counting
// what came between, not a line a frame.
TEST_F(LinuxNetMgrTest, FramesRefusedInTheClearAreNotedOnceASecondACommand) {
    const uint16_t registrationPort = REGISTER_SERVERR_PORT;
    REGISTER_SERVERR_PORT = 1; // the listener is an application server
    connect();
    account.sessionKey = "session";
    tess::Clock::setManual(1800000000LL * 1000000LL, 0);
    const std::string refused = "in the clear, but the server sends it under the account's key; not taken";
    const std::string push = "OnFrame(" + getCMDName(FRAME_CMD_ZWAVE_PUSH) + ",FRAME_CMD_REQ): " + refused;
    const std::string list = "OnFrame(FRAME_CMD_CAMERA_LIST,FRAME_CMD_RES): " + refused;
    auto inTheClear = [&](uint8_t cmd, uint8_t type, int frames) {
        for (int i = 0; i < frames; ++i) {
            link->onFrameEvent(kCryptoNone, serverframe::buildInnerBlock({9, 1, 1001, cmd, type}, "{\"type\":2}"));
        }
    };
    auto linesWith = [](const tess::test::LogCapture& log, const std::string& part) {
        size_t count = 0;
        for (const std::string& line : log.lines()) {
            count += line.find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    };
    tess::test::LogCapture log;
    inTheClear(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, 1000);
    inTheClear(FRAME_CMD_CAMERA_LIST, FRAME_CMD_RES, 1); // another command has its own line
    EXPECT_EQ(linesWith(log, refused), 2u);
    EXPECT_TRUE(log.contains(push));
    EXPECT_TRUE(log.contains(list));
    tess::Clock::advance(static_cast<int64_t>(LinuxNetMgr::kDiscardLogInterval * 1e6));
    inTheClear(FRAME_CMD_ZWAVE_PUSH, FRAME_CMD_REQ, 1);
    EXPECT_EQ(linesWith(log, refused), 3u);
    EXPECT_TRUE(log.contains(push + " (999 more such frames since the last note)"));
    EXPECT_EQ(bus.queuedCount(), 0u) << "none taken";
    tess::Clock::useSystem();
    REGISTER_SERVERR_PORT = registrationPort;
}

// A payload past the bounds of a parsed frame (values, nesting) is logged
// and dropped before anything parses it, also behind a comment, a
// recording list's too; a stream record holds no JSON to measure.
TEST_F(LinuxNetMgrTest, AFramePastTheBoundsOfAPayloadIsNotTaken) {
    std::string huge = "[";
    for (int i = 0; i < 600000; ++i) {
        huge += i ? ",0" : "0";
    }
    huge += "]";
    tess::test::LogCapture log;
    deliver(FRAME_CMD_CAMERA_LIST, huge);
    deliver(FRAME_CMD_CAMERA_LIST, std::string(100, '[') + std::string(100, ']'));
    deliver(FRAME_CMD_CAMERA_LIST, "/**/" + huge); // received text holds no comment
    deliver(FRAME_CMD_ARCHIVE, huge);
    EXPECT_EQ(bus.queuedCount(), 0u);
    EXPECT_TRUE(log.contains("OnFrame(FRAME_CMD_CAMERA_LIST,FRAME_CMD_RES): " + std::to_string(huge.size()) +
                             " bytes holding more than 500000 values or 64 levels of nesting; not taken"));
    deliver(FRAME_CMD_VIDEO_DATA, std::string(100, '['));
    deliver(FRAME_CMD_CAMERA_LIST, R"({"status":1,"list":[]})");
    deliver(FRAME_CMD_CAMERA_LIST, R"({"status":1,"url":"http://host/*x*/"})");
    EXPECT_EQ(bus.queuedCount(), 3u);
}

// A viewer's request for a camera (a device command with a destination)
// is measured as every other frame is, in every mode: it is read as JSON by
// whoever listens. A talk-back sound is bytes, at most its marker and one
// packet of the speaker's record.
TEST_F(LinuxNetMgrTest, ADevicesFramePastItsBoundsIsNotTaken) {
    static_assert(netlink::kMaxTalkBackPayload == 1 + AudioController::kMaxPacketBytes,
                  "a sound's marker and one packet of the speaker's record");
    std::string fourMebibytes = "[1";
    while (fourMebibytes.size() + 3 < serverframe::kMaxBodyLength - serverframe::heardSize2) {
        fourMebibytes += ",1";
    }
    fourMebibytes += "]";
    const std::string tooDeep = std::string(100, '[') + std::string(100, ']');
    const std::string sound = "\x01" + std::string(netlink::kMaxTalkBackPayload - 1, '\x5b'); // '[' by the byte
    const std::string values = "more than 500000 values or 64 levels of nesting; not taken";
    const std::string tooLong = "more than a sound packet of 8193; not taken";
    const struct Case {
        uint8_t cmd;
        uint8_t type;
        uint32_t destination;
        std::string payload;
        const char* refusal; // the log's words, null when taken
    } cases[] = {
        {FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, 2001, fourMebibytes, values.c_str()},
        {FRAME_CMD_CAMERA_PAN_TILT, FRAME_CMD_REQ, 2001, fourMebibytes, values.c_str()},
        {FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, 2001, fourMebibytes, tooLong.c_str()},
        {FRAME_CMD_CAMERA_COMMAND, FRAME_CMD_REQ, 2001, fourMebibytes, values.c_str()},
        {FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, 2001, tooDeep, values.c_str()},
        {FRAME_CMD_CAMERA_COMMAND, FRAME_CMD_REQ, 2001, "/**/{\"command\":1}", values.c_str()},
        {FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, 2001, tooDeep, values.c_str()}, // read as JSON by the bus
        {FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, 2001, sound + "\x5b", tooLong.c_str()},
        // What the devices are sent.
        {FRAME_CMD_CAMERA_EDIT, FRAME_CMD_REQ, 2001,
         R"({"cameraId":7,"name":"Door","parameters":"{\"is_live\":1}","addr_id":2001,"rtsp_port":554})", nullptr},
        {FRAME_CMD_CAMERA_PAN_TILT, FRAME_CMD_REQ, 2001, R"({"cameraId":7,"direction":2})", nullptr},
        {FRAME_CMD_CAMERA_COMMAND, FRAME_CMD_REQ, 2001, R"({"command":5,"ssid":"home","password":"pw"})", nullptr},
        {FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, 2001, sound, nullptr},
        {FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, 2001, "\x02", nullptr},
        {FRAME_CMD_PLAYER_SOUND, FRAME_CMD_REQ, 2001, "", nullptr},
        // The talk reply is no sound: measured as JSON alone.
        {FRAME_CMD_PLAYER_SOUND, FRAME_CMD_RES, 2001, R"({"status":1})" + std::string(9000, ' '), nullptr},
        {FRAME_CMD_PLAYER_SOUND, FRAME_CMD_RES, 2001, fourMebibytes, values.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cmd) + "," + std::to_string(c.type) + ": " + c.payload.substr(0, 40) +
                     " (" + std::to_string(c.payload.size()) + " bytes)");
        const size_t before = bus.queuedCount();
        tess::test::LogCapture log;
        link->onFrameEvent(kCryptoNone, serverframe::buildInnerBlock({9, 1, c.destination, c.cmd, c.type}, c.payload));
        EXPECT_EQ(bus.queuedCount() - before, c.refusal != nullptr ? 0u : 1u);
        if (c.refusal != nullptr) {
            EXPECT_TRUE(log.contains("OnFrame(" + getCMDName(c.cmd) + "," + getCMDType(c.type) +
                                     "): " + std::to_string(c.payload.size()) + " bytes" +
                                     (c.refusal == values ? " holding " : ", ") + c.refusal))
                << c.refusal;
        }
    }
}

// A storage reply is measured by its JSON text alone: the length byte
// before it may read as '/', '[' or '{', and the binary data after it hold
// any bytes.
TEST_F(LinuxNetMgrTest, AStorageReplyIsTakenWhateverItsLengthByteAndDataHold) {
    const std::string binary = std::string("\x9c/\x00]*,0,0", 10) + std::string(4000, ',');
    for (const uint8_t cmd : {FRAME_CMD_PLAYER_CAMERA_CHANNEL, FRAME_CMD_RECORD_REPLY}) {
        for (const size_t length : {47, 91, 123}) {
            MYJson::Value json;
            json["command"] = 4;
            json["fileName"] = std::string(length - 28, 'c'); // 28 bytes without it, the line feed included
            const std::string text = QelUtils::getFastString(json);
            ASSERT_EQ(text.size(), length);
            deliver(cmd, std::string(1, static_cast<char>(length)) + text + binary);
        }
    }
    EXPECT_EQ(bus.queuedCount(), 6u);
}

// Back from longer than the background limit on a pane the rule names: the
// link is dropped and the silent re-login page opens; a re-login page that
// shows Try Again (its hold on the relogins) stays as it is instead, since
// a page opened over it would end its attempt once more, with a second box.
namespace {

class PaneShell : public netlink::ShellHooks {
public:
    std::string getCurPartName() override { return "Home"; }
    void GotoReloginScene() override { ++pagesOpened; }
    int pagesOpened = 0;
};

struct ForegroundCase {
    const char* name;
    bool atTryAgain; // the re-login page holds the relogins at its Try Again view
    int pagesOpened;
};

class ForegroundTest : public LinuxNetMgrTest, public ::testing::WithParamInterface<ForegroundCase> {};

TEST_P(ForegroundTest, AfterTheBackgroundLimitTheReloginRuleLeavesAPageAtTryAgain) {
    connect();
    PaneShell shell;
    netlink::registry().shell = &shell;
    link->holdReloginsForPage(GetParam().atTryAgain);
    tess::test::LogCapture log;
    UTIME_ENTER_BACKGROUND = tess::Clock::wallNow().seconds - (LinuxNetMgr::kBackgroundLimit + 1);
    link->checkNetworkStatus();
    UTIME_ENTER_BACKGROUND = 0;
    EXPECT_EQ(shell.pagesOpened, GetParam().pagesOpened);
    EXPECT_EQ(log.contains("LinuxNetMgr: the re-login page waits for Try Again; it stays"), GetParam().atTryAgain);
    EXPECT_EQ(link->GetConnectState(), netlink::kDisconnected) << "the link is dropped all the same";
}

INSTANTIATE_TEST_SUITE_P(Pages, ForegroundTest,
                         ::testing::Values(ForegroundCase{"OnTheHomePage", false, 1},
                                           ForegroundCase{"AtTheReloginPagesTryAgain", true, 0}),
                         [](const ::testing::TestParamInfo<ForegroundCase>& info) { return info.param.name; });

} // namespace
