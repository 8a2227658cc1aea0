// The inclusion screen's logic without widgets: scripted push sequences
// (in order, repeated, from another hub, interleaved with other devices'
// records), the 100-second time-out on the stepped engine clock, and the
// recommendation's choice among product, specific and generic kinds.
#include "app/zwave/devices/ZWaveAddDeviceFlow.h"

#include "tests/app/zwave/ZWaveControllerTestSupport.h"
#include "tests/app/zwave/ZWaveTestSupport.h"
#include "app/common/Globals.h"
#include "app/common/ProgramEnd.h"
#include "app/net/LinuxNetMgr.h"
#include "app/net/NetHooks.h"
#include "app/net/ServerChangeMgr.h"
#include "app/net/ServerFrame.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RecordingSession.h"
#include "tests/support/ScopedRegistration.h"

#include <gtest/gtest.h>

namespace add_device_flow_test {

using zwave::DeviceKind;
using zwave::ZWaveAddDeviceView;
using zwavetest::kControllerAddress;
using zwavetest::kHomeId;
using zwavetest::kOtherHub;
using State = ZWaveAddDeviceView::State;

// Chosen apart from 7001, the device that PushSequencesGiveTheLayoutsAndTheModelTheyShould seeds
// its models with, so an id list such as {7001, 7101} shows which one inclusion appended.
constexpr uint32_t kNewDevice = 7101;

// Stands in for the screen and its host at once, which is why the tests hand it to the flow twice.
// Calls that may come more than once are counted or listed, so a test can tell a repeated call
// from a single one. The messages, the overlay counts, the stepped clock and closeBox or dropBox
// come from the base.
class RecordingView : public zwavetest::HostOf<ZWaveAddDeviceView> {
public:
    void showState(State state) override {
        // The whole history is kept, in order, so an unwanted extra layout fails a comparison just
        // as a missing one does.
        states.push_back(state);
        // The spinner belongs to the adding layout alone. A later LEARN or FAILED clears both
        // flags, as rebuilding the page would, and the flow can ask for that through spinnerShown.
        spinner = state == ZWaveAddDeviceView::STATE_ADDING;
        spinnerTurning = spinner;
    }
    void showBinding() override { ++bindings; }
    bool spinnerShown() override { return spinner; }
    // Leaves spinner set: after a time-out the picture is still on the page but stands still, and
    // the tests check spinnerTurning for that.
    void stopSpinner() override { spinnerTurning = false; }
    void showChoices(const std::vector<DeviceKind>& kinds) override { choices = kinds; }
    void openNewDeviceForm(uint32_t deviceId, const std::vector<uint32_t>& genericClasses,
                           const DeviceKind& kind) override {
        // The count shows a second hand-off, which the fields below could not, since they hold
        // just the latest call's arguments.
        ++forms;
        formDevice = deviceId;
        formClasses = genericClasses;
        formKind = kind;
    }
    void openControllerSettings() override { ++settingsOpened; }

    std::vector<State> states;
    bool spinner = false;
    bool spinnerTurning = false;
    int bindings = 0;
    std::vector<DeviceKind> choices;
    int forms = 0;
    uint32_t formDevice = 0;
    std::vector<uint32_t> formClasses;
    DeviceKind formKind;
    int settingsOpened = 0;
};

MYJson::Value kindJson(uint32_t icon, const char* name, std::vector<uint32_t> models) {
    MYJson::Value kind(MYJson::objectValue);
    kind["icon"] = icon;
    kind["name"] = name;
    // Made an array before anything is appended, so a kind with no models still carries an empty
    // list rather than null.
    kind["models"] = MYJson::Value(MYJson::arrayValue);
    for (uint32_t model : models) {
        kind["models"].append(model);
    }
    return kind;
}

// The server's record of a device of that generic class (reply 150).
std::string recordReply(uint32_t deviceId, uint32_t genericClass, int status = 1) {
    MYJson::Value parameters(MYJson::objectValue);
    parameters["classes"]["1"]["37"]["0"] = zwavetest::valueNode(0, false);
    // The generic class decides the suggestion when the manufacturer names no kind: in these tests
    // 16 leads to two kinds to choose from, and 64 to a single one that is handed off without a
    // choice.
    parameters["generic"] = genericClass;
    MYJson::Value reply(MYJson::objectValue);
    // With status 0 the reply still carries a complete record, so a test can show that the status
    // by itself is enough to have it passed over.
    reply["status"] = status;
    reply["deviceInfoList"] = true;
    reply["deviceId"] = deviceId;
    reply["deviceList"].append(zwavetest::deviceObject(deviceId, 12, parameters));
    return QelUtils::getFastString(reply);
}

// The push of type 7, the maker's report. Each list holds kinds as kindJson builds them; a test
// passes an empty array, not null, for a list without suggestions, and with both empty the choice
// falls to the generic class in the device's record.
EventCustonServerFrame manufacturerPush(uint32_t deviceId, const MYJson::Value& product,
                                        const MYJson::Value& specific) {
    MYJson::Value push(MYJson::objectValue);
    push["type"] = 7;
    push["deviceId"] = deviceId;
    push["addrId"] = kControllerAddress;
    push["ui"]["product"] = product;
    push["ui"]["specific"] = specific;
    return zwavetest::pushOf(push);
}

class ZWaveAddDeviceFlowTest : public ::testing::Test {
protected:
    void feed(const EventCustonServerFrame& frame) { zwavetest::deliver(session, frame); }
    // Brings the flow to the LEARN layout: the request is accepted, then the hub reports progress.
    // The first number of progressPush is 1 for inclusion (4 belongs to a removal), the second is
    // the stage: 4 waiting, 7 completed, 8 failed.
    void startedAndLearning() {
        flow.start();
        feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_ADD_DEVICE, "{\"status\":1}"));
        feed(zwavetest::progressPush(1, 4));
    }
    // Goes through the waiting stage first because a 7 that arrives before any 4 is ignored and
    // would leave the flow on its loading layout, with no time-out running.
    void adding() {
        startedAndLearning();
        feed(zwavetest::progressPush(1, 7));
    }

    // The order of these members matters. The session is built on the bus and the flow on the
    // view, and members are destroyed in reverse, so the flow goes first, while the view, session
    // and bus it works with still exist.
    zwavetest::ScopedModel scoped;
    qel::EventCustonListenerManager bus{nullptr};
    tess::test::RecordingSession session{&bus};
    RecordingView view;
    zwave::ZWaveAddDeviceFlow flow{view, view, kControllerAddress, kHomeId};
};

TEST_F(ZWaveAddDeviceFlowTest, EnteringAsksTheControllerAndWaitsUnderTheOverlay) {
    flow.start();
    // Asserted, not just expected, because front() on an empty list would be undefined behaviour.
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_ADD_DEVICE), 1u);
    const auto sent = session.frames(FRAME_CMD_ZWAVE_ADD_DEVICE).front();
    EXPECT_EQ(sent.destination, kControllerAddress);
    EXPECT_EQ(sent.payload, "{}");
    EXPECT_EQ(sent.crypto, kCryptoAES);
    EXPECT_EQ(sent.type, FRAME_CMD_REQ);
    EXPECT_EQ(view.loadings, 1);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(ZWaveAddDeviceFlowTest, ALinkThatIsDownShowsCannotConnectWithoutOverlay) {
    session.setLinked(false);
    flow.start();
    // The overlay waits for an answer, and with the request unsent none will come to lift it, so
    // the flow must show the box without raising the overlay.
    EXPECT_EQ(view.loadings, 0);
    EXPECT_EQ(view.messages, std::vector<std::string>{zwavetest::kCannotConnect});
    view.closeBox();
    EXPECT_EQ(view.settingsOpened, 1) << "the box's close leaves: no empty page";
    flow.back();
    EXPECT_EQ(view.settingsOpened, 2) << "back still leaves";
}

TEST_F(ZWaveAddDeviceFlowTest, ARefusedStartShowsTheOfflineBox) {
    flow.start();
    flow.start(); // entered twice: each answer is one request's
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_ADD_DEVICE, "{\"status\":0}"));
    // An answer that cannot be parsed counts as a refusal, exactly like status 0: it lifts the
    // overlay and shows the offline box.
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_ADD_DEVICE, "not json"));
    EXPECT_TRUE(view.states.empty());
    EXPECT_EQ(view.hides, 2);
    EXPECT_EQ(view.messages, (std::vector<std::string>{zwavetest::kOffline, zwavetest::kOffline}));
    EXPECT_EQ(view.settingsOpened, 0) << "until the box is closed";
    view.closeBox();
    EXPECT_EQ(view.settingsOpened, 1) << "closing it returns to the controller's settings, not an empty page";
    // Leaving through the box sends the stop even though the controller refused to start. Two
    // refusals were shown, but one closed box gives one stop.
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_STOP), 1u);
}

// One scripted run: the frames are fed in order, then the layouts, the count of binding texts and
// the model's ids are compared in full, so anything extra fails too.
struct PushCase {
    const char* name;
    std::vector<EventCustonServerFrame> frames;
    std::vector<State> states;
    int bindings;
    std::vector<uint32_t> appended; // device ids after the script's
};

TEST_F(ZWaveAddDeviceFlowTest, PushSequencesGiveTheLayoutsAndTheModelTheyShould) {
    const auto ok = zwavetest::replyOf(FRAME_CMD_ZWAVE_ADD_DEVICE, "{\"status\":1}");
    using zwavetest::progressPush;
    using zwavetest::pushOf;
    // The LOADING layout comes from the accepted reply, so scripts without ok begin at LEARN or
    // show no layout: progress is acted on even when the reply was not seen. In the repeated
    // report the binding text is shown twice while the model gains 7101 once. Both the hub's
    // address and the network's home id must match; kHomeId + 1 on the right hub is still turned
    // away.
    const std::vector<PushCase> cases = {
        {"in order",
         {ok, progressPush(1, 4), progressPush(1, 7), pushOf(zwavetest::nodeAdded(kNewDevice)),
          pushOf(zwavetest::kindPush(6, kNewDevice))},
         {ZWaveAddDeviceView::STATE_LOADING, ZWaveAddDeviceView::STATE_LEARN, ZWaveAddDeviceView::STATE_ADDING},
         1,
         {kNewDevice}},
        {"completed before waiting is ignored",
         {ok, progressPush(1, 7)},
         {ZWaveAddDeviceView::STATE_LOADING},
         0,
         {}},
        {"failed, then waiting again",
         {progressPush(1, 4), progressPush(1, 8), progressPush(1, 4)},
         {ZWaveAddDeviceView::STATE_LEARN, ZWaveAddDeviceView::STATE_FAILED, ZWaveAddDeviceView::STATE_LEARN},
         0,
         {}},
        {"repeated node report appends once",
         {pushOf(zwavetest::nodeAdded(kNewDevice)), pushOf(zwavetest::nodeAdded(kNewDevice))},
         {},
         2,
         {kNewDevice}},
        {"another hub's progress and node",
         {progressPush(1, 4, kOtherHub), pushOf(zwavetest::nodeAdded(kNewDevice, kOtherHub))},
         {},
         0,
         {}},
        {"another network's node on this hub",
         {pushOf(zwavetest::nodeAdded(kNewDevice, kControllerAddress, kHomeId + 1))},
         {},
         0,
         {}},
        {"a removal's progress and other kinds",
         {progressPush(4, 4), progressPush(4, 7), pushOf(zwavetest::kindPush(5, 7001))},
         {},
         0,
         {}},
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each script, seeded with 7001 through a login reply, so that a device
        // appended by one case cannot show up in the next one's list.
        zwavetest::ScopedModel model;
        model.deliver(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES,
                      "{\"status\":1,\"zwaveDeviceList\":[" + QelUtils::getFastString(zwavetest::deviceObject(7001, 2)) +
                          "]}");
        // A bus of the case's own: the fixture's flow hears nothing of it.
        qel::EventCustonListenerManager caseBus(nullptr);
        tess::test::RecordingSession caseSession(&caseBus);
        RecordingView caseView;
        zwave::ZWaveAddDeviceFlow caseFlow(caseView, caseView, kControllerAddress, kHomeId);
        caseFlow.start(); // the answer to its request is the flow's alone
        for (const EventCustonServerFrame& frame : c.frames) {
            zwavetest::deliver(caseSession, frame);
        }
        EXPECT_EQ(caseView.states, c.states);
        EXPECT_EQ(caseView.bindings, c.bindings);
        // The seeded device must survive each script and stay in front. The first case, for
        // example, expects {7001, 7101}, and a case that appends nothing expects {7001}.
        std::vector<uint32_t> expected = {7001};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(model.deviceIds(), expected);
    }
}

TEST_F(ZWaveAddDeviceFlowTest, TheReportedNodeEntersTheModelAsAPlainDevice) {
    feed(zwavetest::pushOf(zwavetest::nodeAdded(12)));
    const ZWaveData::t_ZWaveDevice device = scoped.model.getDeviceInfoFromDeviceId(12);
    EXPECT_EQ(device.id, 12u);
    EXPECT_EQ(device.addrId, kControllerAddress);
    EXPECT_EQ(device.homeId, kHomeId);
    EXPECT_EQ(device.nodeId, 12u);
    EXPECT_EQ(device.accountId, 42u);
    EXPECT_EQ(device.hubId, 601u);
    EXPECT_EQ(device.controllerId, 9001u);
    EXPECT_EQ(device.icon, 99u);
    EXPECT_EQ(device.models, std::vector<uint32_t>{99});
    EXPECT_EQ(device.name, "Zwave Device");

    MYJson::Value anonymous = zwavetest::nodeAdded(0);
    // Takes the member out altogether, so the push has no id at all rather than an id of 0. The
    // flow still shows the binding text, which makes the second one counted below.
    anonymous.removeMember("deviceId");
    feed(zwavetest::pushOf(anonymous));
    EXPECT_EQ(scoped.deviceIds(), std::vector<uint32_t>{12}) << "no id: no device";
    EXPECT_EQ(view.bindings, 2) << "but the binding text all the same";
}

TEST_F(ZWaveAddDeviceFlowTest, AddingTimesOutAfterAHundredSecondsAndItsBoxLeaves) {
    adding();
    ASSERT_TRUE(view.timerScheduled(zwave::ZWaveAddDeviceFlow::kTimeoutKey));
    // 99.75 and 0.25 are exact in binary floating point, so the two steps add up to precisely 100
    // and the box is tested on both sides of its limit without rounding.
    view.step(99.75f);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(view.spinnerTurning);
    view.step(0.25f);
    ASSERT_EQ(view.messages, std::vector<std::string>{"Add device timeout, please try again!"});
    EXPECT_FALSE(view.spinnerTurning);
    // The time-out itself sends nothing. The stop goes when the box ends, so a test that wants the
    // stop has to close or drop the box first.
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_STOP), 0u);
    view.closeBox();
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_STOP), 1u);
    EXPECT_EQ(session.frames(FRAME_CMD_ZWAVE_STOP).front().destination, kControllerAddress);
    EXPECT_EQ(view.settingsOpened, 1);
}

// The time-out box ended while the link cannot take the stop (fallen with
// the box, or not signed in under a re-login page): the stop goes once the
// link is signed in again, once, and the log says it stopped only then.
struct LostLinkCase {
    const char* name;
    bool linkDown; // else linked but not signed in
    bool read;     // the box closed; else taken away unread
};

class ZWaveAddDeviceTimeOutLostTest : public ZWaveAddDeviceFlowTest,
                                      public ::testing::WithParamInterface<LostLinkCase> {};

// Runs to the time-out with a good link and then spoils it, so the box is already up when the stop
// becomes impossible to send. The stop then has to be kept by something that outlasts the box, and
// be sent without any further action on the screen.
TEST_P(ZWaveAddDeviceTimeOutLostTest, TheStopGoesOnceSignedInAgain) {
    adding();
    view.step(100);
    ASSERT_EQ(view.messages, std::vector<std::string>{"Add device timeout, please try again!"});
    const LostLinkCase& given = GetParam();
    if (given.linkDown) {
        session.setLinked(false);
    } else {
        session.setLoginSuccess(false);
    }
    tess::test::LogCapture log;
    if (given.read) {
        view.closeBox();
    } else {
        view.dropBox();
    }
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_STOP), 0u);
    EXPECT_FALSE(log.contains("ZWaveAddDevice: inclusion stopped at controller 3001")) << "it did not go";
    EXPECT_TRUE(log.contains("ZWaveAddDevice: the stop of inclusion at controller 3001 goes once the link is "
                             "signed in again"));
    // Both are restored in every case, though only one may have been lost. A count of one
    // afterwards shows that the link's return and the sign-in do not each release a stop.
    session.setLinked(true);
    session.setLoginSuccess(true);
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_STOP), 1u) << "once signed in again";
    EXPECT_EQ(session.frames(FRAME_CMD_ZWAVE_STOP).front().destination, kControllerAddress);
    EXPECT_EQ(session.frames(FRAME_CMD_ZWAVE_STOP).front().payload, "{}");
    // Only a box the user closes leads back to the controller's settings. One taken away unread
    // owes the stop but must not open a page.
    EXPECT_EQ(view.settingsOpened, given.read ? 1 : 0);
}

// The generator's names become part of the test names, so they must be unique and made of letters,
// digits or underscores. The pairing of a missing sign-in with a closed box is not run.
INSTANTIATE_TEST_SUITE_P(Losses, ZWaveAddDeviceTimeOutLostTest,
                         ::testing::Values(LostLinkCase{"LinkDownAndClosed", true, true},
                                           LostLinkCase{"LinkDownAndTaken", true, false},
                                           LostLinkCase{"NotSignedInAndTaken", false, false}),
                         [](const ::testing::TestParamInfo<LostLinkCase>& info) { return info.param.name; });

TEST_F(ZWaveAddDeviceFlowTest, ATimeOutAfterARebuildShowsNothing) {
    adding();
    // The failure replaces the adding layout, and the view then reports no spinner. The test holds
    // whether the time-out was cancelled or runs out and finds nothing to stop.
    feed(zwavetest::progressPush(1, 8));
    view.step(100);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(ZWaveAddDeviceFlowTest, ASecondAddingLayoutRestartsTheTimeOut) {
    adding();
    // The numbers tell the two time-outs apart. The first would end at 100 s, which is 40 s into
    // the second layout; at 120 s there is still no box, because the second has run for 60 s.
    // Forty more bring it to its own 100 s.
    view.step(60);
    feed(zwavetest::progressPush(1, 4));
    feed(zwavetest::progressPush(1, 7));
    view.step(60);
    EXPECT_TRUE(view.messages.empty()) << "the first time-out was replaced";
    view.step(40);
    EXPECT_EQ(view.messages.size(), 1u);
}

TEST_F(ZWaveAddDeviceFlowTest, OneProductKindHandsOffAtOnceWhateverTheOthersHold) {
    adding();
    feed(zwavetest::pushOf(zwavetest::nodeAdded(kNewDevice)));
    MYJson::Value product(MYJson::arrayValue);
    // A single product kind wins outright. The specific list offers two kinds, and class 16 in the
    // record would offer two more, yet neither leads to a choice. Icon 6 in the form can only have
    // come from this entry.
    product.append(kindJson(6, "Thermostat", {6, 100}));
    MYJson::Value specific(MYJson::arrayValue);
    specific.append(kindJson(1, "A", {1}));
    specific.append(kindJson(3, "B", {3}));
    feed(manufacturerPush(kNewDevice, product, specific));
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICES), 1u);
    // The payload is compared with its trailing newline. The record is asked from the server, not
    // from the controller that the add and stop requests go to.
    EXPECT_EQ(session.frames(FRAME_CMD_ZWAVE_DEVICES).front().payload, "{\"deviceId\":7101}\n");
    EXPECT_EQ(session.frames(FRAME_CMD_ZWAVE_DEVICES).front().destination, netlink::kServerAddress);
    EXPECT_TRUE(flow.isGetManufacturer());

    // The maker's report alone does not open the form. The flow waits for this record, which
    // supplies the generic class 16 passed along with the kind.
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICES, recordReply(kNewDevice, 16)));
    ASSERT_EQ(view.forms, 1);
    EXPECT_EQ(view.formDevice, kNewDevice);
    EXPECT_EQ(view.formKind.icon, 6u);
    EXPECT_EQ(view.formKind.models, (std::vector<uint32_t>{6, 100}));
    EXPECT_EQ(view.formKind.name, "") << "the form gets the kind without its name";
    EXPECT_EQ(view.formClasses, std::vector<uint32_t>{16});
    EXPECT_TRUE(view.choices.empty());
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_STOP), 0u) << "a finished inclusion is not stopped";
}

TEST_F(ZWaveAddDeviceFlowTest, AnotherDevicesManufacturerReportSendsNothing) {
    feed(zwavetest::pushOf(zwavetest::nodeAdded(kNewDevice)));
    MYJson::Value product(MYJson::arrayValue);
    product.append(kindJson(6, "Thermostat", {6}));
    // 7102 is reported while 7101 is being added, so the report must neither set the manufacturer
    // flag nor ask for a record.
    feed(manufacturerPush(kNewDevice + 1, product, MYJson::Value(MYJson::arrayValue)));
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICES), 0u);
    EXPECT_FALSE(flow.isGetManufacturer());

    RecordingView freshView; // a host of its own, whose subscriptions go right after the flow
    zwave::ZWaveAddDeviceFlow fresh(freshView, freshView, kControllerAddress, kHomeId);
    // Both flows hear this push: the fixture's is adding 7101, the new one nothing. An unset
    // device id must not be taken to match device 0, and the shared count covers both.
    feed(manufacturerPush(0, product, MYJson::Value(MYJson::arrayValue)));
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICES), 0u) << "no device being added: no record of device 0";
}

TEST_F(ZWaveAddDeviceFlowTest, SeveralGenericKindsAreOfferedAndTheTappedOneHandedOff) {
    adding();
    feed(zwavetest::pushOf(zwavetest::nodeAdded(kNewDevice)));
    // Both lists are empty, so the flow falls back to the generic class of the record that
    // follows, 16, and its two kinds.
    feed(manufacturerPush(kNewDevice, MYJson::Value(MYJson::arrayValue), MYJson::Value(MYJson::arrayValue)));
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICES, recordReply(kNewDevice, 16)));
    ASSERT_EQ(view.choices.size(), 2u);
    EXPECT_EQ(view.choices[0].name, "On Off Switch");
    EXPECT_EQ(view.choices[1].name, "On Off Light");
    EXPECT_EQ(view.forms, 0);
    EXPECT_FALSE(view.timerScheduled(zwave::ZWaveAddDeviceFlow::kTimeoutKey)) << "no time-out over the choice";
    view.step(100);
    EXPECT_TRUE(view.messages.empty());

    // The argument is an index into the offered kinds, counted from 0: 1 picks "On Off Light",
    // whose icon is 3. After the hand-off a further tap is ignored, even for a valid index.
    flow.chooseKind(1);
    ASSERT_EQ(view.forms, 1);
    EXPECT_EQ(view.formKind.icon, 3u);
    EXPECT_EQ(view.formKind.models, std::vector<uint32_t>{3});
    flow.chooseKind(0);
    EXPECT_EQ(view.forms, 1) << "one hand-off";
}

TEST_F(ZWaveAddDeviceFlowTest, NodeFinishedAloneReachesTheGenericSuggestion) {
    feed(zwavetest::pushOf(zwavetest::nodeAdded(kNewDevice)));
    // The push of type 6 says the node is finished. It is enough to make the next record choose,
    // without a maker's report before it.
    feed(zwavetest::pushOf(zwavetest::kindPush(6, kNewDevice)));
    EXPECT_TRUE(flow.isGameOver());
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_DEVICES), 0u) << "the model asks for the record, not the screen";
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICES, recordReply(kNewDevice, 64)));
    ASSERT_EQ(view.forms, 1);
    EXPECT_EQ(view.formKind.icon, 5u);
    EXPECT_EQ(view.formKind.models, (std::vector<uint32_t>{5, 100}));
    EXPECT_EQ(view.formClasses, std::vector<uint32_t>{64});
    const ZWaveData::t_ZWaveDevice device = scoped.model.getDeviceInfoFromDeviceId(kNewDevice);
    EXPECT_EQ(device.name, "Device 7101") << "the model holds the server's record";
    // A missing member would read as false too, so the next line also asks whether it is there.
    // The device is const, so this lookup cannot add the member and spoil that check.
    EXPECT_FALSE(device.customConfig["isAddingNode"].asBool());
    EXPECT_TRUE(device.customConfig.isMember("isAddingNode"));
}

TEST_F(ZWaveAddDeviceFlowTest, OnlyTheNewDevicesGoodRecordChooses) {
    feed(zwavetest::pushOf(zwavetest::nodeAdded(kNewDevice)));
    feed(zwavetest::pushOf(zwavetest::kindPush(6, kNewDevice)));
    // Three records that must not choose come first: another device's, one with status 0 and one
    // with an empty list. Each has to leave the flow waiting, or the good record after them could
    // not open the form.
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICES, recordReply(7001, 64)));
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICES, recordReply(kNewDevice, 64, 0)));
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICES, "{\"status\":1,\"deviceList\":[]}"));
    EXPECT_EQ(view.forms, 0);
    EXPECT_TRUE(view.choices.empty());
    EXPECT_FALSE(scoped.model.getIsDevice(7001)) << "another device's record is the model's business";
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICES, recordReply(kNewDevice, 64)));
    EXPECT_EQ(view.forms, 1);
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICES, recordReply(kNewDevice, 64)));
    EXPECT_EQ(view.forms, 1) << "a later record hands off no second time";
}

TEST_F(ZWaveAddDeviceFlowTest, ARecordWithoutEitherReportRefreshesTheModelOnly) {
    feed(zwavetest::pushOf(zwavetest::nodeAdded(kNewDevice)));
    // Class 16 would offer two kinds, but neither the type 6 nor the type 7 push has come, so the
    // flow makes no choice yet. The model takes the record's name regardless.
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICES, recordReply(kNewDevice, 16)));
    EXPECT_EQ(view.forms, 0);
    EXPECT_TRUE(view.choices.empty());
    EXPECT_EQ(scoped.model.getDeviceInfoFromDeviceId(kNewDevice).name, "Device 7101");
}

TEST_F(ZWaveAddDeviceFlowTest, ASavedDeviceTakesItsNameIconAndModels) {
    feed(zwavetest::pushOf(zwavetest::nodeAdded(kNewDevice)));
    // customConfig is a string that itself holds JSON, hence the doubled escapes: it has to be
    // parsed a second time to give icon 3 and models 3 and 100.
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICE_SAVE,
                            "{\"status\":1,\"deviceId\":7101,\"name\":\"Desk lamp\",\"customConfig\":"
                            "\"{\\\"icon\\\":3,\\\"models\\\":[3,100]}\"}"));
    const ZWaveData::t_ZWaveDevice device = scoped.model.getDeviceInfoFromDeviceId(kNewDevice);
    EXPECT_EQ(device.name, "Desk lamp");
    EXPECT_EQ(device.icon, 3u);
    EXPECT_EQ(device.models, (std::vector<uint32_t>{3, 100}));
    feed(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICE_SAVE, "{\"status\":0}"));
    EXPECT_EQ(view.messages, std::vector<std::string>{zwavetest::kOffline});
}

TEST_F(ZWaveAddDeviceFlowTest, BackStopsInclusionAtTheController) {
    adding();
    flow.back();
    ASSERT_EQ(session.count(FRAME_CMD_ZWAVE_STOP), 1u);
    EXPECT_EQ(session.frames(FRAME_CMD_ZWAVE_STOP).front().payload, "{}");
    EXPECT_EQ(view.settingsOpened, 1);

    // The fixture's flow shares the session and has already sent its own request, so the orphan is
    // measured against this count and not against zero.
    const size_t asked = session.count(FRAME_CMD_ZWAVE_ADD_DEVICE); // the first flow's
    RecordingView noController;
    zwave::ZWaveAddDeviceFlow orphan(noController, noController, 0, 0);
    orphan.start();
    orphan.back();
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_ADD_DEVICE), asked) << "nothing goes to destination 0";
    EXPECT_EQ(session.count(FRAME_CMD_ZWAVE_STOP), 1u);
    EXPECT_EQ(noController.messages, std::vector<std::string>{zwavetest::kCannotConnect});
}

// The time-out box up when the program ends: the box ends with the
// program (its close work done unread) over the process's own session, a
// real link on a loopback server. Its stop of inclusion (147) is written on
// the link before the link ends, and the log says the inclusion stopped
// only then; with the link fallen meanwhile nothing is written, and only
// the session's line says why.
class SignedInAccount : public netlink::AccountHooks {
public:
    // Sixteen bytes, the length of an AES-128 key. written() uses this same account's key to open
    // the frames the link sent.
    std::string getAESKey() override { return std::string(16, '\x5a'); }
    int getContactNbr() override { return 42; }
    int getCurMode() override { return 1; }
};

// The servers the session manager and the video connection go to, on
// loopback for the test's time (port 1: nothing listens).
struct ServersOnLoopback {
    // The members below are initialised before this body runs, so they already hold the former
    // values when the globals are overwritten. They are copies, and the destructor writes them
    // back.
    ServersOnLoopback() {
        REGISTER_SERVERR_DOMAIN = "127.0.0.1";
        REGISTER_SERVERR_IP = "127.0.0.1";
        REGISTER_SERVERR_PORT = 1;
    }
    ~ServersOnLoopback() {
        REGISTER_SERVERR_DOMAIN = domain;
        REGISTER_SERVERR_IP = address;
        REGISTER_SERVERR_PORT = port;
    }
    const std::string domain = REGISTER_SERVERR_DOMAIN;
    const std::string address = REGISTER_SERVERR_IP;
    const uint16_t port = REGISTER_SERVERR_PORT;
};

struct ProgramEndCase {
    const char* name;
    bool linkFalls; // the link lost before the program ends
    // Signed, like the result of std::count it is compared with.
    long stops;     // 147s that reach the server
};

// Runs the flow over a real link, session manager and loopback server, so that a stop counts only
// if its bytes reached the other end. The recording session of the earlier tests could not show
// whether a frame was written before the link closed.
class ProgramEndFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server.port, 0);
        // The same number fromServer writes as the destination of its frames. TearDown sets it
        // back to 0 because it is global and would reach later tests.
        SRCADDRID = 1001;
        netlink::registry().account = &account;
        // Must be in place before the flow is created, since the flow subscribes through the
        // registered session.
        netlink::registry().session = seam.get();
        // It hears the controller's pushes through the session in place.
        flow = std::make_unique<zwave::ZWaveAddDeviceFlow>(view, view, kControllerAddress, kHomeId);
        ASSERT_TRUE(link.Connect("127.0.0.1", server.port));
        // A connection alone is not enough: a stop made before sign-in is put off, not written.
        // The assertion below keeps a failed sign-in from passing for a missing stop.
        fromServer(FRAME_CMD_USER_LOGIN, FRAME_CMD_RES, "{\"status\":1}");
        ASSERT_TRUE(link.getIsLoginSuccess());
    }
    void TearDown() override { SRCADDRID = 0; }

    // A frame from the server as the link reads it, handed on by the bus.
    void fromServer(uint8_t cmd, uint8_t type, const std::string& payload) {
        // Enters the link above the socket, with the inner block already in the clear. The
        // sequence number rises with each frame, so no two look like repeats of one another.
        link.onFrameEvent(kCryptoAES, serverframe::buildInnerBlock({sequence++, kControllerAddress, 1001, cmd, type},
                                                                   payload));
        bus.update(0.1f);
    }
    void fromServer(const EventCustonServerFrame& frame) { fromServer(frame.m_cmd, frame.m_type, frame.m_payload); }

    // The commands of the frames that reached the server.
    std::vector<uint8_t> written() {
        const std::string bytes = server.read(1u << 16);
        // Splits the byte stream into frames and decrypts them. Blocks that do not parse are left
        // out, so the list holds the commands of whole frames, the add request among them; callers
        // count the one they mean.
        serverframe::FrameParser parser;
        std::vector<uint8_t> commands;
        parser.onSocketData(bytes, account.getAESKey(), [&](uint8_t, const std::string& inner) {
            serverframe::InnerHeader header;
            std::string payload;
            if (serverframe::parseInnerBlock(inner, header, payload)) {
                commands.push_back(header.command);
            }
        });
        return commands;
    }

    tess::test::ScopedRegistration<netlink::NetRegistry> savedHooks{netlink::registry()};
    SignedInAccount account;
    tess::test::LoopbackListener server;
    zwavetest::ScopedModel scoped;
    // Declared before the link and the manager, so the loopback addresses are set when those are
    // built and the former ones return only after both are gone.
    ServersOnLoopback servers;
    qel::EventCustonListenerManager bus{nullptr};
    LinuxNetMgr link{&bus};
    ServerChangeMgr manager{nullptr, &link, &bus};
    const std::unique_ptr<netlink::Session> seam = netlink::makeLinkSession(&link, &manager, &bus);
    RecordingView view;
    // Left empty until SetUp has registered the session. As it is declared after the view and the
    // seam, it is destroyed before them.
    std::unique_ptr<zwave::ZWaveAddDeviceFlow> flow;
    uint32_t sequence = 700;
};

class ZWaveAddDeviceAtTheProgramsEndTest : public ProgramEndFixture,
                                           public ::testing::WithParamInterface<ProgramEndCase> {};

// The box is dropped between the two calls of endWithTheProgram: after the first announces the
// end, so that nothing is put off to a later sign-in, and before the second ends the link, so that
// the stop can still be written.
TEST_P(ZWaveAddDeviceAtTheProgramsEndTest, TheTimeOutBoxsStopIsWrittenBeforeTheLinkEndsOrSaidNotToGo) {
    flow->start();
    fromServer(zwavetest::replyOf(FRAME_CMD_ZWAVE_ADD_DEVICE, "{\"status\":1}"));
    fromServer(zwavetest::progressPush(1, 4));
    fromServer(zwavetest::progressPush(1, 7));
    view.step(100);
    ASSERT_EQ(view.messages, std::vector<std::string>{"Add device timeout, please try again!"});
    if (GetParam().linkFalls) {
        link.Disconnect();
    }
    tess::test::LogCapture log;
    manager.endWithTheProgram(); // the program ends: what pages owe and its boxes end next
    // With the time-out box up the stop belongs to the box. If this call sent one as well, the
    // count of 147s below would be two.
    programend::endNow();
    view.dropBox();
    manager.endWithTheProgram(); // the link's end
    // Read after the link's end, so a stop written too early, too late or twice would show in the
    // count.
    const std::vector<uint8_t> commands = written();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), FRAME_CMD_ZWAVE_STOP), GetParam().stops);
    EXPECT_EQ(log.contains("ZWaveAddDevice: inclusion stopped at controller 3001"), GetParam().stops == 1)
        << "said to have stopped only with the stop written";
    EXPECT_EQ(log.contains("ServerChangeMgr: Frame[cmd=147,type=0] is not sent: the program ends before the link "
                           "is signed in again"),
              GetParam().linkFalls);
    EXPECT_FALSE(log.contains("goes once the link is signed in again")) << "no sign-in follows the end";
}

INSTANTIATE_TEST_SUITE_P(Links, ZWaveAddDeviceAtTheProgramsEndTest,
                         ::testing::Values(ProgramEndCase{"Up", false, 1}, ProgramEndCase{"Fallen", true, 0}),
                         [](const ::testing::TestParamInfo<ProgramEndCase>& info) { return info.param.name; });

// Inclusion still running when the program ends (a window closed, a
// termination signal), before any time-out box: it is stopped as the box
// would stop it, one 147 written before the link ends, or the session's
// line saying it does not go; the back action's own stop, a screen
// replaced by another page and a device handed to its form owe nothing
// more at the end.
enum class Moment { Asked, Learning, Adding, Failed, AfterBack, Replaced, HandedOff };

// stops counts the whole run, while stoppedAtEnd concerns the end alone. After the back action
// they differ: one 147 reaches the server, yet the end has nothing to do and logs nothing.
struct RunningEndCase {
    const char* name;
    Moment moment;
    bool linkFalls;
    long stops;        // 147s that reach the server in all
    bool stoppedAtEnd; // the end's own line
};

class ZWaveAddDeviceRunningAtTheProgramsEndTest : public ProgramEndFixture,
                                                  public ::testing::WithParamInterface<RunningEndCase> {};

TEST_P(ZWaveAddDeviceRunningAtTheProgramsEndTest, TheRunningInclusionIsStoppedOnceAsTheProgramEnds) {
    const Moment moment = GetParam().moment;
    flow->start();
    if (moment != Moment::Asked) {
        fromServer(zwavetest::replyOf(FRAME_CMD_ZWAVE_ADD_DEVICE, "{\"status\":1}"));
        fromServer(zwavetest::progressPush(1, 4));
    }
    if (moment == Moment::Adding || moment == Moment::HandedOff) {
        fromServer(zwavetest::progressPush(1, 7));
        // Keeps well short of the 100 s, so the end finds a running time-out and no box. The stop
        // must then come from the flow's own duty at the program's end.
        view.step(50); // half the time-out: no box yet
    }
    if (moment == Moment::Failed) {
        fromServer(zwavetest::progressPush(1, 8));
    }
    if (moment == Moment::HandedOff) {
        fromServer(zwavetest::pushOf(zwavetest::nodeAdded(kNewDevice)));
        fromServer(zwavetest::pushOf(zwavetest::kindPush(6, kNewDevice)));
        // Class 64 has a single kind, so this record opens the form at once. From then on the
        // inclusion counts as finished and no stop is owed.
        fromServer(zwavetest::replyOf(FRAME_CMD_ZWAVE_DEVICES, recordReply(kNewDevice, 64)));
        ASSERT_EQ(view.forms, 1);
    }
    if (moment == Moment::AfterBack) {
        flow->back();
    }
    if (moment == Moment::Replaced) {
        // Leaving the stage this way sends no stop, in contrast to back(), and it also releases
        // the flow from stopping inclusion at the end.
        flow->leftTheStage();
    }
    ASSERT_TRUE(view.messages.empty()) << "no box is up";
    if (GetParam().linkFalls) {
        link.Disconnect();
    }
    // Starts after the back action, so a line about that action's own stop is not mistaken for one
    // made at the end.
    tess::test::LogCapture log;
    manager.endWithTheProgram(); // the program ends: what pages owe and its boxes end next
    programend::endNow();
    view.dropBox();
    manager.endWithTheProgram(); // the link's end
    programend::endNow();        // nothing is owed twice
    const std::vector<uint8_t> commands = written();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), FRAME_CMD_ZWAVE_STOP), GetParam().stops);
    EXPECT_EQ(log.contains("ZWaveAddDevice: inclusion at controller 3001 still runs as the program ends"),
              GetParam().stoppedAtEnd);
    EXPECT_EQ(log.contains("ZWaveAddDevice: inclusion stopped at controller 3001"),
              GetParam().stoppedAtEnd && GetParam().stops == 1)
        << "said to have stopped only with the stop written";
    // The session's line appears only when a stop was tried and the link could not take it. A
    // fallen link with nothing owed would have no frame to report.
    EXPECT_EQ(log.contains("ServerChangeMgr: Frame[cmd=147,type=0] is not sent: the program ends before the link "
                           "is signed in again"),
              GetParam().stoppedAtEnd && GetParam().linkFalls);
    EXPECT_FALSE(log.contains("goes once the link is signed in again")) << "no sign-in follows the end";
}

// A request still unanswered and a failed attempt both owe a stop, as learning and adding do: the
// controller may be in inclusion in each of them. The last three rows are the ways of having
// settled it before the end.
INSTANTIATE_TEST_SUITE_P(
    Moments, ZWaveAddDeviceRunningAtTheProgramsEndTest,
    ::testing::Values(RunningEndCase{"AskedUnanswered", Moment::Asked, false, 1, true},
                      RunningEndCase{"Learning", Moment::Learning, false, 1, true},
                      RunningEndCase{"LearningLinkFallen", Moment::Learning, true, 0, true},
                      RunningEndCase{"AddingBeforeItsTimeOut", Moment::Adding, false, 1, true},
                      RunningEndCase{"Failed", Moment::Failed, false, 1, true},
                      RunningEndCase{"AfterTheBackAction", Moment::AfterBack, false, 1, false},
                      RunningEndCase{"ReplacedByAnotherPage", Moment::Replaced, false, 0, false},
                      RunningEndCase{"HandedToTheNewDeviceForm", Moment::HandedOff, false, 0, false}),
    [](const ::testing::TestParamInfo<RunningEndCase>& info) { return info.param.name; });

} // namespace add_device_flow_test
