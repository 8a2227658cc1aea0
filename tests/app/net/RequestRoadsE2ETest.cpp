// The roads of the requests written on the link now (Request::Road::Send
// and SendEchoed), against the fake back end on loopback, whatever the
// link is doing when the page asks: between two sign-ins (connected again,
// waiting for the server's key), on the registration server, down, or
// signed in. A request the server reads only from a signed-in connection
// reaches it once, after the sign-in, or is not sent and the asker is told
// so; the fake back end, as a server does, reads nothing of a connection
// that has not signed in, so a request written there never shows in what
// it received. One row for each page's request.
#include "tests/app/net/SignInFixture.h"

#include "app/net/Session.h"
#include "engine/base/Clock.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using nettest::countReceived;

constexpr int64_t kStartMicros = 1800000000LL * 1000000LL;
constexpr uint32_t kHubAddress = 3001; // the scripted account's hub

// Where the link is when the page asks.
enum class Link { BetweenSignIns, OnTheRegistrationServer, Down, SignedIn };
// What becomes of the request.
enum class Fate { AfterTheSignIn, WrittenNow, NotSent };

struct RoadCase {
    const char* name;
    const char* page; // whose request it is
    uint8_t cmd;
    netlink::Request::Road road;
    int crypto;
    uint32_t destination;
    Link link;
    Fate fate;
};

class RequestRoadsTest : public nettest::SignInFixture, public ::testing::WithParamInterface<RoadCase> {
protected:
    void SetUp() override {
        tess::Clock::setManual(kStartMicros, 0);
        nettest::SignInFixture::SetUp();
    }
    void TearDown() override {
        nettest::SignInFixture::TearDown();
        tess::Clock::useSystem();
    }

    // Signed in, then the application server drops the connection; the
    // link connects again and its relogin goes, but its answer is lost;
    // after the relogin's wait the server's key is asked for again, and
    // that answer is lost too: the link is connected and has not signed
    // in, waiting for the key.
    void betweenSignIns() {
        application.lostAnswers().arm(FRAME_CMD_USER_RELOGIN, 1);
        application.lostAnswers().arm(FRAME_CMD_GET_SERVER_KEY, 1);
        const size_t relogins = countReceived(application, FRAME_CMD_USER_RELOGIN);
        application.dropConnections();
        ASSERT_TRUE(pumpUntil([&] {
            return countReceived(application, FRAME_CMD_USER_RELOGIN) == relogins + 1 && link->GetConnectState() == 1;
        }));
        // The session manager's ticks see the relogin go before its wait runs.
        for (int tick = 0; tick < 3; ++tick) {
            scheduler.update(ServerChangeMgr::kTickInterval);
        }
        const size_t keys = countReceived(application, FRAME_CMD_GET_SERVER_KEY);
        tess::Clock::advance((ServerChangeMgr::kReloginAnswerWait + 1) * 1000000);
        ASSERT_TRUE(pumpUntil([&] { return countReceived(application, FRAME_CMD_GET_SERVER_KEY) == keys + 1; }));
        ASSERT_EQ(session->getStatus(), ServerChangeMgr::APP_SERVER_GET_RSA_KEY);
        ASSERT_FALSE(link->getIsLoginSuccess());
        ASSERT_EQ(link->GetConnectState(), 1);
    }

    // The key asked for again after its wait is answered, and the sign-in
    // follows.
    void signInAgain() {
        tess::Clock::advance((ServerChangeMgr::kKeyRetry + 1) * 1000000);
        ASSERT_TRUE(pumpUntil([&] { return link->getIsLoginSuccess(); }));
    }

    void placeTheLink(Link where) {
        switch (where) {
        case Link::BetweenSignIns:
            ASSERT_NO_FATAL_FAILURE(betweenSignIns());
            break;
        case Link::OnTheRegistrationServer:
            session->changeRegisterServer();
            ASSERT_TRUE(pumpUntil([&] { return session->getStatus() == ServerChangeMgr::REGISTER_SERVER_READY; }));
            break;
        case Link::Down:
            applicationPort = application.port();
            application.stop();
            ASSERT_TRUE(pumpUntil([&] { return link->GetConnectState() != 1; }));
            break;
        case Link::SignedIn:
            break;
        }
    }

    // Every frame of the command both servers have read.
    size_t readByTheServers(uint8_t cmd) const {
        return countReceived(application, cmd) + countReceived(registration, cmd);
    }

    // Where the command was read first among the application server's
    // frames from `from` on, after the last relogin before it; -1: not read.
    long readAfterARelogin(uint8_t cmd, size_t from) const {
        const std::vector<fakeserver::WireFrame> frames = application.received();
        bool relogin = false;
        for (size_t at = from; at < frames.size(); ++at) {
            relogin = relogin || frames[at].cmd == FRAME_CMD_USER_RELOGIN;
            if (frames[at].cmd == cmd) {
                return relogin ? static_cast<long>(at) : -1;
            }
        }
        return -1;
    }

    uint16_t applicationPort = 0;
};

TEST_P(RequestRoadsTest, ARequestNeedingTheSignInReachesTheServerOnceAfterItOrIsToldNotSent) {
    const RoadCase& given = GetParam();
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(placeTheLink(given.link));
    const size_t readBefore = readByTheServers(given.cmd);
    const size_t from = application.received().size();
    const std::unique_ptr<netlink::Session> through =
        netlink::makeLinkSession(link.get(), session.get(), &bus, &scheduler);

    const netlink::Request request =
        netlink::requestOn(given.road, given.cmd, "{\"page\":\"" + std::string(given.page) + "\"}", given.crypto,
                           given.destination);
    tess::test::LogCapture log;
    const netlink::Subscription ask = through->ask(request, [](const netlink::Reply&) {});

    EXPECT_EQ(ask.active(), given.fate != Fate::NotSent) << "the asker is told whether it is sent";
    if (given.fate == Fate::AfterTheSignIn) {
        EXPECT_TRUE(log.contains("Session: request " + std::to_string(given.cmd) + " waits for the link's sign-in"));
    }
    if (given.link == Link::BetweenSignIns) {
        ASSERT_NO_FATAL_FAILURE(signInAgain());
    }
    if (given.link == Link::Down) {
        // The server back: the link signs in again, and nothing of the
        // refused request follows it.
        ASSERT_TRUE(application.start(applicationPort));
        ASSERT_TRUE(pumpUntil([&] { return link->getIsLoginSuccess(); }));
    }
    if (given.fate != Fate::NotSent) {
        ASSERT_TRUE(pumpUntil([&] { return readByTheServers(given.cmd) > readBefore; }))
            << "the request never reached the server";
    }
    // A request asked after it, in the clear (the registration server reads
    // it too), read after it: nothing more of the first is to come.
    const size_t markers = readByTheServers(FRAME_CMD_GET_TIMEZONE);
    const netlink::Subscription marker = through->ask(
        netlink::requestOn(netlink::Request::Road::QueueIfLinked, FRAME_CMD_GET_TIMEZONE, "{}", kCryptoNone),
        [](const netlink::Reply&) {});
    ASSERT_TRUE(marker.active());
    ASSERT_TRUE(pumpUntil([&] { return readByTheServers(FRAME_CMD_GET_TIMEZONE) > markers; }));

    const size_t read = readByTheServers(given.cmd) - readBefore;
    EXPECT_EQ(read, given.fate == Fate::NotSent ? 0u : 1u) << "read by the servers";
    if (given.fate == Fate::AfterTheSignIn) {
        EXPECT_GE(readAfterARelogin(given.cmd, from), 0) << "read after the relogin on its connection";
    }
}

using Road = netlink::Request::Road;
constexpr uint32_t kServer = netlink::kServerAddress;

// Each page's request on each link (the sign-in pages' own request, the
// forgotten password, needs no sign-in: it goes as ever, refused by the
// link without the server's key or with the link down).
INSTANTIATE_TEST_SUITE_P(
    Pages, RequestRoadsTest,
    ::testing::Values(
        RoadCase{"EventListBetweenSignIns", "EventListScene", FRAME_CMD_EVENT_GET_LIST, Road::Send, kCryptoAES,
                 kServer, Link::BetweenSignIns, Fate::AfterTheSignIn},
        RoadCase{"DeviceEventListBetweenSignIns", "ZWaveDeviceEventListScene", FRAME_CMD_EVENT_GET_LIST, Road::Send,
                 kCryptoAES, kServer, Link::BetweenSignIns, Fate::AfterTheSignIn},
        RoadCase{"HubRecordBetweenSignIns", "HubSettingPage", FRAME_CMD_HUB_RECORD, Road::Send, kCryptoAES, kServer,
                 Link::BetweenSignIns, Fate::AfterTheSignIn},
        RoadCase{"DeviceViewBetweenSignIns", "ZWaveDeviceView", FRAME_CMD_ZWAVE_CONTROLLERS, Road::Send, kCryptoAES,
                 kServer, Link::BetweenSignIns, Fate::AfterTheSignIn},
        RoadCase{"DeviceSaveBetweenSignIns", "ZWaveDeviceSettings", FRAME_CMD_ZWAVE_DEVICE_SAVE, Road::Send,
                 kCryptoAES, kServer, Link::BetweenSignIns, Fate::AfterTheSignIn},
        RoadCase{"HubConfigurationBetweenSignIns", "ZWaveAddDeviceSetting", FRAME_CMD_ZWAVE_CONFIG_SET, Road::Send,
                 kCryptoAES, kHubAddress, Link::BetweenSignIns, Fate::AfterTheSignIn},
        RoadCase{"AddDeviceBetweenSignIns", "ZWaveAddDevice", FRAME_CMD_ZWAVE_ADD_DEVICE, Road::Send, kCryptoAES,
                 kHubAddress, Link::BetweenSignIns, Fate::AfterTheSignIn},
        RoadCase{"ControllerModeBetweenSignIns", "ZWaveControllerSettings", FRAME_CMD_DEVICE_MODE, Road::Send,
                 kCryptoAES, kServer, Link::BetweenSignIns, Fate::AfterTheSignIn},
        RoadCase{"EchoedBetweenSignIns", "echoed", FRAME_CMD_ZWAVE_CONTROLLERS, Road::SendEchoed, kCryptoAES, kServer,
                 Link::BetweenSignIns, Fate::NotSent},
        RoadCase{"ForgottenPasswordBetweenSignIns", "SendEmail", FRAME_CMD_USER_FORGOT_PASSWORD, Road::Send,
                 kCryptoRSA, kServer, Link::BetweenSignIns, Fate::NotSent},
        RoadCase{"DeviceSaveOnTheRegistrationServer", "ZWaveDeviceSettings", FRAME_CMD_ZWAVE_DEVICE_SAVE, Road::Send,
                 kCryptoAES, kServer, Link::OnTheRegistrationServer, Fate::NotSent},
        RoadCase{"ForgottenPasswordOnTheRegistrationServer", "SendEmail", FRAME_CMD_USER_FORGOT_PASSWORD, Road::Send,
                 kCryptoRSA, kServer, Link::OnTheRegistrationServer, Fate::WrittenNow},
        RoadCase{"DeviceSaveWithTheLinkDown", "ZWaveDeviceSettings", FRAME_CMD_ZWAVE_DEVICE_SAVE, Road::Send,
                 kCryptoAES, kServer, Link::Down, Fate::NotSent},
        RoadCase{"EchoedWithTheLinkDown", "echoed", FRAME_CMD_ZWAVE_CONTROLLERS, Road::SendEchoed, kCryptoAES,
                 kServer, Link::Down, Fate::NotSent},
        RoadCase{"DeviceSaveSignedIn", "ZWaveDeviceSettings", FRAME_CMD_ZWAVE_DEVICE_SAVE, Road::Send, kCryptoAES,
                 kServer, Link::SignedIn, Fate::WrittenNow},
        RoadCase{"EchoedSignedIn", "echoed", FRAME_CMD_ZWAVE_CONTROLLERS, Road::SendEchoed, kCryptoAES, kServer,
                 Link::SignedIn, Fate::WrittenNow}),
    [](const ::testing::TestParamInfo<RoadCase>& info) { return info.param.name; });

} // namespace
