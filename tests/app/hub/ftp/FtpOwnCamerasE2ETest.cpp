// The FTP receiver while strangers have spent the failed-login budget of
// all addresses: the account's cameras (by their records' addresses) still
// log in, a stranger is still checked now and then, and the addresses that
// logged in are known to the next receiver. Python's sockets from
// addresses of 127.0.0.0/8, the engine clock stepped by hand.
#include "app/hub/ftp/FtpServer.h"

#include "app/account/AccountData.h"
#include "app/common/QelUtils.h"
#include "engine/base/Clock.h"
#include "engine/base/UserDefault.h"
#include "tests/support/FreePort.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace ftpowncamerastest {

using hub::FtpServer;

const std::string kPassword = "ftp-secret";
constexpr int64_t kSecond = 1000000;

// Each argument "source:right" or "source:wrong": one session from that
// address and one login; prints the reply to PASS (or the greeting that
// closed the session at once).
constexpr const char* kLogins = R"(
import socket, sys
port, password = int(sys.argv[1]), sys.argv[2]
codes = []
for step in sys.argv[3:]:
    source, which = step.split(':')
    s = socket.create_connection(('127.0.0.1', port), source_address=(source, 0), timeout=20)
    f = s.makefile('rb')
    code = f.readline()[:3].decode()
    if code == '220':
        s.sendall(b'USER 42-7\r\n')
        f.readline()
        s.sendall(('PASS ' + (password if which == 'right' else 'nope') + '\r\n').encode())
        code = f.readline()[:3].decode()
    s.close()
    codes.append(code)
print(' '.join(codes))
)";

class FtpOwnCamerasE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        tess::Clock::setManual(1700000000 * kSecond, 5000 * kSecond);
        AccountData::getInstance()->setCameraList(QelUtils::getJsonFromString(
            R"([{"id":7,"type":2,"ip_address":"127.0.0.77"},)"
            R"({"id":8,"type":2,"parameters":"{\"cameraIP\":\"127.0.0.78\"}"}])"));
        ASSERT_NO_FATAL_FAILURE(startReceiver());
    }
    void TearDown() override {
        EXPECT_EQ(server->shutdownServer(), 0);
        AccountData::getInstance()->setCameraList(QelUtils::getJsonFromString("[]"));
        tess::Clock::useSystem();
    }
    void startReceiver() {
        if (server) {
            EXPECT_EQ(server->shutdownServer(), 0);
        }
        server = std::make_unique<FtpServer>();
        port = tess::test::freePort();
        server->setLoginCheck(
            [](const std::string& user, const std::string& password) { return user == "42-7" && password == kPassword; });
        ASSERT_EQ(server->startServer("127.0.0.1", port, hub::SocketDelegate::IPV4), 0);
    }
    std::string logins(const std::vector<std::string>& steps) {
        std::vector<std::string> args = {std::to_string(port), kPassword};
        args.insert(args.end(), steps.begin(), steps.end());
        const tess::test::RunResult run = tess::test::runPython(kLogins, args);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run.output;
    }
    // One stranger with four addresses fails five times from each: twenty
    // failures, the budget of all addresses for ten minutes.
    void strangerSpendsTheBudget() {
        std::vector<std::string> steps;
        std::string refused;
        for (int address = 1; address <= 4; ++address) {
            for (int n = 0; n < FtpServer::kAddressFailures; ++n) {
                steps.push_back("127.0.10." + std::to_string(address) + ":wrong");
                refused += refused.empty() ? "530" : " 530";
            }
        }
        EXPECT_EQ(logins(steps), refused + "\n");
    }

    std::unique_ptr<FtpServer> server;
    uint16_t port = 0;
};

// Ten minutes of lock-out, kept up by the stranger failing every two
// minutes from a new address: each of the two cameras logs in every two
// minutes, and none is refused, while a stranger with the right password is.
TEST_F(FtpOwnCamerasE2ETest, TheAccountsCamerasLogInWhileStrangersHaveSpentTheBudget) {
    strangerSpendsTheBudget();
    int camerasRefused = 0;
    for (int minute = 2; minute <= 10; minute += 2) {
        tess::Clock::advance(119 * kSecond);
        const std::string stranger = "127.0.20." + std::to_string(minute) + ":wrong";
        const std::string codes = logins({stranger, "127.0.0.77:right", "127.0.0.78:right", "127.0.0.50:right"});
        ASSERT_EQ(codes.size(), 16u) << codes;
        camerasRefused += (codes.substr(4, 3) != "230" ? 1 : 0) + (codes.substr(8, 3) != "230" ? 1 : 0);
        EXPECT_EQ(codes, "530 230 230 530\n") << "minute " << minute;
    }
    EXPECT_EQ(camerasRefused, 0) << "of 10 camera logins";
}

// The budget spent, a stranger is checked once each window / budget
// seconds (30 s), counted from the last failure or check, and the check
// goes to the one waiting longest.
TEST_F(FtpOwnCamerasE2ETest, AStrangerIsStillCheckedAtALowRate) {
    strangerSpendsTheBudget();
    tess::Clock::advance(29 * kSecond);
    EXPECT_EQ(logins({"127.0.0.50:right"}), "530\n");
    tess::Clock::advance(kSecond);
    EXPECT_EQ(logins({"127.0.0.50:right", "127.0.0.51:right", "127.0.0.50:right"}), "230 530 230\n")
        << "one check, then the one that logged in is known";
    tess::Clock::advance(30 * kSecond);
    EXPECT_EQ(logins({"127.0.0.52:wrong", "127.0.0.51:right"}), "530 230\n")
        << "the check is the turn of the one refused before";
    tess::Clock::advance(30 * kSecond);
    EXPECT_EQ(logins({"127.0.0.52:wrong", "127.0.0.53:right"}), "530 530\n") << "the check was the failure's";
}

// A stranger who keeps guessing from ten addresses, none failed often
// enough to be locked, spends the budget and asks before anyone each time
// the check is due: a camera at an address no record names (a changed
// DHCP lease, a new camera) still gets the check of its own.
TEST_F(FtpOwnCamerasE2ETest, AGuesserNeverTakesTheCheckOfAnAddressThatHasNotFailed) {
    std::vector<std::string> steps;
    for (int round = 0; round < 2; ++round) {
        for (int address = 1; address <= 10; ++address) {
            steps.push_back("127.0.11." + std::to_string(address) + ":wrong");
        }
    }
    ASSERT_EQ(logins(steps).size(), 20u * 4u);
    for (int round = 1; round <= 5; ++round) {
        tess::Clock::advance(30 * kSecond);
        const std::string guesser = "127.0.11." + std::to_string(round) + ":wrong";
        const std::string camera = "127.0.0." + std::to_string(50 + round) + ":right";
        EXPECT_EQ(logins({guesser, guesser, camera}), "530 530 230\n") << "round " << round;
    }
}

// Two cameras logging in by turns change only the order of the addresses
// that logged in: the settings file is written when a new one comes.
TEST_F(FtpOwnCamerasE2ETest, CamerasLoggingInByTurnsWriteTheSettingsOnlyForANewAddress) {
    auto settingsFile = [] {
        tess::UserDefault::getInstance()->flush();
        struct stat info {};
        EXPECT_EQ(::stat(tess::UserDefault::getStorePath().c_str(), &info), 0);
        return info.st_ino; // each save renames a new file over the old one
    };
    EXPECT_EQ(logins({"127.0.0.60:right", "127.0.0.61:right"}), "230 230\n");
    const ino_t first = settingsFile();
    EXPECT_EQ(logins({"127.0.0.60:right", "127.0.0.61:right", "127.0.0.60:right", "127.0.0.61:right"}),
              "230 230 230 230\n");
    EXPECT_EQ(settingsFile(), first) << "the same two addresses in another order";
    EXPECT_EQ(logins({"127.0.0.62:right"}), "230\n");
    EXPECT_NE(settingsFile(), first) << "a new address is kept";
    ASSERT_NO_FATAL_FAILURE(startReceiver());
    strangerSpendsTheBudget();
    EXPECT_EQ(logins({"127.0.0.60:right", "127.0.0.61:right", "127.0.0.62:right"}), "230 230 230\n");
}

// The addresses that logged in are kept in the settings: a new receiver
// (the next start of the program) lets them in while the budget is spent.
TEST_F(FtpOwnCamerasE2ETest, AddressesThatLoggedInAreKnownToTheNextReceiver) {
    EXPECT_EQ(logins({"127.0.0.60:right"}), "230\n");
    ASSERT_NO_FATAL_FAILURE(startReceiver());
    strangerSpendsTheBudget();
    EXPECT_EQ(logins({"127.0.0.60:right", "127.0.0.61:right"}), "230 530\n");
}

} // namespace ftpowncamerastest
