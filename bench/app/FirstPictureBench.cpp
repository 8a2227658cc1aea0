// How long a camera view takes from the tile's click to a moving picture:
// the program signed in against the fake back end, "Front door" over the
// relay (the back end's live clip: 320x240, 15 pictures a second, a key
// picture each second) and "Porch" from an RTSP camera on loopback
// (tests/support/rtsp/rtsp_camera.py: 320x240, 25 pictures a second, a key
// picture each second, and an AAC tone), each opened once from the home page of a freshly
// started program. Both clips show a white ball on black. Run in a release
// build under Xvfb with Mesa's software renderer:
//
//     xvfb-run -a -s '-screen 0 1280x1024x24' env LIBGL_ALWAYS_SOFTWARE=1 \
//         build-release/bench/tess_first_picture_bench --benchmark_repetitions=5
//
// From the click the window is looked at in memory about every 10 ms (the
// look itself, XGetImage of the window, takes a few ms):
// - first_picture_s: the first look that shows the ball in the picture;
// - moving_s: the first look that shows it elsewhere than in that one,
//   the picture moving;
// - key_interval_s, the reference: the clip's time between two key
//   pictures, what a view that misses the first key picture waits more.
// The machine may be shared: the load average is given beside each figure.
#include "bench/app/ProcessCost.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramMarks.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RtspCamera.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using tess::Vec2;
using tess::test::ProgramRunner;
using tess::test::ProgramSession;
namespace marks = tess::test::marks;

constexpr const char* kCameraUser = "admin";
constexpr const char* kCameraPassword = "bench";
constexpr const char* kPath = "/porch";
constexpr auto kDeadline = std::chrono::seconds(10);
constexpr auto kLookEvery = std::chrono::milliseconds(10);

// The picture in window pixels (x, y, width, height), a 4:3 picture fitted
// into the band under the title bar, less its bottom 45 pixels, where the
// busy indicator turns while the view waits (its bright strokes would pass
// for a moving ball); the ball is 20 to 80 pixels across.
constexpr int kPicture[4] = {65, 57, 393, 250};
constexpr double kBallThreshold = 0.85;

struct Camera {
    ProgramRunner server;
    uint16_t port = 0;
    bool ok = false;
};

Camera& camera() {
    static Camera made;
    static bool started = false;
    if (!started) {
        started = true;
        made.port = tess::test::startRtspCamera(made.server,
                                                {"--user", kCameraUser, "--password", kCameraPassword, "--path", kPath},
                                                tess::test::artifactPath("first-picture-camera.log"));
        made.ok = made.port != 0;
    }
    return made;
}

// "Front door", the service's own make over the relay, and "Porch" at the
// RTSP camera's address; the server keeps the camera key under the
// authorisation code, so the program learns the key the relay's stream is
// enciphered under.
std::string accountScript(uint16_t port) {
    return std::string(R"({"authCode":")") + ProgramSession::kBackendAuthCode +
           R"(","cameraKey":"7465737361766965772d63616d657261","cameras":[
    {"id":501,"name":"Front door","type":1,"addr_id":2001,"hub_id":0,
     "parameters":"{\"serial_number\":\"TV1-0501\",\"firmware\":\"002.002.030\",\"is_live\":1,\"ntsc_pal\":2,\"cameraVideoSizes\":[\"1280:720\"],\"video_size\":\"1280:720\"}"},
    {"id":503,"name":"Porch","type":0,"addr_id":2003,"hub_id":0,"ip_address":"127.0.0.1","rtsp_port":)" +
           std::to_string(port) + R"(,"username":")" + kCameraUser + R"(","password":")" + kCameraPassword +
           R"(","parameters":"{\"videoAddress\":\")" + kPath + R"(\"}"}]})";
}

int widthOf(const std::string& box) {
    int width = 0;
    int height = 0;
    return std::sscanf(box.c_str(), "%dx%d", &width, &height) == 2 ? width : 0;
}

void BM_TileToMovingPicture(benchmark::State& state, const char* name, Vec2 tile, uint32_t id, int type,
                            double keyInterval) {
    for (auto _ : state) {
        if (!camera().ok) {
            state.SkipWithError("the camera did not start (python3-gi)");
            return;
        }
        tess::test::TempHome home;
        ProgramSession session(home);
        const std::string script = home.file("account.json");
        if (!tess::test::writeFile(script, accountScript(camera().port)) ||
            !session.startBackend({"--account", script}, std::string("first-picture-backend-") + name + ".log")) {
            state.SkipWithError("the back end did not start");
            return;
        }
        session.startProgram(false, true, std::string("first-picture-") + name + ".log");
        session.signInWithCode(ProgramSession::kBackendAuthCode, marks::kHomeGridTwoRows);
        // The home page at rest before the click.
        tess::test::WindowPicture shown;
        (void)session.pictureAtRest(&shown);
        const size_t before = session.program().mark();
        const auto clicked = std::chrono::steady_clock::now();
        session.click(tile);
        double firstAt = -1;
        double movedAt = -1;
        std::string firstBox;
        while (movedAt < 0 && std::chrono::steady_clock::now() - clicked < kDeadline) {
            if (session.look(&shown)) {
                const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
                const std::string box = ProgramSession::brightBox(shown, kPicture[0], kPicture[1], kPicture[2],
                                                                  kPicture[3], kBallThreshold);
                const int width = widthOf(box);
                if (width >= 20 && width <= 80) {
                    if (firstAt < 0) {
                        firstAt = at;
                        firstBox = box;
                        session.keep(shown, std::string("first-picture-") + name + "-first");
                    } else if (box != firstBox) {
                        movedAt = at;
                        session.keep(shown, std::string("first-picture-") + name + "-moved");
                    }
                }
            }
            std::this_thread::sleep_for(kLookEvery);
        }
        if (!session.program().waitFor(marks::cameraViewOpened(id, type), before, std::chrono::seconds(1)) ||
            movedAt < 0) {
            session.capture(std::string("first-picture-") + name + "-missing");
            state.SkipWithError("the camera view showed no moving picture");
            return;
        }
        state.counters["first_picture_s"] = firstAt;
        state.counters["moving_s"] = movedAt;
        state.counters["key_interval_s"] = keyInterval;
        state.counters["load1"] = tess::bench::loadAverage();
        session.capture(std::string("first-picture-") + name);
    }
}
BENCHMARK_CAPTURE(BM_TileToMovingPicture, FrontDoorRelay, "relay", marks::kFirstTile, 501, 1, 1.0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_TileToMovingPicture, PorchRtsp, "rtsp", marks::kSecondTile, 503, 0, 1.0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

// Its own main: the test support's library carries the tests' one.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)camera().server.stop();
    return 0;
}
