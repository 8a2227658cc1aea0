// The set-up dialogue against a python3 stand-in for a device's set-up
// service on a loopback port.
#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/lan/LinuxTcpClient2.h"
#include "tests/app/lan/LanTestView.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Paths.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <algorithm>

namespace {

// Fills the link that the store's constructor takes. Its process() has an empty body, so a tick
// passed to it has no effect.
class QuietLink : public account::AccountLink {
public:
    void process(float) override {}
};

// Gives two lower-case digits per byte, high half first, so "ADD" becomes "414444". The tests use
// it to look up a command in the device's output.
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The bytes are read as unsigned: where char is signed, a byte of 0x80 or more would give a
    // negative index into digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Members go in reverse order, so the device stops first and the store ends before the link it
// points to. Each test's client is a local that holds a pointer to the store, and so is gone
// before any of them.
class LinuxTcpClient2Test : public ::testing::Test {
protected:
    // The device on a port the system picks: its port once it is bound (and,
    // unless it listens later, listens), 0 when it did not start.
    uint16_t startDevice(const std::string& mode, size_t commandLength, bool listenLater = false) {
        std::vector<std::string> argv = {"/usr/bin/python3", tess::test::inputPath("app/lan", "lan_setup_device.py"),
                                         mode, "0", std::to_string(commandLength)};
        if (listenLater) {
            argv.push_back("later");
        }
        // The process id and the mode in the log's name keep test processes that run side by side
        // from writing to the same file.
        if (!device.start(argv, tess::test::artifactPath(std::to_string(getpid()) + "-lan-setup-device-" + mode +
                                                         ".log"))) {
            return 0;
        }
        const uint16_t port = device.waitForPort("bound on ");
        return port != 0 && (listenLater || device.waitFor("listening on")) ? port : 0;
    }
    // A device started to listen later listens now.
    bool listenNow() { return ::kill(device.pid(), SIGUSR1) == 0 && device.waitFor("listening on"); }

    tess::test::RecordingSession session; // the store's datagrams, kept from the network
    QuietLink link;
    AccountData store{&link};
    tess::test::ProgramRunner device;
};

TEST_F(LinuxTcpClient2Test, TheWifiDialogueRetriesUntilTheDeviceListensThenTakesItsStatus) {
    tess::test::LogCapture log;
    const std::string wifi = "{\"ssid\":\"Home\",\"password\":\"hunter2-secret\"}";
    // The JSON follows the command word directly, and the device is given the length of the two
    // together.
    const std::string command = std::string(LinuxTcpClient2::kWifiCommand) + wifi;
    // Its port is held from the start; it refuses until told to listen.
    const uint16_t port = startDevice("wifi", command.size(), true);
    ASSERT_NE(port, 0) << device.output();
    // Starting from 1 makes the 3 awaited below a change that came after the client ran.
    store.setSettingWifiStatus(1);
    auto client = std::make_unique<LinuxTcpClient2>(&store);
    ASSERT_TRUE(client->init("127.0.0.1", port, wifi));
    client->Run();
    // Counts whole lines equal to the message, in a fresh copy of the log at each call, so the
    // wait below sees new failures.
    const auto failures = [&] {
        const std::vector<std::string> lines = log.lines();
        return std::count(lines.begin(), lines.end(), "ConnectIpv4 connect error");
    };
    ASSERT_TRUE(tess::test::waitUntil([&] { return failures() >= 2; })); // tried, and tried again
    ASSERT_TRUE(listenNow()) << device.output();
    ASSERT_TRUE(tess::test::waitUntil([&] { return store.getSettingWifiStatus() == 3; })) << device.output();
    ASSERT_TRUE(device.waitFor("replied"));
    EXPECT_NE(device.output().find("command " + hex(command)), std::string::npos) << device.output();
    client.reset();
    EXPECT_TRUE(device.waitFor("client closed"));
    // Read once the client is gone, so lines logged while it was being destroyed are checked too.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line; // the Wi-Fi text is never logged
    }
}

TEST_F(LinuxTcpClient2Test, TheAddCameraDialogueRecordsTheIdentityThenTakesTheStatus) {
    // 10 is the length of "ADD_CAMERA". The device must already listen when this returns, since
    // this dialogue does not retry a refused connect.
    const uint16_t port = startDevice("add", 10);
    ASSERT_NE(port, 0) << device.output();
    store.setAddCameraStatus(1);
    auto client = std::make_unique<LinuxTcpClient2>(&store);
    // Without the Wi-Fi text as third argument, init sets up the add-camera dialogue.
    ASSERT_TRUE(client->init("127.0.0.1", port));
    client->Run();
    ASSERT_TRUE(tess::test::waitUntil([&] { return store.getAddCameraStatus() == 2; })) << device.output();
    ASSERT_TRUE(device.waitFor("replied")) << device.output();
    EXPECT_NE(device.output().find("command " + hex("ADD_CAMERA")), std::string::npos);
    const NorvaleHubData device77 = store.getNorvaleHubDataBySerialNumber("CAM-77");
    EXPECT_EQ(device77.address, "127.0.0.1");
    EXPECT_TRUE(device77.association);
    EXPECT_EQ(device77.publicKey.rfind("-----BEGIN PUBLIC KEY-----", 0), 0u);
    client.reset();
}

TEST_F(LinuxTcpClient2Test, TheAddCameraDialogueMakesOneAttempt) {
    tess::test::LogCapture log;
    const uint16_t port = tess::test::freePort();
    ASSERT_NE(port, 0);
    auto client = std::make_unique<LinuxTcpClient2>(&store);
    ASSERT_TRUE(client->init("127.0.0.1", port));
    client->Run();
    ASSERT_TRUE(tess::test::waitUntil([&] { return client->GetConnectState() == LinuxTcpClient2::kDisconnected; }));
    const auto start = std::chrono::steady_clock::now();
    client.reset(); // between passes: at once
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Copied after the client's end, so the count covers its whole life: exactly 1 means that no
    // second attempt followed the refusal.
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ConnectIpv4 connect error"), 1);
    EXPECT_TRUE(log.contains("~LinuxTcpClient2 1"));
}

} // namespace
