// The exclusion screen's logic without widgets: the progress pushes in
// order, repeated and from another hub, the removal push and the model,
// the 30-second time-out on the stepped engine clock, and which ways out
// stop the controller.
#include "app/zwave/devices/ZWaveRemoveDeviceFlow.h"

#include "tests/app/zwave/ZWaveControllerTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "tests/support/RecordingSession.h"

#include <gtest/gtest.h>

namespace remove_device_flow_test {

using zwave::ZWaveRemoveDeviceView;
using zwavetest::kControllerAddress;
using zwavetest::kHomeId;
using zwavetest::kOtherHub;
using State = ZWaveRemoveDeviceView::State;

const std::string kRemovedText = "The device was removed successfully.";
const std::string kTimeoutText = "Remove device timeout, please try again!";

class RecordingView : public zwavetest::HostOf<ZWaveRemoveDeviceView> {
public:
    void showState(State state) override {
        states.push_back(state);
        spinnerTurning = state == ZWaveRemoveDeviceView::STATE_REMOVING;
    }
    void stopSpinner() override { spinnerTurning = false; }
    void openControllerSettings() override { ++settingsOpened; }
    void openHome() override { ++homeOpened; }

    std::vector<State> states;
    bool spinnerTurning = false;
    int settingsOpened = 0;
    int homeOpened = 0;
};

MYJson::Value removal(uint32_t deviceId, const char* name, uint32_t addrId = kControllerAddress) {
    MYJson::Value push = zwavetest::kindPush(5, deviceId, addrId);
    push["name"] = name;
    return push;
}

class ZWaveRemoveDeviceFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string devices;
        for (uint32_t id : {7001u, 7002u, 7003u}) {
            devices += (devices.empty() ? "" : ",") + QelUtils::getFastString(zwavetest::deviceObject(id, id - 6999));
        }
        scoped.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, "{\"status\":1,\"zwaveDeviceList\":[" + devices + "]}");
        session.clear();
    }
    void feed(const EventCustonServerFrame& frame) { zwavetest::deliver(session, frame); }
    void removing() {
        flow.start();
        feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_REMOVE_DEVICE, "{\"status\":1}"));
        feed(zwavetest::progressPush(4, 4));
        feed(zwavetest::progressPush(4, 7));
    }

    zwavetest::ScopedModel scoped;
    qel::EventCustonListenerManager bus{nullptr};
    tess::test::RecordingSession session{&bus};
    RecordingView view;
    zwave::ZWaveRemoveDeviceFlow flow{view, view, kControllerAddress, kHomeId};
};

TEST_F(ZWaveRemoveDeviceFlowTest, EnteringAsksTheControllerOrSaysTheLinkIsDown) {
    flow.start();
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_REMOVE_DEVICE), 1u);
    EXPECT_EQ(session.frames(FRAME_CMD_ZWAVE_REMOVE_DEVICE).front().destination, kControllerAddress);
    EXPECT_EQ(session.frames(FRAME_CMD_ZWAVE_REMOVE_DEVICE).front().payload, "{}");
    EXPECT_EQ(view.loadings, 1);

    session.setLinked(false);
    RecordingView offline;
    zwave::ZWaveRemoveDeviceFlow down(offline, offline, kControllerAddress, kHomeId);
    down.start();
    EXPECT_EQ(offline.loadings, 0);
    EXPECT_EQ(offline.messages, std::vector<std::string>{zwavetest::kCannotConnect});
    EXPECT_EQ(down.state(), ZWaveRemoveDeviceView::STATE_NONE);
}

TEST_F(ZWaveRemoveDeviceFlowTest, ProgressPushesGiveTheirLayoutsFromThisControllerOnly) {
    struct Case {
        const char* name;
        std::vector<EventCustonServerFrame> frames;
        std::vector<State> states;
    };
    using zwavetest::progressPush;
    const std::vector<Case> cases = {
        {"in order",
         {zwavetest::replyOf(FRAME_CMD_ZWAVE_REMOVE_DEVICE, "{\"status\":1}"), progressPush(4, 4), progressPush(4, 7)},
         {ZWaveRemoveDeviceView::STATE_LOADING, ZWaveRemoveDeviceView::STATE_LEARN,
          ZWaveRemoveDeviceView::STATE_REMOVING}},
        {"repeated values rebuild", {progressPush(4, 7), progressPush(4, 7)},
         {ZWaveRemoveDeviceView::STATE_REMOVING, ZWaveRemoveDeviceView::STATE_REMOVING}},
        {"an inclusion's progress", {progressPush(1, 4), progressPush(1, 8)}, {}},
        {"another hub", {progressPush(4, 4, kOtherHub), progressPush(4, 8, kOtherHub)}, {}},
        {"other states", {progressPush(4, 1), progressPush(4, 6), progressPush(4, 9)}, {}},
        {"a refused start", {zwavetest::replyOf(FRAME_CMD_ZWAVE_REMOVE_DEVICE, "{\"status\":2}")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingView caseView;
        zwave::ZWaveRemoveDeviceFlow caseFlow(caseView, caseView, kControllerAddress, kHomeId);
        caseFlow.start(); // the answer to its request is the flow's alone
        for (const EventCustonServerFrame& frame : c.frames) {
            zwavetest::deliver(session, frame);
        }
        EXPECT_EQ(caseView.states, c.states);
    }
}

TEST_F(ZWaveRemoveDeviceFlowTest, RemovedShowsItsBoxWhichReopensTheSettingsWithoutStopping) {
    feed(zwavetest::progressPush(4, 8));
    ASSERT_EQ(view.states, std::vector<State>{ZWaveRemoveDeviceView::STATE_REMOVED});
    EXPECT_EQ(view.messages, std::vector<std::string>{kRemovedText});
    view.closeBox();
    EXPECT_EQ(view.settingsOpened, 1);
    flow.back();
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_STOP), 0u);
}

TEST_F(ZWaveRemoveDeviceFlowTest, TheServersRemovalErasesExactlyThatDeviceAndLeadsHome) {
    removing();
    feed(zwavetest::pushOf(removal(7002, "Fan")));
    EXPECT_EQ(scoped.deviceIds(), (std::vector<uint32_t>{7003, 7001})) << "the others keep their order";
    ASSERT_EQ(view.messages, std::vector<std::string>{"The zwave Device(Fan) has been deleted"});
    EXPECT_FALSE(view.spinnerTurning);
    EXPECT_FALSE(view.timerScheduled(zwave::ZWaveRemoveDeviceFlow::kTimeoutKey));
    view.step(30);
    EXPECT_EQ(view.messages.size(), 1u) << "no time-out box over the removal's";
    view.closeBox();
    EXPECT_EQ(view.homeOpened, 1);
}

TEST_F(ZWaveRemoveDeviceFlowTest, ARemovalOfAnUnknownDeviceStillTellsAndAnotherHubsIsIgnored) {
    MYJson::Value nameless = zwavetest::kindPush(5, 9999);
    feed(zwavetest::pushOf(nameless));
    EXPECT_EQ(scoped.deviceIds().size(), 3u);
    EXPECT_EQ(view.messages, std::vector<std::string>{"The zwave Device() has been deleted"});

    feed(zwavetest::pushOf(removal(7001, "Hall", kOtherHub)));
    EXPECT_EQ(scoped.deviceIds().size(), 3u);
    EXPECT_EQ(view.messages.size(), 1u);
}

TEST_F(ZWaveRemoveDeviceFlowTest, RemovingTimesOutAfterThirtySeconds) {
    removing();
    view.step(29.75f);
    EXPECT_TRUE(view.messages.empty());
    view.step(0.25f);
    EXPECT_EQ(view.messages, std::vector<std::string>{kTimeoutText});
    EXPECT_FALSE(view.spinnerTurning);
    EXPECT_EQ(flow.state(), ZWaveRemoveDeviceView::STATE_REMOVING);
    view.closeBox();
    EXPECT_EQ(view.settingsOpened, 0) << "the time-out box only closes";
}

TEST_F(ZWaveRemoveDeviceFlowTest, ASecondRemovingLayoutReplacesThePendingTimeOut) {
    removing();
    view.step(20);
    feed(zwavetest::progressPush(4, 7));
    view.step(20);
    EXPECT_TRUE(view.messages.empty());
    view.step(10);
    EXPECT_EQ(view.messages.size(), 1u);
}

TEST_F(ZWaveRemoveDeviceFlowTest, LeavingRemovingCancelsTheTimeOut) {
    removing();
    feed(zwavetest::progressPush(4, 4));
    EXPECT_FALSE(view.timerScheduled(zwave::ZWaveRemoveDeviceFlow::kTimeoutKey));
    view.step(30);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(ZWaveRemoveDeviceFlowTest, BackStopsTheControllerUnlessARemovalIsUnderWay) {
    struct Case {
        const char* name;
        std::vector<EventCustonServerFrame> frames;
        float wait;
        size_t stops;
    };
    using zwavetest::progressPush;
    const std::vector<Case> cases = {
        {"none", {}, 0, 1},
        {"loading", {zwavetest::replyOf(FRAME_CMD_ZWAVE_REMOVE_DEVICE, "{\"status\":1}")}, 0, 1},
        {"learn", {progressPush(4, 4)}, 0, 1},
        {"removing", {progressPush(4, 7)}, 10, 0},
        {"removing after its time-out", {progressPush(4, 7)}, 30, 1},
        {"removed", {progressPush(4, 8)}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.clear();
        RecordingView caseView;
        zwave::ZWaveRemoveDeviceFlow caseFlow(caseView, caseView, kControllerAddress, kHomeId);
        caseFlow.start(); // the answer to its request is the flow's alone
        for (const EventCustonServerFrame& frame : c.frames) {
            zwavetest::deliver(session, frame);
        }
        caseView.step(c.wait);
        caseFlow.back();
        EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_STOP), c.stops);
        if (c.stops > 0) {
            EXPECT_EQ(session.frames(FRAME_CMD_ZWAVE_STOP).front().destination, kControllerAddress);
        }
        EXPECT_EQ(caseView.settingsOpened, 1);
    }
}

} // namespace remove_device_flow_test
