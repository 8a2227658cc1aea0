// Leaving the camera view while its roads deliver: three threads hand the
// view key records and runs the way the relay's video connection, the
// direct link and the peer-to-peer path do (under the server link's
// registration), and the local-address probe is blocked on a camera that
// accepts but never answers. Leaving returns at once, no delivery reaches
// the view afterwards, and its delayed release waits for the probe.
#include "app/cameraview/VideoPlayView.h"

#include "app/account/AccountData.h"
#include "app/common/Crypto.h"
#include "app/net/LinuxNetMgr.h"
#include "engine/base/AutoreleasePool.h"
#include "tests/app/video/StreamRecordFixture.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Accepts connections on a port the system picks and never answers; prints
// "listening on <port>", then "accepted" for each.
const char* const kSilentServerScript = R"(
import socket
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(4)
print('listening on %d' % s.getsockname()[1], flush=True)
held = []
while True:
    c, _ = s.accept()
    held.append(c)
    print('accepted', flush=True)
)";

const std::string kCameraKey("0011223344556677", 16);

std::atomic<int> pagesAlive{0};

class PageUnderTest : public VideoPlayView {
public:
    PageUnderTest() { ++pagesAlive; }
    ~PageUnderTest() override { --pagesAlive; }
};

std::string encrypted(const std::string& plain) {
    unsigned char iv[16] = {0};
    return EncodeCBCAES(kCameraKey, plain, iv);
}

using cameraviewtest::filledRecord;

TEST(VideoPlayViewTeardownE2ETest, LeavingWhileEveryRoadDeliversAndTheProbeIsBlocked) {
    tess::test::TempHome home;
    tess::test::ProgramRunner silent;
    const std::string script = home.file("silent.py");
    ASSERT_TRUE(tess::test::writeFile(script, kSilentServerScript));
    ASSERT_TRUE(silent.start({"/usr/bin/python3", script}, home.file("silent.log")));
    const uint16_t port = silent.waitForPort("listening on ");
    ASSERT_NE(port, 0) << silent.output();

    AccountData* account = AccountData::getInstance();
    account->setCameraKey(kCameraKey);
    {
        tess::AutoreleasePool pool;
        auto* view = new PageUnderTest();
        view->m_cameraInfo.id = 5;
        view->m_cameraInfo.type = 2;
        view->m_cameraInfo.ipAddress = "127.0.0.1";
        view->m_cameraInfo.rtspPort = port;
        view->m_cameraInfo.parameters = R"({"videoAddress":"/live"})";
        view->m_isRealTime = true;
        view->m_isVideoStarted = true;
        view->m_isRunning = true;
        view->m_checkUrlThread.start([view](const std::atomic<bool>& /*stop*/) { threadCheckUrl2(view); });
        ASSERT_TRUE(silent.waitFor("accepted")) << "the probe is under way";

        LinuxNetMgr* link = LinuxNetMgr::getInstance();
        link->setVideoPlayView(view);
        const std::string keyRecord = encrypted(filledRecord(0x82, 100));
        const std::string run = encrypted(filledRecord(0x80, 40) + filledRecord(0x81, 23));
        std::atomic<bool> delivering{true};
        std::vector<std::atomic<int>> delivered(3);
        std::vector<std::thread> roads;
        for (int road = 0; road < 3; ++road) {
            roads.emplace_back([&, road] {
                while (delivering) {
                    link->withVideoPlayView([&](netlink::CameraViewLink* sink) {
                        if (sink != nullptr) {
                            sink->pushVideoPacket(road == 0 ? keyRecord : run, road == 0);
                            ++delivered[road];
                        }
                    });
                    std::this_thread::yield();
                }
            });
        }
        for (auto& count : delivered) {
            while (count == 0) {
                std::this_thread::yield();
            }
        }
        view->onExit();
        EXPECT_EQ(link->getVideoPlayView(), nullptr);
        std::vector<int> atExit;
        for (auto& count : delivered) {
            atExit.push_back(count);
        }
        // Every road runs on after the page has gone, delivering nothing.
        for (int more = 0; more < 100; ++more) {
            std::this_thread::yield();
        }
        delivering = false;
        for (std::thread& road : roads) {
            road.join();
        }
        for (size_t road = 0; road < delivered.size(); ++road) {
            EXPECT_EQ(delivered[road], atExit[road]) << "road " << road;
        }
        view->release(); // the test's own reference; the page keeps itself 3 s more
        EXPECT_EQ(pagesAlive, 1);
    }
    // The delayed release: the destructor joins the probe, whose 2 s
    // time-out ends its only probe (the page stopped it probing again).
    account->update(3.5f);
    EXPECT_EQ(pagesAlive, 0);
    account->setCameraKey("");
    LinuxNetMgr::getInstance()->stopThreads();
}

} // namespace
