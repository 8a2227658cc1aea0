// The local detection events signed in to the fake back end in camera mode
// (2): a rise of a status marks this computer's camera on the hub service
// and reports the event (65) through the session seam, the link and the
// back end, which records it; falls, a camera that is not live and a
// detection switched off in the record report nothing.
#include "app/alerts/EventManage.h"

#include "app/account/AccountData.h"
#include "app/account/AccountLinks.h"
#include "app/cameramode/CameraData.h"
#include "app/net/FrameCommands.h"
#include "app/net/Session.h"
#include "tests/app/net/SignInFixture.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/Wait.h"

#include <json/json.h>

#include <thread>

namespace eventmanagetest {

// Holds each of `count` threads until all have arrived, round after round.
class Barrier {
public:
    explicit Barrier(int count) : count(count) {}
    void arrive_and_wait() {
        long round = 0;
        rounds.change([&](Rounds& now) {
            round = now.generation;
            if (++now.arrived == count) {
                now.arrived = 0;
                ++now.generation;
            }
        });
        EXPECT_TRUE(rounds.waitFor([&](const Rounds& now) { return now.generation != round; }, kRoundAtMost))
            << "the other threads came to round " << round;
    }

private:
    struct Rounds {
        int arrived = 0;
        long generation = 0;
    };
    // A round lasts a few calls; a thread that never comes is a fault.
    static constexpr std::chrono::minutes kRoundAtMost{2};

    const int count;
    tess::test::Awaited<Rounds> rounds;
};

// This computer's own record as camera mode keeps it (its flags derived
// from the parameters); registered before the store first makes one.
void useCameraModeRecord() {
    account::registry().cameraData = [] { return std::make_unique<CameraData>(); };
}

std::string recordText(uint32_t id, const std::string& parameters) {
    Json::Value camera(Json::objectValue);
    camera["id"] = id;
    camera["name"] = "This device";
    camera["parameters"] = parameters;
    Json::Value root(Json::objectValue);
    root["cameraInfo"] = camera;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, root);
}

class EventManageE2ETest : public nettest::SignInFixture {
protected:
    void SetUp() override {
        useCameraModeRecord();
        SignInFixture::SetUp();
        signInMode = 2;
        seam = netlink::makeLinkSession(link.get(), session.get(), &bus, &scheduler);
        netlink::registry().session = seam.get();
        signIn();
        // The own record from the camera-mode sign-in's "modeInfo".
        for (const auto& frame : recorder.frames) {
            if (frame.getCmd() == 17 && frame.getType() == FRAME_CMD_RES) {
                const MYJson::Value reply = QelUtils::getJsonFromString(frame.getPayload());
                AccountData::getInstance()->setCameraData(QelUtils::getFastString(reply["modeInfo"]));
            }
        }
        const strTag_Camera_Info own = AccountData::getInstance()->getCameraInfo();
        ASSERT_TRUE(own.isLive) << own.parameters;
        ASSERT_TRUE(own.motionDetect && own.soundDetect);
        events()->resetForTest();
    }
    void TearDown() override {
        events()->resetForTest();
        AccountData::getInstance()->setCameraData("{\"cameraInfo\":{}}");
        netlink::registry().session = nullptr;
        seam.reset();
        SignInFixture::TearDown();
    }

    static EventManage* events() { return EventManage::getInstance(); }

    // The detection events the back end has received, payloads in order.
    std::vector<std::string> reports() const {
        std::vector<std::string> payloads;
        for (const auto& frame : application.received()) {
            if (frame.cmd == FRAME_CMD_EVENT_PRODUCE) {
                payloads.push_back(frame.payload);
            }
        }
        return payloads;
    }
    // Waits for `count` reports; then a camera-list round trip, answered
    // after anything sent before it, shows that no further report follows.
    std::vector<std::string> reportsSettled(size_t count) {
        EXPECT_TRUE(pumpUntil([&] { return reports().size() >= count; })) << "reports: " << reports().size();
        const size_t lists = nettest::countReceived(application, FRAME_CMD_CAMERA_LIST);
        EXPECT_TRUE(seam->sendFrame(FRAME_CMD_CAMERA_LIST, FRAME_CMD_REQ, "{}\n", kCryptoAES,
                                    netlink::kServerAddress));
        EXPECT_TRUE(pumpUntil([&] { return nettest::countReceived(application, FRAME_CMD_CAMERA_LIST) > lists; }));
        return reports();
    }

    std::unique_ptr<netlink::Session> seam;
};

TEST_F(EventManageE2ETest, ARiseIsReportedOnceUntilTheStatusFallsAndRisesAgain) {
    EXPECT_FALSE(events()->getMotionStatus());
    events()->updateMotionStatus(true);
    events()->updateMotionStatus(true);
    EXPECT_TRUE(events()->getMotionStatus());
    EXPECT_EQ(reportsSettled(1), (std::vector<std::string>{"{\"type\":1}"}));

    events()->updateMotionStatus(false); // a fall: stored, reported to no one
    EXPECT_FALSE(events()->getMotionStatus());
    EXPECT_EQ(reportsSettled(1).size(), 1u);
    events()->updateMotionStatus(true);
    EXPECT_EQ(reportsSettled(2).size(), 2u);

    for (const auto& frame : application.received()) {
        if (frame.cmd == FRAME_CMD_EVENT_PRODUCE) {
            EXPECT_EQ(frame.type, FRAME_CMD_REQ);
            EXPECT_EQ(frame.crypto, kCryptoAES);
            EXPECT_EQ(frame.dst, netlink::kServerAddress);
        }
    }
}

TEST_F(EventManageE2ETest, APersonSharesTheMotionStatusButIsReportedUnderItsOwnType) {
    events()->updateMotionStatus(true);
    events()->updatePeopleStatus(true); // motion already on: nothing new
    events()->updateSoundStatus(true);  // independent of motion
    EXPECT_EQ(reportsSettled(2), (std::vector<std::string>{"{\"type\":1}", "{\"type\":2}"}));
    events()->updateMotionStatus(false);
    events()->updatePeopleStatus(true);
    EXPECT_TRUE(events()->getMotionStatus());
    EXPECT_TRUE(events()->getSoundStatus());
    EXPECT_EQ(reportsSettled(3), (std::vector<std::string>{"{\"type\":1}", "{\"type\":2}", "{\"type\":5}"}));
}

TEST_F(EventManageE2ETest, TheRecordsSwitchesDecideWhatIsKeptAndReported) {
    struct Case {
        const char* parameters;
        bool motionBefore;       // the status before the verdicts
        bool motionAfter;        // after motion true and a person
        bool soundAfter;         // after sound true (sound was off)
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        // Detection off in the record: the status falls, nothing is sent;
        // the other kind goes on.
        {R"({"is_live":1,"motion_detect":0})", true, false, true, {"{\"type\":2}"}},
        {R"({"is_live":1,"sound_detect":0})", false, true, false, {"{\"type\":1}"}},
        // Not live: verdicts change nothing, a status that was on stays on.
        {R"({"is_live":0})", true, true, false, {}},
        {R"({"motion_detect":1,"sound_detect":1})", true, true, false, {}},
        // No switch keys: both detections on.
        {R"({"is_live":1})", false, true, true, {"{\"type\":1}", "{\"type\":2}"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.parameters);
        // The status set while the camera was live with both detections on.
        AccountData::getInstance()->setCameraData(recordText(777, R"({"is_live":1})"));
        events()->resetForTest();
        const size_t earlier = reports().size();
        if (item.motionBefore) {
            events()->updateMotionStatus(true);
        }
        const size_t before = reportsSettled(earlier + (item.motionBefore ? 1 : 0)).size();

        AccountData::getInstance()->setCameraData(recordText(777, item.parameters));
        events()->updateMotionStatus(true);
        events()->updatePeopleStatus(true);
        events()->updateSoundStatus(true);
        EXPECT_EQ(events()->getMotionStatus(), item.motionAfter);
        EXPECT_EQ(events()->getSoundStatus(), item.soundAfter);
        const std::vector<std::string> all = reportsSettled(before + item.sent.size());
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), item.sent);
    }
}

// The motion and face verdicts come from threads of their own: one rise
// reported by both at once is reported once.
TEST(EventManageThreadsTest, MotionAndFaceThreadsRisingTogetherReportOnce) {
    tess::test::ScopedRegistration<account::AccountRegistry> savedStore{account::registry()};
    useCameraModeRecord();
    tess::test::RecordingSession seam;
    AccountData::getInstance()->setCameraData(recordText(777, R"({"is_live":1})"));
    ASSERT_TRUE(AccountData::getInstance()->getCameraInfo().isLive);
    EventManage* events = EventManage::getInstance();
    events->resetForTest();

    constexpr int kRounds = 300;
    Barrier start(3);
    Barrier done(3);
    auto detector = [&](bool face) {
        for (int round = 0; round < kRounds; ++round) {
            start.arrive_and_wait();
            if (face) {
                events->updatePeopleStatus(true);
            } else {
                events->updateMotionStatus(true);
            }
            done.arrive_and_wait();
        }
    };
    std::thread motion(detector, false);
    std::thread faces(detector, true);
    // The main thread reads as the lamp does, and ends each rise.
    for (int round = 0; round < kRounds; ++round) {
        start.arrive_and_wait();
        (void)events->getMotionStatus();
        done.arrive_and_wait();
        EXPECT_TRUE(events->getMotionStatus());
        events->updateMotionStatus(false);
    }
    motion.join();
    faces.join();
    EXPECT_EQ(seam.count(FRAME_CMD_EVENT_PRODUCE), static_cast<size_t>(kRounds));
    events->resetForTest();
    AccountData::getInstance()->setCameraData("{\"cameraInfo\":{}}");
}

TEST(EventManageThreadsTest, TheFirstCallsFromManyThreadsFindOneManagerWithBothStatusesOff) {
    std::vector<EventManage*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t index = 0; index < seen.size(); ++index) {
        threads.emplace_back([&seen, index] { seen[index] = EventManage::getInstance(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (EventManage* each : seen) {
        EXPECT_EQ(each, seen[0]);
    }
    seen[0]->resetForTest();
    EXPECT_FALSE(seen[0]->getMotionStatus());
    EXPECT_FALSE(seen[0]->getSoundStatus());
}

} // namespace eventmanagetest
