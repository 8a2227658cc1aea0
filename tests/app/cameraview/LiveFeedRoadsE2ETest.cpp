// One camera stream over each road a live view can be handed it by (the
// server's video connection, the peer-to-peer entry of the network manager,
// the LAN direct link over a loopback socket, and the records handed over
// in memory, as the main link's frames are), into a camera view whose every
// delivery goes on to a video::LiveFeed in one line. Whatever the road, the
// feed must give the players the same packets: every record of the stream,
// in order, with its flags, its key marks, its payload and its time, and
// the same stream header. The stream is packed by the fake back end's
// sender (written apart from the intake), key records and stream runs as
// the camera sends them.
#include "app/account/AccountData.h"
#include "app/common/Globals.h"
#include "app/lan/LanStream.h"
#include "app/lan/LinuxTcpClient.h"
#include "app/net/EventCustonServerFrame.h"
#include "app/net/FrameCommands.h"
#include "app/net/LinuxNetConnect.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/Session.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerFrame.h"
#include "app/video/LiveFeed.h"
#include "engine/base/ByteOrder.h"
#include "engine/base/JoiningThread.h"
#include "engine/base/Scheduler.h"
#include "tests/app/lan/LanTestView.h"
#include "tests/support/fakeserver/FakeLiveStream.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kCamera = 4242; // the LAN link's test view names this camera
const std::string kCameraKey = "0123456789abcdef0123456789abcdef"; // AES-256
constexpr size_t kRelayPrefix = 5;    // kind and camera id
constexpr size_t kRelayKeyPrefix = 9; // kind, camera id and time
constexpr uint8_t kHeaderKind = 1;
constexpr uint8_t kKeyKind = 2;
constexpr uint8_t kRunKind = 3;
constexpr uint32_t kLocalAddress = 1001;

struct Record {
    uint8_t flags = 0;
    uint32_t time = 0;
    std::string payload;
};

// The stream: a key frame each tenth record, sound between pictures,
// payloads of every size from a few bytes to a few hundred, so that the
// runs end inside records and blocks.
std::vector<Record> streamRecords() {
    std::vector<Record> records;
    for (uint32_t i = 0; i < 45; ++i) {
        Record r;
        r.flags = i % 10 == 0 ? fakeserver::LiveClip::kVideoKey
                              : (i % 3 == 2 ? fakeserver::LiveClip::kAudio : fakeserver::LiveClip::kVideo);
        r.time = 90000 + i * 40;
        for (uint32_t b = 0; b < 7 + (i * 37) % 301; ++b) {
            r.payload.push_back(static_cast<char>((i * 131 + b * 7) & 0xFF));
        }
        records.push_back(r);
    }
    return records;
}

// The stream header record: the 589-byte header (big-endian) with its
// picture size, time scale and set-up lengths, then both set-up blocks.
std::string headerRecord() {
    std::string header(kVideoHeaderSize, '\0');
    const auto put16 = [&](size_t at, uint16_t value) {
        header[at] = static_cast<char>(value >> 8);
        header[at + 1] = static_cast<char>(value & 0xFF);
    };
    put16(8, 320);
    put16(10, 240);
    put16(21, 1000);
    put16(23, 6);
    put16(25, 2);
    return header + std::string("\0\0\0\x01sp", 6) + std::string("\x14\x08", 2);
}

// The relay payloads the camera's sender writes for the stream: the header
// (kind 1), then key records (kind 2) and the continuous chain (kind 3).
std::vector<std::string> relayPayloads(const std::vector<Record>& records) {
    fakeserver::RelayPacker packer(kCameraKey, kCamera);
    std::vector<std::string> payloads;
    std::string header(1, static_cast<char>(kHeaderKind));
    tess::bytes::appendU32BE(header, kCamera);
    payloads.push_back(header + headerRecord());
    int keyFrames = 0;
    for (const Record& r : records) {
        // Every other key frame goes as a key record; the rest stay in the chain.
        const bool keyRecord = r.flags == fakeserver::LiveClip::kVideoKey && keyFrames++ % 2 == 0;
        for (std::string& payload : packer.pack(r.flags, r.time, r.payload, keyRecord)) {
            payloads.push_back(std::move(payload));
        }
    }
    // The chain's last blocks go out with the next key record: one more,
    // at a time after the stream, flushes them (and is itself expected).
    for (std::string& payload : packer.pack(fakeserver::LiveClip::kVideoKey, 99000, "end", true)) {
        payloads.push_back(std::move(payload));
    }
    return payloads;
}

uint8_t kindOf(const std::string& payload) { return static_cast<uint8_t>(payload[0]); }

// A camera view whose deliveries go on, each in one line, to its feed, as
// the camera view's do: live, a stream started.
class FeedView : public netlink::CameraViewLink {
public:
    int getCameraId() override { return static_cast<int>(kCamera); }
    void pushVideoPacket(const std::string& data, bool isKey) override { feed.pushVideoPacket(data, isKey, kLive); }
    void pushP2PHeardPacket(const std::string& header) override { (void)feed.takeStreamHeader(header); }
    void pushP2PVideoPacket(const std::string& data, bool isKey) override { pushVideoPacket(data, isKey); }

    static constexpr video::FeedGate kLive{true, true, false};
    video::LiveFeed feed;
};

// The header frame (command 84, kind 1) the video connection and the LAN
// link post on the bus, taken into the feed as the camera view does, heard
// while it lives.
class HeaderFrames {
public:
    HeaderFrames(qel::EventCustonListenerManager& bus, video::LiveFeed& feed)
        : feed(feed), subscription(bus.subscribe(FRAME_CMD_VIDEO_DATA, [this](const netlink::Reply& reply) {
              uint32_t camera = 0;
              if (reply.payload.size() > kRelayPrefix && kindOf(reply.payload) == kHeaderKind &&
                  tess::bytes::readU32BE(reply.payload, 1, &camera) && camera == kCamera) {
                  headers += this->feed.takeStreamHeader(reply.payload.substr(kRelayPrefix)) ? 1 : 0;
              }
          })) {}
    video::LiveFeed& feed;
    int headers = 0;

private:
    netlink::Subscription subscription; // last: ends before the count goes
};

// ----- The roads ----------------------------------------------------------------

struct Road {
    const char* name;
    // Hands the payloads to the view by this road; true when all arrived.
    std::function<bool(FeedView& view, const std::vector<std::string>& payloads)> deliver;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

// In memory: the records as the camera view takes them from a main-link
// frame 84.
bool inMemory(FeedView& view, const std::vector<std::string>& payloads) {
    for (const std::string& payload : payloads) {
        if (kindOf(payload) == kHeaderKind) {
            EXPECT_TRUE(view.feed.takeStreamHeader(payload.substr(kRelayPrefix)));
        } else if (kindOf(payload) == kKeyKind) {
            view.pushVideoPacket(payload.substr(kRelayKeyPrefix), true);
        } else {
            view.pushVideoPacket(payload.substr(kRelayPrefix), false);
        }
    }
    return true;
}

// The server's video connection: its bytes as the socket gives them, in
// uneven chunks, cut into frames and handed on by the connection.
bool videoConnection(FeedView& view, const std::vector<std::string>& payloads) {
    qel::EventCustonListenerManager bus(nullptr);
    HeaderFrames headers(bus, view.feed);
    LinuxNetMgr link(&bus);
    link.setVideoPlayView(&view);
    {
        LinuxNetConnect connection(&link, &bus);
        std::string bytes;
        uint32_t sequence = 1;
        for (const std::string& payload : payloads) {
            const std::string block =
                serverframe::buildInnerBlock({sequence++, 5, kLocalAddress, FRAME_CMD_VIDEO_DATA, 0}, payload);
            bytes += "\xFE" + serverframe::wrapBody(kCryptoNone, block);
        }
        for (size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 7 % 1013 + 1) {
            connection.onSocketData(bytes.substr(at, step));
        }
    }
    link.setVideoPlayView(nullptr);
    bus.update(0.1f);
    return headers.headers == 1;
}

// The peer-to-peer road: the network manager's entry for the peer's live
// records (type, camera id, size, body).
bool peerToPeer(FeedView& view, const std::vector<std::string>& payloads) {
    qel::EventCustonListenerManager bus(nullptr);
    LinuxNetMgr link(&bus);
    link.setVideoPlayView(&view);
    bool handled = true;
    for (const std::string& payload : payloads) {
        const uint8_t kind = kindOf(payload);
        const std::string body = payload.substr(kind == kKeyKind ? kRelayKeyPrefix : kRelayPrefix);
        std::string record(1, static_cast<char>(kind));
        tess::bytes::appendU32BE(record, kCamera);
        tess::bytes::appendU32BE(record, static_cast<uint32_t>(body.size()));
        handled = link.recvP2PFrame(record + body) && handled;
    }
    link.setVideoPlayView(nullptr);
    return handled;
}

// The LAN direct link: the real client against a device on a loopback
// socket that answers "GET_VIDEO" with the header record and the data
// records, as a computer in camera mode does.
bool lanDirectLink(FeedView& view, const std::vector<std::string>& payloads) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server, 1) != 0 || ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "no loopback listener";
        return false;
    }
    std::string stream;
    size_t records = 0;
    for (const std::string& payload : payloads) {
        const uint8_t kind = kindOf(payload);
        if (kind == kHeaderKind) {
            stream += lanstream::buildHeaderRecord(payload.substr(kRelayPrefix));
        } else {
            stream += lanstream::buildDataRecord(kind, payload.substr(kind == kKeyKind ? kRelayKeyPrefix : kRelayPrefix));
            ++records;
        }
    }
    std::atomic<bool> asked{false};
    std::atomic<bool> done{false};
    tess::JoiningThread device;
    device.start([&](const std::atomic<bool>& stop) {
        pollfd waiting{server, POLLIN, 0};
        if (::poll(&waiting, 1, 20000) != 1) {
            return;
        }
        const int peer = ::accept(server, nullptr, nullptr);
        char request[lanstream::kVideoRequestSize];
        size_t got = 0;
        while (peer >= 0 && got < sizeof request) {
            const ssize_t n = ::recv(peer, request + got, sizeof request - got, 0);
            if (n <= 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        asked = got == sizeof request && std::string(request, got) == lanstream::kVideoRequest;
        if (asked) {
            (void)!::send(peer, stream.data(), stream.size(), MSG_NOSIGNAL);
        }
        // The link stays open until the test has what it sent.
        while (!stop && !done) {
            pollfd idle{peer, POLLIN, 0};
            (void)::poll(&idle, 1, 20);
        }
        if (peer >= 0) {
            ::close(peer);
        }
    });

    tess::Scheduler scheduler;
    qel::EventCustonListenerManager bus(nullptr);
    HeaderFrames headers(bus, view.feed);
    LinuxNetMgr link(&bus);
    link.setVideoPlayView(&view);
    bool arrived = false;
    {
        const std::unique_ptr<netlink::Session> linkSession = netlink::makeLinkSession(&link, nullptr, &bus, &scheduler);
        LinuxTcpClient client(linkSession.get(), &bus, &scheduler);
        EXPECT_TRUE(client.init("127.0.0.1", ntohs(address.sin_port)));
        // Each data record queues at most one packet; the last one's chain
        // is flushed by the closing key record.
        arrived = lantest::pumpUntil(
            [&] { return headers.headers == 1 && view.feed.queuedPackets() == streamRecords().size() + 1; },
            [&] {
                scheduler.update(0.0f);
                bus.update(0.1f);
            },
            std::chrono::seconds(20));
        link.setVideoPlayView(nullptr);
        done = true;
    }
    device.join();
    ::close(server);
    EXPECT_TRUE(asked.load()) << "the link asked for the stream";
    EXPECT_GT(records, 0u);
    return arrived;
}

// The account's camera key and the program's own address, for one test.
class LiveFeedKeyed : public ::testing::Test {
protected:
    void SetUp() override {
        savedKey = AccountData::getInstance()->getCameraKey();
        AccountData::getInstance()->setCameraKey(kCameraKey);
        savedAddress = SRCADDRID;
        SRCADDRID = kLocalAddress;
    }
    void TearDown() override {
        AccountData::getInstance()->setCameraKey(savedKey);
        SRCADDRID = savedAddress;
    }
    std::string savedKey;
    uint32_t savedAddress = 0;
};

class LiveFeedRoads : public LiveFeedKeyed, public ::testing::WithParamInterface<Road> {};

TEST_P(LiveFeedRoads, TheFeedGivesEveryRecordInOrderWithItsKeyMarkAndTheHeader) {
    const std::vector<Record> sent = [] {
        std::vector<Record> records = streamRecords();
        records.push_back({fakeserver::LiveClip::kVideoKey, 99000, "end"});
        return records;
    }();
    const std::vector<std::string> payloads = relayPayloads(streamRecords());
    ASSERT_GT(payloads.size(), sent.size() / 2) << "the sender cut the stream into runs";

    FeedView view;
    ASSERT_TRUE(GetParam().deliver(view, payloads)) << "not everything arrived by this road";

    // The header and both set-up blocks, in host order.
    const t_VideoHeader header = view.feed.getVideoHeader();
    EXPECT_EQ(+header.width, 320);
    EXPECT_EQ(+header.height, 240);
    EXPECT_EQ(+header.time_base, 1000);
    EXPECT_EQ(view.feed.videoExtradata(), std::string("\0\0\0\x01sp", 6));
    EXPECT_EQ(view.feed.audioExtradata(), "\x14\x08");

    // Every record, in order; times rebased to the first packet's.
    ASSERT_EQ(view.feed.queuedPackets(), sent.size());
    size_t pictures = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        t_VideoPacket packet = view.feed.getVideoPacket();
        ASSERT_NE(packet.data, nullptr);
        EXPECT_EQ(packet.type, sent[i].flags);
        EXPECT_EQ((packet.type & kVideoPacketKeyFrame) != 0, sent[i].flags == fakeserver::LiveClip::kVideoKey);
        EXPECT_EQ(packet.timestamp, sent[i].time - sent.front().time);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet.data), packet.data_size), sent[i].payload);
        std::free(packet.data);
        pictures += (sent[i].flags & kVideoPacketAudio) == 0 ? 1 : 0;
    }
    EXPECT_EQ(view.feed.getVideoPacket().data_size, 0u) << "nothing more";

    // The pictures handed out are dated by their camera time.
    ASSERT_EQ(view.feed.playedCount(), pictures);
    for (const Record& record : sent) {
        if ((record.flags & kVideoPacketAudio) != 0) {
            continue;
        }
        video::LiveFeed::PlayedPacket played;
        ASSERT_TRUE(view.feed.takePlayed(false, &played));
        EXPECT_EQ(played.time, static_cast<int32_t>(record.time));
        EXPECT_EQ(played.flags, record.flags);
    }
}

// A camera view as it waits for a stream: live, its player not yet
// started. The stream header comes through the bus (the main thread);
// the records after it come on the connection's thread at once, before
// the view has taken the header and started its player.
class WaitingView : public netlink::CameraViewLink {
public:
    int getCameraId() override { return static_cast<int>(kCamera); }
    void pushVideoPacket(const std::string& data, bool isKey) override {
        feed.pushVideoPacket(data, isKey, video::FeedGate{started, true, false});
    }
    void pushP2PHeardPacket(const std::string& header) override { (void)feed.takeStreamHeader(header); }
    void pushP2PVideoPacket(const std::string& data, bool isKey) override { pushVideoPacket(data, isKey); }

    video::LiveFeed feed;
    bool started = false;
};

TEST_F(LiveFeedKeyed, WhatComesAfterTheHeaderBeforeThePlayerStartsIsKept) {
    std::vector<Record> sent = streamRecords();
    sent.push_back({fakeserver::LiveClip::kVideoKey, 99000, "end"});
    const std::vector<std::string> payloads = relayPayloads(streamRecords());
    // The header, then the first key record and its runs come before the
    // view is ready; the rest after.
    size_t early = 0;
    int keys = 0;
    while (early < payloads.size() && !(kindOf(payloads[early]) == kKeyKind && ++keys == 2)) {
        ++early;
    }
    ASSERT_LT(early, payloads.size());

    WaitingView view;
    qel::EventCustonListenerManager bus(nullptr);
    int headers = 0;
    netlink::Subscription header = bus.subscribe(FRAME_CMD_VIDEO_DATA, [&](const netlink::Reply& reply) {
        if (kindOf(reply.payload) != kHeaderKind || !view.feed.takeStreamHeader(reply.payload.substr(kRelayPrefix))) {
            return;
        }
        ++headers;
        // As the camera view starts its player on the header.
        view.feed.resetIV();
        view.feed.openIntake(video::FeedGate{true, true, false});
        view.started = true;
    });
    LinuxNetMgr link(&bus);
    link.setVideoPlayView(&view);
    {
        LinuxNetConnect connection(&link, &bus);
        uint32_t sequence = 1;
        const auto deliver = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const std::string block = serverframe::buildInnerBlock(
                    {sequence++, 5, kLocalAddress, FRAME_CMD_VIDEO_DATA, 0}, payloads[i]);
                connection.onSocketData(serverframe::wrapBody(kCryptoNone, block));
            }
        };
        deliver(0, early);
        EXPECT_EQ(view.feed.queuedPackets(), 0u) << "nothing is queued before the player is ready";
        EXPECT_GT(view.feed.heldBytes(), 0u);
        bus.update(0.1f);
        ASSERT_EQ(headers, 1);
        EXPECT_EQ(view.feed.heldBytes(), 0u);
        deliver(early, payloads.size());
    }
    link.setVideoPlayView(nullptr);

    // Every record from the first key picture on, in order.
    ASSERT_EQ(view.feed.queuedPackets(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        t_VideoPacket packet = view.feed.getVideoPacket();
        ASSERT_NE(packet.data, nullptr);
        EXPECT_EQ(packet.type, sent[i].flags);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet.data), packet.data_size), sent[i].payload);
        std::free(packet.data);
    }
}

TEST(LiveFeedHeld, OnlyTheLastKeyRecordOnIsHeldAndAStopDropsIt) {
    video::LiveFeed feed;
    const video::FeedGate waiting{false, true, false};
    feed.pushVideoPacket(std::string(32, 'r'), false, waiting); // a run without its key record
    EXPECT_EQ(feed.heldBytes(), 0u);
    feed.pushVideoPacket(std::string(48, 'k'), true, waiting);
    feed.pushVideoPacket(std::string(32, 'r'), false, waiting);
    EXPECT_EQ(feed.heldBytes(), 80u);
    feed.pushVideoPacket(std::string(64, 'k'), true, waiting); // a newer picture replaces them
    EXPECT_EQ(feed.heldBytes(), 64u);
    feed.pushVideoPacket(std::string(16, 'r'), false, video::FeedGate{false, false, false}); // not live
    EXPECT_EQ(feed.heldBytes(), 64u);
    feed.pushVideoPacket(std::string(video::LiveFeed::kHeldLimit, 'r'), false, waiting); // past the bound
    EXPECT_EQ(feed.heldBytes(), 0u);
    feed.pushVideoPacket(std::string(48, 'k'), true, waiting);
    feed.closeIntake();
    EXPECT_EQ(feed.heldBytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, LiveFeedRoads,
                         ::testing::Values(Road{"InMemory", inMemory}, Road{"ServerVideoConnection", videoConnection},
                                           Road{"PeerToPeer", peerToPeer}, Road{"LanDirectLink", lanDirectLink}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

} // namespace
