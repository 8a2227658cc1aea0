// The camera view's direct link to a device of the service, on the real
// page in the desktop window: a stand-in for camera mode's local video
// server (a thread of the test on port 18080 of a loopback address of its
// own) answers "GET_VIDEO" with the stream header of a clip made by
// gst-launch and the clip's packets as the device sends them (each key
// frame a record encrypted by itself, the rest one CBC chain cut into
// runs). The page starts its player from that header and takes the stream
// through its intake; a device that accepts but stays silent for 5 s
// hands the page to the relay. Each test runs in a network namespace of
// its own: a program elsewhere on the machine that listens on port 18080
// of every address (camera mode's video server, in another test run) would
// keep the stand-in from binding it.
#include "app/cameraview/VideoPlayView.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/lan/LanStream.h"
#include "app/recordings/ClipLayout.h"
#include "tests/app/lan/LanNamespace.h"
#include "tests/app/video/StreamRecordFixture.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"
#include "tests/support/media/ClipPackets.h"
#include "tests/support/media/MediaReference.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <thread>

namespace tess::test {
namespace {

const std::string kCameraKey("camera-key-16byt", 16);
constexpr size_t kRunSize = 512; // whole blocks

std::string wireRecord(const media::ClipPacket& packet) {
    return cameraviewtest::packetRecord(static_cast<uint8_t>(0x80 | packet.flags), packet.time, packet.payload);
}

// The device's header record.
std::string deviceHeader(const media::ClipPackets& clip) {
    const std::string header = cliplayout::headerToWire(clip.header) + clip.videoExtradata + clip.audioExtradata;
    std::string stream;
    lanstream::appendU16LE(stream, static_cast<uint16_t>(header.size()));
    return stream + header;
}

// The device's packets: for each key frame a key record, and the packets
// up to the next one as runs.
std::string deviceRecords(const media::ClipPackets& clip) {
    std::string stream;
    std::string chain;
    const auto flushChain = [&] {
        if (chain.empty()) {
            return;
        }
        unsigned char iv[16] = {0};
        const std::string cipher = EncodeCBCAES(kCameraKey, chain, iv);
        for (size_t at = 0; at < cipher.size(); at += kRunSize) {
            stream += lanstream::buildDataRecord(lanstream::kDataRecord, cipher.substr(at, kRunSize));
        }
        chain.clear();
    };
    for (const media::ClipPacket& packet : clip.packets) {
        if ((packet.flags & kVideoPacketKeyFrame) != 0 && (packet.flags & kVideoPacketAudio) == 0) {
            flushChain();
            unsigned char iv[16] = {0};
            stream += lanstream::buildDataRecord(lanstream::kKeyRecord, EncodeCBCAES(kCameraKey, wireRecord(packet), iv));
        } else {
            chain += wireRecord(packet);
        }
    }
    flushChain();
    return stream;
}

// One viewer at a time on address:18080; after the request (unless
// silent) sends the header, then the records once the test lets it (a
// viewer takes records only once its player runs), and keeps the
// connection until the viewer closes it.
class DeviceStandIn {
public:
    DeviceStandIn(const std::string& address, std::string header, std::string records, bool silent)
        : header(std::move(header)), records(std::move(records)), silent(silent) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(lanstream::kVideoPort);
        inet_pton(AF_INET, address.c_str(), &at.sin_addr);
        listening = bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && listen(listener, 2) == 0;
        if (listening) {
            worker = std::thread([this] { serve(); });
        }
    }
    ~DeviceStandIn() {
        steps.change([](Steps& now) { now.stopping = true; });
        if (worker.joinable()) {
            worker.join();
        }
        close(listener);
    }
    bool waitForRequest() {
        return steps.waitFor([](const Steps& now) { return now.requested; }, std::chrono::seconds(10));
    }
    void sendRecords() {
        steps.change([](Steps& now) { now.recordsAllowed = true; });
    }
    bool waitForClose() {
        return steps.waitFor([](const Steps& now) { return now.viewerClosed; }, std::chrono::seconds(10));
    }
    bool listening = false;

private:
    // How far the connection went; the test lets the records go.
    struct Steps {
        bool requested = false;
        bool recordsAllowed = false;
        bool viewerClosed = false;
        bool stopping = false;
    };
    // The records wait for the test's word as long as a test may run.
    static constexpr std::chrono::minutes kRecordsHeldAtMost{10};

    bool stopping() const {
        return steps.read([](const Steps& now) { return now.stopping; });
    }
    void serve() {
        pollfd wait{listener, POLLIN, 0};
        while (!stopping() && poll(&wait, 1, 50) == 0) {
        }
        if (stopping()) {
            return;
        }
        const int viewer = accept(listener, nullptr, nullptr);
        char request[lanstream::kVideoRequestSize];
        size_t got = 0;
        while (got < sizeof request) {
            const ssize_t n = recv(viewer, request + got, sizeof request - got, 0);
            if (n <= 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        const bool asked = got == sizeof request && std::memcmp(request, lanstream::kVideoRequest, got) == 0;
        steps.change([&](Steps& now) { now.requested = asked; });
        if (!silent) {
            (void)send(viewer, header.data(), header.size(), MSG_NOSIGNAL);
            const bool allowed = steps.waitFor([](const Steps& now) { return now.recordsAllowed || now.stopping; },
                                               kRecordsHeldAtMost);
            if (allowed) {
                (void)send(viewer, records.data(), records.size(), MSG_NOSIGNAL);
            }
        }
        pollfd open{viewer, POLLIN, 0};
        char sink[4096];
        while (!stopping()) {
            if (poll(&open, 1, 50) > 0 && recv(viewer, sink, sizeof sink, 0) <= 0) {
                break;
            }
        }
        close(viewer);
        steps.change([](Steps& now) { now.viewerClosed = true; });
    }

    std::string header;
    std::string records;
    bool silent;
    int listener = -1;
    std::thread worker;
    Awaited<Steps> steps;
};

// A loopback address of the test's own.
std::string ownLoopbackAddress() {
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<int> octet(2, 250);
    return "127." + std::to_string(octet(pick)) + "." + std::to_string(octet(pick)) + "." +
           std::to_string(octet(pick));
}

class VideoPlayViewDirectLinkE2ETest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // As start-up does: the bus hands the page its frames on the
        // Director's scheduler.
        qel::EventCustonListenerManager::setDefaultScheduler(director->getScheduler());
        AccountData::getInstance()->setCameraKey(kCameraKey);
        address = ownLoopbackAddress();
    }
    void TearDown() override {
        AccountData::getInstance()->setCameraKey("");
        qel::EventCustonListenerManager::setDefaultScheduler(nullptr); // the scheduler goes with the Director
        ShellWindowTest::TearDown();
        // The page opened the video connection; its threads and the link's
        // end before the program's statics go.
        LinuxNetMgr::getInstance()->stopVideoConnect();
        LinuxNetMgr::getInstance()->stopThreads();
    }

    VideoPlayView* openPage() {
        strTag_Camera_Info camera;
        camera.id = 41;
        camera.type = 1;
        camera.name = "Front door";
        camera.ipAddress = address;
        camera.isLive = true;
        camera.parameters = R"({"is_live":1,"serial_number":"SN-41"})";
        VideoPlayView* page = VideoPlayView::createLayout(WINSIZE, camera, false, 0, false);
        if (page != nullptr) {
            page->setLocalConnect(true); // as if discovery had seen the device
        }
        return page;
    }

    // The page on a running scene, entered while the log is captured, once
    // the device has the request.
    VideoPlayView* enterPage(DeviceStandIn& device) {
        Scene* scene = Scene::create();
        run(scene);
        VideoPlayView* page = openPage();
        if (page == nullptr) {
            return nullptr;
        }
        log = std::make_unique<LogCapture>();
        scene->addChild(page);
        return device.waitForRequest() ? page : nullptr;
    }

    // Frames of 10 ms of engine time until `done`, `limit` frames at the
    // most (the page's own waits run on that clock), with a millisecond of
    // real time between them for the link's thread.
    bool framesUntil(const std::function<bool()>& done, int limit) {
        int left = limit;
        const auto frameOrStop = [&] {
            if (left > 0) {
                frame(10000);
                --left;
            }
        };
        return done() || (waitUntil([&] { return done() || left == 0; }, std::chrono::minutes(2), frameOrStop,
                                    std::chrono::milliseconds(1)) &&
                          done());
    }

    std::string address;
    TempHome home;
    std::unique_ptr<LogCapture> log;
};

TEST_F(VideoPlayViewDirectLinkE2ETest, HeaderStartsThePlayerAndTheStreamGoesThroughTheIntake) {
    LAN_TEST_IN_NAMESPACE();
    media::ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.keyFrameInterval = 5;
    spec.videoFrames = 25;
    ASSERT_TRUE(media::makeClip(spec, home.file("clip.mp4")));
    media::ClipPackets clip;
    ASSERT_TRUE(media::demuxClip(home.file("clip.mp4"), &clip));
    DeviceStandIn device(address, deviceHeader(clip), deviceRecords(clip), false);
    ASSERT_TRUE(device.listening);

    VideoPlayView* page = enterPage(device);
    ASSERT_NE(page, nullptr);
    // The header comes over the bus; the 5 s wait must not run out first.
    ASSERT_TRUE(framesUntil([&] { return page->m_isVideoStarted.load(); }, 400)) << "no stream header reached the page";
    EXPECT_FALSE(page->m_isLocalWaiting);
    EXPECT_EQ(+page->getVideoHeader().time_base, 1000);
    EXPECT_EQ(+page->getVideoHeader().width, 320);
    EXPECT_EQ(page->getExtradata1Size(), clip.videoExtradata.size());
    ASSERT_NE(page->m_videoPlayer, nullptr);
    EXPECT_EQ(page->m_videoPlayer->getParent(), page->m_videoLayer);
    EXPECT_TRUE(log->contains("VideoPlayView::startVideo1"));
    EXPECT_FALSE(log->contains("getP2PClient No")) << "the page stayed on the direct link";
    // The decrypted packets reach the player through the queue: its
    // reading thread takes video packets (and dates them in the played list).
    device.sendRecords();
    const auto playerTookVideo = [&] {
        return page->m_liveFeed.hasPlayed();
    };
    EXPECT_TRUE(framesUntil(playerTookVideo, 1000)) << "no video packet of the direct link reached the player";
    screenshot("cameraview-direct-link");

    // Leaving closes the link.
    page->removeFromParent();
    EXPECT_TRUE(device.waitForClose());
    EXPECT_EQ(LinuxNetMgr::getInstance()->getVideoPlayView(), nullptr);
    AccountData::getInstance()->update(3.5f);
}

TEST_F(VideoPlayViewDirectLinkE2ETest, SilentDeviceHandsThePageToTheRelayAfterFiveSeconds) {
    LAN_TEST_IN_NAMESPACE();
    DeviceStandIn device(address, "", "", true);
    ASSERT_TRUE(device.listening);
    VideoPlayView* page = enterPage(device);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->m_isLocalWaiting);
    runFor(5.25f);
    EXPECT_FALSE(page->m_isLocalWaiting);
    EXPECT_FALSE(page->m_isLocalConnect);
    EXPECT_TRUE(log->contains("getP2PClient No")) << "the relay took over";
    EXPECT_TRUE(device.waitForClose()) << "the direct link was closed";
    page->removeFromParent();
    AccountData::getInstance()->update(3.5f);
}

} // namespace
} // namespace tess::test
