// The camera view's local-address probe against GStreamer's RTSP server on
// loopback (python3-gi): the address it builds from the camera record
// reaches the server whatever the user name and password hold, with or
// without a leading slash on the video address; a refused port answers no;
// the probe thread's answer decides the next start of live play.
#include "app/cameraview/VideoPlayView.h"

#include "app/common/QelUtils.h"
#include "app/net/LinuxNetMgr.h"
#include "engine/base/AutoreleasePool.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Serves a live test picture at rtsp://127.0.0.1:<port>/live, on a port the
// system picks; prints "listening on <port>" once it accepts.
const char* const kRtspServerScript = R"(
import gi
gi.require_version('Gst', '1.0')
gi.require_version('GstRtspServer', '1.0')
from gi.repository import Gst, GstRtspServer, GLib
Gst.init(None)
server = GstRtspServer.RTSPServer()
server.set_address('127.0.0.1')
server.set_service('0')
factory = GstRtspServer.RTSPMediaFactory()
factory.set_launch('( videotestsrc is-live=true ! video/x-raw,width=160,height=120,framerate=10/1 '
                   '! x264enc tune=zerolatency key-int-max=10 ! rtph264pay name=pay0 pt=96 config-interval=1 )')
factory.set_shared(True)
server.get_mount_points().add_factory('/live', factory)
if server.attach(None) == 0:
    raise SystemExit('could not listen')
print('listening on %d' % server.get_bound_port(), flush=True)
GLib.MainLoop().run()
)";

class PageUnderTest : public VideoPlayView {
public:
    PageUnderTest() = default;
    ~PageUnderTest() override = default;
};

class VideoPlayViewProbeE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string script = home.file("rtsp.py");
        ASSERT_TRUE(tess::test::writeFile(script, kRtspServerScript));
        ASSERT_TRUE(server.start({"/usr/bin/python3", script}, home.file("rtsp.log")));
        port = server.waitForPort("listening on ");
        ASSERT_NE(port, 0) << server.output();
        // The shared stream is prepared on its first client: a loaded
        // machine may need longer than one probe's time-out for that.
        bool prepared = false;
        const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/live";
        for (int attempt = 0; attempt < 3 && !prepared; ++attempt) {
            prepared = QelUtils::checkVideoUrl(url);
        }
        ASSERT_TRUE(prepared) << server.output();
    }
    void TearDown() override {
        (void)server.stop();
        LinuxNetMgr::getInstance()->stopThreads();
    }

    PageUnderTest* page(int type, int rtspPort, const std::string& videoAddress) {
        auto* view = new PageUnderTest();
        view->m_cameraInfo.id = 12;
        view->m_cameraInfo.type = type;
        view->m_cameraInfo.ipAddress = "127.0.0.1";
        view->m_cameraInfo.rtspPort = rtspPort;
        view->m_cameraInfo.username = "ad@min";
        view->m_cameraInfo.password = "p:ss/w@x";
        view->m_cameraInfo.parameters = R"({"videoAddress":")" + videoAddress + R"("})";
        return view;
    }

    tess::test::TempHome home;
    tess::test::ProgramRunner server;
    uint16_t port = 0;
};

TEST_F(VideoPlayViewProbeE2ETest, ProbeReachesTheCameraWithEitherFormOfItsVideoAddress) {
    const struct {
        const char* what;
        int type;
        bool refusedPort;
        const char* videoAddress;
        bool answers;
    } cases[] = {
        {"path without a slash", 2, false, "live", true},
        {"path with a slash", 2, false, "/live", true},
        {"another path", 2, false, "/other", false},
        {"refused port", 2, true, "/live", false},
        {"type 3 is probed as type 2", 3, false, "live", true},
        {"type 0 is never probed", 0, true, "/live", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tess::AutoreleasePool pool;
        tess::test::LogCapture log;
        PageUnderTest* view = page(c.type, c.refusedPort ? tess::test::freePort() : port, c.videoAddress);
        EXPECT_EQ(view->checkUrl(), c.answers);
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find("p:ss"), std::string::npos) << line;
            EXPECT_EQ(line.find("p%3Ass"), std::string::npos) << line;
        }
        view->release();
    }
}

// A device of the service is probed on its fixed RTSP port, whatever its
// record says.
TEST_F(VideoPlayViewProbeE2ETest, DeviceOfTheServiceIsProbedOnItsFixedPort) {
    tess::AutoreleasePool pool;
    tess::test::LogCapture log;
    PageUnderTest* view = page(1, port, "/live");
    (void)view->checkUrl();
    bool onFixedPort = false;
    for (const std::string& line : log.lines()) {
        onFixedPort = onFixedPort || line.find("127.0.0.1:22345/") != std::string::npos;
    }
    EXPECT_TRUE(onFixedPort);
    view->release();
}

// The probe thread's answer is taken by the next start of live play: a
// camera that answered plays from its own address, one that did not goes
// to the relay.
TEST_F(VideoPlayViewProbeE2ETest, ProbeThreadAnswerChoosesTheRoad) {
    for (bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "answers" : "refused");
        tess::AutoreleasePool pool;
        PageUnderTest* view = page(2, reachable ? port : tess::test::freePort(), "/live");
        view->m_isRunning = true;
        std::thread probe(threadCheckUrl2, static_cast<void*>(view));
        probe.join();
        tess::test::LogCapture log;
        view->startRealVideo();
        EXPECT_EQ(view->m_isLocalConnect, reachable);
        EXPECT_EQ(log.contains("VideoPlayView::startVideo2"), reachable);
        EXPECT_EQ(log.contains("getP2PClient No"), !reachable);
        view->release();
    }
}

} // namespace
