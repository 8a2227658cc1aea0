// The fake back end as a developer starts it: the tess-fake-backend program
// with a registration port, an application port and an account script,
// signed in against from this process over loopback.
#include "tests/app/net/SignInFixture.h"
#include "tests/app/net/StreamTestSupport.h"

#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakeserver/FakeWireClient.h"

#include <arpa/inet.h>
#include <ctime>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Starts the back end program as a child process and checks over loopback what it serves, logs and
// leaves behind. The tests ask for port 0 and read the real port from the program's output, so
// waiting for that line has to come before connecting. The sign-in and live video tests drive the
// application's own link and session, re-pointed at the program, while the history tests speak
// through a bare wire client and the keep-alive test through a plain socket. A run that served its
// purpose ends with stop() returning 0; bad options must end the program by themselves with exit
// code 2.
class FakeBackendProgramE2E : public nettest::SignInFixture {
protected:
    // The link pointed at the program's registration server instead of
    // this process's own back ends.
    void pointLinkAt(uint16_t registrationPort) {
        // The session was handed the link's raw pointer, so it goes before the link does.
        session.reset();
        link.reset();
        // Set before the new link exists, so neither its constructor nor init() can meet the
        // earlier port.
        REGISTER_SERVERR_PORT = registrationPort;
        link = std::make_unique<LinuxNetMgr>(&bus);
        session = std::make_unique<ServerChangeMgr>(&scheduler, link.get(), &bus);
        link->init();
        // A failed ASSERT_ leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
    }
};

TEST_F(FakeBackendProgramE2E, SignsInThroughBothServersOfTheProgramWithTheScriptedAccount) {
    const std::string script = home.file("account.json");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // script before the program reads it.
    std::ofstream(script) << R"({"addressId":2002,"userId":42,"email":"dev@example.com","password":"pw"})";
    tess::test::ProgramRunner program;
    // Both servers on ports the system picks, which the program reports.
    ASSERT_TRUE(program.start({tess::test::fakeBackendProgramPath(), "--port", "0", "--app-port", "0", "--account",
                               script},
                              tess::test::artifactPath("fake-backend-program-e2e.log")));
    const uint16_t registrationPort = program.waitForPort("listening on 127.0.0.1:");
    ASSERT_NE(registrationPort, 0) << program.output();
    const uint16_t applicationPort = program.waitForPort("application server on 127.0.0.1:");
    ASSERT_NE(applicationPort, 0) << program.output();
    // Two distinct ports are what give the getCurrentPort() check below its meaning.
    ASSERT_NE(registrationPort, applicationPort);

    // This process's own back ends stay unused: the link goes to the program.
    ASSERT_NO_FATAL_FAILURE(pointLinkAt(registrationPort));
    // The script's addressId, in place before signIn() runs.
    expectedAddressId = 2002;
    signIn("dev@example.com", "pw");
    // The link began at the registration port, so ending on this one shows that it moved on to the
    // second server.
    EXPECT_EQ(link->getCurrentPort(), applicationPort);
    EXPECT_EQ(program.stop(), 0);
}

// Started without a script, the program streams the clip it made to a
// viewer that asks for a camera's live video, under its default camera
// key, logs the commands it gets, and removes its clip folder at exit.
TEST_F(FakeBackendProgramE2E, StreamsItsOwnClipToAViewerByDefault) {
    tess::test::ProgramRunner program;
    ASSERT_TRUE(program.start({tess::test::fakeBackendProgramPath(), "--port", "0", "--app-port", "0"},
                              tess::test::artifactPath("fake-backend-program-live.log")));
    const uint16_t registrationPort = program.waitForPort("listening on 127.0.0.1:");
    ASSERT_NE(registrationPort, 0) << program.output();
    ASSERT_TRUE(program.waitFor("live clip ready: ")) << program.output();
    const std::string output = program.output();
    // The search for ", in " starts at the clip's own announcement, so the same text in an earlier
    // log line cannot match.
    const size_t in = output.find(", in ", output.find("live clip ready: "));
    ASSERT_NE(in, std::string::npos);
    // 5 is the length of ", in ": from "live clip ready: x, in /tmp/a" and a newline this takes
    // "/tmp/a".
    const std::string folder = output.substr(in + 5, output.find('\n', in) - in - 5);
    // The file must be seen here, or its absence after the stop would prove nothing.
    EXPECT_TRUE(std::ifstream(folder + "/live.h264").good()) << folder;

    ASSERT_NO_FATAL_FAILURE(pointLinkAt(registrationPort));
    signIn();
    // The video connection has a login of its own, awaited before the live request is sent.
    ASSERT_TRUE(pumpUntil([&] { return link->VideoConnectIsLoginSuccess(); }, 15));
    nettest::RecordingView view(502);
    link->setVideoPlayView(&view);
    // 0x53 and 0xFFFFFFFF are the 83 and 4294967295 of the log line expected below, and the
    // payload is its 28 bytes.
    ASSERT_TRUE(link->sendFrame(0x53, 0, "{\"cameraId\":502,\"command\":1}", 254, 0xFFFFFFFF));
    // More records than key records means at least one ordinary record came as well.
    ASSERT_TRUE(pumpUntil([&] { return view.keyRecords() > 0 && view.taken().size() > view.keyRecords(); }));
    // The view lives on this test's stack, so the link must let go of it before the test returns.
    link->setVideoPlayView(nullptr);
    std::string keyRecord;
    for (const auto& [packet, isKey] : view.taken()) {
        // Keeps the first key record only; later ones find the string filled.
        if (isKey && keyRecord.empty()) {
            keyRecord = packet;
        }
    }
    EXPECT_TRUE(program.waitFor("application server received 83 request from 1001 to 4294967295, 28 bytes: "
                                "{\"cameraId\":502,\"command\":1}"));

    // The key record opens under the default camera key, from the zero vector.
    const std::string plain = nettest::opensslDecrypt(fakeserver::Account::defaultCameraKey(), keyRecord);
    // Nine bytes stand before the picture, and an H.264 delimiter takes six: a four-byte start
    // code, 0x09 and one byte more. A longer record therefore holds something after the delimiter,
    // and the substr(9, 5) below stays in range.
    ASSERT_GT(plain.size(), 9u + 6u);
    EXPECT_EQ(static_cast<unsigned char>(plain[0]), 0x82) << "a key frame";
    EXPECT_EQ(plain.substr(9, 5), std::string("\0\0\0\1\x09", 5)) << "an access unit's delimiter first";
    // The folder goes at exit, so the program has to be stopped before the check that follows.
    EXPECT_EQ(program.stop(), 0);
    EXPECT_FALSE(std::ifstream(folder + "/live.h264").good()) << "the clip folder is removed at exit";
}

// The client sends nothing at all, so the byte it reads cannot be an answer to a request.
TEST(FakeBackendProgram, WritesTheKeepAliveByteOnAnIdleConnectionAtTheIntervalGiven) {
    tess::test::ProgramRunner program;
    ASSERT_TRUE(program.start({tess::test::fakeBackendProgramPath(), "--port", "0", "--keepalive", "0.05"},
                              tess::test::artifactPath("fake-backend-keepalive.log")));
    const uint16_t port = program.waitForPort("listening on 127.0.0.1:");
    ASSERT_NE(port, 0) << program.output();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    pollfd readable{fd, POLLIN, 0};
    unsigned char byte = 0;
    // Waits at most 10000 ms, so a program that stays silent fails the test instead of hanging it.
    EXPECT_EQ(poll(&readable, 1, 10000), 1);
    // A closed connection also counts as readable, but recv() then returns 0, not 1.
    EXPECT_EQ(recv(fd, &byte, 1, 0), 1);
    EXPECT_EQ(byte, 0xFE);
    close(fd);
    EXPECT_EQ(program.stop(), 0);
}

// The default account's history: the sign-in reply carries the account's
// server key; the recording list names clips in the program's own clip
// store, whose files open under the server key and the camera key (read
// by tests/support/clips/clip_reader.py) as a minute of the live clip's
// pictures and sound; the day list has today's events. A scripted account
// keeps none of it.
class FakeBackendProgramHistory : public tess::test::TempHomeTest {
protected:
    // The program started with the arguments; "" for the clip store's
    // bucket when it names none.
    std::string startProgram(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {tess::test::fakeBackendProgramPath(), "--port", "0"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        EXPECT_TRUE(program.start(argv, tess::test::artifactPath("fake-backend-history.log")));
        port = program.waitForPort("listening on 127.0.0.1:");
        EXPECT_NE(port, 0) << program.output();
        EXPECT_TRUE(program.waitFor("live clip")) << "the history is in place before the clip is announced";
        // Copied only after the wait above, so a missing store line means there is no store, not
        // that the line is still to come.
        const std::string output = program.output();
        const std::string mark = "clip store on http://";
        const size_t at = output.find(mark);
        return at == std::string::npos ? "" : output.substr(at + mark.size(), output.find(':', at + mark.size() + 10) -
                                                                                  at - mark.size());
    }
    // Returns a value, which rules out ASSERT_; a failed exchange is recorded and the test goes on
    // with whatever the reply holds.
    Json::Value ask(fakeserver::FakeWireClient& client, uint8_t cmd, const std::string& payload) {
        fakeserver::WireFrame frame;
        frame.cmd = cmd;
        frame.type = FRAME_CMD_REQ;
        frame.crypto = kCryptoAES;
        frame.payload = payload;
        EXPECT_TRUE(client.send(frame));
        fakeserver::WireFrame reply;
        EXPECT_TRUE(client.nextOf(cmd, reply)) << int(cmd);
        return fakeserver::parseJson(reply.payload);
    }
    // The date is taken in UTC, whatever the machine's time zone; its ten characters and the
    // terminator fit the 16 bytes.
    std::string today() const {
        const std::time_t now = std::time(nullptr);
        std::tm day{};
        char text[16] = {};
        gmtime_r(&now, &day);
        std::strftime(text, sizeof text, "%Y-%m-%d", &day);
        return text;
    }
    // Asks from 0 to an hour from now, in milliseconds, so recordings up to the present fall
    // inside. The widening comes before the multiplication: 1700000000 seconds become
    // 1700003600000, far beyond 32 bits.
    static std::string archiveRequest() {
        return "{\"cameraId\":501,\"start\":0,\"end\":" +
               std::to_string((static_cast<int64_t>(std::time(nullptr)) + 3600) * 1000) + ",\"Limit\":0}";
    }

    tess::test::ProgramRunner program;
    uint16_t port = 0;
};

TEST_F(FakeBackendProgramHistory, TheDefaultAccountsRecordingsComeFromItsOwnClipStore) {
    const std::string bucket = startProgram({});
    // rfind() from position 0 is a prefix test, and it also fails for the "" that stands for no
    // store.
    ASSERT_EQ(bucket.rfind("127.0.0.1:", 0), 0u) << program.output();
    fakeserver::FakeWireClient client("client-key-16byt");
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(client.signIn(1001, "user@example.com", "secret", 1));
    const std::string serverKey = "tessaview-server";
    EXPECT_EQ(fakeserver::parseJson(client.signInReply())["accountInfo"]["server_key"].asString(),
              fakeserver::toHex(serverKey));

    const Json::Value list = ask(client, FRAME_CMD_ARCHIVE, archiveRequest());
    const Json::Value& items = list["data"]["Items"];
    // Checked before items[0] is used; items and item refer into list, which must stay alive as
    // long as they do.
    ASSERT_GE(items.size(), 10u) << list;
    const Json::Value& item = items[0];
    EXPECT_EQ(item["bucket"].asString(), bucket);
    EXPECT_EQ(item["protocol"].asString(), "http");
    const std::string clip = home.file("clip.fm");
    // With -f, curl exits with an error on an HTTP failure instead of saving the error page as the
    // clip.
    ASSERT_EQ(tess::test::runProgram({"curl", "-s", "-f", "-o", clip,
                                      "http://" + bucket + "/" + item["filename"].asString()})
                  .exitCode,
              0);
    EXPECT_TRUE(program.waitFor("clip store GET /" + item["filename"].asString() + ": 200"));
    const tess::test::RunResult read = tess::test::runProgram(
        {"/usr/bin/python3", tess::test::sourceRoot() + "/tests/support/clips/clip_reader.py", clip,
         fakeserver::toHex(serverKey), fakeserver::toHex(fakeserver::Account::defaultCameraKey())});
    ASSERT_EQ(read.exitCode, 0);
    const Json::Value opened = fakeserver::parseJson(read.output);
    EXPECT_EQ(opened["header"]["length"].asInt(), 59) << "a minute, a key frame each second";
    EXPECT_EQ(opened["header"]["width"].asInt(), 320);
    size_t pictures = 0;
    size_t sounds = 0;
    uint32_t last = 0;
    for (const Json::Value& record : opened["records"]) {
        const std::string payload = fakeserver::fromHex(record["payload"].asString());
        // Records without the sound flag count as pictures, so a stray one would fail the access
        // unit check.
        if (record["flags"].asUInt() == 0x81) {
            ++sounds;
            EXPECT_EQ(payload.substr(0, 2), "\xFF\xF1") << "an ADTS frame";
        } else {
            ++pictures;
            EXPECT_EQ(payload.substr(0, 5), std::string("\0\0\0\1\x09", 5)) << "an access unit";
        }
        // Ends as the time of the final record, sound or picture.
        last = record["time"].asUInt();
    }
    // At 15 pictures a second the 900th starts at 899 / 15 = 59.93 s, which is why the last time
    // lies between 59000 and 60000. Sound at 15.6 frames a second gives about 937, above the bound
    // of 900.
    EXPECT_EQ(pictures, 60u * 15u);
    EXPECT_GE(sounds, 60u * 15u); // 15.6 frames a second
    EXPECT_GE(last, 59000u);
    EXPECT_LT(last, 60000u);

    const Json::Value day = ask(client, FRAME_CMD_EVENT_GET_LIST, "{\"date\":\"" + today() + "\",\"limit\":60}");
    // Seven is well under the limit of 60 asked for, so the limit does not shape the count.
    EXPECT_EQ(day["eventList"].size(), 7u) << day;
    EXPECT_EQ(program.stop(), 0);
}

TEST_F(FakeBackendProgramHistory, AScriptedAccountHasNoneOfIt) {
    const std::string script = home.file("account.json");
    ASSERT_TRUE(tess::test::writeFile(script, R"({"email":"user@example.com"})"));
    // "" is startProgram()'s result when the output names no clip store.
    EXPECT_EQ(startProgram({"--account", script}), "");
    fakeserver::FakeWireClient client("client-key-16byt");
    ASSERT_TRUE(client.connectTo(port));
    ASSERT_TRUE(client.signIn(1001, "user@example.com", "secret", 1));
    EXPECT_FALSE(fakeserver::parseJson(client.signInReply()).isMember("accountInfo"));
    // jsoncpp gives size 0 for a null value too, so this holds for an empty list and for a missing
    // one.
    EXPECT_EQ(ask(client, FRAME_CMD_ARCHIVE, archiveRequest())["data"]["Items"].size(), 0u);
    EXPECT_EQ(ask(client, FRAME_CMD_EVENT_GET_LIST, "{\"date\":\"" + today() + "\"}")["eventList"].size(), 0u);
    EXPECT_EQ(program.stop(), 0);
}

TEST(FakeBackendProgram, RefusesBadOptions) {
    const std::string program = tess::test::fakeBackendProgramPath();
    // Where 18100 stands it is a valid port, so the refusal has to come from the rest of the line:
    // a port out of range, one port for both servers, an unknown option, a missing value, an
    // unreadable script, or an interval that is negative or no number.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "-1"},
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
        // Compared with 2 exactly, so a crash or another failing exit does not pass as a refusal.
        EXPECT_EQ(tess::test::runProgram(argv).exitCode, 2) << arguments.back();
    }
}

} // namespace
