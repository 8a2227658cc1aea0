// The hub service without a camera on the network: its instance and
// teardown, the security status overlay (48), a viewer's hub settings (114),
// upload addresses (176), live requests it must not serve, the alarm hold on
// the tick's clock, and the other threads' calls during a teardown.
#include "tests/app/hub/HubServiceFixture.h"

#include "app/cameramode/CameraController.h"
#include "tests/app/cameramode/NullCameraController.h"
#include "app/cameramode/CameraData.h"
#include "app/hub/stream/ConstRecordingClient.h"
#include "app/hub/service/HubServiceArea.h"
#include "app/platform/AudioController.h"
#include "app/hub/localvideo/LocalVideoServer.h"
#include "app/hub/stream/RecordingClient.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/Wait.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>

namespace {

using namespace hubtest;

class HubContralTest : public HubServiceFixture {};

TEST_F(HubContralTest, TheFirstCallCreatesAndStartsTheServiceAndDestoryRemovesIt) {
    EXPECT_EQ(HubContral::getRunningInstance(), nullptr);
    HubContral* service = HubContral::getInstance();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(HubContral::getInstance(), service);
    EXPECT_EQ(bus.subscriberCount(), 4u) << "live requests, security status, hub settings, upload addresses";
    HubContral::Destory();
    EXPECT_EQ(HubContral::getRunningInstance(), nullptr);
    EXPECT_EQ(bus.subscriberCount(), 0u);
    EXPECT_EQ(videoStops, 1);
    HubContral::Destory(); // none: nothing
    EXPECT_EQ(videoStops, 1);
    EXPECT_NE(HubContral::getInstance(), nullptr); // a fresh one
}

TEST_F(HubContralTest, AnotherThreadNeverCreatesTheService) {
    HubContral* seen = reinterpret_cast<HubContral*>(1);
    bool ran = true;
    std::thread([&] {
        seen = HubContral::getInstance();
        ran = HubContral::onRunning([](HubContral&) {});
    }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_FALSE(ran);
    EXPECT_EQ(HubContral::getRunningInstance(), nullptr);
}

TEST_F(HubContralTest, FramesReachTheServiceThroughTheBusAndTheTickRunsOnTheScheduler) {
    HubContral::getInstance();
    session.push(48, "{\"arm_status\":9}", FRAME_CMD_REQ, kViewer, 1);
    for (int i = 0; i < 3 && alarmsShown == 0; ++i) {
        scheduler.update(0.1f);
    }
    EXPECT_EQ(alarmsShown, 1);
    HubContral::getInstance()->pushCameraAlarm(5);
    for (int i = 0; i < 31; ++i) {
        scheduler.update(0.1f);
    }
    EXPECT_FALSE(HubContral::getInstance()->getCameraAlarmData(5));
}

TEST_F(HubContralTest, AnAlarmIsHeldThreeSecondsAfterItsLatestPushOnTheTicksClock) {
    HubContral* service = HubContral::getInstance();
    service->pushCameraAlarm(5);
    service->update(2.0f);
    service->pushCameraAlarm(5);
    service->pushCameraAlarm(6);
    EXPECT_EQ(service->alarmCount(), 2u);
    service->update(2.9f);
    CameraAlarmData held;
    ASSERT_TRUE(service->getCameraAlarmData(5, &held));
    EXPECT_NEAR(held.fRemainTime, 0.1f, 1e-4);
    service->update(0.2f);
    EXPECT_FALSE(service->getCameraAlarmData(5));
    EXPECT_FALSE(service->getCameraAlarmData(6));
    EXPECT_EQ(service->alarmCount(), 0u);
}

TEST_F(HubContralTest, TheSecurityAlarmShowsTheOverlayOnceAndItsEndHidesItOnce) {
    HubContral::getInstance();
    struct Step {
        const char* payload;
        int shown;
        int hidden;
    };
    const Step steps[] = {
        {"{\"arm_status\":2}", 0, 0},      // not in alarm, nothing up: nothing
        {"{\"arm_status\":9}", 1, 0},
        {"{\"arm_status\":9}", 1, 0},      // already up
        {"not json", 1, 0},                // no status: ignored
        {"{\"arm_status\":\"2\"}", 1, 0},  // not an integer: ignored
        {"{}", 1, 0},
        {"{\"arm_status\":1}", 1, 1},
        {"{\"arm_status\":1}", 1, 1},
    };
    for (const Step& step : steps) {
        deliver(48, 0, step.payload);
        EXPECT_EQ(alarmsShown, step.shown) << step.payload;
        EXPECT_EQ(alarmsHidden, step.hidden) << step.payload;
    }
    EXPECT_FALSE(AccountData::getInstance()->getIsAlarm());
}

TEST_F(HubContralTest, WithTheSirenOffTheAlarmShowsNothing) {
    setOwnHub("{\"siren\":0}");
    HubContral::getInstance();
    deliver(48, 0, "{\"arm_status\":9}");
    EXPECT_EQ(alarmsShown, 0);
    EXPECT_FALSE(AccountData::getInstance()->getIsAlarm());
}

TEST_F(HubContralTest, AViewersHubSettingsAreTakenForwardedRebuiltAndAnswered) {
    setOwnHub("{\"siren\":1,\"ftpUrl\":\"10.0.0.5:12101\"}");
    HubContral::getInstance();
    deliver(114, 0, "{\"hubId\":999,\"name\":\"Attic\",\"parameters\":\"{\\\"siren\\\":0,\\\"ftpUrl\\\":\\\"6.6.6.6:1\\\"}\"}");
    const std::vector<SentFrame> sent = service.all();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, 114);
    EXPECT_EQ(sent[0].type, 0);
    EXPECT_EQ(sent[0].crypto, 0xFE);
    EXPECT_EQ(sent[0].destination, 0xFFFFFFFFu);
    const MYJson::Value forwarded = QelUtils::getJsonFromString(sent[0].payload);
    EXPECT_EQ(forwarded["hubId"].asInt(), kOwnHub);
    EXPECT_EQ(forwarded["name"].asString(), "Attic");
    const MYJson::Value parameters = QelUtils::getJsonFromString(forwarded["parameters"].asString());
    EXPECT_EQ(parameters["siren"].asInt(), 0);
    EXPECT_EQ(parameters["ftpUrl"].asString(), "10.0.0.5:12101"); // ours, not the viewer's
    EXPECT_EQ(sent[1].cmd, 114);
    EXPECT_EQ(sent[1].type, 1);
    EXPECT_EQ(sent[1].crypto, 0xFD);
    EXPECT_EQ(sent[1].destination, kViewer);
    EXPECT_EQ(sent[1].payload, "{\"status\":1}\n");
    auto* holder = dynamic_cast<HubData*>(AccountData::getInstance()->getHubData());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getHubName(), "Attic");
    EXPECT_FALSE(holder->getSirenStatus());
}

TEST_F(HubContralTest, HubSettingsWithoutABoundedNameOrAPlainSirenAreIgnored) {
    HubContral::getInstance();
    const std::string tooLong(HubContral::kMaxHubNameBytes + 1, 'n');
    const std::string refused[] = {
        "",
        "not json",
        "{\"name\":\"\",\"parameters\":\"{\\\"siren\\\":1}\"}",
        "{\"name\":\"" + tooLong + "\",\"parameters\":\"{\\\"siren\\\":1}\"}",
        "{\"name\":\"Attic\",\"parameters\":\"{\\\"siren\\\":2}\"}",
        "{\"name\":\"Attic\",\"parameters\":\"{\\\"siren\\\":\\\"1\\\"}\"}",
        "{\"name\":\"Attic\",\"parameters\":\"{}\"}",
        "{\"name\":\"Attic\",\"parameters\":{\"siren\":1}}",
        "{\"name\":7,\"parameters\":\"{\\\"siren\\\":1}\"}",
    };
    for (const std::string& payload : refused) {
        deliver(114, 0, payload);
    }
    deliver(114, 1, "{\"name\":\"Attic\",\"parameters\":\"{\\\"siren\\\":1}\"}"); // a reply
    EXPECT_TRUE(service.all().empty());
    auto* holder = dynamic_cast<HubData*>(AccountData::getInstance()->getHubData());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getHubName(), "Hall hub");
}

TEST_F(HubContralTest, UploadAddressesWithoutStatusOneOrWithoutRecordersChangeNothing) {
    HubContral* service = HubContral::getInstance();
    deliver(176, 1, "{\"status\":0,\"uploadUrl\":\"http://x\",\"authorizationToken\":\"t\"}");
    deliver(176, 1, "{\"status\":1,\"uploadUrl\":\"http://x\",\"authorizationToken\":\"t\"}");
    EXPECT_EQ(service->recorderCount(), 0u);
    EXPECT_TRUE(this->service.all().empty());
}

MYJson::Value forgedRecord(uint32_t id, uint16_t port) {
    MYJson::Value info(MYJson::objectValue);
    info["id"] = id;
    info["type"] = 2;
    info["ip_address"] = "127.0.0.1";
    info["rtsp_port"] = port;
    info["username"] = "evil";
    info["password"] = "evil";
    info["parameters"] = "{\"cameraHubId\":801,\"videoAddress\":\"/x\"}";
    return info;
}

TEST_F(HubContralTest, StartsForCamerasThisHubDoesNotRelayAreIgnoredAndNothingIsDialled) {
    tess::test::LoopbackListener trap; // where a dial would show
    MYJson::Value list(MYJson::arrayValue);
    MYJson::Value otherHub = forgedRecord(611, 554);
    otherHub["hub_id"] = 802;  // another hub's camera
    list.append(otherHub);
    AccountData::getInstance()->setCameraList(list);
    HubContral* hubService = HubContral::getInstance();

    for (uint32_t id : {611u, 9999u, 0u}) {
        live(1, forgedRecord(id, trap.port));
    }
    deliver(83, 0, "{\"command\":1}");
    deliver(83, 0, "{\"command\":4,\"cameraId\":611}");
    deliver(83, 1, "{\"command\":1,\"cameraInfo\":{\"id\":611}}");
    EXPECT_EQ(hubService->videoClientCount(), 0u);
    EXPECT_TRUE(service.all().empty());
    EXPECT_EQ(videoOpens, 0);
    EXPECT_FALSE(trap.dialled(300));
    // Keep-alives and stops for cameras without a client do nothing.
    live(2, 611);
    live(3, 611);
    EXPECT_TRUE(service.all().empty());
}

TEST_F(HubContralTest, ACameraOfTheServicesOwnMakeIsDialledOnlyAtTheLoopbackAddressNothingServes) {
    tess::test::LoopbackListener trap; // where a dial would show
    MYJson::Value list(MYJson::arrayValue);
    MYJson::Value ownMake = forgedRecord(612, trap.port);
    ownMake["hub_id"] = kOwnHub;
    ownMake["type"] = 1;
    list.append(ownMake);
    AccountData::getInstance()->setCameraList(list);
    AccountData::getInstance()->setCameraData("{\"cameraInfo\":{\"id\":0,\"username\":\"me\",\"password\":\"a@b\"}}");
    HubContral* hubService = HubContral::getInstance();
    live(1, forgedRecord(612, trap.port));
    ASSERT_EQ(hubService->videoClientCount(), 1u);
    EXPECT_EQ(hubService->getVideoClient(612)->getVideoUrl(), "rtsp://me:a%40b@127.0.0.1:22345/");
    ASSERT_EQ(service.of(83, 1).size(), 1u);
    EXPECT_FALSE(trap.dialled(300));
    AccountData::getInstance()->setCameraData("{}");
}

TEST_F(HubContralTest, TheMainThreadsTeardownReturnsWhileAnotherThreadsCallIsUnderWay) {
    HubContral::getInstance();
    // The other thread's call, held inside until the test lets it go.
    struct Call {
        bool inside = false;
        bool released = false;
    };
    tess::test::Awaited<Call> call;
    std::thread caller([&] {
        HubContral::onRunning([&](HubContral& s) {
            call.change([](Call& c) { c.inside = true; });
            EXPECT_TRUE(call.waitFor([](const Call& c) { return c.released; }));
            s.pushCameraAlarm(3); // the service is still whole for this call
        });
    });
    ASSERT_TRUE(call.waitFor([](const Call& c) { return c.inside; }, 10s));
    HubContral::Destory(); // returns with the call still under way
    EXPECT_EQ(HubContral::getRunningInstance(), nullptr);
    EXPECT_FALSE(HubContral::onRunning([](HubContral&) {}));
    EXPECT_FALSE(HubContral::waitForTeardown(0.2)); // the reaper waits for that call
    call.change([](Call& c) { c.released = true; });
    caller.join();
    EXPECT_TRUE(HubContral::waitForTeardown(30));
}

TEST_F(HubContralTest, TheTeardownWaitsForNoneOfTheOtherThreadsAndTheyFindTheServiceGone) {
    // Each thread's calls so far. The rounds of start and teardown begin
    // once every thread has made a call, and go on until every thread has
    // made calls while they ran: on one core the main thread could
    // otherwise finish its rounds before another thread had its turn.
    using Calls = std::array<int, 3>;
    tess::test::Awaited<Calls> calls;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    HubContral::getInstance();
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
            while (!stop.load()) {
                switch (i) {
                case 0: // a detector
                    HubContral::onRunning([](HubContral& s) {
                        s.pushCameraAlarm(1);
                        s.motionEvent();
                        s.soundEvent();
                        s.peopleEvent();
                    });
                    break;
                case 1: // the FTP receiver's login
                    hub::pushCameraAlarmToService(2);
                    break;
                default: // the peer-to-peer transport: acknowledgements only
                    HubContral::onRunning([](HubContral& s) { s.p2pPlayAck(); });
                    EXPECT_NE(HubContral::getInstance(), reinterpret_cast<HubContral*>(1));
                    break;
                }
                calls.change([i](Calls& c) { ++c[size_t(i)]; });
                std::this_thread::yield();
            }
        });
    }
    const auto everyThreadPassed = [&calls](const Calls& mark) {
        return calls.read([&mark](const Calls& now) {
            for (size_t i = 0; i < now.size(); ++i) {
                if (now[i] <= mark[i]) return false;
            }
            return true;
        });
    };
    EXPECT_TRUE(calls.waitFor([](const Calls& c) { return c[0] > 0 && c[1] > 0 && c[2] > 0; }))
        << "every thread makes a call before the rounds";
    const Calls beforeRounds = calls.get();
    const auto deadline = std::chrono::steady_clock::now() + tess::test::kWaitDeadline;
    int rounds = 0;
    while ((rounds < 20 || !everyThreadPassed(beforeRounds)) && std::chrono::steady_clock::now() < deadline) {
        HubContral* s = HubContral::getInstance();
        s->update(0.1f);
        HubContral::Destory();
        ++rounds;
        std::this_thread::yield();
    }
    stop.store(true);
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_TRUE(everyThreadPassed(beforeRounds)) << "each thread called while the service came and went, "
                                                 << rounds << " rounds";
}

} // namespace

namespace {

using namespace hubtest;

class HubContralOwnCameraTest : public HubServiceFixture {
protected:
    void SetUp() override {
        HubServiceFixture::SetUp();
        AccountData::getInstance()->setCameraData("{\"cameraInfo\":{\"id\":701,\"name\":\"This device\"}}");
    }
    void TearDown() override {
        HubServiceFixture::TearDown();
        AccountData::getInstance()->setCameraData("{}");
    }
};

TEST_F(HubContralOwnCameraTest, StartStopStartKeepsOneRelayClientAndAnswersEachStart) {
    HubContral* hubService = HubContral::getInstance();
    live(2, 701); // a keep-alive before any start: nothing
    EXPECT_EQ(hubService->ownRelayClient(), nullptr);
    MYJson::Value own(MYJson::objectValue);
    own["id"] = 701;
    live(1, own);
    RecordingClient* client = hubService->ownRelayClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->getDST(), kViewer);
    EXPECT_EQ(videoOpens, 1);
    live(3, 701);
    EXPECT_TRUE(client->getPuse());
    live(1, own, kSecondViewer);
    EXPECT_EQ(hubService->ownRelayClient(), client);
    EXPECT_EQ(client->getDST(), kViewer); // keeps the viewer that made it
    EXPECT_FALSE(client->getPuse());
    EXPECT_EQ(videoOpens, 2);
    const std::vector<SentFrame> replies = service.of(83, 1);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].destination, kViewer);
    EXPECT_EQ(replies[1].destination, kSecondViewer);
    for (const SentFrame& reply : replies) {
        EXPECT_EQ(reply.payload, "{\"status\":1}\n");
        EXPECT_EQ(reply.crypto, 0xFD);
    }
    // The link down pauses it on the tick.
    session.setLinked(false);
    hubService->update(0.1f);
    EXPECT_TRUE(client->getPuse());
}

TEST_F(HubContralOwnCameraTest, PeerPlayMakesOnePeerClientAndTheTeardownEndsItWhileThePeerThreadCallsIn) {
    HubContral::getInstance();
    std::atomic<bool> stop{false};
    std::atomic<int> served{0};
    std::thread peer([&] {
        for (int n = 0; n < 200 && !stop.load(); ++n) {
            const int step = n % 3;
            served += HubContral::onRunning([step](HubContral& s) {
                if (step == 0) {
                    s.startP2PPlay();
                } else if (step == 1) {
                    s.p2pPlayAck();
                } else {
                    s.stopP2PPlay();
                }
            });
            std::this_thread::yield();
        }
    });
    // Looked at without a pause, so the teardown comes while the peer thread calls in.
    EXPECT_TRUE(tess::test::waitUntil([&] { return served.load() >= 3; }, tess::test::kWaitDeadline, nullptr,
                                      std::chrono::milliseconds(0)));
    HubContral::Destory(); // the peer thread finds it gone from here on
    const int afterTeardown = served.load();
    stop.store(true);
    peer.join();
    EXPECT_LE(served.load(), afterTeardown + 1); // at most the call the teardown waited for
    EXPECT_TRUE(HubContral::waitForTeardown(60));
}

TEST_F(HubContralOwnCameraTest, CameraModeRunsTheLocalVideoServerUntilTheTeardown) {
    hub::registry().makeVideoServer = [] {
        LocalVideoOptions options;
        options.port = 0;
        return std::make_unique<LocalVideoServer>(options);
    };
    AccountData::getInstance()->setCurMode(2);
    HubContral* hubService = HubContral::getInstance();
    ASSERT_NE(hubService->videoServer(), nullptr);
    const uint16_t port = hubService->videoServer()->port();
    ASSERT_NE(port, 0);
    auto connects = [port] {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return ok;
    };
    EXPECT_TRUE(connects());
    HubContral::Destory();
    EXPECT_FALSE(connects());
    AccountData::getInstance()->setCurMode(0);
    // Hub mode runs none.
    EXPECT_EQ(HubContral::getInstance()->videoServer(), nullptr);
}

} // namespace

namespace {

using namespace hubtest;

// Camera mode's capture controller as the watchdog sees it: only its
// talk-back audio controller.
class AudioOnlyController : public tess::test::NullCameraController {
public:
    AudioController audio{AudioController::kModeCameraMode};
    AudioController* getAudioController() override { return &audio; }
};

class HubContralTalkBackTest : public HubServiceFixture {
protected:
    void TearDown() override {
        HubServiceFixture::TearDown();
        AccountData::getInstance()->setCameraController(nullptr);
    }
    AudioOnlyController controller;
};

TEST_F(HubContralTalkBackTest, ATalkBackThatNeverStartsOrWhoseAudioStopsIsEnded) {
    AccountData::getInstance()->setCameraController(&controller);
    AudioController& audio = controller.audio;
    HubContral* hubService = HubContral::getInstance();
    ASSERT_EQ(audio.getCurStatus(), 0);
    hubService->update(5.0f);
    hubService->update(5.0f);
    EXPECT_EQ(audio.getCurStatus(), 0); // 10 s: not yet
    hubService->update(0.2f);
    EXPECT_EQ(audio.getCurStatus(), 2);

    audio.setCurStatus(1); // talk-back audio arriving
    hubService->update(0.1f); // the change restarts the idle time
    hubService->update(15.0f);
    EXPECT_EQ(audio.getCurStatus(), 1); // 15 s with an empty queue: not yet
    hubService->update(0.2f);
    EXPECT_EQ(audio.getCurStatus(), 2);
    hubService->update(60.0f); // talk-back over stays over
    EXPECT_EQ(audio.getCurStatus(), 2);
}

} // namespace

namespace {

using namespace hubtest;

class HubContralDetectionTest : public HubServiceFixture {
protected:
    void SetUp() override {
        account::registry().cameraData = [] { return std::make_unique<CameraData>(); };
        HubServiceFixture::SetUp();
        AccountData::getInstance()->setRecordingType(RECORDING_TYPE_B2);
        AccountData::getInstance()->setCurMode(2);
    }
    void TearDown() override {
        HubServiceFixture::TearDown();
        AccountData::getInstance()->setCurMode(0);
        AccountData::getInstance()->setCameraData("{}");
    }
    static void alertType(int type) {
        AccountData::getInstance()->setCameraData(
            "{\"cameraInfo\":{\"id\":701,\"parameters\":\"{\\\"alarm_mode\\\":" + std::to_string(type) + "}\"}}");
    }
};

TEST_F(HubContralDetectionTest, EachDetectionMarksTheOwnRecorderOnlyForTheAlertTypesThatAskForIt) {
    alertType(1);
    HubContral* hubService = HubContral::getInstance();
    hubService->motionEvent(); // before the recorder exists: nothing
    hubService->update(0.1f);  // the first check makes the own recorder
    ConstRecordingClient* recorder = hubService->ownRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->getCameraId(), 701u);
    struct Case {
        int alertType;
        void (HubContral::*event)();
        bool marks;
    };
    const Case cases[] = {
        {1, &HubContral::motionEvent, true},  {1, &HubContral::soundEvent, false},
        {1, &HubContral::peopleEvent, false}, {2, &HubContral::soundEvent, true},
        {2, &HubContral::motionEvent, false}, {3, &HubContral::motionEvent, true},
        {3, &HubContral::soundEvent, true},   {3, &HubContral::peopleEvent, false},
        {4, &HubContral::peopleEvent, true},  {4, &HubContral::motionEvent, false},
        {0, &HubContral::motionEvent, false},
    };
    for (const Case& c : cases) {
        alertType(c.alertType);
        recorder->setMotionStatus(0);
        (hubService->*c.event)();
        EXPECT_EQ(recorder->getMotionStatus(), c.marks ? 1 : 0) << "alert type " << c.alertType;
    }
    // Another recording type stops the own recorder at the next check.
    AccountData::getInstance()->setRecordingType(RECORDING_TYPE_S3_REMOTE);
    for (int i = 0; i < 21; ++i) {
        hubService->update(0.1f);
    }
    EXPECT_FALSE(recorder->IsRuning());
    EXPECT_EQ(hubService->ownRecorder(), recorder); // kept for the next start
}

} // namespace
