// The camera FTP sessions over the real receiver on its own first port
// (12101, and 12102 after a failed start: each test runs in a network
// namespace of its own, where no other program can take them), with
// python3's ftplib, curl and lftp as cameras: the login check against the
// account's cameras, an upload landing under "cache/" with our own name and
// reaching a recorder, a session without upload reported as 65, the 114
// announcement and the mode switch, the port step after a failed start,
// and the session ends in every order.
#include "app/net/FrameCommands.h"
#include "app/hub/ftp/CameraFtp.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "app/net/LinuxNetMgr.h"
#include "tests/app/hub/ftp/EagerUpload.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

using hub::CameraFtp;
using Frame = tess::test::RecordingSession::Frame;

const std::string kPassword = "pw-1001";

struct Handover {
    std::string path;
    int cameraId;
    uint64_t loginTime;
};

class FinishedRecorder : public hub::CameraFtpRecorder {
public:
    void start() override {}
    bool IsRuning() override { return false; }
};

constexpr std::chrono::seconds kWaitDeadline{30};
// How often a wait runs the sessions' control step, in place of the link's
// FTP-control thread.
constexpr std::chrono::milliseconds kControlStep{20};

// The server link's address and the recorder maker, as the sessions see
// them; the frames they send are kept by the recording session.
class TestLink : public hub::CameraFtpLink {
public:
    std::mutex lock;
    std::vector<Handover> handovers; // guarded by lock
    std::vector<int> alarms;         // guarded by lock
    tess::test::RecordingSession session; // installed for the link's lifetime

    std::string getHostIP() override { return "127.0.0.1"; }
    bool getIsIpv6() override { return false; }
    void pushCameraAlarm(int cameraId) override {
        std::lock_guard<std::mutex> hold(lock);
        alarms.push_back(cameraId);
    }
    std::unique_ptr<hub::CameraFtpRecorder> makeRecorder(const std::string& path, int cameraId,
                                                         uint64_t loginTime) override {
        std::lock_guard<std::mutex> hold(lock);
        handovers.push_back({path, cameraId, loginTime});
        return std::make_unique<FinishedRecorder>();
    }
    std::vector<Frame> framesOf(uint8_t cmd) { return session.frames(cmd); }
    // Waits until a frame of cmd has come, running the control step in between.
    bool waitForFrame(uint8_t cmd, CameraFtp* sessions = nullptr) {
        return waitUntil([&] { return session.count(cmd) > 0; }, sessions);
    }
    bool waitForHandover(CameraFtp& sessions) {
        return waitUntil([&] { return handoverCount() > 0; }, &sessions);
    }
    // Waits until done() holds; with sessions given, their control step
    // (which makes the recorders) runs before each look.
    bool waitUntil(const std::function<bool()>& done, CameraFtp* sessions) {
        if (!sessions) {
            return session.waitFor(done, kWaitDeadline);
        }
        return tess::test::waitUntil(done, kWaitDeadline, [sessions] { sessions->checkFtpConnect(); }, kControlStep);
    }
    size_t handoverCount() {
        std::lock_guard<std::mutex> hold(lock);
        return handovers.size();
    }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class CameraFtpE2ETest : public ::testing::Test {
protected:
    std::shared_ptr<TestLink> link = std::make_shared<TestLink>();
    // The receiver's first port; it moves one port higher when that is taken.
    uint16_t port = CameraFtp::kFirstPort;
    std::unique_ptr<CameraFtp> sessions;
    std::string cacheDir;

    void SetUp() override {
        AccountData* account = AccountData::getInstance();
        account->setAccountId(1001);
        account->setFtpPassword(kPassword);
        account->setCameraList(QelUtils::getJsonFromString(
            R"([{"id":7,"hub_id":5},{"id":8,"hub_id":9},{"id":3,"hub_id":5}])"));
        account->setHubInfo(R"({"hubInfo":{"id":5,"name":"Hall","parameters":"{\"record\":1}\n"}})");
        account->setCurMode(3);
        cacheDir = tess::FileUtils::getInstance()->getWritablePath() + "cache";
        mkdir(cacheDir.c_str(), 0700);
        sessions = std::make_unique<CameraFtp>(link, port);
        sessions->setFtpServer(std::make_unique<hub::FtpServer>());
        sessions->setFtpServerCallback();
    }
    void TearDown() override {
        sessions.reset();
        AccountData::getInstance()->setCurMode(0);
    }
    // Starts the receiver through the control step.
    void startReceiver() {
        sessions->checkFtpConnect();
        ASSERT_TRUE(sessions->getFtpServer()->getIsRuning());
    }
    tess::test::RunResult ftplib(const std::string& body) {
        const std::string script = "import ftplib, io, sys\nftp = ftplib.FTP()\nftp.connect('127.0.0.1', int(sys.argv[1]))\n" + body;
        return tess::test::runPython(script, {std::to_string(port), kPassword});
    }
};

TEST_F(CameraFtpE2ETest, FtplibUploadLandsInTheCacheAndReachesARecorder) {
    startReceiver();
    const tess::test::RunResult run = ftplib(R"(
print(ftp.login('1001-7', sys.argv[2]))
data = bytes((i * 7) % 256 for i in range(2049))
print(ftp.storbinary('STOR ../../x.mp4', io.BytesIO(data)))
print(ftp.sendcmd('QUIT'))
)");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "230 User logged in\n226 Closing data connection\n221 Goodbye\n");
    ASSERT_TRUE(link->waitForHandover(*sessions));
    Handover handover;
    {
        std::lock_guard<std::mutex> hold(link->lock);
        ASSERT_EQ(link->handovers.size(), 1u);
        handover = link->handovers[0];
        EXPECT_EQ(link->alarms, std::vector<int>{7});
    }
    EXPECT_EQ(handover.cameraId, 7);
    EXPECT_EQ(handover.loginTime % 1000, 0u);
    const uint64_t now = static_cast<uint64_t>(time(nullptr)) * 1000;
    EXPECT_LE(handover.loginTime, now);
    EXPECT_GE(handover.loginTime + 60000, now);
    // Our own name in the cache folder; only the extension is the camera's.
    EXPECT_EQ(handover.path.rfind(cacheDir + "/1001-7-", 0), 0u) << handover.path;
    EXPECT_EQ(handover.path.find(".."), std::string::npos);
    EXPECT_EQ(handover.path.substr(handover.path.size() - 4), ".mp4");
    const std::string bytes = readFile(handover.path);
    ASSERT_EQ(bytes.size(), 2049u);
    for (size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(static_cast<unsigned char>(bytes[i]), (i * 7) % 256) << i;
    }
    EXPECT_TRUE(link->framesOf(FRAME_CMD_EVENT_PRODUCE).empty());
    EXPECT_EQ(sessions->sessionCount(), 0u);
    sessions->checkFtpConnect();
    EXPECT_EQ(sessions->recorderCount(), 0u); // the finished recorder is freed
    unlink(handover.path.c_str());
}

TEST_F(CameraFtpE2ETest, CurlUploadReachesARecorder) {
    startReceiver();
    const std::string file = tess::test::homeFile("camera-alarm.avi");
    {
        std::ofstream out(file, std::ios::binary);
        out << std::string(5000, 'c');
    }
    const tess::test::RunResult run = tess::test::runProgram(
        {"curl", "-sS", "-T", file, "--user", "1001-3:" + kPassword,
         "ftp://127.0.0.1:" + std::to_string(port) + "/alarm.avi"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(link->waitForHandover(*sessions));
    std::lock_guard<std::mutex> hold(link->lock);
    EXPECT_EQ(link->handovers[0].cameraId, 3);
    EXPECT_EQ(readFile(link->handovers[0].path), std::string(5000, 'c'));
    unlink(link->handovers[0].path.c_str());
}

TEST_F(CameraFtpE2ETest, LftpUploadReachesARecorder) {
    startReceiver();
    const std::string file = tess::test::homeFile("lftp-alarm.mp4");
    std::ofstream(file, std::ios::binary) << std::string(4097, 'l');
    const tess::test::RunResult run = tess::test::runProgram(
        {"lftp", "-c",
         "set net:max-retries 1; set net:timeout 20; set ftp:ssl-allow no; set cmd:fail-exit yes; open -u 1001-7," +
             kPassword + " -p " + std::to_string(port) + " 127.0.0.1; put " + file + " -o alarm.mp4; bye"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(link->waitForHandover(*sessions));
    std::lock_guard<std::mutex> hold(link->lock);
    EXPECT_EQ(link->handovers[0].cameraId, 7);
    EXPECT_EQ(readFile(link->handovers[0].path), std::string(4097, 'l'));
    unlink(link->handovers[0].path.c_str());
    unlink(file.c_str());
}

// Cameras that send their clip at once, without waiting for the 125 (right
// after the STOR, or before it with the data connection closed first): one
// upload per session, each session's file checked before the next upload.
TEST_F(CameraFtpE2ETest, UploadsSentWithoutWaitingForThe125AreStoredWhole) {
    startReceiver();
    struct Case {
        const char* order;
        size_t bytes;
        int times;
    };
    const Case cases[] = {{"after", 25 * 1024, 10}, {"after", 1100 * 1024, 4}, {"before", 25 * 1024, 4}};
    const std::string expected = "125 226 nothing-back\nquit 221\n";
    int uploads = 0;
    int storedWhole = 0;
    for (const Case& c : cases) {
        for (int time = 0; time < c.times; ++time) {
            SCOPED_TRACE(std::string(c.order) + " " + std::to_string(c.bytes) + " #" + std::to_string(time));
            const tess::test::RunResult run = hub::test::runEagerUploads(
                port, "1001-7", kPassword, {std::string(c.order) + ":" + std::to_string(c.bytes)});
            ASSERT_EQ(run.exitCode, 0) << run.output;
            ++uploads;
            // The session's end hands its upload over, or reports it lost (65).
            ASSERT_TRUE(link->waitUntil(
                [&] { return link->handoverCount() > 0 || link->session.count(FRAME_CMD_EVENT_PRODUCE) > 0; },
                sessions.get()));
            Handover handover;
            {
                std::lock_guard<std::mutex> hold(link->lock);
                handover = link->handovers.empty() ? Handover{} : link->handovers.back();
            }
            const bool whole = !handover.path.empty() && readFile(handover.path) == hub::test::eagerUploadBytes(c.bytes);
            EXPECT_EQ(run.output, expected);
            EXPECT_TRUE(whole);
            storedWhole += whole && run.output == expected ? 1 : 0;
            if (!handover.path.empty()) {
                unlink(handover.path.c_str());
            }
            std::lock_guard<std::mutex> hold(link->lock);
            link->handovers.clear();
            link->session.clear();
        }
    }
    EXPECT_EQ(storedWhole, uploads) << "uploads stored whole of " << uploads;
}

// A file that cannot be made answers the STOR with an error, never 226.
TEST_F(CameraFtpE2ETest, AnUploadThatCannotBeStoredGetsAnError) {
    startReceiver();
    ASSERT_EQ(rmdir(cacheDir.c_str()), 0);
    std::ofstream(cacheDir) << "not a folder";
    const tess::test::RunResult run = hub::test::runEagerUploads(port, "1001-7", kPassword, {"after:30000"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.substr(0, 4), "451 ") << run.output;
    EXPECT_NE(run.output.find("\nquit 221\n"), std::string::npos) << run.output;
    ASSERT_TRUE(link->waitForFrame(FRAME_CMD_EVENT_PRODUCE, sessions.get())) << "the session ends without an upload";
    std::lock_guard<std::mutex> hold(link->lock);
    EXPECT_TRUE(link->handovers.empty());
    unlink(cacheDir.c_str());
}

TEST_F(CameraFtpE2ETest, OnlyTheAccountsCamerasOfThisHubLogIn) {
    startReceiver();
    struct Case {
        const char* user;
        std::string password;
        bool accepted;
    };
    const Case cases[] = {
        {"1001", kPassword, false},     // no camera part
        {"1002-7", kPassword, false},   // another account
        {"1001-7", "pw-100", false},    // a shorter password
        {"1001-7", "pw-1002", false},   // one byte differs
        {"1001-abc", kPassword, false}, // camera 0
        {"1001-8", kPassword, false},   // a camera of another hub
        {"1001-99", kPassword, false},  // no such camera
        {"1001-7", kPassword, true},
    };
    int source = 10; // each case a camera of its own address: one address may fail five times only
    for (const Case& c : cases) {
        const tess::test::RunResult run = tess::test::runPython(
            "import ftplib, sys\nftp = ftplib.FTP(source_address=(sys.argv[4], 0))\n"
            "ftp.connect('127.0.0.1', int(sys.argv[1]))\n"
            "try:\n    print(ftp.login(sys.argv[2], sys.argv[3]))\nexcept ftplib.error_perm as e:\n    print(e)\n",
            {std::to_string(port), c.user, c.password, "127.0.0." + std::to_string(source++)});
        EXPECT_EQ(run.output, c.accepted ? "230 User logged in\n" : "530 Not logged in\n") << c.user;
    }
    // The accepted login left without uploading: one motion event, camera 7.
    ASSERT_TRUE(link->waitForFrame(FRAME_CMD_EVENT_PRODUCE));
    const std::vector<Frame> events = link->framesOf(FRAME_CMD_EVENT_PRODUCE);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].payload, "{\"cameraId\":7,\"type\":1}\n");
    EXPECT_EQ(events[0].road, tess::test::RecordingSession::Road::Sent);
    EXPECT_EQ(events[0].type, FRAME_CMD_REQ);
    EXPECT_EQ(events[0].crypto, 0xFD);
    EXPECT_EQ(events[0].destination, 0xFFFFFFFFu);
    std::lock_guard<std::mutex> hold(link->lock);
    EXPECT_EQ(link->alarms, std::vector<int>{7});
    EXPECT_TRUE(link->handovers.empty());
}

TEST_F(CameraFtpE2ETest, InCameraModeAnyCameraOfTheAccountLogsIn) {
    AccountData::getInstance()->setCurMode(2);
    startReceiver();
    const tess::test::RunResult run = ftplib("print(ftp.login('1001-8', sys.argv[2]))\nftp.quit()\n");
    EXPECT_EQ(run.output, "230 User logged in\n") << run.output;
    // Camera mode asked the server link for its lists: its threads end here.
    LinuxNetMgr::getInstance()->stopThreads();
}

TEST_F(CameraFtpE2ETest, TheReceiverFollowsTheModeAndAnnouncesItsAddress) {
    sessions->checkFtpConnect();
    ASSERT_TRUE(sessions->getFtpServer()->getIsRuning());
    const std::string address = "127.0.0.1:" + std::to_string(port);
    std::vector<Frame> announced = link->framesOf(FRAME_CMD_HUB_UPDATE);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].road, tess::test::RecordingSession::Road::Sent);
    EXPECT_EQ(announced[0].destination, 0xFFFFFFFFu);
    EXPECT_EQ(announced[0].crypto, 0xFE);
    EXPECT_EQ(announced[0].payload, "{\"hubId\":5,\"name\":\"Hall\",\"parameters\":\"{\\\"ftpUrl\\\":\\\"" +
                                        address + "\\\",\\\"record\\\":1}\\n\"}\n");
    sessions->checkFtpConnect(); // running, same address: nothing new
    EXPECT_EQ(link->framesOf(FRAME_CMD_HUB_UPDATE).size(), 1u);

    AccountData::getInstance()->setCurMode(0); // out of camera and hub mode
    sessions->checkFtpConnect();
    EXPECT_FALSE(sessions->getFtpServer()->getIsRuning());

    // Back in hub mode with the address already in the record: no announcement.
    AccountData::getInstance()->setHubInfo("{\"hubInfo\":{\"id\":5,\"name\":\"Hall\",\"parameters\":\"{\\\"ftpUrl\\\":\\\"" +
                                           address + "\\\"}\"}}");
    AccountData::getInstance()->setCurMode(3);
    sessions->checkFtpConnect();
    EXPECT_TRUE(sessions->getFtpServer()->getIsRuning());
    EXPECT_EQ(link->framesOf(FRAME_CMD_HUB_UPDATE).size(), 1u);
    EXPECT_EQ(sessions->ftpPort(), port);
}

TEST_F(CameraFtpE2ETest, ATakenPortMovesTheReceiverOneHigher) {
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(taken, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    sessions->checkFtpConnect();
    EXPECT_FALSE(sessions->getFtpServer()->getIsRuning());
    EXPECT_EQ(sessions->ftpPort(), port + 1);
    EXPECT_TRUE(link->framesOf(FRAME_CMD_HUB_UPDATE).empty());
    sessions->checkFtpConnect();
    ASSERT_TRUE(sessions->getFtpServer()->getIsRuning());
    const std::vector<Frame> announced = link->framesOf(FRAME_CMD_HUB_UPDATE);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_NE(announced[0].payload.find("127.0.0.1:" + std::to_string(port + 1)), std::string::npos);
    close(taken);
}

// The session ends in the orders the receiver can call them, straight on the
// handlers: what is reported, what stays on disk, what is handed over.
TEST_F(CameraFtpE2ETest, SessionEndsInEveryOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> steps; // "put", "end", "close", "error"
        bool motionEvent;
        bool handedOver;
    };
    const Case cases[] = {
        {"login and close", {"close"}, true, false},
        {"put error midway", {"put", "error"}, true, false},
        {"put end then close", {"put", "end", "close"}, false, true},
        {"put end twice", {"put", "end", "end"}, false, true},
        {"close without put end", {"put", "close"}, true, false},
    };
    int id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link->session.clear();
        link->handovers.clear();
        ++id;
        std::string user = "1001-7", password = kPassword, name = "alarm.mp4";
        sessions->newUserConnect(id, user, password);
        ASSERT_EQ(sessions->sessionCount(), 1u);
        std::string path;
        for (const std::string& step : c.steps) {
            if (step == "put") {
                sessions->startRecvFile(id, name);
                std::string chunk = "abc";
                sessions->recvingFile(id, chunk, 3);
                sessions->recvingFile(id, chunk, 2); // size and length differ: dropped
            } else if (step == "end") {
                sessions->endRecvFile(id);
            } else if (step == "close") {
                sessions->disconnectFtp(id);
            } else {
                sessions->ftpConnectError(id);
            }
        }
        sessions->checkFtpConnect();
        EXPECT_EQ(sessions->sessionCount(), 0u);
        EXPECT_EQ(link->framesOf(FRAME_CMD_EVENT_PRODUCE).size(), c.motionEvent ? 1u : 0u);
        ASSERT_EQ(link->handovers.size(), c.handedOver ? 1u : 0u);
        if (c.handedOver) {
            EXPECT_EQ(readFile(link->handovers[0].path), "abc");
            unlink(link->handovers[0].path.c_str());
        }
    }
    // Nothing of the ended sessions is left in the cache.
    std::vector<std::string> left;
    if (DIR* folder = opendir(cacheDir.c_str())) {
        while (dirent* entry = readdir(folder)) {
            if (entry->d_name[0] != '.') {
                left.push_back(entry->d_name);
            }
        }
        closedir(folder);
    }
    EXPECT_TRUE(left.empty()) << left.size();
}

} // namespace

namespace {

// Run under the sanitizers: logged-in cameras in the middle of their uploads
// while the receiver is stopped; every session ends, no callback comes late,
// and the receiver starts again afterwards.
TEST_F(CameraFtpE2ETest, SessionsDuringShutdownEndCleanly) {
    startReceiver();
    const std::string script = tess::test::homeFile("slow-cameras.py");
    std::ofstream(script) << R"PY(
import ftplib, sys, threading
port, password = int(sys.argv[1]), sys.argv[2]
ready = threading.Barrier(6)
def camera(n):
    try:
        ftp = ftplib.FTP(source_address=('127.0.0.%d' % (10 + n), 0)) # five cameras, five addresses
        ftp.connect('127.0.0.1', port, timeout=30)
        ftp.login('1001-7', password)
        data = ftp.transfercmd('STOR alarm%d.mp4' % n)
        ready.wait()
        while True:
            data.sendall(b'x' * 512)
    except Exception:
        pass
    try: ready.abort()
    except Exception: pass
threads = [threading.Thread(target=camera, args=(n,)) for n in range(5)]
for t in threads: t.start()
try:
    ready.wait()
    print('uploading', flush=True)
except threading.BrokenBarrierError:
    print('broken', flush=True)
for t in threads: t.join()
print('all ended', flush=True)
)PY";
    tess::test::ProgramRunner cameras;
    ASSERT_TRUE(cameras.start({"/usr/bin/python3", script, std::to_string(port), kPassword},
                              tess::test::homeFile("slow-cameras.log")));
    ASSERT_TRUE(cameras.waitFor("uploading")) << cameras.output();
    EXPECT_EQ(sessions->sessionCount(), 5u);
    sessions->stopFtp();
    EXPECT_FALSE(sessions->getFtpServer()->getIsRuning());
    ASSERT_TRUE(cameras.waitFor("all ended")) << cameras.output();
    const size_t events = link->framesOf(FRAME_CMD_EVENT_PRODUCE).size();
    sessions->checkFtpConnect(); // hub mode: the receiver comes back
    EXPECT_TRUE(sessions->getFtpServer()->getIsRuning()) << sessions->ftpPort() << " " << port;
    EXPECT_EQ(link->framesOf(FRAME_CMD_EVENT_PRODUCE).size(), events);
    std::lock_guard<std::mutex> hold(link->lock);
    EXPECT_TRUE(link->handovers.empty()) << "no upload ended";
}

} // namespace
