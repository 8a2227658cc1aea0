// The local video server where viewers look for it: TCP port 18080 on every
// local address. Its program's tests run in a network namespace each.
#include "app/hub/localvideo/LocalVideoServer.h"

#include "tests/app/hub/LocalVideoPeer.h"

#include <gtest/gtest.h>

namespace {

using namespace localvideotest;

TEST(LocalVideoServerPort18080Test, TheServerListensOnPort18080OfEveryAddress) {
    enterCameraMode();
    {
        LocalVideoServer server;
        ASSERT_TRUE(server.start()) << "port 18080 is taken on this machine";
        EXPECT_EQ(18080, server.port());
        EXPECT_EQ(localvideo::response(localvideo::notFoundPage("/"), 404),
                  rawExchange(18080, {"GET / HTTP/1.1\r\n\r\n"}));
        // Another local address than the one the python peer uses.
        const int fd = connectTo(18080, 0x7F000002);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendText(fd, "GET /other HTTP/1.1\r\n\r\n"));
        bool closed = false;
        EXPECT_EQ(localvideo::response(localvideo::notFoundPage("/other"), 404), readToClose(fd, &closed));
        close(fd);
        const tess::test::RunResult run = curl({"http://127.0.0.1:18080/video.mjpeg"});
        EXPECT_NE(std::string::npos, run.output.find("< HTTP/1.1 401 OK")) << run.output;
    }
    // Left and entered again: the port is bound anew.
    LocalVideoServer again;
    ASSERT_TRUE(again.start());
    EXPECT_EQ(localvideo::response(localvideo::notFoundPage("/x"), 404),
              rawExchange(18080, {"GET /x HTTP/1.1\r\n\r\n"}));
    again.stop();
    leaveCameraMode();
}

} // namespace
