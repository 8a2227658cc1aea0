// The fake back end as a developer starts it: the tess-fake-backend program
// with a registration port, an application port and an account script,
// signed in against from this process over loopback.
#include "tests/app/net/SignInFixture.h"
#include "tests/app/net/StreamTestSupport.h"

#include "tests/support/FreePort.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RunProgram.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class FakeBackendProgramE2E : public nettest::SignInFixture {
protected:
    // The link pointed at the program's registration server instead of
    // this process's own back ends.
    void pointLinkAt(uint16_t registrationPort) {
        session.reset();
        link.reset();
        REGISTER_SERVERR_PORT = registrationPort;
        link = std::make_unique<LinuxNetMgr>(&bus);
        session = std::make_unique<ServerChangeMgr>(&scheduler, link.get(), &bus);
        link->init();
        ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    }
};

TEST_F(FakeBackendProgramE2E, SignsInThroughBothServersOfTheProgramWithTheScriptedAccount) {
    const auto [registrationPort, applicationPort] = tess::test::freePortPair();
    ASSERT_NE(registrationPort, 0);
    ASSERT_NE(registrationPort, applicationPort);
    const std::string script = home.file("account.json");
    std::ofstream(script) << R"({"addressId":2002,"userId":42,"email":"dev@example.com","password":"pw"})";
    tess::test::ProgramRunner program;
    ASSERT_TRUE(program.start({tess::test::fakeBackendProgramPath(), "--port", std::to_string(registrationPort),
                               "--app-port", std::to_string(applicationPort), "--account", script},
                              tess::test::artifactPath("fake-backend-program-e2e.log")));
    ASSERT_TRUE(program.waitFor("listening on 127.0.0.1:" + std::to_string(registrationPort))) << program.output();
    ASSERT_TRUE(program.waitFor("application server on 127.0.0.1:" + std::to_string(applicationPort)))
        << program.output();

    // This process's own back ends stay unused: the link goes to the program.
    ASSERT_NO_FATAL_FAILURE(pointLinkAt(registrationPort));
    expectedAddressId = 2002;
    signIn("dev@example.com", "pw");
    EXPECT_EQ(link->getCurrentPort(), applicationPort);
    EXPECT_EQ(program.stop(), 0);
}

// Started without a script, the program streams the clip it made to a
// viewer that asks for a camera's live video, under its default camera
// key, logs the commands it gets, and removes its clip folder at exit.
TEST_F(FakeBackendProgramE2E, StreamsItsOwnClipToAViewerByDefault) {
    const auto [registrationPort, applicationPort] = tess::test::freePortPair();
    ASSERT_NE(registrationPort, 0);
    tess::test::ProgramRunner program;
    ASSERT_TRUE(program.start({tess::test::fakeBackendProgramPath(), "--port", std::to_string(registrationPort),
                               "--app-port", std::to_string(applicationPort)},
                              tess::test::artifactPath("fake-backend-program-live.log")));
    ASSERT_TRUE(program.waitFor("live clip ready: ")) << program.output();
    const std::string output = program.output();
    const size_t in = output.find(", in ", output.find("live clip ready: "));
    ASSERT_NE(in, std::string::npos);
    const std::string folder = output.substr(in + 5, output.find('\n', in) - in - 5);
    EXPECT_TRUE(std::ifstream(folder + "/live.h264").good()) << folder;

    ASSERT_NO_FATAL_FAILURE(pointLinkAt(registrationPort));
    signIn();
    ASSERT_TRUE(pumpUntil([&] { return link->VideoConnectIsLoginSuccess(); }, 15));
    nettest::RecordingView view(502);
    link->setVideoPlayView(&view);
    ASSERT_TRUE(link->sendFrame(0x53, 0, "{\"cameraId\":502,\"command\":1}", 254, 0xFFFFFFFF));
    ASSERT_TRUE(pumpUntil([&] { return view.keyRecords() > 0 && view.taken().size() > view.keyRecords(); }));
    link->setVideoPlayView(nullptr);
    std::string keyRecord;
    for (const auto& [packet, isKey] : view.taken()) {
        if (isKey && keyRecord.empty()) {
            keyRecord = packet;
        }
    }
    EXPECT_TRUE(program.waitFor("application server received 83 request from 1001 to 4294967295, 28 bytes: "
                                "{\"cameraId\":502,\"command\":1}"));

    // The key record opens under the default camera key, from the zero vector.
    const std::string plain = nettest::opensslDecrypt(fakeserver::Account::defaultCameraKey(), keyRecord);
    ASSERT_GT(plain.size(), 9u + 6u);
    EXPECT_EQ(static_cast<unsigned char>(plain[0]), 0x82) << "a key frame";
    EXPECT_EQ(plain.substr(9, 5), std::string("\0\0\0\1\x09", 5)) << "an access unit's delimiter first";
    EXPECT_EQ(program.stop(), 0);
    EXPECT_FALSE(std::ifstream(folder + "/live.h264").good()) << "the clip folder is removed at exit";
}

TEST(FakeBackendProgram, WritesTheKeepAliveByteOnAnIdleConnectionAtTheIntervalGiven) {
    const uint16_t port = tess::test::freePort();
    ASSERT_NE(port, 0);
    tess::test::ProgramRunner program;
    ASSERT_TRUE(program.start({tess::test::fakeBackendProgramPath(), "--port", std::to_string(port), "--keepalive",
                               "0.05"},
                              tess::test::artifactPath("fake-backend-keepalive.log")));
    ASSERT_TRUE(program.waitFor("listening on 127.0.0.1:" + std::to_string(port))) << program.output();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    pollfd readable{fd, POLLIN, 0};
    unsigned char byte = 0;
    EXPECT_EQ(poll(&readable, 1, 10000), 1);
    EXPECT_EQ(recv(fd, &byte, 1, 0), 1);
    EXPECT_EQ(byte, 0xFE);
    close(fd);
    EXPECT_EQ(program.stop(), 0);
}

TEST(FakeBackendProgram, RefusesBadOptions) {
    const std::string program = tess::test::fakeBackendProgramPath();
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "0"},
        {"--port", "70000"},
        {"--port", "18100", "--app-port", "18100"},
        {"--port", "18100", "--app-port", "-1"},
        {"--colour", "blue"},
        {"--port", "18100", "--account"},
        {"--port", "18100", "--account", "/nonexistent/account.json"},
        {"--port", "18100", "--keepalive", "-1"},
        {"--port", "18100", "--keepalive", "soon"},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(tess::test::runProgram(argv).exitCode, 2) << arguments.back();
    }
}

} // namespace
