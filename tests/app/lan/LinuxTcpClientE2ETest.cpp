// The direct video link against a stand-in for camera mode's local video
// server (python3, records encrypted with openssl), on loopback ports of
// the test's choosing.
#include "app/common/Crypto.h"
#include "app/lan/LinuxTcpClient.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/Session.h"
#include "engine/base/Scheduler.h"
#include "tests/app/lan/LanTestView.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>

namespace {

const std::string kKeyHex = "00112233445566778899aabbccddeeff";

std::string unhex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The value after "<label> " on the device's output line, or "".
std::string field(const std::string& output, const std::string& label) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(label + " ", 0) == 0) {
            return line.substr(label.size() + 1);
        }
    }
    return "";
}

std::vector<lantest::Packet> recordsSent(const std::string& output) {
    std::vector<lantest::Packet> records;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string label;
        int type = 0;
        std::string body;
        if (words >> label >> type && label == "record") {
            words >> body;
            records.push_back({unhex(body), type == 2});
        }
    }
    return records;
}

class LinuxTcpClientTest : public ::testing::Test {
protected:
    LinuxTcpClientTest() : bus(nullptr), link(&bus) { link.setVideoPlayView(&view); }
    ~LinuxTcpClientTest() override { link.setVideoPlayView(nullptr); }

    // Starts the stand-in device and returns its port.
    int startDevice(const std::string& mode) {
        const bool started = device.start({"/usr/bin/python3", tess::test::inputPath("app/lan", "lan_video_device.py"),
                                           mode, kKeyHex},
                                          tess::test::artifactPath(std::to_string(getpid()) + "-lan-video-device-" + mode + ".log"));
        EXPECT_TRUE(started);
        EXPECT_TRUE(device.waitFor("port ")) << device.output();
        EXPECT_TRUE(device.waitFor("\n")) << device.output();
        return std::stoi(field(device.output(), "port"));
    }

    std::unique_ptr<LinuxTcpClient> openLink(int port, const std::string& host = "127.0.0.1") {
        auto client = std::make_unique<LinuxTcpClient>(linkSession.get(), &bus, &scheduler);
        EXPECT_TRUE(client->init(host, port));
        return client;
    }

    // Runs the main-thread queue and the bus until the condition holds.
    bool pumpUntil(const std::function<bool()>& condition, std::chrono::seconds deadline = std::chrono::seconds(20)) {
        return lantest::pumpUntil(condition, [this] {
            scheduler.update(0.0f);
            bus.update(0.1f);
        }, deadline);
    }

    tess::Scheduler scheduler;
    qel::EventCustonListenerManager bus;
    LinuxNetMgr link;
    std::unique_ptr<netlink::Session> linkSession = netlink::makeLinkSession(&link, nullptr, &bus, &scheduler);
    lantest::RecordingView view;
    lantest::RecordingFrames frames{bus};
    tess::test::ProgramRunner device;
};

TEST_F(LinuxTcpClientTest, AskForTheStreamThenPostTheHeaderAndHandEachRecordToTheView) {
    const int port = startDevice("stream");
    auto client = openLink(port);
    ASSERT_TRUE(device.waitFor("sent")) << device.output();
    const std::vector<lantest::Packet> sent = recordsSent(device.output());
    ASSERT_EQ(sent.size(), 6u);
    ASSERT_TRUE(view.waitForPackets(sent.size())) << device.output();
    EXPECT_EQ(field(device.output(), "request"), "4745545f564944454f"); // exactly "GET_VIDEO"

    ASSERT_TRUE(pumpUntil([&] { return frames.count() == 1; }));
    const lantest::Frame header = frames.all().front();
    EXPECT_EQ(header.command, 84);
    EXPECT_EQ(header.type, 1);
    EXPECT_EQ(header.crypto, 0xFD);
    EXPECT_EQ(header.sequence, 0u);
    EXPECT_EQ(header.source, 0u);
    EXPECT_EQ(header.destination, 0u);
    EXPECT_EQ(header.payload, std::string("\x01\x00\x00\x10\x92", 5) + unhex(field(device.output(), "header")));

    // Types 2 are the key records; 3, 0 and 255 are not. Bodies as sent.
    const std::vector<lantest::Packet> received = view.packets();
    ASSERT_EQ(received.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(received[i].bytes, sent[i].bytes) << i;
        EXPECT_EQ(received[i].isKey, sent[i].isKey) << i;
    }
    // A key record opens with the device's packet record under a fresh chain.
    unsigned char iv[16] = {};
    const std::string plain = DecodeCBCAES(unhex(kKeyHex), received[0].bytes, iv);
    EXPECT_EQ(plain.substr(0, 9), std::string("\x82\x00\x00\x00\x00\x00\x00\x00\x28", 9));
    EXPECT_EQ(plain.substr(9, 8), "KEYFRAME");

    // The view stopping the link hands nothing over.
    client->Disconnect();
    EXPECT_TRUE(device.waitFor("viewer closed")) << device.output();
    client.reset();
    scheduler.update(0.0f);
    EXPECT_EQ(view.fallbacks(), 0);
}

TEST_F(LinuxTcpClientTest, ARefusedPortHandsTheViewToTheRelayOnceOnTheMainThread) {
    tess::test::LogCapture log;
    const uint16_t port = tess::test::freePort();
    ASSERT_NE(port, 0);
    auto client = openLink(port);
    ASSERT_TRUE(pumpUntil([&] { return view.fallbacks() == 1; }));
    EXPECT_TRUE(view.fallbacksOnThread(std::this_thread::get_id()));
    EXPECT_EQ(client->GetConnectState(), LinuxTcpClient::kDisconnected);
    client.reset();
    scheduler.update(0.0f);
    EXPECT_EQ(view.fallbacks(), 1);
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ConnectIpv4 connect error"), 1);
}

TEST_F(LinuxTcpClientTest, ADeviceThatClosesHandsTheViewToTheRelayOnce) {
    tess::test::LogCapture log;
    auto client = openLink(startDevice("close"));
    ASSERT_TRUE(pumpUntil([&] { return view.fallbacks() == 1; })) << device.output();
    EXPECT_TRUE(log.contains("nErr < 0 : 0"));
    EXPECT_EQ(frames.count(), 0u);
    client.reset();
    scheduler.update(0.0f);
    EXPECT_EQ(view.fallbacks(), 1);
}

TEST_F(LinuxTcpClientTest, ARecordPastTheLimitEndsTheLink) {
    auto client = openLink(startDevice("oversized"));
    ASSERT_TRUE(pumpUntil([&] { return view.fallbacks() == 1 && frames.count() == 1; })) << device.output();
    EXPECT_TRUE(device.waitFor("viewer closed")) << device.output();
    EXPECT_TRUE(view.packets().empty());
}

TEST_F(LinuxTcpClientTest, DeletingTheLinkDuringAStalledConnectReturnsAtOnce) {
    // A listener whose backlog is full leaves further connects unanswered.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    auto client = openLink(ntohs(address.sin_port));
    ASSERT_TRUE(pumpUntil([&] { return client->GetConnectState() == LinuxTcpClient::kConnecting; }));
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    scheduler.update(0.0f);
    EXPECT_EQ(view.fallbacks(), 0); // the view itself ended it
    for (int fd : fillers) {
        close(fd);
    }
    close(listener);
}

TEST_F(LinuxTcpClientTest, AHostNameIsTriedAddressByAddressInTheResolversOrder) {
    // "localhost" gives what /etc/hosts lists (127.0.0.1, and ::1 where it
    // is listed); the device listens on 127.0.0.1 only, so an IPv6 attempt,
    // when the resolver puts one first, fails and the IPv4 one connects.
    tess::test::LogCapture log;
    auto client = openLink(startDevice("stream"), "localhost");
    ASSERT_TRUE(device.waitFor("sent")) << device.output();
    EXPECT_TRUE(view.waitForPackets(6));
    EXPECT_FALSE(log.contains("ConnectIpv4 connect error"));
    client.reset();
    scheduler.update(0.0f);
    EXPECT_EQ(view.fallbacks(), 0);
}

TEST_F(LinuxTcpClientTest, WithoutAViewTheRecordsAreCutAndDropped) {
    link.setVideoPlayView(nullptr);
    auto client = openLink(startDevice("stream-close"));
    // The device closes behind its stream: once the link sees the end it
    // has cut every byte before it.
    ASSERT_TRUE(pumpUntil([&] { return client->GetConnectState() == LinuxTcpClient::kDisconnected; }));
    // The hand-over was queued before the link read as disconnected: it runs
    // now, while no view is registered.
    scheduler.update(0.0f);
    link.setVideoPlayView(&view);
    client.reset();
    bus.update(0.1f);
    scheduler.update(0.0f);
    EXPECT_EQ(frames.count(), 0u);
    EXPECT_TRUE(view.packets().empty());
    EXPECT_EQ(view.fallbacks(), 0); // the hand-over ran while no view was registered: nobody is told
}

} // namespace
